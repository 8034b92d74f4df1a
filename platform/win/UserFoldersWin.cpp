#include "platform/UserFolders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>

#include "Utf.h"

namespace zr::platform {

std::string ProgramFolder() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.empty() ? std::string()
                        : win32::Narrow(std::filesystem::path(path).parent_path().wstring());
}

std::string DocumentsFolder() {
    PWSTR path = nullptr;
    std::string documents;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &path)))
        documents = win32::Narrow(path);
    CoTaskMemFree(path);
    return documents;
}

bool CanWriteIn(const std::string& folder) {
    const std::wstring wide = win32::Widen(folder);
    wchar_t name[MAX_PATH + 1] = {};
    // GetTempFileNameW makes a file of a name of its own there: the test.
    if (wide.empty() || !GetTempFileNameW(wide.c_str(), L"zr", 0, name))
        return false;
    DeleteFileW(name);
    return true;
}

} // namespace zr::platform
