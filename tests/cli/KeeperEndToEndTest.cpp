// zrctl keep against simulated cameras at line speed, in a device folder of
// the test's own (ZR_DEV_DIR) where the cameras' by-id links come and go as
// udev makes them, with --every 2s.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "FileText.h"
#include "KeeperProcess.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "ZrsimProcess.h"

namespace {

namespace fs = std::filesystem;
using clitest::KeeperProcess;
using clitest::RunOptions;
using clitest::RunResult;
using clitest::Zrctl;
using clitest::ZrsimProcess;
using Json = nlohmann::json;
using Args = std::vector<std::string>;
using std::chrono::milliseconds;
using zrtest::Lines;
using zrtest::ReadFile;
using zrtest::WriteFile;

constexpr milliseconds kRound{8000}; // a round at 9600 with time to spare

// The frames the host sent that write a setting.
int WriteFrames(const std::string& wire) {
    int writes = 0;
    for (const std::string& line : Lines(wire))
        writes +=
            line.find("host>cam") != std::string::npos && line.find("01FF01") != std::string::npos;
    return writes;
}

class KeeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        fs::create_directories(Dev());
        ASSERT_EQ(Zrctl({"edit", Path("golden.zr"), "black_level=77"}).exitCode, 0);
        ASSERT_EQ(Zrctl({"edit", Path("same.zr"), "black_level=77"}).exitCode, 0);
    }
    std::string Path(const std::string& name) const { return (m_dir.Path() / name).string(); }
    fs::path Dev() const { return m_dir.Path() / "dev"; }
    std::string ById(const std::string& name) const {
        return (Dev() / "serial" / "by-id" / name).string();
    }
    std::unique_ptr<ZrsimProcess> Camera(const std::string& link, const std::string& serial,
                                         Args more = {}) {
        Args options{"--baud", "9600", "--serial", serial, "--log", Path(serial + ".log")};
        options.insert(options.end(), more.begin(), more.end());
        return std::make_unique<ZrsimProcess>(link, options);
    }
    // keep with --every 2s, a state, a report and metrics; `options` (pairs)
    // replace those given.
    std::unique_ptr<KeeperProcess> Keep(Args options, std::map<std::string, std::string> env = {}) {
        std::map<std::string, std::string> given{{"--every", "2s"},
                                                 {"--state", Path("state")},
                                                 {"--report", Path("report.jsonl")},
                                                 {"--metrics", Path("zr.prom")}};
        for (std::size_t i = 0; i + 1 < options.size(); i += 2)
            given[options[i]] = options[i + 1];
        Args args{"--stations", Path("stations.ini"), "keep"};
        for (const auto& [option, value] : given) {
            args.push_back(option);
            args.push_back(value);
        }
        env["ZR_DEV_DIR"] = Dev().string();
        return std::make_unique<KeeperProcess>(ZRCTL_PATH, args, env);
    }
    std::vector<Json> Report() const {
        std::vector<Json> lines;
        for (const std::string& line : Lines(ReadFile(Path("report.jsonl"))))
            lines.push_back(Json::parse(line));
        return lines;
    }

    zrtest::TempDir m_dir{"zr-keeper"};
};

// systemd's end of the readiness protocol: a datagram socket of the test's.
class NotifySocket {
public:
    explicit NotifySocket(const std::string& path) : m_path(path) {
        m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot bind " << path;
    }
    ~NotifySocket() { close(m_fd); }
    const std::string& Path() const { return m_path; }
    // The next message, empty when none came within the time.
    std::string Next(milliseconds limit) {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(limit.count())) <= 0)
            return {};
        char buffer[512];
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

private:
    std::string m_path;
    int m_fd = -1;
};

// Seconds of the day of a zrsim log line ("2026-12-14 01:07:33.549 ...").
double LineSeconds(const std::string& line) {
    return std::stod(line.substr(11, 2)) * 3600 + std::stod(line.substr(14, 2)) * 60 +
           std::stod(line.substr(17, 6));
}

