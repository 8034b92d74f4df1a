// The control panel against the camera: each control's frame, the enable
// rules, the value texts, scroll steps with clamping, failed writes.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <cmath>
#include <cstdio>

#include "AppOnCamera.h"
#include "PanelIds.h"
#include "ParamDescriptor.h"

using namespace guitest;
using namespace zr::ids::panel;

namespace {

// The ten shutter radios, each expected checked only when it matches the stored speed and enabled
// or disabled together as one group.
const QList<int> kShutterRadios = {IDC_SHUTTER_OFF,     IDC_SHUTTER_1_60,    IDC_SHUTTER_1_100,
                                   IDC_SHUTTER_1_250,   IDC_SHUTTER_1_1000,  IDC_SHUTTER_1_2000,
                                   IDC_SHUTTER_1_4000,  IDC_SHUTTER_1_10000, IDC_SHUTTER_1_50000,
                                   IDC_SHUTTER_VARIABLE};

// Wraps one frame as the whole expected command record, for comparison with camera.Commands() when
// a step must send exactly that frame and nothing else.
std::vector<std::string> Only(const std::string& command) {
    return {command};
}

// sRGB relative luminance: each channel is linearized and then weighted. White gives 1.0 and black
// gives 0.0.
double Luminance(QRgb rgb) {
    auto channel = [](int v) {
        const double c = v / 255.0;
        // Below the threshold the curve is a straight line. Above it the power 2.4 applies.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// A button's face: its most frequent colour inside the border, and the
// contrast of the pixel that stands out most from it (the text's stem).
struct ButtonLook {
    QRgb background = 0;
    // Starts at 1.0, the ratio of a colour against itself, so the maximum taken below can only
    // rise from there.
    double contrast = 1.0;
};

// Counts every colour inside the trimmed rectangle and takes the most frequent one as the
// background. The contrast is then the largest ratio between that background and any counted
// colour. On an image too small to trim, no pixel is counted and both fields keep their defaults.
ButtonLook LookOf(const QImage& image) {
    // Drops three pixels on every side to leave out the button's frame. For example, a 40x20 grab
    // leaves a 34x14 interior.
    const QRect inner = image.rect().adjusted(3, 3, -3, -3);
    QHash<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++counts[image.pixel(x, y)];
    ButtonLook look;
    int most = 0;
    // A strict greater-than keeps the first colour met on a tie, and QHash iteration order is
    // unspecified. When two colours tie, either one can become the background.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), look.background = it.key();
    const double lb = Luminance(look.background);
    // Contrast ratio (Lmax + 0.05) / (Lmin + 0.05): black against white gives 1.05 / 0.05 = 21.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = Luminance(it.key());
        look.contrast =
            std::max(look.contrast, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
    }
    return look;
}

} // namespace

// Each test case gets a fresh program on a fresh camera through init() and cleanup(), so no stored
// value or recorded command carries over from one case to the next.
class PanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppOnCamera> f;

    // Looks up a panel control by its dialog id and reports whether it can take input.
    bool Enabled(int id) { return f->Controls().Control(id)->isEnabled(); }
    QString Text(int id) { return f->Controls().Text(id); }
    QScrollBar* Bar(int id) { return f->Controls().ScrollBar(id); }

private slots:
    // Each case starts from a camera in trigger FIXED, so every group is enabled.
    void init() {
        // Default factory polls: these cases never use factory set beyond giving keyboard focus to
        // its button.
        f = std::make_unique<AppOnCamera>();
        // Register 0x04 of the common area is the one the trigger-mode frames address
        // (01FF0104...). Its first byte, 1, is read as FIXED during the initial read.
        f->camera.SetRegister(zrsim::Area::Common, 0x04, {1, 0, 0});
        // Start() also empties the camera's command record, so each case sees only the frames its
        // own clicks send.
        QVERIFY(f->Start());
    }
    // Destroys the program and closes the camera before the next case builds its own.
    void cleanup() { f.reset(); }

    // Each row gives a radio, the parameter it stores, the value it stores, and the one frame it
    // must send. After the two-character prefix, FF and the area code come the register and the
    // value. For example, NEGA stores 1 and sends register 0F with value byte 01.
    void radioSendsItsFrame_data() {
        QTest::addColumn<int>("radio");
        QTest::addColumn<int>("param");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("command");
        QTest::newRow("NEGA") << int(IDC_POLARITY_NEGA) << int(PI_TRIGGER_POLARITY) << 1
                              << "01FF010F010000";
        QTest::newRow("trigger OFF")
            << int(IDC_MODE_OFF) << int(PI_TRIGGER_MODE) << 0 << "01FF0104000000";
        QTest::newRow("8bit") << int(IDC_DATA_BIT_8) << int(PI_DATA_BIT) << 0 << "01FF0114000000";
        // VARIABLE stores 255, which appears in the frame as the byte FF.
        QTest::newRow("VARIABLE") << int(IDC_SHUTTER_VARIABLE) << int(PI_SHUTTER_SPEED) << 255
                                  << "01FF0108FF0000";
        QTest::newRow("x 4.0") << int(IDC_ANALOG_X4_0) << int(PI_ANALOG_GAIN) << 4
                               << "01FF010B040000";
        QTest::newRow("FLIP HV") << int(IDC_FLIP_HV) << int(PI_FLIP) << 3 << "01FF0151030000";
        QTest::newRow("BINNING ON")
            << int(IDC_BINNING_ON) << int(PI_BINNING) << 1 << "01FF0113010000";
        QTest::newRow("scan VGA") << int(IDC_SCAN_VGA) << int(PI_SCAN_AREA) << 3
                                  << "01FF011E030000";
    }

    void radioSendsItsFrame() {
        QFETCH(int, radio);
        QFETCH(int, param);
        QFETCH(int, value);
        QFETCH(QString, command);
        // The initial read leaves the document unmodified, so the check after the click shows that
        // the click alone marked it.
        QVERIFY(!f->Doc().IsModified());
        Click(f->Button(radio));
        QCOMPARE(f->camera.Commands(), Only(command.toStdString()));
        QCOMPARE(theCamera.GetValue(param, false), value);
        QVERIFY(f->Button(radio)->isChecked());
        QVERIFY(f->Doc().IsModified());
        // No message box may be requested on a successful write.
        QVERIFY(f->messages.Requests().empty());
    }

    // Clicking the radio already checked sends again; an equal value leaves
    // the document unmodified.
    void checkedRadioSendsAgain() {
        // FIXED already holds the value 1 from init, yet the frame is sent again with that same
        // value.
        Click(f->Button(IDC_MODE_FIXED));
        QCOMPARE(f->camera.Commands(), Only("01FF0104010000"));
        QVERIFY(!f->Doc().IsModified());
    }

    // Trigger OFF disables the polarity group and FIXED enables it again. The variable-shutter
    // bar, text and label follow whether VARIABLE is the chosen shutter radio.
    void clicksApplyTheEnableRules() {
        Click(f->Button(IDC_MODE_OFF));
        QVERIFY(!Enabled(IDC_POLARITY_NEGA));
        QVERIFY(!Enabled(IDC_POLARITY_BOX));
        Click(f->Button(IDC_MODE_FIXED));
        QVERIFY(Enabled(IDC_POLARITY_NEGA));
        Click(f->Button(IDC_SHUTTER_VARIABLE));
        QVERIFY(Enabled(IDC_VARIABLE_BAR));
        QVERIFY(Enabled(IDC_VARIABLE_TEXT));
        QVERIFY(Enabled(IDC_VARIABLE_LABEL));
        Click(f->Button(IDC_SHUTTER_1_60));
        QVERIFY(!Enabled(IDC_VARIABLE_BAR));
    }

    // Drives the refresh path rather than clicks: the stored values are set directly and the panel
    // is then refreshed.
    void refreshAppliesTheEnableRules_data() {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<int>("shutter");
        QTest::addColumn<int>("checkedShutter"); // 0: none
        QTest::addColumn<bool>("shutterEnabled");
        QTest::addColumn<bool>("variableEnabled");
        QTest::addColumn<bool>("polarityEnabled");
        QTest::newRow("OFF, 1/60") << 0 << 1 << int(IDC_SHUTTER_1_60) << true << false << false;
        QTest::newRow("FIXED, VARIABLE")
            << 1 << 255 << int(IDC_SHUTTER_VARIABLE) << true << true << true;
        // Mode 3 disables the shutter group but keeps polarity enabled, unlike trigger OFF.
        QTest::newRow("mode 3, 1/250")
            << 3 << 3 << int(IDC_SHUTTER_1_250) << false << false << true;
        // The shutter rule comes after the trigger rule.
        QTest::newRow("mode 4, VARIABLE")
            << 4 << 255 << int(IDC_SHUTTER_VARIABLE) << false << true << true;
        // These two speeds are expected to check no shutter radio at all, while the group stays
        // enabled under FIXED.
        QTest::newRow("FIXED, speed 9") << 1 << 9 << 0 << true << false << true;
        QTest::newRow("FIXED, speed 10") << 1 << 10 << 0 << true << false << true;
    }

    void refreshAppliesTheEnableRules() {
        QFETCH(int, trigger);
        QFETCH(int, shutter);
        QFETCH(int, checkedShutter);
        QFETCH(bool, shutterEnabled);
        QFETCH(bool, variableEnabled);
        QFETCH(bool, polarityEnabled);
        // Scan area 1 is stored first so the scan-area radios have a known state to check at the
        // end. The shutter speed is also stored without a refresh.
        theCamera.SetValue(PI_SCAN_AREA, 1, false);
        theCamera.SetValue(PI_SHUTTER_SPEED, shutter, false);
        // One refresh after all three values are stored, so the enable rules see the final
        // combination and not an intermediate one.
        f->ShowStored(PI_TRIGGER_MODE, trigger);

        QCOMPARE(f->Button(IDC_MODE_OFF)->isChecked(), trigger == 0);
        QCOMPARE(f->Button(IDC_MODE_FIXED)->isChecked(), trigger == 1);
        // Every shutter radio is checked in both ways: checked only when it is the expected one,
        // and enabled exactly as the row says.
        for (int id : kShutterRadios) {
            QCOMPARE(f->Button(id)->isChecked(), id == checkedShutter);
            QCOMPARE(Enabled(id), shutterEnabled);
        }
        QCOMPARE(Enabled(IDC_SHUTTER_BOX), shutterEnabled);
        for (int id : {IDC_VARIABLE_BAR, IDC_VARIABLE_TEXT, IDC_VARIABLE_LABEL})
            QCOMPARE(Enabled(id), variableEnabled);
        for (int id : {IDC_POLARITY_BOX, IDC_POLARITY_POSI, IDC_POLARITY_NEGA})
            QCOMPARE(Enabled(id), polarityEnabled);
        // A shutter value without a radio never checks a control of another group.
        QVERIFY(f->Button(IDC_SCAN_ON)->isChecked());
        QVERIFY(!f->Button(IDC_SCAN_OFF)->isChecked());
    }

    // The camera refuses: its error is shown once and the group shows the kept value.
    void failedRadioWriteSetsTheGroupBack() {
        // Makes NEGA the stored polarity (1), the value the failed write must fall back to.
        Click(f->Button(IDC_POLARITY_NEGA));
        f->camera.SetRefusing(true);
        // Clears the NEGA frame, so the empty record at the end shows that the refused write left
        // no command behind.
        f->camera.Forget();
        Click(f->Button(IDC_POLARITY_POSI));
        // The error appears exactly once, as a single message text.
        QCOMPARE(
            f->messages.Texts(),
            QStringList{QStringLiteral("ERROR - Unexpected character received from camera unit.")});
        QCOMPARE(f->messages.Requests().front().icon, zr::MessageIcon::Error);
        QVERIFY(f->Button(IDC_POLARITY_NEGA)->isChecked());
        QVERIFY(!f->Button(IDC_POLARITY_POSI)->isChecked());
        // The stored value is still NEGA's 1, not POSI's.
        QCOMPARE(theCamera.GetValue(PI_TRIGGER_POLARITY, false), 1);
        QVERIFY(f->camera.Commands().empty());
    }

    // The gain rows show doubling every 64 steps: 0→x1, 64→x2, 128→x4. In the first band each step
    // adds 1/64, so 1→x1.015625 and 32→x1.5. Black level is value − 128 over 1023. The variable
    // shutter is 10 + 8·value µs, so 2044 gives 10 + 16352 = 16362.
    void valueTexts_data() {
        QTest::addColumn<int>("param");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        for (auto [v, text] : {std::pair{0, "x1.000000"},
                               {1, "x1.015625"},
                               {32, "x1.500000"},
                               {64, "x2.000000"},
                               {96, "x3.000000"},
                               {127, "x3.968750"},
                               {128, "x4.000000"},
                               {255, "x15.875000"}})
            QTest::addRow("gain %d", v) << int(PI_DIGITAL_GAIN) << v << QString::fromLatin1(text);
        for (auto [v, text] : {std::pair{0, "-128/1023"}, {128, "0/1023"}, {255, "127/1023"}})
            QTest::addRow("black %d", v) << int(PI_BLACK_LEVEL) << v << QString::fromLatin1(text);
        for (auto [v, text] : {std::pair{0, "10 us"}, {2044, "16362 us"}, {65535, "524290 us"}})
            QTest::addRow("shutter %d", v)
                << int(PI_VARIABLE_SHUTTER) << v << QString::fromLatin1(text);
        QTest::newRow("start") << int(PI_H_START) << 1280 << " 1280 ";
    }

    // Checks the text formatter on its own, with no panel involved.
    void valueTexts() {
        QFETCH(int, param);
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(zr::PanelValueText(param, value)), text);
    }

