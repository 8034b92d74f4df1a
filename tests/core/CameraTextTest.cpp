// The camera's single-byte characters on their way to the screen and, in the
// edit fields, back.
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

// Each row is checked in both directions, and the streamed name tells which row and which
// direction failed.
TEST(CameraText, DecodesAndEncodesTheSameCharacters) {
    for (const Case& c : kBothWays) {
        EXPECT_EQ(zr::CameraBytesToUtf8(c.camera), c.utf8) << c.name;
        EXPECT_EQ(zr::Utf8ToCameraBytes(c.utf8), c.camera) << c.name;
    }
}

// What people are shown: code page 932 single bytes, nothing else.
TEST(CameraText, DisplayShowsSingleByteCharactersAndMarksTheRest) {
    // U+FFFD is the mark put in place of every byte the display does not show; the expected texts
    // below are built from copies of it.
    const std::string unknown = "\uFFFD";
    const struct {
        const char* name;
        std::string camera;
        std::string shown;
    } cases[] = {
        {"ascii from blank to tilde", " ZR-VT300DLC~", " ZR-VT300DLC~"},
        {"first and last half-width katakana", "\xA1\xDF", "\uFF61\uFF9F"},
        {"zero ends the text", std::string("AB\0CD", 5), "AB"},
        {"zero first", std::string("\0A", 2), ""},
        {"control characters", "\x01\x1F\x7F", unknown + unknown + unknown},
        {"below the katakana", "\x80\xA0", unknown + unknown},
        {"above the katakana", "\xE0\xFF", unknown + unknown},
        {"a lead byte does not join the next", "\x81\x40", unknown + "@"},
    };
    // The display is stricter than CameraBytesToUtf8: 0x80 and 0xA0, which the round-trip table
    // decodes to U+0080 and U+00A0, are shown here as marks. A zero byte cuts the text, so
    // "AB\0CD" shows as "AB". The lead byte 0x81 is marked on its own, and the 0x40 after it still
    // shows as "@".
    for (const auto& c : cases)
        EXPECT_EQ(zr::CameraTextToDisplay(c.camera), c.shown) << c.name;
}

// Whatever the camera holds, the text shown holds no control character.
TEST(CameraText, DisplayNeverHoldsAControlCharacter) {
    // Byte 0 is left out: it ends the text and gives an empty result, which the ASSERT below would
    // reject.
    for (int b = 1; b < 256; ++b) {
        const std::string shown = zr::CameraTextToDisplay(std::string(1, static_cast<char>(b)));
        ASSERT_FALSE(shown.empty()) << b;
        // Each byte of the UTF-8 result is checked, not each character. The bytes of a multibyte
        // sequence are all 0x80 or above, so they pass this test, while any single-byte C0 control
        // or DEL fails it.
        for (unsigned char c : shown)
            EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "byte " << b;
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
