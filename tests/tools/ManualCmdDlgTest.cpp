// The Manual Command dialog against the simulated camera on a pseudo-terminal.
#include <QLineEdit>
#include <QtTest>
#include <memory>

#include "CameraData.h"
#include "ManualCmdDlg.h"
#include "MessageRecorder.h"
#include "SimCamera.h"
#include "ToolIds.h"
#include "EditTextValidator.h"

using namespace zr::ids;

class ManualCmdDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimCamera> m_sim;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<CManualCmdDlg> m_dlg;

    QLineEdit* Transmit() { return qobject_cast<QLineEdit*>(m_dlg->Control(IDC_MANUAL_TRANSMIT)); }
    QLineEdit* Received() { return qobject_cast<QLineEdit*>(m_dlg->Control(IDC_MANUAL_RECEIVED)); }
    void Type(const QString& text) {
        Transmit()->clear();
        QTest::keyClicks(Transmit(), text);
    }
    void Click(int id) { QTest::mouseClick(m_dlg->Control(id), Qt::LeftButton); }

private slots:
    void init() {
        m_sim = std::make_unique<SimCamera>();
        m_messages = std::make_unique<MessageRecorder>();
        QCOMPARE(theCamera.OpenDevice(m_sim->Path(), 9600, 8, 0, 0), 0);
        m_dlg = std::make_unique<CManualCmdDlg>();
        m_dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    }

    void cleanup() {
        m_dlg.reset();
        theCamera.Close();
        m_messages.reset();
        m_sim.reset();
    }

    void send_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("command text") << "01ff0117800000" << QStringList{"01FF0117800000"} << QStringList();
        QTest::newRow("empty text still framed") << "" << QStringList{""} << QStringList();
        QTest::newRow("22 characters") << "0123456789ABCDEF012345" << QStringList{"0123456789ABCDEF012345"}
                                       << QStringList();
        QTest::newRow("23 characters: refused before the line")
            << "0123456789ABCDEF0123456" << QStringList()
            << QStringList{"ERROR - Illegal message size of transmission data. "};
    }

    void send() {
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, messages);

        Type(typed);
        QCOMPARE(Transmit()->text(), typed.toUpper());

        Click(IDC_MANUAL_SEND);

        QCOMPARE(m_sim->CommandTexts(), sent);
        if (sent.isEmpty())
            QCOMPARE(m_sim->BytesReceived(), 0u);
        QCOMPARE(m_messages->Texts(), messages);
        QCOMPARE(Received()->text(), QString());
        QCOMPARE(Transmit()->text(), typed.toUpper());  // kept for the next press
    }

    void transmissionField_takesOnlyWhatFits() {
        const QString typed(60, QLatin1Char('0'));
        Type(typed);
        const QString kept = Transmit()->text();
        QVERIFY2(kept.size() >= 23, qPrintable(kept));  // room for the refused length
        QVERIFY(kept.size() < typed.size());
        QVERIFY(zr::EditTextValidator::FitsInside(*Transmit(), kept));
        QVERIFY(!zr::EditTextValidator::FitsInside(*Transmit(), kept + QLatin1Char('0')));
    }

    void read_showsTheSixReplyCharactersAndSendClearsThem() {
        m_sim->SetRegister(zrsim::Area::Info, 0x05, {0xAB, 0xCD, 0x00});
        Type("00ff9005000000");

        Click(IDC_MANUAL_READ);
        QCOMPARE(m_sim->CommandTexts(), QStringList{"00FF9005000000"});
        QCOMPARE(Received()->text(), QStringLiteral("ABCD00"));

        Click(IDC_MANUAL_SEND);
        QCOMPARE(m_sim->CommandTexts().size(), 2);
        QCOMPARE(Received()->text(), QString());
        QVERIFY(m_messages->shown.empty());
    }

    void failedRead_leavesTheReceivedFieldEmpty() {
        Type("00FF9005000000");
        Click(IDC_MANUAL_READ);
        QCOMPARE(Received()->text().size(), 6);
        m_sim->GoSilent();

        Click(IDC_MANUAL_READ);

        QCOMPARE(Received()->text(), QString());
        QCOMPARE(m_messages->shown.size(), 1u);
        QCOMPARE(m_messages->shown[0].icon, zr::MessageIcon::Error);
        QVERIFY(m_messages->shown[0].text.startsWith("ERROR - "));
    }

    void closing_data() {
        QTest::addColumn<int>("key");  // 0: click "Exit"
        QTest::addColumn<int>("result");

        QTest::newRow("Exit") << 0 << int(QDialog::Accepted);
        QTest::newRow("Enter in the transmission field") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }

    void closing() {
        QFETCH(int, key);
        QFETCH(int, result);

        Type("00FF03105A0000");
        m_dlg->setResult(-1);
        if (key) {
            Transmit()->setFocus();
            QTest::keyClick(Transmit(), Qt::Key(key));
        } else {
            Click(IDC_MANUAL_EXIT);
        }
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(m_dlg->result(), result);
        QCOMPARE(m_sim->BytesReceived(), 0u);
    }
};

QTEST_MAIN(ManualCmdDlgTest)
#include "ManualCmdDlgTest.moc"
