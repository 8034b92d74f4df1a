// The read-back after a write: against the simulated camera with registers
// that take no writes, over a real pseudo-terminal.
#include <gtest/gtest.h>

#include "CameraData.h"
#include "ReadBack.h"
#include "RecordingUi.h"
#include "SimPeer.h"

namespace {

class ReadBack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(cam.OpenDevice(sim.Path(), 9600, 8, 0, 0), 0);
        // Black level and flip acknowledge writes but keep their values.
        sim.WithModel([](zrsim::CameraModel& m) {
            m.SetStuck(zrsim::Area::Common, 0x17);
            m.SetStuck(zrsim::Area::Common, 0x51);
        });
    }

    // Writes the values as the bulk write does and returns them in file units.
    zr::ZrValues WriteAll(const std::vector<std::pair<int, int>>& changes) {
        for (auto [index, value] : changes)
            cam.SetValue(index, value, false);
        EXPECT_EQ(cam.WriteAllParams(), 0);
        return zr::CollectZrValues(cam);
    }

    zrtest::RecordingUi ui;
    zrtest::SimPeer sim;
    CCameraData cam;
};

TEST_F(ReadBack, NamesTheRowsThatDidNotTakeAndKeepsTheWrittenValues) {
    zr::ZrValues sent = WriteAll({{PI_BLACK_LEVEL, 40}, {PI_FLIP, 2}, {PI_H_WIDTH, 640}});
    zr::ReadBackResult r = zr::ReadBackWritten(cam, sent);
    ASSERT_EQ(r.result, 0);
    EXPECT_TRUE(r.Completed());
    EXPECT_FALSE(r.AllTook());
    ASSERT_EQ(r.differences.size(), 2u);
    EXPECT_EQ(r.differences[0].index, PI_BLACK_LEVEL);
    EXPECT_EQ(r.differences[0].expected, 40);
    EXPECT_EQ(r.differences[0].actual, 128);
    EXPECT_EQ(r.differences[1].index, PI_FLIP);
    EXPECT_EQ(r.differences[1].actual, 0);
    EXPECT_EQ(zr::DescribeReadBackDifference(r.differences[0]),
              "Black Level (row 8): sent 40, the camera holds 128");
    // What the camera object keeps is still what was written.
    EXPECT_EQ(zr::CollectZrValues(cam), sent);
    // One progress step per row read, the factory-set row not among them.
    ASSERT_EQ(ui.progress.size(), 18u + 17u);
    EXPECT_EQ(ui.progress.back().done, 17);
    EXPECT_EQ(ui.progress.back().index, PI_FLIP);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ReadBack, ReadsTheGivenRowsOnce) {
    ASSERT_EQ(cam.WriteParam(PI_ADJUST_GAIN, 33), 1);
    ASSERT_EQ(cam.WriteParam(PI_BLACK_LEVEL, 3), 1);
    zr::ZrValues sent{};
    sent[PI_ADJUST_GAIN] = 33;
    sent[PI_BLACK_LEVEL] = 3;
    ui.progress.clear();
    // Adjust gain is no row of a bulk write, yet it was written and is compared;
    // the factory-set row and the reserved row are never read back.
    zr::ReadBackResult r = zr::ReadBackWritten(
        cam, sent, {PI_BLACK_LEVEL, PI_ADJUST_GAIN, PI_BLACK_LEVEL, PI_FACTORY_SET, PI_RESERVED});
    ASSERT_TRUE(r.Completed());
    ASSERT_EQ(r.differences.size(), 1u);
    EXPECT_EQ(r.differences[0].index, PI_BLACK_LEVEL);
    EXPECT_EQ(ui.progress.size(), 2u);
}

TEST_F(ReadBack, AFailedOrStoppedReadEndsItWithTheRowsBeforeCompared) {
    zr::ZrValues sent = WriteAll({{PI_BLACK_LEVEL, 40}});
    ui.progress.clear();
    ui.stopAfterSteps = 9; // after black level (the ninth), before scan area
    zr::ReadBackResult stopped = zr::ReadBackWritten(cam, sent);
    EXPECT_EQ(stopped.result, CCameraData::STOPPED);
    EXPECT_EQ(stopped.failedRow, PI_SCAN_AREA);
    ASSERT_EQ(stopped.differences.size(), 1u);
    EXPECT_EQ(stopped.differences[0].index, PI_BLACK_LEVEL);

    ui.stopAfterSteps = -1;
    zrsim::Faults faults;
    faults.corruptReplies = 20; // every reply of all four sends (each NAK brings one more)
    sim.SetFaults(faults);
    zr::ReadBackResult failed = zr::ReadBackWritten(cam, sent);
    EXPECT_EQ(failed.result, -COMM_CHECKSUM);
    EXPECT_EQ(failed.failedRow, PI_TRIGGER_MODE);
    EXPECT_FALSE(failed.Completed());
    EXPECT_TRUE(failed.differences.empty());
    EXPECT_EQ(zr::CollectZrValues(cam), sent);
    EXPECT_TRUE(ui.messages.empty()) << "the caller shows the error";
}

} // namespace
