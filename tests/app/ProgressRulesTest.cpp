// The progress window of the long camera operations, and the marker that
// says the values shown are not the camera's, on the recording fake.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AppOnFake.h"
#include "CameraParams.h"
#include "CommandIds.h"
#include "PanelIds.h"
#include "ProgressTemplate.h"
#include "ProgressWindow.h"
#include "ReadBack.h"
#include "StringIds.h"
#include "ZrFile.h"

using namespace apptest;
using namespace zr::ids;
using namespace zr::ids::progress;

namespace {

// What the progress window showed at one PaintNow, the moment the window
// rules let the toolkit paint between two exchanges.
struct Seen {
    bool open = false;
    bool inputBlocked = false;
    bool mainWindowExists = false;
    std::string what;
    std::string item;
    int position = 0;
    int maximum = 0;
};

class PaintRecorder {
public:
    explicit PaintRecorder(FakeShell& shell) : m_shell(shell) {
        shell.OnPaintNow([this] { Record(); });
    }
    ~PaintRecorder() { m_shell.OnPaintNow({}); }

    std::vector<Seen> seen;
    // Runs at each paint after the record (for example to fail the camera part-way).
    std::function<void(const std::vector<Seen>&)> then;

private:
    void Record() {
        Seen s;
        s.inputBlocked = m_shell.IsInputBlocked();
        s.mainWindowExists = m_shell.Frame() != nullptr;
        if (const FakeDialog* d = m_shell.FindDialog(IDD_PROGRESS); d && d->IsWindowVisible()) {
            s.open = true;
            s.what = d->Text(IDC_PROGRESS_WHAT);
            s.item = d->Text(IDC_PROGRESS_ITEM);
            s.position = d->ScrollPos(IDC_PROGRESS_BAR);
            s.maximum = d->GetScrollRange(IDC_PROGRESS_BAR).maximum;
        }
        seen.push_back(s);
        if (then)
            then(seen);
    }
    FakeShell& m_shell;
};

int StepsSeen(const std::vector<Seen>& seen) {
    int n = 0;
    for (const Seen& s : seen)
        n += s.open && !s.item.empty();
    return n;
}

// The initial read runs before the main window exists, with every readable
// row a step: the window is up from before the first exchange, every paint
// drops input, and nothing is left open or blocked afterwards.
TEST(ProgressWindow, InitialReadShowsEveryStep) {
    AppOnFake f;
    f.Create();
    PaintRecorder paints(f.shell);
    ASSERT_TRUE(f.app->InitInstance());
    const int rows = static_cast<int>(f.camera.Commands().size());
    ASSERT_EQ(rows, 42);

    ASSERT_FALSE(paints.seen.empty());
    const Seen& first = paints.seen.front();
    EXPECT_TRUE(first.open);
    EXPECT_FALSE(first.mainWindowExists);
    EXPECT_EQ(first.what, "Reading the settings from the camera...");
    EXPECT_EQ(StepsSeen(paints.seen), rows);
    const Seen& second = paints.seen[1];
    EXPECT_EQ(second.item, "Trigger Mode (1 of 42)");
    EXPECT_EQ(second.position, 1);
    EXPECT_EQ(second.maximum, rows);
    const Seen& lastStep = paints.seen[paints.seen.size() - 2];
    EXPECT_EQ(lastStep.item.substr(lastStep.item.size() - 10), "(42 of 42)");
    EXPECT_EQ(lastStep.position, rows);
    for (const Seen& s : paints.seen)
        EXPECT_TRUE(s.inputBlocked);
    EXPECT_FALSE(paints.seen.back().open); // the last paint is after the window went
    EXPECT_EQ(f.shell.FindDialog(IDD_PROGRESS), nullptr);
    EXPECT_FALSE(f.shell.IsInputBlocked());
}

// Each whole-camera command of the menu, and opening a file, shows the
// window with what it does, one step per row it sends or reads; a write and
// the read-back after it share one window.
TEST(ProgressWindow, WholeCameraCommands) {
    const int kReadBackSteps = static_cast<int>(zr::ComparedRows().size());
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("zr-progress-" + std::to_string(::getpid()) + ".zr"))
                                 .string();
    ASSERT_TRUE(f.Doc().DoSave(file));

