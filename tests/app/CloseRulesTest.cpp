// A close request, or the session's end, while a camera transfer runs, on
// the recording fake: the transfer is never cut short by a window going away
// under it, and the close goes on once it is over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "AppOnFake.h"
#include "CommandIds.h"
#include "PanelIds.h"
#include "ProgressTemplate.h"
#include "ReadBack.h"
#include "SelectCommTemplate.h"
#include "StringIds.h"

using namespace apptest;
using namespace zr::ids;

namespace {

// Runs `then` once, at the fifth paint with the progress window up: between
// two exchanges of a transfer, where the toolkit delivers a window
// manager's close.
class MidTransfer {
public:
    MidTransfer(FakeShell& shell, std::function<void()> then) : m_shell(shell) {
        shell.OnPaintNow([this, then = std::move(then)] {
            const FakeDialog* progress = m_shell.FindDialog(progress::IDD_PROGRESS);
            if (progress && progress->IsWindowVisible() && ++m_paints == 5)
                then();
        });
    }
    ~MidTransfer() { m_shell.OnPaintNow({}); }

private:
    FakeShell& m_shell;
    int m_paints = 0;
};

std::string TempZr(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("zr-close-") + name + "-" + std::to_string(::getpid()) + ".zr"))
        .string();
}

// Two close requests in the middle of each kind of transfer: nothing is
// asked and nothing ends until the transfer has run to its end; then the
// close goes on once, with the save prompt when the document is modified.
TEST(CloseDuringTransfer, WaitsForEachKindOfTransfer) {
    const std::size_t kReadBack = zr::ComparedRows().size();
    const struct {
        const char* name;
        bool realParts;
        bool modified;
        std::function<void(AppOnFake&, const std::string& file)> run;
        std::size_t writes;
        std::size_t reads; // at least
        bool prompt;
    } cases[] = {
        {"write, modified", false, true,
         [](AppOnFake& f, const std::string&) { f.Frame().Command(ID_WRITE_TO_CAMERA_ACCEL); }, 18,
         kReadBack, true},
        {"write, unmodified", false, false,
         [](AppOnFake& f, const std::string&) { f.Frame().Command(ID_WRITE_TO_CAMERA_ACCEL); }, 18,
         kReadBack, false},
        // A whole read makes the document the camera's values: modified.
        {"read", false, false,
         [](AppOnFake& f, const std::string&) { f.Frame().ChooseMenuItem(ID_READ_FROM_CAMERA); }, 0,
         42, true},
        {"file open", false, false,
         [](AppOnFake& f, const std::string& file) { f.app->OpenDocumentFile(file); }, 18,
         kReadBack, false},
        {"connect", false, false,
         [](AppOnFake& f, const std::string&) { f.Frame().ChooseMenuItem(ID_CONNECT); }, 0, 42,
         false},
        // No backup; the factory write, its polls and the whole read back.
        {"factory set", true, false,
         [](AppOnFake& f, const std::string&) {
             f.shell.AnswerNextMessage(zr::ui::MessageAnswer::No);
             f.Frame().FormView()->Click(panel::IDC_FACTORY_SET);
         },
         1, 43, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppOnFake f;
        f.realParts = c.realParts;
        ASSERT_TRUE(f.Start());
        const std::string file = TempZr("open");
        ASSERT_TRUE(f.Doc().DoSave(file));
        f.Doc().SetModifiedFlag(c.modified);
        f.camera.Forget();
        f.shell.ClearMessages();

        std::size_t boxesAtClose = 0;
        {
            MidTransfer during(f.shell, [&] {
                f.Frame().CloseBox();
                f.Frame().CloseBox();
                boxesAtClose = f.shell.Messages().size();
            });
            c.run(f, file);
        }
        std::filesystem::remove(file);
        EXPECT_EQ(WritesOf(f.camera.Commands()).size(), c.writes);
        EXPECT_GE(ReadsOf(f.camera.Commands()).size(), c.reads);
        EXPECT_EQ(f.shell.Messages().size(), boxesAtClose) << "a box during the transfer";
        EXPECT_FALSE(f.Frame().IsClosed());

        f.shell.AnswerNextMessage(zr::ui::MessageAnswer::No);
        f.shell.RunIdle();
        EXPECT_TRUE(f.Frame().IsClosed());
        const std::vector<std::string> texts = f.MessageTexts();
        const auto prompts =
            std::count(texts.begin() + static_cast<long>(boxesAtClose), texts.end(),
                       "Save changes to Untitled?") +
            std::count(texts.begin() + static_cast<long>(boxesAtClose), texts.end(),
                       "Save changes to " + zr::FileNameOf(file) + "?");
        EXPECT_EQ(prompts, c.prompt ? 1 : 0);
        EXPECT_EQ(texts.size(), boxesAtClose + (c.prompt ? 1U : 0U));
        f.shell.RunIdle(); // remembered once: nothing more
        EXPECT_EQ(f.shell.Messages().size(), texts.size());
    }
}

// A close request while the save prompt of a close is up asks nothing
// more: the prompt's answer decides.
TEST(CloseDuringTransfer, SecondCloseDuringThePromptIsTheSameClose) {
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    f.Doc().SetModifiedFlag(true);
    f.shell.OnMessageBox([&](const zr::ui::MessageRequest&) { f.Frame().CloseBox(); });
    f.shell.AnswerNextMessage(zr::ui::MessageAnswer::No);
    f.Frame().CloseBox();
    f.shell.OnMessageBox({});
    EXPECT_EQ(f.MessageTexts(), std::vector<std::string>{"Save changes to Untitled?"});
    EXPECT_TRUE(f.Frame().IsClosed());
}

// A close while Connect...'s dialog is up goes on before the camera is
// read: the program ends without a read on the new channel.
TEST(CloseDuringTransfer, ConnectDialogClosesBeforeItsRead) {
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    f.Doc().SetModifiedFlag(false);
    f.shell.OnModal(zr::kSelectCommTemplate.id, [&](FakeDialog& d) {
        f.Frame().CloseBox();
        EXPECT_FALSE(f.Frame().IsClosed());
        d.Click(selectcomm::IDC_OPEN);
    });
    f.Frame().ChooseMenuItem(ID_CONNECT);
    EXPECT_TRUE(f.Frame().IsClosed());
    EXPECT_TRUE(f.camera.Commands().empty());
    EXPECT_TRUE(f.shell.Messages().empty());
}

// The session manager is refused while a transfer runs, with a reason that
// holds until the transfer ends; where it takes no refusal, or the session
// ends, the transfer stops as Cancel stops it and nothing is asked.
TEST(CloseDuringTransfer, SessionEnd) {
    {
        SCOPED_TRACE("refused until the write has ended");
        AppOnFake f;
        ASSERT_TRUE(f.Start());
        f.camera.Forget();
        EXPECT_EQ(f.Frame().QueryEndSession(true), "");
        std::string reason;
        int allowedDuring = -1;
        {
            MidTransfer during(f.shell, [&] {
                reason = f.Frame().QueryEndSession(true);
                allowedDuring = f.Frame().SessionEndAllowances();
            });
            f.Frame().Command(ID_WRITE_TO_CAMERA_ACCEL);
        }
        EXPECT_EQ(reason, "Writing to the camera");
        EXPECT_EQ(allowedDuring, 0);
        EXPECT_EQ(f.Frame().SessionEndAllowances(), 1);
        EXPECT_EQ(WritesOf(f.camera.Commands()).size(), 18U);
        EXPECT_EQ(f.Frame().QueryEndSession(true), "");
    }
    const struct {
        const char* name;
        std::function<void(FakeFrame&)> end;
    } stops[] = {
        {"no refusal allowed",
         [](FakeFrame& frame) { EXPECT_EQ(frame.QueryEndSession(false), ""); }},
        {"the session ends", [](FakeFrame& frame) { frame.EndSession(); }},
    };
    for (const auto& s : stops) {
        SCOPED_TRACE(s.name);
        AppOnFake f;
        ASSERT_TRUE(f.Start());
        f.Doc().SetModifiedFlag(true);
        f.camera.Forget();
        {
            MidTransfer during(f.shell, [&] { s.end(f.Frame()); });
            f.Frame().Command(ID_WRITE_TO_CAMERA_ACCEL);
        }
        const std::size_t written = WritesOf(f.camera.Commands()).size();
        EXPECT_GT(written, 0U);
        EXPECT_LT(written, 18U);
        f.shell.ClearMessages();
        f.Frame().CloseBox();
        EXPECT_TRUE(f.Frame().IsClosed());
        EXPECT_TRUE(f.shell.Messages().empty()) << f.MessageTexts().front();
    }
}

} // namespace
