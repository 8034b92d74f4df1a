// The scan of a device folder of the test's own: simulated cameras at both
// rates, a silent line, a line that is no camera, and the devices a scan must
// never open (held by another process, locked, the console, excluded, ttyS).
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "ChannelScan.h"
#include "ParamTable.h"
#include "PtyPeer.h"
#include "TempDir.h"
#include "ZrsimChild.h"

// The environment is passed on to the spawned sleep through posix_spawnp.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using zr::ScanRecord;
using zrtest::Bytes;
using zrtest::HostEvent;

// The read request of row 19, the first identification row, as the camera
// expects it: EEPROM mode, fixed byte, read area, address, three zero bytes.
std::string FirstIdentityReadText() {
    // The row definition supplies the read area and address used in the request.
    const CameraParamDef& def = g_ParamDefs[PI_INFO_FIRST];
    char text[16];
    // Only the low byte of each field is printed, as two hex digits. The result is 14 characters,
    // "01FF" + 2 + 2 + "000000", which fits in 16 bytes with its NUL. Example: an address of
    // 0x0123 prints as "23".
    std::snprintf(text, sizeof text, "01FF%02X%02X000000", def.readArea & 0xFF, def.address & 0xFF);
    return text;
}

// A process that holds a device open and does nothing else.
class Holder {
public:
    // The child's fd 0 is the device, opened read-write. O_NOCTTY keeps the device from becoming
    // the child's controlling terminal. Thirty seconds of sleep outlasts the scan, which is what
    // WaitUntilHeld and the InUse checks depend on.
    explicit Holder(const std::string& device) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, device.c_str(), O_RDWR | O_NOCTTY, 0);
        char sleep[] = "sleep";
        char seconds[] = "30";
        char* argv[] = {sleep, seconds, nullptr};
        posix_spawnp(&m_pid, "sleep", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    // The holder is terminated and then reaped, so the device is released when the test ends and
    // no zombie is left.
    ~Holder() {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// Waits until the process has the device open (its fd 0 is the device).
bool WaitUntilHeld(pid_t pid, const std::string& device) {
    // stat follows the DEV link, so st_rdev is the device number of the pseudo-terminal itself.
    struct stat want {};
    if (stat(device.c_str(), &want) != 0)
        return false;
    // stat on /proc/PID/fd/0 follows the fd link to the file the child opened. The loop makes up
    // to 200 tries 10 ms apart, so it waits about two seconds at most.
    const std::string fd0 = "/proc/" + std::to_string(pid) + "/fd/0";
    for (int i = 0; i < 200; ++i) {
        struct stat st {};
        if (stat(fd0.c_str(), &st) == 0 && st.st_rdev == want.st_rdev)
            return true;
        usleep(10000);
    }
    return false;
}

// A pid that no process has now: a child that has ended.
pid_t EndedPid() {
    // The child exits at once and waitpid reaps it, so the pid returned no longer belongs to a
    // running process.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

class ChannelScan : public ::testing::Test {
protected:
    // Every path the scan reads is placed under the temporary root: a fake dev folder, a sys tree
    // with a console folder, and a lock folder. The empty camera-link folder list means no boards
    // are found during the scan.
    void SetUp() override {
        fs::create_directories(Dev());
        fs::create_directories(Sys() / "console");
        fs::create_directories(Locks());
        request.devDir = Dev().string();
        request.sysTtyDir = Sys().string();
        request.holders.lockDirs = {Locks().string()};
        request.cameraLinkFolders = std::vector<std::string>{}; // no boards here
    }

    fs::path Dev() const { return m_root.Path() / "dev"; }
    fs::path Sys() const { return m_root.Path() / "sys"; }
    fs::path Locks() const { return m_root.Path() / "lock"; }

    // The device as the scan sees it: DEV/name, a link to the pseudo-terminal.
    std::string Link(const std::string& name, const std::string& target) const {
        // Creates DEV/name as a symlink to the target and returns the path the scan will report.
        fs::create_symlink(target, Dev() / name);
        return (Dev() / name).string();
    }

    // Records are keyed by the file name of their device. If two records share a name, the later
    // one replaces the earlier.
    static std::map<std::string, ScanRecord> ByName(const std::vector<ScanRecord>& records) {
        std::map<std::string, ScanRecord> byName;
        for (const ScanRecord& r : records)
            byName[fs::path(r.channel.device).filename().string()] = r;
        return byName;
    }

    zrtest::TempDir m_root{"zr-scan"};
    zr::ScanRequest request;
};

// Never answers any byte, so a probe of this line times out at each rate it tries.
zrtest::PtyPeer::Handler Silent() {
    return [](std::uint8_t) { return Bytes{}; };
}

// Every case in one scan, since each silent line costs its two seconds.
TEST_F(ChannelScan, FindsTheCamerasAndOpensNothingItMustNot) {
    // The two simulated cameras have different serial numbers, so each record can be matched to
    // its camera by serial.
    zrtest::ZrsimChild slow(ZRSIM_PATH,
                            {"--baud", "9600", "--serial", "1000001", "--exit-with-parent"});
    zrtest::ZrsimChild fast(ZRSIM_PATH, {"--baud", "115200", "--strict-baud", "--serial", "1000002",
                                         "--exit-with-parent"});
    ASSERT_TRUE(slow.Started() && fast.Started());
    zrtest::PtyPeer silent(Silent());
    // The peer ACKs an ENQ, which lets the probe go on to the identity read. It answers that read
    // with "?!x7", so the line is reached at 9600 but yields no identity.
    zrtest::PtyPeer noCamera(zrtest::ScriptHandler([](const HostEvent& e) {
        return e.kind == HostEvent::Kind::Enq ? Bytes{zrtest::kACK} : zrtest::ToBytes("?!x7");
    }));
    // Every byte sent to this peer is answered with 0xF0, which is never an ACK.
    zrtest::PtyPeer noise([](std::uint8_t) { return zrtest::ToBytes("\xF0"); });
    zrtest::PtyPeer held(Silent()), console(Silent()), locked(Silent()), staleLocked(Silent()),
        excluded(Silent()), ttyS(Silent());

    Link("ttyUSB0", slow.DevicePath());
    Link("ttyUSB1", fast.DevicePath());
    Link("ttyUSB2", silent.Path());
    Link("ttyUSB3", noCamera.Path());
    Link("ttyUSB4", held.Path());
    Link("ttyACM0", console.Path());
    Link("ttyUSB5", locked.Path());
    Link("ttyUSB6", staleLocked.Path());
    Link("ttyUSB7", excluded.Path());
    Link("ttyS0", ttyS.Path());
    Link("ttyUSB8", noise.Path());
    // The console by its number, whatever the name: the system console, the
    // controlling terminal, and the device the kernel's console/active names.
    Link("ttyACM8", "/dev/console");
    Link("ttyACM9", "/dev/tty");
    fs::create_directories(Sys() / "ttyS0");
    std::ofstream(Sys() / "ttyS0" / "type") << "4\n"; // a UART behind it
    // console/active names ttyCONS, and the major:minor written into ttyCONS/dev below is the
    // console peer's device number. This is why ttyACM0 is treated as the console even though its
    // name says nothing of that.
    std::ofstream(Sys() / "console" / "active") << "tty0 ttyCONS\n";
    fs::create_directories(Sys() / "ttyCONS");
    struct stat consoleDevice {};
    ASSERT_EQ(stat(console.Path().c_str(), &consoleDevice), 0);
    std::ofstream(Sys() / "ttyCONS" / "dev")
        << major(consoleDevice.st_rdev) << ':' << minor(consoleDevice.st_rdev) << '\n';
    // Excluded through its by-id link, which a linked lock folder must not double.
    fs::create_directories(Dev() / "serial" / "by-id");
    // The link resolves from DEV/serial/by-id to DEV/ttyUSB7. Only this by-id name contains
    // "Arduino", so the exclude pattern has to match through the link.
    fs::create_symlink("../../ttyUSB7", Dev() / "serial" / "by-id" / "usb-Maker_Arduino-if00");
    fs::create_symlink(Locks(), m_root.Path() / "lock-link");
    request.holders.lockDirs.push_back((m_root.Path() / "lock-link").string());
    Holder holder(held.Path());
    // The holder must have the device open before the scan starts, or ttyUSB4 could be probed as a
    // free line.
    ASSERT_TRUE(WaitUntilHeld(holder.Pid(), held.Path()));
    std::ofstream(Locks() / "LCK..ttyUSB5") << "      " << holder.Pid() << "\n";
    const fs::path staleLock = Locks() / "LCK..ttyUSB6";
    std::ofstream(staleLock) << "      " << EndedPid() << "\n";
    request.exclude = {"*Arduino*"};

    const std::vector<ScanRecord> records = zr::ScanChannels(request);
    std::map<std::string, ScanRecord> found = ByName(records);
    // The count is 13: nine ttyUSB, three ttyACM and one ttyS0. The by-id entry and the sys
    // folders are not counted as devices.
    ASSERT_EQ(found.size(), 13u);

    struct Expected {
        const char* name;
        ScanRecord::Status status;
        int baud;
        const char* serial;
    };
    // A baud of 0 means no rate got an answer.
    const Expected table[] = {
        {"ttyUSB0", ScanRecord::Status::Camera, 9600, "1000001"},
        {"ttyUSB1", ScanRecord::Status::Camera, 115200, "1000002"},
        {"ttyUSB2", ScanRecord::Status::NoCamera, 0, ""},
        {"ttyUSB3", ScanRecord::Status::NotACamera, 9600, ""},
        {"ttyUSB4", ScanRecord::Status::InUse, 0, ""},
        {"ttyACM0", ScanRecord::Status::Skipped, 0, ""},
        {"ttyACM8", ScanRecord::Status::Skipped, 0, ""},
        {"ttyACM9", ScanRecord::Status::Skipped, 0, ""},
        {"ttyUSB5", ScanRecord::Status::InUse, 0, ""},
        {"ttyUSB6", ScanRecord::Status::NoCamera, 0, ""},
        {"ttyUSB7", ScanRecord::Status::Skipped, 0, ""},
        {"ttyS0", ScanRecord::Status::Skipped, 0, ""},
        // Noise may be a camera at the other rate: both are asked.
        {"ttyUSB8", ScanRecord::Status::NotACamera, 115200, ""},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        // operator[] would add an empty record for a missing name, but the size check above makes
        // every name present.
        const ScanRecord& r = found[e.name];
        // Statuses are compared as text, so a failure prints readable names.
        EXPECT_EQ(zr::ScanStatusText(r.status), std::string(zr::ScanStatusText(e.status)));
        EXPECT_EQ(r.Baud(), e.baud);
        EXPECT_EQ(r.identity.serial, e.serial);
    }
    EXPECT_FALSE(found["ttyUSB0"].identity.model.empty());

    // The holder is named, never the simulated camera or the peers' own ends.
    ASSERT_TRUE(found["ttyUSB4"].inUseBy);
    EXPECT_EQ(found["ttyUSB4"].inUseBy->pid, holder.Pid());
    EXPECT_EQ(found["ttyUSB4"].inUseBy->name, "sleep");
    ASSERT_TRUE(found["ttyUSB5"].inUseBy);
    EXPECT_EQ(found["ttyUSB5"].inUseBy->pid, holder.Pid());
    EXPECT_EQ(found["ttyUSB6"].staleLocks, std::vector<std::string>{staleLock.string()});
    EXPECT_TRUE(fs::exists(staleLock));
    for (const char* console : {"ttyACM0", "ttyACM8", "ttyACM9"})
        EXPECT_EQ(found[console].refusal, ScanRecord::Refusal::Console) << console;
    EXPECT_EQ(found["ttyUSB7"].note, "excluded by *Arduino*");
    EXPECT_EQ(found["ttyUSB7"].byId,
              (Dev() / "serial" / "by-id" / "usb-Maker_Arduino-if00").string());

    // One ENQ at each rate; after an ACK one read request, and nothing more.
    const Bytes enq{zrtest::kENQ};
    // A silent line and a noisy line each get one ENQ per rate, and nothing else.
    EXPECT_EQ(zrtest::Printable(silent.Received()),
              zrtest::Printable({zrtest::kENQ, zrtest::kENQ}));
    EXPECT_EQ(zrtest::Printable(noise.Received()), zrtest::Printable({zrtest::kENQ, zrtest::kENQ}));
    EXPECT_EQ(zrtest::Printable(staleLocked.Received()),
              zrtest::Printable({zrtest::kENQ, zrtest::kENQ}));
    // After the ACK, one framed read of the first identity row is sent. The bad reply ends the
    // probe, and no second rate is tried.
    EXPECT_EQ(zrtest::Printable(noCamera.Received()),
              zrtest::Printable(zrtest::Concat({enq, zrtest::FrameOf(FirstIdentityReadText())})));
    // Devices the scan must not open receive no byte.
    for (const zrtest::PtyPeer* untouched : {&held, &console, &locked, &excluded, &ttyS})
        EXPECT_TRUE(untouched->Received().empty());
}

// The first test shows ttyS0 skipped by default. Here it is probed when includeTtyS is set, or
// when the device is named in devices with includeTtyS off.
TEST_F(ChannelScan, ProbesTtySWhenAskedOrNamed) {
    zrtest::ZrsimChild camera(ZRSIM_PATH, {"--serial", "1000003", "--exit-with-parent"});
    ASSERT_TRUE(camera.Started());
    const std::string device = Link("ttyS0", camera.DevicePath());
    fs::create_directories(Sys() / "ttyS0");
    std::ofstream(Sys() / "ttyS0" / "type") << "4\n";

    request.includeTtyS = true;
    std::vector<ScanRecord> records = zr::ScanChannels(request);
    // The only device in DEV is ttyS0, so the scan gives one record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].identity.serial, "1000003");

    request.includeTtyS = false;
    request.devices = {device};
    records = zr::ScanChannels(request);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].identity.serial, "1000003");
}

TEST(ChannelScanCameraLink, ProbesEachPortOfTheLibrary) {
    zr::ScanRequest request;
    // The entry gives the simulated library's path and port 0. The channel name is expected to be
    // "path:0".
    request.cameraLink = {{ZR_CLSERSIM_PATH, 0}};
    const std::vector<ScanRecord> records = zr::ScanChannels(request);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].IsCamera()) << records[0].note;
    EXPECT_EQ(records[0].channel.kind, zr::Channel::Kind::CameraLink);
    EXPECT_EQ(records[0].Baud(), 9600);
    EXPECT_EQ(zr::ChannelName(records[0].channel), std::string(ZR_CLSERSIM_PATH) + ":0");
}

