// The progress window of the long camera operations, and the marker that
// says the values shown are not the camera's, on the recording fake.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AppOnFake.h"
#include "CameraParams.h"
#include "CommandIds.h"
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
    const int kReadBackSteps = static_cast<int>(zr::BulkWriteReadBackRows().size());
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
        const bool closedBetween =
            std::any_of(paints.seen.begin() + 1, paints.seen.end() - 1, [](const Seen& s) { return !s.open; });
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

// Failures of whole-camera transfers part-way set the marker; a failed
// single write keeps the value the camera has, so it sets none.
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
         [](AppOnFake& f) { f.Doc().SendParamToCamera(PI_TRIGGER_POLARITY, 1); }, true},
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

} // namespace
