// The camera-character filter and the edit that applies it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <utility>
#include <vector>

#include "CameraCharEdit.h"

namespace {

using Verdict = zr::CameraCharFilter::Verdict;

// The filter remembers a lead byte across characters, so each case is a sequence.
struct FilterCase {
    const char* name;
    std::vector<std::pair<unsigned int, Verdict>> typed;
};

class CameraCharFilterSequence : public ::testing::TestWithParam<FilterCase> {};

TEST_P(CameraCharFilterSequence, Verdicts) {
    zr::CameraCharFilter::Reset();
    int i = 0;
    for (auto [byte, verdict] : GetParam().typed)
        EXPECT_EQ(zr::CameraCharFilter::Filter(byte), verdict) << "character " << i++ << " 0x" << std::hex << byte;
}

INSTANTIATE_TEST_SUITE_P(
    CameraChars, CameraCharFilterSequence,
    ::testing::Values(
        FilterCase{"CameraCharactersPass",
                   {{'A', Verdict::Pass}, {'z', Verdict::Pass}, {'7', Verdict::Pass}, {0xB1, Verdict::Pass},
                    {'-', Verdict::Pass}, {8, Verdict::Pass}}},
        FilterCase{"OthersAreRefused", {{'~', Verdict::Refuse}, {'@', Verdict::Refuse}, {0x7F, Verdict::Refuse}}},
        FilterCase{"DoubleByteCharacterDroppedThenRefused",
                   {{0x93, Verdict::Drop}, {0xFA, Verdict::Refuse}, {'A', Verdict::Pass}}},
        FilterCase{"TrailByteRefusedEvenWhenACameraCharacter",
                   {{0xE0, Verdict::Drop}, {'A', Verdict::Refuse}, {'A', Verdict::Pass}}}),
    [](const auto& info) { return std::string(info.param.name); });

class CameraCharEditTyping : public ::testing::Test {
protected:
    CameraCharEditTyping() {
        zr::CameraCharFilter::Reset();
        edit.SetControlId(1140);
        edit.SetRefusalHandler([this](int id, int code) {
            refusals.emplace_back(id, code);
            return -1;  // no beep in tests
        });
    }

    zr::CCameraCharEdit edit;
    std::vector<std::pair<int, int>> refusals;
};

TEST_F(CameraCharEditTyping, KeepsCameraCharactersAndReportsTheRest) {
    QTest::keyClicks(&edit, "AB~1");
    EXPECT_EQ(edit.text(), "AB1");
    EXPECT_EQ(refusals, (std::vector<std::pair<int, int>>{{1140, 0x8000}}));

    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "AB");
}

TEST_F(CameraCharEditTyping, HalfWidthKatakanaPassesWideCharactersAreRefused) {
    for (char16_t c : {u'\uFF71', u'\u65E5', u'C'}) {  // ｱ, 日, C as an input method delivers them
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(&edit, &press);
    }
    EXPECT_EQ(edit.text(), QString::fromUtf8("\uFF71C"));
    EXPECT_EQ(refusals.size(), 1u);
}

}  // namespace
