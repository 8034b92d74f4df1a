// On Windows the console's Ctrl+C and Ctrl+Break arrive on a thread of their
// own; they count as SIGINT, closing the console as SIGTERM.
#include <windows.h>

#include <signal.h>

#include <atomic>
#include <cstring>

#include "Interrupt.h"

namespace zrctl {
namespace {

std::atomic<int> g_signal{0};
std::atomic<const char*> g_atOnceLine{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    int signal = (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ? SIGINT : SIGTERM;
    int first = 0;
    if (!g_signal.compare_exchange_strong(first, signal)) { // the second: at once
        if (const char* line = g_atOnceLine.load()) {
            DWORD written = 0;
            WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(std::strlen(line)),
                      &written, nullptr);
        }
        ExitProcess(static_cast<UINT>(InterruptExitStatus(first)));
    }
    if (signal == SIGTERM) {
        // Windows ends the process when this handler returns from a close
        // event: give the exchange in progress its time first.
        Sleep(5000);
    }
    return TRUE;
}

} // namespace

InterruptHandler::InterruptHandler() {
    g_signal = 0;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptHandler::~InterruptHandler() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

void SetInterruptAtOnceLine(const char* line) {
    g_atOnceLine = line;
}

int InterruptSignal() {
    return g_signal.load();
}

} // namespace zrctl
