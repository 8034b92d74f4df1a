// The Select Communication System dialog: which controls each choice
// enables, what the dialog hands back, Browse, and the ports' devices.
#include "CommPort.h"
#include "FileNamePrompt.h"
#include "GuiTestSupport.h"
#include "SelectCommDlg.h"
#include "SelectCommTemplate.h"

using namespace guitest;
using namespace zr::ids::selectcomm;

namespace {
// Port IDs are assumed to run consecutively from IDC_COM1 to IDC_COM10, so COM3 is two past COM1
// and its selection index is 2.
constexpr int kCom3 = IDC_COM1 + 2;

bool Enabled(const CSelectCommDlg& dialog, int id) { return dialog.Controls().Control(id)->isEnabled(); }
}  // namespace

class SelectCommTest : public QObject {
    Q_OBJECT
private slots:
    // A fresh dialog selects COM1 at 9600, so the baud box is live and the library path and Browse
    // are greyed.
    void opensWithComOneAnd9600() {
        CSelectCommDlg dialog;
        QVERIFY(dialog.Controls().IsChecked(IDC_COM1));
        QVERIFY(dialog.Controls().IsChecked(IDC_BAUD_9600));
        for (int id : {IDC_DLL_PATH, IDC_DLL_LABEL, IDC_BROWSE})
            QVERIFY(!Enabled(dialog, id));
        for (int id : {IDC_BAUD_9600, IDC_BAUD_115200, IDC_BAUD_BOX})
            QVERIFY(Enabled(dialog, id));
    }

