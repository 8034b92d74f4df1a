// The panel's scan area, camera information, serial number, adjustment-data
// log and factory set, in the running program against the simulated camera.
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>

#include "AppOnCamera.h"
#include "FactorySet.h"
#include "PanelIds.h"
#include "ScanAreaGeometry.h"
#include "ScanAreaPreview.h"
#include "TempDir.h"
#include "UpDownControl.h"

using namespace guitest;
using namespace zr::ids::panel;

namespace {

// These twelve controls are the scan window's bars, texts and labels, and are enabled only while
// the scan-area mode is 1 (ON).
const QList<int> kScanWindowControls = {
    IDC_V_START_BAR,  IDC_V_WIDTH_BAR,  IDC_H_START_BAR,   IDC_H_WIDTH_BAR,   IDC_V_START_TEXT,  IDC_V_WIDTH_TEXT,
    IDC_H_START_TEXT, IDC_H_WIDTH_TEXT, IDC_V_START_LABEL, IDC_V_WIDTH_LABEL, IDC_H_START_LABEL, IDC_H_WIDTH_LABEL};

// This code is the first command of every serial write, and it is sent exactly once, before the
// serial number is even checked.
const std::string kEnableCode = "01FF01603B7100";

using Commands = std::vector<std::string>;

// Records each text the status bar's message pane paints, as the user sees it
// while the program is busy.
class StatusPaneWatch : public QObject {
public:
    StatusPaneWatch(zr::qt::QtFrame& frame, QStringList& shown) : m_frame(frame), m_shown(shown) {
        for (QLabel* label : frame.statusBar()->findChildren<QLabel*>())
            label->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter is installed only on the status bar's QLabels, so the cast has a label to
        // work on.
        auto* label = qobject_cast<QLabel*>(watched);
        // Only paints of the label that currently carries the message pane's text are recorded,
        // and a text equal to the last one recorded is skipped, so repeated repaints of one
        // message count once.
        if (event->type() == QEvent::Paint && label->text() == m_frame.Pane(zr::ui::kMessagePane)->text() &&
            (m_shown.isEmpty() || m_shown.last() != label->text()))
            m_shown << label->text();
        // Returning false lets the label paint as usual; the watcher only observes.
        return false;
    }

private:
    zr::qt::QtFrame& m_frame;
    QStringList& m_shown;
};

// A panel on a document that keeps its values in memory, for failures the
// simulated camera cannot stage one write at a time.
class MemoryDocument : public zr::IPanelDocument {
public:
    MemoryDocument() {
        for (int i = 0; i < PARAM_COUNT; ++i)
            values[i] = CCameraParams::GetDefault(i, false);
    }
    int SendParamToCamera(int nIndex, int nValue) override {
        sent.emplace_back(nIndex, nValue);
        // The failing parameter is still recorded in sent, but it returns -1 and leaves values
        // untouched.
        if (nIndex == failingParam)
            return -1;
        // The return value is 1 when the value changed and 0 when it was already held.
        const int changed = values[nIndex] != nValue;
        values[nIndex] = nValue;
        return changed;
    }
    // Uploads report success and change nothing, so a read after a failed write keeps the old
    // value.
    int UploadParamFromCamera(int) override { return 1; }
    int UploadAllFromCamera() override { return 1; }
    int GetParamValue(int nIndex) const override { return values[nIndex]; }
    void UpdateAllViews() override {
        if (view)
            view->OnUpdate();
    }

    int values[PARAM_COUNT];
    int failingParam = -1;
    std::vector<std::pair<int, int>> sent;
    zr::IDocumentView* view = nullptr;
};

// Puts a text into the INFO registers the way the camera keeps it: two
// characters per register, the first in d1.
void SetCameraText(zrsim::PtyCamera& camera, uint8_t firstAddress, int registers, const std::string& text) {
    for (int k = 0; k < registers; ++k) {
        auto at = [&](std::size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{0}; };
        // Text shorter than 2 × registers is padded with zero bytes, and the third byte of each
        // register is always 0.
        camera.SetRegister(zrsim::Area::Info, static_cast<uint8_t>(firstAddress + k), {at(2 * k), at(2 * k + 1), 0});
    }
}

int CountOf(const Commands& commands, const std::string& command) {
    // The count covers every occurrence, not just the first; the serial-write test uses it to
    // require exactly one enable code.
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

}  // namespace

class PanelGroupsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppOnCamera> f;

