// The register editor against the simulated camera on a pseudo-terminal.
#include <QAbstractButton>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>
#include <memory>

#include "CameraData.h"
#include "CommandMenuDlg.h"
#include "MessageRecorder.h"
#include "SimCamera.h"
#include "ToolIds.h"

using namespace zr::ids;

namespace {

const QString kAddressMessage = QString::fromUtf8("アドレスの入力が不正です。");
const QString kDataMessage = QString::fromUtf8("データの入力が不正です。");

zrsim::Area SimAreaOf(int areaRadio) {
    switch (areaRadio) {
    case IDC_AREA_COMMON: return zrsim::Area::Common;
    case IDC_AREA_CMOS: return zrsim::Area::CMOS;
    case IDC_AREA_INFO: return zrsim::Area::Info;
    default: return zrsim::Area::TG;
    }
}

}  // namespace

class CommandMenuDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimCamera> m_sim;
    std::unique_ptr<MessageRecorder> m_messages;
    QPointer<CCommandMenuDlg> m_dlg;

    // Opens the editor the way the document does: construct, Create(), show.
    void Open() {
        m_dlg = new CCommandMenuDlg;
        QVERIFY(m_dlg->Create());
        m_dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg));
    }
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(m_dlg->Control(id)); }
    QAbstractButton* Button(int id) { return qobject_cast<QAbstractButton*>(m_dlg->Control(id)); }
    void Click(int id) { QTest::mouseClick(m_dlg->Control(id), Qt::LeftButton); }
    void Type(int id, const QString& text) {
        Edit(id)->clear();
        QTest::keyClicks(Edit(id), text);
    }
    QString Address(int row) { return Edit(IDC_ROW_ADDRESS_FIRST + row)->text(); }
    QString Data(int row) { return Edit(IDC_ROW_DATA_FIRST + row)->text(); }
    void ExpectRows(int firstAddress, const QString& data) {
        for (int r = 0; r < ROW_COUNT; ++r) {
            QCOMPARE(Address(r), QString::asprintf("%02X", firstAddress + r));
            QCOMPARE(Data(r), data);
        }
    }