    const struct {
        const char* name;
        std::function<void()> run;
        std::string what;
        int steps;
        bool readBack;
    } cases[] = {
        {"read", [&] { f.Frame().ChooseMenuItem(ID_READ_FROM_CAMERA); },
         "Reading the settings from the camera...", 42, false},
        {"write", [&] { f.Frame().Command(ID_WRITE_TO_CAMERA_ACCEL); },
         "Writing the settings to the camera...", 18 + kReadBackSteps, true},
        {"open", [&] { f.app->OpenDocumentFile(file); }, "Writing the settings to the camera...",
         18 + kReadBackSteps, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaintRecorder paints(f.shell);
        c.run();
        ASSERT_FALSE(paints.seen.empty());
        EXPECT_EQ(paints.seen.front().what, c.what);
        EXPECT_EQ(StepsSeen(paints.seen), c.steps);
        const bool readBackShown =
            std::any_of(paints.seen.begin(), paints.seen.end(), [](const Seen& s) {
                return s.open && s.what == std::string(zr::kReadingBackTitle) + "...";
            });
        EXPECT_EQ(readBackShown, c.readBack);
        const bool closedBetween = std::any_of(paints.seen.begin() + 1, paints.seen.end() - 1,
                                               [](const Seen& s) { return !s.open; });
        EXPECT_FALSE(closedBetween);
        EXPECT_EQ(f.shell.FindDialog(IDD_PROGRESS), nullptr);
    }
    std::filesystem::remove(file);
}

// A single write of the panel keeps to the status bar.
TEST(ProgressWindow, SingleWriteShowsNone) {
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    PaintRecorder paints(f.shell);
    ASSERT_EQ(f.Doc().SendParamToCamera(PI_TRIGGER_POLARITY, 1), 1);
    for (const Seen& s : paints.seen)
        EXPECT_FALSE(s.open);
}

// Nested operations share one window, which says what is being done now.
TEST(ProgressWindow, NestedOperationsShareTheWindow) {
    FakeShell shell;
    zr::ProgressWindow window(shell);
    window.Begin("Restoring the factory settings");
    window.Step({zr::ProgressActivity::ReadingAll, "", "Black Level", 8, 5, 5});
    window.Begin("Reading the settings from the camera");
    FakeDialog* dialog = shell.FindDialog(IDD_PROGRESS);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Text(IDC_PROGRESS_WHAT), "Reading the settings from the camera...");
    EXPECT_EQ(dialog->Text(IDC_PROGRESS_ITEM), "");
    EXPECT_EQ(dialog->ScrollPos(IDC_PROGRESS_BAR), 0);
    window.End();
    EXPECT_EQ(shell.FindDialog(IDD_PROGRESS), dialog);
    EXPECT_EQ(dialog->Text(IDC_PROGRESS_WHAT), "Restoring the factory settings...");
    window.End();
    EXPECT_EQ(shell.FindDialog(IDD_PROGRESS), nullptr);
    window.End(); // one too many does nothing
    EXPECT_FALSE(window.IsOpen());
}

TEST(ProgressWindow, StepTexts) {
    using A = zr::ProgressActivity;
    const struct {
        zr::Progress progress;
        const char* expected;
    } cases[] = {
        {{A::ReadingAll, "Uploading Black Level data from camera...", "Black Level", 8, 9, 42},
         "Black Level (9 of 42)"},
        {{A::WritingRegisters, "Writing register 1F...", "Register 1F", -1, 32, 32},
         "Register 1F (32 of 32)"},
        {{A::WaitingForFactorySet,
          "Waiting for the camera to finish the factory set (3 of 10 s)...", "Factory Set", 15, 3,
          10},
         "Waiting for the camera to finish the factory set (3 of 10 s)..."},
        {{A::ReadingAll, "", "", -1, 2, 5}, "2 of 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zr::ProgressWindow::StepText(c.progress), c.expected);
}

// --- connected or not ----------------------------------------------------------------

// A camera that refuses every exchange: the initial read fails, the values
// shown are not the camera's until a whole read succeeds.
TEST(Connection, FailedInitialReadUntilTheNextWholeRead) {
    AppOnFake f;
    f.camera.SetRefusing(true);
    ASSERT_TRUE(f.Start());
    EXPECT_FALSE(f.Doc().IsConnected());
    EXPECT_EQ(f.parts.connectionChanges, 1);

    f.camera.SetRefusing(false);
    ASSERT_GE(f.Doc().SendParamToCamera(PI_TRIGGER_POLARITY, 1), 0);
    EXPECT_FALSE(f.Doc().IsConnected()); // one value is not the whole camera
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_READ_FROM_CAMERA));
    EXPECT_TRUE(f.Doc().IsConnected());
    EXPECT_EQ(f.parts.connectionChanges, 2);
}