    CZRQ40View& View() { return f->View(); }
    // These helpers read the live controls of the current fixture's view, so they are valid only
    // between Start() and cleanup().
    QScrollBar* Bar(int id) { return View().Controls().ScrollBar(id); }
    QString Text(int id) { return View().Controls().Text(id); }
    bool Enabled(int id) { return View().Controls().Control(id)->isEnabled(); }
    QLineEdit* SerialEdit() { return qobject_cast<QLineEdit*>(View().Controls().Control(IDC_SERIAL_EDIT)); }

    // The preview as painted now.
    QImage Preview() {
        auto* preview = View().findChild<zr::ScanAreaPreview*>();
        // A missing preview yields a null image, which the preview test catches before it reads
        // any pixel.
        return preview ? preview->grab().toImage() : QImage();
    }

    bool Start() {
        f = std::make_unique<AppOnCamera>();
        // Start() is the only place that builds AppOnCamera, so tests that must stage registers
        // first build it themselves and call f->Start() afterwards.
        return f->Start();
    }

private slots:
    // Dropping the program after each test function gives the next one a fresh camera, view and
    // message record.
    void cleanup() { f.reset(); }

    // --- scan area ---------------------------------------------------------

    void couplingSendsThePartnerFirst_data() {
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("partnerBar");
        QTest::addColumn<int>("partnerBefore");
        QTest::addColumn<int>("partnerAfter");
        QTest::addColumn<Commands>("commands");
        // Two-byte values travel high byte first: 281 = 0x0119, 1000 = 0x03E8, 425 = 0x01A9, 600 = 0x0258.
        QTest::newRow("horizontal START to 1000") << int(IDC_H_START_BAR) << 1000 << int(IDC_H_WIDTH_BAR) << 1280
                                                  << 281 << Commands{"01FF0124011900", "01FF012303E800"};
        QTest::newRow("vertical WIDTH to 600") << int(IDC_V_WIDTH_BAR) << 600 << int(IDC_V_START_BAR) << 500 << 425
                                               << Commands{"01FF011F01A900", "01FF0120025800"};
        // With a width of 281, 1000 + 281 already fits, so only the moved bar's command goes out.
        QTest::newRow("window still fits") << int(IDC_H_START_BAR) << 1000 << int(IDC_H_WIDTH_BAR) << 281 << 281
                                           << Commands{"01FF012303E800"};
    }

    void couplingSendsThePartnerFirst() {
        QFETCH(int, bar);
        QFETCH(int, position);
        QFETCH(int, partnerBar);
        QFETCH(int, partnerBefore);
        QFETCH(int, partnerAfter);
        QFETCH(Commands, commands);
        QVERIFY(Start());
        theCamera.SetValue(PI_SCAN_AREA, 1, false);
        theCamera.SetValue(PI_H_WIDTH, 1280, false);
        theCamera.SetValue(PI_V_START, 500, false);
        // The partner's starting value is put into the document and shown, so the coupling starts
        // from partnerBefore and not from whatever value the camera started with.
        f->ShowStored(partnerBar == IDC_H_WIDTH_BAR ? PI_H_WIDTH : PI_V_START, partnerBefore);

        // A thumb-track scroll is enough to send the value; no end-of-scroll code is needed.
        View().OnScroll(bar, zr::ScrollCode::ThumbTrack, position);
        QCOMPARE(f->camera.Commands(), commands);
        QCOMPARE(Bar(bar)->value(), position);
        QCOMPARE(Bar(partnerBar)->value(), partnerAfter);
        // The partner's text box shows its value with one space on each side.
        QCOMPARE(Text(partnerBar == IDC_H_WIDTH_BAR ? IDC_H_WIDTH_TEXT : IDC_V_START_TEXT),
                 QStringLiteral(" %1 ").arg(partnerAfter));
    }

