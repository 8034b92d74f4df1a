// The Qt shell's own wiring: template layout in dialog units, a real click
// reaching a rule, a rule's enable greying the real control, the dialog
// keyboard, and input blocked during a transfer.
#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "AboutTemplate.h"
#include "CommandMenuTemplate.h"
#include "GuiTestSupport.h"
#include "MainMenu.h"
#include "ManualCmdTemplate.h"
#include "PanelTemplate.h"
#include "ProgressTemplate.h"
#include "QtDialog.h"
#include "QtFrame.h"
#include "QtShell.h"
#include "SelectCommTemplate.h"
#include "uikit/contract/SeamContract.h"

using namespace guitest;
using namespace zr::ids::selectcomm;
using zr::ui::contract::EventRecorder;
using zr::ui::contract::RecordedEvent;

namespace {

RecordedEvent Clicked(int id) {
    return {RecordedEvent::Command, id, static_cast<int>(zr::ui::Notify::Clicked), 0};
}

} // namespace

class QtShellTest : public QObject {
    Q_OBJECT
private slots:
    // Every button clears the frame lines of the box that holds it.
    void buttonsStandInsideTheirBox() {
        EventRecorder events;
        zr::qt::QtDialog dialog(zr::kSelectCommTemplate, zr::ui::DialogRole::Modal, events,
                                nullptr);
        dialog.Widget()->show();
        const zr::DialogControls& controls = dialog.Controls();
        const std::pair<int, QList<int>> boxes[] = {
            {IDC_OPEN_PORT_BOX, {IDC_COM1, IDC_COM1 + 4, IDC_COM1 + 5, IDC_COM10}},
            {IDC_BAUD_BOX, {IDC_BAUD_9600, IDC_BAUD_115200}},
            {IDC_BOARD_MAKER_BOX,
             {IDC_EURESYS, IDC_MATROX, IDC_OTHER_FACTORY, IDC_BROWSE, IDC_BOARD_PORTS,
              IDC_BOARD_PORT}},
        };
        for (const auto& [boxId, ids] : boxes) {
            const QRect box = controls.Control(boxId)->geometry();
            const QRect inside = box.adjusted(3, 3, -3, -3); // the 2-pixel frame and a pixel of air
            for (int id : ids) {
                const QRect button = controls.Control(id)->geometry();
                QVERIFY2(inside.contains(button),
                         qPrintable(QStringLiteral("%1 on the frame of %2")
                                        .arg(controls.Text(id), controls.Text(boxId))));
            }
        }
    }

