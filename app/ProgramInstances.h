#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Several programs may run side by side, one per camera channel. What a
// start does when others run (who takes the file it was given, whether it
// waits for one that is closing), what a running program tells the others
// about itself, and how it takes the files handed to it. The transport
// between the programs is each shell's (a local socket, window messages);
// the decisions are made here.
namespace zr {

// The text of a start that cannot go on because a program it waited for did
// not end.
std::string NotAnsweringMessage();

// The question a program asks before it opens a handed-over file while
// other programs run: opening a file sends its settings to the camera.
// `file` is the file's path (its name is shown), `channel` the channel
// pane's text, `serial` the camera's serial number as the panel shows it.
std::string SendSettingsQuestion(const std::string& file, const std::string& channel,
                                 const std::string& serial);

// How long a start waits for closing programs to end.
inline constexpr int kCloseWaitMs = 3000;

// What a running program says about itself.
struct ProgramState {
    bool hasWindow = false;       // its main window is up: it can take a file
    bool closing = false;         // it agreed to close and is ending
    std::int64_t activatedAt = 0; // when its main window was last activated (0: never)
};

// This program's own state, read by the transport (from any thread) when
// another start asks.
class ProgramPresence {
public:
    void SetWindowUp() { m_window = true, Changed(); }
    // The main window was activated now.
    void Activated() { m_activatedAt = Now(), Changed(); }
    void SetClosing() { m_closing = true, Changed(); }
    ProgramState State() const { return {m_window, m_closing, m_activatedAt}; }
    // Runs on the window thread after each change (for a transport that
    // publishes the state rather than answering for it).
    void SetObserver(std::function<void()> observer) { m_observer = std::move(observer); }

    // Milliseconds on the system's monotonic clock, the same for every process.
    static std::int64_t Now();

private:
    void Changed() {
        if (m_observer)
            m_observer();
    }
    std::atomic<bool> m_window{false};
    std::atomic<bool> m_closing{false};
    std::atomic<std::int64_t> m_activatedAt{0};
    std::function<void()> m_observer;
};

// Another program as a start finds it.
struct RunningProgram {
    std::string address; // the transport's name for it
    ProgramState state;
};

// The transport, as a start uses it.
class IProgramDirectory {
public:
    virtual ~IProgramDirectory() = default;
    // The other programs that answer now, with their state.
    virtual std::vector<RunningProgram> List() = 0;
    // Hands `path` to `program`; `ask`: it asks before sending the file's
    // settings to its camera. True when it took the file.
    virtual bool HandOver(const RunningProgram& program, const std::string& path, bool ask) = 0;
    // Waits until `program` has ended, at most `timeoutMs`; true when it has.
    virtual bool WaitUntilGone(const RunningProgram& program, int timeoutMs) = 0;
};

enum class StartDecision {
    RunHere,      // this program runs (with its file, if any)
    HandedOver,   // another program took the file: this one ends, exit code 0
    NotAnswering, // a closing program did not end in time: NotAnsweringMessage, exit code 1
};

// A start: first waits for closing programs to end (together at most
// kCloseWaitMs), so that the channel one of them held is free. Without a
// file this program runs. With one, the file goes to the program whose main
// window was activated last among those with a window that are not closing,
// asking first when there are several; the next in line when one refuses;
// this program runs with it when none takes it.
StartDecision ArbitrateStart(IProgramDirectory& programs, const std::string& file);

// Files handed over to this program, taken one at a time in the order they
// came, each to its end (its questions answered, its file loaded), and only
// while the program is idle: a file that comes while a box or a prompt is
// open waits for it to close.
class HandOverQueue {
public:
    struct Item {
        std::string path;
        bool ask = false;
    };

    void Push(Item item) { m_items.push_back(std::move(item)); }
    bool Empty() const { return m_items.empty(); }
    std::size_t Size() const { return m_items.size(); }

    // Called when the program is idle: takes the waiting files in order.
    // Does nothing when called again while a file is being taken (from a
    // loop its box runs).
    void TakeWaiting(const std::function<void(const Item&)>& take);

private:
    std::deque<Item> m_items;
    bool m_taking = false;
};

} // namespace zr