// Failures of whole-camera transfers part-way set the marker, and so does a
// failed single write: the channel is in doubt until it has been checked.
// The values shown stay as they were.
TEST(Connection, WhatSetsTheMarker) {
    const struct {
        const char* name;
        int failAfterSteps; // -1: refuse from the start
        std::function<void(AppOnFake&)> run;
        bool connected;
    } cases[] = {
        {"read fails part-way", 5,
         [](AppOnFake& f) { f.Frame().ChooseMenuItem(ID_READ_FROM_CAMERA); }, false},
        {"write fails part-way", 5,
         [](AppOnFake& f) { f.Frame().ChooseMenuItem(ID_WRITE_TO_CAMERA); }, false},
        {"single write fails", -1,
         [](AppOnFake& f) { f.Doc().SendParamToCamera(PI_TRIGGER_POLARITY, 1); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppOnFake f;
        ASSERT_TRUE(f.Start());
        ASSERT_TRUE(f.Doc().IsConnected());
        const int updates = f.parts.updates;
        PaintRecorder paints(f.shell);
        if (c.failAfterSteps < 0)
            f.camera.SetRefusing(true);
        else
            paints.then = [&](const std::vector<Seen>& seen) {
                if (StepsSeen(seen) == c.failAfterSteps)
                    f.camera.SetRefusing(true);
            };
        c.run(f);
        EXPECT_EQ(f.shell.Messages().size(), 1u);
        EXPECT_EQ(f.Doc().IsConnected(), c.connected);
        EXPECT_EQ(f.parts.updates, updates); // the values shown stay as they were
    }
}

// --- Cancel ------------------------------------------------------------------------

// Plays the user pressing the progress window's Cancel (or Esc), once, at
// the first paint for which `due` holds.
void CancelWhen(PaintRecorder& paints, FakeShell& shell,
                std::function<bool(const std::vector<Seen>&)> due, bool escape = false) {
    paints.then = [&shell, due, escape, done = false](const std::vector<Seen>& seen) mutable {
        if (done || !due(seen))
            return;
        done = true;
        FakeDialog* window = shell.FindDialog(IDD_PROGRESS);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(escape ? window->PressEscape() : window->Click(IDC_PROGRESS_CANCEL));
    };
}

auto AtStep(int step) {
    return [step](const std::vector<Seen>& seen) { return StepsSeen(seen) == step; };
}

auto WhenShowing(std::string text) {
    return [text](const std::vector<Seen>& seen) {
        const Seen& now = seen.back();
        return now.open && (now.what.rfind(text, 0) == 0 || now.item.rfind(text, 0) == 0);
    };
}

int CountCommands(const std::vector<std::string>& commands, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(commands.begin(), commands.end(),
                      [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// A read stopped after five rows keeps exactly the five values it got: the
// panel shows them, the document is modified by what changed, the marker is
// set; the next read runs whole again.
TEST(Cancel, StopsAWholeReadBetweenTwoRows) {
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    const int polarity = theCamera.GetValue(PI_TRIGGER_POLARITY, false);
    const int black = theCamera.GetValue(PI_BLACK_LEVEL, false);
    theCamera.SetValue(PI_TRIGGER_POLARITY, 1 - polarity, false);  // read before the stop
    theCamera.SetValue(PI_BLACK_LEVEL, black == 0 ? 1 : 0, false); // read after it
    f.Doc().SetModifiedFlag(false);
    const int updates = f.parts.updates;
    {
        PaintRecorder paints(f.shell);
        CancelWhen(paints, f.shell, AtStep(5));
        ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_READ_FROM_CAMERA));
        EXPECT_EQ(StepsSeen(paints.seen), 5);
    }
    EXPECT_EQ(f.camera.Commands().size(), 5u);
    EXPECT_TRUE(f.shell.Messages().empty());
    EXPECT_EQ(theCamera.GetValue(PI_TRIGGER_POLARITY, false), polarity);
    EXPECT_EQ(theCamera.GetValue(PI_BLACK_LEVEL, false), black == 0 ? 1 : 0);
    EXPECT_TRUE(f.Doc().IsModified());
    EXPECT_EQ(f.parts.updates, updates + 1);
    EXPECT_FALSE(f.Doc().IsConnected());
    EXPECT_FALSE(f.shell.IsInputBlocked());

    f.camera.Forget();
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_READ_FROM_CAMERA));
    EXPECT_EQ(f.camera.Commands().size(), 42u);
    EXPECT_TRUE(f.Doc().IsConnected());
}

// A read stopped before anything differed leaves the document as it was.
TEST(Cancel, ReadThatChangedNothingLeavesTheDocumentUnmodified) {
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    f.Doc().SetModifiedFlag(false);
    const int updates = f.parts.updates;
    PaintRecorder paints(f.shell);
    CancelWhen(paints, f.shell, AtStep(3), true);
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_READ_FROM_CAMERA));
    EXPECT_FALSE(f.Doc().IsModified());
    EXPECT_EQ(f.parts.updates, updates);
    EXPECT_FALSE(f.Doc().IsConnected());
}

