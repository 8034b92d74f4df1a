// The scan area: coupling of START and WIDTH, and the preview picture.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ScanAreaCoupling.h"
#include "ScanAreaPreview.h"

namespace {

using zr::PreviewRect;
using zr::ScanAreaBars;
using zr::ScanAreaMode;

// --- coupling -------------------------------------------------------------

struct CouplingCase {
    // Becomes the generated test's name through the suite's name lambda, so it must be unique and
    // usable as an identifier.
    const char* name;
    // The parameter the user moved; FindScanAreaPair uses it to pick the pair.
    int movedParam;
    int movedPos;
    // Where the other member of the pair stands before the move.
    int partnerPos;
    // The partner's new position, or nullopt when the window still fits and the partner must stay
    // where it is.
    std::optional<int> partnerGoesTo;
};

class Coupling : public ::testing::TestWithParam<CouplingCase> {};

TEST_P(Coupling, PartnerPosition) {
    const CouplingCase& c = GetParam();
    // The moved parameter must belong to a pair; ASSERT_NE ends the case before a null pointer is
    // dereferenced.
    const zr::ScanAreaPair* pair = zr::FindScanAreaPair(c.movedParam);
    ASSERT_NE(pair, nullptr);
    // The cases keep start + width - 1 within the last column 1280 or the last row 1024. Start
    // 1000 with width 1280 would end at 2279, so the width drops to 1280 - 1000 + 1 = 281. Width
    // 600 with start 500 pulls the start back to 1024 - 600 + 1 = 425. Vertical start 525 with
    // width 500 ends exactly at 1024 and nothing moves. Start 526 ends at 1025, so the width
    // becomes 499.
    EXPECT_EQ(zr::CoupledPartnerPosition(*pair, c.movedPos, c.partnerPos), c.partnerGoesTo);
}

// The lambda turns each case's name field into the test name, so a failure is reported as, for
// example, HStartPullsWidthBack.
INSTANTIATE_TEST_SUITE_P(
    ScanArea, Coupling,
    ::testing::Values(
        CouplingCase{"HStartPullsWidthBack", PI_H_START, 1000, 1280, 281},
        CouplingCase{"VWidthPullsStartBack", PI_V_WIDTH, 600, 500, 425},
        CouplingCase{"HStartAtEndLeavesOneColumn", PI_H_START, 1280, 2, 1},
        CouplingCase{"VWidthFullLeavesStartOne", PI_V_WIDTH, 1024, 7, 1},
        CouplingCase{"HWindowEndingAtLastColumnStays", PI_H_WIDTH, 1280, 1, std::nullopt},
        CouplingCase{"VWindowEndingAtLastRowStays", PI_V_START, 525, 500, std::nullopt},
        CouplingCase{"VOneRowPastTheEndMoves", PI_V_START, 526, 500, 499}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares addresses, so the lookup must hand back the shared pair objects themselves; a parameter
// outside the start/width pairs gets null.
TEST(ScanAreaPairs, OnlyStartAndWidthAreCoupled) {
    EXPECT_EQ(zr::FindScanAreaPair(PI_H_WIDTH), &zr::kHorizontalScanPair);
    EXPECT_EQ(zr::FindScanAreaPair(PI_V_START), &zr::kVerticalScanPair);
    EXPECT_EQ(zr::FindScanAreaPair(PI_SCAN_AREA), nullptr);
    EXPECT_EQ(zr::FindScanAreaPair(PI_DIGITAL_GAIN), nullptr);
}

// Records the partner's write and what is shown afterwards.
struct CouplingRecorder {
    // Returned by every send and standing for the write's result; set it negative to make the
    // write fail.
    int sendResult = 1;
    // The send and show calls, in the order CouplePartner made them.
    std::vector<std::string> calls;

    // Runs the real coupling with a send callback that records and returns sendResult, and a show
    // callback that only records.
    std::optional<int> Couple(const zr::ScanAreaPair& pair, int movedParam, int movedPos,
                              int partnerPos) {
        return zr::CouplePartner(
            pair, movedParam, movedPos, partnerPos,
            [this](int param, int value) {
                calls.push_back("send " + std::to_string(param) + "=" + std::to_string(value));
                return sendResult;
            },
            [this](int param, int value) {
                calls.push_back("show " + std::to_string(param) + "=" + std::to_string(value));
            });
    }
};

TEST(CouplePartner, WritesThePartnerThenShowsIt) {
    CouplingRecorder r;
    // The result is what the send returned, 1 here. The partner value 281 is sent first and shown
    // only after the send.
    EXPECT_EQ(r.Couple(zr::kHorizontalScanPair, PI_H_START, 1000, 1280), 1);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"send 14=281", "show 14=281"}));
}

