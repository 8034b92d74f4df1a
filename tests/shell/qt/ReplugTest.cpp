// The program on a USB adapter that is pulled and plugged in again, at line
// speed: zrsim at 9600 baud behind DIR/ttyUSB0 and the adapter's by-id link,
// with the device folder set by ZR_DEV_DIR. The kernel gives the adapter
// ttyUSB1 when it comes back, and ttyUSB0 now belongs to another station's
// camera, which must not get a byte.
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "AppOnCamera.h"
#include "PanelIds.h"
#include "StringIds.h"
#include "TempDir.h"
#include "ToolIds.h"
#include "ZrsimChild.h"

using namespace guitest;
using namespace zr::ids::panel;
using zr::ids::selectcomm::IDC_COM1;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<zrtest::ZrsimChild> StartZrsim(const fs::path& link, const char* serial,
                                               const fs::path& log) {
    return std::make_unique<zrtest::ZrsimChild>(
        ZRSIM_PATH,
        std::vector<std::string>{"--baud", "9600", "--serial", serial, "--link", link.string(),
                                 "--log", log.string(), "--exit-with-parent"});
}

std::string FileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A device folder (ZR_DEV_DIR) with the camera behind ttyUSB0 and the
// adapter's by-id link to it.
struct AdapterFolder {
    explicit AdapterFolder(const char* linkName) {
        qputenv("ZR_DEV_DIR", QByteArray::fromStdString(dev.Path().string()));
        fs::create_directories(adapter.parent_path());
        adapter = adapter.parent_path() / linkName;
        first = StartZrsim(dev.Path() / "ttyUSB0", "1000001", dev.Path() / "first.log");
        fs::create_symlink("../../ttyUSB0", adapter);
    }
    ~AdapterFolder() { qunsetenv("ZR_DEV_DIR"); }
    // After the program's settings were set up (AppOnCamera clears them).
    void MapCom1() const {
        ProgramSettings().setValue(QStringLiteral("Ports/COM1"),
                                   QString::fromStdString((dev.Path() / "ttyUSB0").string()));
    }
    // The adapter is pulled: its camera goes, with its device and link.
    void Pull() {
        first.reset();
        fs::remove(dev.Path() / "ttyUSB0");
        fs::remove(adapter);
    }

    zrtest::TempDir dev{"replug-test"};
    fs::path adapter = dev.Path() / "serial" / "by-id" / "link";
    std::unique_ptr<zrtest::ZrsimChild> first;
};

} // namespace

