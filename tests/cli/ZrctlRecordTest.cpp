// zrctl's --log and --report: what they hold after a run on the simulated
// camera, targets that take no bytes, a disk that fills during the run, runs
// in parallel on one log, and a log whose reader stalls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "CameraSession.h"
#include "FileText.h"
#include "RunRecord.h"
#include "Subprocess.h"
#include "ZrVersion.h"
#include "ZrsimProcess.h"

namespace {

namespace fs = std::filesystem;
using clitest::RunOptions;
using clitest::RunResult;
using clitest::ZrsimProcess;
using Args = std::vector<std::string>;
using Json = nlohmann::json;

const std::string kIso = R"((\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)\.\d{3}([+-])(\d\d):(\d\d))";
const std::string kNotRecorded =
    "the camera's work was done but the log or report could not be written";

using clitest::Zrctl;

using zrtest::Lines;
using zrtest::ReadFile;

// The instant an ISO 8601 local time with its offset stands for.
std::time_t IsoInstant(const std::smatch& m, std::size_t at = 1) {
    auto field = [&](std::size_t i) { return std::stoi(m[at + i].str()); };
    std::tm utc{};
    utc.tm_year = field(0) - 1900;
    utc.tm_mon = field(1) - 1;
    utc.tm_mday = field(2);
    utc.tm_hour = field(3);
    utc.tm_min = field(4);
    utc.tm_sec = field(5);
    const int offset = (field(7) * 60 + field(8)) * 60;
    return timegm(&utc) - (m[at + 6].str() == "-" ? -offset : offset);
}

std::string Sha256Sum(const fs::path& path) {
    std::string command = "sha256sum '" + path.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    char digest[65] = {};
    if (!pipe || std::fread(digest, 1, 64, pipe) != 64)
        ADD_FAILURE() << "sha256sum failed";
    if (pipe)
        pclose(pipe);
    return digest;
}

// zrctl as a child, for tests that act on it while it runs. Its stdout and
// stderr are pipes, which a file size limit does not touch; what it prints
// fits in them, read once it has ended.
struct Child {
    pid_t pid = -1;
    int outPipe = -1, errPipe = -1;
    std::string out, err;