    // Enter presses the focused push button, else reports OK; Esc and the
    // close box report Cancel and leave the window up for the rule to end.
    void dialogKeyboard() {
        EventRecorder events;
        zr::qt::QtDialog dialog(zr::kSelectCommTemplate, zr::ui::DialogRole::Modeless, events,
                                nullptr);
        dialog.ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.Widget()));
        dialog.SetFocus(IDC_CANCEL);
        QTest::keyClick(dialog.Widget(), Qt::Key_Return);
        dialog.SetFocus(IDC_COM1); // a push-like radio is no push button
        QTest::keyClick(dialog.Widget(), Qt::Key_Return);
        QTest::keyClick(dialog.Widget(), Qt::Key_Escape);
        dialog.Widget()->close();
        QCOMPARE(events.events, (std::vector<RecordedEvent>{
                                    Clicked(IDC_CANCEL), Clicked(zr::ui::kIdOk),
                                    Clicked(zr::ui::kIdCancel), Clicked(zr::ui::kIdCancel)}));
        QVERIFY(dialog.IsWindowVisible());
    }

    // The arrow keys reach the dialog keyboard from a push-like radio too: Up
    // from the first port goes round to the group's last radio, Down back.
    void arrowsMoveThroughAPushLikeGroup() {
        EventRecorder events;
        zr::qt::QtDialog dialog(zr::kSelectCommTemplate, zr::ui::DialogRole::Modeless, events,
                                nullptr);
        dialog.ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.Widget()));
        dialog.Check(IDC_COM1, true);
        dialog.SetFocus(IDC_COM1);
        QTest::keyClick(dialog.Controls().Control(IDC_COM1), Qt::Key_Up);
        QCOMPARE(dialog.CheckedRadio(IDC_COM1), int(IDC_OTHER_FACTORY));
        QCOMPARE(dialog.FocusedControl(), int(IDC_OTHER_FACTORY));
        QTest::keyClick(dialog.Controls().Control(IDC_OTHER_FACTORY), Qt::Key_Down);
        QCOMPARE(dialog.CheckedRadio(IDC_COM1), int(IDC_COM1));
        QCOMPARE(events.events,
                 (std::vector<RecordedEvent>{Clicked(IDC_OTHER_FACTORY), Clicked(IDC_COM1)}));
    }

    // A recent file's '&' is shown as itself, not taken for a mnemonic.
    void recentFileShowsItsAmpersand() {
        struct : zr::ui::IFrameEvents {
            void OnCommand(int) override {}
        } frameEvents;
        zr::qt::QtFrame frame(frameEvents);
        frame.SetRecentFiles({"/cam/R&D.zr"});
        QAction* item = frame.MenuAction(zr::ids::ID_FILE_MRU_FIRST);
        QVERIFY(item);
        QCOMPARE(item->iconText(), QStringLiteral("1 /cam/R&D.zr"));
    }

    // What the frame is fitted with is what the window shows: a control of
    // the form where the shell put it, and the size Resize sets less the
    // menu and status bars is the form's.
    void frameMeasuresAreTheWindowsOwn() {
        struct : zr::ui::IFrameEvents {
            void OnCommand(int) override {}
        } frameEvents;
        struct : zr::ui::IDialogEvents {
            void OnCommand(int, zr::ui::Notify) override {}
        } formEvents;
        zr::qt::QtFrame frame(frameEvents);
        std::unique_ptr<zr::ui::IDialog> form =
            frame.CreateFormView(zr::kPanelTemplate, formEvents);
        frame.Resize(700, 560);
        frame.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const auto& controls = dynamic_cast<zr::qt::QtDialog&>(*form).Controls();
        for (const zr::ControlTemplate& c : zr::kPanelTemplate.controls) {
            if (c.id != zr::ids::panel::IDC_GAIN_BOX && c.id != zr::ids::panel::IDC_DEFECT_BOX)
                continue;
            const zr::ui::SurfaceRect mapped = frame.FormViewPixels({c.x, c.y, c.cx, c.cy});
            QCOMPARE(QRect(mapped.x, mapped.y, mapped.width, mapped.height),
                     controls.Control(c.id)->geometry());
        }
        const zr::ui::FrameMetrics metrics = frame.Metrics();
        QVERIFY(metrics.chromeHeight > 0);
        QVERIFY(metrics.statusBarHeight > 0);
        QCOMPARE(
            frame.centralWidget()->size(),
            QSize(700 - metrics.chromeWidth, 560 - metrics.chromeHeight - metrics.statusBarHeight));
    }

    // The frame becoming the active window reaches the rule.
    void activationReachesTheRule() {
        struct : zr::ui::IFrameEvents {
            void OnCommand(int) override {}
            void OnActivate() override { ++activations; }
            int activations = 0;
        } frameEvents;
        zr::qt::QtFrame frame(frameEvents);
        frame.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frameEvents.activations = 0;
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(frameEvents.activations, 0);
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QCOMPARE(frameEvents.activations, 1);
    }

    // The About box, the progress window, Manual Command and Command Menu
    // open in the middle of the frame that owns them, as the Windows
    // program's do.
    void ownedDialogsOpenCentredOnTheFrame() {
        struct : zr::ui::IFrameEvents {
            void OnCommand(int) override {}
        } frameEvents;
        zr::qt::QtFrame frame(frameEvents);
        frame.setGeometry(40, 30, 660, 500);
        frame.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        for (const zr::DialogTemplate* t : {&zr::kAboutTemplate, &zr::kProgressTemplate,
                                            &zr::kManualCmdTemplate, &zr::kCommandMenuTemplate}) {
            EventRecorder events;
            zr::qt::QtDialog dialog(*t, zr::ui::DialogRole::Modeless, events, &frame);
            dialog.ShowWindow(true);
            QVERIFY(QTest::qWaitForWindowExposed(dialog.Widget()));
            const QPoint off =
                dialog.Widget()->frameGeometry().center() - frame.frameGeometry().center();
            QVERIFY2(off.manhattanLength() <= 2,
                     qPrintable(QStringLiteral("template %1 is %2, %3 px off the frame's middle")
                                    .arg(t->id)
                                    .arg(off.x())
                                    .arg(off.y())));
        }
    }

    // A Yes/No question whose default is No: two buttons, and Return answers No.
    void questionWithDefaultNo() {
        zr::qt::QtShell shell(QStringList{QStringLiteral("zr-vt300dlc")});
        int buttons = 0;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            buttons = static_cast<int>(box->findChildren<QAbstractButton*>().size());
            QTest::keyClick(box, Qt::Key_Return);
        });
        const zr::ui::MessageAnswer answer =
            shell.ShowMessageBox({"Send?", "ZR-VT300DLC", zr::MessageIcon::Exclamation,
                                  zr::ui::MessageButtons::YesNo, 1});
        QCOMPARE(buttons, 2);
        QCOMPARE(answer, zr::ui::MessageAnswer::No);
    }

    // A rule's Enable greys the real widget; a click on it reaches nobody.
    void enableGreysTheWidget() {
        EventRecorder events;
        zr::qt::QtDialog dialog(zr::kSelectCommTemplate, zr::ui::DialogRole::Modeless, events,
                                nullptr);
        dialog.ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.Widget()));
        QVERIFY(!dialog.Controls().Control(IDC_BROWSE)->isEnabled()); // disabled by the template
        dialog.Enable(IDC_BROWSE, true);
        QVERIFY(dialog.Controls().Control(IDC_BROWSE)->isEnabled());
        dialog.Enable(IDC_OPEN, false);
        Click(dialog.Controls().Button(IDC_OPEN));
        Click(dialog.Controls().Button(IDC_BROWSE));
        QCOMPARE(events.events, std::vector<RecordedEvent>{Clicked(IDC_BROWSE)});
    }

    // While a transfer blocks input, clicks and keys are dropped, not queued.
    void blockedInputIsDropped() {
        zr::qt::QtShell shell({});
        EventRecorder events;
        auto dialog =
            shell.CreateDialog(zr::kSelectCommTemplate, zr::ui::DialogRole::Modeless, events);
        auto& qt = static_cast<zr::qt::QtDialog&>(*dialog);
        dialog->ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(qt.Widget()));
        {
            zr::ui::ScopedInputBlock block(shell);
            Click(qt.Controls().Button(IDC_OPEN));
            QTest::keyClick(qt.Widget(), Qt::Key_Escape);
            RunUntilIdle();
        }
        QVERIFY(events.events.empty());
        Click(qt.Controls().Button(IDC_OPEN));
        QCOMPARE(events.events, std::vector<RecordedEvent>{Clicked(IDC_OPEN)});
    }

    // The one dialog let through (a progress window's Cancel) still takes
    // clicks and Esc while a transfer blocks every other window's input.
    void blockedInputLetsOneDialogThrough() {
        zr::qt::QtShell shell({});
        EventRecorder throughEvents, otherEvents;
        auto through = shell.CreateDialog(zr::kSelectCommTemplate, zr::ui::DialogRole::Modeless,
                                          throughEvents);
        auto other =
            shell.CreateDialog(zr::kSelectCommTemplate, zr::ui::DialogRole::Modeless, otherEvents);
        auto& qtThrough = static_cast<zr::qt::QtDialog&>(*through);
        auto& qtOther = static_cast<zr::qt::QtDialog&>(*other);
        through->ShowWindow(true);
        other->ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(qtThrough.Widget()));
        QVERIFY(QTest::qWaitForWindowExposed(qtOther.Widget()));
        shell.LetInputThrough(through.get());
        {
            zr::ui::ScopedInputBlock block(shell);
            Click(qtThrough.Controls().Button(IDC_OPEN));
            QTest::keyClick(qtThrough.Widget(), Qt::Key_Escape);
            Click(qtOther.Controls().Button(IDC_OPEN));
            QTest::keyClick(qtOther.Widget(), Qt::Key_Escape);
            shell.PaintNow();
        }
        QCOMPARE(throughEvents.events,
                 (std::vector<RecordedEvent>{Clicked(IDC_OPEN), Clicked(zr::ui::kIdCancel)}));
        QVERIFY(otherEvents.events.empty());
        shell.LetInputThrough(nullptr);
        {
            zr::ui::ScopedInputBlock block(shell);
            Click(qtThrough.Controls().Button(IDC_OPEN));
            RunUntilIdle();
        }
        QCOMPARE(throughEvents.events.size(), std::size_t{2});
    }
};

ZR_GUI_TEST_MAIN(QtShellTest)
#include "QtShellTest.moc"
