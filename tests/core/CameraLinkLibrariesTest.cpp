// The installed Camera Link serial libraries and their boards' ports: the
// folders searched, the files taken, each file's width from its header, and
// the three ways a library tells its ports (the simulated board's builds).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CameraData.h"
#include "CameraInfo.h"
#include "CameraLinkLibraries.h"
#include "Channel.h"
#include "OwnPortLocks.h"
#include "RecordingUi.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using zrtest::TempDir;

// Sets an environment variable for the length of a scope, overwriting any value it had; the
// destructor unsets it rather than restoring an earlier value, and copying is deleted so it is
// unset once.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { ::unsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
};

void WriteBytes(const fs::path& file, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // file is read.
    std::ofstream(file, std::ios::binary) << bytes;
}

// The first bytes of an ELF file of the given class (1: 32-bit, 2: 64-bit).
std::string ElfHeader(char elfClass) {
    std::string head = "\x7f"
                       "ELF";
    // The byte after the four-byte magic is the ELF class; padding to 64 zero bytes makes the file
    // long enough for a full header.
    head += elfClass;
    head.resize(64, '\0');
    return head;
}

// A PE file's headers up to its machine field.
std::string PeHeader(unsigned machine) {
    std::string head(0x80, '\0');
    head[0] = 'M';
    head[1] = 'Z';
    // Offset 0x3C holds the offset of the PE signature, here 0x40; the machine field sits four
    // bytes after it at 0x44, low byte first, so 0x8664 is stored as 0x64 then 0x86.
    head[0x3C] = 0x40;
    head[0x40] = 'P';
    head[0x41] = 'E';
    head[0x44] = static_cast<char>(machine & 0xFF);
    head[0x45] = static_cast<char>(machine >> 8);
    return head;
}

std::string Describe(const zr::CameraLinkPort& p) {
    // One line per port: file name, width, port, maker and port name, with '-' for an empty text,
    // for example "clserenum.so 64 0 zrsim SIM-0".
    return fs::path(p.library).filename().string() + " " + std::to_string(p.width) + " " +
           std::to_string(p.port) + " " + (p.maker.empty() ? "-" : p.maker) + " " +
           (p.portName.empty() ? "-" : p.portName);
}

std::vector<std::string> Describe(const std::vector<zr::CameraLinkPort>& ports) {
    std::vector<std::string> lines;
    for (const zr::CameraLinkPort& p : ports)
        lines.push_back(Describe(p));
    return lines;
}

TEST(CameraLinkLibraries, WidthComesFromTheHeader) {
    TempDir dir("zr-cl-width");
    const struct {
        const char* name;
        std::string bytes;
        int width;
    } cases[] = {
        {"elf32.so", ElfHeader(1), 32},
        {"elf64.so", ElfHeader(2), 64},
        {"elf-bad-class.so", ElfHeader(7), 0},
        {"i386_w64.dll", PeHeader(0x014C), 32}, // the name says 64: the header counts
        {"amd64.dll", PeHeader(0x8664), 64},
        {"mz-only.dll", "MZ" + std::string(100, '\0'), 0},
        {"text.so", std::string("not a library at all, only some text\n") + std::string(40, ' '),
         0},
        {"short.so",
         "\x7f"
         "EL",
         0},
    };
    // An unknown ELF class, an MZ file without a PE header, plain text, a file cut short inside
    // the magic and a missing file all give width 0.
    for (const auto& c : cases) {
        WriteBytes(dir.Path() / c.name, c.bytes);
        EXPECT_EQ(zr::LibraryFileWidth((dir.Path() / c.name).string()), c.width) << c.name;
    }
    EXPECT_EQ(zr::LibraryFileWidth((dir.Path() / "missing.so").string()), 0);
    // The built simulated library must report the width this program was built for.
    EXPECT_EQ(zr::LibraryFileWidth(ZR_CLSERSIM_PATH), zr::kOwnLibraryWidth);
}

