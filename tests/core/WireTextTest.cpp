// The one rendering of the line's bytes that traces, logs, the simulated
// camera and the test peers share.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "WireText.h"

namespace {

TEST(WireText, NamesControlCharactersAndCodesEverythingUnprintable) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {std::string("\x02"
                     "01FF8117000000\x03"
                     "1C",
                     18),
         "<STX>01FF8117000000<ETX>1C"},
        {"\x05\x06\x15", "<ENQ><ACK><NAK>"},
        // '<' is coded so that a name in the text is always a byte.
        {"<STX>", "<3C>STX>"},
        {std::string("\x00\x01\x1F\x7F\x80\xA1\xFF", 7), "<00><01><1F><7F><80><A1><FF>"},
        {" ~", " ~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zr::WireText(c.bytes), c.text) << c.text;
        const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(zr::WireText(bytes), c.text) << c.text;
    }
}

// No two bytes read the same, so a trace can be read back byte for byte.
TEST(WireText, EveryByteHasATextOfItsOwn) {
    std::set<std::string> texts;
    for (int b = 0; b < 256; ++b)
        texts.insert(zr::WireText(std::string(1, static_cast<char>(b))));
    EXPECT_EQ(texts.size(), 256u);
}

TEST(WireText, HexPairsSeparatedByOneBlank) {
    EXPECT_EQ(zr::WireHex(std::string()), "");
    EXPECT_EQ(zr::WireHex(std::string("\x02", 1)), "02");
    EXPECT_EQ(zr::WireHex(std::string("\x02"
                                      "0a\xFF",
                                      4)),
              "02 30 61 FF");
}

} // namespace
