// The adjustment-data log: header on an empty file, lines appended after
// existing ones, the read-backs, the lock, and failed writes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <csignal>
#include <string>
#include <vector>

#include "AdjustLog.h"
#include "ParamTable.h"
#include "TempCurrentDir.h"

namespace {

using zrtest::ReadFile;
using zrtest::WriteFile;

const std::string kLogName = "ZR-VT300DLC_AdjustData.csv";
const std::string kHeaderLine =
    "\x93\xFA\x8E\x9E,\x8B\x40\x8E\xED\x96\xBC,\x83\x56\x83\x8A\x83\x41\x83\x8B"
    "No.,\x95\x57\x8F\x80\x8A\xB4\x93\x78\r\n";

// The camera as the log sees it: stored values and a record of the reads.
struct FakeCamera {
    std::array<int, PARAM_COUNT> values{};
    std::vector<int> uploads;

    // Two characters per register, the first in the low byte, zero padded.
    void SetText(int first, int registers, const std::string& text) {
        for (int k = 0; k < registers; ++k) {
            auto at = [&](std::size_t i) {
                return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
            };
            values[first + k] = at(2 * k) + 256 * at(2 * k + 1);
        }
    }

    zr::AdjustLog::Camera Steps() {
        return {[this](int p) {
                    uploads.push_back(p);
                    return 1;
                },
                [this](int p) { return values[p]; }};
    }
};

std::tm May7At903() {
    std::tm t{};
    t.tm_year = 2012 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 3;
    return t;
}

class AdjustLogFile : public ::testing::Test {
protected:
    AdjustLogFile() {
        camera.SetText(PI_MODEL_FIRST, 8, "ZR-VT300DLC");
        camera.SetText(PI_SERIAL_FIRST, 4, "1234567");
        camera.values[PI_ADJUST_GAIN] = 32;
        log.SetClock(May7At903);
    }

    zr::AdjustLog::Outcome Append(int digits = zr::kSevenDigits) {
        return log.Append(camera.Steps(), digits,
                          [this](const zr::UserMessage& m) { messages.push_back(m); });
    }

    // The file could not be had: nothing is read or written, and the user
    // is asked to close it.
    void ExpectRefusedAsHeld(const std::string& before) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(
            messages[0].text,
            "./ZR-VT300DLC_AdjustData.csv is opend. Please close ./ZR-VT300DLC_AdjustData.csv");
        EXPECT_EQ(messages[0].caption, "Serial Number");
        EXPECT_TRUE(camera.uploads.empty());
        EXPECT_EQ(ReadFile(kLogName), before);
    }

    zrtest::TempCurrentDir dir;
    FakeCamera camera;
    zr::AdjustLog log; // the default name, in the current directory
    std::vector<zr::UserMessage> messages;
};

TEST_F(AdjustLogFile, EmptyFileGetsTheHeaderFirst) {
    zr::AdjustLog::Outcome outcome = Append();
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(outcome.modelName, "ZR-VT300DLC");
    EXPECT_EQ(ReadFile(kLogName), kHeaderLine + "2012. 5. 7 9:3,ZR-VT300DLC,1234567,32,\r\n");
    EXPECT_TRUE(messages.empty());
}

TEST_F(AdjustLogFile, SecondLineIsAppendedWithoutHeader) {
    Append();
    camera.SetText(PI_SERIAL_FIRST, 4, "12X34568");
    camera.values[PI_ADJUST_GAIN] = 40;
    Append(zr::kEightDigits);
    EXPECT_EQ(ReadFile(kLogName), kHeaderLine + "2012. 5. 7 9:3,ZR-VT300DLC,1234567,32,\r\n" +
                                      "2012. 5. 7 9:3,ZR-VT300DLC,12X34568,40,\r\n");
}

TEST_F(AdjustLogFile, ExistingFileWithoutHeaderGetsNone) {
    WriteFile(kLogName, "kept as it is\r\n");
    Append();
    EXPECT_EQ(ReadFile(kLogName), "kept as it is\r\n2012. 5. 7 9:3,ZR-VT300DLC,1234567,32,\r\n");
}

