/*
 * Decides how a new start of the program deals with copies that are already running. It waits for
 * closing copies to go, then offers the file to a running copy that has a window. The messages for
 * these cases are built here, and HandOverQueue passes waiting hand-overs to a taker one at a
 * time.
 */
#include "ProgramInstances.h"

#include <algorithm>
#include <chrono>

#include "RecentFileList.h"

namespace zr {

std::string NotAnsweringMessage() {
    return "ZR-VT300DLC is already running and is not answering yet (it may still be asking for "
           "the communication system). Try again when its window is open.";
}

std::string SendSettingsQuestion(const std::string& file, const std::string& channel,
                                 const std::string& serial) {
    return "Send the settings of " + FileNameOf(file) + " to the camera on " + channel +
           " (serial number " + serial + ")?";
}

std::int64_t ProgramPresence::Now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

StartDecision ArbitrateStart(IProgramDirectory& programs, const std::string& file) {
    std::vector<RunningProgram> running = programs.List();
    // One deadline is shared by every closing copy, so all of them together are waited for at most
    // kCloseWaitMs.
    const std::int64_t deadline = ProgramPresence::Now() + kCloseWaitMs;
    bool waited = false;
    for (const RunningProgram& program : running) {
        if (!program.state.closing)
            continue;
        const std::int64_t left = deadline - ProgramPresence::Now();
        // A closing copy still present at the deadline ends the whole start as NotAnswering.
        if (left <= 0 || !programs.WaitUntilGone(program, static_cast<int>(left)))
            return StartDecision::NotAnswering;
        waited = true;
    }
    if (file.empty())
        return StartDecision::RunHere;
    // The list is read again only after a wait, because copies that have closed are gone from it.
    if (waited)
        running = programs.List();

    std::vector<RunningProgram> takers;
    std::copy_if(running.begin(), running.end(), std::back_inserter(takers),
                 [](const RunningProgram& p) { return p.state.hasWindow && !p.state.closing; });
    // The most recently activated copy comes first; the stable sort keeps list order among equal
    // times.
    std::stable_sort(takers.begin(), takers.end(),
                     [](const RunningProgram& a, const RunningProgram& b) {
                         return a.state.activatedAt > b.state.activatedAt;
                     });
    // Asking is requested only when more than one copy could take the file.
    const bool ask = takers.size() > 1;
    for (const RunningProgram& taker : takers)
        if (programs.HandOver(taker, file, ask))
            return StartDecision::HandedOver;
    return StartDecision::RunHere;
}

void HandOverQueue::TakeWaiting(const std::function<void(const Item&)>& take) {
    // A take that calls back in returns at once, and the outer loop then takes any items it
    // queued.
    if (m_taking)
        return;
    m_taking = true;
    while (!m_items.empty()) {
        const Item item = std::move(m_items.front());
        m_items.pop_front();
        take(item);
    }
    m_taking = false;
}

} // namespace zr
