// A channel in doubt after a failed exchange, on the recording fake: what
// the caption and the channel pane say, the check before the next camera
// operation, another camera behind the same channel, and Connect....
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "AppOnFake.h"
#include "PortList.h"
#include "RecentFileList.h"
#include "SelectCommTemplate.h"
#include "StringIds.h"
#include "TempDir.h"
#include "ToolIds.h"

using namespace apptest;
using namespace zr::ids;
namespace sc = zr::ids::selectcomm;

namespace {

zrsim::Identity WithSerial(const std::string& serial) {
    zrsim::Identity identity;
    identity.serial = serial;
    return identity;
}

// The camera fails one exchange, then answers again as `serial`.
void FailOnceThenAnswerAs(AppOnFake& f, const std::string& serial) {
    f.camera.SetRefusing(true);
    ASSERT_LT(f.Doc().SendParamToCamera(PI_TRIGGER_POLARITY, 1), 0);
    f.camera.SetRefusing(false);
    f.camera.WithModel([&](zrsim::CameraModel& m) { m.SetIdentity(WithSerial(serial)); });
    f.camera.Forget();
    f.shell.ClearMessages();
}

TEST(ChannelRules, InterfaceMenusEndWithConnect) {
    const std::vector<std::string> normal = {"&Read From Camera\tCtrl+R",
                                             "&Write To Camera\tCtrl+W", "-", "&Connect..."};
    const std::vector<std::string> developer = {"Manual Command...",
                                                "&Read From Camera\tCtrl+R",
                                                "&Write To Camera\tCtrl+W",
                                                "-",
                                                "Command Menu ",
                                                "Communication Log",
                                                "-",
                                                "&Connect..."};
    for (bool isDeveloper : {false, true}) {
        AppOnFake f;
        f.realParts = true;
        ASSERT_TRUE(f.Start({isDeveloper ? "ZRQ40 service access" : "zr-vt300dlc"}));
        EXPECT_EQ(MenuTexts(f.Frame(), CMainFrame::kInterfacePopup),
                  isDeveloper ? developer : normal);
    }
}

// A failed single write keeps the camera's value and puts the channel in
// doubt at once; the next operation reads the serial number, finds the same
// camera and goes on.
TEST(ChannelRules, FailedWriteIsInDoubtUntilTheSameCameraAnswers) {
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    f.shell.RunIdle();
    const int kept = f.Doc().GetParamValue(PI_TRIGGER_POLARITY);
    f.camera.SetRefusing(true);
    EXPECT_LT(f.Doc().SendParamToCamera(PI_TRIGGER_POLARITY, 1 - kept), 0);
    EXPECT_EQ(f.shell.Messages().size(), 1u);
    EXPECT_FALSE(f.Doc().IsConnected());
    EXPECT_EQ(f.parts.connectionChanges, 1);
    EXPECT_EQ(f.Frame().StatusText(zr::ui::kChannelPane),
              zr::PortDisplayName(f.camera.DevicePath()) + " 9600 lost");
    EXPECT_EQ(f.Doc().GetParamValue(PI_TRIGGER_POLARITY), kept);

    f.camera.SetRefusing(false);
    f.camera.Forget();
    EXPECT_GE(f.Doc().SendParamToCamera(PI_TRIGGER_POLARITY, 1 - kept), 0);
    const std::vector<std::string> sent = f.camera.Commands();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(ReadsOf({sent.begin(), sent.begin() + 4}).size(), 4u); // rows 35..38 first
    EXPECT_EQ(WritesOf(sent).size(), 1u);
    EXPECT_TRUE(f.Doc().IsConnected());
    EXPECT_EQ(f.parts.connectionChanges, 2);
    EXPECT_EQ(f.Frame().StatusText(zr::ui::kChannelPane),
              zr::PortDisplayName(f.camera.DevicePath()) + " 9600");
    EXPECT_EQ(f.shell.Messages().size(), 1u);
}

// With the camera still gone, each operation costs one message and sends
// nothing but the serial-number read.
TEST(ChannelRules, OperationOnAGoneCameraCostsOneMessage) {
    const struct {
        const char* name;
        std::function<void(AppOnFake&)> run;
    } operations[] = {
        {"a control", [](AppOnFake& f) { f.Doc().SendParamToCamera(PI_BINNING, 1); }},
        {"Read From Camera", [](AppOnFake& f) { f.Frame().ChooseMenuItem(ID_READ_FROM_CAMERA); }},
        {"Write To Camera", [](AppOnFake& f) { f.Frame().ChooseMenuItem(ID_WRITE_TO_CAMERA); }},
        {"Manual Command", [](AppOnFake& f) { f.Frame().ChooseMenuItem(ID_MANUAL_COMMAND); }},
        {"Command Menu", [](AppOnFake& f) { f.Frame().ChooseMenuItem(ID_COMMAND_MENU); }},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.name);
        AppOnFake f;
        ASSERT_TRUE(f.Start({"ZRQ40 service access"}));
        f.camera.SetRefusing(true);
        f.Doc().SendParamToCamera(PI_TRIGGER_POLARITY, 1);
        f.camera.Forget();
        f.shell.ClearMessages();

        op.run(f);
        EXPECT_EQ(f.shell.Messages().size(), 1u);
        EXPECT_TRUE(f.camera.Commands().empty()); // every ENQ was refused
        EXPECT_EQ(f.parts.manualCommandRuns, 0);
        EXPECT_EQ(f.parts.commandMenusBuilt, 0);
        EXPECT_FALSE(f.Doc().IsConnected());
    }
}