    // The partner's write fails: it stays where it was, and the moved bar is
    // written all the same.
    void failedCoupledWriteStillSendsTheMovedBar() {
        MemoryDocument doc;
        doc.values[PI_SCAN_AREA] = 1;
        doc.failingParam = PI_H_WIDTH;
        // This view is built straight on the memory document, without AppOnCamera, so a single
        // parameter can be made to fail on its own.
        CZRQ40View view(doc);
        doc.view = &view;
        view.OnInitialUpdate();

        view.OnScroll(IDC_H_START_BAR, zr::ScrollCode::ThumbTrack, 1000);
        // The width write at 281 is tried first and fails; the start write still follows, and the
        // failed width keeps its default of 1280 on the bar.
        QCOMPARE(doc.sent, (std::vector<std::pair<int, int>>{{PI_H_WIDTH, 281}, {PI_H_START, 1000}}));
        QCOMPARE(view.Controls().ScrollBar(IDC_H_WIDTH_BAR)->value(), 1280);
        QCOMPARE(view.Controls().ScrollBar(IDC_H_START_BAR)->value(), 1000);
    }

    void enableRuleAfterEachRadio_data() {
        QTest::addColumn<int>("storedMode");
        QTest::addColumn<int>("radio");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("OFF to ON") << 0 << int(IDC_SCAN_ON) << true;
        QTest::newRow("ON to OFF") << 1 << int(IDC_SCAN_OFF) << false;
        QTest::newRow("ON to XGA") << 1 << int(IDC_SCAN_XGA) << false;
        QTest::newRow("ON to VGA") << 1 << int(IDC_SCAN_VGA) << false;
        QTest::newRow("VGA to ON") << 3 << int(IDC_SCAN_ON) << true;
    }

    void enableRuleAfterEachRadio() {
        QFETCH(int, storedMode);
        QFETCH(int, radio);
        QFETCH(bool, enabled);
        QVERIFY(Start());
        f->ShowStored(PI_SCAN_AREA, storedMode);
        // Before the click, the enable state follows the stored mode alone: enabled only when it
        // is 1.
        for (int id : kScanWindowControls)
            QCOMPARE(Enabled(id), storedMode == 1);
        Click(f->Button(radio));
        for (int id : kScanWindowControls)
            QCOMPARE(Enabled(id), enabled);
    }

    void previewFollowsTheRadiosAndBars_data() {
        QTest::addColumn<int>("radio");
        QTest::addColumn<int>("mode");
        QTest::newRow("OFF") << int(IDC_SCAN_OFF) << int(zr::ScanAreaMode::Full);
        QTest::newRow("ON") << int(IDC_SCAN_ON) << int(zr::ScanAreaMode::Window);
        QTest::newRow("XGA") << int(IDC_SCAN_XGA) << int(zr::ScanAreaMode::Xga);
        QTest::newRow("VGA") << int(IDC_SCAN_VGA) << int(zr::ScanAreaMode::Vga);
    }

