// On Windows the console's Ctrl+C and Ctrl+Break arrive on a thread of their
// own; they count as SIGINT, closing the console as SIGTERM.
#include <windows.h>

#include <signal.h>

#include <atomic>

#include "Interrupt.h"

namespace zrctl {
namespace {

std::atomic<int> g_signal{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    int signal = (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ? SIGINT : SIGTERM;
    int first = 0;
    if (!g_signal.compare_exchange_strong(first, signal))
        ExitProcess(static_cast<UINT>(InterruptExitStatus(first))); // the second: at once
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

int InterruptSignal() {
    return g_signal.load();
}

} // namespace zrctl