    // The exit status, -1 when killed by a signal, nullopt when still running
    // after the time given.
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        pid = -1;
        out = Drain(outPipe);
        err = Drain(errPipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(outPipe);
        close(errPipe);
    }

private:
    static std::string Drain(int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }
};

// Starts zrctl with SIGXFSZ ignored, so that a file size limit makes writes
// fail instead of ending it; `fileLimit` is set before it starts.
void Spawn(Child& child, const Args& args, std::optional<rlim_t> fileLimit = std::nullopt) {
    int out[2], err[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    child.pid = fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        signal(SIGXFSZ, SIG_IGN);
        if (fileLimit) {
            rlimit limit{*fileLimit, *fileLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(ZRCTL_PATH)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ZRCTL_PATH, argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    child.outPipe = out[0];
    child.errPipe = err[0];
}

class ZrctlRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zrctl-record-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Dir() const { return m_dir; }
    std::string Link() const { return (m_dir / "camera").string(); }
    // Whether anything of zrctl's reached the simulated camera with this log.
    static bool CameraSawBytes(const fs::path& camLog) {
        return ReadFile(camLog).find("host>cam") != std::string::npos;
    }

    fs::path m_dir;
};

// A run at line speed: every line of the log and the report's object, for a
// write-all (rows sent) and a verify that finds differences (file and camera).
TEST_F(ZrctlRecordTest, LogAndReportSayWhatHappened) {
    ZrsimProcess camera(Link(), {"--baud", "9600", "--serial", "1000003", "--model", "ZR-VT300DLC",
                                 "--firmware", "2103"});
    const fs::path log = Dir() / "line.log", report = Dir() / "line.jsonl";
    const fs::path golden = Dir() / "golden.zr", other = Dir() / "other.zr";
    ASSERT_EQ(Zrctl({"edit", golden.string(), "black_level=100"}).exitCode, 0);
    ASSERT_EQ(Zrctl({"edit", other.string(), "black_level=101", "flip=1"}).exitCode, 0);

    RunOptions zone; // half-hour offset: a wrong sign or minutes field shows
    zone.env["TZ"] = "XYZ-5:30";
    const std::time_t before = std::time(nullptr);
    Args write{"-p",       Link(),          "--log",     log.string(),
               "--report", report.string(), "write-all", golden.string()};
    RunResult written = Zrctl(write, zone);
    ASSERT_EQ(written.exitCode, 0) << written.err;
    Args verify{"-p",       Link(),          "--log",  log.string(),
                "--report", report.string(), "verify", other.string()};
    RunResult verified = Zrctl(verify, zone);
    ASSERT_EQ(verified.exitCode, 4) << verified.err;
    const std::time_t after = std::time(nullptr);

    // Every line carries the run's tag: [PID] outside a stations run.
    const std::regex header("# \\[[0-9]+\\] zrctl " ZR_VERSION " start=" + kIso +
                            R"( host=\S+ user=\S+ station= channel=(\S+) cmd=(.*))");
    const std::regex cameraLine(
        "# \\[[0-9]+\\] camera model=ZR-VT300DLC serial=1000003 version=2\\.1\\.0\\.3");
    const std::regex byteLine(kIso + R"( \[[0-9]+\] (TX|RX)  ([0-9A-F]{2}( [0-9A-F]{2})*)  (.*))");
    const std::regex resultLine(R"(# \[[0-9]+\] result exit=(\d+) (.*))");
    std::vector<std::string> lines = Lines(ReadFile(log));
    std::size_t at = 0;
    for (const auto& [args, exitText] :
         {std::pair{write, std::string("0 ok")}, std::pair{verify, std::string("4 differs")}}) {
        std::smatch m;
        ASSERT_LT(at, lines.size());
        ASSERT_TRUE(std::regex_match(lines[at], m, header)) << lines[at];
        EXPECT_EQ(m[7].str() + m[8].str() + ":" + m[9].str(), "+05:30");
        EXPECT_GE(IsoInstant(m), before);
        EXPECT_LE(IsoInstant(m), after);
        EXPECT_EQ(m[10].str(), Link() + "@9600");
        std::string cmd = ZRCTL_PATH;
        for (const std::string& a : args)
            cmd += " " + a;
        EXPECT_EQ(m[11].str(), cmd);
        // The camera is named once its identification has been read.
        int transfers = 0, cameraLines = 0;
        bool enqFirst = false;
        while (++at < lines.size()) {
            if (std::regex_match(lines[at], cameraLine)) {
                EXPECT_GT(transfers, 20);
                ++cameraLines;
                continue;
            }
            if (!std::regex_match(lines[at], m, byteLine))
                break;
            if (transfers++ == 0)
                enqFirst = m[10] == "TX" && m[11] == "05" && m[13] == "<ENQ>";
            EXPECT_GE(IsoInstant(m), before);
            EXPECT_LE(IsoInstant(m), after);
        }
        EXPECT_EQ(cameraLines, 1);
        EXPECT_TRUE(enqFirst);
        EXPECT_GT(transfers, 100);
        ASSERT_LT(at, lines.size());
        ASSERT_TRUE(std::regex_match(lines[at], m, resultLine)) << lines[at];
        EXPECT_EQ(m[1].str() + " " + m[2].str(), exitText);
        ++at;
    }
    EXPECT_EQ(at, lines.size());

    std::vector<std::string> reportLines = Lines(ReadFile(report));
    ASSERT_EQ(reportLines.size(), 2u);
    Json writeRun = Json::parse(reportLines[0]), verifyRun = Json::parse(reportLines[1]);
    for (const Json& run : {writeRun, verifyRun}) {
        EXPECT_EQ(run["zrctl"], ZR_VERSION);
        EXPECT_TRUE(run["station"].is_null());
        EXPECT_EQ(run["channel"], Link() + "@9600");
        EXPECT_EQ(run["model"], "ZR-VT300DLC");
        EXPECT_EQ(run["serial"], "1000003");
        EXPECT_EQ(run["version"], "2.1.0.3");
        EXPECT_FALSE(run["host"].get<std::string>().empty());
        EXPECT_FALSE(run["user"].get<std::string>().empty());
        EXPECT_GT(run["pid"].get<long>(), 0);
        EXPECT_EQ(run["cwd"], fs::current_path().string());
        std::smatch m;
        const std::string time = run["time"];
        EXPECT_TRUE(std::regex_match(time, m, std::regex(kIso))) << time;
    }
    Args writeArgv{ZRCTL_PATH};
    writeArgv.insert(writeArgv.end(), write.begin(), write.end());
    EXPECT_EQ(writeRun["command"], writeArgv);
    EXPECT_EQ(writeRun["file"], golden.string());
    EXPECT_EQ(writeRun["sha256"], Sha256Sum(golden));
    EXPECT_EQ(writeRun["result"], "ok");
    EXPECT_EQ(writeRun["exit"], 0);
    EXPECT_TRUE(writeRun["error"].is_null());
    EXPECT_EQ(writeRun["rows"].size(), 18u); // the bulk-write rows
    EXPECT_NE(std::find(writeRun["rows"].begin(), writeRun["rows"].end(),
                        Json{{"key", "black_level"}, {"sent", 100}, {"camera", nullptr}}),
              writeRun["rows"].end())
        << writeRun["rows"];

    EXPECT_EQ(verifyRun["file"], other.string());
    EXPECT_EQ(verifyRun["sha256"], Sha256Sum(other));
    EXPECT_NE(verifyRun["sha256"], writeRun["sha256"]);
    EXPECT_EQ(verifyRun["result"], "differs");
    EXPECT_EQ(verifyRun["exit"], 4);
    EXPECT_EQ(verifyRun["rows"], (Json{{{"key", "black_level"}, {"file", 101}, {"camera", 100}},
                                       {{"key", "flip"}, {"file", 1}, {"camera", 0}}}));
}

// A target that takes no bytes is found before anything is sent.
TEST_F(ZrctlRecordTest, UnwritableTargetsExitWith3BeforeTheCameraIsReached) {
    const fs::path camLog = Dir() / "wire.log";
    ZrsimProcess camera(Link(), {"--baud", "9600", "--log", camLog.string()});
    const fs::path fifo = Dir() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string target;
        std::string why;
    } cases[] = {
        {(Dir() / "no/such/run.log").string(), "No such file or directory"},
        {Dir().string(), "Is a directory"},
        {"/dev/full", "No space left on device"},
        {fifo.string(), "No such device or address"}, // no reader: at once, not a wait
    };
    for (const Case& c : cases)
        for (const std::string what : {"log", "report"}) {
            RunOptions options;
            options.timeLimit = std::chrono::seconds(10);
            RunResult r = Zrctl({"-p", Link(), "--" + what, c.target, "set", "flip=1"}, options);
            EXPECT_EQ(r.exitCode, 3) << what << ' ' << c.target;
            EXPECT_EQ(r.err,
                      "zrctl: " + c.target + ": cannot write the " + what + ": " + c.why + "\n");
        }
    // Nor does a log the header could not go to.
    Child child;
    Spawn(child, {"-p", Link(), "--log", (Dir() / "limited.log").string(), "set", "flip=1"}, 100);
    EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 3);
    EXPECT_NE(child.err.find("cannot write the log: File too large"), std::string::npos)
        << child.err;
    EXPECT_FALSE(CameraSawBytes(camLog)) << ReadFile(camLog);
}

// The disk fills once the header is written: the command ends its work, and
// the run says that its record is missing.
TEST_F(ZrctlRecordTest, LogThatFillsDuringTheRunExitsWith5) {
    ZrsimProcess camera(Link(), {"--baud", "9600"});
    const fs::path log = Dir() / "run.log", report = Dir() / "run.jsonl";
    Child child;
    Spawn(child, {"-p", Link(), "--log", log.string(), "--report", report.string(), "read-all"});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadFile(log).find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const rlim_t size = fs::file_size(log);
    rlimit limit{size, size};
    ASSERT_EQ(prlimit(child.pid, RLIMIT_FSIZE, &limit, nullptr), 0);
    EXPECT_EQ(child.Wait(std::chrono::seconds(20)), 5);
    EXPECT_EQ(Lines(child.out).size(), 43u); // the camera's work was done
    const std::string& err = child.err;
    EXPECT_NE(err.find("zrctl: " + log.string() + ": File too large\n"), std::string::npos) << err;
    EXPECT_NE(err.find("zrctl: " + kNotRecorded + "\n"), std::string::npos) << err;
    // Neither file was left with part of a line.
    for (const fs::path& record : {log, report}) {
        const std::string text = ReadFile(record);
        EXPECT_TRUE(text.empty() || text.back() == '\n') << record << ":\n" << text;
    }
}

// Runs in parallel share a log and a report line by line.
TEST_F(ZrctlRecordTest, ParallelRunsWriteWholeLines) {
    const fs::path log = Dir() / "shared.log", report = Dir() / "shared.jsonl";
    Child a, b;
    Args args{"--sim", "--log", log.string(), "--report", report.string(), "read-all"};
    Spawn(a, args);
    Spawn(b, args);
    EXPECT_EQ(a.Wait(std::chrono::seconds(30)), 0) << a.err;
    EXPECT_EQ(b.Wait(std::chrono::seconds(30)), 0) << b.err;
    // Each line names its process: the two runs can be told apart.
    const std::regex whole("(?:# |" + kIso +
                           " )\\[([0-9]+)\\] "
                           "(zrctl .* cmd=.*read-all|camera model=\\S+ serial=\\S+ "
                           "version=\\S+|result exit=0 ok|"
                           R"((?:TX|RX)  [0-9A-F]{2}(?: [0-9A-F]{2})*  \S+))");
    std::map<long, std::vector<std::string>> byProcess;
    for (const std::string& line : Lines(ReadFile(log))) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
        const std::string what = m[11].str();
        if (!what.starts_with("TX") && !what.starts_with("RX"))
            byProcess[std::stol(m[10].str())].push_back(what.substr(0, what.find(' ')));
    }
    EXPECT_EQ(byProcess.size(), 2u);
    for (const auto& [pid, lines] : byProcess)
        EXPECT_EQ(lines, (std::vector<std::string>{"zrctl", "camera", "result"})) << pid;
    std::vector<std::string> runs = Lines(ReadFile(report));
    ASSERT_EQ(runs.size(), 2u);
    for (const std::string& run : runs) {
        EXPECT_EQ(Json::parse(run)["rows"].size(), 43u);
        EXPECT_EQ(byProcess.count(Json::parse(run)["pid"].get<long>()), 1u) << run;
    }
}

