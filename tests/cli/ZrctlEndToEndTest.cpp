// zrctl as a user runs it: a separate process against the simulated camera,
// either zrsim on a pseudo-terminal (-p) or the Camera Link library (-L).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "FileText.h"
#include "OwnPortLocks.h"
#include "ParamTable.h"
#include "Subprocess.h"
#include "ZrVersion.h"
#include "ZrsimProcess.h"

namespace {

namespace fs = std::filesystem;
using clitest::Run;
using clitest::RunOptions;
using clitest::RunResult;
using clitest::ZrsimProcess;
using Args = std::vector<std::string>;

using clitest::Zrctl;

using zrtest::ReadFile;
using zrtest::WriteFile;

// Counts newline characters, so each row that ends in a newline counts once; text missing its
// final newline counts one line fewer.
int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Camera Link library runs: the simulated camera lives inside zrctl, and a
// short read returns at once, so failures cost no waiting.
RunOptions LibraryEnv(std::map<std::string, std::string> env = {}) {
    // emplace leaves a ZRSIM_READ_WAIT the caller already gave untouched; only when absent is it
    // set to 0.
    env.emplace("ZRSIM_READ_WAIT", "0");
    RunOptions options;
    options.env = std::move(env);
    return options;
}

// Each test gets a fresh directory under /tmp; nothing in it outlives TearDown.
class ZrctlTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zrctl-test-XXXXXX";
        // mkdtemp replaces the XXXXXX in the array itself, so pattern holds the created
        // directory's name afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        // Some tests make the directory read-only; without restoring owner rights first,
        // remove_all could not delete its entries.
        fs::permissions(m_dir, fs::perms::owner_all);
        fs::remove_all(m_dir);
    }

    fs::path Dir() const { return m_dir; }
    // The path at which ZrsimProcess serves the simulated camera; tests that count directory
    // entries count this link too.
    std::string Link() const { return (m_dir / "camera").string(); }

    fs::path m_dir;
};

TEST_F(ZrctlTest, SetThenGetRoundTripsThroughZrsim) {
    ZrsimProcess camera(Link());
    RunResult set =
        Zrctl({"-p", Link(), "set", "black_level=7", "variable_shutter=0x1234", "info_03=513"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.out,
              "black_level=7  # -121/1023\nvariable_shutter=4660  # 37290 us\ninfo_03=513\n");

    // get accepts a row number as well as a key: 5 names variable_shutter, the row the JSON test
    // finds at index 5.
    RunResult get = Zrctl({"-p", Link(), "get", "black_level", "5", "info_03", "h_width"});
    ASSERT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, "black_level=7  # -121/1023\nvariable_shutter=4660  # 37290 "
                       "us\ninfo_03=513\nh_width=1280\n");

    // A two-byte Common register holds its value most significant byte first.
    RunResult raw = Zrctl({"-p", Link(), "query", "01FF8111000000"});
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    // The value 0x1234 set above comes back as 12 then 34, followed by 00.
    EXPECT_EQ(raw.out, "123400\n");
}

TEST_F(ZrctlTest, SetChecksEveryAssignmentBeforeSendingAny) {
    ZrsimProcess camera(Link());
    // flip=9 is refused with exit 2, and nothing may reach stdout.
    RunResult set = Zrctl({"-p", Link(), "set", "black_level=5", "flip=9"});
    EXPECT_EQ(set.exitCode, 2);
    EXPECT_NE(set.err.find("flip: 9 is outside 0..3"), std::string::npos) << set.err;
    EXPECT_EQ(set.out, "");
    // black_level still holds its default 128, so the valid assignment before the bad one was
    // never sent.
    EXPECT_EQ(Zrctl({"-p", Link(), "get", "black_level"}).out, "black_level=128  # 0/1023\n");
}