    // Selection indices seen here: COM1 to COM10 map to 0 to 9, then Euresys 10, Matrox 11 and
    // Other Factory 12. Comm type is 0 for a COM port and 1 for a board. Baud stays at 0 (9600)
    // unless 115200 is clicked.
    void choices_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("commType");
        QTest::addColumn<int>("portSel");
        QTest::addColumn<int>("baudSel");
        QTest::addColumn<bool>("baudEnabled");
        QTest::addColumn<bool>("pathEnabled");
        QTest::newRow("COM 3") << QList<int>{kCom3} << 0 << 2 << 0 << true << false;
        QTest::newRow("COM10 at 115200") << QList<int>{IDC_COM10, IDC_BAUD_115200} << 0 << 9 << 1 << true << false;
        QTest::newRow("Euresys") << QList<int>{IDC_EURESYS} << 1 << 10 << 0 << false << false;
        QTest::newRow("Matrox") << QList<int>{IDC_MATROX} << 1 << 11 << 0 << false << false;
        QTest::newRow("Other Factory") << QList<int>{IDC_OTHER_FACTORY} << 1 << 12 << 0 << false << true;
        // Returning from a board to a port turns the baud controls back on and sets comm type back
        // to 0.
        QTest::newRow("Euresys then COM 3") << QList<int>{IDC_EURESYS, kCom3} << 0 << 2 << 0 << true << false;
        // Leaving Other Factory for another board greys the path controls again.
        QTest::newRow("Other Factory then Matrox") << QList<int>{IDC_OTHER_FACTORY, IDC_MATROX} << 1 << 11 << 0
                                                   << false << false;
    }

    // The last button clicked decides; the port buttons form one group.
    void choices() {
        QFETCH(QList<int>, clicks);
        QFETCH(int, commType);
        QFETCH(int, portSel);
        QFETCH(int, baudSel);
        QFETCH(bool, baudEnabled);
        QFETCH(bool, pathEnabled);
        CSelectCommDlg dialog;
        dialog.show();
        for (int id : clicks)
            Click(dialog.Controls().Button(id));
        for (int id : {IDC_BAUD_9600, IDC_BAUD_115200, IDC_BAUD_BOX})
            QCOMPARE(Enabled(dialog, id), baudEnabled);
        for (int id : {IDC_DLL_PATH, IDC_DLL_LABEL, IDC_BROWSE})
            QCOMPARE(Enabled(dialog, id), pathEnabled);
        // Ports and board makers are counted together: a total of exactly one shows that choosing
        // a board clears the port and the reverse.
        int checkedPorts = 0;
        for (int id = IDC_COM1; id <= IDC_COM10; ++id)
            checkedPorts += dialog.Controls().IsChecked(id);
        for (int id : {IDC_EURESYS, IDC_MATROX, IDC_OTHER_FACTORY})
            checkedPorts += dialog.Controls().IsChecked(id);
        QCOMPARE(checkedPorts, 1);

        // Open accepts the dialog and fills the public members that the next lines read.
        Click(dialog.Controls().Button(IDC_OPEN));
        QVERIFY(dialog.m_bOpen);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.m_nCommType, commType);
        QCOMPARE(dialog.m_nPortSel, portSel);
        QCOMPARE(dialog.m_nBaudSel, baudSel);
    }

    // Browse fills the path and leaves "Other Factory" chosen.
    void browseFillsThePath() {
        QTemporaryDir dir;
        // The file is never created; the stub only hands back this path.
        const QString library = dir.filePath(QStringLiteral("libframegrabber.so"));
        zr::FileNameRequest asked;
        // The stub records the request and stands in for the file dialog, so Browse returns
        // without user input.
        const zr::FileNamePrompter previous = zr::SetFileNamePrompter([&](const zr::FileNameRequest& r) {
            asked = r;
            return library;
        });
        CSelectCommDlg dialog;
        dialog.show();
        Click(dialog.Controls().Button(IDC_OTHER_FACTORY));
        Click(dialog.Controls().Button(IDC_BROWSE));
        // The previous prompter is restored before any check runs, because a failing QCOMPARE
        // returns early and would leave the stub in place for later tests.
        zr::SetFileNamePrompter(previous);

        QCOMPARE(asked.title, QStringLiteral("OPEN DLL FILE"));
        QCOMPARE(asked.filters, QStringLiteral("shared library (*.so);;all file (*.*)"));
        QCOMPARE(dialog.Controls().Text(IDC_DLL_PATH), library);
        QVERIFY(dialog.Controls().IsChecked(IDC_OTHER_FACTORY));
        QVERIFY(Enabled(dialog, IDC_BROWSE));
        Click(dialog.Controls().Button(IDC_OPEN));
        QCOMPARE(dialog.m_nCommType, 1);
        // 12 is the Other Factory index, as in the choices table.
        QCOMPARE(dialog.m_nPortSel, 12);
        QCOMPARE(dialog.m_strDllPath, library);
    }

    // Each COM button names the device it opens.
    void comButtonsShowTheirDevice() {
        // Port numbers count from 1, so port 4 is the fourth button, IDC_COM1 + 3. The fifth
        // button, with nothing set, shows the default device /dev/ttyS4, which is its port number
        // minus one.
        CCommPort::SetPortDevice(4, "/dev/ttyUSB0");
        CSelectCommDlg dialog;
        QCOMPARE(dialog.Controls().Control(IDC_COM1 + 3)->toolTip(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(dialog.Controls().Control(IDC_COM1 + 4)->toolTip(), QStringLiteral("/dev/ttyS4"));
    }

    // Every button clears the frame lines of the box that holds it.
    void buttonsStandInsideTheirBox() {
        CSelectCommDlg dialog;
        dialog.show();
        // For the port box, the first, fifth, sixth and last buttons are checked, which covers
        // both ends and the middle of the list. Browse sits inside the board-maker box.
        const std::pair<int, QList<int>> boxes[] = {
            {IDC_OPEN_PORT_BOX, {IDC_COM1, IDC_COM1 + 4, IDC_COM1 + 5, IDC_COM10}},
            {IDC_BAUD_BOX, {IDC_BAUD_9600, IDC_BAUD_115200}},
            {IDC_BOARD_MAKER_BOX, {IDC_EURESYS, IDC_MATROX, IDC_OTHER_FACTORY, IDC_BROWSE}},
        };
        for (const auto& [boxId, ids] : boxes) {
            const QRect box = dialog.Controls().Control(boxId)->geometry();
            const QRect inside = box.adjusted(3, 3, -3, -3); // the 2-pixel frame and a pixel of air
            for (int id : ids) {
                const QRect button = dialog.Controls().Control(id)->geometry();
                QVERIFY2(inside.contains(button),
                         qPrintable(
                             QStringLiteral("%1 on the frame of %2")
                                 .arg(dialog.Controls().Text(id), dialog.Controls().Text(boxId))));
            }
        }
    }
};

// The test class is declared in this .cpp file, so the meta-object code for Q_OBJECT comes from
// the generated .moc file included after this line.
ZR_GUI_TEST_MAIN(SelectCommTest)
#include "SelectCommTest.moc"
