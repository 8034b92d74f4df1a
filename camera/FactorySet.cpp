/*
 * Runs a camera's factory reset as one write, a bounded poll loop and a full read-back. The steps
 * are injected, so tests can drive the clock, the sleep and the camera. RunFactorySet(steps) fills
 * in defaults for now, sleep and ui, writes 1 to PI_FACTORY_SET, and then polls that register
 * until the camera clears it or kFactorySetWait has passed, reporting progress after each poll.
 * The camera overload binds the steps to the camera's own calls and its user interface.
 * FactorySetFailureText turns each result other than Done into a message.
 */
#include "FactorySet.h"

#include <thread>

#include "CameraData.h"
#include "UserInterface.h"

namespace zr {
namespace {

using Clock = std::chrono::steady_clock;

// Seconds are truncated, then clamped to the total so the count never passes it. Example: a 10 s
// wait with a poll answered at 11.2 s reports "10 of 10 s", not 11.
void ReportWait(IUserInterface* ui, Clock::duration waited) {
    auto total = static_cast<int>(kFactorySetWait.count());
    auto seconds =
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(waited).count());
    if (seconds > total)
        seconds = total;
    ReportProgress(ui,
                   {ProgressActivity::WaitingForFactorySet,
                    "Waiting for the camera to finish the factory set (" + std::to_string(seconds) +
                        " of " + std::to_string(total) + " s)...",
                    CCameraParams::GetParamName(PI_FACTORY_SET), PI_FACTORY_SET, seconds, total});
}

} // namespace

FactorySetResult RunFactorySet(const FactorySetSteps& steps) {
    // Empty functions become the steady clock and a real sleep, and a null ui becomes the
    // installed interface, so the loop below never checks for them.
    auto now = steps.now ? steps.now : [] { return Clock::now(); };
    IUserInterface* ui = steps.ui ? steps.ui : InstalledUserInterface();
    auto sleep = steps.sleep ? steps.sleep
                             : [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };

    // Declared before the write, so its lifetime spans the write, every poll and the read-back,
    // whichever return is taken.
    LongOperation operation(ui, kFactorySetTitle);
    // A failed write returns at once: nothing was started, so nothing is polled or read back.
    if (steps.sendParam(PI_FACTORY_SET, 1) < 0)
        return FactorySetResult::WriteFailed;
    // The clock starts once the write has been sent, so kFactorySetWait counts from the write and
    // not from the LongOperation.
    const Clock::time_point start = now();
    for (;;) {
        // The stop check comes before each poll. Stopped therefore leaves without reading anything
        // back, while the camera may still be busy.
        if (StopRequested(ui))
            return FactorySetResult::Stopped;
        if (steps.uploadParam(PI_FACTORY_SET) < 0)
            return FactorySetResult::PollFailed;
        // Any value other than 1 counts as finished. uploadAll must then return more than 0 for
        // Done; otherwise the result is ReloadFailed.
        if (steps.value(PI_FACTORY_SET) != 1)
            return steps.uploadAll() > 0 ? FactorySetResult::Done : FactorySetResult::ReloadFailed;
        Clock::duration waited = now() - start;
        ReportWait(ui, waited);
        // The limit is tested after the report, so the last report shows the whole wait before the
        // loop gives up.
        if (waited >= kFactorySetWait)
            break;
        sleep(kFactorySetPollInterval);
    }
    steps.uploadAll(); // a failure has shown its own message
    return FactorySetResult::StillBusy;
}

FactorySetResult RunFactorySet(CCameraData& camera) {
    FactorySetSteps steps{
        [&](int i, int v) { return camera.SendParam(i, v); },
        [&](int i) { return camera.UploadParam(i); },
        [&] { return camera.UploadAllParams(); },
        [&](int i) { return camera.GetValue(i, false); },
    };
    steps.ui = camera.UserInterface();
    return RunFactorySet(steps);
}

// Done maps to an empty string. The return after the switch covers a value outside the
// enumeration.
std::string FactorySetFailureText(FactorySetResult result) {
    switch (result) {
    case FactorySetResult::Done:
        return {};
    case FactorySetResult::WriteFailed:
        return "The factory set could not be started.";
    case FactorySetResult::PollFailed:
        return "The camera could not be asked whether the factory set has finished. "
               "Read the settings from the camera once it answers again.";
    case FactorySetResult::StillBusy:
        return "The camera did not finish the factory set within " +
               std::to_string(kFactorySetWait.count()) +
               " seconds. The settings shown were read back from the camera; read them again "
               "later.";
    case FactorySetResult::ReloadFailed:
        return "The factory set has finished, but the settings could not be read back from the "
               "camera.";
    case FactorySetResult::Stopped:
        return "The factory set was started, but its end was not waited for. Read the settings "
               "from the camera once it has finished.";
    }
    return {};
}

} // namespace zr
