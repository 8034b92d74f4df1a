// The control panel's rules on the fake seam against the simulated camera:
// each control's frame, the enable rules, the value texts, scroll steps with
// clamping, failed writes, the scan area, the camera information, the serial
// number with its log, and the factory set.
#include <algorithm>
#include <chrono>
#include <regex>

#include "FactorySet.h"
#include "FactorySetBackup.h"
#include "PanelIds.h"
#include "PanelRig.h"
#include "ScanAreaGeometry.h"
#include "TempCurrentDir.h"

using namespace zr::ids::panel;
using zr::ScrollCode;
using zrtest::PanelRig;
using Commands = std::vector<std::string>;

namespace {

constexpr int kShutterRadios[] = {IDC_SHUTTER_OFF,     IDC_SHUTTER_1_60,    IDC_SHUTTER_1_100,
                                  IDC_SHUTTER_1_250,   IDC_SHUTTER_1_1000,  IDC_SHUTTER_1_2000,
                                  IDC_SHUTTER_1_4000,  IDC_SHUTTER_1_10000, IDC_SHUTTER_1_50000,
                                  IDC_SHUTTER_VARIABLE};

constexpr int kScanWindowControls[] = {IDC_V_START_BAR,   IDC_V_WIDTH_BAR,   IDC_H_START_BAR,
                                       IDC_H_WIDTH_BAR,   IDC_V_START_TEXT,  IDC_V_WIDTH_TEXT,
                                       IDC_H_START_TEXT,  IDC_H_WIDTH_TEXT,  IDC_V_START_LABEL,
                                       IDC_V_WIDTH_LABEL, IDC_H_START_LABEL, IDC_H_WIDTH_LABEL};

const std::string kEnableCode = "01FF01603B7100";

Commands Only(const std::string& command) {
    return {command};
}

// Puts a text into the INFO registers the way the camera keeps it: two
// characters per register, the first in d1.
void SetCameraText(zrtest::SerialLineCamera& camera, uint8_t firstAddress, int registers,
                   const std::string& text) {
    for (int k = 0; k < registers; ++k) {
        auto at = [&](std::size_t i) {
            return i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{0};
        };
        camera.SetRegister(zrsim::Area::Info, static_cast<uint8_t>(firstAddress + k),
                           {at(2 * k), at(2 * k + 1), 0});
    }
}

// --- controls, enable rules, value texts, scroll bars --------------------------

// Each case starts from a camera in trigger FIXED, so every group is enabled.
class PanelControls : public PanelRig {
protected:
    void SetUp() override {
        camera.SetRegister(zrsim::Area::Common, 0x04, {1, 0, 0});
        Start();
    }
    bool Enabled(int id) { return Form().IsEnabled(id); }
    std::string Text(int id) { return Form().Text(id); }
};

TEST_F(PanelControls, StartsWithTheHiddenGroupsHiddenTheRangesSetAndTheTimerRunning) {
    for (int id : {IDC_ADJUST_GAIN_BAR, IDC_INFO_BOX, IDC_SERIAL_BOX, IDC_SERIAL_EDIT,
                   IDC_ANALOG_X6_0, IDC_TEST_PATTERN_BOX, IDC_DEFECT_ON, IDC_SERIAL_7_DIGITS})
        EXPECT_FALSE(Form().IsShown(id)) << id;
    EXPECT_TRUE(Form().IsShown(IDC_ANALOG_X4_0));
    EXPECT_EQ(Form().GetScrollRange(IDC_DIGITAL_GAIN_BAR), (zr::ui::ScrollRange{0, 128}));
    EXPECT_EQ(Form().GetScrollRange(IDC_H_START_BAR), (zr::ui::ScrollRange{1, 1280}));
    EXPECT_EQ(Form().GetScrollRange(IDC_V_WIDTH_BAR), (zr::ui::ScrollRange{1, 1024}));
    EXPECT_EQ(Form().GetScrollRange(IDC_SERIAL_SPIN), (zr::ui::ScrollRange{0, 9999999}));
    EXPECT_EQ(Form().TimerPeriod(CZRQ40View::kTimerId), 100);
    EXPECT_TRUE(Form().Tick(CZRQ40View::kTimerId));
    EXPECT_TRUE(camera.Commands().empty()); // a tick does nothing
}

// Each control names its parameter, register and range; a bar gives its own
// range, narrower than the parameter's for the digital gain.
TEST_F(PanelControls, ToolTipsNameParameterRegisterAndRange) {
    const struct {
        int id;
        const char* tip;
    } cases[] = {
        {IDC_BLACK_BAR, "Black level: Common 0x17, 0..255"},
        {IDC_BLACK_TEXT, "Black level: Common 0x17, 0..255"},
        {IDC_DIGITAL_GAIN_BAR, "Digital gain: Common 0x0C, 0..128"},
        {IDC_V_WIDTH_BAR, "Vertical width: Common 0x20, 1..1024"},
        {IDC_MODE_FIXED, "Trigger mode: Common 0x04, 0..4"},
        {IDC_ANALOG_X1_5, "Analog gain: Common 0x0B, 0..6"},
        {IDC_SHUTTER_VARIABLE, "Shutter speed: Common 0x08, 0..255"},
        {IDC_FLIP_HV, "Flip: Common 0x51, 0..3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Form().Control(c.id)->toolTip, c.tip) << c.id;
}

TEST_F(PanelControls, EachRadioSendsItsFrame) {
    const struct {
        const char* name;
        int radio, param, value;
        std::string command;
    } cases[] = {
        {"NEGA", IDC_POLARITY_NEGA, PI_TRIGGER_POLARITY, 1, "01FF010F010000"},
        {"trigger OFF", IDC_MODE_OFF, PI_TRIGGER_MODE, 0, "01FF0104000000"},
        {"8bit", IDC_DATA_BIT_8, PI_DATA_BIT, 0, "01FF0114000000"},
        {"VARIABLE", IDC_SHUTTER_VARIABLE, PI_SHUTTER_SPEED, 255, "01FF0108FF0000"},
        {"x 4.0", IDC_ANALOG_X4_0, PI_ANALOG_GAIN, 4, "01FF010B040000"},
        {"FLIP HV", IDC_FLIP_HV, PI_FLIP, 3, "01FF0151030000"},
        {"BINNING ON", IDC_BINNING_ON, PI_BINNING, 1, "01FF0113010000"},
        {"scan VGA", IDC_SCAN_VGA, PI_SCAN_AREA, 3, "01FF011E030000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera.Forget();
        document.modified = false;
        ASSERT_TRUE(Form().Click(c.radio));
        EXPECT_EQ(camera.Commands(), Only(c.command));
        EXPECT_EQ(theCamera.GetValue(c.param, false), c.value);
        EXPECT_TRUE(Form().IsChecked(c.radio));
        EXPECT_TRUE(document.modified);
    }
    EXPECT_TRUE(shell.Messages().empty());
}

// Clicking the radio already checked sends again; an equal value leaves
// the document unmodified.
TEST_F(PanelControls, CheckedRadioSendsAgain) {
    Form().Click(IDC_MODE_FIXED);
    EXPECT_EQ(camera.Commands(), Only("01FF0104010000"));
    EXPECT_FALSE(document.modified);
}

// The arrow keys move through a push-like group as the dialog manager moves
// through automatic radios, round the group, and the radio reached sends its
// value as a click on it does.
TEST_F(PanelControls, ArrowsInAPushLikeGroupSendAsAClickDoes) {
    ASSERT_TRUE(Form().Click(IDC_FLIP_OFF));
    const struct {
        zr::ui::DialogKey key;
        int radio, value;
    } steps[] = {{zr::ui::DialogKey::Down, IDC_FLIP_H, 1},
                 {zr::ui::DialogKey::Up, IDC_FLIP_OFF, 0},
                 {zr::ui::DialogKey::Left, IDC_FLIP_HV, 3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.radio);
        camera.Forget();
        EXPECT_TRUE(Form().PressKey(step.key));
        char frame[16];
        std::snprintf(frame, sizeof frame, "01FF0151%02X0000", step.value);
        EXPECT_EQ(camera.Commands(), Only(frame));
        EXPECT_EQ(Form().CheckedRadio(IDC_FLIP_OFF), step.radio);
        EXPECT_EQ(theCamera.GetValue(PI_FLIP, false), step.value);
    }
}

TEST_F(PanelControls, ClicksApplyTheEnableRules) {
    Form().Click(IDC_MODE_OFF);
    EXPECT_FALSE(Enabled(IDC_POLARITY_NEGA));
    EXPECT_FALSE(Enabled(IDC_POLARITY_BOX));
    Form().Click(IDC_MODE_FIXED);
    EXPECT_TRUE(Enabled(IDC_POLARITY_NEGA));
    Form().Click(IDC_SHUTTER_VARIABLE);
    EXPECT_TRUE(Enabled(IDC_VARIABLE_BAR));
    EXPECT_TRUE(Enabled(IDC_VARIABLE_TEXT));
    EXPECT_TRUE(Enabled(IDC_VARIABLE_LABEL));
    Form().Click(IDC_SHUTTER_1_60);
    EXPECT_FALSE(Enabled(IDC_VARIABLE_BAR));
}

TEST_F(PanelControls, RefreshAppliesTheEnableRules) {
    const struct {
        const char* name;
        int trigger, shutter;
        int checkedShutter; // 0: none
        bool shutterEnabled, variableEnabled, polarityEnabled;
    } cases[] = {
        {"OFF, 1/60", 0, 1, IDC_SHUTTER_1_60, true, false, false},
        {"FIXED, VARIABLE", 1, 255, IDC_SHUTTER_VARIABLE, true, true, true},
        {"mode 3, 1/250", 3, 3, IDC_SHUTTER_1_250, false, false, true},
        // The shutter rule comes after the trigger rule.
        {"mode 4, VARIABLE", 4, 255, IDC_SHUTTER_VARIABLE, false, true, true},
        {"FIXED, speed 9", 1, 9, 0, true, false, true},
        {"FIXED, speed 10", 1, 10, 0, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theCamera.SetValue(PI_SCAN_AREA, 1, false);
        theCamera.SetValue(PI_SHUTTER_SPEED, c.shutter, false);
        ShowStored(PI_TRIGGER_MODE, c.trigger);

        EXPECT_EQ(Form().IsChecked(IDC_MODE_OFF), c.trigger == 0);
        EXPECT_EQ(Form().IsChecked(IDC_MODE_FIXED), c.trigger == 1);
        for (int id : kShutterRadios) {
            EXPECT_EQ(Form().IsChecked(id), id == c.checkedShutter) << id;
            EXPECT_EQ(Enabled(id), c.shutterEnabled) << id;
        }
        EXPECT_EQ(Enabled(IDC_SHUTTER_BOX), c.shutterEnabled);
        for (int id : {IDC_VARIABLE_BAR, IDC_VARIABLE_TEXT, IDC_VARIABLE_LABEL})
            EXPECT_EQ(Enabled(id), c.variableEnabled) << id;
        for (int id : {IDC_POLARITY_BOX, IDC_POLARITY_POSI, IDC_POLARITY_NEGA})
            EXPECT_EQ(Enabled(id), c.polarityEnabled) << id;
        // A shutter value without a radio never checks a control of another group.
        EXPECT_TRUE(Form().IsChecked(IDC_SCAN_ON));
        EXPECT_FALSE(Form().IsChecked(IDC_SCAN_OFF));
    }
}

// The camera refuses: its error is shown once and the group shows the kept value.
TEST_F(PanelControls, FailedRadioWriteSetsTheGroupBack) {
    Form().Click(IDC_POLARITY_NEGA);
    camera.SetRefusing(true);
    camera.Forget();
    Form().Click(IDC_POLARITY_POSI);
    EXPECT_EQ(MessageTexts(), Commands{"ERROR - Unexpected character received from camera unit."});
    EXPECT_EQ(shell.Messages().front().icon, zr::MessageIcon::Error);
    EXPECT_TRUE(Form().IsChecked(IDC_POLARITY_NEGA));
    EXPECT_FALSE(Form().IsChecked(IDC_POLARITY_POSI));
    EXPECT_EQ(theCamera.GetValue(PI_TRIGGER_POLARITY, false), 1);
    EXPECT_TRUE(camera.Commands().empty());
}

// A kept value beyond the bar shows its own text with the thumb at the end.
TEST_F(PanelControls, OutOfRangeValueShowsItsText) {
    ShowStored(PI_DIGITAL_GAIN, 255);
    EXPECT_EQ(Text(IDC_DIGITAL_GAIN_TEXT), "x15.875000");
    EXPECT_EQ(Form().ScrollPos(IDC_DIGITAL_GAIN_BAR), 128);
}

TEST_F(PanelControls, ScrollStepsClampSendAndMoveTheThumb) {
    const struct {
        const char* name;
        int bar, param, start;
        ScrollCode code;
        int position, textId;
        const char* text;
        const char* command;
    } cases[] = {
        {"gain page right clamps at 128", IDC_DIGITAL_GAIN_BAR, PI_DIGITAL_GAIN, 125,
         ScrollCode::PageDown, 128, IDC_DIGITAL_GAIN_TEXT, "x4.000000", "01FF010C800000"},
        {"gain line right at 128 stays", IDC_DIGITAL_GAIN_BAR, PI_DIGITAL_GAIN, 128,
         ScrollCode::LineDown, 128, IDC_DIGITAL_GAIN_TEXT, "x4.000000", "01FF010C800000"},
        {"black page left clamps at 0", IDC_BLACK_BAR, PI_BLACK_LEVEL, 5, ScrollCode::PageUp, 0,
         IDC_BLACK_TEXT, "-128/1023", "01FF0117000000"},
        {"black line right", IDC_BLACK_BAR, PI_BLACK_LEVEL, 128, ScrollCode::LineDown, 129,
         IDC_BLACK_TEXT, "1/1023", "01FF0117810000"},
        {"shutter line left", IDC_VARIABLE_BAR, PI_VARIABLE_SHUTTER, 2044, ScrollCode::LineUp, 2043,
         IDC_VARIABLE_TEXT, "16354 us", "01FF011107FB00"},
        {"shutter page right", IDC_VARIABLE_BAR, PI_VARIABLE_SHUTTER, 2044, ScrollCode::PageDown,
         2054, IDC_VARIABLE_TEXT, "16442 us", "01FF0111080600"},
        {"width page right clamps at 1280", IDC_H_WIDTH_BAR, PI_H_WIDTH, 1275, ScrollCode::PageDown,
         1280, IDC_H_WIDTH_TEXT, " 1280 ", "01FF0124050000"},
        {"vertical start line up clamps at 1", IDC_V_START_BAR, PI_V_START, 1, ScrollCode::LineUp,
         1, IDC_V_START_TEXT, " 1 ", "01FF011F000100"},
        {"vertical width page down", IDC_V_WIDTH_BAR, PI_V_WIDTH, 500, ScrollCode::PageDown, 510,
         IDC_V_WIDTH_TEXT, " 510 ", "01FF012001FE00"},
        {"thumb track sends the tracked position", IDC_DIGITAL_GAIN_BAR, PI_DIGITAL_GAIN, 0,
         ScrollCode::ThumbTrack, 96, IDC_DIGITAL_GAIN_TEXT, "x3.000000", "01FF010C600000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theCamera.SetValue(PI_SHUTTER_SPEED, 255, false); // variable shutter bar in use
        theCamera.SetValue(PI_SCAN_AREA, 1, false);
        theCamera.SetValue(PI_H_START, 1, false); // no coupling in these cases
        theCamera.SetValue(PI_V_START, 1, false);
        ShowStored(c.param, c.start);
        camera.Forget();
        ASSERT_TRUE(Form().Scroll(c.bar, c.code, c.position));
        EXPECT_EQ(Form().ScrollPos(c.bar), c.position);
        EXPECT_EQ(Text(c.textId), c.text);
        EXPECT_EQ(theCamera.GetValue(c.param, false), c.position);
        EXPECT_EQ(camera.Commands(), Only(c.command));
    }
}

// Top, bottom and the end of a scroll send nothing and leave the thumb.
TEST_F(PanelControls, ScrollCodesWithoutAStepDoNothing) {
    ShowStored(PI_BLACK_LEVEL, 128);
    for (ScrollCode code : {ScrollCode::Top, ScrollCode::Bottom, ScrollCode::EndScroll})
        Form().Scroll(IDC_BLACK_BAR, code, 0);
    EXPECT_EQ(Form().ScrollPos(IDC_BLACK_BAR), 128);
    EXPECT_TRUE(camera.Commands().empty());
}

// A refused write leaves the thumb and the text where they were.
TEST_F(PanelControls, FailedScrollWriteKeepsTheThumb) {
    ShowStored(PI_BLACK_LEVEL, 128);
    camera.SetRefusing(true);
    Form().Scroll(IDC_BLACK_BAR, ScrollCode::PageDown, 128);
    EXPECT_EQ(Form().ScrollPos(IDC_BLACK_BAR), 128);
    EXPECT_EQ(Text(IDC_BLACK_TEXT), "0/1023");
    EXPECT_EQ(shell.Messages().size(), 1u);
}

// --- a press whose write fails ------------------------------------------------------

// A camera that is gone: every write fails, its error shown through the
// installed interface as the core shows it.
class GoneCameraDocument : public zrtest::MemoryDocument {
public:
    int SendParamToCamera(int nIndex, int nValue) override {
        sent.emplace_back(nIndex, nValue);
        if (!gone)
            return MemoryDocument::SendParamToCamera(nIndex, nValue);
        zr::ShowUserMessage("ERROR - Serial communication I/O error.", "ZR-VT300DLC",
                            zr::MessageIcon::Error);
        return -1;
    }
    bool gone = true;
};

class PanelFailedPress : public PanelRig {
protected:
    void SetUp() override {
        doc.values[PI_SCAN_AREA] = 1;       // the scan-area bars in use
        doc.values[PI_SHUTTER_SPEED] = 255; // the variable shutter's bar too
        StartOn(doc);
        doc.view = view.get();
    }
    GoneCameraDocument doc;
};

// One press on a bar while the camera is gone: one write, one message, the
// press ended before the message shows; its repeats, a held key's and the
// thumb's send nothing until the release; each later press is a new one.
TEST_F(PanelFailedPress, CostsOneMessageUntilItsRelease) {
    const struct {
        const char* name;
        int bar, param;
        ScrollCode code;
        int track;
    } presses[] = {
        {"arrow held", IDC_BLACK_BAR, PI_BLACK_LEVEL, ScrollCode::LineDown, 0},
        {"page area held", IDC_DIGITAL_GAIN_BAR, PI_DIGITAL_GAIN, ScrollCode::PageDown, 0},
        {"thumb dragged", IDC_VARIABLE_BAR, PI_VARIABLE_SHUTTER, ScrollCode::ThumbTrack, 40},
        {"vertical page area held", IDC_V_WIDTH_BAR, PI_V_WIDTH, ScrollCode::PageUp, 0},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        doc.gone = true;
        doc.sent.clear();
        shell.ClearMessages();
        const std::size_t cancelsBefore = Form().TrackingCancels().size();
        int cancelsWhenShown = -1;
        // The bar's auto-repeat reports also from inside the message box's
        // loop, while the button's release goes to the box.
        shell.OnMessageBox([&, this](const zr::ui::MessageRequest&) {
            cancelsWhenShown = static_cast<int>(Form().TrackingCancels().size() - cancelsBefore);
            Form().Scroll(p.bar, p.code, p.track);
            Form().Scroll(p.bar, p.code, p.track);
        });

        Form().Scroll(p.bar, p.code, p.track);
        shell.OnMessageBox(nullptr);
        for (ScrollCode more : {p.code, p.code, ScrollCode::LineDown, ScrollCode::ThumbPosition})
            Form().Scroll(p.bar, more, p.track);
        EXPECT_EQ(doc.sent.size(), 1u);
        EXPECT_EQ(MessageTexts(),
                  std::vector<std::string>{"ERROR - Serial communication I/O error."});
        EXPECT_EQ(cancelsWhenShown, 1) << "the press was not ended before the message";
        EXPECT_EQ(Form().TrackingCancels().back(), p.bar);

        // Released: the next press writes again, and a failure is a new message.
        Form().Scroll(p.bar, ScrollCode::EndScroll, 0);
        EXPECT_EQ(doc.sent.size(), 1u);
        Form().Scroll(p.bar, p.code, p.track);
        EXPECT_EQ(doc.sent.size(), 2u);
        EXPECT_EQ(shell.Messages().size(), 2u);
        Form().Scroll(p.bar, ScrollCode::EndScroll, 0);

        doc.gone = false;
        Form().Scroll(p.bar, p.code, p.track);
        EXPECT_EQ(doc.sent.back().first, p.param);
        EXPECT_EQ(doc.values[p.param], doc.sent.back().second);
        EXPECT_EQ(shell.Messages().size(), 2u);
        Form().Scroll(p.bar, ScrollCode::EndScroll, 0);
    }
}

// Another bar is not held back by a failed press, and a scan-area bar whose
// partner failed first still costs one message.
TEST_F(PanelFailedPress, HoldsBackOnlyItsOwnBarAndShowsOneMessageForAPair) {
    Form().Scroll(IDC_BLACK_BAR, ScrollCode::LineDown, 0);
    Form().Scroll(IDC_DIGITAL_GAIN_BAR, ScrollCode::LineDown, 0);
    EXPECT_EQ(doc.sent.size(), 2u);
    EXPECT_EQ(shell.Messages().size(), 2u);

    shell.ClearMessages();
    doc.sent.clear();
    Form().Scroll(IDC_H_START_BAR, ScrollCode::ThumbTrack, 1000);
    EXPECT_EQ(doc.sent, (std::vector<std::pair<int, int>>{{PI_H_WIDTH, 281}, {PI_H_START, 1000}}));
    EXPECT_EQ(shell.Messages().size(), 1u);
    EXPECT_EQ(Form().TrackingCancels().back(), IDC_H_START_BAR);
}

// --- scan area -------------------------------------------------------------------

class PanelScanArea : public PanelRig {};

TEST_F(PanelScanArea, CouplingSendsThePartnerFirst) {
    // Two-byte values travel high byte first: 281 = 0x0119, 1000 = 0x03E8, 425 = 0x01A9, 600 =
    // 0x0258.
    const struct {
        const char* name;
        int bar, position, partnerBar, partnerParam, partnerBefore, partnerAfter, partnerText;
        Commands commands;
    } cases[] = {
        {"horizontal START to 1000",
         IDC_H_START_BAR,
         1000,
         IDC_H_WIDTH_BAR,
         PI_H_WIDTH,
         1280,
         281,
         IDC_H_WIDTH_TEXT,
         {"01FF0124011900", "01FF012303E800"}},
        {"vertical WIDTH to 600",
         IDC_V_WIDTH_BAR,
         600,
         IDC_V_START_BAR,
         PI_V_START,
         500,
         425,
         IDC_V_START_TEXT,
         {"01FF011F01A900", "01FF0120025800"}},
        {"window still fits",
         IDC_H_START_BAR,
         1000,
         IDC_H_WIDTH_BAR,
         PI_H_WIDTH,
         281,
         281,
         IDC_H_WIDTH_TEXT,
         {"01FF012303E800"}},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theCamera.SetValue(PI_SCAN_AREA, 1, false);
        theCamera.SetValue(PI_H_START, 1, false);
        theCamera.SetValue(PI_V_WIDTH, 1, false);
        ShowStored(c.partnerParam, c.partnerBefore);
        camera.Forget();

        Form().Scroll(c.bar, ScrollCode::ThumbTrack, c.position);
        EXPECT_EQ(camera.Commands(), c.commands);
        EXPECT_EQ(Form().ScrollPos(c.bar), c.position);
        EXPECT_EQ(Form().ScrollPos(c.partnerBar), c.partnerAfter);
        EXPECT_EQ(Form().Text(c.partnerText), " " + std::to_string(c.partnerAfter) + " ");
    }
}

// The partner's write fails: it stays where it was, and the moved bar is
// written all the same.
TEST_F(PanelScanArea, FailedCoupledWriteStillSendsTheMovedBar) {
    zrtest::MemoryDocument doc;
    doc.values[PI_SCAN_AREA] = 1;
    doc.failingParam = PI_H_WIDTH;
    StartOn(doc);
    doc.view = view.get();

    Form().Scroll(IDC_H_START_BAR, ScrollCode::ThumbTrack, 1000);
    EXPECT_EQ(doc.sent, (std::vector<std::pair<int, int>>{{PI_H_WIDTH, 281}, {PI_H_START, 1000}}));
    EXPECT_EQ(Form().ScrollPos(IDC_H_WIDTH_BAR), 1280);
    EXPECT_EQ(Form().ScrollPos(IDC_H_START_BAR), 1000);
}

TEST_F(PanelScanArea, WindowControlsAreUsableInModeOnOnly) {
    const struct {
        const char* name;
        int storedMode, radio;
        bool enabled;
    } cases[] = {
        {"OFF to ON", 0, IDC_SCAN_ON, true},   {"ON to OFF", 1, IDC_SCAN_OFF, false},
        {"ON to XGA", 1, IDC_SCAN_XGA, false}, {"ON to VGA", 1, IDC_SCAN_VGA, false},
        {"VGA to ON", 3, IDC_SCAN_ON, true},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowStored(PI_SCAN_AREA, c.storedMode);
        for (int id : kScanWindowControls)
            EXPECT_EQ(Form().IsEnabled(id), c.storedMode == 1) << id;
        Form().Click(c.radio);
        for (int id : kScanWindowControls)
            EXPECT_EQ(Form().IsEnabled(id), c.enabled) << id;
    }
}

// The preview surface paints the window the radio and the bars give, and is
// asked to repaint after every radio click and bar move.
TEST_F(PanelScanArea, PreviewFollowsTheRadiosAndBars) {
    const struct {
        const char* name;
        int radio;
        zr::ui::SurfaceRect window; // of a 141 x 117 pixel preview
    } cases[] = {
        {"OFF", IDC_SCAN_OFF, {0, 0, 141, 117}},
        {"ON", IDC_SCAN_ON, {70, 29, 35, 58}},
        {"XGA", IDC_SCAN_XGA, {14, 14, 112, 87}},
        {"VGA", IDC_SCAN_VGA, {35, 31, 70, 54}},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theCamera.SetValue(PI_H_START, 641, false);
        theCamera.SetValue(PI_H_WIDTH, 320, false);
        theCamera.SetValue(PI_V_START, 257, false);
        theCamera.SetValue(PI_V_WIDTH, 512, false);
        ShowStored(PI_SCAN_AREA, c.radio == IDC_SCAN_OFF ? 1 : 0); // the click changes the mode
        const int before = Form().Control(IDC_SCAN_PREVIEW)->invalidations;
        Form().Click(c.radio);
        EXPECT_GT(Form().Control(IDC_SCAN_PREVIEW)->invalidations, before);
        const zr::ui::SurfaceFill fill = Form().PaintSurface(IDC_SCAN_PREVIEW, 141, 117);
        EXPECT_EQ(fill.rect, c.window);
        EXPECT_EQ(fill.background, (zr::ui::Rgb{0, 0, 0}));
        EXPECT_EQ(fill.fill, (zr::ui::Rgb{150, 200, 190}));
    }
    ShowStored(PI_SCAN_AREA, 1);
    const int before = Form().Control(IDC_SCAN_PREVIEW)->invalidations;
    camera.SetRefusing(true);
    Form().Scroll(IDC_H_START_BAR, ScrollCode::LineDown, 0); // redrawn even when refused
    EXPECT_GT(Form().Control(IDC_SCAN_PREVIEW)->invalidations, before);
}

// --- camera information ------------------------------------------------------------

// The model name read from the camera is the caption; bytes 0xA1..0xDF are
// half-width katakana.
TEST_F(PanelRig, CaptionIsTheCamerasModelName) {
    SetCameraText(camera, 0x08, 8, "ZR-\xB1\xDD TEST");
    Start();
    EXPECT_EQ(frame->Caption(), "ZR-\uFF71\uFF9D TEST");
    EXPECT_EQ(view->ModelName(), "ZR-\uFF71\uFF9D TEST");
    EXPECT_EQ(Form().Text(IDC_MODEL_TEXT), "ZR-\uFF71\uFF9D TEST");
    EXPECT_EQ(Form().Text(IDC_VENDOR_TEXT), "MORVALE");
    EXPECT_EQ(Form().Text(IDC_VERSION_TEXT), "1.0.0.0");
}

TEST_F(PanelRig, EmptyModelNameGivesTheApplicationTitle) {
    SetCameraText(camera, 0x08, 8, "");
    Start();
    EXPECT_EQ(frame->Caption(), "ZR-VT300DLC");
}

// While the values shown are not the camera's the caption says so, as soon
// as the document tells, and with every later refresh.
TEST_F(PanelRig, CaptionSaysWhenTheValuesAreNotTheCameras) {
    SetCameraText(camera, 0x08, 8, "ZR-TEST");
    Start();
    document.connected = false;
    view->OnConnectionChanged();
    EXPECT_EQ(frame->Caption(), "ZR-TEST - not connected");
    document.UpdateAllViews();
    EXPECT_EQ(frame->Caption(), "ZR-TEST - not connected");
    document.connected = true;
    view->OnConnectionChanged();
    EXPECT_EQ(frame->Caption(), "ZR-TEST");
}

// A read cut off inside the model-name rows keeps the last whole name in the
// caption, or the program's name when there was none.
TEST_F(PanelRig, CutOffModelNameKeepsTheLastWholeName) {
    for (const bool readBefore : {true, false}) {
        SCOPED_TRACE(readBefore ? "a whole name read before" : "none read before");
        SetCameraText(camera, 0x08, 8, "ZR-TEST");
        document.connected = readBefore;
        Start();
        theCamera.SetValue(PI_MODEL_FIRST, 0x5858, false); // "XX" of another name
        document.connected = false;
        document.UpdateAllViews();
        EXPECT_NE(view->ModelName(), "ZR-TEST");
        EXPECT_EQ(frame->Caption(),
                  std::string(readBefore ? "ZR-TEST" : "ZR-VT300DLC") + " - not connected");
        view.reset();
        frame.reset();
        theCamera.Close();
    }
}

TEST(PanelDigits, DigitCountFollowsTheCamera) {
    const struct {
        const char* serial;
        int checked, unchecked, digits;
    } cases[] = {
        {"7654321", IDC_SERIAL_7_DIGITS, IDC_SERIAL_8_DIGITS, 0},
        {"76X54321", IDC_SERIAL_8_DIGITS, IDC_SERIAL_7_DIGITS, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        struct Rig : PanelRig {
            void TestBody() override {}
            using PanelRig::camera, PanelRig::Start, PanelRig::Form, PanelRig::view;
        } rig;
        SetCameraText(rig.camera, 0x10, 4, c.serial);
        rig.Start();
        EXPECT_EQ(rig.Form().Text(IDC_SERIAL_TEXT), c.serial);
        EXPECT_TRUE(rig.Form().IsChecked(c.checked));
        EXPECT_FALSE(rig.Form().IsChecked(c.unchecked));
        EXPECT_EQ(rig.view->SerialDigits(), c.digits);
    }
}

// --- serial number and log ---------------------------------------------------------

TEST_F(PanelRig, SpinStepsTheEdit) {
    const struct {
        const char* name;
        int digitsRadio;
        const char* before;
        int delta;
        const char* after;
    } cases[] = {
        {"seven up wraps", IDC_SERIAL_7_DIGITS, "9999999", 1, "0000000"},
        {"seven down", IDC_SERIAL_7_DIGITS, "0000100", -1, "0000099"},
        {"eight up wraps", IDC_SERIAL_8_DIGITS, "12X99999", 1, "12X00000"},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The group is hidden: no click reaches it; the rule runs as for a click.
        Form().Check(c.digitsRadio, true);
        view->OnCommand(c.digitsRadio, zr::ui::Notify::Clicked);
        Form().SetText(IDC_SERIAL_EDIT, c.before);
        view->OnUpDown(IDC_SERIAL_SPIN, c.delta);
        EXPECT_EQ(Form().Text(IDC_SERIAL_EDIT), c.after);
    }
    EXPECT_TRUE(camera.Commands().empty());
}

// The enable code, the four registers, then the log's read-backs; the line
// carries what the camera now holds.
TEST_F(PanelRig, SerialWriteAppendsALogLine) {
    zrtest::TempCurrentDir dir;
    Start();
    Form().SetText(IDC_SERIAL_EDIT, "7654321");
    view->OnCommand(IDC_SERIAL_WRITE, zr::ui::Notify::Clicked);
    EXPECT_TRUE(shell.Messages().empty());

    const Commands commands = camera.Commands();
    ASSERT_GE(commands.size(), 5u);
    EXPECT_EQ(commands.front(), kEnableCode);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kEnableCode), 1);

    const std::string log = zrtest::ReadFile("ZR-VT300DLC_AdjustData.csv");
    const std::string header =
        "\x93\xFA\x8E\x9E,\x8B\x40\x8E\xED\x96\xBC,\x83\x56\x83\x8A\x83\x41\x83\x8B"
        "No.,\x95\x57\x8F\x80\x8A\xB4\x93\x78\r\n";
    ASSERT_EQ(log.rfind(header, 0), 0u);
    const std::string line = log.substr(header.size());
    EXPECT_TRUE(std::regex_match(
        line,
        std::regex("\\d{4}\\.[ 1]\\d\\.[ 123]\\d \\d{1,2}:\\d{1,2},ZR-VT300DLC,7654321,16,\r\n")))
        << line;

    document.UpdateAllViews();
    EXPECT_EQ(Form().Text(IDC_SERIAL_TEXT), "7654321");
}

// Refused input: the enable code has gone out, nothing else, and the user is
// told why.
TEST_F(PanelRig, RefusedSerialSendsOnlyTheEnableCode) {
    zrtest::TempCurrentDir dir;
    Start();
    Form().Check(IDC_SERIAL_7_DIGITS, true);
    view->OnCommand(IDC_SERIAL_7_DIGITS, zr::ui::Notify::Clicked);
    Form().SetText(IDC_SERIAL_EDIT, "12X4567");
    view->OnCommand(IDC_SERIAL_WRITE, zr::ui::Notify::Clicked);
    EXPECT_EQ(camera.Commands(), Only(kEnableCode));
    EXPECT_EQ(MessageTexts(),
              Commands{"Serial number cannot be written.\nPlease input the decimal number. "});
    EXPECT_EQ(shell.Messages().front().caption, "ZR-VT300DLC");
    EXPECT_FALSE(std::filesystem::exists("ZR-VT300DLC_AdjustData.csv"));
}

TEST_F(PanelRig, EnableCodeRefusedByTheCamera) {
    Start();
    camera.SetRefusing(true);
    Form().SetText(IDC_SERIAL_EDIT, "7654321");
    view->OnCommand(IDC_SERIAL_WRITE, zr::ui::Notify::Clicked);
    ASSERT_EQ(shell.Messages().size(), 2u);
    EXPECT_EQ(shell.Messages()[0].icon, zr::MessageIcon::Error); // the camera's own error first
    EXPECT_EQ(shell.Messages()[1].text,
              "This camera is not written the Serial Number.\nPlease tell design engineer.");
    EXPECT_EQ(shell.Messages()[1].caption, "ZR-V300DLC");
}

// --- factory set ---------------------------------------------------------------------

// The simulated camera keeps reporting busy for three polls, then resets
// itself; the panel reads everything and shows the factory values.
TEST_F(PanelRig, FactorySetRestoresCameraAndPanel) {
    Start();
    Form().Click(IDC_BINNING_ON);
    Form().Click(IDC_SCAN_VGA);
    ASSERT_EQ(theCamera.GetValue(PI_BINNING, false), 1);
    camera.Forget();

    Form().Click(IDC_FACTORY_SET);
    const Commands commands = camera.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "01FF0145010000");
    int polls = 0;
    for (std::size_t i = 1; i < commands.size() && commands[i].substr(0, 8) == "01FF8145"; ++i)
        ++polls;
    EXPECT_EQ(polls, 4);             // three busy answers, then the clear one
    EXPECT_GT(commands.size(), 10u); // the full read follows

    EXPECT_EQ(theCamera.GetValue(PI_BINNING, false), 0);
    EXPECT_EQ(theCamera.GetValue(PI_SCAN_AREA, false), 0);
    EXPECT_TRUE(Form().IsChecked(IDC_BINNING_OFF));
    EXPECT_TRUE(Form().IsChecked(IDC_SCAN_OFF));
    EXPECT_FALSE(Form().IsEnabled(IDC_H_START_BAR));
    EXPECT_EQ(MessageTexts(), Commands{zr::FactorySetBackup::kQuestion}); // answered No
}

// A factory set cut short by the camera gives one box: what it meant for
// the factory set, with the communication error as its reason.
TEST_F(PanelRig, InterruptedFactorySetGivesOneBox) {
    Start();
    camera.SetRefusing(true);
    Form().Click(IDC_FACTORY_SET);
    EXPECT_EQ(MessageTexts(),
              (Commands{zr::FactorySetBackup::kQuestion,
                        zr::FactorySetFailureText(zr::FactorySetResult::WriteFailed) + "\n" +
                            theCamera.GetErrorText()}));
    camera.SetRefusing(false);
}

struct BackupAnswer {
    const char* name;
    zr::ui::MessageAnswer answer;
    bool backupSaved; // what the document's Save As of the camera's settings gives
    int backups;      // Save As runs expected
    bool reset;       // whether the factory set starts
};

class PanelFactorySetBackup : public PanelRig, public testing::WithParamInterface<BackupAnswer> {};

// The question comes before anything is sent; only a saved backup or a No
// lets the factory set start.
TEST_P(PanelFactorySetBackup, DecidesWhetherTheResetStarts) {
    const BackupAnswer& a = GetParam();
    Start();
    document.backupSaved = a.backupSaved;
    shell.AnswerNextMessage(a.answer);
    shell.OnMessageBox(
        [this](const zr::ui::MessageRequest&) { EXPECT_TRUE(camera.Commands().empty()); });

    Form().Click(IDC_FACTORY_SET);

    ASSERT_FALSE(shell.Messages().empty());
    const zr::ui::MessageRequest& question = shell.Messages().front();
    EXPECT_EQ(question.text, "Save the current settings before the factory reset?");
    EXPECT_EQ(question.buttons, zr::ui::MessageButtons::YesNoCancel);
    EXPECT_EQ(question.caption, "ZR-VT300DLC");
    EXPECT_EQ(shell.Messages().size(), 1u);
    EXPECT_EQ(document.backups, a.backups);
    const Commands commands = camera.Commands();
    if (a.reset) {
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.front(), "01FF0145010000");
    } else {
        EXPECT_TRUE(commands.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PanelFactorySetBackup,
    testing::Values(BackupAnswer{"YesAndSaved", zr::ui::MessageAnswer::Yes, true, 1, true},
                    BackupAnswer{"YesButNotSaved", zr::ui::MessageAnswer::Yes, false, 1, false},
                    BackupAnswer{"No", zr::ui::MessageAnswer::No, true, 0, true},
                    BackupAnswer{"Cancel", zr::ui::MessageAnswer::Cancel, true, 0, false}),
    [](const testing::TestParamInfo<BackupAnswer>& info) { return std::string(info.param.name); });

// A camera that stays busy: the wait covers ten seconds, told as it goes;
// then the panel says so and shows what the camera holds, read back all
// the same.
class PanelNeverEndingFactorySet : public PanelRig {
protected:
    PanelNeverEndingFactorySet() : PanelRig(1000000) {}
};

TEST_F(PanelNeverEndingFactorySet, SaysSo) {
    Start();
    camera.SetRegister(zrsim::Area::Common, 0x17, {200, 0, 0}); // black level changed on the camera
    camera.Forget();
    statusTexts.clear();

    const auto start = std::chrono::steady_clock::now();
    Form().Click(IDC_FACTORY_SET);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    const Commands commands = camera.Commands();
    EXPECT_GE(std::count(commands.begin(), commands.end(), std::string("01FF8145000000")), 10);
    EXPECT_EQ(commands.back(), "01FF8160000000"); // the full read ran to its end
    EXPECT_EQ(Form().Text(IDC_BLACK_TEXT), "72/1023");

    std::vector<std::string> waits;
    std::copy_if(statusTexts.begin(), statusTexts.end(), std::back_inserter(waits),
                 [](const std::string& t) { return t.find("factory set") != std::string::npos; });
    ASSERT_GE(waits.size(), 5u);
    EXPECT_NE(waits.back().find("10 of 10"), std::string::npos) << waits.back();
    EXPECT_EQ(MessageTexts(),
              (Commands{zr::FactorySetBackup::kQuestion,
                        zr::FactorySetFailureText(zr::FactorySetResult::StillBusy)}));
    EXPECT_EQ(shell.Messages().back().icon, zr::MessageIcon::Exclamation);
}

} // namespace