    // A kept value beyond the bar shows its own text with the thumb at the end.
    void outOfRangeValueShowsItsText() {
        // 255 lies past the gain bar's maximum of 128. The text still shows x15.875000, while the
        // thumb stops at 128.
        f->ShowStored(PI_DIGITAL_GAIN, 255);
        QCOMPARE(Text(IDC_DIGITAL_GAIN_TEXT), QStringLiteral("x15.875000"));
        QCOMPARE(Bar(IDC_DIGITAL_GAIN_BAR)->value(), 128);
    }

    // Each row gives a bar, its parameter, a start value, a slider action, the expected position,
    // the text and the one frame sent. Line steps move by 1. The page steps seen here move by 10,
    // as in 2044→2054 and 500→510. Moves past either end are clamped.
    void scrollSteps_data() {
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("param");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("textId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("command");
        using S = QAbstractSlider;
        auto row = [](const char* name, int bar, int param, int start, S::SliderAction action,
                      int position, int textId, const char* text, const char* command) {
            QTest::newRow(name) << bar << param << start << int(action) << position << textId
                                << QString::fromLatin1(text) << QString::fromLatin1(command);
        };
        // 125 plus a page step would pass the maximum, so the result clamps to 128 and the frame
        // carries 80 (hex for 128).
        row("gain page right clamps at 128", IDC_DIGITAL_GAIN_BAR, PI_DIGITAL_GAIN, 125,
            S::SliderPageStepAdd, 128, IDC_DIGITAL_GAIN_TEXT, "x4.000000", "01FF010C800000");
        // At the maximum, a line step still sends a frame with the unchanged 128.
        row("gain line right at 128 stays", IDC_DIGITAL_GAIN_BAR, PI_DIGITAL_GAIN, 128,
            S::SliderSingleStepAdd, 128, IDC_DIGITAL_GAIN_TEXT, "x4.000000", "01FF010C800000");
        row("black page left clamps at 0", IDC_BLACK_BAR, PI_BLACK_LEVEL, 5, S::SliderPageStepSub,
            0, IDC_BLACK_TEXT, "-128/1023", "01FF0117000000");
        row("black line right", IDC_BLACK_BAR, PI_BLACK_LEVEL, 128, S::SliderSingleStepAdd, 129,
            IDC_BLACK_TEXT, "1/1023", "01FF0117810000");
        row("shutter line left", IDC_VARIABLE_BAR, PI_VARIABLE_SHUTTER, 2044,
            S::SliderSingleStepSub, 2043, IDC_VARIABLE_TEXT, "16354 us", "01FF011107FB00");
        // 2044 + 10 = 2054. The text is 10 + 8·2054 = 16442 µs, and the frame carries the two
        // bytes 0806.
        row("shutter page right", IDC_VARIABLE_BAR, PI_VARIABLE_SHUTTER, 2044, S::SliderPageStepAdd,
            2054, IDC_VARIABLE_TEXT, "16442 us", "01FF0111080600");
        row("width page right clamps at 1280", IDC_H_WIDTH_BAR, PI_H_WIDTH, 1275,
            S::SliderPageStepAdd, 1280, IDC_H_WIDTH_TEXT, " 1280 ", "01FF0124050000");
        // 1 is the vertical start's minimum, so a line step up stays at 1 and sends value bytes
        // 0001.
        row("vertical start line up clamps at 1", IDC_V_START_BAR, PI_V_START, 1,
            S::SliderSingleStepSub, 1, IDC_V_START_TEXT, " 1 ", "01FF011F000100");
        row("vertical width page down", IDC_V_WIDTH_BAR, PI_V_WIDTH, 500, S::SliderPageStepAdd, 510,
            IDC_V_WIDTH_TEXT, " 510 ", "01FF012001FE00");
    }

    void scrollSteps() {
        QFETCH(int, bar);
        QFETCH(int, param);
        QFETCH(int, start);
        QFETCH(int, action);
        QFETCH(int, position);
        QFETCH(int, textId);
        QFETCH(QString, text);
        QFETCH(QString, command);
        theCamera.SetValue(PI_SHUTTER_SPEED, 255, false); // variable shutter bar in use
        theCamera.SetValue(PI_SCAN_AREA, 1, false);
        f->ShowStored(param, start);
        // Runs the slider action as a click on the bar would. The position it reaches is then
        // written to the camera.
        Bar(bar)->triggerAction(QAbstractSlider::SliderAction(action));
        QCOMPARE(Bar(bar)->value(), position);
        QCOMPARE(Text(textId), text);
        QCOMPARE(theCamera.GetValue(param, false), position);
        // One action sends exactly one frame, holding the clamped position.
        QCOMPARE(f->camera.Commands(), Only(command.toStdString()));
    }

    // Tab reaches every shown scroll bar, in the form's order, with a focus
    // that can be seen; keys step the bar as clicks on it would, and Home and
    // End, like the top and bottom codes, send nothing.
    void keyboardReachesAndStepsEveryBar() {
        theCamera.SetValue(PI_SHUTTER_SPEED, 255, false); // variable shutter bar in use
        theCamera.SetValue(PI_SCAN_AREA, 1, false);       // the four scan-area bars too
        f->ShowStored(PI_BLACK_LEVEL, 128);
        // The window must be shown and active before keyboard focus and key clicks reach its
        // widgets.
        f->Frame().show();
        QVERIFY(QTest::qWaitForWindowActive(&f->Frame()));
        // Tabbing starts from the factory-set button, so the bars are reached in the order the
        // form sets.
        f->Button(IDC_FACTORY_SET)->setFocus(Qt::TabFocusReason);

        const QList<int> bars = {IDC_V_START_BAR, IDC_V_WIDTH_BAR,  IDC_H_START_BAR,
                                 IDC_H_WIDTH_BAR, IDC_VARIABLE_BAR, IDC_DIGITAL_GAIN_BAR,
                                 IDC_BLACK_BAR};
        QList<int> reached;
        // The 100-tab cap ends the loop if focus cycles without reaching every bar. Each bar is
        // recorded the first time it gets focus, so the list keeps the order of first arrival.
        for (int tab = 0; tab < 100 && reached.size() < bars.size(); ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            for (int id : bars)
                if (QApplication::focusWidget() == Bar(id) && !reached.contains(id))
                    reached << id;
        }
        QCOMPARE(reached, bars);

        QScrollBar* black = Bar(IDC_BLACK_BAR);
        QVERIFY(black->hasFocus());
        // The bar is grabbed while it has focus and again after focus moves away. If the two
        // images differ, the focus is visible.
        const QImage focused = black->grab().toImage();
        f->Button(IDC_FACTORY_SET)->setFocus(Qt::TabFocusReason);
        QVERIFY(black->grab().toImage() != focused);
        black->setFocus(Qt::TabFocusReason);

        // Expected values from 128: Right +1, Left −1, Up −1 on this horizontal bar, PageDown +10,
        // PageUp −10.
        const struct {
            Qt::Key key;
            int value;
        } steps[] = {{Qt::Key_Right, 129},
                     {Qt::Key_Left, 128},
                     {Qt::Key_Up, 127},
                     {Qt::Key_PageDown, 137},
                     {Qt::Key_PageUp, 127}};
        for (const auto& step : steps) {
            f->camera.Forget();
            QTest::keyClick(black, step.key);
            QCOMPARE(black->value(), step.value);
            QCOMPARE(theCamera.GetValue(PI_BLACK_LEVEL, false), step.value);
            char frame[16];
            // Builds the expected frame from the value as two upper-case hex digits. For example,
            // 137 gives 01FF011789 0000 without the space.
            std::snprintf(frame, sizeof frame, "01FF0117%02X0000", step.value);
            QCOMPARE(f->camera.Commands(), Only(frame));
        }
        f->camera.Forget();
        // Home and End would jump to the ends, yet the value stays 127 and no frame is recorded.
        QTest::keyClick(black, Qt::Key_Home);
        QTest::keyClick(black, Qt::Key_End);
        QCOMPARE(black->value(), 127);
        QVERIFY(f->camera.Commands().empty());

        // On a vertical bar, Up also moves the value down by one.
        QScrollBar* vertical = Bar(IDC_V_WIDTH_BAR);
        const int before = vertical->value();
        vertical->setFocus(Qt::TabFocusReason);
        QTest::keyClick(vertical, Qt::Key_Up);
        QCOMPARE(vertical->value(), before - 1);
    }

    // Dragging the thumb sends each tracked position, and the final one again on release.
    void thumbTrackSendsThePosition() {
        f->ShowStored(PI_DIGITAL_GAIN, 0);
        QScrollBar* bar = Bar(IDC_DIGITAL_GAIN_BAR);
        // Holding the slider down and moving it imitates dragging the thumb. Each tracked
        // position, 64 (40 hex) and 96 (60 hex), sends a frame.
        bar->setSliderDown(true);
        bar->setSliderPosition(64);
        bar->setSliderPosition(96);
        // Releasing the slider sends the final position, 96, once more.
        bar->setSliderDown(false);
        QCOMPARE(f->camera.Commands(),
                 (std::vector<std::string>{"01FF010C400000", "01FF010C600000", "01FF010C600000"}));
        QCOMPARE(Text(IDC_DIGITAL_GAIN_TEXT), QStringLiteral("x3.000000"));
    }

    // A refused write leaves the thumb and the text where they were.
    void failedScrollWriteKeepsTheThumb() {
        // Starts from black level 128, whose text is 0/1023.
        f->ShowStored(PI_BLACK_LEVEL, 128);
        f->camera.SetRefusing(true);
        // A page step would take the bar to 138. The camera refuses, so the value, the slider
        // position and the text all stay at 128.
        Bar(IDC_BLACK_BAR)->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(Bar(IDC_BLACK_BAR)->value(), 128);
        QCOMPARE(Bar(IDC_BLACK_BAR)->sliderPosition(), 128);
        QCOMPARE(Text(IDC_BLACK_TEXT), QStringLiteral("0/1023"));
        // The refusal raises exactly one message.
        QCOMPARE(f->messages.Requests().size(), std::size_t{1});
    }

    // The entries are those of the scroll bar's own context menu. Each one is run once against a
    // camera that accepts and once against one that refuses. Left edge and Right edge are expected
    // to leave the stored 128 unchanged even when the camera accepts.
    void scrollBarMenu_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("refusing");
        QTest::addColumn<bool>("moves");
        for (const char* entry : {"Scroll here", "Left edge", "Right edge", "Page left",
                                  "Page right", "Scroll left", "Scroll right"}) {
            const bool moves =
                QByteArray(entry) != "Left edge" && QByteArray(entry) != "Right edge";
            QTest::addRow("%s", entry) << QString::fromLatin1(entry) << false << moves;
            QTest::addRow("%s, camera refuses", entry)
                << QString::fromLatin1(entry) << true << false;
        }
    }