// One camera's story: waited for before its folder exists, restored,
// kept, drifted and restored, pulled, plugged back unchanged; a zrctl run
// between rounds; SIGTERM in the middle of a write.
TEST_F(KeeperTest, ACameraIsHeldAtItsGoldenSettingsThroughItsComingsAndGoings) {
    WriteFile(Path("stations.ini"),
              "[st1]\nport = " + ById("usb-zr-1") + "\nserial = 1000001\ngolden = golden.zr\n");
    auto keeper = Keep({});
    // No serial/by-id yet: absent, said once.
    ASSERT_TRUE(keeper->WaitFor("zrctl: st1: lost\n", kRound)) << keeper->Err();

    fs::create_directories(Dev() / "serial" / "by-id");
    auto camera = Camera(ById("usb-zr-1"), "1000001");
    ASSERT_TRUE(keeper->WaitFor("zrctl: st1: restored black_level\n", kRound)) << keeper->Err();
    ASSERT_TRUE(keeper->WaitFor("zrctl: st1: kept\n", kRound)) << keeper->Err();
    // Between rounds another program opens the camera.
    const RunResult info = Zrctl({"-p", ById("usb-zr-1"), "info"});
    EXPECT_EQ(info.exitCode, 0) << info.err;

    // Drift: a value changed by hand is restored at the next round.
    ASSERT_EQ(Zrctl({"-p", ById("usb-zr-1"), "set", "black_level=5"}).exitCode, 0);
    ASSERT_TRUE(keeper->WaitFor("zrctl: st1: restored black_level\n", kRound)) << keeper->Err();
    ASSERT_TRUE(keeper->WaitFor("zrctl: st1: kept\n", kRound)) << keeper->Err();
    // An unchanged camera says nothing more, round after round.
    EXPECT_EQ(keeper->Unconsumed(milliseconds(4500)), "");

    // Pulled, then plugged back holding its settings: lost, then kept, and
    // not one write.
    camera.reset();
    ASSERT_TRUE(keeper->WaitFor("zrctl: st1: lost\n", kRound)) << keeper->Err();
    camera = Camera(ById("usb-zr-1"), "1000001", {"--load", Path("same.zr")});
    const std::size_t before = ReadFile(Path("1000001.log")).size();
    ASSERT_TRUE(keeper->WaitFor("zrctl: st1: kept\n", kRound)) << keeper->Err();
    EXPECT_EQ(WriteFrames(ReadFile(Path("1000001.log")).substr(before)), 0);

    // The state and the report tell the same story.
    const RunResult status = Zrctl({"keep", "--state", Path("state"), "--status", "--json"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    const Json state = Json::parse(status.out);
    EXPECT_EQ(state["version"], 1);
    EXPECT_EQ(state["stations"]["st1"]["serial"], "1000001");
    EXPECT_EQ(state["stations"]["st1"]["result"], "kept");
    std::vector<std::string> results;
    for (const Json& line : Report()) {
        results.push_back(line["result"]);
        EXPECT_EQ(line["station"], "st1");
        EXPECT_EQ(line["command"][1], "--stations");
        EXPECT_TRUE(
            std::regex_match(line["run"].get<std::string>(),
                             std::regex("\\[" + std::to_string(keeper->Pid()) + ":[0-9]+\\]")))
            << line;
    }
    EXPECT_EQ(results, (std::vector<std::string>{"lost", "restored black_level", "kept",
                                                 "restored black_level", "kept", "lost", "kept"}));
    const std::string metrics = ReadFile(Path("zr.prom"));
    EXPECT_NE(metrics.find("zr_camera_settings_match{station=\"st1\"} 1\n"), std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("zr_keeper_restores_total{station=\"st1\"} 2\n"), std::string::npos)
        << metrics;

    // SIGTERM in the middle of a write: that exchange ends, then exit 0.
    ASSERT_EQ(Zrctl({"-p", ById("usb-zr-1"), "set", "black_level=6"}).exitCode, 0);
    const auto deadline = std::chrono::steady_clock::now() + kRound;
    std::size_t writes = WriteFrames(ReadFile(Path("1000001.log")));
    while (WriteFrames(ReadFile(Path("1000001.log"))) <= static_cast<int>(writes) &&
           std::chrono::steady_clock::now() < deadline)
        usleep(2000);
    keeper->Signal(SIGTERM);
    EXPECT_EQ(keeper->Wait(), 0) << keeper->Err();
    // The write that was on the line got its answer.
    const std::string wire = ReadFile(Path("1000001.log"));
    const std::size_t lastWrite = wire.rfind("01FF01");
    ASSERT_NE(lastWrite, std::string::npos);
    EXPECT_NE(wire.find("cam>host", lastWrite), std::string::npos) << wire.substr(lastWrite);
}

// Four stations, each with its own trouble: another camera refused and
// one adopted, a stuck row, drift only reported, a port held by another
// program; then a broken stations file at SIGHUP and the readiness
// protocol throughout.
TEST_F(KeeperTest, EachStationsTroubleIsItsOwn) {
    fs::create_directories(Dev() / "serial" / "by-id");
    const std::string stations =
        "[st1]\nport = " + ById("usb-1") + "\nserial = 1000001\ngolden = golden.zr\n" +
        "[st2]\nport = " + ById("usb-2") + "\non-new-camera = apply\ngolden = golden.zr\n" +
        "[st3]\nport = " + ById("usb-3") + "\nserial = 1000003\ngolden = golden.zr\n" +
        "[st4]\nport = " + ById("usb-4") +
        "\nserial = 1000004\non-drift = report\ngolden = golden.zr\n";
    WriteFile(Path("stations.ini"), stations);
    // The state remembers st2's last camera.
    fs::create_directories(Path("state"));
    WriteFile(Path("state/state.json"),
              R"({"version": 1, "stations": {"st2": {"channel": "x", "serial": "1000002",)"
              R"( "result": "kept", "rows": [], "time": "t"}, "gone": {"serial": "1"}}})");
    auto other = Camera(ById("usb-1"), "1000009");
    auto replaced = Camera(ById("usb-2"), "1000008");
    auto stuck = Camera(ById("usb-3"), "1000003", {"--stuck", "black_level"});
    auto drifted = Camera(ById("usb-4"), "1000004");
    NotifySocket notify(Path("notify.sock"));
    auto keeper = Keep({}, {{"NOTIFY_SOCKET", notify.Path()}});
    EXPECT_EQ(notify.Next(kRound), "READY=1");
    for (const char* line :
         {"zrctl: st1: other camera: serial 1000009, expected 1000001\n",
          "zrctl: st2: replaced 1000002 1000008\n", "zrctl: st3: not taken black_level\n",
          "zrctl: st4: differs black_level\n"})
        EXPECT_TRUE(keeper->WaitSince(0, line, kRound)) << line << keeper->Err();
    const Json state = Json::parse(ReadFile(Path("state/state.json")));
    EXPECT_EQ(state["stations"]["st2"]["serial"], "1000008");
    EXPECT_FALSE(state["stations"].contains("gone"));

    // A port another program holds is busy for a round: nothing is sent,
    // and the next round goes through.
    const int held = open(ById("usb-4").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::size_t mark = keeper->Mark();
    EXPECT_TRUE(
        keeper->WaitSince(mark, "zrctl: st4: busy: " + ById("usb-4") + " is in use by", kRound))
        << keeper->Err();
    close(held);
    EXPECT_TRUE(keeper->WaitSince(mark, "zrctl: st4: differs black_level\n", kRound))
        << keeper->Err();

    // A broken file at SIGHUP: the mistake is said with its line, and the
    // old plan goes on.
    WriteFile(Path("stations.ini"), stations + "[st5]\nspeed = 3\n");
    mark = keeper->Mark();
    keeper->Signal(SIGHUP);
    EXPECT_EQ(notify.Next(kRound), "RELOADING=1");
    EXPECT_EQ(notify.Next(kRound), "READY=1");
    EXPECT_TRUE(keeper->WaitSince(mark, "stations.ini:19: unknown key \"speed\"", kRound))
        << keeper->Err();
    // The right camera for st1, its link renamed into place over the old
    // one: lost, then an arrival, restored.
    auto right = Camera(Path("new-link"), "1000001");
    fs::rename(Path("new-link"), ById("usb-1"));
    EXPECT_TRUE(keeper->WaitSince(mark, "zrctl: st1: lost\n", kRound)) << keeper->Err();
    EXPECT_TRUE(keeper->WaitSince(mark, "zrctl: st1: restored black_level\n", kRound))
        << keeper->Err();

    keeper->Signal(SIGTERM);
    EXPECT_EQ(keeper->Wait(), 0) << keeper->Err();
    // Not one byte written to the refused camera, nor where drift is only
    // reported; the stuck row tried once a round, never faster.
    other.reset();
    drifted.reset();
    stuck.reset();
    EXPECT_EQ(WriteFrames(ReadFile(Path("1000009.log"))), 0);
    EXPECT_EQ(WriteFrames(ReadFile(Path("1000004.log"))), 0);
    std::vector<double> writes;
    for (const std::string& line : Lines(ReadFile(Path("1000003.log"))))
        if (line.find("host>cam") != std::string::npos && line.find("01FF01") != std::string::npos)
            writes.push_back(LineSeconds(line));
    ASSERT_GE(writes.size(), 2u);
    for (std::size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE(writes[i] - writes[i - 1], 1.9) << i;
    // Said once each while unchanged: one report line per arrival.
    int notTaken = 0;
    for (const Json& line : Report())
        notTaken += line["station"] == "st3";
    EXPECT_EQ(notTaken, 1);
}

// What keep refuses before it starts: the plan (exit 2), a state another
// keeper holds (exit 1, naming it), targets that cannot be written (exit 3);
// and no READY=1 then.
TEST_F(KeeperTest, StartChecks) {
    const std::string port = ById("usb-1");
    struct Case {
        std::string stations;
        Args more;
        int exit;
        std::string message;
    } cases[] = {
        {"[st1]\nport = " + port + "\nserial = 1\n",
         {},
         2,
         "station st1 has no golden file and keep names none"},
        {"[st1]\nserial = 1000001\ngolden = golden.zr\n", {}, 2, "has only a serial"},
        {"[st1]\nport = " + (Dev() / "ttyUSB0").string() + "\ngolden = golden.zr\n",
         {},
         2,
         "may name another camera after a replug"},
        {"[st1]\nport = " + port + "\nserial = 1\non-new-camera = apply\ngolden = golden.zr\n",
         {},
         2,
         "stations.ini:1: station st1 has a serial and on-new-camera = apply"},
        {"[st1]\nport = " + port + "\nserial = 1\ngolden = golden.zr\n",
         {"--every", "0s"},
         2,
         "--every 0s is less than 1s"},
        {"[st1]\nport = " + port + "\nserial = 1\ngolden = missing.zr\n",
         {},
         2,
         "stations.ini:4: station st1: golden file cannot read"},
        {"[st1]\nport = " + port + "\nserial = 1\ngolden = golden.zr\n",
         {"--metrics", Path("no-folder/zr.prom")},
         3,
         "cannot write the metrics"},
        {"[st1]\nport = " + port + "\nserial = 1\ngolden = golden.zr\n",
         {"--report", Path("no-folder/report.jsonl")},
         3,
         "cannot write the report"},
    };
    for (const Case& c : cases) {
        WriteFile(Path("stations.ini"), c.stations);
        NotifySocket notify(Path("notify.sock"));
        auto keeper = Keep(c.more, {{"NOTIFY_SOCKET", notify.Path()}});
        EXPECT_EQ(keeper->Wait(), c.exit) << c.message << keeper->Err();
        EXPECT_NE(keeper->Err().find(c.message), std::string::npos) << keeper->Err();
        EXPECT_EQ(notify.Next(milliseconds(0)), "") << c.message;
        fs::remove(notify.Path());
    }
    // A second keeper on the same state.
    WriteFile(Path("stations.ini"), "[st1]\nport = " + port + "\nserial = 1\ngolden = golden.zr\n");
    auto first = Keep({});
    ASSERT_TRUE(first->WaitFor("zrctl: st1: lost\n", kRound)) << first->Err();
    auto second = Keep({});
    EXPECT_EQ(second->Wait(), 1);
    EXPECT_NE(second->Err().find("is kept by another keeper (pid " + std::to_string(first->Pid())),
              std::string::npos)
        << second->Err();
    // The state as text; a broken one is a file error.
    RunResult status = Zrctl({"keep", "--state", Path("state"), "--status"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_TRUE(
        std::regex_match(status.out, std::regex("st1 lost serial=1 channel=\\S+ time=\\S+\n")))
        << status.out;
    first->Signal(SIGINT);
    EXPECT_EQ(first->Wait(), 0);
    WriteFile(Path("state/state.json"), "{");
    status = Zrctl({"keep", "--state", Path("state"), "--status", "--json"});
    EXPECT_EQ(status.exitCode, 3);
    EXPECT_NE(status.err.find("state.json: not a JSON object"), std::string::npos) << status.err;
}

// zrctl waits a little for a port that another zrctl holds (a keeper's
// round, or a run) before it says the port is in use.
TEST_F(KeeperTest, ZrctlWaitsForAPortAnotherZrctlHolds) {
    auto camera = Camera(Path("cam"), "1000001");
    RunOptions later;
    std::thread reading([&] { EXPECT_EQ(Zrctl({"-p", Path("cam"), "read-all"}).exitCode, 0); });
    usleep(300000); // read-all holds the port for about a second at 9600
    const RunResult info = Zrctl({"-p", Path("cam"), "info"});
    reading.join();
    EXPECT_EQ(info.exitCode, 0) << info.err;
}

} // namespace
