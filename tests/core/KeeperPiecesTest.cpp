// The keeper's pieces on their own: its state file and lock, the metrics
// file, the watch of the device folders and a result's journal fields.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "DeviceWatch.h"
#include "KeepResult.h"
#include "KeeperMetrics.h"
#include "KeeperState.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using zrtest::TempDir;

// Writes the text byte for byte and cuts off any file already there.
void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file byte for byte, so a set-aside file can be compared exactly with the text
// that was written.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(KeeperState, SavedStateReadsBackAndBrokenFilesAreSetAside) {
    TempDir dir("keeper-state");
    zr::KeeperState state;
    state.stations["st1"] = {"/dev/ttyUSB0@9600",
                             "1000001",
                             "restored",
                             {"black_level", "flip"},
                             "2026-12-14T01:00:00.000+00:00"};
    state.stations["st2"] = {"libclser.so:0", "", "lost", {}, "2026-12-14T01:00:01.000+00:00"};
    // An empty string means success. Any other text is the error.
    ASSERT_EQ(zr::SaveKeeperState(dir.Path(), state), "");
    // The state is written to state.json.new and then renamed, so nothing of that name is left
    // after a save.
    EXPECT_FALSE(fs::exists(dir.Path() / "state.json.new")); // renamed into place
    const zr::LoadedKeeperState loaded = zr::LoadKeeperState(dir.Path());
    EXPECT_EQ(loaded.setAside, "");
    EXPECT_EQ(loaded.state.stations, state.stations);

    // Each text is one kind of damage: JSON cut short, a list instead of an object, an unknown
    // version, and fields of the wrong type.
    const std::string broken[] = {
        "{\"version\": 1, \"stations\": ", // cut short
        "[]",
        "{\"version\": 2, \"stations\": {}}",
        "{\"version\": 1, \"stations\": {\"st1\": {\"rows\": \"flip\"}}}",
        "{\"version\": 1, \"stations\": {\"st1\": {\"serial\": 1000001}}}",
    };
    for (const std::string& text : broken) {
        Write(dir.Path() / "state.json", text);
        // ReadKeeperState throws. LoadKeeperState instead moves the file to state.json.bad, names
        // that path in setAside and starts from an empty state.
        EXPECT_THROW(zr::ReadKeeperState(dir.Path()), zr::KeeperStateError) << text;
        const zr::LoadedKeeperState set = zr::LoadKeeperState(dir.Path());
        EXPECT_TRUE(set.state.stations.empty()) << text;
        EXPECT_NE(set.setAside.find("state.json.bad"), std::string::npos) << set.setAside;
        // The broken file has been moved away, so the next round writes state.json afresh rather
        // than finding the last round's text.
        EXPECT_FALSE(fs::exists(dir.Path() / "state.json")) << text;
        EXPECT_EQ(Read(dir.Path() / "state.json.bad"), text);
    }
    // No file yet: an empty state, and nothing set aside.
    fs::remove(dir.Path() / "state.json.bad");
    // The loop already moved state.json away, so there is no file to load and nothing to set
    // aside.
    EXPECT_EQ(zr::LoadKeeperState(dir.Path()).setAside, "");
}

TEST(KeeperState, SecondLockNamesTheHolder) {
    TempDir dir("keeper-lock");
    {
        zr::KeeperStateLock first(dir.Path());
        ASSERT_TRUE(first.Held());
        // The lock is refused even to a second taker inside the same process.
        zr::KeeperStateLock second(dir.Path());
        EXPECT_FALSE(second.Held());
        // The holder text begins with this process's pid followed by " on ".
        EXPECT_EQ(second.Holder().rfind("pid " + std::to_string(getpid()) + " on ", 0), 0u)
            << second.Holder();
    }
    // Both locks have gone out of scope, so a new one is taken at once: the lock is let go when
    // its holder is destroyed.
    EXPECT_TRUE(zr::KeeperStateLock(dir.Path()).Held()); // let go with its holder
}

// Two stations in two shapes: one present, with its identity and matching settings, and one lost,
// with only a failure count.
std::vector<zr::StationMetrics> TwoStations() {
    zr::StationMetrics kept;
    kept.station = "st1";
    kept.channel = "/dev/ttyUSB0@9600";
    kept.serial = "1000001";
    kept.model = "ZR-VT300DLC";
    kept.version = "1.0 \"b\"";
    kept.present = true;
    kept.settingsMatch = true;
    kept.rowsDiffering = 2;
    kept.restores = 3;
    zr::StationMetrics lost;
    lost.station = "st2";
    lost.channel = "/dev/ttyUSB1@9600";
    lost.failures = 1;
    return {kept, lost};
}

