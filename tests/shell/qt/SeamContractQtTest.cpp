// The seam-contract table against the Qt layer: the same cases as against
// the recording fake, with the user's actions played through Qt's own input
// paths (mouse clicks, key presses, the scroll bar's actions).
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "GuiTestSupport.h"
#include "QtDialog.h"
#include "QtLogWindow.h"
#include "uikit/contract/LogWindowContract.h"
#include "uikit/contract/SeamContract.h"

using namespace zr::ui;
using namespace zr::ui::contract;

namespace {

// Plays each contract case's user actions through Qt's own input on a live QtDialog built from
// kContractDialog. The constructor shows the dialog and waits until it is exposed, so the
// synthetic mouse and key events land on mapped widgets.
class QtRig : public ContractRig {
public:
    QtRig() : m_dialog(kContractDialog, DialogRole::Modeless, m_events, nullptr) {
        m_dialog.ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.Widget()));
    }

    IDialog& Dialog() override { return m_dialog; }
    EventRecorder& Events() override { return m_events; }

    // A null Button for the id means no click is sent, so the case then sees no event from it.
    void UserClick(int id) override {
        if (QAbstractButton* button = m_dialog.Controls().Button(id))
            guitest::Click(button);
    }
    // Each ScrollCode maps to the slider action that the bar's arrows, page areas or Home/End
    // would trigger. ThumbTrack holds the slider down while moving it, and ThumbPosition sets the
    // value outright, as a "Scroll here" does. EndScroll has no user action of its own here.
    void UserScroll(int id, zr::ScrollCode code, int position) override {
        QScrollBar* bar = m_dialog.Controls().ScrollBar(id);
        switch (code) {
        case zr::ScrollCode::LineUp:
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case zr::ScrollCode::LineDown:
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case zr::ScrollCode::PageUp:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case zr::ScrollCode::PageDown:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case zr::ScrollCode::Top:
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            break;
        case zr::ScrollCode::Bottom:
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            break;
        case zr::ScrollCode::ThumbTrack:
            bar->setSliderDown(true);
            bar->setSliderPosition(position);
            break;
        case zr::ScrollCode::ThumbPosition:
            bar->setValue(position);
            break; // "Scroll here"
        case zr::ScrollCode::EndScroll:
            break;
        }
    }
    // The text is selected before typing, so the keys replace what the edit held instead of
    // inserting into it. The control must be a QLineEdit, or the cast yields null.
    void UserType(int id, const std::string& text) override {
        auto* edit = qobject_cast<QLineEdit*>(m_dialog.Controls().Control(id));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    // The first QToolButton child is clicked for a positive delta and the second for zero or less.
    // For example, delta 1 clicks arrows.at(0) and delta -1 clicks arrows.at(1).
    void UserUpDown(int id, int delta) override {
        const QList<QToolButton*> arrows =
            m_dialog.Controls().Control(id)->findChildren<QToolButton*>();
        QTest::mouseClick(arrows.at(delta > 0 ? 0 : 1), Qt::LeftButton);
    }
    // The click goes to the viewport at the row's centre, because an item view takes its mouse
    // input there rather than on the list widget itself.
    void UserSelectRow(int id, int row) override {
        QListWidget* list = m_dialog.Controls().List(id);
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // The id is ignored: this waits up to 2000 ms for the first recorded event of any kind.
    void WaitForTimer(int) override {
        // The contract case checks what arrived; a timer that never fires fails there.
        (void)QTest::qWaitFor([this] { return !m_events.events.empty(); }, 2000);
    }

private:
    // This must stay declared before m_dialog, because the dialog's constructor is handed this
    // recorder and it has to exist first.
    EventRecorder m_events;
    zr::qt::QtDialog m_dialog;
};

} // namespace