TEST(CameraLinkLibraries, FilesAreTakenByNameInFolderOrderOnce) {
    TempDir first("zr-cl-first");
    TempDir second("zr-cl-second");
    for (const char* name : {"clserb.so", "libclsera.so", "other.so", "clserc.so.1", "libclser"})
        WriteBytes(first.Path() / name, ElfHeader(2));
    fs::create_directory(first.Path() / "clserdir.so");
    WriteBytes(second.Path() / "clsera.so", ElfHeader(2));
    // clserz.so is a link to first's clserb.so, so both names lead to the same file.
    fs::create_symlink(first.Path() / "clserb.so", second.Path() / "clserz.so");

    // Folders are searched in the order given and a missing folder is skipped; second comes first
    // here, and clserb.so is dropped because the same file was already taken as clserz.so.
    const std::vector<std::string> files = zr::CameraLinkLibraryFiles(
        {second.Path().string(), first.Path().string(), "/nonexistent/zr-cl"});
    const std::vector<std::string> expected = {
        (second.Path() / "clsera.so").string(),
        (second.Path() / "clserz.so").string(),
        (first.Path() / "libclsera.so").string(),
    };
    EXPECT_EQ(files, expected) << "clserb.so is clserz.so, listed already";
}

TEST(CameraLinkLibraries, FoldersComeFromClSerialPathThenTheProgramsFolder) {
    {
        // Empty entries between and after the colons are dropped, and the program's own folder is
        // added last; the inner block unsets the variable before the second check.
        ScopedEnv path("CLSERIALPATH", "/opt/a::/opt/b:");
        EXPECT_EQ(
            zr::CameraLinkLibraryFolders(),
            (std::vector<std::string>{"/opt/a", "/opt/b", "/usr/lib/zr-vt300dlc/camera-link"}));
    }
    EXPECT_EQ(zr::CameraLinkLibraryFolders(),
              (std::vector<std::string>{"/usr/lib/zr-vt300dlc/camera-link"}));
}

// A folder with the simulated board in its three builds, by the names a
// board maker would give them.
class BoardFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The three builds of the simulated board, linked under names the search accepts.
        fs::create_symlink(ZR_CLSERSIM_PATH, dir.Path() / "clserserial.so");
        fs::create_symlink(ZR_CLSERSIM_ENUM_PATH, dir.Path() / "clserenum.so");
        fs::create_symlink(ZR_CLSERSIM_SINGLE_PATH, dir.Path() / "libclsersingle.so");
        // A library of the other width is named, never loaded.
        WriteBytes(dir.Path() / "clserwide.so", ElfHeader(zr::kOwnLibraryWidth == 64 ? 1 : 2));
        // Not a library: left out.
        WriteBytes(dir.Path() / "clserbroken.so", ElfHeader(zr::kOwnLibraryWidth == 64 ? 2 : 1));
    }
    std::string Lib(const char* name) const { return (dir.Path() / name).string(); }

    TempDir dir{"zr-cl-board"};
};

TEST_F(BoardFolder, EachLibraryTellsItsPortsItsOwnWay) {
    // The two widths as they appear in each described line.
    const std::string other = std::to_string(zr::kOwnLibraryWidth == 64 ? 32 : 64);
    const std::string own = std::to_string(zr::kOwnLibraryWidth);
    // The serial and enumerating builds each report two ports with maker and name, the single
    // build one port with neither, and the other-width file port -1 since it is never loaded;
    // clserbroken.so does not appear at all.
    const std::vector<std::string> expected = {
        "clserenum.so " + own + " 0 zrsim SIM-0",   "clserenum.so " + own + " 1 zrsim SIM-1",
        "clserserial.so " + own + " 0 zrsim SIM-0", "clserserial.so " + own + " 1 zrsim SIM-1",
        "clserwide.so " + other + " -1 - -",        "libclsersingle.so " + own + " 0 - -",
    };
    EXPECT_EQ(Describe(zr::ListCameraLinkPorts({dir.Path().string()}, "")), expected);
    // Index 4 is clserwide.so in the order above.
    EXPECT_TRUE(zr::ListCameraLinkPorts({dir.Path().string()}, "")[4].OtherWidth());

    // ZRSIM_CL_PORTS sets how many ports the simulated library reports; the serial and enumerating
    // builds follow it with four ports numbered 0 to 3, while the single build stays at one.
    ScopedEnv ports("ZRSIM_CL_PORTS", "4");
    EXPECT_EQ(Describe(zr::ListLibraryPorts(Lib("clserserial.so"))).back(),
              "clserserial.so " + own + " 3 zrsim SIM-3");
    EXPECT_EQ(zr::ListLibraryPorts(Lib("clserenum.so")).size(), 4u);
    EXPECT_EQ(zr::ListLibraryPorts(Lib("libclsersingle.so")).size(), 1u);
}

