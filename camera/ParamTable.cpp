/*
 * Defines the camera's parameter table as a constant array in ParamIndex order, built with two
 * helpers. Common rows read from area 0x81 and write to area 0x01, each at its own address with
 * its own default and range. Info rows are read-only identification registers read from area 0x90
 * and written to area 0x10, one per address 0x00 to 0x15, each ranging 0 to 65535.
 */
#include "ParamTable.h"

#include "StringIds.h"

namespace {

using namespace zr::ids;

// RW rows are read and also sent by bulk writes; RO rows are only read.
constexpr uint8_t RW = PARAM_WRITE_ALL | PARAM_READABLE;
constexpr uint8_t RO = PARAM_READABLE;

// Every row built here leaves both conversion pointers null.
constexpr CameraParamDef Common(uint8_t flags, uint8_t address, int32_t def, int32_t min,
                                int32_t max, int32_t nameId) {
    return {flags, 0x81, 0x01, address, def, min, max, nullptr, nullptr, nameId};
}

constexpr CameraParamDef Info(uint8_t address) {
    return {RO, 0x90, 0x10, address, 0, 0, 65535, nullptr, nullptr, IDS_CAMERA_INFORMATION};
}

} // namespace

// Position is the row index: entry n must match ParamIndex n, and the 22 Info entries fill
// PI_INFO_FIRST (19) through PI_INFO_LAST (40).
const CameraParamDef g_ParamDefs[PARAM_COUNT] = {
    Common(RW, 0x04, 0, 0, 4, IDS_TRIGGER_MODE),
    Common(RW, 0x08, 0, 0, 255, IDS_SHUTTER_SPEED),
    Common(RW, 0x0B, 0, 0, 6, IDS_GAIN_LEVEL),
    Common(RW, 0x0C, 0, 0, 255, IDS_GAIN_LEVEL),
    Common(RW, 0x0F, 0, 0, 1, IDS_TRIGGER_POLARITY),
    Common(RW, 0x11, 2044, 0, 65535, IDS_PROGRAMABLE_SHUTTER),
    Common(RW, 0x13, 0, 0, 2, IDS_V_BINNING),
    Common(RW, 0x14, 1, 0, 1, IDS_DATA_BIT),
    Common(RW, 0x17, 128, 0, 255, IDS_BLACK_LEVEL),
    Common(RO, 0x1C, 16, 0, 64, IDS_ADJUST_GAIN),
    Common(RW, 0x1E, 0, 0, 3, IDS_PARTIAL_SCAN),
    Common(RW, 0x1F, 1, 1, 1024, IDS_VIRTUAL_START),
    Common(RW, 0x20, 1024, 1, 1024, IDS_VIRTUAL_WIDTH),
    Common(RW, 0x23, 1, 1, 1280, IDS_HORIZONTAL_START),
    Common(RW, 0x24, 1280, 1, 1280, IDS_HORIZONTAL_WIDTH),
    Common(RW, 0x45, 0, 0, 1, IDS_FACTORY_SET),
    Common(RW, 0x4B, 0, 0, 1, IDS_DEFECT_CORRECTION),
    Common(RW, 0x50, 0, 0, 3, IDS_TEST_PATTERN),
    Common(RW, 0x51, 0, 0, 3, IDS_FLIP),
    Info(0x00),
    Info(0x01),
    Info(0x02),
    Info(0x03),
    Info(0x04),
    Info(0x05),
    Info(0x06),
    Info(0x07),
    Info(0x08),
    Info(0x09),
    Info(0x0A),
    Info(0x0B),
    Info(0x0C),
    Info(0x0D),
    Info(0x0E),
    Info(0x0F),
    Info(0x10),
    Info(0x11),
    Info(0x12),
    Info(0x13),
    Info(0x14),
    Info(0x15),
    Common(RO, 0x60, 0, 0, 65535, IDS_CAMERA_INFORMATION),
    {0, 0x00, 0x00, 0x00, 0, 0, 0, nullptr, nullptr, IDS_RESERVED},
};
