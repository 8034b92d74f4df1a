// The camera-character filter and the edit rule that applies it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "CameraCharEdit.h"

namespace {

using Verdict = zr::CameraCharFilter::Verdict;

// The filter remembers a lead byte across characters, so each case is a sequence.
struct FilterCase {
    // The name becomes the suffix of each instantiated test, through the lambda passed last to
    // INSTANTIATE_TEST_SUITE_P.
    const char* name;
    std::vector<std::pair<unsigned int, Verdict>> typed;
};

class CameraCharFilterSequence : public ::testing::TestWithParam<FilterCase> {};

TEST_P(CameraCharFilterSequence, Verdicts) {
    // Filter and Reset are called on the class, not on an object, so the remembered lead byte
    // outlives every case; resetting first keeps a lead byte left by an earlier sequence from
    // turning this sequence's first byte into a trail byte.
    zr::CameraCharFilter::Reset();
    int i = 0;
    for (auto [byte, verdict] : GetParam().typed)
        EXPECT_EQ(zr::CameraCharFilter::Filter(byte), verdict)
            << "character " << i++ << " 0x" << std::hex << byte;
}

INSTANTIATE_TEST_SUITE_P(
    CameraChars, CameraCharFilterSequence,
    ::testing::Values(
        FilterCase{"CameraCharactersPass",
                   {{'A', Verdict::Pass},
                    {'z', Verdict::Pass},
                    {'7', Verdict::Pass},
                    {0xB1, Verdict::Pass},
                    {'-', Verdict::Pass},
                    {8, Verdict::Pass}}},
        FilterCase{"OthersAreRefused",
                   {{'~', Verdict::Refuse}, {'@', Verdict::Refuse}, {0x7F, Verdict::Refuse}}},
        FilterCase{"DoubleByteCharacterDroppedThenRefused",
                   {{0x93, Verdict::Drop}, {0xFA, Verdict::Refuse}, {'A', Verdict::Pass}}},
        FilterCase{"TrailByteRefusedEvenWhenACameraCharacter",
                   {{0xE0, Verdict::Drop}, {'A', Verdict::Refuse}, {'A', Verdict::Pass}}}),
    [](const auto& info) { return std::string(info.param.name); });

class CameraCharEditTyping : public ::testing::Test {
protected:
    CameraCharEditTyping() : edit([this] { ++beeps; }) {
        zr::CameraCharFilter::Reset();
        edit.SetControlId(1140);
        // Each refusal is recorded as (control id, code), and the handler's return value is the
        // fixture's answer; in the second test answer 0 is followed by one beep, while -1 gives
        // none.
        edit.SetRefusalHandler([this](int id, int code) {
            refusals.emplace_back(id, code);
            return answer;
        });
    }

    // The characters the edit took.
    std::u32string Type(const std::u32string& typed) {
        std::u32string taken;
        // OnChar returning true means the edit keeps the character, so taken holds exactly what
        // would reach the text.
        for (char32_t c : typed)
            if (edit.OnChar(c))
                taken += c;
        return taken;
    }

    zr::CameraCharEdit edit;
    std::vector<std::pair<int, int>> refusals;
    int answer = -1; // no beep
    int beeps = 0;
};

TEST_F(CameraCharEditTyping, KeepsCameraCharactersAndReportsTheRest) {
    // Only '~' is refused, so one refusal is reported with the id set in the constructor;
    // backspace (8) passes through.
    EXPECT_EQ(Type(U"AB~1\b"), U"AB1\b");
    EXPECT_EQ(refusals, (std::vector<std::pair<int, int>>{{1140, 0x8000}}));
    EXPECT_EQ(beeps, 0);
}

TEST_F(CameraCharEditTyping, HalfWidthKatakanaPassesWideCharactersAreRefusedWithABeep) {
    answer = 0;
    // U+FF71 is taken like a single-byte camera character, while U+65E5 is refused; because answer
    // is 0, that refusal also produces a beep.
    EXPECT_EQ(Type(U"\uFF71\u65E5C"), U"\uFF71C"); // ｱ, 日, C as an input method delivers them
    EXPECT_EQ(refusals.size(), 1u);
    EXPECT_EQ(beeps, 1);
}

} // namespace