class ReplugTest : public QObject {
    Q_OBJECT

private slots:
    void replugUnderAnotherNameReachesTheSameCameraOnly() {
        AdapterFolder folder("usb-ZR_Adapter_A10K3X2Q-if00-port0");
        const zrtest::TempDir& dev = folder.dev;
        const fs::path& adapter = folder.adapter;
        QVERIFY(folder.first->Started());
        AppOnCamera f;
        folder.MapCom1();
        QVERIFY(f.Start());
        QCOMPARE(f.Frame().windowTitle(), QStringLiteral("ZR-VT300DLC"));
        QVERIFY(f.Button(IDC_BINNING_OFF)->isChecked());

        // Pulled: the click fails once, and the program says the channel is in doubt.
        folder.Pull();
        Click(f.Button(IDC_BINNING_ON));
        QCOMPARE(f.messages.Texts(),
                 QStringList{QStringLiteral("ERROR - Serial communication I/O error.")});
        QCOMPARE(f.Frame().windowTitle(), QStringLiteral("ZR-VT300DLC - not connected"));
        QVERIFY(f.ComPortText().endsWith(QStringLiteral(" 9600 lost")));
        QVERIFY(f.Button(IDC_BINNING_OFF)->isChecked());

        // Back as ttyUSB1; another station's camera is ttyUSB0 now.
        auto replugged = StartZrsim(dev.Path() / "ttyUSB1", "1000001", dev.Path() / "back.log");
        auto otherStation = StartZrsim(dev.Path() / "ttyUSB0", "1000007", dev.Path() / "other.log");
        QVERIFY(replugged->Started() && otherStation->Started());
        fs::create_symlink("../../ttyUSB1", adapter);
        f.messages.Clear();
        Click(f.Button(IDC_BINNING_ON));
        QVERIFY2(f.messages.Texts().isEmpty(), qPrintable(f.messages.Texts().join('\n')));
        QVERIFY(f.Button(IDC_BINNING_ON)->isChecked());
        QCOMPARE(theCamera.GetValue(PI_BINNING, false), 1);
        QCOMPARE(f.Frame().windowTitle(), QStringLiteral("ZR-VT300DLC"));
        RunUntilIdle();
        QVERIFY(!f.ComPortText().endsWith(QStringLiteral(" lost")));
        QVERIFY(!FileText(dev.Path() / "back.log").empty());
        QCOMPARE(FileText(dev.Path() / "other.log"), std::string());
        // The pane names the link by its file name, the whole path in its tooltip.
        QCOMPARE(f.ComPortText(), QStringLiteral("usb-ZR_Adapter_A10K3X2Q-if00-port0 9600"));
        QCOMPARE(f.Frame().Pane(zr::ui::kChannelPane)->toolTip(),
                 QString::fromStdString(adapter.string()));

        // Connect... offers the channel in use: COM 1 opens the link now, and
        // OPEN reads the same camera there.
        const std::string file = (dev.Path() / "station.zr").string();
        QVERIFY(f.Doc().DoSave(file));
        QString offered;
        WhenSelectComm([&](zr::qt::DialogWindow* dialog) {
            QAbstractButton* com1 = ModalControls(dialog).Button(IDC_COM1);
            offered = com1->isChecked() ? com1->toolTip() : QString();
            ClickOpen(dialog);
        });
        f.Frame().MenuAction(zr::ids::ID_CONNECT)->trigger();
        QCOMPARE(offered, QString::fromStdString(adapter.string()));
        QVERIFY2(f.messages.Texts().isEmpty(), qPrintable(f.messages.Texts().join('\n')));
        QCOMPARE(FileText(dev.Path() / "other.log"), std::string());
        QCOMPARE(f.Doc().GetPathName(), zr::AbsolutePath(file));

        // OPEN on another station's camera is a change of camera.
        CCommPort::SetPortDevice(2, (dev.Path() / "ttyUSB0").string());
        WhenSelectComm([&](zr::qt::DialogWindow* dialog) {
            Click(ModalControls(dialog).Button(IDC_COM1 + 1));
            ClickOpen(dialog);
        });
        f.Frame().MenuAction(zr::ids::ID_CONNECT)->trigger();
        QCOMPARE(
            f.messages.Texts(),
            QStringList{
                QStringLiteral(
                    "Another camera is on %1 9600 now: serial number 1000007 (before: 1000001). "
                    "The panel shows its settings; nothing was sent to it. station.zr is left "
                    "as it was: Save asks for a new name.")
                    .arg(QString::fromStdString((dev.Path() / "ttyUSB0").string()))});
        QCOMPARE(f.Doc().GetPathName(), std::string());
    }

    // Manual Command stays open across a pull and a re-plug: Send fails
    // while the adapter is gone, and the next Send reopens the channel
    // through its by-id link, finds the same camera and goes to it.
    void manualCommandReachesTheRepluggedCamera() {
        AdapterFolder folder("usb-ZR_Adapter_B20K3X2Q-if00-port0");
        const zrtest::TempDir& dev = folder.dev;
        const fs::path& adapter = folder.adapter;
        QVERIFY(folder.first->Started());
        AppOnCamera f;
        folder.MapCom1();
        QVERIFY(f.Start({QStringLiteral("ZRQ40 service access")}));
        std::unique_ptr<zrtest::ZrsimChild> replugged;
        QStringList toldWhileGone;
        QStringList toldAfter;
        WhenModal<zr::qt::DialogWindow>([&](zr::qt::DialogWindow* dialog) {
            dialog->Dialog().SetText(zr::ids::IDC_MANUAL_TRANSMIT, "01FF0117800000");
            QAbstractButton* send = ModalControls(dialog).Button(zr::ids::IDC_MANUAL_SEND);
            folder.Pull();
            Click(send);
            toldWhileGone = f.messages.Texts();
            f.messages.Clear();
            replugged = StartZrsim(dev.Path() / "ttyUSB1", "1000001", dev.Path() / "back.log");
            QVERIFY(replugged->Started());
            fs::create_symlink("../../ttyUSB1", adapter);
            Click(send);
            toldAfter = f.messages.Texts();
            Click(ModalControls(dialog).Button(zr::ids::IDC_MANUAL_EXIT));
        });
        f.Frame().MenuAction(zr::ids::ID_MANUAL_COMMAND)->trigger();
        QCOMPARE(toldWhileGone,
                 QStringList{QStringLiteral("ERROR - Serial communication I/O error.")});
        QVERIFY2(toldAfter.isEmpty(), qPrintable(toldAfter.join('\n')));
        QVERIFY(FileText(dev.Path() / "back.log").find("01FF0117800000") != std::string::npos);
    }
};

QTEST_MAIN(ReplugTest)
#include "ReplugTest.moc"
