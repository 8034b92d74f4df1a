// The simulated camera keeps its own register map, as a camera would; the
// host program has its parameter table. Held against each other, a wrong
// address, default or range in either shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "CameraModel.h"
#include "ParamTable.h"
#include "SimSettings.h"

namespace {

using zrsim::CameraModel;
using zrsim::CommonRegister;

std::string Hex(int addr) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", addr);
    return text;
}

const CommonRegister* SimRegister(int addr) {
    for (const CommonRegister& reg : CameraModel::CommonRegisters())
        if (reg.addr == addr)
            return &reg;
    return nullptr;
}

TEST(RegisterMap, EveryCommonRowIsARegisterOfTheCameraAndBack) {
    std::set<int> hostAddresses;
    for (int row = 0; row < PARAM_COUNT; ++row) {
        const CameraParamDef& def = g_ParamDefs[row];
        if (def.writeArea != 0x01)
            continue;
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(def.readArea, def.writeArea | 0x80);
        hostAddresses.insert(def.address);
        const CommonRegister* reg = SimRegister(def.address);
        if (!reg) {
            ADD_FAILURE() << "the camera has no Common register " << Hex(def.address);
            continue;
        }
        EXPECT_EQ(reg->value, def.defaultValue);
        EXPECT_EQ(reg->min, def.minimum);
        EXPECT_EQ(reg->max, def.maximum);
    }
    for (const CommonRegister& reg : CameraModel::CommonRegisters())
        EXPECT_TRUE(hostAddresses.count(reg.addr))
            << "no row of the table for Common register " << Hex(reg.addr);
    EXPECT_EQ(g_ParamDefs[PI_FACTORY_SET].address, CameraModel::kFactorySetAddr);
}

// Read through the table's INFO addresses, the identification rows hold the
// texts the camera was made with, two characters a row, the first in the low
// byte.
TEST(RegisterMap, InformationRowsHoldTheCamerasTexts) {
    const zrsim::Identity identity{"ABCDEFGHIJKLMNOP", "QRSTUVWXYZ012345", "67890123", "wxyz"};
    const zr::ZrValues values = zrsim::CollectSettings(CameraModel(identity));
    const struct {
        const char* what;
        int first, end;
        const std::string& text;
    } blocks[] = {
        {"vendor", PI_VENDOR_FIRST, PI_MODEL_FIRST, identity.vendor},
        {"model", PI_MODEL_FIRST, PI_SERIAL_FIRST, identity.model},
        {"serial", PI_SERIAL_FIRST, PI_VERSION_FIRST, identity.serial},
        {"version", PI_VERSION_FIRST, PI_INFO_LAST + 1, identity.version},
    };
    for (const auto& block : blocks) {
        ASSERT_EQ(2 * (block.end - block.first), static_cast<int>(block.text.size())) << block.what;
        for (int row = block.first; row < block.end; ++row) {
            const std::size_t k = 2 * static_cast<std::size_t>(row - block.first);
            EXPECT_EQ(values[row], block.text[k] | (block.text[k + 1] << 8))
                << block.what << ", row " << row;
        }
    }
}

} // namespace
