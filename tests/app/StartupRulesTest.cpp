// Start-up on the recording fake: the selection dialog, the channel, the
// initial read, the window, and the COM port stored at the end of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AppOnFake.h"
#include "BoardPortsTemplate.h"
#include "CameraInfo.h"
#include "CameraParams.h"
#include "CommandIds.h"
#include "OwnPortLocks.h"
#include "SimulatedCamera.h"
#include "ZrFile.h"

using namespace apptest;
using namespace zr::ids;

namespace {

bool IsRead(const std::string& command) {
    const std::string area = command.substr(4, 2);
    return area == "81" || area == "90";
}

std::optional<int> StoredComPort(FakeShell& shell) {
    return shell.Settings().GetInt("Settings", "COM Port");
}

struct TempDir {
    TempDir()
        : path(std::filesystem::temp_directory_path() /
               ("zr-app-test-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const char* name) const { return (path / name).string(); }
    std::filesystem::path path;
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(Startup, OpenReadsTheCameraAndShowsTheWindow) {
    AppOnFake f;
    f.camera.SetRegister(zrsim::Area::Common, 0x04, {1, 0, 0});
    f.Create();
    ASSERT_TRUE(f.app->InitInstance());
    const std::vector<std::string> commands = f.camera.Commands();
    ASSERT_EQ(commands.size(), 42u);
    EXPECT_EQ(commands.front(), "01FF8104000000");
    EXPECT_EQ(commands.back(), "01FF8160000000");
    EXPECT_TRUE(std::all_of(commands.begin(), commands.end(), IsRead));
    EXPECT_EQ(theCamera.GetValue(PI_TRIGGER_MODE, false), 1);
    EXPECT_TRUE(f.Frame().IsVisible());
    EXPECT_EQ(f.Frame().Width(), CMainFrame::kWidth);
    EXPECT_EQ(f.Frame().Height(), CMainFrame::kHeight);
    EXPECT_EQ(f.Frame().Caption(), "ZR-VT300DLC");
    EXPECT_EQ(f.parts.initialUpdates, 1);
    EXPECT_TRUE(f.shell.Messages().empty());
    EXPECT_EQ(f.app->ExitInstance(), 0);
    EXPECT_EQ(StoredComPort(f.shell), 1);
}

// CANCEL, Esc and the close box end the process with exit code 1 before any window.
TEST(Startup, CancelEndsWithExitCodeOne) {
    for (int cancel : {int{zr::ids::selectcomm::IDC_CANCEL}, 0}) {
        AppOnFake f;
        f.shell.OnModal(zr::kSelectCommTemplate.id, [cancel](FakeDialog& d) {
            if (cancel)
                d.Click(cancel);
            else
                d.PressEscape();
        });
        f.Create();
        EXPECT_FALSE(f.app->InitInstance());
        EXPECT_EQ(f.app->ExitInstance(), 1);
        EXPECT_EQ(f.shell.Frame(), nullptr);
        EXPECT_TRUE(f.camera.Commands().empty());
        EXPECT_EQ(StoredComPort(f.shell), 0);
    }
}

// A simulated camera of the test's own: a library, a device, or one that
// does not start.
class StandInSimulatedCamera : public zr::SimulatedCamera {
public:
    explicit StandInSimulatedCamera(zr::Channel reach) : m_reach(std::move(reach)) {}
    zr::Channel Reach(int) const override { return m_reach; }

private:
    zr::Channel m_reach;
};

// --simulate starts the simulated camera before the selection dialog: a
// library (Windows) is proposed in the dialog, a device becomes COM 1, and
// one that does not start is told of while the dialog opens as ever.
TEST(Startup, SimulatedCameraIsOfferedOnlyWithSimulate) {
    using namespace zr::ids::selectcomm;
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<zr::Channel> reach; // none: it does not start
        int checkedPort;
        std::string path;
        std::vector<std::string> messages;
        std::string comOne;
    } cases[] = {
        {"library",
         {"zr-vt300dlc", "--simulate"},
         zr::Channel::CameraLink("C:\\zr\\clsersim.dll"),
         IDC_OTHER_FACTORY,
         "C:\\zr\\clsersim.dll",
         {},
         ""},
        {"device",
         {"zr-vt300dlc", "--simulate"},
         zr::Channel::Serial("/dev/pts/zr-simulated", 9600),
         IDC_COM1,
         "",
         {},
         "/dev/pts/zr-simulated"},
        {"does not start",
         {"zr-vt300dlc", "--simulate"},
         std::nullopt,
         IDC_COM1,
         "",
         {"The simulated camera could not be started.\nno pseudo-terminal for it."},
         ""},
        {"without --simulate", {"zr-vt300dlc"}, std::nullopt, IDC_COM1, "", {}, ""},
    };
    for (const auto& c : cases) {
        AppOnFake f;
        std::string comOneInDialog;
        f.shell.OnModal(zr::kSelectCommTemplate.id, [&](FakeDialog& d) {
            EXPECT_EQ(d.CheckedRadio(IDC_COM1), c.checkedPort) << c.name;
            EXPECT_EQ(d.Text(IDC_DLL_PATH), c.path) << c.name;
            EXPECT_EQ(d.IsEnabled(IDC_DLL_PATH), !c.path.empty()) << c.name;
            EXPECT_EQ(d.IsEnabled(IDC_BAUD_9600), c.path.empty()) << c.name;
            comOneInDialog = CCommPort::PortDevice(1);
            d.Click(IDC_CANCEL);
        });
        f.Create(c.arguments);
        int starts = 0;
        f.app->SetSimulatedCameraStarter([&]() -> std::unique_ptr<zr::SimulatedCamera> {
            ++starts;
            if (!c.reach)
                throw zr::SimulatedCameraError("no pseudo-terminal for it");
            return std::make_unique<StandInSimulatedCamera>(*c.reach);
        });
        EXPECT_FALSE(f.app->InitInstance()) << c.name;
        EXPECT_EQ(starts, c.arguments.size() > 1 ? 1 : 0) << c.name;
        EXPECT_EQ(f.MessageTexts(), c.messages) << c.name;
        EXPECT_EQ(comOneInDialog, c.comOne.empty() ? f.camera.DevicePath() : c.comOne) << c.name;
    }
}

// The open failure is shown once, the read is skipped, the window opens.
TEST(Startup, PortThatCannotBeOpened) {
    AppOnFake f;
    f.shell.Settings().WriteString("Ports", "COM3", "/nonexistent/ttyZR3");
    f.shell.OnModal(zr::kSelectCommTemplate.id, [](FakeDialog& d) {
        d.Click(zr::ids::selectcomm::IDC_COM1 + 2);
        d.Click(zr::ids::selectcomm::IDC_OPEN);
    });
    f.Create();
    ASSERT_TRUE(f.app->InitInstance());
    EXPECT_EQ(f.MessageTexts(),
              std::vector<std::string>{"ERROR - Can not open communciation port.\n"
                                       "/nonexistent/ttyZR3 does not exist."});
    EXPECT_EQ(f.shell.Messages().front().icon, zr::MessageIcon::Error);
    EXPECT_TRUE(f.camera.Commands().empty());
    EXPECT_TRUE(f.Frame().IsVisible());
    EXPECT_FALSE(f.Doc().IsConnected());
    f.shell.RunIdle();
    EXPECT_EQ(f.Frame().StatusText(zr::ui::kChannelPane), " ?");
    EXPECT_EQ(f.app->ExitInstance(), 0);
    EXPECT_EQ(StoredComPort(f.shell), 3);
}

// A library that does not load is named with the loader's reason; the
// initial read still runs over Camera Link and fails too.
TEST(Startup, CameraLinkLibraryThatCannotBeLoaded) {
    using namespace zr::ids::selectcomm;
    AppOnFake f;
    f.shell.OnModal(zr::kSelectCommTemplate.id, [](FakeDialog& d) {
        d.Click(IDC_OTHER_FACTORY);
        d.Type(IDC_DLL_PATH, "/nonexistent/libzrboard.so");
        d.Click(IDC_OPEN);
    });
    f.Create();
    ASSERT_TRUE(f.app->InitInstance());
    const std::vector<std::string> texts = f.MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("ERROR - Can not open communciation port.\n"
                             "cannot use the serial library \"/nonexistent/libzrboard.so\": ",
                             0),
              0u)
        << texts[0];
    EXPECT_FALSE(f.Doc().IsConnected());
    f.shell.RunIdle();
    EXPECT_EQ(f.Frame().StatusText(zr::ui::kChannelPane), " ?");
}

#ifndef _WIN32
// The port chosen in "Board Ports..." is the one opened; a port held
// elsewhere is named after "Board Open Error".
TEST(Startup, BoardPortChosenIsOpenedAndAPortInUseIsNamed) {
    using namespace zr::ids::selectcomm;
    TempDir dir;
    const std::string library = dir.File("clserboard.so");
    std::filesystem::create_symlink(ZR_CLSERSIM_PATH, library);
    ::setenv("CLSERIALPATH", dir.path.c_str(), 1);
    const auto chooseSecondPort = [](AppOnFake& f) {
        f.shell.OnModal(zr::kBoardPortsTemplate.id, [](FakeDialog& d) {
            ASSERT_TRUE(d.SelectRow(zr::ids::boardports::IDC_BOARD_PORTS_LIST, 1));
            d.PressEnter();
        });
        f.shell.OnModal(zr::kSelectCommTemplate.id, [](FakeDialog& d) {
            d.Click(IDC_BOARD_PORTS);
            d.Click(IDC_OPEN);
        });
    };
    {
        AppOnFake f;
        chooseSecondPort(f);
        f.Create();
        ASSERT_TRUE(f.app->InitInstance());
        EXPECT_TRUE(f.MessageTexts().empty());
        EXPECT_EQ(zr::DecodeCameraInfo(theCamera).serial, "1000002");
        EXPECT_TRUE(f.Doc().IsConnected());
    }
    {
        CCameraData holder; // another program on the same port
        ASSERT_EQ(holder.OpenCameraLink(library, 1), 0);
        ASSERT_TRUE(holder.IsCameraLinkOpen());
        AppOnFake f;
        chooseSecondPort(f);
        f.Create();
        ASSERT_TRUE(f.app->InitInstance());
        const std::vector<std::string> texts = f.MessageTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], "Board Open Error\nport 1 of " + library + " is in use");
    }
    ::unsetenv("CLSERIALPATH");
}
#endif

