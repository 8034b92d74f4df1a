// zr-vt300dlc.exe: the window rules of app/ on the Win32 shell.
#include <windows.h>

#include <shellapi.h>
// The seam's IShell::CreateDialog, not user32's macro.
#undef CreateDialog

#include <string>
#include <vector>

#include "CommandLineInfo.h"
#include "FileAssociation.h"
#include "Prompts.h"
#include "RuleWindowParts.h"
#include "SingleInstance.h"
#include "Utf.h"
#include "Win32Shell.h"
#include "ZRQ40App.h"

namespace {

using namespace zr;

std::vector<std::string> Arguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(win32::Narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

std::wstring ModulePath() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// A GUI program has no console of its own: the answer goes to the standard
// output it was given (a pipe or a file), else to the console of the command
// prompt that started it, else into a message box.
void PrintEarlyAnswer(const std::string& answer) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    bool attached = false;
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
        out = attached ? CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr)
                       : INVALID_HANDLE_VALUE;
    }
    DWORD written = 0;
    if (out == INVALID_HANDLE_VALUE ||
        !WriteFile(out, answer.data(), static_cast<DWORD>(answer.size()), &written, nullptr))
        win32::ShowMessageBox(nullptr, answer, "ZR-VT300DLC", MB_OK | MB_ICONINFORMATION);
    if (attached) {
        if (out != INVALID_HANDLE_VALUE)
            CloseHandle(out);
        FreeConsole();
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::vector<std::string> arguments = Arguments();
    if (const std::string answer = EarlyAnswer(arguments); !answer.empty()) {
        PrintEarlyAnswer(answer);
        return 0;
    }
    const std::wstring frameClass = L"ZR-VT300DLC.MainFrame";

    // A .zr opened while the program runs goes to the running program.
    win32::SingleInstance instance(L"Local\\ZR-VT300DLC.Program", frameClass);
    // A second program would only compete for the camera's port: it never
    // starts, whether or not the first one took its file.
    if (!instance.IsFirst()) {
        const CommandLineInfo command = ParseCommandLine(arguments);
        if (instance.HandOver(command.fileName))
            return 0;
        win32::ShowMessageBox(
            nullptr,
            "ZR-VT300DLC is already running and is not answering yet (it may still be "
            "asking for the communication system). Try again when its window is open.",
            "ZR-VT300DLC", MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }

    win32::RegisterForUser({".zr", "ZR-VT300DLC.Document", "ZR-VT300DLC Document"}, ModulePath());

    win32::Win32Shell shell(frameClass);
    CZRQ40App app(shell, arguments, RuleWindowParts());
    return app.Run();
}
