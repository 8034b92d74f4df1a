// zrctl apply against the simulated camera: only the rows that differ are
// written, then read back; what zrsim's log shows is what went on the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "FileText.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "ZrsimProcess.h"

namespace {

namespace fs = std::filesystem;
using clitest::RunResult;
using clitest::Zrctl;
using clitest::ZrsimProcess;
using Json = nlohmann::json;
using Args = std::vector<std::string>;
using zrtest::Lines;
using zrtest::ReadFile;
using zrtest::WriteFile;

// The frames the host sent that write a setting (area 01), in order.
std::vector<std::string> Writes(const std::string& wire) {
    // Only lines carrying both the direction mark host>cam and the write prefix 01FF01 are kept,
    // so the camera's replies and the host's read-back frames (01FF81) are left out, and the kept
    // lines stay in log order.
    std::vector<std::string> writes;
    for (const std::string& line : Lines(wire))
        if (line.find("host>cam") != std::string::npos && line.find("01FF01") != std::string::npos)
            writes.push_back(line);
    return writes;
}

// Each test gets its own temporary directory, which holds the two settings files made in SetUp,
// the simulator's link and its wire log.
class ZrctlApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty directory path would make every Path() below relative to the working directory,
        // so the fixture stops before any file is written.
        ASSERT_FALSE(m_dir.Path().empty());
        // same.zr: the camera's own settings; golden.zr: black_level differs.
        ASSERT_EQ(Zrctl({"edit", Path("same.zr"), "black_level=128"}).exitCode, 0);
        // edit creates each file when it is absent, so the two files differ only in black_level:
        // 128 in same.zr against 77 in golden.zr.
        ASSERT_EQ(Zrctl({"edit", Path("golden.zr"), "black_level=77"}).exitCode, 0);
    }
    std::string Path(const std::string& name) const { return (m_dir.Path() / name).string(); }
    std::string Link() const { return Path("camera"); }
    std::string Log() const { return Path("wire.log"); }

    zrtest::TempDir m_dir{"zrctl-apply"};
};