TEST(KeeperMetrics, EverySeriesHasHelpAndTypeAndOnlyInfoCarriesTheIdentity) {
    const std::string text =
        zr::MetricsText(TwoStations(), zr::KeeperMetrics{1765674000.5, "1.2.3"});
    std::set<std::string> helped, typed, sampled;
    std::istringstream lines(text);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        // Each line must be a HELP line, a TYPE line of gauge or counter, or a sample with
        // optional labels. Anything else fails the test.
        if (std::regex_match(line, m, std::regex("# HELP (\\w+) .+")))
            helped.insert(m[1]);
        else if (std::regex_match(line, m, std::regex("# TYPE (\\w+) (gauge|counter)")))
            typed.insert(m[1]);
        else if (std::regex_match(line, m, std::regex("(\\w+)(\\{.*\\})? \\S+"))) {
            sampled.insert(m[1]);
            // Only the two info families carry more labels. Every other labelled sample may carry
            // only station st1 or st2.
            if (m[1] != "zr_camera_info" && m[1] != "zr_keeper_info" && m[2].matched) {
                EXPECT_TRUE(std::regex_match(m[2].str(), std::regex("\\{station=\"st[12]\"\\}")))
                    << line;
            }
        } else
            ADD_FAILURE() << "not a line of the text format: " << line;
    }
    const std::set<std::string> families{
        "zr_camera_info",           "zr_camera_present",
        "zr_camera_expected",       "zr_camera_settings_match",
        "zr_camera_rows_differing", "zr_keeper_last_round_timestamp_seconds",
        "zr_keeper_restores_total", "zr_keeper_replacements_total",
        "zr_keeper_failures_total", "zr_keeper_info"};
    // Every family has a HELP line, a TYPE line and at least one sample, and no other name
    // appears.
    EXPECT_EQ(helped, families);
    EXPECT_EQ(typed, families);
    EXPECT_EQ(sampled, families);
    // The quotes inside the version come out escaped as \" within the label value.
    for (const char* expected :
         {"zr_camera_info{station=\"st1\",channel=\"/dev/ttyUSB0@9600\",serial=\"1000001\","
          "model=\"ZR-VT300DLC\",version=\"1.0 \\\"b\\\"\"} 1\n",
          "zr_camera_present{station=\"st2\"} 0\n", "zr_camera_settings_match{station=\"st1\"} 1\n",
          "zr_keeper_restores_total{station=\"st1\"} 3\n",
          "zr_keeper_last_round_timestamp_seconds 1765674000.5\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
    // A lost camera: no identity, no settings match.
    EXPECT_EQ(text.find("zr_camera_info{station=\"st2\""), std::string::npos);
    EXPECT_EQ(text.find("zr_camera_settings_match{station=\"st2\"}"), std::string::npos);

    // A one-off verify has no keeper.
    const std::string once = zr::MetricsText(TwoStations(), std::nullopt);
    // Without keeper figures every zr_keeper_ family is left out, while the camera series stay.
    EXPECT_EQ(once.find("zr_keeper_"), std::string::npos);
    EXPECT_NE(once.find("zr_camera_rows_differing{station=\"st1\"} 2"), std::string::npos);
}

TEST(KeeperMetrics, FileIsReplacedWholeAndReadableByOthersWhateverTheUmask) {
    TempDir dir("keeper-metrics");
    const fs::path file = dir.Path() / "zr.prom";
    // Under umask 027 a new file would normally lose the others' read bit. The umask is restored
    // before the first ASSERT, so a failure does not leave it changed.
    const mode_t old = umask(027);
    const std::string error = zr::WriteMetricsFile(file, "a 1\n");
    umask(old);
    ASSERT_EQ(error, "");
    EXPECT_EQ(Read(file), "a 1\n");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Only the file remains in the folder: no temporary is left behind after the replacement.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    // Where the temporary cannot be made, the old file stays.
    EXPECT_NE(zr::WriteMetricsFile(dir.Path() / "missing" / "zr.prom", "b 2\n"), "");
}

TEST(DeviceWatch, FoldersAreWatchedFromWhenTheyExistAndLinksAreLookedAt) {
    TempDir dir("keeper-devices");
    const fs::path dev = dir.Path();
    Write(dev / "target-a", "");
    Write(dev / "target-b", "");
    // The watch starts while serial/by-id does not exist yet.
    zr::DeviceWatch watch(dev.string());
    using std::chrono::milliseconds;
    // Wait returns true only when a change arrives within the time-out.
    EXPECT_FALSE(watch.Wait(milliseconds(50))); // nothing happened

    // serial/by-id appears only later; a link made in it is seen.
    fs::create_directories(dev / "serial");
    // First serial is seen, then by-id inside it, so the watch takes up each folder as it appears.
    EXPECT_TRUE(watch.Wait(milliseconds(1000)));
    fs::create_directories(dev / "serial" / "by-id");
    EXPECT_TRUE(watch.Wait(milliseconds(1000)));
    const fs::path link = dev / "serial" / "by-id" / "usb-cam";
    fs::create_symlink(dev / "target-a", link);
    EXPECT_TRUE(watch.Wait(milliseconds(1000)));
    const zr::DeviceNode first = zr::LookAtDevice(link.string());
    EXPECT_TRUE(first.present);
    EXPECT_EQ(first.target, (dev / "target-a").string());

    // udev renames a new link into place: another device at that path.
    fs::create_symlink(dev / "target-b", dev / "serial" / "by-id" / ".tmp-link");
    // The rename swaps the link in a single step, and the watch must still report it.
    fs::rename(dev / "serial" / "by-id" / ".tmp-link", link);
    EXPECT_TRUE(watch.Wait(milliseconds(1000)));
    const zr::DeviceNode second = zr::LookAtDevice(link.string());
    EXPECT_TRUE(second.present);
    // Same path with a new target, so the two looks differ.
    EXPECT_NE(second, first);
    // Even the same target through a link made anew is another look.
    fs::remove(link);
    fs::create_symlink(dev / "target-b", link);
    // The same target reached through a new link differs too, so a DeviceNode's equality rests on
    // more than its target path.
    EXPECT_NE(zr::LookAtDevice(link.string()), second);

    // A dangling link is absent; the folder removed and made again is
    // watched again.
    fs::remove(dev / "target-b");
    // A link whose target is gone counts as absent.
    EXPECT_FALSE(zr::LookAtDevice(link.string()).present);
    fs::remove_all(dev / "serial");
    EXPECT_TRUE(watch.Wait(milliseconds(1000)));
    // Removing the tree raises several events. The loop drains them, so the next Wait sees only
    // the folder made anew.
    while (watch.Wait(milliseconds(50))) {
    }
    fs::create_directories(dev / "serial" / "by-id");
    EXPECT_TRUE(watch.Wait(milliseconds(1000)));
    while (watch.Wait(milliseconds(50))) {
    }
    fs::create_symlink(dev / "target-a", dev / "serial" / "by-id" / "usb-again");
    // The link in the re-created folder is reported, so the watch was set up on that folder again.
    EXPECT_TRUE(watch.Wait(milliseconds(1000)));
}

TEST(KeepResult, JournalFieldsAndPriorities) {
    using zr::KeepResult;
    struct Case {
        KeepResult result;
        const char* word;
        int exit;
        const char* priority;
    } cases[] = {
        {KeepResult::Kept, "kept", 0, "6"},
        {KeepResult::Restored, "restored", 0, "6"},
        {KeepResult::Replaced, "replaced", 0, "6"},
        {KeepResult::OtherCamera, "other camera", 1, "4"},
        {KeepResult::Lost, "lost", 1, "4"},
        {KeepResult::Busy, "busy", 1, "4"},
        {KeepResult::CameraFailure, "camera failure", 1, "3"},
        {KeepResult::NotTaken, "not taken", 4, "3"},
    };
    // Exit 0 for kept, restored and replaced, 1 for the other camera, lost, busy and failure
    // cases, 4 for not taken. The priorities are syslog levels: 6 informational, 4 warning, 3
    // error.
    for (const Case& c : cases) {
        EXPECT_STREQ(zr::KeepResultWord(c.result), c.word);
        EXPECT_EQ(zr::KeepResultExit(c.result), c.exit) << c.word;
        // The fields must come in this order, with MESSAGE passed through exactly as given.
        const std::vector<std::pair<std::string, std::string>> expected{
            {"MESSAGE", std::string("st3: ") + c.word},
            {"PRIORITY", c.priority},
            {"SYSLOG_IDENTIFIER", "zrctl"},
            {"ZR_STATION", "st3"},
            {"ZR_CAMERA_SERIAL", "1000003"},
            {"ZR_RESULT", c.word}};
        EXPECT_EQ(zr::KeepJournalFields(std::string("st3: ") + c.word, c.result, "st3", "1000003"),
                  expected);
    }
    // No camera answered: no serial field.
    EXPECT_EQ(zr::KeepJournalFields("st3: lost", KeepResult::Lost, "st3", "").size(), 5u);
}

} // namespace
