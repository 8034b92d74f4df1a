#pragma once

#include <chrono>
#include <functional>
#include <string>

class CCameraData;

namespace zr {

class IUserInterface;

// The steps of a factory set, so that callers can route them through their
// own bookkeeping (the document marks itself modified, for instance). `now`
// and `sleep` pace the polls; left empty they are the steady clock and a
// real sleep (tests give a simulated clock). `ui` takes the progress and is
// asked for stops; null: the interface installed for the program.
struct FactorySetSteps {
    std::function<int(int index, int value)> sendParam;
    std::function<int(int index)> uploadParam;
    std::function<int()> uploadAll;
    std::function<int(int index)> value;
    std::function<std::chrono::steady_clock::time_point()> now = {};
    std::function<void(std::chrono::milliseconds)> sleep = {};
    IUserInterface* ui = nullptr;
};

enum class FactorySetResult {
    WriteFailed, // the factory-set write failed
    PollFailed,  // a poll read failed
    // The camera still reported busy after the whole wait; everything was
    // read back all the same.
    StillBusy,
    ReloadFailed, // the camera finished but the full read failed
    Stopped,      // the user asked to stop while the camera was busy
    Done,         // finished and every parameter read back
};

// A camera restores its factory settings within this much of its own time;
// the polls go on until it has passed.
constexpr std::chrono::seconds kFactorySetWait{10};
// The pause between two polls (each poll is a full transaction on top).
constexpr std::chrono::milliseconds kFactorySetPollInterval{250};

// What the factory set says it is doing.
inline constexpr const char* kFactorySetTitle = "Restoring the factory settings";

// Writes 1 to the factory-set register, then polls it, spaced by
// kFactorySetPollInterval, until it is no longer 1 or kFactorySetWait has
// passed since the write; then reads everything back (also after giving up,
// so the panel shows what the camera holds). Reports each poll through
// zr::ReportProgress (WaitingForFactorySet, seconds waited of the total) and
// ends early when zr::StopRequested says so. Runs as one zr::LongOperation.
FactorySetResult RunFactorySet(const FactorySetSteps& steps);

// The same on a camera object directly, through its user-facing operations
// and its user interface.
FactorySetResult RunFactorySet(CCameraData& camera);

// What to tell the user about a factory set that did not end with Done (for
// a message box, or zrctl's error line); empty for Done. A communication
// failure has shown its own error already; this says what it meant for the
// factory set.
std::string FactorySetFailureText(FactorySetResult result);

} // namespace zr
