// How the desktop program reaches the tools: the document's Manual Command
// command (the whole camera is read again however the dialog closes) and the
// Communication Log item of the developer menu, against the simulated camera
// on a pseudo-terminal.
#include <QApplication>
#include <QMenu>
#include <QtTest>
#include <memory>

#include "CameraData.h"
#include "CommLogWindow.h"
#include "MainFrame.h"
#include "QtFrame.h"
#include "QtProgram.h"
#include "QtShell.h"
#include "ManualCmdDlg.h"
#include "MessageRecorder.h"
#include "ParamTable.h"
#include "SimCamera.h"
#include "StringIds.h"
#include "ToolIds.h"
#include "ZRQ40Doc.h"

using namespace zr::ids;

namespace {

// The read requests of a whole-camera read, written out from the parameter table.
QStringList ReadAllTexts() {
    QStringList texts;
    for (const CameraParamDef& p : g_ParamDefs)
        if (p.flags & PARAM_READABLE)
            texts << QString::asprintf("01FF%02X%02X000000", p.readArea, p.address);
    return texts;
}

// Runs `action` on the modal dialog as soon as it is up.
void WhenModalIsUp(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start(10);
}

}  // namespace

class DocumentHooksTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimCamera> m_sim;
    std::unique_ptr<MessageRecorder> m_messages;

private slots:
    void init() {
        m_sim = std::make_unique<SimCamera>();
        m_messages = std::make_unique<MessageRecorder>();
        QCOMPARE(theCamera.OpenDevice(m_sim->Path(), 9600, 8, 0, 0), 0);
    }

    void cleanup() {
        theCamera.Close();
        m_messages.reset();
        m_sim.reset();
    }

    void manualCommand_readsTheWholeCameraHoweverItCloses_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("Exit") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }

    void manualCommand_readsTheWholeCameraHoweverItCloses() {
        QFETCH(int, way);
        zr::qt::QtShell shell({});
        const zr::WindowParts parts = zr::qt::QtWindowParts(shell);
        CZRQ40Doc doc(shell, parts);
        bool sawDialog = false;
        std::size_t bytesWhileOpen = 1;
        WhenModalIsUp([&](QWidget* modal) {
            auto* dialog = qobject_cast<CManualCmdDlg*>(modal);
            sawDialog = dialog != nullptr;
            bytesWhileOpen = m_sim->BytesReceived();
            if (way == 0 && dialog)
                QTest::mouseClick(dialog->Control(IDC_MANUAL_EXIT), Qt::LeftButton);
            else if (way == 1)
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                modal->close();
        });

        doc.OnManualCommand();

        QVERIFY(sawDialog);
        QCOMPARE(bytesWhileOpen, 0u);  // nothing is read while it is open
        QCOMPARE(m_sim->CommandTexts(), ReadAllTexts());
        QVERIFY(m_messages->shown.empty());
    }

    void commLogItem_followsCommandMenuInTheDeveloperModeOnly() {
        zr::qt::QtShell shell({});
        const zr::WindowParts parts = zr::qt::QtWindowParts(shell);
        CMainFrame developerRules(shell, true);
        parts.addCommunicationLog(shell);
        zr::qt::QtFrame& developer = *shell.Frame();
        const QList<QAction*> items = developer.Popup(1)->actions();
        QCOMPARE(items.size(), 6);
        QCOMPARE(items[4]->data().toInt(), ID_COMMAND_MENU);
        QCOMPARE(items[5]->text(), QStringLiteral("Communication Log"));
        QCOMPARE(developer.MenuAction(ID_COMM_LOG), items[5]);

        auto* log = developer.findChild<CCommLogWindow*>();
        QVERIFY(log && !log->isVisible());
        QCOMPARE(theCamera.SendCommand("01FF0117800000"), 0);  // logged while hidden
        items[5]->trigger();
        QVERIFY(log->isVisible());
        QCOMPARE(log->LineCount(), 4);

        CMainFrame normalRules(shell, false);
        zr::qt::QtFrame& normal = *shell.Frame();
        QCOMPARE(normal.MenuAction(ID_COMM_LOG), nullptr);
        QCOMPARE(normal.findChild<CCommLogWindow*>(), nullptr);
    }
};

QTEST_MAIN(DocumentHooksTest)
#include "DocumentHooksTest.moc"
