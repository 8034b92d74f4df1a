// The desktop program when the camera goes away under it: zrsim at line
// speed on a pseudo-terminal, ended while the program runs, and the user's
// press on a scroll-bar arrow played as real mouse input, the message boxes
// being the real ones.
#include <QMessageBox>
#include <QScrollBar>

#include "AppOnCamera.h"
#include "DialogScrollBar.h"
#include "PanelIds.h"
#include "ZrsimChild.h"

using namespace guitest;
using namespace zr::ids::panel;

namespace {

int ShownMessageBoxes() {
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible())
            ++shown;
    return shown;
}

// Counts the message boxes shown, however briefly.
class BoxCounter : public QObject {
public:
    BoxCounter() { qApp->installEventFilter(this); }
    ~BoxCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched))
            ++shown;
        return false;
    }
};

} // namespace

class LostCameraTest : public QObject {
    Q_OBJECT

private slots:
    // One press on an arrow with the camera gone: one message box, which one
    // Return closes; none is left, the program goes on, and the next press
    // is a press of its own.
    void onePressOnAnArrowShowsOneMessageBox() {
        zrtest::ZrsimChild zrsim(ZRSIM_PATH, {"--baud", "9600", "--exit-with-parent"});
        QVERIFY(zrsim.Started());
        AppOnCamera f;
        ProgramSettings().setValue(QStringLiteral("Ports/COM1"),
                                   QString::fromStdString(zrsim.DevicePath()));
        QVERIFY(f.Start());
        f.Frame().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.Frame()));
        // The real message boxes from here on.
        const zr::MessageBoxHandler recorder = zr::SetMessageBoxHandler({});
        zrsim.Stop();

        QScrollBar* bar = f.Controls().ScrollBar(IDC_BLACK_BAR);
        const int before = bar->value();
        BoxCounter boxes;
        for (int press = 1; press <= 2; ++press) {
            QString text;
            int shownWhileUp = -1;
            // Long enough for the arrow's auto-repeat to have fired many times.
            QTimer::singleShot(1500, [&] {
                shownWhileUp = ShownMessageBoxes();
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    text = box->text();
                    QTest::keyClick(box, Qt::Key_Return);
                }
            });
            // Should boxes pile up, they are ended so that the case ends.
            QTimer pileUp;
            pileUp.setSingleShot(true);
            QObject::connect(&pileUp, &QTimer::timeout, [bar] {
                static_cast<zr::DialogScrollBar*>(bar)->CancelTracking();
                while (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->done(QMessageBox::Ok);
            });
            pileUp.start(3000);
            // The box is shown from inside the press; the button's release
            // goes to the box, never to the bar.
            QTest::mousePress(bar, Qt::LeftButton, {}, ArrowOf(bar));
            RunUntilIdle(1000);
            QCOMPARE(shownWhileUp, 1);
            QCOMPARE(boxes.shown, press);
            // The first press finds the device gone; the second one's check
            // cannot open it again and names it.
            if (press == 1)
                QCOMPARE(text, QStringLiteral("ERROR - Serial communication I/O error."));
            else
                QVERIFY2(
                    text.startsWith(QStringLiteral("ERROR - Can not open communciation port.\n")) &&
                        text.contains(QStringLiteral(" does not exist")),
                    qPrintable(text));
            QCOMPARE(ShownMessageBoxes(), 0);
            QVERIFY(f.Frame().isVisible());
            QCOMPARE(bar->value(), before);
        }
        zr::SetMessageBoxHandler(recorder);
    }
};

ZR_GUI_TEST_MAIN(LostCameraTest)
#include "LostCameraTest.moc"
