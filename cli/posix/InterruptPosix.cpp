#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "Interrupt.h"

namespace zrctl {
namespace {

std::atomic<int> g_signal{0};
struct sigaction g_previousInt {
}, g_previousTerm{};

extern "C" void OnSignal(int signal) {
    int first = 0;
    if (!g_signal.compare_exchange_strong(first, signal))
        _exit(InterruptExitStatus(first)); // the second: at once
}

} // namespace

InterruptHandler::InterruptHandler() {
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // the line's reads and writes go on undisturbed
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
}

InterruptHandler::~InterruptHandler() {
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
}

int InterruptSignal() {
    return g_signal.load();
}

} // namespace zrctl
