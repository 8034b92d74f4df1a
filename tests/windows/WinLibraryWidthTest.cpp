// A Camera Link serial library that this build cannot load because it is made
// for the other width of Windows is reported as that, naming the build of the
// program that can load it. The other width's clsersim.dll is built beside
// this build's (ZR_OTHER_WIDTH_CLSERSIM, relative to bin/).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <process.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CameraData.h"
#include "Channel.h"
#include "SerialLine.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

TEST(WinLibraryWidth, TheOtherWidthNamesTheBuildThatLoadsIt) {
    EXPECT_EQ(zr::DynamicLibrary::Load(ZR_OTHER_WIDTH_CLSERSIM), nullptr);
    std::string why = zr::DynamicLibrary::LastError();
    EXPECT_THAT(why, HasSubstr(std::string(ZR_OTHER_WIDTH_CLSERSIM) + " is a " +
                               ZR_OTHER_WIDTH_BUILD + " library"));
    EXPECT_THAT(why, HasSubstr("this " ZR_OWN_WIDTH_BUILD " build"));
    EXPECT_THAT(why, HasSubstr("use the " ZR_OTHER_WIDTH_BUILD " build"));
    EXPECT_EQ(zr::DynamicLibrary::LastError(), "") << "told once";
}

TEST(WinLibraryWidth, TheCameraDoesNotOpenOnIt) {
    CCameraData camera;
    const zr::ChannelOpenResult result =
        zr::OpenChannel(camera, zr::Channel::CameraLink(ZR_OTHER_WIDTH_CLSERSIM));
    EXPECT_EQ(result.outcome, zr::ChannelOpenResult::Outcome::PortFailed);
    EXPECT_THAT(result.reason, HasSubstr(ZR_OTHER_WIDTH_BUILD " build"));
}

// Files that fail to load for other reasons keep the system's own message.
TEST(WinLibraryWidth, OtherFailuresAreNotBlamedOnTheWidth) {
    fs::path dir = fs::temp_directory_path() / ("zr-width-test-" + std::to_string(_getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "text.dll") << "not a library at all\r\n";
    std::ofstream(dir / "mz-only.dll", std::ios::binary) << "MZ" << std::string(100, '\0');
    for (const char* name : {"text.dll", "mz-only.dll", "no-such-board.dll"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(zr::DynamicLibrary::Load((dir / name).string()), nullptr);
        std::string why = zr::DynamicLibrary::LastError();
        EXPECT_NE(why, "");
        EXPECT_THAT(why, Not(HasSubstr("-bit")));
    }
    fs::remove_all(dir);
}

} // namespace
