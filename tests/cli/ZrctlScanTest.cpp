// zrctl scan and --serial against simulated cameras in a device folder of the
// test's own (ZR_DEV_DIR), never /dev.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "OwnPortLocks.h"
#include "Subprocess.h"
#include "ZrsimProcess.h"

namespace {

namespace fs = std::filesystem;
using clitest::RunOptions;
using clitest::RunResult;
using clitest::ZrsimProcess;
using Args = std::vector<std::string>;
using Json = nlohmann::ordered_json;

// A namespace-scope object, so it is constructed before the first test of this program runs and
// destroyed after the last one.
zrtest::OwnPortLocks ownPortLocks;

// Each test gets a fresh temporary folder: "dev" holds the simulated devices and is what zrctl
// searches, while "no-boards" stays empty.
class ZrctlScan : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array;
        // on failure it returns null and the ASSERT ends SetUp before m_dir is set.
        char pattern[] = "/tmp/zrctl-scan-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::create_directories(m_dir / "dev");
        fs::create_directories(m_dir / "no-boards");
    }
    // remove_all also deletes everything a test adds under the folder, such as wire.log and the
    // by-id links.
    void TearDown() override { fs::remove_all(m_dir); }

    // Tests compare zrctl's output against these exact strings, e.g. Device("ttyUSB0") is
    // <tmp>/dev/ttyUSB0.
    std::string Device(const std::string& name) const { return (m_dir / "dev" / name).string(); }

    // The test's own devices, and no Camera Link board but those named.
    RunResult Zrctl(const Args& args, const std::string& excludeEnvironment = {}) const {
        // ZRCTL_EXCLUDE is set on every run; tests pass exclude patterns through it to check the
        // environment as well as --exclude.
        RunOptions options;
        options.env = {{"ZR_DEV_DIR", (m_dir / "dev").string()},
                       {"CLSERIALPATH", (m_dir / "no-boards").string()},
                       {"ZRSIM_READ_WAIT", "0"},
                       {"ZRCTL_EXCLUDE", excludeEnvironment}};
        // RunResult carries the exit code, stdout (out) and stderr (err) that the tests check.
        return clitest::Run(ZRCTL_PATH, args, options);
    }

    fs::path m_dir;
};