TEST_F(ZrctlTest, ReadAllSaveShowAndWriteAllRestoreTheCamera) {
    ZrsimProcess camera(Link());
    ASSERT_EQ(
        Zrctl({"-p", Link(), "set", "black_level=42", "shutter_speed=17", "h_start=3"}).exitCode,
        0);
    fs::path file = Dir() / "line1.zr";

    // read-all prints 43 rows to stdout, while the progress on stderr counts 42 and ends with
    // info_enable.
    RunResult read = Zrctl({"-p", Link(), "--progress", "read-all", "-o", file.string()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(CountLines(read.out), 43);
    EXPECT_NE(read.out.find("black_level=42  # -86/1023\n"), std::string::npos);
    EXPECT_NE(
        read.err.find("[42/42] info_enable: Uploading Camera Information data from camera..."),
        std::string::npos)
        << read.err;
    // 196 bytes = a 24-byte header plus 43 rows of 4 bytes each.
    EXPECT_EQ(fs::file_size(file), 196u);

    // The same values, then which camera they came from.
    RunResult show = Zrctl({"show", file.string()});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    // show prints the same rows as read-all, then three # lines naming the camera the file came
    // from.
    EXPECT_EQ(show.out, read.out + "# model: ZR-VT300DLC\n# serial: 1234567\n# version: 1.0.0.0\n");

    ASSERT_EQ(
        Zrctl({"-p", Link(), "set", "black_level=1", "shutter_speed=2", "h_start=4"}).exitCode, 0);
    RunResult write = Zrctl({"-p", Link(), "write-all", file.string()});
    ASSERT_EQ(write.exitCode, 0) << write.err;
    // A bulk write covers 18 rows, the "of 18" in the partial-write messages further down.
    EXPECT_EQ(CountLines(write.out), 18); // the rows of a bulk write
    EXPECT_EQ(Zrctl({"-p", Link(), "get", "black_level", "shutter_speed", "h_start"}).out,
              "black_level=42  # -86/1023\nshutter_speed=17\nh_start=3\n");
}

// Every case must exit 2 with an empty stdout and a stderr containing the expected text.
TEST_F(ZrctlTest, UsageErrorsExitWith2AndSayWhatIsWrong) {
    struct Case {
        Args args;
        std::string message;
    } cases[] = {
        {{"get", "flip"},
         "get needs a camera: give -p DEVICE, -L LIBRARY, --serial SERIAL or --sim"},
        {{"--sim", "get", "nope"}, "unknown key \"nope\""},
        {{"--sim", "get", "43"}, "no parameter 43"},
        {{"--sim", "get", "reserved"}, "reserved cannot be read from the camera"},
        {{"--sim", "set", "black_level=12x"}, "black_level: bad number \"12x\""},
        {{"--sim", "set", "reserved=0"}, "reserved is not a camera setting"},
        {{"-b", "115200", "-L", CLSERSIM_PATH, "info"}, "--cl-lib excludes --baud"},
        {{"--cl-port", "1", "--sim", "info"}, "--cl-port requires --cl-lib"},
        {{"-L", CLSERSIM_PATH, "--cl-port", "-1", "info"}, "--cl-port"},
        // Refused before the port is opened: that would fail with 1.
        {{"-p", "/nonexistent/tty", "send", std::string(23, '0')}, "at most 22 characters"},
        {{"-p", "/nonexistent/tty", "query", std::string(30, '0')}, "at most 22 characters"},
        {{"-p", "/nonexistent/tty", "query", "01FF81ZZ000000"},
         "character 7 of the command text is 'Z', not a hex digit"},
        {{"-p", "/nonexistent/tty", "send", "01FF01 7800000"}, "character 7 of the command text"},
        {{"-p", "/nonexistent/tty", "send", "01FF0117\x01"},
         "character 9 of the command text is 0x01"},
        {{"edit", "x.zr", "flip=7"}, "flip: 7 is outside 0..3"},
        {{"diff", "only-one.zr"}, "B is required"},
        {{"--sim", "set", "black_level=256"}, "black_level: 256 is outside 0..255"},
        {{"--sim", "set", "black_level"}, "expected KEY=VALUE"},
        {{"-b", "4800", "--sim", "get", "flip"}, "--baud"},
        {{"-p", "/dev/null", "--sim", "info"}, "excludes"},
        {{"--sim"}, "A subcommand is required"},
        {{}, "Subcommands:\n  ports"},
        {{"--sim", "frobnicate"}, "unknown command \"frobnicate\""},
    };
    for (const Case& c : cases) {
        RunResult r = Zrctl(c.args);
        // The last argument labels a failing case; the empty case has none, so it gets a fixed
        // label.
        std::string what = c.args.empty() ? "no arguments" : c.args.back();
        EXPECT_EQ(r.exitCode, 2) << what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << what << ": " << r.err;
        if (!c.args.empty()) { // alone, zrctl prints its usage
            // rfind(x, 0) == 0 tests that stderr starts with x; the call without arguments prints
            // its usage instead, so it is skipped.
            EXPECT_EQ(r.err.rfind("zrctl: ", 0), 0u) << what << ": " << r.err;
        }
        EXPECT_EQ(r.out, "") << what;
    }
}

TEST_F(ZrctlTest, BadFilesExitWith3AndSendNothing) {
    fs::path log = Dir() / "wire.log";
    ZrsimProcess camera(Link(), {"--log", log.string()});
    // The header is 24 bytes, a leading byte plus 23 characters; with 172 zero bytes good has the
    // 196 bytes of a settings file.
    std::string header = std::string("\x17") + "ZR-Q40 Data Version1.00";
    std::string good = header + std::string(172, '\0');
    // case.zr differs from good only in the letter case of the header text.
    WriteFile(Dir() / "case.zr",
              std::string("\x17") + "ZR-Q40 DATA VERSION1.00" + std::string(172, '\0'));
    // short.zr is one byte short of good.
    WriteFile(Dir() / "short.zr", good.substr(0, 195));
    WriteFile(Dir() / "empty.zr", "");
    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        {"case.zr", "File type mismatch.\nFile \"case.zr\" does not contain data for ZR-VT300DLC "
                    "apprication.\n"},
        {"short.zr", "Unexpected file format.\n"},
        {"empty.zr", "is empty\n"},
        {"missing.zr", "cannot read: "},
    };
    for (const Case& c : cases) {
        std::string path = (Dir() / c.file).string();
        // Each bad file goes through both write-all, which needs the camera, and show, which does
        // not.
        for (const char* command : {"write-all", "show"}) {
            RunResult r = command == std::string("show") ? Zrctl({"show", path})
                                                         : Zrctl({"-p", Link(), "write-all", path});
            EXPECT_EQ(r.exitCode, 3) << command << ' ' << c.file;
            // The message must open stderr, prefixed with the program name and the file's path.
            EXPECT_EQ(r.err.rfind("zrctl: " + path + ": " + c.message, 0), 0u)
                << command << ' ' << c.file << ": " << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
    // The camera's log must show no frame from the host: write-all refused each file before
    // sending.
    EXPECT_EQ(ReadFile(log).find("host>cam"), std::string::npos) << ReadFile(log);
}

TEST_F(ZrctlTest, SilentCameraIsACommunicationFailure) {
    ZrsimProcess camera(Link(), {"--ignore-enq", "1000"});
    RunResult r = Zrctl({"-p", Link(), "--json", "get", "flip"});
    EXPECT_EQ(r.exitCode, 1);
    // The whole of stderr is compared, so nothing but the time-out message may be printed.
    EXPECT_EQ(r.err, "zrctl: ERROR - Communication time out detected.\nCheck the connection.\n");
    // With --json, a failure that produced no values still leaves an empty JSON object on stdout.
    EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::object());
}

TEST_F(ZrctlTest, SetStopsAtTheFirstFailure) {
    fs::path log = Dir() / "wire.log";
    // Through the library, ZRSIM_DROP_FRAMES makes the first assignment, trigger_mode=1, fail;
    // ZRSIM_LOG records what reached the simulated camera.
    RunResult r = Zrctl({"-L", CLSERSIM_PATH, "set", "trigger_mode=1", "black_level=7"},
                        LibraryEnv({{"ZRSIM_DROP_FRAMES", "4"}, {"ZRSIM_LOG", log.string()}}));
    EXPECT_EQ(r.exitCode, 1);
    // Camera Link mode: a camera that does not acknowledge is a time-out,
    // though the purge before every frame stored "port not opened".
    EXPECT_EQ(r.err, "zrctl: ERROR - Communication time out detected.\nCheck the connection.\n"
                     "zrctl: stopped at trigger_mode\n");
    EXPECT_EQ(r.out, "");
    std::string wire = ReadFile(log);
    // The frame for trigger_mode=1 was tried, but no frame with black_level's write prefix
    // 01FF0117 followed: set stopped at the first failure.
    EXPECT_NE(wire.find("01FF0104010000"), std::string::npos) << wire;
    EXPECT_EQ(wire.find("01FF0117"), std::string::npos) << wire;
}

TEST_F(ZrctlTest, CameraLinkLibraryServesGetAndSet) {
    fs::path log = Dir() / "wire.log";
    // 300 = 0x012C, which the log shows as 012C and then 00 in the frame below.
    RunResult set = Zrctl({"-L", CLSERSIM_PATH, "set", "variable_shutter=300"},
                          LibraryEnv({{"ZRSIM_LOG", log.string()}}));
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(ReadFile(log).find("01FF0111012C00"), std::string::npos);

    RunResult get = Zrctl(
        {"-L", CLSERSIM_PATH, "get", "variable_shutter", "v_width", "info_enable"}, LibraryEnv());
    ASSERT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, "variable_shutter=2044  # 16362 us\nv_width=1024\ninfo_enable=0\n");
}

// Each case fails to open its channel and must exit 1 with the expected stderr and an empty
// stdout.
TEST_F(ZrctlTest, ChannelsThatDoNotOpenExitWith1) {
    struct Case {
        const char* what;
        Args args;
        bool library;
        std::map<std::string, std::string> env;
        std::string message;
    } cases[] = {
        {"missing library",
         {"-L", (Dir() / "nowhere.so").string(), "info"},
         true,
         {},
         "ERROR - Can not open communciation port.\nzrctl: cannot use "},
        {"board does not open",
         {"-L", CLSERSIM_PATH, "info"},
         true,
         {{"ZRSIM_SERIAL", "12"}},
         "zrctl: Board Open Error\n"},
        {"missing device",
         {"-p", (Dir() / "ttyUSB9").string(), "info"},
         false,
         {},
         "ERROR - Can not open communciation port.\nzrctl: " + (Dir() / "ttyUSB9").string() +
             " does not exist"},
        {"not a serial device",
         {"-p", "/dev/null", "info"},
         false,
         {},
         "ERROR - Can not open communciation port.\nzrctl: /dev/null is not a serial device"},
    };
    for (const Case& c : cases) {
        // Library cases get the short read wait of LibraryEnv together with their own variables;
        // device cases run with no extra environment.
        RunResult r = Zrctl(c.args, c.library ? LibraryEnv(c.env) : RunOptions{});
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

// As root, permissions are checked by running zrctl as an unprivileged user.
std::optional<uid_t> UnprivilegedUserIfRoot() {
    // Without root the current user is restricted already, so no change of user is needed.
    if (geteuid() != 0)
        return std::nullopt;
    const passwd* nobody = getpwnam("nobody");
    // Falls back to uid 65534 when the password database has no nobody entry.
    return nobody ? nobody->pw_uid : 65534;
}

// The test makes a pseudo-terminal whose slave zrctl may not open, then expects the error to name
// the group that owns the slave.
TEST_F(ZrctlTest, PermissionDeniedNamesTheDevicesGroup) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string slave = ptsname(master);
    // As root the slave gets 0600 and zrctl runs as another user; otherwise 0000 keeps even its
    // owner out.
    ASSERT_EQ(chmod(slave.c_str(), geteuid() == 0 ? 0600 : 0000), 0);
    struct stat st {};
    ASSERT_EQ(stat(slave.c_str(), &st), 0);
    // The group's name comes from the group database, or the numeric gid when there is no entry
    // for it.
    std::string group =
        getgrgid(st.st_gid) ? getgrgid(st.st_gid)->gr_name : std::to_string(st.st_gid);

    RunOptions options;
    options.runAsUser = UnprivilegedUserIfRoot();
    RunResult r = Zrctl({"-p", slave, "get", "flip"}, options);
    // The master stays open until zrctl has run, so the slave device exists throughout the run.
    close(master);

    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("ERROR - Can not open communciation port.\nzrctl: no permission to open " +
                         slave + ": the device belongs to group \"" + group + "\""),
              std::string::npos)
        << r.err;
}

// An unwritable folder is found before the camera is read.
TEST_F(ZrctlTest, UnwritableFolderIsFoundBeforeTheCameraIsRead) {
    fs::path file = Dir() / "settings.zr";
    WriteFile(file, "old contents");
    RunOptions options;
    options.runAsUser = UnprivilegedUserIfRoot();
    // Read and search rights only: no entry can be created or renamed in the directory.
    fs::permissions(Dir(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec);
    if (options.runAsUser) {
        // As root, zrctl runs as another user, so the file is made writable for that user; only
        // the directory can then stop the save.
        ASSERT_EQ(chmod(file.c_str(), 0666),
                  0); // writable in place: only the directory stops the save
    }

    // --sim with --progress: if the camera were read, the progress would print Uploading lines on
    // stderr.
    RunResult r = Zrctl({"--sim", "--progress", "read-all", "-o", file.string()}, options);

    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("zrctl: " + file.string() + ": cannot save: "), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Uploading"), std::string::npos) << r.err; // nothing read
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(file), "old contents");
    // The directory still holds only settings.zr, with no new or temporary file left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 1);
}

// Saving: the one save routine of the core, as zrctl uses it.
TEST_F(ZrctlTest, ReadAllSavesOnlyWhereASaveCanWork) {
    // Every kind of target read-all might be pointed at: a FIFO, a directory, a character device
    // and a symlink to a regular file.
    ASSERT_EQ(mkfifo((Dir() / "fifo").c_str(), 0600), 0);
    fs::create_directory(Dir() / "folder");
    fs::create_directory(Dir() / "real");
    WriteFile(Dir() / "real" / "kept.zr", "old");
    ASSERT_EQ(chmod((Dir() / "real" / "kept.zr").c_str(), 0640), 0);
    fs::create_symlink("real/kept.zr", Dir() / "link.zr");
    // A device of the test's own, never a system one: a wrong save would replace it.
    bool device = mknod((Dir() / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    // mknod of a character device needs privileges; when it fails the device case is skipped and
    // the entry count below drops by one.
    struct Case {
        std::string target;
        int exitCode;
        std::string message;
    } cases[] = {
        {"", 2, "zrctl: -o needs a file name"},
        {(Dir() / "fifo").string(), 3, "is a FIFO"},
        {(Dir() / "folder").string(), 3, "is a directory"},
        {(Dir() / "device").string(), 3, "is a device"},
        {(Dir() / "link.zr").string(), 0, ""},
    };
    for (const Case& c : cases) {
        if (!device && c.target == (Dir() / "device").string())
            continue;
        RunResult r = Zrctl({"--sim", "read-all", "-o", c.target});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.target << ": " << r.err;
        if (c.exitCode != 0) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.target << ": " << r.err;
            EXPECT_EQ(r.out, "") << c.target;
        }
    }
    // None of the refused targets was replaced or removed.
    EXPECT_TRUE(fs::is_fifo(Dir() / "fifo"));
    EXPECT_TRUE(fs::is_empty(Dir() / "folder"));
    EXPECT_TRUE(fs::is_symlink(Dir() / "link.zr"));
    // The save went through the symlink: its target now holds a full 196-byte file and keeps its
    // 0640 mode, while link.zr itself stays a link.
    EXPECT_EQ(fs::file_size(Dir() / "real" / "kept.zr"), 196u);
    struct stat st {};
    ASSERT_EQ(stat((Dir() / "real" / "kept.zr").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (device) {
        EXPECT_TRUE(fs::is_character_file(Dir() / "device"));
    }
    // fifo, folder, real, link.zr and, when made, device: no file left behind by any save.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()),
              device ? 5 : 4);
    // real holds kept.zr alone: the save left no temporary file beside its target.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir() / "real"), fs::directory_iterator()), 1);
}

// A directory, an endless device or a FIFO without a writer is refused at
// once (the run's time limit would turn a hang into a kill).
TEST_F(ZrctlTest, FilesThatAreNoRegularFilesExitWith3) {
    ASSERT_EQ(mkfifo((Dir() / "fifo").c_str(), 0600), 0);
    RunOptions quick;
    // A hang would run into the 5-second limit, get killed and report exit -1, failing the check
    // for 3 instead of stalling the suite.
    quick.timeLimit = std::chrono::seconds(5);
    for (const std::string& path : {Dir().string(), std::string("/dev/zero"),
                                    std::string("/dev/urandom"), (Dir() / "fifo").string()}) {
        // Every path goes through both show and write-all; the message must open stderr.
        for (const Args& args : {Args{"show", path}, Args{"--sim", "write-all", path}}) {
            RunResult r = Zrctl(args, quick);
            EXPECT_EQ(r.exitCode, 3) << args[0] << ' ' << path << ": " << r.err;
            EXPECT_EQ(r.err.rfind("zrctl: " + path + ": cannot read: ", 0), 0u) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST_F(ZrctlTest, JsonOutputParses) {
    fs::path file = Dir() / "a.zr";
    // a.zr is written from the built-in simulator so that show has a file to report on.
    ASSERT_EQ(Zrctl({"--sim", "read-all", "-o", file.string()}).exitCode, 0);
    using Json = nlohmann::json;
    struct Case {
        Args args;
        std::function<void(const Json&)> check;
    } cases[] = {
        {{"params"},
         [](const Json& j) {
             // params lists 43 rows; index 5 is variable_shutter, 9 is left out of bulk writes, 42
             // cannot be read, 8 is counted in 1/1023.
             ASSERT_EQ(j.size(), 43u);
             EXPECT_EQ(j[5]["key"], "variable_shutter");
             EXPECT_EQ(j[5]["default"], 2044);
             EXPECT_EQ(j[12]["max"], 1024);
             EXPECT_EQ(j[9]["write_all"], false);
             EXPECT_EQ(j[42]["readable"], false);
             EXPECT_EQ(j[0]["labels"], (Json{{{"value", 0}, {"label", "OFF"}},
                                             {{"value", 1}, {"label", "FIXED"}}}));
             EXPECT_EQ(j[8]["unit"], "1/1023");
             EXPECT_NE(j[2]["description"], j[3]["description"]);
         }},
        {{"--sim", "get", "black_level", "v_width"},
         [](const Json& j) {
             EXPECT_EQ(j, (Json{{"black_level", {{"value", 128}, {"label", "0/1023"}}},
                                {"v_width", {{"value", 1024}}}}));
         }},
        {{"--sim", "get", "trigger_mode", "shutter_speed"},
         [](const Json& j) {
             EXPECT_EQ(j, (Json{{"trigger_mode", {{"value", 0}, {"label", "OFF"}}},
                                {"shutter_speed", {{"value", 0}, {"label", "OFF"}}}}));
         }},
        {{"--sim", "read-all"},
         [](const Json& j) {
             EXPECT_EQ(j.size(), 43u);
             EXPECT_EQ(j["h_width"]["value"], 1280);
         }},
        {{"show", file.string()},
         [](const Json& j) {
             // 44 members: the 43 rows plus the identity object.
             EXPECT_EQ(j.size(), 44u);
             EXPECT_EQ(j["variable_shutter"], (Json{{"value", 2044}, {"label", "16362 us"}}));
             EXPECT_EQ(
                 j["identity"],
                 (Json{{"model", "ZR-VT300DLC"}, {"serial", "1234567"}, {"version", "1.0.0.0"}}));
         }},
        {{"--sim", "info"},
         [](const Json& j) {
             EXPECT_EQ(j, (Json{{"vendor", "MORVALE"},
                                {"model", "ZR-VT300DLC"},
                                {"serial", "1234567"},
                                {"version", "1.0.0.0"}}));
         }},
        {{"--sim", "query", "01FF8117000000"},
         [](const Json& j) { EXPECT_EQ(j["reply"], "800000"); }},
        {{"--sim", "set", "flip=2"},
         [](const Json& j) {
             EXPECT_EQ(j, (Json{{"flip", {{"value", 2}, {"label", "V"}}}}));
         }},
    };
    for (const Case& c : cases) {
        Args args = c.args;
        // --json goes first, before any option and the subcommand.
        args.insert(args.begin(), "--json");
        RunResult r = Zrctl(args);
        // An ASSERT in the loop ends the whole test at the first failing case, before the
        // remaining ones run.
        ASSERT_EQ(r.exitCode, 0) << c.args.back() << ": " << r.err;
        SCOPED_TRACE(c.args.back());
        // An ASSERT inside a check lambda returns only from that lambda, not from the test.
        c.check(Json::parse(r.out));
    }
}

// With --json, stdout holds one JSON value also when the command failed:
// the error and its message, as stderr says it.
TEST_F(ZrctlTest, JsonSaysWhatFailedWhenNothingWasProduced) {
    // Each case fails, and stdout must still hold exactly one JSON object with a single error
    // member.
    const struct {
        Args args;
        int exit;
    } cases[] = {
        {{"--sim", "get", "no_such_key"}, 2},
        {{"-p", (Dir() / "missing-tty").string(), "info"}, 1},
        {{"--sim", "verify", (Dir() / "missing.zr").string()}, 3},
        {{"--no-such-option", "info"}, 2},
        {{"--all", "scan"}, 2},
    };
    for (const auto& c : cases) {
        Args args = c.args;
        args.insert(args.begin(), "--json");
        SCOPED_TRACE(c.args.front());
        RunResult r = Zrctl(args);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        const nlohmann::json json = nlohmann::json::parse(r.out);
        ASSERT_EQ(json.size(), 1u) << r.out;
        EXPECT_EQ(json["error"]["exit"], c.exit);
        // Example: stderr "zrctl: unknown key \"no_such_key\"\n" becomes the message unknown key
        // "no_such_key"; further lines are joined with \n.
        std::string said; // stderr without the program's name
        for (const std::string& line : zrtest::Lines(r.err))
            said +=
                (said.empty() ? "" : "\n") + (line.starts_with("zrctl: ") ? line.substr(7) : line);
        EXPECT_EQ(json["error"]["message"], said);
    }
    // Without --json the same misuse writes only the hint, to stderr, and nothing to stdout.
    RunResult r = Zrctl({"--all", "scan"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "zrctl: --all is an option of scan: zrctl scan --all\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(ZrctlTest, TraceShowsEveryByteWithTimeAndDirection) {
    RunResult r = Zrctl({"--sim", "--trace", "get", "black_level"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "black_level=128  # 0/1023\n");
    // The stamp matches hours, minutes and seconds with six digits after the point, then a space.
    std::string stamp = R"(\d\d:\d\d:\d\d\.\d{6} )";
    const char* expected[] = {
        "TX  05  <ENQ>",
        "RX  06  <ACK>",
        "TX  02 30 31 46 46 38 31 31 37 30 30 30 30 30 30 03 31 43  <STX>01FF8117000000<ETX>1C",
        "RX  38 30 30 30 30 30 03 44 32  800000<ETX>D2",
        "TX  06  <ACK>",
    };
    std::istringstream lines(r.err);
    std::string line;
    std::size_t next = 0;
    // The expected lines must occur in this order, but other lines may come between them.
    while (std::getline(lines, line) && next < std::size(expected)) {
        std::string text = expected[next];
        // A backslash is put before each < and >, $& standing for the character matched, before
        // the text becomes a pattern; the rest of the text is taken literally.
        std::string pattern = stamp + std::regex_replace(text, std::regex(R"([<>])"), R"(\$&)");
        if (std::regex_match(line, std::regex(pattern)))
            ++next;
    }
    // On failure names the first expected line not found; min keeps the index inside the array
    // when all of them matched.
    EXPECT_EQ(next, std::size(expected))
        << "missing: " << expected[std::min(next, std::size(expected) - 1)] << "\n"
        << r.err;
}

TEST_F(ZrctlTest, FactoryResetBringsBackTheFactoryValues) {
    ZrsimProcess camera(Link());
    ASSERT_EQ(Zrctl({"-p", Link(), "set", "black_level=5", "v_width=512"}).exitCode, 0);
    RunResult r = Zrctl({"-p", Link(), "factory-reset"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // factory-reset prints all 43 rows once it is done.
    EXPECT_EQ(CountLines(r.out), 43);
    EXPECT_NE(r.out.find("black_level=128  # 0/1023\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("factory_set=0\n"), std::string::npos) << r.out;
    // v_width, set to 512 above, is back at 1024.
    EXPECT_EQ(Zrctl({"-p", Link(), "get", "v_width"}).out, "v_width=1024\n");
}

TEST_F(ZrctlTest, InfoDecodesTheIdentification) {
    ZrsimProcess camera(Link(), {"--vendor", "ACME OPTICS", "--model", "ZR-VT300DLC-X", "--serial",
                                 "12X34567", "--firmware", "2103"});
    RunResult r = Zrctl({"-p", Link(), "info"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "vendor=ACME OPTICS\nmodel=ZR-VT300DLC-X\nserial=12X34567\nversion=2.1.0.3\n");
}

TEST_F(ZrctlTest, SendAndQueryPassRawTexts) {
    ZrsimProcess camera(Link());
    RunResult send = Zrctl({"-p", Link(), "send", "01FF0117050000"});
    ASSERT_EQ(send.exitCode, 0) << send.err;
    EXPECT_EQ(send.out, "");
    RunResult query = Zrctl({"-p", Link(), "query", "01FF8117000000"});
    ASSERT_EQ(query.exitCode, 0) << query.err;
    // The 050000 sent with the write prefix reads back unchanged through the read prefix.
    EXPECT_EQ(query.out, "050000\n");
}

// A file holding a value that cannot travel is refused before the first
// frame, even with --force; a factory-set row of 1 is sent as 0, so the write never wipes what
// it restores.
TEST_F(ZrctlTest, WriteAllSendsOnlyValuesThatArriveUnchanged) {
    fs::path log = Dir() / "wire.log";
    ZrsimProcess camera(Link(), {"--log", log.string()});
    fs::path saved = Dir() / "saved.zr";
    ASSERT_EQ(Zrctl({"-p", Link(), "read-all", "-o", saved.string()}).exitCode, 0);
    std::string file = ReadFile(saved);
    // Returns a copy of the saved file with value stored in row index as four bytes, lowest first;
    // -5 as uint32_t is 0xFFFFFFFB, stored as FB FF FF FF.
    auto withValue = [&](int index, uint32_t value) {
        std::string bytes = file;
        for (int i = 0; i < 4; ++i)
            bytes[24 + 4 * index + i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    struct Case {
        int index;
        uint32_t value;
        std::string message;
    } cases[] = {
        {8, 0x7FFFFFFF, "Black Level (row 8): the value 2147483647 cannot be sent"},
        {11, static_cast<uint32_t>(-5), "Virtual Start (row 11): the value -5 cannot be sent"},
    };
    // Frames of the read-all above are excluded: only log bytes added from here on are checked.
    std::size_t logBefore = ReadFile(log).size();
    for (const Case& c : cases) {
        fs::path bad = Dir() / "bad.zr";
        WriteFile(bad, withValue(c.index, c.value));
        RunResult r = Zrctl({"-p", Link(), "write-all", "--force", bad.string()});
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Neither file, though forced, put a single frame on the line.
    EXPECT_EQ(ReadFile(log).substr(logBefore).find("host>cam"), std::string::npos);

    fs::path busy = Dir() / "busy.zr";
    // Row 15 holds factory_set; this file sets it to 1.
    WriteFile(busy, withValue(15, 1));
    RunResult r = Zrctl({"-p", Link(), "write-all", busy.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(CountLines(r.out), 18);
    // The row is written as 0: the log holds the frame with 00 and none with 01.
    EXPECT_NE(r.out.find("factory_set=0\n"), std::string::npos) << r.out;
    std::string wire = ReadFile(log).substr(logBefore);
    EXPECT_NE(wire.find("01FF0145000000"), std::string::npos) << wire;
    EXPECT_EQ(wire.find("01FF0145010000"), std::string::npos) << wire;
}

// A file holding values outside their rows' ranges is refused before the
// first frame, naming each; --force sends it as the file holds it.
TEST_F(ZrctlTest, WriteAllRefusesValuesOutsideTheirRangesUnlessForced) {
    fs::path log = Dir() / "wire.log";
    ZrsimProcess camera(Link(), {"--log", log.string()});
    fs::path file = Dir() / "outside.zr";
    ASSERT_EQ(Zrctl({"edit", file.string(), "black_level=40"}).exitCode, 0);
    std::string bytes = ReadFile(file);
    // The bounds come from the parameter table, so the test follows any change to a row's range.
    const int above = g_ParamDefs[PI_BLACK_LEVEL].maximum + 1;
    const int below = g_ParamDefs[PI_H_WIDTH].minimum - 1;
    for (auto [index, value] : {std::pair{PI_BLACK_LEVEL, above}, std::pair{PI_H_WIDTH, below}})
        for (int i = 0; i < 4; ++i)
            bytes[24 + 4 * index + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    WriteFile(file, bytes);

    std::size_t logBefore = ReadFile(log).size();
    RunResult refused = Zrctl({"-p", Link(), "write-all", file.string()});
    EXPECT_EQ(refused.exitCode, 3) << refused.err;
    const auto range = [](int index) {
        return std::to_string(g_ParamDefs[index].minimum) + ".." +
               std::to_string(g_ParamDefs[index].maximum);
    };
    for (const std::string& line :
         {"zrctl: " + file.string() + ": black_level=" + std::to_string(above) + " is outside " +
              range(PI_BLACK_LEVEL) + "\n",
          "zrctl: " + file.string() + ": h_width=" + std::to_string(below) + " is outside " +
              range(PI_H_WIDTH) + "\n"})
        EXPECT_NE(refused.err.find(line), std::string::npos) << refused.err;
    // Each message carries the program name once, not twice.
    EXPECT_EQ(refused.err.find("zrctl: zrctl:"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(ReadFile(log).substr(logBefore).find("host>cam"), std::string::npos);

    // --force sends both values as the file holds them, and the camera keeps them.
    RunResult forced = Zrctl({"-p", Link(), "write-all", "--force", file.string()});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    RunResult held = Zrctl({"-p", Link(), "get", "black_level", "h_width"});
    // The value is followed by a space because a label follows black_level's number.
    EXPECT_EQ(held.out.rfind("black_level=" + std::to_string(above) + " ", 0), 0u) << held.out;
    EXPECT_NE(held.out.find("\nh_width=" + std::to_string(below) + "\n"), std::string::npos)
        << held.out;
}

// A read-only file is never replaced, even by root: the command refuses it
// before the camera is touched, and a factory reset is not started.
TEST_F(ZrctlTest, ReadOnlyFilesAreNeverReplaced) {
    fs::path log = Dir() / "wire.log";
    ZrsimProcess camera(Link(), {"--log", log.string()});
    // chmod 0444 applies even to root, as the test runs under its own user; none of the three
    // commands may change the file.
    const std::string file = (Dir() / "golden.zr").string();
    ASSERT_EQ(Zrctl({"edit", file, "black_level=40"}).exitCode, 0);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const std::string golden = ReadFile(file);
    const Args commands[] = {
        {"edit", file, "black_level=41"},
        {"-p", Link(), "read-all", "-o", file},
        {"-p", Link(), "factory-reset", "--backup", file},
    };
    for (const Args& args : commands) {
        // Only log bytes added by this command are checked for host frames.
        std::size_t logBefore = ReadFile(log).size();
        RunResult r = Zrctl(args);
        // args[2] is the subcommand for the first command; for the others it names the link.
        EXPECT_EQ(r.exitCode, 3) << args[2] << r.err;
        EXPECT_NE(r.err.find("zrctl: " + file + " is read-only\n"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(log).substr(logBefore).find("host>cam"), std::string::npos) << args[2];
        EXPECT_EQ(ReadFile(file), golden) << args[2];
    }
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    // golden.zr, the camera link and wire.log: no temporary file was left beside the read-only
    // one.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()),
              3); // + camera, log
}

// A camera that stays busy: zrctl waits ten seconds of the camera's time,
// says that it gave up, and still shows what it read back.
TEST_F(ZrctlTest, FactoryResetThatNeverFinishesSaysSo) {
    // With a million polls the camera never finishes the factory set within zrctl's wait.
    ZrsimProcess camera(Link(), {"--factory-polls", "1000000"});
    RunResult r = Zrctl({"-p", Link(), "--progress", "factory-reset"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("zrctl: The camera did not finish the factory set within 10 seconds."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Waiting for the camera to finish the factory set"), std::string::npos)
        << r.err;
    // After giving up, zrctl still prints all 43 rows, factory_set among them still at 1.
    EXPECT_EQ(CountLines(r.out), 43);
    EXPECT_NE(r.out.find("factory_set=1\n"), std::string::npos) << r.out;
}

// Ctrl+C or SIGTERM in the middle of a read at line speed: the exchange in
// progress ends cleanly, nothing is saved, and the next run finds the camera
// ready (no stray bytes, no time-outs).
TEST_F(ZrctlTest, InterruptFinishesTheExchangeAndSavesNothing) {
    struct Case {
        int signal;
        int exitCode;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const Case& c : cases) {
        // At 9600 baud the read is slow enough for the signal, sent once stderr shows the fifth
        // row's progress, to land mid-read.
        ZrsimProcess camera(Link(), {"--baud", "9600"});
        fs::path file = Dir() / "never.zr";
        RunOptions options;
        options.signalWhenErrContains = "[ 5/42]";
        options.signals = {c.signal};
        RunResult r = Zrctl({"-p", Link(), "--progress", "read-all", "-o", file.string()}, options);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find("zrctl: stopped by signal " + std::to_string(c.signal)),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("[42/42]"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(file));
        // Only the camera's link is left: neither the file nor any temporary was created.
        EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()),
                  1); // the link

        // A run right after must find the camera ready, with empty stderr and default values.
        RunResult next = Zrctl({"-p", Link(), "get", "black_level", "v_width"});
        EXPECT_EQ(next.exitCode, 0) << next.err;
        EXPECT_EQ(next.err, "");
        EXPECT_EQ(next.out, "black_level=128  # 0/1023\nv_width=1024\n");
    }
}

// A second Ctrl+C does not wait for the exchange: against a camera that
// never answers, the first would let the handshake run out its attempts.
TEST_F(ZrctlTest, SecondInterruptEndsAtOnce) {
    ZrsimProcess camera(Link(), {"--ignore-enq", "1000"});
    RunOptions options;
    // The trace writes <ENQ> to stderr with the first handshake; the two SIGINTs follow it about
    // 50 ms apart.
    options.signalWhenErrContains = "<ENQ>";
    options.signals = {SIGINT, SIGINT};
    RunResult r = Zrctl({"-p", Link(), "--trace", "get", "flip"}, options);
    // Exit 130 and no time-out message: the second SIGINT ended the run before the handshake gave
    // up.
    EXPECT_EQ(r.exitCode, 130);
    EXPECT_EQ(r.err.find("ERROR - Communication time out"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// Once the factory set is written the camera resets whatever zrctl does:
// Ctrl+C says how to find out when it is done, a second one that it may not be.
TEST_F(ZrctlTest, InterruptedFactoryResetSaysTheCameraGoesOn) {
    // One SIGINT gets advice on how to check, two get the warning; each case compares only the end
    // of stderr.
    struct Case {
        std::vector<int> signals;
        std::string last; // the last line on stderr
    } cases[] = {
        {{SIGINT},
         "zrctl: the factory reset is already running in the camera and ends by itself; check "
         "with: zrctl -p " +
             Link() + " get factory_set (0 when done)\n"},
        {{SIGINT, SIGINT}, "zrctl: stopped at once; the camera may still be resetting\n"},
    };
    for (const Case& c : cases) {
        ZrsimProcess camera(Link(), {"--factory-polls", "1000000"});
        RunOptions options;
        options.signalWhenErrContains = "Waiting for the camera";
        options.signals = c.signals;
        RunResult r = Zrctl({"-p", Link(), "--progress", "factory-reset"}, options);
        EXPECT_EQ(r.exitCode, 130) << r.err;
        // Without this, a shorter stderr would make substr's start position wrap around and throw.
        ASSERT_GE(r.err.size(), c.last.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - c.last.size()), c.last) << r.err;
        EXPECT_EQ(r.out, "");
        RunResult busy = Zrctl({"-p", Link(), "get", "factory_set"});
        // The camera keeps resetting after zrctl ended, so factory_set still reads 1.
        EXPECT_EQ(busy.out, "factory_set=1\n") << busy.err;
    }
}

// The text send and query put on the line: hex digits, upper-cased, or with
// --raw exactly as typed.
TEST_F(ZrctlTest, SendAndQueryUpperCaseTheirTextUnlessRaw) {
    fs::path log = Dir() / "wire.log";
    struct Case {
        Args args;
        std::string onWire;
    } cases[] = {
        {{"query", "01ff8117000000"}, "01FF8117000000"},
        {{"send", "01ff0117800000"}, "01FF0117800000"},
        {{"send", "--raw", "01ff0151000000"}, "01ff0151000000"},
    };
    for (const Case& c : cases) {
        Args args{"-L", CLSERSIM_PATH};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Only the part of the log written by this run is searched; the runs' exit codes are not
        // checked.
        std::size_t before = ReadFile(log).size();
        Zrctl(args, LibraryEnv({{"ZRSIM_LOG", log.string()}}));
        std::string wire = ReadFile(log).substr(before);
        EXPECT_NE(wire.find("<STX>" + c.onWire + "<ETX>"), std::string::npos) << wire;
    }
    // A lower-case query works and returns the reply without --raw.
    RunResult reply = Zrctl({"-L", CLSERSIM_PATH, "query", "01ff8117000000"}, LibraryEnv());
    EXPECT_EQ(reply.exitCode, 0) << reply.err;
    EXPECT_EQ(reply.out, "800000\n");
}

// A bulk write that ends early says how far it got, also with --quiet: the
// camera holds part of the file now.
TEST_F(ZrctlTest, WriteAllThatStopsPartWaySaysHowFar) {
    fs::path file = Dir() / "golden.zr";
    ASSERT_EQ(Zrctl({"edit", file.string(), "flip=1"}).exitCode, 0);
    // With ZRSIM_DROP_FRAMES 100 the first row already fails; --quiet does not hide how far the
    // write got.
    RunResult failed = Zrctl({"-L", CLSERSIM_PATH, "-q", "write-all", file.string()},
                             LibraryEnv({{"ZRSIM_DROP_FRAMES", "100"}}));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err, "zrctl: ERROR - Communication time out detected.\nCheck the "
                          "connection.\nzrctl: write-all stopped at trigger_mode (row 1 of 18): 0 "
                          "rows reached the camera\n");

    // Stopped in the middle: the row named is the one after those counted.
    ZrsimProcess camera(Link(), {"--baud", "9600"});
    RunOptions options;
    options.signalWhenErrContains = "[ 5/18]";
    options.signals = {SIGINT};
    // The SIGINT comes once stderr shows the progress of row 5 of 18.
    RunResult stopped = Zrctl({"-p", Link(), "--progress", "write-all", file.string()}, options);
    EXPECT_EQ(stopped.exitCode, 130);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(stopped.err, m,
                                  std::regex(R"(zrctl: write-all stopped at (\w+) \(row (\d+) of )"
                                             R"(18\): (\d+) rows reached the camera\n)")))
        << stopped.err;
    // The first rows of a bulk write; Ctrl+C came after the fifth had started.
    const std::vector<std::string> rows{"trigger_mode", "shutter_speed",    "analog_gain",
                                        "digital_gain", "trigger_polarity", "variable_shutter",
                                        "binning",      "data_bit"};
    // reached counts rows done; the named row is the next, counted from 1: reached 5 gives row 6,
    // which is rows[5], variable_shutter.
    int reached = std::stoi(m[3]);
    EXPECT_EQ(std::stoi(m[2]), reached + 1);
    // Bounded so rows[reached] stays inside the eight names listed.
    ASSERT_TRUE(reached >= 5 && reached < 8) << reached;
    EXPECT_EQ(m[1], rows[static_cast<std::size_t>(reached)]);
}

TEST_F(ZrctlTest, ValuesAreSetByTheirButtonsCaption) {
    ZrsimProcess camera(Link());
    // Values may be given by caption, hv in lower case included.
    RunResult set =
        Zrctl({"-p", Link(), "set", "trigger_mode=FIXED", "shutter_speed=1/1000", "flip=hv"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // trigger_mode=FIXED reached the camera as 1, read back as 010000.
    EXPECT_EQ(Zrctl({"-p", Link(), "query", "01FF8104000000"}).out, "010000\n");
    EXPECT_EQ(Zrctl({"-p", Link(), "get", "trigger_mode", "shutter_speed", "flip"}).out,
              "trigger_mode=1  # FIXED\nshutter_speed=4  # 1/1000\nflip=3  # HV\n");
}

TEST_F(ZrctlTest, EditMakesAndChangesFilesWithoutACamera) {
    fs::path file = Dir() / "golden.zr";
    RunResult made = Zrctl({"edit", file.string(), "black_level=40", "trigger_mode=FIXED"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // edit needs no camera: it creates the file with defaults and prints only the rows it set.
    EXPECT_EQ(made.out, "black_level=40  # -88/1023\ntrigger_mode=1  # FIXED\n");
    RunResult shown = Zrctl({"show", file.string()});
    EXPECT_NE(shown.out.find("black_level=40  #"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("variable_shutter=2044  #"), std::string::npos)
        << shown.out; // the defaults

    // A later edit changes one row and keeps the rows set earlier.
    ASSERT_EQ(Zrctl({"edit", file.string(), "flip=2"}).exitCode, 0);
    std::string before = ReadFile(file);
    EXPECT_NE(Zrctl({"show", file.string()}).out.find("black_level=40  #"),
              std::string::npos); // kept

    // A refused assignment leaves the file as it was, even after good ones.
    RunResult refused = Zrctl({"edit", file.string(), "v_width=5", "h_start=0"});
    // Exit 2 and the file is unchanged byte for byte: no assignment was applied.
    EXPECT_EQ(refused.exitCode, 2) << refused.err;
    EXPECT_EQ(ReadFile(file), before);

    WriteFile(Dir() / "other.zr", "not a settings file");
    RunResult notZr = Zrctl({"edit", (Dir() / "other.zr").string(), "flip=1"});
    // A file that is not a settings file is refused with exit 3 and left as it was.
    EXPECT_EQ(notZr.exitCode, 3) << notZr.err;
    EXPECT_EQ(ReadFile(Dir() / "other.zr"), "not a settings file");
}

TEST_F(ZrctlTest, DiffAndVerifyCompareTheSettingsOfABulkWrite) {
    fs::path a = Dir() / "a.zr";
    fs::path b = Dir() / "b.zr";
    ASSERT_EQ(Zrctl({"edit", a.string(), "black_level=40"}).exitCode, 0);
    // adjust_gain and the identification rows are not settings a bulk write sends.
    ASSERT_EQ(Zrctl({"edit", b.string(), "black_level=40", "adjust_gain=3", "info_00=7"}).exitCode,
              0);
    ZrsimProcess camera(Link());
    ASSERT_EQ(Zrctl({"-p", Link(), "write-all", a.string()}).exitCode, 0);
    // The camera now differs from a.zr only in flip.
    ASSERT_EQ(Zrctl({"-p", Link(), "set", "flip=1"}).exitCode, 0);

    struct Case {
        Args args;
        int exitCode;
        std::string out;
    } cases[] = {
        {{"diff", a.string(), b.string()}, 0, ""},
        {{"diff", a.string(), (Dir() / "missing.zr").string()}, 3, ""},
        {{"-p", Link(), "verify", b.string()}, 4, "flip: file=0 (OFF)  camera=1 (H)\n"},
        {{"-p", Link(), "verify", (Dir() / "missing.zr").string()}, 3, ""},
    };
    for (const Case& c : cases) {
        RunResult r = Zrctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
    }

    ASSERT_EQ(Zrctl({"edit", b.string(), "flip=H", "trigger_mode=1"}).exitCode, 0);
    RunResult diff = Zrctl({"--json", "diff", a.string(), b.string()});
    EXPECT_EQ(diff.exitCode, 4);
    // Differences are listed with both values, trigger_mode before flip.
    EXPECT_EQ(nlohmann::json::parse(diff.out),
              (nlohmann::json{{"equal", false},
                              {"differences",
                               {{{"key", "trigger_mode"}, {"a", 0}, {"b", 1}},
                                {{"key", "flip"}, {"a", 0}, {"b", 1}}}}}));
    // --quiet still prints the differences on stdout.
    RunResult verify = Zrctl({"-p", Link(), "--quiet", "verify", a.string()});
    EXPECT_EQ(verify.exitCode, 4);
    EXPECT_EQ(verify.out, "flip: file=0 (OFF)  camera=1 (H)\n");
    ASSERT_EQ(Zrctl({"-p", Link(), "set", "flip=0"}).exitCode, 0);
    verify = Zrctl({"-p", Link(), "verify", a.string()});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    EXPECT_EQ(verify.out, "");
}

TEST_F(ZrctlTest, ProgressAndTraceGoWhereTheyAreAsked) {
    fs::path log = Dir() / "trace.log";
    // With --log the trace goes to the file and not to stderr, while the progress stays on stderr.
    RunResult logged = Zrctl({"--sim", "--progress", "--log", log.string(), "read-all"});
    ASSERT_EQ(logged.exitCode, 0) << logged.err;
    EXPECT_NE(logged.err.find("[42/42] info_enable"), std::string::npos) << logged.err;
    EXPECT_EQ(logged.err.find("<ENQ>"), std::string::npos) << logged.err;
    std::string trace = ReadFile(log);
    EXPECT_NE(trace.find("TX  02 30 31 46 46 38 31 31 37 30 30 30 30 30 30 03 31 43  "
                         "<STX>01FF8117000000<ETX>1C"),
              std::string::npos);
    // The trace file holds no progress lines.
    EXPECT_EQ(trace.find("[42/42]"), std::string::npos);

    // Progress on a terminal, rewritten in place; a script's captured stderr
    // holds errors only; --quiet wins over everything.
    struct Case {
        Args options;
        bool onTerminal;
        std::string err; // its start
    } cases[] = {
        {{}, true, "\r\033[K[ 1/42] trigger_mode: "},
        {{}, false, ""},
        {{"-q"}, true, ""},
        {{"-q", "--progress"}, false, ""},
    };
    for (const Case& c : cases) {
        Args args = c.options;
        args.insert(args.end(), {"--sim", "read-all"});
        RunOptions options;
        // With errOnTerminal, Run gives zrctl a pseudo-terminal as stderr instead of a pipe.
        options.errOnTerminal = c.onTerminal;
        RunResult r = Zrctl(args, options);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(CountLines(r.out), 43);
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "") << c.onTerminal;
        } else {
            EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        }
    }

    // A log that cannot be written is found before the camera is reached.
    fs::path camLog = Dir() / "wire.log";
    ZrsimProcess camera(Link(), {"--log", camLog.string()});
    RunResult unwritable =
        Zrctl({"-p", Link(), "--log", (Dir() / "no/such/dir.log").string(), "set", "flip=1"});
    EXPECT_EQ(unwritable.exitCode, 3);
    EXPECT_NE(unwritable.err.find("cannot write the log"), std::string::npos) << unwritable.err;
    EXPECT_EQ(ReadFile(camLog).find("host>cam"), std::string::npos);
}

TEST_F(ZrctlTest, EnvironmentNamesTheCameraWhenOptionsDoNot) {
    ZrsimProcess camera(Link());
    struct Case {
        const char* what;
        Args args;
        std::map<std::string, std::string> env;
        int exitCode;
        std::string err;
    } cases[] = {
        {"port from the environment",
         {"get", "v_width"},
         {{"ZRCTL_PORT", Link()}, {"ZRCTL_BAUD", "115200"}},
         0,
         ""},
        {"-p wins", {"-p", Link(), "get", "v_width"}, {{"ZRCTL_PORT", "/nonexistent/tty"}}, 0, ""},
        {"-b wins",
         {"-b", "9600", "get", "v_width"},
         {{"ZRCTL_PORT", Link()}, {"ZRCTL_BAUD", "300"}},
         0,
         ""},
        {"bad baud",
         {"get", "v_width"},
         {{"ZRCTL_PORT", Link()}, {"ZRCTL_BAUD", "300"}},
         2,
         "ZRCTL_BAUD=300"},
        {"not for a library",
         {"-L", CLSERSIM_PATH, "get", "v_width"},
         {{"ZRCTL_BAUD", "300"}, {"ZRSIM_READ_WAIT", "0"}},
         0,
         ""},
        {"no camera at all", {"get", "v_width"}, {{"ZRCTL_BAUD", "9600"}}, 2, "get needs a camera"},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.env = c.env;
        RunResult r = Zrctl(c.args, options);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err;
        // find of an empty string returns 0, so this check always passes for cases that expect no
        // stderr text.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(r.out, "v_width=1024\n") << c.what;
        }
    }
}

// A camera whose black level and flip do not take what is written: the
// read-back names them with both values and exits 4; a communication failure
// during the read-back stays 1.
TEST_F(ZrctlTest, VerifyAfterWritingNamesTheRowsThatDidNotTake) {
    fs::path golden = Dir() / "golden.zr";
    ASSERT_EQ(Zrctl({"edit", golden.string(), "black_level=40", "flip=1", "h_width=640"}).exitCode,
              0);
    // A row can be held by name or by row number; 18 names flip, the second row listed in
    // notTaken.
    ZrsimProcess camera(Link(), {"--stuck", "black_level", "--stuck", "18"});
    const std::string notTaken =
        "black_level: sent=40 (-88/1023)  camera=128 (0/1023)\nflip: sent=1 (H)  camera=0 (OFF)\n";
    struct Case {
        Args args;
        int exitCode;
        std::string out;
    } cases[] = {
        {{"write-all", golden.string(), "--verify"}, 4, notTaken},
        {{"--quiet", "set", "--verify", "h_width=320", "black_level=41", "black_level=40"},
         4,
         "black_level: sent=40 (-88/1023)  camera=128 (0/1023)\n"},
        {{"set", "--verify", "h_width=320", "flip=0"}, 0, ""},
        {{"set", "h_width=320"}, 0, "h_width=320\n"}, // without --verify: the values written
    };
    for (const Case& c : cases) {
        Args args{"-p", Link()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = Zrctl(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1];
    }
    // The rows that took have taken.
    EXPECT_EQ(Zrctl({"-p", Link(), "get", "h_width"}).out, "h_width=320\n");
}

TEST_F(ZrctlTest, ReadBackThatFailsIsACommunicationFailure) {
    ZrsimProcess camera(
        Link(), {"--corrupt-replies", "20"}); // a write has no reply: only the read-back fails
    // The set is sent, and reading it back fails on the corrupted reply.
    RunResult r = Zrctl({"-p", Link(), "set", "--verify", "black_level=40"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("ERROR - "), std::string::npos) << r.err;
    // zrctl names the row at which the read-back stopped.
    EXPECT_NE(r.err.find("zrctl: the read-back stopped at black_level"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(ZrctlTest, FactoryResetBacksUpTheSettingsFirst) {
    ZrsimProcess camera(Link());
    ASSERT_EQ(Zrctl({"-p", Link(), "set", "black_level=5", "v_width=512"}).exitCode, 0);
    fs::path backup = Dir() / "before.zr";
    // The backup is written before the reset, so it holds 5 and 512 while the camera returns to
    // 128.
    RunResult r = Zrctl({"-p", Link(), "-q", "factory-reset", "--backup", backup.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("black_level=128  # 0/1023\n"), std::string::npos) << r.out;
    RunResult saved = Zrctl({"show", backup.string()});
    EXPECT_NE(saved.out.find("black_level=5  # -123/1023\n"), std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find("v_width=512\n"), std::string::npos) << saved.out;
    // The backup undoes the reset.
    ASSERT_EQ(Zrctl({"-p", Link(), "write-all", "--verify", backup.string()}).exitCode, 0);
    EXPECT_EQ(Zrctl({"-p", Link(), "get", "v_width"}).out, "v_width=512\n");
}

// No reset without a backup: neither when the camera cannot be read nor when
// the file cannot be saved.
TEST_F(ZrctlTest, FactoryResetWithoutItsBackupIsNotStarted) {
    struct Case {
        const char* what;
        Args simOptions;
        std::string backup;
        int exitCode;
        std::string message;
    } cases[] = {
        {"camera not read",
         {"--corrupt-replies", "20"},
         (Dir() / "before.zr").string(),
         1,
         "zrctl: the settings could not be read for the backup; no factory set was started"},
        {"folder missing",
         {},
         (Dir() / "missing" / "before.zr").string(),
         3,
         "zrctl: " + (Dir() / "missing" / "before.zr").string() + ": cannot save: "},
        {"a folder in the way",
         {},
         Dir().string(),
         3,
         "zrctl: " + Dir().string() + ": cannot save: "},
    };
    // Each case must leave no backup file and no factory-set frame 01FF0145010000 in the log.
    for (const Case& c : cases) {
        fs::path log = Dir() / "wire.log";
        // The log is removed so only this case's frames are searched.
        fs::remove(log);
        Args options = c.simOptions;
        options.insert(options.end(), {"--log", log.string()});
        ZrsimProcess camera(Link(), options);
        // The write succeeds even with corrupted replies; the backup's read then fails in the
        // first case.
        ASSERT_EQ(Zrctl({"-p", Link(), "set", "black_level=5"}).exitCode, 0);
        RunResult r = Zrctl({"-p", Link(), "factory-reset", "--backup", c.backup});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(fs::exists(Dir() / "before.zr")) << c.what;
        EXPECT_EQ(ReadFile(log).find("01FF0145010000"), std::string::npos) << c.what;
        // The simulator is stopped before the next case starts another one on the same link.
        camera.Stop();
    }
}

// A line rehearses with its camera's dump: zrsim starts with the file's values
// (identity included) and leaves its own behind when it ends.
TEST_F(ZrctlTest, ZrsimStartsFromADumpAndSavesItsSettingsAtExit) {
    fs::path dump = Dir() / "dump.zr";
    {
        // The inner scope ends this simulator before the rehearsal starts on the same link.
        ZrsimProcess real(Link(), {"--model", "LINE-7", "--serial", "7654321"});
        ASSERT_EQ(Zrctl({"-p", Link(), "set", "black_level=40", "flip=2"}).exitCode, 0);
        ASSERT_EQ(Zrctl({"-p", Link(), "read-all", "-o", dump.string()}).exitCode, 0);
    }
    fs::path after = Dir() / "after.zr";
    ZrsimProcess rehearsal(Link(), {"--load", dump.string(), "--save", after.string()});
    EXPECT_EQ(Zrctl({"-p", Link(), "get", "black_level", "flip"}).out,
              "black_level=40  # -88/1023\nflip=2  # V\n");
    EXPECT_NE(Zrctl({"-p", Link(), "info"}).out.find("model=LINE-7\nserial=7654321\n"),
              std::string::npos);
    ASSERT_EQ(Zrctl({"-p", Link(), "set", "h_width=640"}).exitCode, 0);
    // The save happens only when the simulator ends, so after.zr does not exist yet.
    EXPECT_FALSE(fs::exists(after));
    // Stop returns the simulator's exit code; 0 here, with after.zr written.
    EXPECT_EQ(rehearsal.Stop(), 0);
    RunResult diff = Zrctl({"diff", dump.string(), after.string()});
    EXPECT_EQ(diff.exitCode, 4);
    // Only h_width, set during the rehearsal, differs from the dump.
    EXPECT_EQ(diff.out, "h_width: a=1280  b=640\n");

    // A file made without a camera carries no identity: the simulator keeps its own.
    fs::path made = Dir() / "made.zr";
    ASSERT_EQ(Zrctl({"edit", made.string(), "black_level=9"}).exitCode, 0);
    ZrsimProcess fromEdit(Link(), {"--load", made.string()});
    // The simulator reports its default identity, since the edited file carries none.
    EXPECT_EQ(Zrctl({"-p", Link(), "info"}).out,
              "vendor=MORVALE\nmodel=ZR-VT300DLC\nserial=1234567\nversion=1.0.0.0\n");
}

TEST_F(ZrctlTest, ZrsimRefusesFilesItCannotUseAtStart) {
    WriteFile(Dir() / "other.zr", "\x17ZR-Q40 DATA VERSION1.00" + std::string(172, '\0'));
    struct Case {
        Args args;
        std::string message;
    } cases[] = {
        {{"--load", (Dir() / "missing.zr").string()}, "zrsim: cannot read "},
        {{"--load", (Dir() / "other.zr").string()}, "is not a ZR-VT300DLC settings file"},
        {{"--save", (Dir() / "no" / "x.zr").string()}, "zrsim: cannot save "},
        {{"--stuck", "reserved"}, "no camera setting \"reserved\""},
        {{"--stuck", "blacklevel"}, "no camera setting \"blacklevel\""},
    };
    for (const Case& c : cases) {
        // zrsim runs directly, without a camera link; each bad start must exit nonzero with an
        // empty stdout.
        RunResult r = clitest::Run(ZRSIM_PATH, c.args);
        EXPECT_NE(r.exitCode, 0) << c.args[1];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args[1];
    }
}

// Through the Camera Link library: ZRSIM_LOAD and ZRSIM_SAVE naming the same
// file carry the camera from one zrctl run to the next.
TEST_F(ZrctlTest, CameraLinkLibraryLoadsAndSavesItsSettings) {
    // black_level comes from the edited file, h_width from the first run, which saved its state on
    // the way out.
    fs::path state = Dir() / "state.zr";
    ASSERT_EQ(Zrctl({"edit", state.string(), "black_level=40"}).exitCode, 0);
    RunOptions env = LibraryEnv({{"ZRSIM_LOAD", state.string()}, {"ZRSIM_SAVE", state.string()}});
    ASSERT_EQ(Zrctl({"-L", CLSERSIM_PATH, "set", "h_width=640"}, env).exitCode, 0);
    RunResult get = Zrctl({"-L", CLSERSIM_PATH, "get", "black_level", "h_width"}, env);
    EXPECT_EQ(get.out, "black_level=40  # -88/1023\nh_width=640\n") << get.err;

    RunResult bad = Zrctl({"-L", CLSERSIM_PATH, "get", "flip"},
                          LibraryEnv({{"ZRSIM_LOAD", (Dir() / "missing.zr").string()}}));
    EXPECT_EQ(bad.exitCode, 1);
    // A ZRSIM_LOAD file that cannot be read makes the run exit 1.
    EXPECT_NE(bad.err.find("clsersim: ZRSIM_LOAD: cannot read "), std::string::npos) << bad.err;
}

// After the serial devices, one line for each port of each board library in
// the folders of CLSERIALPATH, and one for a library of the other width.
TEST_F(ZrctlTest, PortsListEveryPortOfTheBoardsAfterTheSerialDevices) {
    fs::create_symlink(CLSERSIM_PATH, Dir() / "clserserial.so");
    fs::create_symlink(CLSERSIM_SINGLE_PATH, Dir() / "libclsersingle.so");
    // The literal is split because in "\x7fELF" the E would be read as another hex digit of the
    // escape.
    std::string otherWidth = "\x7f"
                             "ELF";
    // ELF class byte: 1 marks 32-bit, 2 marks 64-bit, so this header claims the width this build
    // does not have; 60 zero bytes pad it out.
    otherWidth += sizeof(void*) == 8 ? '\1' : '\2';
    WriteFile(Dir() / "clserwide.so", otherWidth + std::string(60, '\0'));
    RunOptions env;
    env.env = {{"CLSERIALPATH", Dir().string()}};

    RunResult text = Zrctl({"ports"}, env);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::string dir = Dir().string();
    // Two ports of the simulator library, the other-width file without a port, then the
    // single-port library with no maker or port name.
    const std::string boards = "cl " + dir + "/clserserial.so 0 zrsim SIM-0\n" + "cl " + dir +
                               "/clserserial.so 1 zrsim SIM-1\n" + "cl " + dir +
                               "/clserwide.so - other-width\n" + "cl " + dir +
                               "/libclsersingle.so 0 - -\n";
    ASSERT_GE(text.out.size(), boards.size());
    EXPECT_EQ(text.out.substr(text.out.size() - boards.size()), boards) << text.out;
    // The first "cl " line opens the board block, so no board line appears before the serial
    // devices.
    EXPECT_EQ(text.out.find("cl "), text.out.size() - boards.size()) << "serial devices first";

    RunResult json = Zrctl({"--json", "ports"}, env);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    using Json = nlohmann::json;
    const Json j = Json::parse(json.out);
    EXPECT_TRUE(j["serial"].is_array());
    ASSERT_EQ(j["camera_link"].size(), 4u);
    // width is the pointer size in bits: 64 on a 64-bit build, 32 otherwise.
    EXPECT_EQ(j["camera_link"][1], (Json{{"library", dir + "/clserserial.so"},
                                         {"width", sizeof(void*) * 8},
                                         {"cl_port", 1},
                                         {"maker", "zrsim"},
                                         {"port_name", "SIM-1"}}));
    EXPECT_EQ(j["camera_link"][2]["cl_port"], nullptr);
    EXPECT_NE(j["camera_link"][2]["width"], j["camera_link"][1]["width"]);
    EXPECT_EQ(j["camera_link"][3]["maker"], nullptr);
    EXPECT_EQ(j["camera_link"][3]["port_name"], nullptr);
}

// -L finds a bare name in the libraries' folders; --cl-port picks the
// board's port, and a port another program holds is named as in use.
TEST_F(ZrctlTest, BoardPortIsChosenAndAPortInUseIsNamed) {
    fs::create_symlink(CLSERSIM_PATH, Dir() / "clserserial.so");
    RunOptions env = LibraryEnv({{"CLSERIALPATH", Dir().string()}});
    // The bare name is found through CLSERIALPATH; port 1 answers with serial 1000002.
    RunResult second = Zrctl({"-L", "clserserial.so", "--cl-port", "1", "info"}, env);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("serial=1000002\n"), std::string::npos) << second.out;

    // This process holds port 0 of the board, as another program would.
    void* board = dlopen(CLSERSIM_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(board, nullptr) << dlerror();
    // close here is the library's clSerialClose; inside this test it hides the system close.
    auto init = reinterpret_cast<int (*)(unsigned, void**)>(dlsym(board, "clSerialInit"));
    auto close = reinterpret_cast<void (*)(void*)>(dlsym(board, "clSerialClose"));
    void* held = nullptr;
    // clSerialInit on port 0 holds that port for this process until close(held).
    ASSERT_EQ(init(0, &held), 0);
    const std::string library = (Dir() / "clserserial.so").string();
    RunResult busy = Zrctl({"-L", "clserserial.so", "info"}, env);
    EXPECT_EQ(busy.exitCode, 1);
    // Without --cl-port zrctl opens port 0 and names it in use; port 1 still works.
    EXPECT_EQ(busy.err, "zrctl: Board Open Error\nport 0 of " + library + " is in use\n");
    EXPECT_EQ(Zrctl({"-L", "clserserial.so", "--cl-port", "1", "info"}, env).exitCode, 0);
    close(held);
    dlclose(board);
    // Once the port is released, port 0 opens again.
    EXPECT_EQ(Zrctl({"-L", "clserserial.so", "info"}, env).exitCode, 0);
}

TEST(Programs, PrintTheirVersionAndPlatform) {
    // Adjacent literals join at compile time: a space, the version, then the platform in
    // parentheses.
    std::string version = " " ZR_VERSION " (" ZR_BUILD_PLATFORM ")\n";
    struct Case {
        std::string program;
        Args args;
        std::string out;
    } cases[] = {
        {ZRCTL_PATH, {"--version"}, "zrctl" + version},
        {ZRCTL_PATH, {"--sim", "--version"}, "zrctl" + version},
        {ZRSIM_PATH, {"--version"}, "zrsim" + version},
#ifdef ZR_GUI_PATH
        {ZR_GUI_PATH, {"--version"}, "zr-vt300dlc" + version},
#endif
    };
    for (const Case& c : cases) {
        RunResult r = clitest::Run(c.program, c.args);
        EXPECT_EQ(r.exitCode, 0) << c.program << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.program;
    }
}

#ifdef ZR_GUI_PATH
TEST(Programs, DesktopProgramAnswersHelpAndVersionWithoutADisplay) {
    RunOptions noDisplay;
    // DISPLAY names a display that is never opened here; --version and --help must still exit 0.
    noDisplay.env = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4711"}, {"WAYLAND_DISPLAY", ""}};
    for (const char* option : {"--version", "--help"}) {
        RunResult r = clitest::Run(ZR_GUI_PATH, {option}, noDisplay);
        EXPECT_EQ(r.exitCode, 0) << option << ": " << r.err;
        EXPECT_NE(r.out.find("zr-vt300dlc"), std::string::npos) << option;
    }
}

// Qt aborts (exit 134) without a display; the program says what to use instead.
TEST(Programs, DesktopProgramWithoutADisplaySaysSo) {
    const std::string advice =
        ": the desktop program needs a graphical session; use zrctl (man zrctl)\n";
    struct Case {
        std::string display;
        std::string err;
    } cases[] = {
        {"", "zr-vt300dlc: no display" + advice},
        {":4711", "zr-vt300dlc: cannot open display :4711" + advice},
    };
    for (const Case& c : cases) {
        RunOptions environment;
        environment.env = {
            {"QT_QPA_PLATFORM", ""}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", ""}};
        RunResult r = clitest::Run(ZR_GUI_PATH, {}, environment);
        // Exit 1 with the advice, not the 134 of an abort.
        EXPECT_EQ(r.exitCode, 1) << c.display << ": " << r.err;
        EXPECT_EQ(r.err, c.err);
    }
}
#endif

} // namespace