// A log read through a FIFO: a reader that stops reading holds the log's
// writes, and SIGTERM still ends zrctl; a reader that goes away leaves the
// run to finish its work without the log.
TEST_F(ZrctlRecordTest, FifoReaderThatStallsOrGoesAway) {
    const fs::path fifo = Dir() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);
    Child stalled;
    Spawn(stalled, {"--sim", "--log", fifo.string(), "read-all"});
    EXPECT_EQ(stalled.Wait(std::chrono::milliseconds(1500)), std::nullopt) << stalled.err;
    kill(stalled.pid, SIGTERM);
    EXPECT_EQ(stalled.Wait(std::chrono::seconds(10)), 143) << stalled.err;
    close(reader);

    ZrsimProcess camera(Link(), {"--baud", "9600"});
    reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    Child abandoned;
    Spawn(abandoned, {"-p", Link(), "--log", fifo.string(), "read-all"});
    pollfd header{reader, POLLIN, 0};
    EXPECT_EQ(poll(&header, 1, 10000), 1);
    close(reader);
    EXPECT_EQ(abandoned.Wait(std::chrono::seconds(20)), 5) << abandoned.err;
    EXPECT_EQ(Lines(abandoned.out).size(), 43u);
    EXPECT_NE(abandoned.err.find(fifo.string() + ": Broken pipe"), std::string::npos)
        << abandoned.err;
}