// Write To Camera stopped part-way, with the button or Esc, says how far it
// got; stopped in its read-back it says nothing more.
TEST(Cancel, StopsWriteToCamera) {
    const struct {
        const char* name;
        int step;
        bool escape;
        std::string what;
        int writes;
        std::vector<std::string> messages;
        bool connected;
    } cases[] = {
        {"button",
         5,
         false,
         "",
         5,
         {"Write To Camera was cancelled: 5 of 18 settings were sent; the camera may hold a mix "
          "of old and new settings."},
         false},
        {"escape at the first row",
         1,
         true,
         "",
         1,
         {"Write To Camera was cancelled: 1 of 18 settings were sent; the camera may hold a mix "
          "of old and new settings."},
         false},
        {"in the read-back", 0, false, zr::kReadingBackTitle, 18, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppOnFake f;
        ASSERT_TRUE(f.Start());
        f.Doc().SetModifiedFlag(false);
        PaintRecorder paints(f.shell);
        if (c.step > 0)
            CancelWhen(paints, f.shell, AtStep(c.step), c.escape);
        else
            CancelWhen(paints, f.shell, WhenShowing(c.what), c.escape);
        ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_WRITE_TO_CAMERA));
        EXPECT_EQ(CountCommands(f.camera.Commands(), "01FF01"), c.writes);
        EXPECT_EQ(f.MessageTexts(), c.messages);
        EXPECT_EQ(f.Doc().IsConnected(), c.connected);
        EXPECT_FALSE(f.Doc().IsModified()); // the kept values are what they were
        EXPECT_EQ(f.shell.FindDialog(IDD_PROGRESS), nullptr);
    }
}

// A factory set stopped while the camera is busy says the reset was started
// and not waited for, and polls no more; the panel no longer shows what the
// camera holds.
TEST(Cancel, StopsTheFactorySetWait) {
    AppOnFake f;
    f.realParts = true;
    ASSERT_TRUE(f.Start());
    const std::string backup = (std::filesystem::temp_directory_path() /
                                ("zr-cancel-backup-" + std::to_string(::getpid()) + ".zr"))
                                   .string();
    f.shell.AnswerNextMessage(zr::ui::MessageAnswer::Yes);
    f.shell.AnswerNextFilePrompt(backup);
    f.camera.Forget();
    PaintRecorder paints(f.shell);
    std::size_t commandsAtCancel = 0;
    CancelWhen(paints, f.shell, [&](const std::vector<Seen>& seen) {
        if (!WhenShowing("Waiting for the camera")(seen))
            return false;
        commandsAtCancel = f.camera.Commands().size();
        return true;
    });
    ASSERT_TRUE(f.Doc().IsConnected());
    f.Frame().FormView()->Click(zr::ids::panel::IDC_FACTORY_SET);
    std::filesystem::remove(backup);
    EXPECT_FALSE(f.Doc().IsConnected());

    ASSERT_NE(commandsAtCancel, 0u);
    EXPECT_EQ(f.camera.Commands().size(), commandsAtCancel);
    ASSERT_EQ(f.shell.Messages().size(), 2u);
    EXPECT_EQ(f.shell.Messages().back().text,
              "The factory set was started, but its end was not waited for. Read the settings "
              "from the camera once it has finished.");
}

} // namespace

// A file's write cut off by the camera says, in one box, how many of its
// settings reached the camera and that they are mixed until it is sent
// again, with the communication error as the reason.
TEST(ProgressWindow, FileWriteCutOffSaysHowFarItGot) {
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    const std::string file =
        (std::filesystem::temp_directory_path() / ("zr-cut-" + std::to_string(::getpid()) + ".zr"))
            .string();
    ASSERT_TRUE(f.Doc().DoSave(file));
    f.Doc().SetModifiedFlag(false);
    f.shell.ClearMessages();
    {
        PaintRecorder paints(f.shell);
        paints.then = [&](const std::vector<Seen>& seen) {
            if (StepsSeen(seen) == 6)
                f.camera.SetRefusing(true);
        };
        f.app->OpenDocumentFile(file);
    }
    f.camera.SetRefusing(false);
    std::filesystem::remove(file);
    const int sent = theCamera.LastBulkWrite().sent;
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, 18);
    EXPECT_EQ(f.MessageTexts(),
              std::vector<std::string>{
                  "Sending " + zr::FileNameOf(file) +
                  " to the camera was cut off: " + std::to_string(sent) +
                  " of 18 settings reached the camera. Its settings are a mix of the file's and "
                  "its own until the file is sent again.\n" +
                  theCamera.GetErrorText()});
}