TEST(CouplePartner, FailedWriteLeavesThePartnerWhereItWas) {
    CouplingRecorder r;
    r.sendResult = -5;
    // A failed send's code comes back unchanged and the show callback never runs, so the panel
    // keeps the old partner position.
    EXPECT_EQ(r.Couple(zr::kVerticalScanPair, PI_V_WIDTH, 600, 500), -5);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"send 11=425"}));
}

TEST(CouplePartner, NothingSentWhenTheWindowFits) {
    CouplingRecorder r;
    // Start 641 with width 640 ends at column 1280, so no callback runs and the result is nullopt.
    EXPECT_EQ(r.Couple(zr::kHorizontalScanPair, PI_H_WIDTH, 640, 641), std::nullopt);
    EXPECT_TRUE(r.calls.empty());
}

// --- preview --------------------------------------------------------------

TEST(ScanAreaMode, FirstCheckedOfOnXgaVga) {
    // The flags are On, Xga and Vga in that order. The first one set picks the mode, none set
    // gives Full, and Xga and Vga both set still give Xga.
    EXPECT_EQ(zr::ScanAreaModeFromRadios(false, false, false), ScanAreaMode::Full);
    EXPECT_EQ(zr::ScanAreaModeFromRadios(true, false, false), ScanAreaMode::Window);
    EXPECT_EQ(zr::ScanAreaModeFromRadios(false, true, true), ScanAreaMode::Xga);
    EXPECT_EQ(zr::ScanAreaModeFromRadios(false, false, true), ScanAreaMode::Vga);
}

struct PictureCase {
    const char* name;
    ScanAreaMode mode;
    ScanAreaBars bars;
    int width, height;  // of the preview
    PreviewRect window; // where the colour must be, all else black
};

class Picture : public ::testing::TestWithParam<PictureCase> {};

// The picture the preview surface paints: black, the window in colour.
TEST_P(Picture, ColourExactlyInTheWindow) {
    const PictureCase& c = GetParam();
    // In Window mode the expected rectangles fit value × size / 1280 across and value × size /
    // 1024 down, each truncated. Bars 641, 320, 257, 512 on a 141 by 117 preview give 641 × 141 /
    // 1280 = 70, 320 × 141 / 1280 = 35, 257 × 117 / 1024 = 29 and 512 × 117 / 1024 = 58.
    EXPECT_EQ(zr::ScanAreaPreviewRect(c.width, c.height, c.mode, c.bars), c.window);
    // The painted picture must agree with ScanAreaPreviewRect, so the rectangle and what is drawn
    // cannot drift apart.
    const zr::ui::SurfaceFill fill = zr::ScanAreaPicture(c.width, c.height, c.mode, c.bars);
    // Everything outside the rectangle is black. The rectangle takes one fixed colour in every
    // mode, Full included.
    EXPECT_EQ(fill.background, (zr::ui::Rgb{0, 0, 0}));
    EXPECT_EQ(fill.fill, (zr::ui::Rgb{150, 200, 190}));
    EXPECT_EQ(fill.rect,
              (zr::ui::SurfaceRect{c.window.x, c.window.y, c.window.width, c.window.height}));
}

// Sizes that do not divide evenly, so the truncation of the integer
// arithmetic shows.
INSTANTIATE_TEST_SUITE_P(ScanArea, Picture,
                         ::testing::Values(PictureCase{"OffFillsAll",
                                                       ScanAreaMode::Full,
                                                       {300, 100, 200, 50},
                                                       141,
                                                       117,
                                                       {0, 0, 141, 117}},
                                           PictureCase{"OnFollowsTheBars",
                                                       ScanAreaMode::Window,
                                                       {641, 320, 257, 512},
                                                       141,
                                                       117,
                                                       {70, 29, 35, 58}},
                                           PictureCase{"OnWholeSensorFillsAll",
                                                       ScanAreaMode::Window,
                                                       {1, 1280, 1, 1024},
                                                       141,
                                                       117,
                                                       {0, 0, 141, 117}},
                                           PictureCase{"OnStartOneLandsOneColumnIn",
                                                       ScanAreaMode::Window,
                                                       {1, 640, 1, 512},
                                                       1280,
                                                       1024,
                                                       {1, 1, 640, 512}},
                                           PictureCase{"XgaIgnoresTheBars",
                                                       ScanAreaMode::Xga,
                                                       {700, 20, 900, 30},
                                                       141,
                                                       117,
                                                       {14, 14, 112, 87}},
                                           PictureCase{"VgaIgnoresTheBars",
                                                       ScanAreaMode::Vga,
                                                       {700, 20, 900, 30},
                                                       141,
                                                       117,
                                                       {35, 31, 70, 54}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