// A station's lines name it, in the log's header and byte lines and in the report.
TEST_F(ZrctlRecordTest, StationIsNamedInEveryLine) {
    zrctl::ConnectionOptions station;
    station.simulated = true;
    station.station = "station3";
    station.logPath = (Dir() / "station.log").string();
    station.reportPath = (Dir() / "station.jsonl").string();
    const zrctl::ExitCode code = zrctl::RunRecorded(station, [&] {
        zrctl::CurrentRecord()->Open();
        const uint8_t enq = 0x05;
        zrctl::CurrentRecord()->Bytes(zr::WireDirection::ToCamera, &enq, 1,
                                      std::chrono::system_clock::now());
        return zrctl::ExitCode::Ok;
    });
    EXPECT_EQ(code, zrctl::ExitCode::Ok);
    std::vector<std::string> lines = Lines(ReadFile(station.logPath));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" station=station3 channel=sim@9600 "), std::string::npos) << lines[0];
    const std::string tag = "station3[" + std::to_string(getpid()) + "]";
    EXPECT_TRUE(lines[0].starts_with("# " + tag + " zrctl ")) << lines[0];
    EXPECT_EQ(lines[1].substr(lines[1].find(' ') + 1), tag + " TX  05  <ENQ>");
    EXPECT_EQ(lines[2], "# " + tag + " result exit=0 ok");
    const Json run = Json::parse(ReadFile(station.reportPath));
    EXPECT_EQ(run["station"], "station3");
    EXPECT_EQ(run["pid"], getpid());
}

} // namespace
