// zrctl against a camera that behaves as a real one on a real line: zrsim
// paced at 9600 baud, and the Camera Link library, each sending its first
// replies with a wrong checksum.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Subprocess.h"
#include "ZrsimProcess.h"

namespace {

namespace fs = std::filesystem;
using clitest::RunOptions;
using clitest::RunResult;

class ZrctlOnALine : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zrctl-line-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Link() const { return (m_dir / "camera").string(); }

    fs::path m_dir;
};

// The camera answers all four NAKs of the first request; the answer to the
// fourth is on the line when the request goes again.
TEST_F(ZrctlOnALine, FourBadRepliesAtNineThousandSixHundredBaud) {
    clitest::ZrsimProcess camera(Link(), {"--baud", "9600", "--corrupt-replies", "4"});
    RunResult get = clitest::Run(ZRCTL_PATH, {"-p", Link(), "get", "black_level"});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, "black_level=128  # 0/1023\n");
}

TEST_F(ZrctlOnALine, FourBadRepliesThroughTheCameraLinkLibrary) {
    RunOptions options;
    options.env = {{"ZRSIM_CORRUPT_REPLIES", "4"}};
    RunResult get = clitest::Run(ZRCTL_PATH, {"-L", CLSERSIM_PATH, "get", "black_level"}, options);
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, "black_level=128  # 0/1023\n");
}

} // namespace
