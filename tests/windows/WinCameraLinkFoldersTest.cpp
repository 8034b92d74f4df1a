// Where the Windows programs look for the boards' Camera Link serial
// libraries: the folder of the CLSERIALPATH value in this program's registry
// view, else the standard folder below Program Files; each library's width
// is read from its header, whatever its name says.
#include <gtest/gtest.h>
#include <process.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CameraLinkLibraries.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "SOFTWARE\\CameraLink";

// Sets CLSERIALPATH for the test and takes it away again.
class RegistryFolder {
public:
    explicit RegistryFolder(const std::string& folder) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, "CLSERIALPATH", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(folder.c_str()),
                                 static_cast<DWORD>(folder.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    ~RegistryFolder() { RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kKey, "CLSERIALPATH"); }
    RegistryFolder(const RegistryFolder&) = delete;
    RegistryFolder& operator=(const RegistryFolder&) = delete;
};

std::string ProgramFiles() {
    char path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("ProgramFiles", path, MAX_PATH);
    return std::string(path, n);
}

TEST(WinCameraLinkFolders, RegistryValueElseProgramFiles) {
    RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kKey, "CLSERIALPATH");
    EXPECT_EQ(zr::CameraLinkLibraryFolders(),
              std::vector<std::string>{ProgramFiles() + "\\CameraLink\\Serial"});
    RegistryFolder value("D:\\Boards\\Serial");
    EXPECT_EQ(zr::CameraLinkLibraryFolders(), std::vector<std::string>{"D:\\Boards\\Serial"});
}

// The other width's simulated board named as a 64-bit one is still the
// other width: the header counts, not the name. Only this build's is loaded.
TEST(WinCameraLinkFolders, LibrariesAreListedWithTheWidthOfTheirHeader) {
    const fs::path dir = fs::temp_directory_path() / ("zr-cl-folder-" + std::to_string(_getpid()));
    fs::create_directories(dir);
    fs::copy_file("clsersim.dll", dir / "clserboard.dll", fs::copy_options::overwrite_existing);
    fs::copy_file(ZR_OTHER_WIDTH_CLSERSIM, dir / "clserother_w64.dll",
                  fs::copy_options::overwrite_existing);
    std::ofstream(dir / "clsernotes.txt") << "not a library";
    {
        RegistryFolder value(dir.string());
        const std::vector<zr::CameraLinkPort> ports = zr::ListCameraLinkPorts(false);
        ASSERT_EQ(ports.size(), 3u);
        EXPECT_EQ(fs::path(ports[0].library).filename(), "clserboard.dll");
        EXPECT_EQ(ports[0].width, zr::kOwnLibraryWidth);
        EXPECT_EQ(ports[0].maker, "zrsim");
        EXPECT_EQ(ports[1].port, 1);
        EXPECT_EQ(ports[1].portName, "SIM-1");
        EXPECT_EQ(fs::path(ports[2].library).filename(), "clserother_w64.dll");
        EXPECT_TRUE(ports[2].OtherWidth());
        EXPECT_EQ(ports[2].port, -1);
        EXPECT_EQ(zr::FindCameraLinkLibrary("CLSERBOARD.DLL"),
                  (dir / "CLSERBOARD.DLL").lexically_normal().string());
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// clsersim.dll beside the program is no board's library: listed only when asked for.
TEST(WinCameraLinkFolders, SimulatedLibraryOnlyWhenAskedFor) {
    RegistryFolder value("C:\\nonexistent-zr-boards");
    EXPECT_TRUE(zr::ListCameraLinkPorts(false).empty());
    const std::vector<zr::CameraLinkPort> ports = zr::ListCameraLinkPorts(true);
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(fs::path(ports[0].library).filename(), "clsersim.dll");
}

} // namespace
