#pragma once

#include <string>

#include "MessageIcon.h"

namespace zr {

// What a long operation is doing, step by step.
enum class ProgressActivity {
    ReadingAll,           // the whole-camera read: one step per readable row
    WritingAll,           // the whole-camera write: one step per row sent
    WaitingForFactorySet, // the factory set's polls: done and total are seconds
    WritingRegisters,     // the register editor's rows, one step per row
    ReadingRegisters,
};

struct Progress {
    ProgressActivity activity = ProgressActivity::ReadingAll;
    std::string text; // what is being done, ready to show
    std::string item; // the parameter's display name; empty when the step has none
    int index = -1;   // the parameter row, -1 when the step has none
    int done = 0;     // n of N, counting this step
    int total = 0;    // N
};

// What the core needs from whoever shows things to the user: the desktop
// program shows message boxes and status-bar text, zrctl prints to stderr,
// tests record. With none installed, messages go nowhere.
class IUserInterface {
public:
    virtual ~IUserInterface() = default;

    // A modal message with an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption,
                             MessageIcon icon) = 0;

    // True once there is somewhere to show progress (the main window's status bar).
    virtual bool HasProgressDisplay() const = 0;

    // Puts a progress text where the user sees it at once, before the caller blocks.
    virtual void SetStatusText(const std::string& text) = 0;

    // One step of a long operation, reported before the step blocks. The
    // core reports each step once; showing it is the interface's choice.
    virtual void ReportProgress(const Progress& progress) { (void)progress; }

    // Asked between camera transactions of a long operation: true ends it
    // there, without starting another exchange.
    virtual bool StopRequested() const { return false; }

    // A long operation begins, saying what it does ("Reading the settings
    // from the camera"), and ends. They nest: a factory set reads everything
    // back inside its own operation. Its steps come through ReportProgress.
    virtual void BeginLongOperation(const std::string& title) { (void)title; }
    virtual void EndLongOperation() {}
};

void InstallUserInterface(IUserInterface* ui);
IUserInterface* InstalledUserInterface();

// Convenience wrappers that do nothing when no interface is installed.
void ShowUserMessage(const std::string& text, const std::string& caption, MessageIcon icon);
bool HasProgressDisplay();
void ShowStatusText(const std::string& text);
void ReportProgress(const Progress& progress);
bool StopRequested();

// The same on a given interface (a camera object's own); nothing when null.
void ShowUserMessage(IUserInterface* ui, const std::string& text, const std::string& caption,
                     MessageIcon icon);
bool HasProgressDisplay(const IUserInterface* ui);
void ShowStatusText(IUserInterface* ui, const std::string& text);
void ReportProgress(IUserInterface* ui, const Progress& progress);
bool StopRequested(const IUserInterface* ui);

// Frames one long operation for an interface (a camera object's own), if
// any; the installed one when none is given.
class LongOperation {
public:
    explicit LongOperation(const std::string& title);
    LongOperation(IUserInterface* ui, const std::string& title);
    ~LongOperation();
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

private:
    IUserInterface* m_ui;
};

} // namespace zr