// Listing loads each library but opens no port: the simulated camera starts
// its log at clSerialInit, and every port can still be opened after.
TEST_F(BoardFolder, ListingOpensNoPort) {
    const fs::path log = dir.Path() / "wire.log";
    // The simulated clSerialInit creates this log file, so its absence after listing shows no port
    // was initialized.
    ScopedEnv logged("ZRSIM_LOG", log.string());
    EXPECT_EQ(zr::ListCameraLinkPorts({dir.Path().string()}, "").size(), 6u);
    EXPECT_FALSE(fs::exists(log));
    // Each build can afterwards still open its port 0.
    for (const char* name : {"clserserial.so", "clserenum.so", "libclsersingle.so"}) {
        CCameraData camera;
        EXPECT_TRUE(zr::OpenChannel(camera, zr::Channel::CameraLink(Lib(name), 0)).Opened())
            << name;
    }
}

TEST_F(BoardFolder, SimulatedLibraryOnlyWhenAskedFor) {
    TempDir simDir("zr-cl-sim");
    fs::create_symlink(ZR_CLSERSIM_PATH, simDir.Path() / "libclsersim.so");
    const std::string simulated = (simDir.Path() / "libclsersim.so").string();
    // The second argument names a library outside the folders; when given, its ports come after
    // the folder's six, so its two ports sit at indexes 6 and 7.
    EXPECT_EQ(zr::ListCameraLinkPorts({dir.Path().string()}, "").size(), 6u);
    const std::vector<zr::CameraLinkPort> with =
        zr::ListCameraLinkPorts({dir.Path().string()}, simulated);
    ASSERT_EQ(with.size(), 8u);
    EXPECT_EQ(with[6].library, simulated);
    EXPECT_EQ(with[7].port, 1);
}

TEST_F(BoardFolder, BareNamesAreFoundInTheFoldersFirst) {
    TempDir later("zr-cl-later");
    fs::create_symlink(ZR_CLSERSIM_PATH, later.Path() / "clserserial.so");
    fs::create_symlink(ZR_CLSERSIM_PATH, later.Path() / "clserlater.so");
    ScopedEnv path("CLSERIALPATH", dir.Path().string() + ":" + later.Path().string());
    // clserserial.so is in both CLSERIALPATH folders, and the earlier folder wins.
    EXPECT_EQ(zr::FindCameraLinkLibrary("clserserial.so"), Lib("clserserial.so"));
    EXPECT_EQ(zr::FindCameraLinkLibrary("clserlater.so"),
              (later.Path() / "clserlater.so").string());
    // A bare name found in no folder is returned unchanged, as is a name with a path part or an
    // empty name.
    EXPECT_EQ(zr::FindCameraLinkLibrary("clsernone.so"), "clsernone.so");
    EXPECT_EQ(zr::FindCameraLinkLibrary("./clserserial.so"), "./clserserial.so");
    EXPECT_EQ(zr::FindCameraLinkLibrary(""), "");
}

// Each port of the board is its own camera, and a port is held by one open
// at a time; the second open is told why.
TEST_F(BoardFolder, EachPortIsItsOwnCameraAndHeldOnce) {
    const std::string library = Lib("clserserial.so");
    CCameraData first;
    CCameraData second;
    // Ports 0 and 1 of one library open on separate objects, and each is a separate simulated
    // camera with its own serial.
    ASSERT_TRUE(zr::OpenChannel(first, zr::Channel::CameraLink(library, 0)).Opened());
    ASSERT_TRUE(zr::OpenChannel(second, zr::Channel::CameraLink(library, 1)).Opened());
    ASSERT_GT(first.UploadAllParams(), 0);
    ASSERT_GT(second.UploadAllParams(), 0);
    EXPECT_EQ(zr::DecodeCameraInfo(first).serial, "1000001");
    EXPECT_EQ(zr::DecodeCameraInfo(second).serial, "1000002");

    zrtest::RecordingUi ui;
    CCameraData third;
    // Port 1 is still held by second, so this open fails with BoardFailed and a reason naming the
    // port and library, and that reason follows "Board Open Error" in the one message shown.
    const zr::ChannelOpenResult held = zr::OpenChannel(third, zr::Channel::CameraLink(library, 1));
    EXPECT_EQ(held.outcome, zr::ChannelOpenResult::Outcome::BoardFailed);
    EXPECT_EQ(held.reason, "port 1 of " + library + " is in use");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Board Open Error\nport 1 of " + library + " is in use");

    // Closing releases the hold on port 1, so the same open then succeeds.
    second.Close();
    EXPECT_TRUE(zr::OpenChannel(third, zr::Channel::CameraLink(library, 1)).Opened())
        << "free again once closed";
}

} // namespace
