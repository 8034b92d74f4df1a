// zr-vt300dlc.exe: the window rules of app/ on the Win32 shell.
#include <windows.h>

#include <shellapi.h>
// The seam's IShell::CreateDialog, not user32's macro.
#undef CreateDialog

#include <string>
#include <vector>

#include "CommandLineInfo.h"
#include "FileAssociation.h"
#include "ProgramInstances.h"
#include "ProgramWindows.h"
#include "Prompts.h"
#include "RuleWindowParts.h"
#include "Utf.h"
#include "Win32Frame.h"
#include "Win32Shell.h"
#include "WorkingFolders.h"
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

// The other programs, found by their main windows.
class ProgramWindowDirectory : public IProgramDirectory {
public:
    explicit ProgramWindowDirectory(std::wstring frameClass)
        : m_frameClass(std::move(frameClass)) {}

    std::vector<RunningProgram> List() override {
        std::vector<RunningProgram> programs;
        for (HWND window : win32::FindProgramWindows(m_frameClass)) {
            const win32::ProgramWindowState state = win32::ReadProgramState(window);
            programs.push_back({std::to_string(reinterpret_cast<UINT_PTR>(window)),
                                {state.hasWindow, state.closing, state.activatedAt}});
        }
        return programs;
    }
    bool HandOver(const RunningProgram& program, const std::string& path, bool ask) override {
        return win32::SendFileToProgram(Window(program), path, ask);
    }
    bool WaitUntilGone(const RunningProgram& program, int timeoutMs) override {
        return win32::WaitForProgramEnd(Window(program), static_cast<DWORD>(timeoutMs));
    }

private:
    static HWND Window(const RunningProgram& program) {
        return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(program.address)));
    }
    std::wstring m_frameClass;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::vector<std::string> arguments = Arguments();
    const win32::FileType fileType{".zr", "ZR-VT300DLC.Document", "ZR-VT300DLC Document"};
    // Run by Windows at a user's logon after an install (Active Setup): no
    // window, only the clean-up.
    if (arguments.size() == 2 && arguments[1] == "--forget-user-registration") {
        win32::ForgetUserRegistration(fileType, ModulePath());
        return 0;
    }
    if (const std::string answer = EarlyAnswer(arguments); !answer.empty()) {
        PrintEarlyAnswer(answer);
        return 0;
    }
    const std::wstring frameClass = L"ZR-VT300DLC.MainFrame";

    // Programs run side by side, one per camera; a .zr opened from the file
    // manager goes to a running one when there is one to take it.
    ProgramWindowDirectory programs(frameClass);
    switch (ArbitrateStart(programs, ParseCommandLine(arguments).fileName)) {
    case StartDecision::HandedOver:
        return 0;
    case StartDecision::NotAnswering:
        win32::ShowMessageBox(nullptr, NotAnsweringMessage(), "ZR-VT300DLC",
                              MB_OK | MB_ICONEXCLAMATION);
        return 1;
    case StartDecision::RunHere:
        break;
    }

    // The adjustment-data log goes to the working folder, which must be one
    // the user can write.
    LeaveUnusableWorkingFolder(*SystemFolders(), arguments);
    win32::RegisterForUser(fileType, ModulePath());

    win32::Win32Shell shell(frameClass);
    CZRQ40App app(shell, arguments, RuleWindowParts());
    // The state goes on the main window, where other starts read it.
    const std::shared_ptr<ProgramPresence> presence = app.Presence();
    presence->SetObserver([&shell, presence = presence.get()] {
        if (auto* frame = dynamic_cast<win32::Win32Frame*>(shell.MainFrame())) {
            const ProgramState state = presence->State();
            win32::PublishProgramState(frame->Handle(),
                                       {state.hasWindow, state.closing, state.activatedAt});
        }
    });
    shell.SetHandOverReceiver([&app, presence = presence.get()](const std::string& path, bool ask) {
        const ProgramState state = presence->State();
        if (!state.hasWindow || state.closing)
            return false;
        app.HandOverFile(path, ask);
        return true;
    });
    // The run ends with the camera's channel let go (ExitInstance); the
    // process then ends without taking its windows down one by one (see
    // Win32Frame's WM_CLOSE).
    ExitProcess(static_cast<UINT>(app.Run()));
}
