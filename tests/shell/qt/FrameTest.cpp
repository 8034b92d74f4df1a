// The main window: the developer gate, the status bar's texts, the
// accelerators, and the two engineering commands of the developer mode.
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "AppOnCamera.h"
#include "FileNamePrompt.h"
#include "PanelIds.h"
#include "StringIds.h"

using namespace guitest;
using namespace zr::ids;

namespace {

constexpr const char* kOpening = "58EB50380F2074";

long Count(const std::vector<std::string>& commands, const std::string& command) {
    return std::count(commands.begin(), commands.end(), command);
}

} // namespace

class FrameTest : public QObject {
    Q_OBJECT
private slots:
    // Progress while the write runs, "Ready" once idle, the COM port beside it.
    void statusBarTexts() {
        AppOnCamera f;
        QVERIFY(f.Start());
        RunUntilIdle();
        QCOMPARE(f.StatusText(), QStringLiteral("Ready"));
        QCOMPARE(f.ComPortText(),
                 QString::fromStdString(f.camera.DevicePath()) + QStringLiteral(" 9600"));

        Click(f.Button(panel::IDC_DATA_BIT_8));
        QCOMPARE(f.StatusText(), QStringLiteral("Sending Data Bit data to camera..."));
        RunUntilIdle();
        QCOMPARE(f.StatusText(), QStringLiteral("Ready"));

        // A highlighted menu item shows its prompt, and keeps it while the menu is open.
        QMenu* menu = f.Frame().Popup(1);
        QMenuBar* bar = f.Frame().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QAction* read = f.Frame().MenuAction(ID_READ_FROM_CAMERA);
        QTest::mouseMove(menu, menu->actionGeometry(read).center());
        RunUntilIdle();
        QCOMPARE(f.StatusText(), QStringLiteral("Read Every Camera Data From Camera"));
        menu->close();
        RunUntilIdle();
        QCOMPARE(f.StatusText(), QStringLiteral("Ready"));

        theCamera.Close();
        RunUntilIdle();
        QCOMPARE(f.ComPortText(), QStringLiteral(" ?"));
    }

    // The frame's accelerators take the edit keys, and nothing handles them.
    void editKeysDoNothingInAnEditField() {
        AppOnCamera f;
        QVERIFY(f.Start());
        f.Frame().show();
        auto* edit = new QLineEdit(QStringLiteral("1234567"), f.PanelWidget());
        edit->show();
        edit->setFocus();
        edit->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        for (auto [key, modifiers] : {std::pair{Qt::Key_V, Qt::ControlModifier},
                                      {Qt::Key_Insert, Qt::ShiftModifier},
                                      {Qt::Key_X, Qt::ControlModifier},
                                      {Qt::Key_Delete, Qt::ShiftModifier},
                                      {Qt::Key_Z, Qt::ControlModifier}})
            QTest::keyClick(edit, key, modifiers);
        QCOMPARE(edit->text(), QStringLiteral("1234567"));
        QTest::keyClick(edit, Qt::Key_8);
        QCOMPARE(edit->text(), QStringLiteral("8"));
        // Ctrl+R in the same field reads the camera.
        QTest::keyClick(edit, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(f.camera.Commands().size(), std::size_t{42});
    }

    // Ctrl+N, Ctrl+O and Ctrl+S reach the file commands.
    void fileAccelerators() {
        AppOnCamera f;
        QVERIFY(f.Start());
        QStringList asked;
        const zr::FileNamePrompter previous =
            zr::SetFileNamePrompter([&](const zr::FileNameRequest& r) {
                asked << r.title;
                return QString();
            });
        QTest::keyClick(f.PanelWidget(), Qt::Key_S,
                        Qt::ControlModifier); // untitled: asks for a name
        QTest::keyClick(f.PanelWidget(), Qt::Key_O, Qt::ControlModifier);
        zr::SetFileNamePrompter(previous);
        QCOMPARE(asked, (QStringList{QStringLiteral("Save As"), QStringLiteral("Open")}));

        Click(f.Button(panel::IDC_DATA_BIT_8));
        QTest::keyClick(f.PanelWidget(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(f.messages.Texts(), QStringList{QStringLiteral("Save changes to Untitled?")});
        QVERIFY(!f.Doc().IsModified());
    }

    // However the dialog closes, the camera is read again.
    void manualCommandReadsTheCameraAfterwards() {
        AppOnCamera f;
        QVERIFY(f.Start({QStringLiteral("ZRQ40 service access")}));
        bool shown = false;
        WhenModal<QDialog>([&](QDialog* dialog) {
            shown = dialog->windowTitle() == QStringLiteral("Manual Command");
            dialog->close();
        });
        f.Frame().MenuAction(ID_MANUAL_COMMAND)->trigger();
        QVERIFY(shown);
        QCOMPARE(f.camera.Commands().size(), std::size_t{42});
    }

    // A visible register editor is only brought forward; a closed one is built anew.
    void commandMenuOpensOnce() {
        AppOnCamera f;
        QVERIFY(f.Start({QStringLiteral("ZRQ40 service access")}));
        QAction* command = f.Frame().MenuAction(ID_COMMAND_MENU);
        auto editors = [&f] {
            QList<QDialog*> found;
            for (QDialog* d : f.Frame().findChildren<QDialog*>())
                if (d->windowTitle() == QStringLiteral("Command Menu"))
                    found << d;
            return found;
        };
        command->trigger();
        QCOMPARE(editors().size(), 1);
        QPointer<QDialog> first = editors().front();
        QVERIFY(first->isVisible());
        command->trigger();
        QCOMPARE(editors().size(), 1);
        QCOMPARE(Count(f.camera.Commands(), kOpening), 1);

        first->close(); // hides it
        QVERIFY(first && !first->isVisible());
        command->trigger();
        QVERIFY(first.isNull());
        QCOMPARE(editors().size(), 1);
        QVERIFY(editors().front()->isVisible());
        QCOMPARE(Count(f.camera.Commands(), kOpening), 2);
    }
};

ZR_GUI_TEST_MAIN(FrameTest)
#include "FrameTest.moc"