// Builds a record that answered as a camera at 9600, with only its serial number set.
ScanRecord CameraOn(const std::string& device, const std::string& serial) {
    ScanRecord r;
    r.channel = zr::Channel::Serial(device, 9600);
    r.status = ScanRecord::Status::Camera;
    r.identity.serial = serial;
    return r;
}

// Only records with Camera status can match. The count "3 cameras answered" leaves out the InUse
// record, which is also why its serial 1000009 gets the not-found message. A serial on two cameras
// is an error that lists both devices.
TEST(FindCameraBySerial, OneCameraOrAClearError) {
    ScanRecord other = CameraOn("/dev/ttyUSB9", "1000009");
    other.status = ScanRecord::Status::InUse; // a serial known but not answered: not a match
    const std::vector<ScanRecord> records{CameraOn("/dev/ttyUSB0", "1000001"),
                                          CameraOn("/dev/ttyUSB1", "1000002"),
                                          CameraOn("/dev/ttyUSB2", "1000002"), other};
    EXPECT_EQ(zr::FindCameraBySerial(records, "1000001").channel.device, "/dev/ttyUSB0");
    struct Case {
        const char* serial;
        const char* message;
    };
    for (const Case& c : {Case{"1000003", "no camera with serial number 1000003 was found (3 "
                                          "cameras answered)"},
                          Case{"1000009", "no camera with serial number 1000009"},
                          Case{"1000002", "2 cameras have serial number 1000002: /dev/ttyUSB1, "
                                          "/dev/ttyUSB2"}}) {
        // A normal return counts as a failure. Each expected message only has to appear somewhere
        // within what().
        try {
            zr::FindCameraBySerial(records, c.serial);
            ADD_FAILURE() << c.serial << " was found";
        } catch (const zr::ScanError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