// Two simulated cameras under different kernel-style names, one with its model overridden.
TEST_F(ZrctlScan, JsonListsEveryCameraWithItsChannelAndIdentity) {
    ZrsimProcess a(Device("ttyUSB0"), {"--serial", "1000001"});
    ZrsimProcess b(Device("ttyACM0"), {"--serial", "1000002", "--model", "LINE-B"});

    RunResult r = Zrctl({"--json", "scan"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // ordered_json keeps the keys in the order zrctl wrote them, so the comparison below also
    // checks key order.
    const Json records = Json::parse(r.out);
    ASSERT_EQ(records.size(), 2u) << r.out;
    // records[0] is ttyACM0, so this scan lists ttyACM0 before ttyUSB0; library and cl_port stay
    // null for a device channel, as do in_use_by, reason and by_id for a camera that was opened
    // and has no by-id link.
    const Json expected = {{"channel", Device("ttyACM0")},
                           {"device", Device("ttyACM0")},
                           {"library", nullptr},
                           {"cl_port", nullptr},
                           {"baud", 9600},
                           {"vendor", "MORVALE"},
                           {"model", "LINE-B"},
                           {"serial", "1000002"},
                           {"version", "1.0.0.0"},
                           {"in_use_by", nullptr},
                           {"status", "camera"},
                           {"reason", nullptr},
                           {"by_id", nullptr}};
    EXPECT_EQ(records[0], expected); // keys in this order, and no others
    // The camera without --model reports ZR-VT300DLC, as the text line below shows.
    EXPECT_EQ(records[1]["serial"], "1000001");

    // The text form: one line for each camera.
    r = Zrctl({"scan", "--exclude", "ttyACM*"});
    // --exclude ttyACM* drops b, so stdout holds only a's line.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, Device("ttyUSB0") +
                         ": camera, 9600 baud, model ZR-VT300DLC, serial 1000001, vendor "
                         "MORVALE, version 1.0.0.0\n");
}

TEST_F(ZrctlScan, ADeviceInUseIsNamedWithItsHolderAndNotOpened) {
    ZrsimProcess camera(Device("ttyUSB0"),
                        {"--serial", "1000001", "--log", (m_dir / "wire.log").string()});
    // O_NONBLOCK keeps open from waiting on the line; O_NOCTTY keeps the device from becoming this
    // process's controlling terminal.
    const int fd = open(Device("ttyUSB0").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // The exclusive lock is held by this test process, so zrctl must report getpid() as the
    // holder.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);

    RunResult r = Zrctl({"--json", "scan"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Json::parse(r.out), Json::array()) << "without --all only cameras";
    r = Zrctl({"--json", "scan", "--all"});
    const Json records = Json::parse(r.out);
    ASSERT_EQ(records.size(), 1u) << r.out;
    EXPECT_EQ(records[0]["status"], "in use");
    EXPECT_EQ(records[0]["in_use_by"]["pid"], static_cast<int>(getpid()));
    // baud is null because the device was never opened to be asked.
    EXPECT_EQ(records[0]["baud"], nullptr);
    close(fd);
    // close runs before the check so the lock is gone; an empty log shows zrctl sent the held
    // camera no bytes.
    EXPECT_EQ(fs::file_size(m_dir / "wire.log"), 0u) << "the camera heard nothing";
}

TEST_F(ZrctlScan, SerialPicksTheOneCameraThatHasIt) {
    ZrsimProcess a(Device("ttyUSB0"), {"--serial", "1000001"});
    ZrsimProcess b(Device("ttyUSB1"), {"--serial", "1000002"});
    // twin repeats b's serial number to produce the ambiguous case below.
    ZrsimProcess twin(Device("ttyUSB2"), {"--serial", "1000002"});

    // Only ttyUSB0 takes the new black level; ttyUSB1's reply shows it kept 128.
    RunResult r = Zrctl({"--serial", "1000001", "set", "black_level=42"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Zrctl({"-p", Device("ttyUSB0"), "get", "black_level"}).out,
              "black_level=42  # -86/1023\n");
    EXPECT_EQ(Zrctl({"-p", Device("ttyUSB1"), "get", "black_level"}).out,
              "black_level=128  # 0/1023\n");

    struct Case {
        Args args;
        int exitCode;
        std::string message;
    };
    // Exit code 1 marks a lookup that failed at run time, 2 a refused combination of arguments; "3
    // cameras answered" counts all three simulators.
    const Case cases[] = {
        {{"--serial", "1000009", "info"},
         1,
         "zrctl: no camera with serial number 1000009 was found (3 cameras answered)\n"},
        {{"--serial", "1000002", "info"},
         1,
         "zrctl: 2 cameras have serial number 1000002: " + Device("ttyUSB1") + ", " +
             Device("ttyUSB2") + "; name the channel instead\n"},
        {{"--serial", "1000001", "show", "x.zr"}, 2, "--serial picks a camera, and show needs"},
        {{"--serial", "1000001", "-p", Device("ttyUSB0"), "info"}, 2, "excludes"},
        {{"-p", Device("ttyUSB0"), "-p", Device("ttyUSB1"), "info"},
         2,
         "zrctl: -p is given 2 times; only scan takes several\n"},
    };
    for (const Case& c : cases) {
        // The trace names each case by its first two arguments, so every case needs at least two.
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        r = Zrctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // No failing case writes anything to stdout.
        EXPECT_EQ(r.out, "");
    }

    // scan takes several -p, and says why one did not open; --serial
    // narrows it to that camera.
    r = Zrctl({"--json", "-p", Device("ttyUSB0"), "-p", Device("ttyUSB1"), "-p", Device("ttyUSB9"),
               "scan"});
    // A missing device does not fail the scan: the two others are listed and the missing one is
    // reported on stderr.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Json::parse(r.out).size(), 2u);
    EXPECT_NE(
        r.err.find("zrctl: " + Device("ttyUSB9") + ": " + Device("ttyUSB9") + " does not exist"),
        std::string::npos)
        << r.err;
    // --serial narrows scan to the single matching record.
    r = Zrctl({"--json", "--serial", "1000001", "scan"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json records = Json::parse(r.out);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["device"], Device("ttyUSB0"));
}

// The rules a scan keeps also hold for a device named with -p, and the
// channels not opened are listed with why.
TEST_F(ZrctlScan, NamedDevicesKeepTheScansRules) {
    ZrsimProcess arduino(Device("ttyACM0"), {"--serial", "1000001"});
    ZrsimProcess camera(Device("ttyUSB0"), {"--serial", "1000002"});
    // The by-id folder mirrors /dev/serial/by-id; the relative targets ../../ttyACM0 resolve to
    // the test's dev folder.
    const fs::path byId = m_dir / "dev" / "serial" / "by-id";
    fs::create_directories(byId);
    fs::create_symlink("../../ttyACM0", byId / "usb-Maker_Arduino_Uno-if00");
    fs::create_symlink("../../ttyUSB0", byId / "usb-FTDI_Cam_A-if00-port0");
    // The console is reachable both through a by-id link and through ttyACM9, so zrctl has to
    // recognise it by its target.
    fs::create_symlink("/dev/console", byId / "usb-Console-if00");
    fs::create_symlink("/dev/console", Device("ttyACM9"));

    // --serial with --exclude and ZRCTL_EXCLUDE: the excluded device is never asked.
    RunResult r = Zrctl({"--serial", "1000001", "--exclude", "nothing", "info"}, "x  *Arduino*");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no camera with serial number 1000001 was found (1 camera answered)"),
              std::string::npos)
        << r.err;

    // scan lists a device by its by-id name, the kernel's in brackets, and
    // with --all --json the channels not opened, with why.
    r = Zrctl({"scan", "--exclude", "*Arduino*"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // rfind with position 0 is a starts-with test: the line starts with the by-id path, then the
    // kernel path in brackets.
    EXPECT_EQ(r.out.rfind((byId / "usb-FTDI_Cam_A-if00-port0").string() + " (" + Device("ttyUSB0") +
                              "): camera, 9600 baud",
                          0),
              0u)
        << r.out;
    r = Zrctl({"--json", "scan", "--all"}, "*Arduino*");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Keyed by file name so records can be found in any order; the console's record has device
    // /dev/console, filename "console".
    std::map<std::string, Json> byDevice;
    for (const Json& record : Json::parse(r.out))
        byDevice[fs::path(record["device"].get<std::string>()).filename().string()] = record;
    EXPECT_EQ(byDevice["ttyACM0"]["status"], "not opened");
    EXPECT_EQ(byDevice["ttyACM0"]["reason"], "excluded by *Arduino*");
    // ttyACM9 and the by-id link both resolve to the console and get the same reason.
    EXPECT_EQ(byDevice["ttyACM9"]["reason"], "the console");
    EXPECT_EQ(byDevice["console"]["reason"], "the console");
    EXPECT_EQ(byDevice["ttyUSB0"]["by_id"], (byId / "usb-FTDI_Cam_A-if00-port0").string());

    // ports marks the console, and the completion, which reads ports, leaves it out.
    r = Zrctl({"ports"});
    EXPECT_NE(r.out.find("/dev/console " + (byId / "usb-Console-if00").string() + " (console)\n"),
              std::string::npos)
        << r.out;

    // -p: the console and an excluded device (also through its by-id link)
    // are refused; a held one is named with its holder unless --force-open.
    const int held = open(Device("ttyUSB0").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    struct Case {
        Args args;
        std::string excludeEnvironment;
        int exitCode;
        std::string message;
    };
    // "*Uno*" matches only ttyACM0's by-id name; the --force-open case expects an empty message,
    // which find always locates at 0.
    const Case cases[] = {
        {{"-p", Device("ttyACM9"), "info"}, "", 1, "is the console, which zrctl never opens"},
        {{"-p", Device("ttyACM0"), "info"},
         "*Uno*",
         2,
         Device("ttyACM0") + " is excluded by *Uno*"},
        {{"-p", Device("ttyUSB0"), "info"},
         "",
         1,
         "(process " + std::to_string(getpid()) + "). --force-open opens it anyway\n"},
        {{"-p", Device("ttyUSB0"), "--force-open", "info"}, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        r = Zrctl(c.args, c.excludeEnvironment);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Closed after the loop, so the device stays held for every case.
    close(held);
}

TEST_F(ZrctlScan, CameraLinkPortsCarryTheirLibraryAndPort) {
    // -L names the Camera Link library and --cl-port its port; CLSERIALPATH points at the empty
    // folder, so this port is the only channel.
    RunResult r = Zrctl({"--json", "-L", CLSERSIM_PATH, "--cl-port", "0", "scan"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json records = Json::parse(r.out);
    ASSERT_EQ(records.size(), 1u) << r.out;
    EXPECT_EQ(records[0]["library"], CLSERSIM_PATH);
    EXPECT_EQ(records[0]["cl_port"], 0);
    EXPECT_EQ(records[0]["device"], nullptr);
    EXPECT_EQ(records[0]["baud"], 9600);
    EXPECT_EQ(records[0]["status"], "camera");
}

} // namespace
