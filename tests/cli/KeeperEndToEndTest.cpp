// zrctl keep against simulated cameras at line speed, in a device folder of
// the test's own (ZR_DEV_DIR) where the cameras' by-id links come and go as
// udev makes them, with --every 2s.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>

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
    std::unique_ptr<KeeperProcess> Keep(Args more, std::map<std::string, std::string> env = {}) {
        Args args{"--stations",
                  Path("stations.ini"),
                  "keep",
                  "--every",
                  "2s",
                  "--state",
                  Path("state"),
                  "--report",
                  Path("report.jsonl"),
                  "--metrics",
                  Path("zr.prom")};
        args.insert(args.end(), more.begin(), more.end());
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

} // namespace
