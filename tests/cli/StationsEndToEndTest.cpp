// zrctl --stations against three simulated cameras at line speed, each on its
// own pseudo-terminal with its own serial number.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "FileText.h"
#include "Subprocess.h"
#include "ZrsimProcess.h"

namespace {

namespace fs = std::filesystem;
using clitest::Run;
using clitest::RunOptions;
using clitest::RunResult;
using clitest::ZrsimProcess;
using Args = std::vector<std::string>;

using clitest::Zrctl;

using zrtest::Lines;

// The lines that do not start with "NAME: " of any station: the summary.
std::vector<std::string> Summary(const std::string& out) {
    // A line such as "st1: flip=2  # V" is a station result and is dropped; "st1 ok" has no colon
    // after the name, so it belongs to the summary.
    std::vector<std::string> summary;
    for (const std::string& line : Lines(out))
        if (!std::regex_search(line, std::regex("^st[0-9]: ")))
            summary.push_back(line);
    return summary;
}

// Each test gets its own temporary folder, three simulated cameras at 9600 baud with serial
// numbers 1000001 to 1000003, and a golden file with black_level=77 and flip=2.
class StationsTest : public ::testing::Test {
protected:
    static constexpr int kCount = 3;

    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the buffer itself becomes the folder's path.
        char pattern[] = "/tmp/zrctl-stations-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        for (int i = 1; i <= kCount; ++i)
            m_cameras.push_back(std::make_unique<ZrsimProcess>(
                Camera(i), Args{"--baud", "9600", "--serial", Serial(i)}));
        ASSERT_EQ(Zrctl({"edit", Golden(), "black_level=77", "flip=2"}).exitCode, 0);
    }
    void TearDown() override {
        // The simulators are released before the folder is removed, because their ports are paths
        // inside m_dir.
        m_cameras.clear();
        fs::remove_all(m_dir);
    }

    std::string Camera(int i) const { return (m_dir / ("cam" + std::to_string(i))).string(); }
    // Serial(2) gives "1000002"; the stations file and the simulator must agree on this for a
    // station to pass.
    static std::string Serial(int i) { return std::to_string(1000000 + i); }
    std::string Golden() const { return (m_dir / "golden.zr").string(); }

    // Three stations, each with its camera's serial number unless `serials`
    // says otherwise; the golden file relative to the stations file.
    std::string StationsFile(const std::map<int, std::string>& serials = {}) const {
        std::string text = "# three cameras\n";
        for (int i = 1; i <= kCount; ++i) {
            text += "[st" + std::to_string(i) + "]\nport = " + Camera(i) + "\n";
            const auto given = serials.find(i);
            text += "serial = " + (given == serials.end() ? Serial(i) : given->second) + "\n";
            text += "golden = golden.zr\n";
        }
        const std::string path = (m_dir / "stations.ini").string();
        // The temporary stream is flushed and closed at the end of this statement, before the path
        // is handed to zrctl.
        std::ofstream(path) << text;
        return path;
    }