// Another camera behind the channel: it is read whole and shown, the user is
// told, and what was asked for is not done: nothing is written to it, and the
// document's file can no longer be overwritten with its settings by Save.
TEST(ChannelRules, AnotherCameraIsShownAndNothingIsSentToIt) {
    const struct {
        const char* name;
        std::function<bool(AppOnFake&, const std::string& file)> run;
    } operations[] = {
        {"Write To Camera",
         [](AppOnFake& f, const std::string&) {
             return f.Frame().ChooseMenuItem(ID_WRITE_TO_CAMERA);
         }},
        {"a file opened",
         [](AppOnFake& f, const std::string& file) { return !f.app->OpenDocumentFile(file); }},
        {"a control",
         [](AppOnFake& f, const std::string&) {
             return f.Doc().SendParamToCamera(PI_BINNING, 1) < 0;
         }},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.name);
        zrtest::TempDir dir{"channel-rules"};
        const std::string file = (dir.Path() / "station3.zr").string();
        AppOnFake f;
        f.camera.WithModel([](zrsim::CameraModel& m) { m.SetIdentity(WithSerial("1000001")); });
        ASSERT_TRUE(f.Start());
        ASSERT_TRUE(f.Doc().DoSave(file));
        FailOnceThenAnswerAs(f, "1000002");

        EXPECT_TRUE(op.run(f, file));
        EXPECT_TRUE(WritesOf(f.camera.Commands()).empty());
        EXPECT_GT(ReadsOf(f.camera.Commands()).size(), 30u); // the whole read
        ASSERT_EQ(f.shell.Messages().size(), 1u);
        const zr::ui::MessageRequest& told = f.shell.Messages().front();
        EXPECT_EQ(told.text, "Another camera is on " + zr::PortDisplayName(f.camera.DevicePath()) +
                                 " 9600 now: serial number 1000002 (before: 1000001). The "
                                 "panel shows its settings; nothing was sent to it. "
                                 "station3.zr is left as it was: Save asks for a new name.");
        EXPECT_EQ(told.caption, "ZR-VT300DLC");
        EXPECT_EQ(told.icon, zr::MessageIcon::Exclamation);
        EXPECT_EQ(f.Doc().GetPathName(), "");
        EXPECT_TRUE(f.Doc().IsModified());
        EXPECT_TRUE(f.Doc().IsConnected());
    }
}