// A file named on the command line is loaded and sent instead of reading.
TEST(Startup, NamedFileIsSentInsteadOfReading) {
    TempDir dir;
    zr::ZrValues values{};
    for (int i = 0; i < PARAM_COUNT; ++i)
        values[i] = CCameraParams::GetDefault(i, false);
    values[PI_TRIGGER_POLARITY] = 1;
    WriteBytes(dir.File("start.zr"), zr::EncodeZr(values));

    AppOnFake f;
    f.Create({"zr-vt300dlc", dir.File("start.zr")});
    ASSERT_TRUE(f.app->InitInstance());
    const std::vector<std::string> commands = f.camera.Commands();
    EXPECT_EQ(WritesOf(commands).size(), 18u); // every row a write-all sends
    // then each written setting read back (the factory-set command is none),
    // never the whole camera
    EXPECT_EQ(ReadsOf(commands).size(), 17u);
    EXPECT_TRUE(f.shell.Messages().empty());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "01FF010F010000"), commands.end());
    EXPECT_EQ(f.Doc().GetTitle(), "start.zr");
    EXPECT_EQ(f.app->RecentFiles().Files(), std::vector<std::string>{dir.File("start.zr")});
}

// A refused file never becomes the document; Save then asks for a name.
TEST(Startup, NamedFileThatDoesNotLoad) {
    TempDir dir;
    const std::string path = dir.File("named.zr");
    const std::vector<uint8_t> contents{5, 'h', 'e', 'l', 'l', 'o'};
    WriteBytes(path, contents);
    AppOnFake f;
    ASSERT_TRUE(f.Start({"zr-vt300dlc", path}));
    EXPECT_EQ(f.MessageTexts(),
              std::vector<std::string>{"File type mismatch.\nFile \"named.zr\" does not contain "
                                       "data for ZR-VT300DLC apprication."});
    EXPECT_EQ(f.Doc().GetTitle(), "Untitled");
    EXPECT_TRUE(f.Doc().GetPathName().empty());
    EXPECT_FALSE(f.shell.Settings().GetString("Recent File List", "File1"));
    EXPECT_TRUE(f.Frame().ChooseMenuItem(ID_FILE_SAVE));
    ASSERT_EQ(f.shell.FilePrompts().size(), 1u);
    EXPECT_EQ(f.shell.FilePrompts().front().title, "Save As");
}

} // namespace
