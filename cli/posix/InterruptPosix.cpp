/*
 * Records the first SIGINT or SIGTERM while an InterruptHandler lives, so the program can poll
 * InterruptSignal and stop in its own time. A second signal writes the optional at-once line to
 * standard error and exits at once with InterruptExitStatus of the first signal. The constructor
 * saves the previous actions and the destructor puts them back.
 */
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "Interrupt.h"

namespace zrctl {
namespace {

std::atomic<int> g_signal{0};
std::atomic<const char*> g_atOnceLine{nullptr};
struct sigaction g_previousInt {
}, g_previousTerm{};

extern "C" void OnSignal(int signal) {
    int first = 0;
    if (!g_signal.compare_exchange_strong(first, signal)) { // the second: at once
        if (const char* line = g_atOnceLine.load())
            (void)!write(STDERR_FILENO, line, std::strlen(line));
        _exit(InterruptExitStatus(first));
    }
}

} // namespace

InterruptHandler::InterruptHandler() {
    // Cleared so a signal caught under an earlier handler does not count for this one.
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

void SetInterruptAtOnceLine(const char* line) {
    g_atOnceLine = line;
}

int InterruptSignal() {
    return g_signal.load();
}

} // namespace zrctl