    // Queries one camera directly with -p, bypassing the stations file, and returns stdout such as
    // "black_level=77  # -51/1023\n".
    std::string Get(int i, const std::string& key) const {
        RunResult r = Zrctl({"-p", Camera(i), "get", key});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    fs::path m_dir;
    std::vector<std::unique_ptr<ZrsimProcess>> m_cameras;
};

TEST_F(StationsTest, WriteAllVerifyReachesEveryCameraAndSaysSoPerStation) {
    RunResult r = Zrctl({"--stations", StationsFile(), "write-all", "--verify"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The summary has one line per station, in the file's order, after the per-station lines.
    EXPECT_EQ(Summary(r.out), (std::vector<std::string>{"st1 ok", "st2 ok", "st3 ok"})) << r.out;
    for (int i = 1; i <= kCount; ++i)
        EXPECT_EQ(Get(i, "black_level"), "black_level=77  # -51/1023\n") << i;

    // Every result line carries its station's name, whole.
    r = Zrctl({"--stations", StationsFile(), "get", "black_level", "flip"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    // Three stations times two keys give six result lines, then three summary lines. The results
    // are sorted because stations run at once and their lines interleave.
    ASSERT_EQ(lines.size(), 9u) << r.out;
    std::vector<std::string> results(lines.begin(), lines.begin() + 6);
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results,
              (std::vector<std::string>{"st1: black_level=77  # -51/1023", "st1: flip=2  # V",
                                        "st2: black_level=77  # -51/1023", "st2: flip=2  # V",
                                        "st3: black_level=77  # -51/1023", "st3: flip=2  # V"}));
}

TEST_F(StationsTest, AnotherSerialNumberFailsThatStationBeforeAnythingIsWritten) {
    // Read first, so the test can show that st2's camera was left exactly as it was.
    const std::string before = Get(2, "black_level");
    RunResult r = Zrctl({"--stations", StationsFile({{2, "1000009"}}), "write-all", "--verify"});
    // Exit 1 here stands for the camera failure of one station while the others succeed.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string failure =
        "the camera's serial number is 1000002, not 1000009; nothing was sent to it";
    EXPECT_EQ(Summary(r.out),
              (std::vector<std::string>{"st1 ok", "st2 camera failure: " + failure, "st3 ok"}));
    EXPECT_NE(r.err.find("st2: zrctl: " + failure + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(Get(2, "black_level"), before);
    // st3 was still written: one station's refusal does not stop the rest.
    EXPECT_EQ(Get(3, "black_level"), "black_level=77  # -51/1023\n");

    // As JSON: both serial numbers, and the station's error as data.
    r = Zrctl({"--stations", StationsFile({{2, "1000009"}}), "--station", "st2", "--json", "info"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const nlohmann::json json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json[0]["serial"], Serial(2));
    EXPECT_EQ(json[0]["expected_serial"], "1000009");
    EXPECT_EQ(json[0]["result"], "camera failure");
    EXPECT_EQ(json[0]["error"], (nlohmann::json{{"exit", 1}, {"message", failure}}));
}

TEST_F(StationsTest, VerifyNamesTheStationThatDiffersAndItsKeys) {
    // All cameras are first brought to the golden file; then camera 2 alone is changed behind the
    // stations file's back.
    ASSERT_EQ(Zrctl({"--stations", StationsFile(), "write-all"}).exitCode, 0);
    ASSERT_EQ(Zrctl({"-p", Camera(2), "set", "flip=1", "black_level=5"}).exitCode, 0);

    RunResult r = Zrctl({"--stations", StationsFile(), "verify"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(Summary(r.out),
              (std::vector<std::string>{"st1 ok", "st2 differs: black_level,flip", "st3 ok"}));
    // Besides the summary, each differing key gets a line with both values and their labels.
    EXPECT_NE(r.out.find("st2: flip: file=2 (V)  camera=1 (H)\n"), std::string::npos) << r.out;

    r = Zrctl(
        {"--stations", StationsFile(), "--station", "st2", "--station", "st3", "--json", "verify"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    const nlohmann::json json = nlohmann::json::parse(r.out);
    ASSERT_EQ(json.size(), 2u) << r.out;
    EXPECT_EQ(json[0]["station"], "st2");
    EXPECT_EQ(json[0]["channel"], Camera(2));
    EXPECT_EQ(json[0]["serial"], Serial(2));
    EXPECT_EQ(json[0]["expected_serial"], Serial(2));
    EXPECT_EQ(json[0]["result"], "differs");
    EXPECT_EQ(json[0]["exit"], 4);
    ASSERT_EQ(json[0]["rows"].size(), 2u);
    // rows[1] is flip because the rows come in the same order the summary lists the keys:
    // black_level, then flip.
    EXPECT_EQ(json[0]["rows"][1], (nlohmann::json{{"key", "flip"}, {"file", 2}, {"camera", 1}}));
    // error is null when the station ran and merely differs; it is filled only on a failure.
    EXPECT_TRUE(json[0]["error"].is_null());
    EXPECT_EQ(json[1]["result"], "ok");
}

// Stations running at once share one log and one report: every line whole
// and named, each station's camera and result its own.
TEST_F(StationsTest, ParallelStationsKeepTheirOwnRecordInSharedFiles) {
    ASSERT_EQ(Zrctl({"--stations", StationsFile(), "write-all"}).exitCode, 0);
    ASSERT_EQ(Zrctl({"-p", Camera(2), "set", "flip=1"}).exitCode, 0);
    const std::string log = (m_dir / "line.log").string();
    const std::string report = (m_dir / "line.jsonl").string();

    RunResult r = Zrctl({"--stations", StationsFile(), "--log", log, "--report", report, "verify"});
    EXPECT_EQ(r.exitCode, 4) << r.err;

    // Every line carries its run's tag: the station and zrctl's process.
    std::map<std::string, std::vector<std::string>> byStation;
    // Every log line is a "# " or a leading word, then "stN[pid] ", then the text. A line torn by
    // two writers would fail this match.
    const std::regex tagged(R"((?:# |\S+ )(st[1-3])\[([0-9]+)\] (.*))");
    // A run's header names the station and its channel with the baud rate, which must be that
    // station's own camera.
    const std::regex header(R"(zrctl \S+ start=\S+ host=\S+ user=\S+ station=(st[1-3]) )"
                            R"(channel=(\S+)@9600 cmd=.*)");
    // Byte lines are counted, not compared, because their number depends on how each exchange
    // went.
    const std::regex bytes("[TR]X  [0-9A-F]{2}( [0-9A-F]{2})*  .*");
    std::set<std::string> pids;
    std::smatch m, h;
    int byteLines = 0;
    for (const std::string& line : Lines(zrtest::ReadFile(log))) {
        ASSERT_TRUE(std::regex_match(line, m, tagged)) << line;
        pids.insert(m[2]);
        const std::string station = m[1], rest = m[3];
        if (std::regex_match(rest, h, header)) {
            EXPECT_EQ(h[1], station);
            EXPECT_EQ(h[2], Camera(std::stoi(station.substr(2)))) << line;
            byStation[station].push_back("header");
        } else if (std::regex_match(rest, bytes)) {
            ++byteLines;
        } else {
            byStation[station].push_back(rest);
        }
    }
    // All three stations were run by a single zrctl process, so every tag carries the same pid.
    EXPECT_EQ(pids.size(), 1u);
    // More than 40 byte lines per station on average shows that the exchanges themselves were
    // logged.
    EXPECT_GT(byteLines, 3 * 40);
    for (int i = 1; i <= kCount; ++i) {
        const std::string station = "st" + std::to_string(i);
        // Apart from byte lines, each station logs exactly a header, the camera's identity and its
        // result, with st2's exit 4 from the changed flip.
        EXPECT_EQ(byStation[station],
                  (std::vector<std::string>{
                      "header", "camera model=ZR-VT300DLC serial=" + Serial(i) + " version=1.0.0.0",
                      i == 2 ? "result exit=4 differs" : "result exit=0 ok"}));
    }

    std::map<std::string, nlohmann::json> runs;
    for (const std::string& line : Lines(zrtest::ReadFile(report))) {
        nlohmann::json run = nlohmann::json::parse(line);
        // The runs are keyed by station name, so the check that follows needs one report line for
        // each of the three stations.
        runs[run["station"]] = run;
    }
    ASSERT_EQ(runs.size(), 3u);
    for (int i = 1; i <= kCount; ++i) {
        const nlohmann::json& run = runs["st" + std::to_string(i)];
        EXPECT_EQ(run["serial"], Serial(i));
        EXPECT_EQ(run["channel"], Camera(i) + "@9600");
        EXPECT_EQ(run["exit"], i == 2 ? 4 : 0);
        // The report's pid must be the one that tagged the log lines, tying both files to the same
        // process.
        EXPECT_EQ(std::to_string(run["pid"].get<long>()), *pids.begin());
    }
    EXPECT_EQ(runs["st2"]["rows"],
              (nlohmann::json::array({{{"key", "flip"}, {"file", 2}, {"camera", 1}}})));
}

TEST_F(StationsTest, OneJobRunsTheStationsOneAfterAnother) {
    // One job: the stations must run strictly one after another.
    RunResult r = Zrctl(
        {"--stations", StationsFile(), "--jobs", "1", "get", "black_level", "flip", "analog_gain"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string order;
    // Takes the digit of each "stN:" line, so "111222333" means all of one station's results come
    // before the next station's.
    for (const std::string& line : Lines(r.out))
        if (line.starts_with("st") && line[3] == ':')
            order += line[2];
    EXPECT_EQ(order, "111222333");
}

// SIGTERM while the first station reads: it finishes its exchange and
// stops, the others do not start, and every camera answers at once after.
TEST_F(StationsTest, SigtermEndsTheRunAfterTheExchangeInProgress) {
    // Signals are triggered from stderr: SIGTERM is sent once "st1: " appears, which --trace makes
    // happen during st1's first exchange.
    RunOptions options;
    options.signalWhenErrContains = "st1: ";
    options.signals = {SIGTERM};
    RunResult r =
        Zrctl({"--stations", StationsFile(), "--jobs", "1", "--trace", "read-all"}, options);
    // 143 is 128 plus 15, the shell's status for a process ended by SIGTERM.
    EXPECT_EQ(r.exitCode, 143) << r.err;
    EXPECT_EQ(Summary(r.out),
              (std::vector<std::string>{"st1 stopped: stopped by signal 15",
                                        "st2 stopped: not started: stopped by signal 15",
                                        "st3 stopped: not started: stopped by signal 15"}));
    // The last bytes on the line were the camera's ACK of a finished read,
    // then zrctl's own ACK of its reply.
    std::vector<std::string> trace;
    for (const std::string& line : Lines(r.err))
        if (line.find(" TX ") != std::string::npos || line.find(" RX ") != std::string::npos)
            trace.push_back(line);
    ASSERT_FALSE(trace.empty()) << r.err;
    // 06 is the ASCII ACK byte. zrctl sending it last means it finished the exchange before it
    // stopped.
    EXPECT_TRUE(std::regex_search(trace.back(), std::regex(" TX +06 "))) << trace.back();
    // st2 never started, so not one of its lines reached stderr.
    EXPECT_EQ(r.err.find("st2: "), std::string::npos) << r.err;
    // Camera 1 answers right away with its starting flip value, so neither a broken exchange nor a
    // write was left on it.
    EXPECT_EQ(Get(1, "flip"), "flip=0  # OFF\n");
}

// Replaces every occurrence of each placeholder; "{dir}/x" with {dir}=/tmp/a gives "/tmp/a/x". The
// search resumes after the inserted value, so that value is not scanned again.
std::string Substituted(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [field, value] : values)
        for (std::size_t at = text.find(field); at != std::string::npos;
             at = text.find(field, at + value.size()))
            text.replace(at, field.size(), value);
    return text;
}

// What is refused before any station starts, with the file's line: the
// table zrcam's Stations.run is tried with too. The cameras are all there
// and nothing reaches them.
TEST_F(StationsTest, PlansThatWouldMixCamerasUpAreRefusedBeforeAnyStarts) {
    // Two names for one device: the link and, below, the canonical path.
    fs::create_symlink(Camera(1), m_dir / "alias");
    fs::create_directory(m_dir / "sub dir");
    const std::string f = (m_dir / "plan.ini").string();
    // The placeholders the shared JSON table uses, filled with this test's own paths.
    const std::map<std::string, std::string> values{
        {"{file}", f},
        {"{dir}", m_dir.string()},
        {"{cam1}", Camera(1)},
        {"{alias}", (m_dir / "alias").string()},
        {"{real1}", fs::canonical(Camera(1)).string()},
        {"{clsersim}", CLSERSIM_PATH},
        {"{realcl}", fs::canonical(CLSERSIM_PATH).string()}};
    const nlohmann::json table = nlohmann::json::parse(
        zrtest::ReadFile(std::string(ZR_SOURCE_DIR) + "/tests/support/station_refusals.json"));
    // At least eight cases are required, so an emptied or truncated table cannot pass.
    ASSERT_GE(table["cases"].size(), 8u);
    const std::string before = Get(1, "black_level");
    for (const nlohmann::json& c : table["cases"]) {
        std::ofstream(f) << Substituted(c["file"], values);
        Args args{"--stations", f};
        // Each word is copied out of the JSON value as a std::string before substitution.
        for (const std::string word : c["zrctl"])
            args.push_back(Substituted(word, values));
        std::map<std::string, std::string> forCommand = values;
        // {command} is the first word after "--stations FILE", the command the error message
        // names.
        forCommand["{command}"] = args[2];
        const std::string error = Substituted(c["error"], forCommand);
        SCOPED_TRACE(error);
        RunResult r = Zrctl(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // Exactly one error line, with nothing else before or after it.
        EXPECT_EQ(r.err, "zrctl: " + error + "\n");
        EXPECT_EQ(r.out, "");
    }
    // After all the refused plans, camera 1 still holds what it held before.
    EXPECT_EQ(Get(1, "black_level"), before);

    // What only the command line can get wrong.
    struct Case {
        std::string file;
        Args command;
        std::string error;
    };
    const Case cases[] = {
        {"[a]\nport=" + Camera(1) + "\n",
         {"read-all", "-o", "out.zr"},
         "-o out.zr would be the same file for every station: put {station} or {serial} in it"},
        {"[a]\nport=" + Camera(1) + "\n",
         {"factory-reset", "--backup", "{serial}.zr"},
         f + ":1: station a has no serial for {serial} in {serial}.zr"},
        {"[a]\nport=" + Camera(1) + "\n",
         {"write-all"},
         f + ":1: station a has no golden file and write-all names none"},
        {"[a]\nport=" + Camera(1) + "\n", {"show", "x.zr"}, "show does not run on stations"},
        {"[a]\nport=" + Camera(1) + "\nspeed=9600\n", {"info"}, f + ":3: unknown key \"speed\""},
        {"[a]\nport=" + Camera(1) + "\n", {"--station", "b", "info"}, "no station b in " + f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::ofstream(f) << c.file;
        Args args{"--stations", f};
        args.insert(args.end(), c.command.begin(), c.command.end());
        RunResult r = Zrctl(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // Here only the error must appear in stderr; the exact whole text is not required.
        EXPECT_NE(r.err.find("zrctl: " + c.error), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // A path with {station} is every station's own.
    std::ofstream(f) << "[a]\nport=" + Camera(1) + "\n[b]\nport=" + Camera(3) + "\n";
    // {station} in the path gives each station its own file, a.zr and b.zr.
    RunResult r = Zrctl({"--stations", f, "read-all", "-o", (m_dir / "{station}.zr").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(m_dir / "a.zr"));
    EXPECT_TRUE(fs::exists(m_dir / "b.zr"));
}

// zrctl --stations FILE plan: the checks of a command that writes, with no
// device opened (a FIFO as a port would hang an open); --relative-to takes
// the golden files from the folder named, as for a copy checked elsewhere.
TEST_F(StationsTest, PlanChecksTheFileWithoutOpeningADevice) {
    const fs::path byId = m_dir / "dev" / "serial" / "by-id";
    fs::create_directories(byId);
    fs::create_symlink(Camera(1), byId / "usb-cam1");
    // Opening a FIFO blocks until the other end is opened too, so plan returning at all shows it
    // opened no device.
    ASSERT_EQ(mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    const std::string f = (m_dir / "plan.ini").string();
    std::ofstream(f) << "[a]\nport = " << (byId / "usb-cam1").string()
                     << "\ngolden = golden.zr\n[b]\nserial = 1000002\n[c]\nport = "
                     << (m_dir / "fifo").string() << "\nserial = 1000003\n";
    RunOptions options;
    options.env = {{"ZR_DEV_DIR", (m_dir / "dev").string()}};
    RunResult r = Zrctl({"--stations", f, "plan"}, options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Station a's golden path is resolved to an absolute one. Station b is shown as "(found by
    // serial)" without a scan, and c keeps its FIFO path.
    EXPECT_EQ(r.out, "a " + (byId / "usb-cam1").string() + "@9600 golden=" + Golden() +
                         "\nb (found by serial) serial=1000002\nc " + (m_dir / "fifo").string() +
                         "@9600 serial=1000003\n");

    fs::create_directory(m_dir / "elsewhere");
    const std::string copy = (m_dir / "elsewhere" / "copy.ini").string();
    fs::copy_file(f, copy);
    r = Zrctl({"--stations", copy, "plan"}, options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "zrctl: " + copy + ":3: station a: golden file cannot read " +
                         (m_dir / "elsewhere" / "golden.zr").string() +
                         ": No such file or directory\n");
    EXPECT_EQ(
        Zrctl({"--stations", copy, "--relative-to", m_dir.string(), "plan"}, options).exitCode, 0);
    // Without ZR_DEV_DIR the by-id name is no /dev/serial/by-id name: a
    // link of one's own, which a writing command may not trust.
    r = Zrctl({"--stations", f, "--json", "plan"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(nlohmann::json::parse(r.out)["error"]["exit"], 2) << r.out;
    EXPECT_NE(r.err.find(f + ":1: station a: "), std::string::npos) << r.err;

    r = Zrctl({"plan"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "zrctl: plan checks a stations file: zrctl --stations FILE plan\n");
}

// The production-line page's stations file, as written: comments after
// values included.
TEST_F(StationsTest, TheDocumentedStationsFilePlans) {
    const std::string page =
        zrtest::ReadFile(std::string(ZR_SOURCE_DIR) + "/docs/production-line.md");
    // 7 is the length of "```ini\n". If the fence is missing, npos + 7 wraps around to the same
    // value the assert compares against.
    const std::size_t begin = page.find("```ini\n") + 7;
    ASSERT_NE(begin, std::string::npos + 7);
    const std::string f = (m_dir / "line2.ini").string();
    // The block ends at the next fence, and the file is written exactly as the page shows it.
    std::ofstream(f) << page.substr(begin, page.find("```", begin) - begin);
    // The page's stations file names line2.zr as its golden file, so the fixture's golden file is
    // copied under that name.
    fs::copy_file(Golden(), m_dir / "line2.zr");
    RunResult r = Zrctl({"--stations", f, "plan"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(" serial=1000003 golden=" + (m_dir / "line2.zr").string() + "\n"),
              std::string::npos)
        << r.out;
}

// Stations given by serial number only are found by one scan of the device
// folder before any starts; one that no camera answers for stops the run.
TEST_F(StationsTest, StationsGivenBySerialOnlyAreFoundByAScan) {
    const fs::path dev = m_dir / "dev";
    fs::create_directory(dev);
    // Camera(i) is itself a link, so each ttyUSBn points straight at the target that Camera(i)
    // points to.
    for (int i = 1; i <= kCount; ++i)
        fs::create_symlink(fs::read_symlink(Camera(i)), dev / ("ttyUSB" + std::to_string(i)));
    const std::string f = (m_dir / "by-serial.ini").string();
    // b has only a serial number and must be found by the scan; c names its port directly.
    std::ofstream(f) << "[b]\nserial = " + Serial(2) + "\n[c]\nport = " + Camera(3) +
                            "\nserial = " + Serial(3) + "\n";
    RunOptions options;
    options.env = {{"ZR_DEV_DIR", dev.string()}};
    RunResult r = Zrctl({"--stations", f, "--json", "info"}, options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json json = nlohmann::json::parse(r.out);
    // The scan found serial 1000002 behind ttyUSB2 and reports that path as b's channel.
    EXPECT_EQ(json[0]["channel"], (dev / "ttyUSB2").string());
    EXPECT_EQ(json[0]["rows"][0]["serial"], Serial(2));

    // No camera answers to this serial, so the whole run is refused with exit 2 before any station
    // prints.
    std::ofstream(f) << "[b]\nserial = 1000009\n";
    r = Zrctl({"--stations", f, "info"}, options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("zrctl: " + f + ":1: station b: no camera with serial number 1000009"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

// The ports of one Camera Link library take turns: each station's exchanges
// come together, not mixed with another's.
TEST(StationsCameraLink, PortsOfOneLibraryRunOneAfterAnother) {
    char pattern[] = "/tmp/zrctl-stations-cl-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const std::string f = (dir / "cl.ini").string();
    {
        std::ofstream file(f);
        // Four stations on ports 0 to 3 of the same library, with serial numbers 1000001 to
        // 1000004.
        for (int port = 0; port < 4; ++port)
            file << "[c" << port << "]\ncl-lib=" CLSERSIM_PATH "\ncl-port=" << port
                 << "\nserial=" << 1000001 + port << "\n";
    }
    RunOptions options;
    options.env = {
        {"ZRSIM_READ_WAIT", "0"}, {"ZRSIM_CL_PORTS", "4"}, {"ZRSIM_CL_LOCK_DIR", dir.string()}};
    RunResult r = Zrctl({"--stations", f, "--trace", "read-all"}, options);
    // The folder is removed before the checks, so a failing expectation does not leave it behind.
    fs::remove_all(dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string order;
    // line[1] is the port digit in "cN: ". Runs of the same digit collapse, so interleaved
    // stations repeat a digit: for example "01023" sorts to "00123" and fails.
    for (const std::string& line : Lines(r.err))
        if (order.empty() || order.back() != line[1])
            order += line[1];
    std::string sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "0123") << r.err;
    // The last port's read-all also reached stdout, down to its info keys.
    EXPECT_NE(r.out.find("c3: info_16="), std::string::npos) << r.out;
}

} // namespace