// Connect... opens the selection on the channel in use; CANCEL changes
// nothing, OPEN opens again and reads the camera there, and a camera with
// another serial number than before makes the document lose its file name.
TEST(ChannelRules, ConnectChoosesTheChannelAgain) {
    zrtest::TempDir dir{"channel-rules"};
    const std::string file = (dir.Path() / "station3.zr").string();
    AppOnFake f;
    f.shell.FakeSettingsStore().WriteString("Ports", "COM2", f.camera.DevicePath());
    f.shell.OnModal(zr::kSelectCommTemplate.id, [](FakeDialog& d) {
        d.Click(sc::IDC_COM1 + 1);
        d.Click(sc::IDC_BAUD_115200);
        d.Click(sc::IDC_OPEN);
    });
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(f.Doc().DoSave(file));

    bool openedOnTheChannelInUse = false;
    f.shell.OnModal(zr::kSelectCommTemplate.id, [&](FakeDialog& d) {
        openedOnTheChannelInUse = d.IsChecked(sc::IDC_COM1 + 1) && d.IsChecked(sc::IDC_BAUD_115200);
        d.Click(sc::IDC_CANCEL);
    });
    f.camera.Forget();
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_CONNECT));
    EXPECT_TRUE(openedOnTheChannelInUse);
    EXPECT_TRUE(f.camera.Commands().empty());
    EXPECT_TRUE(theCamera.IsPortOpen());

    f.shell.OnModal(zr::kSelectCommTemplate.id, [](FakeDialog& d) { d.Click(sc::IDC_OPEN); });
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_CONNECT));
    EXPECT_GT(ReadsOf(f.camera.Commands()).size(), 30u);
    EXPECT_EQ(f.Doc().GetPathName(), zr::AbsolutePath(file));
    EXPECT_FALSE(f.Doc().IsModified());

    f.camera.WithModel([](zrsim::CameraModel& m) { m.SetIdentity(WithSerial("1000009")); });
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_CONNECT));
    EXPECT_EQ(f.Doc().GetPathName(), "");
    EXPECT_TRUE(f.Doc().IsModified());
    EXPECT_EQ(f.MessageTexts(),
              std::vector<std::string>{"Another camera is on " +
                                       zr::PortDisplayName(f.camera.DevicePath()) +
                                       " 115200 now: serial number 1000009 (before: 1234567). The "
                                       "panel shows its settings; nothing was sent to it. "
                                       "station3.zr is left as it was: Save asks for a new name."});
}

} // namespace

// Manual Command's Send and Read and the Command Menu's row write and read
// each check a channel in doubt first: after a failed exchange in the open
// tool, another camera behind the channel is read and told of, and gets
// nothing; the next press goes to it as to the camera now in use.
TEST(ChannelRules, EngineeringToolsCheckTheChannelBeforeEachExchange) {
    using namespace zr::ids;
    const struct {
        const char* name;
        bool manual;
        int button;
    } cases[] = {
        {"Manual Command, Send", true, IDC_MANUAL_SEND},
        {"Manual Command, Read", true, IDC_MANUAL_READ},
        {"Command Menu, row write", false, IDC_ROW_WRITE_FIRST},
        {"Command Menu, row read", false, IDC_ROW_READ_FIRST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppOnFake f;
        f.realParts = true;
        ASSERT_TRUE(f.Start({"ZRQ40 service access"}));
        std::vector<std::string> sentAfterPull;
        std::vector<std::string> told;
        std::size_t sentNext = 0;
        const auto press = [&](FakeDialog& d) {
            if (c.manual)
                d.Type(IDC_MANUAL_TRANSMIT, "00FF9005000000");
            f.camera.SetRefusing(true);
            d.Click(c.button);
            f.camera.SetRefusing(false);
            f.camera.WithModel(
                [&](zrsim::CameraModel& m) { m.SetIdentity(WithSerial("4711000")); });
            f.camera.Forget();
            f.shell.ClearMessages();
            d.Click(c.button);
            sentAfterPull = f.camera.Commands();
            told = f.MessageTexts();
            f.camera.Forget();
            d.Click(c.button);
            sentNext = f.camera.Commands().size();
        };
        if (c.manual) {
            f.shell.OnModal(IDD_MANUAL_COMMAND, [&](FakeDialog& d) {
                press(d);
                d.PressEscape();
            });
            f.Frame().ChooseMenuItem(ID_MANUAL_COMMAND);
        } else {
            f.Frame().ChooseMenuItem(ID_COMMAND_MENU);
            FakeDialog* menu = f.shell.FindDialog(IDD_COMMAND_MENU);
            ASSERT_NE(menu, nullptr);
            press(*menu);
        }
        // The serial-number rows, then the other camera's whole read; no write.
        EXPECT_EQ(ReadsOf(sentAfterPull).size(), 4u + 42u);
        EXPECT_TRUE(WritesOf(sentAfterPull).empty());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told.front().rfind("Another camera is on ", 0), 0u) << told.front();
        EXPECT_EQ(sentNext, 1u);
    }
}
