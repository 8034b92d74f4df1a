// The simulated camera's settings to and from the 43 rows of a .zr file.
#include "SimSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ParamTable.h"

namespace {

using zrsim::Area;
using zrsim::CameraModel;

// The settings of a camera built with no arguments; each call builds a fresh camera, so every test
// compares against the same untouched baseline.
zr::ZrValues Shipped() {
    return zrsim::CollectSettings(CameraModel{});
}

// Checks only these six host rows against the table; the other rows are covered by the identity
// and reserved checks below.
TEST(SimSettings, AShippedCameraHoldsTheTableDefaultsAndItsIdentity) {
    zr::ZrValues values = Shipped();
    for (int row :
         {PI_VARIABLE_SHUTTER, PI_BLACK_LEVEL, PI_ADJUST_GAIN, PI_V_WIDTH, PI_H_WIDTH, PI_FLIP})
        EXPECT_EQ(values[row], g_ParamDefs[row].defaultValue) << row;
    EXPECT_EQ(values[PI_VENDOR_FIRST], 'M' | ('O' << 8)); // "MORVALE", two characters a row
    // The reserved row carries no register, so it reads back as zero.
    EXPECT_EQ(values[PI_RESERVED], 0);
}

TEST(SimSettings, AppliedValuesReadBackAsTheyWere) {
    zr::ZrValues values = Shipped();
    values[PI_BLACK_LEVEL] = 40;
    values[PI_VARIABLE_SHUTTER] = 0x1234;
    values[PI_H_WIDTH] = 640;
    values[PI_ADJUST_GAIN] = 33;
    values[PI_MODEL_FIRST] = 'A' | ('B' << 8);
    // An arbitrary bit pattern, to show that this row too is written to the camera and read back
    // unchanged.
    values[PI_INFO_ENABLE] = 0x3B71;
    CameraModel model;
    ASSERT_EQ(zrsim::ApplySettings(model, values), "");
    EXPECT_EQ(zrsim::CollectSettings(model), values);
    // The shutter value 0x1234 set above reads back from Common register 0x11 as the bytes 0x12,
    // 0x34 and 0.
    EXPECT_EQ(model.Get(Area::Common, 0x11), (zrsim::RegBytes{0x12, 0x34, 0}));
}

TEST(SimSettings, WhatAFileCannotMeanIsLeftOrRefused) {
    // A file made without a camera has no identity: the camera keeps its own.
    zr::ZrValues noIdentity = Shipped();
    // Zeroing every INFO row stands for a file with no identity; the camera must keep the texts it
    // was made with.
    for (int row = PI_INFO_FIRST; row <= PI_INFO_LAST; ++row)
        noIdentity[row] = 0;
    // A second, ordinary change, to show that the rest of the file is still applied when the
    // identity rows are skipped.
    noIdentity[PI_FLIP] = 2;
    CameraModel model;
    ASSERT_EQ(zrsim::ApplySettings(model, noIdentity), "");
    EXPECT_EQ(zrsim::CollectSettings(model)[PI_VENDOR_FIRST], Shipped()[PI_VENDOR_FIRST]);
    EXPECT_EQ(zrsim::CollectSettings(model)[PI_FLIP], 2);

    // A factory set in the file does not leave the camera busy.
    zr::ZrValues busy = Shipped();
    busy[PI_FACTORY_SET] = 1;
    ASSERT_EQ(zrsim::ApplySettings(model, busy), "");
    // Register 0x45 reads 0 even though the file held 1 for the factory set row.
    EXPECT_EQ(model.Value(Area::Common, 0x45), 0);

    // A value its register cannot hold changes nothing.
    for (auto [row, value] :
         {std::pair{PI_BLACK_LEVEL, 0x1000000}, {PI_H_WIDTH, 0x10000}, {PI_H_WIDTH, -1}}) {
        zr::ZrValues bad = Shipped();
        // A valid change in the same file, which must not land either: refusal is for the whole
        // file, not the one row.
        bad[PI_FLIP] = 3;
        bad[row] = value;
        CameraModel untouched;
        // The error text must name the offending row as "row N".
        EXPECT_NE(zrsim::ApplySettings(untouched, bad).find("row " + std::to_string(row)),
                  std::string::npos);
        EXPECT_EQ(zrsim::CollectSettings(untouched), Shipped()) << row;
    }
}

TEST(SimSettings, FilesAreSavedAndLoaded) {
    char tmpl[] = "/tmp/simsettings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    CameraModel camera;
    camera.SetValue(Area::Common, 0x24, 640);
    ASSERT_EQ(zrsim::SaveSettingsFile(camera, (dir / "a.zr").string()), "");
    // A saved file always has the fixed .zr size, whatever the values in it.
    EXPECT_EQ(std::filesystem::file_size(dir / "a.zr"), zr::kZrFileSize);
    CameraModel loaded;
    ASSERT_EQ(zrsim::LoadSettingsFile(loaded, (dir / "a.zr").string()), "");
    EXPECT_EQ(loaded.Value(Area::Common, 0x24), 640);

    // Holds a header but no values, so loading must stop at the missing data.
    std::ofstream(dir / "short.zr") << "\x17ZR-Q40 Data Version1.00";
    // The same header text in different letter case, so the header check must reject it before any
    // values are read.
    std::ofstream(dir / "other.zr") << "\x17ZR-Q40 DATA VERSION1.00";
    const struct {
        std::string path;
        std::string message;
    } bad[] = {
        {(dir / "missing.zr").string(), "cannot read "},
        {(dir / "short.zr").string(), "ends before its last value"},
        {(dir / "other.zr").string(), "is not a ZR-VT300DLC settings file"},
    };
    for (const auto& b : bad) {
        CameraModel untouched;
        EXPECT_NE(zrsim::LoadSettingsFile(untouched, b.path).find(b.message), std::string::npos)
            << b.path;
        // Each failed load must leave the camera at its shipped settings.
        EXPECT_EQ(zrsim::CollectSettings(untouched), Shipped());
    }
    // A target in a folder that does not exist yields an error text; a new file in an existing
    // folder yields an empty one.
    EXPECT_NE(zrsim::CheckSettingsTarget((dir / "no" / "x.zr").string()), "");
    EXPECT_EQ(zrsim::CheckSettingsTarget((dir / "b.zr").string()), "");
    std::filesystem::remove_all(dir);
}

} // namespace
