// The operating system's services of platform/: the file held exclusively,
// the local time, the conventions the window rules ask about, and the user's
// documents folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "SerialLine.h"
#include "platform/Conventions.h"
#include "platform/LocalTime.h"
#include "platform/LockedFile.h"
#include "platform/UserFolders.h"

namespace {

namespace fs = std::filesystem;
using zr::platform::LockedFile;

// Each process uses its own temporary folder, named by pid, so parallel runs do not fight over one
// lock file. The constructor removes a leftover log.csv and the destructor removes the whole
// folder.
class LockedFileTest : public ::testing::Test {
protected:
    LockedFileTest() {
        fs::create_directories(dir);
        fs::remove(path);
    }
    ~LockedFileTest() override { fs::remove_all(dir); }

    // The file is read in binary so the "\r\n" pairs come back as written.
    std::string Contents() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    const fs::path dir = fs::temp_directory_path() / ("zr-locked-" + std::to_string(::getpid()));
    const std::string path = (dir / "log.csv").string();
};

TEST_F(LockedFileTest, KeepsWhatTheFileHeldAndWritesWhereAsked) {
    std::ofstream(path, std::ios::binary) << "old\r\n";
    {
        LockedFile file(path);
        ASSERT_TRUE(file.IsOpen());
        // Opening keeps what the file held: End is the 5 bytes of "old\r\n".
        EXPECT_EQ(file.End(), 5);
        EXPECT_TRUE(file.WriteAt("new line\r\n", file.End()));
        // Writing at 0 overwrites the first three bytes in place without shortening the file, so
        // End is 5 + 10 = 15.
        EXPECT_TRUE(file.WriteAt("OLD", 0));
        EXPECT_EQ(file.End(), 15);
    }
    EXPECT_EQ(Contents(), "OLD\r\nnew line\r\n");
}

TEST_F(LockedFileTest, MakesAMissingFileAndTruncatesAHalfLine) {
    {
        LockedFile file(path);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.End(), 0);
        // "header\r\nhalf" is 12 bytes; truncating to 8 drops "half" and leaves the complete line.
        ASSERT_TRUE(file.WriteAt("header\r\nhalf", 0));
        file.Truncate(8);
        EXPECT_EQ(file.End(), 8);
    }
    EXPECT_EQ(Contents(), "header\r\n");
}

TEST_F(LockedFileTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    // std::optional lets the first holder be destroyed midway, and that must release the lock for
    // the next open.
    std::optional<LockedFile> first(std::in_place, path);
    ASSERT_TRUE(first->IsOpen());
    EXPECT_FALSE(LockedFile(path).IsOpen());
    first.reset();
    EXPECT_TRUE(LockedFile(path).IsOpen());
}

TEST_F(LockedFileTest, AFileInAFolderThatIsNotThereIsNotOpen) {
    // The missing folder is not created, so the open fails.
    EXPECT_FALSE(LockedFile((dir / "no such folder" / "log.csv").string()).IsOpen());
}

// The time zone is set for the test and put back after it.
class LocalTimeTest : public ::testing::Test {
protected:
    // The current TZ is saved first so the destructor can put it back, or unset it when there was
    // none.
    LocalTimeTest() {
        if (const char* tz = std::getenv("TZ"))
            saved = tz;
        SetZone("JST-9"); // nine hours east of UTC, no summer time
    }
    ~LocalTimeTest() override {
        if (saved)
            SetZone(saved->c_str());
        else
            unsetenv("TZ");
        // This is needed after unsetenv so the C library reads the zone again; SetZone already
        // does it for the other branch.
        ApplyZone();
    }

    static void SetZone(const char* zone) {
        setenv("TZ", zone, 1);
        ApplyZone();
    }
    static void ApplyZone() {
#ifdef _WIN32
        _tzset();
#else
        tzset();
#endif
    }

    std::optional<std::string> saved;
};