class SeamContractQtTest : public QObject {
    Q_OBJECT
private slots:
    // Each row carries only an index into the case list, named after its case. holds rebuilds the
    // list and picks the case by that index.
    void holds_data() {
        QTest::addColumn<int>("index");
        const auto cases = SeamContractCases();
        for (std::size_t i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].name) << static_cast<int>(i);
    }
    void holds() {
        QFETCH(int, index);
        // A fresh rig per row keeps events and control state from leaking between cases. An empty
        // failure string means the case held.
        QtRig rig;
        const std::string failure =
            SeamContractCases().at(static_cast<std::size_t>(index)).run(rig);
        QVERIFY2(failure.empty(), failure.c_str());
    }

    // A press whose tracking the rule ended still reports its release once:
    // as its button or key goes up over the bar, or, when that went
    // elsewhere, before the bar's next press.
    void cancelledPressReportsItsReleaseOnce_data() {
        // There are seven rows: three endings for a held arrow, three for a held key, plus one
        // key-repeat row.
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("then");
        for (bool byKey : {false, true}) {
            const char* press = byKey ? "key held" : "arrow held";
            QTest::addRow("%s, released over the bar", press) << byKey << "release";
            QTest::addRow("%s, released elsewhere, mouse press", press) << byKey << "mouse";
            QTest::addRow("%s, released elsewhere, key press", press) << byKey << "key";
        }
        QTest::addRow("key held, repeats, released over the bar") << true << "repeat";
    }
    void cancelledPressReportsItsReleaseOnce() {
        QFETCH(bool, byKey);
        QFETCH(QString, then);
        QtRig rig;
        IDialog& d = rig.Dialog();
        // The expected line and end events both carry position 40, the position set here within
        // the range 0..100.
        d.SetScrollRange(kHBar, 0, 100);
        d.SetScrollPos(kHBar, 40);
        auto* bar = static_cast<zr::qt::QtDialog&>(d).Controls().ScrollBar(kHBar);
        // The bar needs focus for the Key_Right presses to reach it.
        bar->setFocus();
        const RecordedEvent line = {RecordedEvent::Scroll, kHBar,
                                    static_cast<int>(zr::ScrollCode::LineDown), 40};
        const RecordedEvent end = {RecordedEvent::Scroll, kHBar,
                                   static_cast<int>(zr::ScrollCode::EndScroll), 40};
        auto& events = rig.Events().events;

        if (byKey)
            QTest::keyPress(bar, Qt::Key_Right);
        else
            QTest::mousePress(bar, Qt::LeftButton, {}, guitest::ArrowOf(bar));
        // Tracking is ended right after the press. Waiting 700 ms lets the arrow's auto-repeat
        // come due, yet only the single LineDown may be recorded.
        d.CancelTracking(kHBar);
        guitest::RunUntilIdle(700); // past the arrow's first repeat
        QCOMPARE(events, std::vector<RecordedEvent>{line});

        // The events are cleared so the comparison below sees only what follows the cancel.
        events.clear();
        std::vector<RecordedEvent> expected = {end};
        if (then == "release") {
            if (byKey)
                QTest::keyRelease(bar, Qt::Key_Right);
            else
                QTest::mouseRelease(bar, Qt::LeftButton, {}, guitest::ArrowOf(bar));
        } else if (then == "repeat") {
            // The last argument marks this press as an auto-repeat. After the cancel it still
            // yields one more LineDown before the release's EndScroll.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(bar, &repeat);
            QTest::keyRelease(bar, Qt::Key_Right);
            expected = {line, end};
        } else {
            if (then == "mouse") {
                QTest::mousePress(bar, Qt::LeftButton, {}, guitest::ArrowOf(bar));
                QTest::mouseRelease(bar, Qt::LeftButton, {}, guitest::ArrowOf(bar));
            } else {
                QTest::keyClick(bar, Qt::Key_Right);
            }
            expected = {end, line, end};
        }
        QCOMPARE(events, expected);
    }

    // Like holds_data, each row indexes one log-window contract case by its name.
    void logWindowHolds_data() {
        QTest::addColumn<int>("index");
        const auto cases = LogWindowContractCases();
        for (std::size_t i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].name) << static_cast<int>(i);
    }
    void logWindowHolds() {
        QFETCH(int, index);
        // These events ignore the Clear and Save clicks, so each contract case is judged only by
        // what the window itself does.
        struct NoEvents : ILogWindowEvents {
            void OnClearClicked() override {}
            void OnSaveClicked() override {}
        } events;
        zr::qt::QtLogWindow window(events, nullptr);
        const std::string failure =
            LogWindowContractCases().at(static_cast<std::size_t>(index)).run(window);
        QVERIFY2(failure.empty(), failure.c_str());
    }

    // Fitted to a line, the log shows it without a horizontal scroll bar, up
    // to the screen's width; Esc hides the window, as its close box does.
    void logWindowFitsItsLongestLineAndEscHidesIt() {
        struct NoEvents : ILogWindowEvents {
            void OnClearClicked() override {}
            void OnSaveClicked() override {}
        } events;
        zr::qt::QtLogWindow window(events, nullptr);
        auto* view = window.findChild<QPlainTextEdit*>();
        QVERIFY(view);
        // For example, an available width of 1920 and a '0' width of 8 give a line of 227
        // characters, which is wider than the view before it is fitted.
        const int screen = window.screen()->availableGeometry().width();
        const int charWidth = QFontMetrics(view->font()).horizontalAdvance(QLatin1Char('0'));
        // As wide as the screen allows with room for the frame: wider than
        // the window's view is before it is fitted.
        const std::string line(static_cast<std::size_t>((screen - 100) / charWidth), '0');
        window.FitWidthTo(line);
        window.AppendLine(line);
        window.ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A scroll-bar maximum of 0 means the fitted line needs no horizontal scrolling.
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        QVERIFY(window.width() <= screen);

        // A line ten times as long cannot fit, so the width stops exactly at the screen's
        // available width.
        window.FitWidthTo(std::string(10 * line.size(), '0'));
        QCOMPARE(window.width(), screen);

        // The window is made active first so that the Esc key press reaches its view.
        window.Activate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!window.IsWindowVisible());
    }
};

ZR_GUI_TEST_MAIN(SeamContractQtTest)
#include "SeamContractQtTest.moc"
