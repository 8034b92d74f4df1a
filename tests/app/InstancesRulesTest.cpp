// Programs side by side: which program a start hands its file to, when it
// waits for one that is closing, and how a program takes the files handed
// to it (in order, each to its end, never inside an open box, asking first
// when others run, never once it is closing).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "AppOnFake.h"
#include "CameraParams.h"
#include "PortList.h"
#include "ProgramInstances.h"

using namespace apptest;

namespace {

// Other programs as a start sees them; each one takes a file or not, and
// ends or not when waited for.
struct FakeProgram {
    std::string name;
    zr::ProgramState state;
    bool takes = true;
    bool ends = true;
};

class FakeDirectory : public zr::IProgramDirectory {
public:
    explicit FakeDirectory(std::vector<FakeProgram> programs) : m_programs(std::move(programs)) {}

    std::vector<zr::RunningProgram> List() override {
        ++lists;
        std::vector<zr::RunningProgram> running;
        for (const FakeProgram& p : m_programs)
            running.push_back({p.name, p.state});
        return running;
    }
    bool HandOver(const zr::RunningProgram& program, const std::string& path, bool ask) override {
        offers.push_back(program.address + (ask ? " asks " : " ") + path);
        return Find(program.address).takes;
    }
    bool WaitUntilGone(const zr::RunningProgram& program, int timeoutMs) override {
        waits.push_back(program.address);
        EXPECT_GT(timeoutMs, 0);
        EXPECT_LE(timeoutMs, zr::kCloseWaitMs);
        if (!Find(program.address).ends)
            return false;
        std::erase_if(m_programs, [&](const FakeProgram& p) { return p.name == program.address; });
        return true;
    }

