// The system's words on Windows: FormatMessage, and what the user can do
// about a serial port they may not open.
// A port that another program holds is reported as busy by the port layer,
// so a permission failure is rare here and has nothing to add.
#include "platform/DeviceAdvice.h"

#include <windows.h>

#include <cctype>

namespace zr::platform {

std::string PermissionAdvice(const std::string& device) {
    return "no permission to open " + device + ".";
}

std::string SystemErrorText(int code) {
    char* text = nullptr;
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n ? std::string(text, n) : "system error " + std::to_string(code);
    if (text)
        LocalFree(text);
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    return message;
}

} // namespace zr::platform
