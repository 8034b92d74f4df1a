// The camera's single-byte characters on their way to and from the windows.
#include <gtest/gtest.h>

#include <string>

#include "CameraText.h"

namespace {

struct Case {
    const char* name;
    std::string camera;
    std::string utf8;
};

const Case kBothWays[] = {
    {"ascii", "ZR-VT300DLC", "ZR-VT300DLC"},
    {"first and last half-width katakana", "\xA1\xDF", "｡ﾟ"},
    {"katakana model name", "\xBA\xD3\xDD", "ｺﾓﾝ"},
    {"byte below the katakana is Latin-1", "\xA0\xE0", "\u00A0\u00E0"},
    {"high control byte", "\x80", "\u0080"},
    {"empty", "", ""},
};

TEST(CameraText, DecodesAndEncodesTheSameCharacters) {
    for (const Case& c : kBothWays) {
        EXPECT_EQ(zr::CameraBytesToUtf8(c.camera), c.utf8) << c.name;
        EXPECT_EQ(zr::Utf8ToCameraBytes(c.utf8), c.camera) << c.name;
    }
}

TEST(CameraText, WhatTheCameraCannotStoreBecomesAQuestionMark) {
    const struct {
        const char* name;
        std::string utf8;
        std::string camera;
    } cases[] = {
        {"kanji", "12全4", "12?4"},
        {"full-width katakana", "ア", "?"},
        {"astral character", "\U0001F600A", "?A"},
        {"cut-off sequence", "A\xE3\x82", "A??"},
        {"stray continuation byte",
         "\x80"
         "B",
         "?B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zr::Utf8ToCameraBytes(c.utf8), c.camera) << c.name;
}

} // namespace