    // Whatever entry of the bar's own menu is chosen, the thumb ends where the
    // camera's kept value is: a move is sent, or the thumb goes back.
    void scrollBarMenu() {
        QFETCH(QString, entry);
        QFETCH(bool, refusing);
        QFETCH(bool, moves);
        f->ShowStored(PI_BLACK_LEVEL, 128);
        f->camera.SetRefusing(refusing);
        QScrollBar* bar = Bar(IDC_BLACK_BAR);
        // Waits until a popup menu is active, then clicks the action whose text matches the row's
        // entry.
        const auto choose =
            WhenReady([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                      [entry] {
                          auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                          for (QAction* action : menu->actions())
                              if (action->text() == entry)
                                  QTest::mouseClick(menu, Qt::LeftButton, {},
                                                    menu->actionGeometry(action).center());
                      });
        const QPoint at(bar->width() * 4 / 5, bar->height() / 2); // well right of the thumb
        // sendEvent delivers the context-menu event at once. The menu it opens is handled by the
        // waiting helper, which picks the entry.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &event);

        // The camera's stored value is the reference: the thumb, the slider position and the text
        // must all agree with it.
        const int kept = theCamera.GetValue(PI_BLACK_LEVEL, false);
        QCOMPARE(bar->value(), kept);
        QCOMPARE(bar->sliderPosition(), kept);
        // The text is the stored value minus 128, so 138 reads 10/1023.
        QCOMPARE(Text(IDC_BLACK_TEXT), QStringLiteral("%1/1023").arg(kept - 128));
        QCOMPARE(kept != 128, moves);
        if (moves)
            QCOMPARE(f->camera.Commands().back().substr(8, 2),
                     QByteArray::number(kept, 16).toUpper().toStdString());
    }

    // POLARITY while the trigger is OFF: the checked button stays readable
    // and still stands apart from the unchecked one.
    void checkedDisabledPushRadioStaysReadable() {
        // NEGA is stored as the checked polarity. Trigger OFF then disables the whole polarity
        // group at the refresh.
        theCamera.SetValue(PI_TRIGGER_POLARITY, 1, false);
        f->ShowStored(PI_TRIGGER_MODE, 0);
        QAbstractButton* nega = f->Button(IDC_POLARITY_NEGA);
        QAbstractButton* posi = f->Button(IDC_POLARITY_POSI);
        QVERIFY(nega->isChecked() && !nega->isEnabled() && !posi->isEnabled());
        const ButtonLook checked = LookOf(nega->grab().toImage());
        const ButtonLook unchecked = LookOf(posi->grab().toImage());
        // The checked, disabled button's strongest colour must stand at least 3:1 against its own
        // background.
        QVERIFY2(checked.contrast >= 3.0,
                 qPrintable(QStringLiteral("contrast %1").arg(checked.contrast)));
        // The checked and unchecked faces must differ in their most frequent colour, not only in
        // their text.
        QVERIFY(checked.background != unchecked.background);
    }
};

// Supplies the test program's main function for PanelTest.
ZR_GUI_TEST_MAIN(PanelTest)
#include "PanelTest.moc"