TEST_F(AdjustLogFile, ReadsBackModelUpToItsEndThenSerialThenGain) {
    camera.SetText(PI_MODEL_FIRST, 8, "ABC"); // ends in row 28's high byte
    Append();
    EXPECT_EQ(camera.uploads, (std::vector<int>{27, 28, 35, 36, 37, 38, 9}));

    camera.uploads.clear();
    camera.SetText(PI_MODEL_FIRST, 8, "SIXTEEN-CHARS-XY");
    EXPECT_EQ(Append().modelName, "SIXTEEN-CHARS-XY");
    EXPECT_EQ(camera.uploads,
              (std::vector<int>{27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 9}));
}

TEST_F(AdjustLogFile, SerialFieldFollowsTheDigitCount) {
    camera.SetText(PI_SERIAL_FIRST, 4, "12X34567");
    Append(zr::kSevenDigits); // the high byte of the last register is left out
    Append(zr::kEightDigits);
    std::string text = ReadFile(kLogName);
    EXPECT_NE(text.find("ZR-VT300DLC,12X3456,32,\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ZR-VT300DLC,12X34567,32,\r\n"), std::string::npos) << text;
}

TEST(AdjustLogDateTime, MonthAndDayPaddedHourAndMinuteNot) {
    EXPECT_EQ(zr::AdjustLog::FormatDateTime(May7At903()), "2012. 5. 7 9:3,");
    std::tm late{};
    late.tm_year = 2026 - 1900;
    late.tm_mon = 11;
    late.tm_mday = 31;
    late.tm_hour = 23;
    late.tm_min = 59;
    EXPECT_EQ(zr::AdjustLog::FormatDateTime(late), "2026.12.31 23:59,");
}

#ifndef _WIN32
// Another holder of the file, and a file without write rights, as POSIX makes them.

TEST_F(AdjustLogFile, FileLockedByAnotherOpenerIsRefused) {
    WriteFile(kLogName, "first\r\n");
    int other = ::open(kLogName.c_str(), O_RDWR);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(Append().written);
    ExpectRefusedAsHeld("first\r\n");
    ::close(other);

    messages.clear();
    EXPECT_TRUE(Append().written); // released: the next write goes through
    EXPECT_TRUE(messages.empty());
}

TEST_F(AdjustLogFile, RecordLockOfAnotherProcessIsRefused) {
    WriteFile(kLogName, "first\r\n");
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fd = ::open(kLogName.c_str(), O_RDWR);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        char c = ::fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_FALSE(Append().written);
    (void)!::write(release[1], &c, 1);
    ::waitpid(child, nullptr, 0);
    ExpectRefusedAsHeld("first\r\n");
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

TEST_F(AdjustLogFile, NoRightsGivesTheSameMessage) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens any file";
    WriteFile(kLogName, "first\r\n");
    ::chmod(kLogName.c_str(), 0444);
    EXPECT_FALSE(Append().written);
    ExpectRefusedAsHeld("first\r\n");
}
#endif // _WIN32

TEST_F(AdjustLogFile, UnopenableFileGivesTheSameMessage) {
    std::filesystem::create_directory(
        kLogName); // something in the file's place that cannot be written
    EXPECT_FALSE(Append().written);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "./ZR-VT300DLC_AdjustData.csv is opend. Please close ./ZR-VT300DLC_AdjustData.csv");
    EXPECT_EQ(messages[0].caption, "Serial Number");
    EXPECT_TRUE(camera.uploads.empty());
}

#ifndef _WIN32
// A write that fails part-way (here the file-size limit, as a full disk
// would) is reported and leaves no half line behind.
TEST_F(AdjustLogFile, FailedWriteIsReportedAndLeavesTheFileAsItWas) {
    const std::string before = "first\r\n";
    WriteFile(kLogName, before);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = before.size() + 20; // room for part of the line only
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    zr::AdjustLog::Outcome outcome = Append();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(ReadFile(kLogName), before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Serial Number");
    EXPECT_EQ(messages[0].icon, zr::MessageIcon::Error);
    EXPECT_NE(messages[0].text.find("./ZR-VT300DLC_AdjustData.csv cannot be written"),
              std::string::npos)
        << messages[0].text;
}

#endif // _WIN32

} // namespace