private slots:
    void init() {
        m_sim = std::make_unique<SimCamera>();
        m_messages = std::make_unique<MessageRecorder>();
        QCOMPARE(theCamera.OpenDevice(m_sim->Path(), 9600, 8, 0, 0), 0);
    }

    void cleanup() {
        delete m_dlg;
        theCamera.Close();
        m_messages.reset();
        m_sim.reset();
    }

    void opening_sendsOnlyTheServiceEnableCommandThenShowsTgPageZero() {
        Open();
        QCOMPARE(m_sim->CommandTexts(), QStringList{"58EB50380F2074"});
        QVERIFY(m_messages->shown.empty());
        QVERIFY(Button(IDC_AREA_TG)->isChecked());
        QVERIFY(Button(IDC_PAGE_FIRST)->isChecked());
        QVERIFY(Button(IDC_MODE_FPGA)->isChecked());
        ExpectRows(0x00, "00");
    }

    void opening_withSilentCamera_reportsOnceAndStillOpens() {
        m_sim->GoSilent();
        Open();
        QCOMPARE(m_messages->shown.size(), 1u);
        QCOMPARE(m_messages->shown[0].icon, zr::MessageIcon::Error);
        QVERIFY(m_messages->shown[0].text.startsWith("ERROR - "));
        QVERIFY(Button(IDC_AREA_TG)->isChecked());
        QVERIFY(Button(IDC_PAGE_FIRST)->isChecked());
        QVERIFY(Button(IDC_MODE_FPGA)->isChecked());
        ExpectRows(0x00, "00");
    }

    void rowCommand_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QByteArray>("registerBytes");  // what the camera holds, for a read
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");  // the row's data afterwards

        const QByteArray none;
        QTest::newRow("FPGA TG write") << true << IDC_MODE_FPGA << IDC_AREA_TG << 0 << "10" << "5A" << none
                                       << "00FF03105A0000" << "5A";
        QTest::newRow("EEPROM Common write") << true << IDC_MODE_EEPROM << IDC_AREA_COMMON << 3 << "60" << "1234"
                                             << none << "01FF0160123400" << "1234";
        QTest::newRow("EEPROM INFO write, right column") << true << IDC_MODE_EEPROM << IDC_AREA_INFO << 20 << "7F"
                                                         << "BEEF" << none << "01FF107FBEEF00" << "BEEF";
        QTest::newRow("address off the page goes as typed") << true << IDC_MODE_FPGA << IDC_AREA_TG << 1 << "FF"
                                                            << "01" << none << "00FF03FF010000" << "01";
        QTest::newRow("FPGA INFO read") << false << IDC_MODE_FPGA << IDC_AREA_INFO << 5 << "05" << "0000"
                                        << QByteArray("\xAB\xCD\x00", 3) << "00FF9005000000" << "ABCD";
        QTest::newRow("EEPROM CMOS read shows four") << false << IDC_MODE_EEPROM << IDC_AREA_CMOS << 31 << "3C"
                                                     << "" << QByteArray("\x12\x34\x56", 3) << "01FF843C000000"
                                                     << "1234";
        QTest::newRow("TG read shows two") << false << IDC_MODE_FPGA << IDC_AREA_TG << 7 << "07" << "" 
                                           << QByteArray("\x12\x34\x56", 3) << "00FF8307000000" << "12";
    }

    void rowCommand() {
        QFETCH(bool, write);
        QFETCH(int, mode);
        QFETCH(int, area);
        QFETCH(int, row);
        QFETCH(QString, address);
        QFETCH(QString, data);
        QFETCH(QByteArray, registerBytes);
        QFETCH(QString, sent);
        QFETCH(QString, shown);

        Open();
        if (!registerBytes.isEmpty()) {
            const auto b = [&](int i) { return static_cast<std::uint8_t>(registerBytes[i]); };
            m_sim->SetRegister(SimAreaOf(area), static_cast<std::uint8_t>(address.toInt(nullptr, 16)),
                               {b(0), b(1), b(2)});
        }
        Click(area);
        Click(mode);
        Type(IDC_ROW_ADDRESS_FIRST + row, address);
        Type(IDC_ROW_DATA_FIRST + row, data);
        m_sim->Forget();

        Click((write ? IDC_ROW_WRITE_FIRST : IDC_ROW_READ_FIRST) + row);

        QCOMPARE(m_sim->CommandTexts(), QStringList{sent});
        QCOMPARE(Data(row), shown);
        QCOMPARE(Address(row), address);
        QVERIFY(m_messages->shown.empty());
    }

    void validation_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("message");  // empty: accepted and sent

        QTest::newRow("empty address") << true << IDC_AREA_TG << "" << "00" << kAddressMessage;
        QTest::newRow("one-character address") << true << IDC_AREA_TG << "1" << "00" << kAddressMessage;
        QTest::newRow("three-character address") << true << IDC_AREA_TG << "123" << "00" << kAddressMessage;
        QTest::newRow("non-hex address") << true << IDC_AREA_TG << "G0" << "00" << kAddressMessage;
        QTest::newRow("both wrong: address first") << true << IDC_AREA_COMMON << "1" << "1" << kAddressMessage;
        QTest::newRow("Common data of three") << true << IDC_AREA_COMMON << "10" << "123" << kDataMessage;
        QTest::newRow("Common data of one") << true << IDC_AREA_COMMON << "10" << "1" << kDataMessage;
        QTest::newRow("TG data of three") << true << IDC_AREA_TG << "10" << "123" << kDataMessage;
        QTest::newRow("CMOS non-hex data") << true << IDC_AREA_CMOS << "10" << "12G4" << kDataMessage;
        QTest::newRow("read with a bad address") << false << IDC_AREA_INFO << "X1" << "0000" << kAddressMessage;
        QTest::newRow("read ignores the data") << false << IDC_AREA_COMMON << "10" << "1" << QString();
    }

    void validation() {
        QFETCH(bool, write);
        QFETCH(int, area);
        QFETCH(QString, address);
        QFETCH(QString, data);
        QFETCH(QString, message);

        Open();
        Click(area);
        Type(IDC_ROW_ADDRESS_FIRST + 4, address);
        Type(IDC_ROW_DATA_FIRST + 4, data);
        m_sim->Forget();

        Click((write ? IDC_ROW_WRITE_FIRST : IDC_ROW_READ_FIRST) + 4);

        if (message.isEmpty()) {
            QVERIFY(m_messages->shown.empty());
            QCOMPARE(m_sim->CommandTexts().size(), 1);
            return;
        }
        QCOMPARE(m_messages->Texts(), QStringList{message});
        QCOMPARE(m_messages->shown[0].caption, QStringLiteral("ZR-VT300DLC"));
        QCOMPARE(m_messages->shown[0].icon, zr::MessageIcon::Exclamation);
        QCOMPARE(m_sim->BytesReceived(), 0u);
    }

    void allRows_data() {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("addressMessage");

        auto texts = [](const char* prefix, int first, int count, const char* rest) {
            QStringList list;
            for (int a = first; a < first + count; ++a)
                list << QString::asprintf("%s%02X%s", prefix, a, rest);
            return list;
        };
        QTest::newRow("Common 60-7F write: 31 rows, then the empty row")
            << IDC_AREA_COMMON << 3 << IDC_WRITE_ALL << texts("00FF01", 0x60, 31, "000000") << true;
        QTest::newRow("Common 80-9F read: nothing to read") << IDC_AREA_COMMON << 4 << IDC_READ_ALL << QStringList()
                                                            << true;
        QTest::newRow("INFO E0-FF write: nothing to write") << IDC_AREA_INFO << 7 << IDC_WRITE_ALL << QStringList()
                                                            << true;
        QTest::newRow("INFO 60-7F read: all 32, 7F included")
            << IDC_AREA_INFO << 3 << IDC_READ_ALL << texts("00FF90", 0x60, 32, "000000") << false;
        QTest::newRow("TG 00-1F write: default data everywhere")
            << IDC_AREA_TG << 0 << IDC_WRITE_ALL << texts("00FF03", 0x00, 32, "000000") << false;
        QTest::newRow("CMOS E0-FF write: default data everywhere")
            << IDC_AREA_CMOS << 7 << IDC_WRITE_ALL << texts("00FF04", 0xE0, 32, "000000") << false;
    }

    void allRows() {
        QFETCH(int, area);
        QFETCH(int, page);
        QFETCH(int, button);
        QFETCH(QStringList, sent);
        QFETCH(bool, addressMessage);

        Open();
        Click(area);
        Click(IDC_PAGE_FIRST + page);
        m_sim->Forget();

        Click(button);

        QCOMPARE(m_sim->CommandTexts(), sent);
        QCOMPARE(m_messages->Texts(), addressMessage ? QStringList{kAddressMessage} : QStringList());
    }

    void readAll_fillsRowsAndStopsAtTheFirstBadRow() {
        Open();
        Click(IDC_AREA_INFO);
        Click(IDC_PAGE_FIRST + 3);
        for (int r = 0; r < ROW_COUNT; ++r)
            m_sim->SetRegister(zrsim::Area::Info, static_cast<std::uint8_t>(0x60 + r),
                               {static_cast<std::uint8_t>(0xA0 + r), 0x5C, 0x77});
        Type(IDC_ROW_ADDRESS_FIRST + 7, "");
        m_sim->Forget();

        Click(IDC_READ_ALL);

        QCOMPARE(m_sim->CommandTexts().size(), 7);
        for (int r = 0; r < 7; ++r)
            QCOMPARE(Data(r), QString::asprintf("%02X5C", 0xA0 + r));
        for (int r = 7; r < ROW_COUNT; ++r)
            QCOMPARE(Data(r), QStringLiteral("0000"));
        QCOMPARE(m_messages->Texts(), QStringList{kAddressMessage});
    }

    void writeAll_stopsAtTheFirstFailedSend() {
        Open();
        m_sim->GoSilent();
        m_sim->Forget();

        Click(IDC_WRITE_ALL);

        QCOMPARE(m_messages->shown.size(), 1u);
        QCOMPARE(m_messages->shown[0].icon, zr::MessageIcon::Error);
        QCOMPARE(m_sim->BytesReceived(), 4u);  // the four ENQs of the first row only
    }

    void refresh_data() {
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("keepsTyped");
        QTest::addColumn<int>("firstAddress");
        QTest::addColumn<QString>("defaultData");

        QTest::newRow("mode EEPROM") << IDC_MODE_EEPROM << true << 0 << "00";
        QTest::newRow("mode FPGA again") << IDC_MODE_FPGA << true << 0 << "00";
        QTest::newRow("area TG again") << IDC_AREA_TG << false << 0x00 << "00";
        QTest::newRow("area CMOS") << IDC_AREA_CMOS << false << 0x00 << "0000";
        QTest::newRow("page 20-3F") << IDC_PAGE_FIRST + 1 << false << 0x20 << "00";
        QTest::newRow("page 00-1F again") << IDC_PAGE_FIRST << false << 0x00 << "00";
    }

    void refresh() {
        QFETCH(int, clicked);
        QFETCH(bool, keepsTyped);
        QFETCH(int, firstAddress);
        QFETCH(QString, defaultData);

        Open();
        Type(IDC_ROW_ADDRESS_FIRST + 9, "C4");
        Type(IDC_ROW_DATA_FIRST + 30, "7e");
        m_sim->Forget();

        Click(clicked);

        if (keepsTyped) {
            QCOMPARE(Address(9), QStringLiteral("C4"));
            QCOMPARE(Data(30), QStringLiteral("7E"));
        } else {
            ExpectRows(firstAddress, defaultData);
        }
        QCOMPARE(m_sim->BytesReceived(), 0u);
    }

    void closing_data() {
        QTest::addColumn<int>("focus");  // control with the focus; 0: the dialog
        QTest::addColumn<int>("key");    // 0: the close box
        QTest::addColumn<bool>("hides");

        QTest::newRow("Escape") << 0 << int(Qt::Key_Escape) << true;
        QTest::newRow("Enter in an address edit") << IDC_ROW_ADDRESS_FIRST + 5 << int(Qt::Key_Return) << true;
        QTest::newRow("Enter in a data edit") << IDC_ROW_DATA_FIRST + 17 << int(Qt::Key_Enter) << true;
        QTest::newRow("close box") << 0 << 0 << true;
        QTest::newRow("Enter on a W button presses it") << IDC_ROW_WRITE_FIRST << int(Qt::Key_Return) << false;
    }

    void closing() {
        QFETCH(int, focus);
        QFETCH(int, key);
        QFETCH(bool, hides);

        Open();
        m_sim->Forget();
        QWidget* target = focus ? m_dlg->Control(focus) : m_dlg.data();
        target->setFocus();
        if (key)
            QTest::keyClick(target, Qt::Key(key));
        else
            m_dlg->close();

        QVERIFY(m_dlg);  // hidden, never destroyed
        QCOMPARE(m_dlg->isVisible(), !hides);
        QCOMPARE(m_sim->CommandTexts(), hides ? QStringList() : QStringList{"00FF0300000000"});
    }

    // The Japanese captions (mode, area, address) tell the buttons apart only
    // when a font draws them: no character may fall back to the empty box.
    void japaneseCaptionsAreDrawn() {
        Open();
        // ... while the Latin texts keep the platform's own family.
        QCOMPARE(QFontInfo(m_dlg->font()).family(), QFontInfo(QApplication::font()).family());
        QStringList seen;
        for (QWidget* w : m_dlg->findChildren<QWidget*>()) {
            QString text;
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                text = button->text();
            else if (auto* box = qobject_cast<QGroupBox*>(w))
                text = box->title();
            else if (auto* label = qobject_cast<QLabel*>(w))
                text = label->text();
            if (!std::any_of(text.cbegin(), text.cend(),
                             [](QChar c) { return c.unicode() > 0xFF; }))
                continue;
            seen << text;
            QTextLayout layout(text, w->font());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns())
                for (quint32 glyph : run.glyphIndexes())
                    QVERIFY2(glyph != 0, qPrintable(text + QStringLiteral(" in ") +
                                                    run.rawFont().familyName()));
        }
        for (const char* caption : {"ﾓｰﾄﾞ", "ｴﾘｱ", "ｺﾓﾝ", "全ﾃﾞｰﾀ", "読み出し", "書き込み"})
            QVERIFY(seen.contains(QString::fromUtf8(caption)));
    }
};

QTEST_MAIN(CommandMenuDlgTest)
#include "CommandMenuDlgTest.moc"