    // Every pixel of the grabbed preview: the colour inside the window the
    // radio and the bars give, black around it.
    void previewFollowsTheRadiosAndBars() {
        QFETCH(int, radio);
        QFETCH(int, mode);
        QVERIFY(Start());
        const zr::ScanAreaBars bars{641, 320, 257, 512};
        theCamera.SetValue(PI_H_START, bars.hStart, false);
        theCamera.SetValue(PI_H_WIDTH, bars.hWidth, false);
        theCamera.SetValue(PI_V_START, bars.vStart, false);
        theCamera.SetValue(PI_V_WIDTH, bars.vWidth, false);
        // The stored mode is chosen to differ from the radio's mode (1 when clicking OFF, 0
        // otherwise), so each click is a real change.
        f->ShowStored(PI_SCAN_AREA, radio == IDC_SCAN_OFF ? 1 : 0);  // the click changes the mode
        Click(f->Button(radio));

        const QImage image = Preview();
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), View().Controls().Control(IDC_SCAN_PREVIEW)->size());
        // The expected window comes from the same geometry function the widget uses, sized to the
        // grabbed image, so the test checks painting against it and not against fixed pixel
        // numbers.
        const zr::PreviewRect r =
            zr::ScanAreaPreviewRect(image.width(), image.height(), zr::ScanAreaMode(mode), bars);
        const QRect window(r.x, r.y, r.width, r.height);
        QVERIFY(window.width() > 0 && window.height() > 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor want = window.contains(x, y) ? zr::ScanAreaPreview::kWindowColour : QColor(Qt::black);
                // The first wrong pixel ends the test and reports its coordinates.
                if (image.pixelColor(x, y) != want)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    }

    // --- camera information --------------------------------------------------

    // The model name read from the camera is the caption; bytes 0xA1..0xDF
    // are half-width katakana.
    void captionIsTheCamerasModelName() {
        f = std::make_unique<AppOnCamera>();
        // Eight registers hold up to 16 characters; here bytes 0xB1 and 0xDD are shown as U+FF71
        // and U+FF9D, that is, byte + 0xFEC0.
        SetCameraText(f->camera, 0x08, 8, "ZR-\xB1\xDD TEST");
        QVERIFY(f->Start());
        QCOMPARE(f->Frame().windowTitle(), QString::fromUtf8("ZR-\uFF71\uFF9D TEST"));
        QCOMPARE(Text(IDC_MODEL_TEXT), QString::fromUtf8("ZR-\uFF71\uFF9D TEST"));
        QCOMPARE(Text(IDC_VENDOR_TEXT), QStringLiteral("MORVALE"));
        QCOMPARE(Text(IDC_VERSION_TEXT), QStringLiteral("1.0.0.0"));
    }

    void digitCountFollowsTheCamera_data() {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("checked");
        QTest::newRow("seven") << "7654321" << int(IDC_SERIAL_7_DIGITS);
        QTest::newRow("eight") << "76X54321" << int(IDC_SERIAL_8_DIGITS);
    }

    void digitCountFollowsTheCamera() {
        QFETCH(QString, serial);
        QFETCH(int, checked);
        f = std::make_unique<AppOnCamera>();
        // The serial registers are set before Start(), so the panel's first full read picks them
        // up.
        SetCameraText(f->camera, 0x10, 4, serial.toStdString());
        QVERIFY(f->Start());
        QCOMPARE(Text(IDC_SERIAL_TEXT), serial);
        // One radio is checked and the other is not, so exactly one of the pair is checked.
        QVERIFY(f->Button(checked)->isChecked());
        QVERIFY(!f->Button(checked == IDC_SERIAL_7_DIGITS ? IDC_SERIAL_8_DIGITS : IDC_SERIAL_7_DIGITS)->isChecked());
    }

    // --- serial number and log ----------------------------------------------

    void spinStepsTheEdit_data() {
        QTest::addColumn<int>("digitsRadio");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("after");
        // The spin wraps within the digit count: 9999999 + 1 gives 0000000, and the eight-digit
        // row keeps its leading "12X" and wraps only the five digits after it.
        QTest::newRow("seven up wraps") << int(IDC_SERIAL_7_DIGITS) << "9999999" << 1 << "0000000";
        QTest::newRow("seven down") << int(IDC_SERIAL_7_DIGITS) << "0000100" << -1 << "0000099";
        QTest::newRow("eight up wraps") << int(IDC_SERIAL_8_DIGITS) << "12X99999" << 1 << "12X00000";
    }

    void spinStepsTheEdit() {
        QFETCH(int, digitsRadio);
        QFETCH(QString, before);
        QFETCH(int, delta);
        QFETCH(QString, after);
        QVERIFY(Start());
        f->Button(digitsRadio)->click();  // the group is hidden: no mouse reaches it
        SerialEdit()->setText(before);
        emit static_cast<zr::UpDownControl*>(View().Controls().Control(IDC_SERIAL_SPIN))->stepRequested(delta);
        QCOMPARE(SerialEdit()->text(), after);
        // Stepping changes only the edit's text; nothing is sent to the camera until the write
        // button is pressed.
        QVERIFY(f->camera.Commands().empty());
    }

    // The enable code, the four registers, then the log's read-backs; the
    // line carries what the camera now holds.
    void serialWriteAppendsALogLine() {
        // The log is written to the current directory, so a temporary one keeps each run's file
        // separate.
        zrtest::TempCurrentDir dir;
        QVERIFY(Start());
        SerialEdit()->setText(QStringLiteral("7654321"));
        f->Button(IDC_SERIAL_WRITE)->click();
        QVERIFY2(f->messages.Requests().empty(), qPrintable(f->messages.Texts().join('|')));

        const Commands commands = f->camera.Commands();
        // Five commands is the least a write can take: the enable code plus the four serial
        // registers, with the log's read-backs after them.
        QVERIFY(commands.size() >= 5);
        QCOMPARE(commands.front(), kEnableCode);
        QCOMPARE(CountOf(commands, kEnableCode), 1);

        const std::string log = zrtest::ReadFile("ZR-VT300DLC_AdjustData.csv");
        const std::string header = "\x93\xFA\x8E\x9E,\x8B\x40\x8E\xED\x96\xBC,\x83\x56\x83\x8A\x83\x41\x83\x8B"
                                   "No.,\x95\x57\x8F\x80\x8A\xB4\x93\x78\r\n";
        QVERIFY(log.rfind(header, 0) == 0);
        const QString line = QString::fromLatin1(log.substr(header.size()));
        // The month is padded with a space or starts with 1, the day with a space or 1–3, and the
        // hour and minute have no padding; the rest of the line is what the camera holds after the
        // write.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}\\.[ 1]\\d\\.[ 123]\\d \\d{1,2}:\\d{1,2},"
                                                   "ZR-VT300DLC,7654321,16,\r\n$"))
                     .match(line)
                     .hasMatch(),
                 qPrintable(line));

        // After a refresh the panel shows the number that was written, read back through the
        // document.
        f->Doc().UpdateAllViews();
        QCOMPARE(Text(IDC_SERIAL_TEXT), QStringLiteral("7654321"));
    }

    // Refused input: the enable code has gone out, nothing else, and the
    // user is told why.
    void refusedSerialSendsOnlyTheEnableCode() {
        zrtest::TempCurrentDir dir;
        QVERIFY(Start());
        f->Button(IDC_SERIAL_7_DIGITS)->click();
        // Under the seven-digit radio a non-digit is refused, and the enable code has already gone
        // out by the time the input is checked.
        SerialEdit()->setText(QStringLiteral("12X4567"));
        f->Button(IDC_SERIAL_WRITE)->click();
        QCOMPARE(f->camera.Commands(), Commands{kEnableCode});
        QCOMPARE(f->messages.Texts(),
                 QStringList{QStringLiteral("Serial number cannot be written.\nPlease input the decimal number. ")});
        QCOMPARE(f->messages.Requests().front().caption, zr::AppTitle());
        // A refused write does not create the log at all.
        QVERIFY(!QFile::exists(QStringLiteral("ZR-VT300DLC_AdjustData.csv")));
    }

    void enableCodeRefusedByTheCamera() {
        QVERIFY(Start());
        f->camera.SetRefusing(true);
        SerialEdit()->setText(QStringLiteral("7654321"));
        f->Button(IDC_SERIAL_WRITE)->click();
        // Two boxes appear: the camera's own error, raised through the installed user interface,
        // and then the panel's message about the serial number.
        QCOMPARE(f->messages.Requests().size(), std::size_t{2});
        QCOMPARE(f->messages.Requests()[0].icon, zr::MessageIcon::Error);  // the camera's own error first
        QCOMPARE(f->messages.Requests()[1].text,
                 QStringLiteral("This camera is not written the Serial Number.\nPlease tell design engineer."));
        // The caption here is the fixed text shown, not the model name read from the camera.
        QCOMPARE(f->messages.Requests()[1].caption, QStringLiteral("ZR-V300DLC"));
    }

    // --- factory set -----------------------------------------------------------

    // The simulated camera keeps reporting busy for three polls, then resets
    // itself; the panel reads everything and shows the factory values.
    void factorySetRestoresCameraAndPanel() {
        QVERIFY(Start());
        // Binning and VGA are switched away from their factory values first, so the reset can be
        // seen as both going back to 0.
        Click(f->Button(IDC_BINNING_ON));
        Click(f->Button(IDC_SCAN_VGA));
        QCOMPARE(theCamera.GetValue(PI_BINNING, false), 1);
        // Clearing the record leaves only the factory set's commands in it.
        f->camera.Forget();

        Click(f->Button(IDC_FACTORY_SET));
        const Commands commands = f->camera.Commands();
        QVERIFY(!commands.empty());
        QCOMPARE(commands.front(), std::string("01FF0145010000"));
        int polls = 0;
        // Polls are counted only while they follow the start command without a break, so any
        // command in between ends the count.
        for (std::size_t i = 1; i < commands.size() && commands[i].substr(0, 8) == "01FF8145"; ++i)
            ++polls;
        QCOMPARE(polls, 4);  // three busy answers, then the clear one
        QVERIFY(commands.size() > 10);  // the full read follows

        QCOMPARE(theCamera.GetValue(PI_BINNING, false), 0);
        QCOMPARE(theCamera.GetValue(PI_SCAN_AREA, false), 0);
        QVERIFY(f->Button(IDC_BINNING_OFF)->isChecked());
        QVERIFY(f->Button(IDC_SCAN_OFF)->isChecked());
        // Scan mode 0 after the reset disables the scan-window controls.
        QVERIFY(!Enabled(IDC_H_START_BAR));
        QVERIFY(f->messages.Requests().empty());
    }

    // A camera that stays busy: the wait covers ten seconds, shown in the
    // status bar as it goes; then the panel says so and shows what the
    // camera holds, read back all the same.
    void factorySetThatNeverEndsSaysSo() {
        f = std::make_unique<AppOnCamera>(1000000);
        QVERIFY(f->Start());
        // Only an exposed window gets paint events, and StatusPaneWatch records texts on paint.
        QVERIFY(QTest::qWaitForWindowExposed(&f->Frame()));
        QStringList shown;
        StatusPaneWatch watch(f->Frame(), shown);
        // The black level on the camera is changed before the factory set, so the value shown
        // afterwards proves the panel read the camera back even though the wait failed.
        f->camera.SetRegister(zrsim::Area::Common, 0x17,
                              {200, 0, 0}); // black level changed on the camera
        f->camera.Forget();

        QElapsedTimer clock;
        clock.start();
        Click(f->Button(IDC_FACTORY_SET));
        // The click returns only after the whole wait, at least ten seconds in all.
        QVERIFY(clock.elapsed() >= 10000);

        const Commands commands = f->camera.Commands();
        const auto polls =
            std::count(commands.begin(), commands.end(), std::string("01FF8145000000"));
        // The wait polls at least ten times over those ten seconds.
        QVERIFY2(polls >= 10, qPrintable(QString::number(polls)));
        QCOMPARE(commands.back(), std::string("01FF8160000000")); // the full read ran to its end
        QCOMPARE(f->View().Controls().Text(IDC_BLACK_TEXT), QStringLiteral("72/1023"));

        const QStringList waits = shown.filter(QStringLiteral("factory set"));
        QVERIFY2(waits.size() >= 5, qPrintable(shown.join(QLatin1Char('|'))));
        // The pane reports progress as a count out of ten, and the last text recorded reaches "10
        // of 10".
        QVERIFY(waits.last().contains(QStringLiteral("10 of 10")));
        QCOMPARE(f->messages.Texts(), QStringList{QString::fromStdString(zr::FactorySetFailureText(
                                          zr::FactorySetResult::StillBusy))});
        // A factory set that stays busy is reported with an exclamation icon, not an error icon.
        QCOMPARE(f->messages.Requests().front().icon, zr::MessageIcon::Exclamation);
    }
};

ZR_GUI_TEST_MAIN(PanelGroupsTest)
#include "PanelGroupsTest.moc"