// Each case runs apply once against a freshly started simulator and checks both the JSON report
// and the write frames that reached the log.
TEST_F(ZrctlApplyTest, WritesOnlyWhatDiffersAndReadsItBack) {
    struct Case {
        std::string what;
        Args simOptions;
        Args words; // after apply
        int exit;
        Json differing;
        Json written;
        Json notTaken;
    } cases[] = {
        {"nothing differs", {}, {Path("same.zr")}, 0, Json::array(), Json::array(), Json::array()},
        {"one row differs",
         {},
         {Path("golden.zr")},
         0,
         {{{"key", "black_level"}, {"file", 77}, {"camera", 128}}},
         {{{"key", "black_level"}, {"sent", 77}, {"camera", 77}}},
         Json::array()},
        {"pairs override the file's rows",
         {},
         {Path("golden.zr"), "black_level=90", "flip=HV"},
         0,
         {{{"key", "black_level"}, {"file", 90}, {"camera", 128}},
          {{"key", "flip"}, {"file", 3}, {"camera", 0}}},
         {{{"key", "black_level"}, {"sent", 90}, {"camera", 90}},
          {{"key", "flip"}, {"sent", 3}, {"camera", 3}}},
         Json::array()},
        {"only the pairs without a file",
         {},
         {"flip=1", "black_level=128"},
         0,
         {{{"key", "flip"}, {"file", 1}, {"camera", 0}}},
         {{{"key", "flip"}, {"sent", 1}, {"camera", 1}}},
         Json::array()},
        {"a stuck row",
         {"--stuck", "black_level"},
         {Path("golden.zr")},
         4,
         {{{"key", "black_level"}, {"file", 77}, {"camera", 128}}},
         {{{"key", "black_level"}, {"sent", 77}, {"camera", 128}}},
         {"black_level"}},
        {"check writes nothing",
         {},
         {"--check", Path("golden.zr")},
         4,
         {{{"key", "black_level"}, {"file", 77}, {"camera", 128}}},
         Json::array(),
         Json::array()},
        {"check of equal settings",
         {},
         {"--check", Path("same.zr")},
         0,
         Json::array(),
         Json::array(),
         Json::array()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is removed so that Writes() below sees only this case's frames and not those of
        // an earlier case.
        fs::remove(Log());
        // Every case uses serial 1000042, which the JSON identity must echo back; the case's own
        // simulator options are appended after these.
        Args sim{"--log", Log(), "--serial", "1000042"};
        sim.insert(sim.end(), c.simOptions.begin(), c.simOptions.end());
        ZrsimProcess camera(Link(), sim);
        Args args{"-p", Link(), "--json", "apply"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const RunResult r = Zrctl(args);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        // Json::parse throws on text that is not JSON, so the report must parse for every exit
        // code, 4 included, and must never carry an error member.
        const Json out = Json::parse(r.out);
        EXPECT_EQ(out["identity"]["serial"], "1000042");
        EXPECT_EQ(out["differing"], c.differing);
        EXPECT_EQ(out["written"], c.written);
        EXPECT_EQ(out["not_taken"], c.notTaken);
        EXPECT_FALSE(out.contains("error"));

        // Exactly the rows written went on the line, each read back after
        // the last write.
        camera.Stop();
        // The simulator is stopped first, so no further frames are added to the log while it is
        // read.
        const std::string wire = ReadFile(Log());
        const std::vector<std::string> writes = Writes(wire);
        // The counts must match: for "nothing differs" and both --check cases no write frame may
        // appear at all.
        ASSERT_EQ(writes.size(), c.written.size()) << wire;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            // flip is written at address 51 and every other key in these cases (black_level only)
            // at 17; writes[i] is checked against the i-th entry of the written array, so order
            // matters too.
            const std::string address = c.written[i]["key"] == "flip" ? "51" : "17";
            EXPECT_NE(writes[i].find("01FF01" + address), std::string::npos) << writes[i];
            // after is the position of the last write frame; each read-back (01FF81 plus the
            // address) must be found at or beyond it, so no read-back may come before the final
            // write.
            const std::size_t after = wire.find(writes.back());
            EXPECT_NE(wire.find("01FF81" + address, after), std::string::npos) << wire;
        }
    }
}

TEST_F(ZrctlApplyTest, RefusesBeforeAnythingIsSent) {
    // A file with black_level 999, outside 0..255.
    std::string bytes = ReadFile(Path("golden.zr"));
    // Row 8 is black_level, stored as four bytes from offset 24, lowest byte first: 999 = 0x3E7
    // becomes E7 03 00 00.
    const int value = 999;
    for (int i = 0; i < 4; ++i)
        bytes[24 + 4 * 8 + i] = static_cast<char>(value >> (8 * i));
    WriteFile(Path("outside.zr"), bytes);
    struct Case {
        Args words;
        int exit;
        std::string message;
    } cases[] = {
        {{"factory_set=1"}, 2, "factory_set is not one of the settings apply holds"},
        {{"reserved=0"}, 2, "reserved"},
        {{Path("golden.zr"), Path("same.zr")}, 2, "neither"},
        {{}, 2, "apply needs a FILE or KEY=VALUE pairs"},
        {{Path("outside.zr")}, 3, "black_level=999 is outside 0..255"},
        {{Path("missing.zr")}, 3, "cannot read"},
    };
    // One simulator serves every refused case, so its log must show no host frame once all of them
    // have run.
    ZrsimProcess camera(Link(), {"--log", Log()});
    for (const Case& c : cases) {
        Args args{"-p", Link(), "apply"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const RunResult r = Zrctl(args);
        // Exit 2 covers the command line itself; 3 covers a file that cannot be read or holds a
        // value out of range.
        EXPECT_EQ(r.exitCode, c.exit) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFile(Log()).find("host>cam"), std::string::npos);
    // --force sends the file as it is; the text names each row written.
    const RunResult forced = Zrctl({"-p", Link(), "apply", "--force", Path("outside.zr")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(forced.out, "black_level: sent=999  camera=999\n");
}

// With --ignore-enq the simulator leaves zrctl's handshakes unanswered, which ends in the time-out
// checked below.
TEST_F(ZrctlApplyTest, FailureKeepsTheJsonWithItsError) {
    ZrsimProcess camera(Link(), {"--ignore-enq", "1000"});
    const RunResult r = Zrctl({"-p", Link(), "--json", "apply", Path("golden.zr")});
    EXPECT_EQ(r.exitCode, 1);
    // Even on exit 1 the stdout report parses: written stays empty and the error member carries
    // the exit code and the message.
    const Json out = Json::parse(r.out);
    EXPECT_EQ(out["written"], Json::array());
    EXPECT_EQ(out["error"]["exit"], 1);
    EXPECT_NE(out["error"]["message"].get<std::string>().find("time out"), std::string::npos)
        << out;
}

TEST_F(ZrctlApplyTest, StationsApplyTheirGoldenFiles) {
    ZrsimProcess one(Path("cam1"), {"--serial", "1000001"});
    ZrsimProcess two(Path("cam2"), {"--serial", "1000002"});
    // st1 is paired with golden.zr, whose black_level differs from the camera's, while st2 is
    // paired with same.zr, whose settings equal the camera's.
    WriteFile(Path("stations.ini"),
              "[st1]\nport = " + Path("cam1") + "\nserial = 1000001\ngolden = golden.zr\n" +
                  "[st2]\nport = " + Path("cam2") + "\nserial = 1000002\ngolden = same.zr\n");
    RunResult r = Zrctl({"--stations", Path("stations.ini"), "apply"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("st1: black_level: sent=77  camera=77\n"), std::string::npos) << r.out;
    // st2's camera already matches same.zr, so no black_level row may be reported for it.
    EXPECT_EQ(r.out.find("st2: black_level"), std::string::npos) << r.out;
    // After the apply, a --check over both stations finds no difference and exits 0.
    r = Zrctl({"--stations", Path("stations.ini"), "apply", "--check"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

} // namespace