    std::vector<std::string> offers;
    std::vector<std::string> waits;
    int lists = 0;

private:
    const FakeProgram& Find(const std::string& name) const {
        return *std::find_if(m_programs.begin(), m_programs.end(),
                             [&](const FakeProgram& p) { return p.name == name; });
    }
    std::vector<FakeProgram> m_programs;
};

zr::ProgramState Up(std::int64_t activatedAt) {
    return {true, false, activatedAt};
}
zr::ProgramState Closing(std::int64_t activatedAt) {
    return {true, true, activatedAt};
}
const zr::ProgramState kStarting{false, false, 0}; // its selection dialog is up

struct StartCase {
    const char* name;
    std::vector<FakeProgram> programs;
    std::string file;
    zr::StartDecision decision;
    std::vector<std::string> offers;
    std::vector<std::string> waits;
};

class Start : public testing::TestWithParam<StartCase> {};

TEST_P(Start, GoesToTheRightProgram) {
    const StartCase& c = GetParam();
    FakeDirectory programs(c.programs);
    EXPECT_EQ(zr::ArbitrateStart(programs, c.file), c.decision);
    EXPECT_EQ(programs.offers, c.offers);
    EXPECT_EQ(programs.waits, c.waits);
}

using D = zr::StartDecision;
INSTANTIATE_TEST_SUITE_P(
    Cases, Start,
    testing::Values(
        StartCase{"NobodyRuns", {}, "a.zr", D::RunHere, {}, {}},
        // Without a file a start always runs its own selection dialog.
        StartCase{"NoFileRunsBesideOthers", {{"p1", Up(5)}, {"p2", Up(9)}}, "", D::RunHere, {}, {}},
        StartCase{"OneProgramTakesItWithoutAsking",
                  {{"p1", Up(5)}},
                  "a.zr",
                  D::HandedOver,
                  {"p1 a.zr"},
                  {}},
        StartCase{"SeveralTheLastActivatedAsks",
                  {{"p1", Up(5)}, {"p2", Up(9)}, {"p3", Up(7)}},
                  "a.zr",
                  D::HandedOver,
                  {"p2 asks a.zr"},
                  {}},
        StartCase{"ARefusalGoesToTheNextInLine",
                  {{"p1", Up(5)}, {"p2", Up(9), false}},
                  "a.zr",
                  D::HandedOver,
                  {"p2 asks a.zr", "p1 asks a.zr"},
                  {}},
        StartCase{"NobodyTakesItThisProgramRuns",
                  {{"p1", Up(5), false}},
                  "a.zr",
                  D::RunHere,
                  {"p1 a.zr"},
                  {}},
        // A program still asking for its channel cannot take a file.
        StartCase{"StartingProgramIsPassedOver", {{"p1", kStarting}}, "a.zr", D::RunHere, {}, {}},
        StartCase{"StartingAndOneUpGoesToTheOneUp",
                  {{"p1", kStarting}, {"p2", Up(3)}},
                  "a.zr",
                  D::HandedOver,
                  {"p2 a.zr"},
                  {}},
        // A closing program never takes a file: the start waits for it to
        // end (its channel comes free) and then runs with the file.
        StartCase{"ClosingProgramIsWaitedForNotOffered",
                  {{"p1", Closing(9)}},
                  "a.zr",
                  D::RunHere,
                  {},
                  {"p1"}},
        StartCase{"AfterTheCloseTheOtherOneTakesIt",
                  {{"p1", Closing(9)}, {"p2", Up(5)}},
                  "a.zr",
                  D::HandedOver,
                  {"p2 a.zr"},
                  {"p1"}},
        StartCase{"StartWithoutFileWaitsForAClose",
                  {{"p1", Closing(9)}, {"p2", Up(5)}},
                  "",
                  D::RunHere,
                  {},
                  {"p1"}},
        StartCase{"AClosingProgramThatDoesNotEnd",
                  {{"p1", Closing(9), true, false}, {"p2", Up(5)}},
                  "a.zr",
                  D::NotAnswering,
                  {},
                  {"p1"}}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// The programs' state as they report it: the last activation is recorded.
TEST(Presence, RecordsTheWindowTheLastActivationAndTheClose) {
    AppOnFake f;
    f.Create();
    EXPECT_FALSE(f.app->Presence()->State().hasWindow); // the selection dialog comes first
    ASSERT_TRUE(f.app->InitInstance());
    const zr::ProgramState shown = f.app->Presence()->State();
    EXPECT_TRUE(shown.hasWindow);
    EXPECT_FALSE(shown.closing);
    EXPECT_GT(shown.activatedAt, 0);

    const std::int64_t before = zr::ProgramPresence::Now();
    f.Frame().Activate();
    EXPECT_GE(f.app->Presence()->State().activatedAt, before);

    f.Frame().CloseBox();
    EXPECT_TRUE(f.app->Presence()->State().closing);
}

class HandOvers : public testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("zr-handover-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(f.Start());
        // Two files that differ in one setting.
        for (int polarity : {0, 1}) {
            theCamera.SetValue(PI_TRIGGER_POLARITY, polarity, false);
            ASSERT_TRUE(f.Doc().DoSave(PathOf(polarity ? "b.zr" : "a.zr"), false));
        }
        theCamera.SetValue(PI_TRIGGER_POLARITY, 0, false);
        f.Doc().SetModifiedFlag();
        f.camera.Forget();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string PathOf(const char* name) const { return (dir / name).string(); }

    std::filesystem::path dir;
    AppOnFake f;
};

// A file waits for the program to be idle; one handed over while the save
// prompt of another is open waits for that one to end, and the document
// ends on the later file.
TEST_F(HandOvers, WaitTheirTurnAndAreTakenInOrder) {
    f.app->HandOverFile(PathOf("a.zr"), false);
    EXPECT_EQ(f.Doc().GetTitle(), "Untitled"); // not idle yet
    EXPECT_TRUE(f.shell.Messages().empty());

    int prompts = 0;
    f.shell.OnMessageBox([&](const zr::ui::MessageRequest& request) {
        if (request.buttons != zr::ui::MessageButtons::YesNoCancel)
            return;
        ++prompts;
        // The second file comes while the save prompt is up; the loop the
        // box runs is no idle step.
        f.app->HandOverFile(PathOf("b.zr"), false);
        f.shell.RunIdle();
    });
    f.shell.AnswerNextMessage(zr::ui::MessageAnswer::No);
    f.shell.RunIdle();

    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(f.MessageTexts(), std::vector<std::string>{"Save changes to Untitled?"});
    EXPECT_EQ(f.Doc().GetTitle(), "b.zr");
    EXPECT_EQ(theCamera.GetValue(PI_TRIGGER_POLARITY, false), 1);
    // Both files were sent whole, a's first.
    EXPECT_EQ(WritesOf(f.camera.Commands()).size(), 2 * 18u);
}

struct Answer {
    const char* name;
    zr::ui::MessageAnswer answer;
    bool opened;
};

class HandOverQuestion : public HandOvers, public testing::WithParamInterface<Answer> {};

// With other programs running the file is sent only after a Yes; the
// question names the file, the channel and the camera, and No is its default.
TEST_P(HandOverQuestion, AsksBeforeSending) {
    f.Doc().SetModifiedFlag(false);
    f.shell.AnswerNextMessage(GetParam().answer);
    f.app->HandOverFile(PathOf("b.zr"), true);
    f.shell.RunIdle();

    ASSERT_EQ(f.shell.Messages().size(), 1u);
    const zr::ui::MessageRequest& question = f.shell.Messages().front();
    EXPECT_EQ(question.text, "Send the settings of b.zr to the camera on " +
                                 zr::PortDisplayName(f.camera.DevicePath()) +
                                 " 9600 (serial number 1234567)?");
    EXPECT_EQ(question.caption, "ZR-VT300DLC");
    EXPECT_EQ(question.buttons, zr::ui::MessageButtons::YesNo);
    EXPECT_EQ(question.defaultButton, 1);
    EXPECT_EQ(f.Doc().GetTitle(), GetParam().opened ? "b.zr" : "Untitled");
    EXPECT_EQ(WritesOf(f.camera.Commands()).size(), GetParam().opened ? 18u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, HandOverQuestion,
                         testing::Values(Answer{"Yes", zr::ui::MessageAnswer::Yes, true},
                                         Answer{"No", zr::ui::MessageAnswer::No, false},
                                         Answer{"ClosedBox", zr::ui::MessageAnswer::Cancel, false}),
                         [](const testing::TestParamInfo<Answer>& info) {
                             return std::string(info.param.name);
                         });

// Once the program agreed to close, a file that still comes is not taken.
TEST_F(HandOvers, ClosingProgramTakesNoFile) {
    f.Doc().SetModifiedFlag(false);
    f.Frame().CloseBox();
    f.app->HandOverFile(PathOf("b.zr"), false);
    f.shell.RunIdle();
    EXPECT_EQ(f.Doc().GetTitle(), "Untitled");
    EXPECT_TRUE(WritesOf(f.camera.Commands()).empty());
}

} // namespace