TEST_F(LocalTimeTest, IsTheSystemZonesDateAndTime) {
    struct Case {
        std::time_t utc;
        int year, month, day, hour, minute, second;
    };
    // 15*3600+59 is 54059 s, which is 15:00:59 UTC on 1 January; adding nine hours gives 00:00:59
    // on 2 January.
    const Case cases[] = {
        {0, 1970, 1, 1, 9, 0, 0},
        {15 * 3600 + 59, 1970, 1, 2, 0, 0, 59}, // past midnight here, not yet in UTC
        {1336348980, 2012, 5, 7, 9, 3, 0},      // 2012-05-07 00:03 UTC
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc);
        // struct tm counts years from 1900 and months from 0, hence the adjustments below.
        const std::tm t = zr::platform::LocalTime(c.utc);
        EXPECT_EQ(t.tm_year + 1900, c.year);
        EXPECT_EQ(t.tm_mon + 1, c.month);
        EXPECT_EQ(t.tm_mday, c.day);
        EXPECT_EQ(t.tm_hour, c.hour);
        EXPECT_EQ(t.tm_min, c.minute);
        EXPECT_EQ(t.tm_sec, c.second);
    }
}

// The browse prompt offers the files the library loader names.
TEST(PlatformConventions, AgreeWithTheLibraryLoaderAndTheSystemsPaths) {
    const zr::platform::LibraryFileTypes types = zr::platform::LibraryFiles();
    // The pattern is what the loader's file name gives for "*", and the extension is kept without
    // its dot.
    EXPECT_EQ(types.libraryPattern, zr::DynamicLibrary::FileName("*"));
    EXPECT_EQ("." + types.extension, zr::DynamicLibrary::FileName(""));
    EXPECT_NE(types.libraryName.find(types.libraryPattern), std::string::npos);
#ifdef _WIN32
    // On Windows forward slashes become backslashes and other characters such as '&' are kept;
    // elsewhere the path comes back as given, a backslash included.
    EXPECT_EQ(zr::platform::NativePath("C:/Users/op/R&D.zr"), "C:\\Users\\op\\R&D.zr");
#else
    EXPECT_EQ(zr::platform::NativePath("/home/op/a\\b.zr"), "/home/op/a\\b.zr");
#endif
}

// The user's documents and the program's folder are there; the documents can
// be written, a folder that is not there cannot.
TEST(UserFolders, AreThereAndTheDocumentsCanBeWritten) {
    const std::string documents = zr::platform::DocumentsFolder();
    ASSERT_FALSE(documents.empty());
    EXPECT_TRUE(fs::is_directory(documents)) << documents;
    EXPECT_TRUE(zr::platform::CanWriteIn(documents)) << documents;
    // CanWriteIn is false for a folder that does not exist.
    EXPECT_FALSE(zr::platform::CanWriteIn((fs::path(documents) / "zr-not-there").string()));
    EXPECT_TRUE(fs::is_directory(zr::platform::ProgramFolder()));
}

#ifndef _WIN32
// The documents folder as the user's user-dirs.dirs names it, when it is
// there; else the home folder.
TEST(UserFolders, DocumentsAreTheXdgFolderElseHome) {
    // A pid-named fake home is used: HOME points at it and XDG_CONFIG_HOME is unset, so the lookup
    // reads $HOME/.config/user-dirs.dirs.
    const fs::path home = fs::temp_directory_path() / ("zr-home-" + std::to_string(::getpid()));
    struct Case {
        const char* line; // in ~/.config/user-dirs.dirs; nullptr: no file
        const char* made; // a folder made under home
        std::string expected;
    };
    // $HOME in the file's value stands for the fake home. A named folder that was not made falls
    // back to home, and so does another key such as XDG_DOWNLOAD_DIR. With no file, a "Documents"
    // folder is not picked up.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "Dokumente", (home / "Dokumente").string()},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", nullptr, home.string()},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Dokumente\"", "Dokumente", home.string()},
        {nullptr, "Documents", home.string()},
    };
    const char* savedHome = std::getenv("HOME");
    const std::string previousHome = savedHome ? savedHome : "";
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home.c_str(), 1);
    for (const Case& c : cases) {
        // Home is wiped before each case so a file or folder from the previous case cannot affect
        // this one.
        fs::remove_all(home);
        fs::create_directories(home / ".config");
        if (c.line)
            std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by a test\n"
                                                               << c.line << "\n";
        if (c.made)
            fs::create_directories(home / c.made);
        EXPECT_EQ(zr::platform::DocumentsFolder(), c.expected) << (c.line ? c.line : "no file");
    }
    setenv("HOME", previousHome.c_str(), 1);
    fs::remove_all(home);
}
#endif

} // namespace
