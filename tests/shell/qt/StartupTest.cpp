// Start-up: the selection dialog, the channel, the initial read, the window,
// and the COM port stored at the end of the run.
#include <QKeyEvent>
#include <QProgressBar>
#include <QTimer>
#include <QWindow>

#include "AppOnCamera.h"
#include "CommandIds.h"
#include "FileNamePrompt.h"
#include "PanelIds.h"
#include "ProgressTemplate.h"
#include "ZrFile.h"

using namespace guitest;
using namespace zr::ids;

namespace {

enum class DialogClose { OpenButton, EnterKey, CancelButton, EscapeKey };

void CloseDialog(zr::qt::DialogWindow* dialog, DialogClose how) {
    switch (how) {
    case DialogClose::OpenButton:
        Click(ModalControls(dialog).Button(selectcomm::IDC_OPEN));
        break;
    case DialogClose::CancelButton:
        Click(ModalControls(dialog).Button(selectcomm::IDC_CANCEL));
        break;
    case DialogClose::EnterKey:
        QTest::keyClick(dialog, Qt::Key_Return);
        break;
    case DialogClose::EscapeKey:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    }
}

bool IsRead(const std::string& command) {
    const std::string area = command.substr(4, 2);
    return area == "81" || area == "90";
}

int StoredComPort() {
    return ProgramSettings().value(QStringLiteral("Settings/COM Port"), -1).toInt();
}

// What the progress window showed at one PaintNow.
struct ProgressSeen {
    bool open = false;
    bool exposed = false;
    bool inputBlocked = false;
    bool mainWindowVisible = false;
    QString what;
    QString item;
    int value = 0;
    int maximum = 0;
};

// The Qt shell, looking at the progress window each time the rules let it paint.
class ProgressWatchingShell : public zr::qt::QtShell {
public:
    using QtShell::QtShell;
    void PaintNow() override {
        QtShell::PaintNow();
        ProgressSeen s;
        s.inputBlocked = IsInputBlocked();
        s.mainWindowVisible = Frame() && Frame()->isVisible();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* bar = w->findChild<QProgressBar*>();
            if (!bar || !w->isVisible())
                continue;
            s.open = true;
            s.exposed = w->windowHandle() && w->windowHandle()->isExposed();
            s.what = w->findChild<QLabel*>(
                          QStringLiteral("control%1").arg(zr::ids::progress::IDC_PROGRESS_WHAT))
                         ->text();
            s.item = w->findChild<QLabel*>(
                          QStringLiteral("control%1").arg(zr::ids::progress::IDC_PROGRESS_ITEM))
                         ->text();
            s.value = bar->value();
            s.maximum = bar->maximum();
        }
        seen.push_back(s);
    }
    std::vector<ProgressSeen> seen;
};

} // namespace

Q_DECLARE_METATYPE(DialogClose)

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void init() { theCamera.m_nPort = 0; } // as in a fresh process

    void closingTheDialog_data() {
        QTest::addColumn<DialogClose>("how");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("storedPort");
        QTest::newRow("OPEN") << DialogClose::OpenButton << 0 << 1;
        QTest::newRow("Enter") << DialogClose::EnterKey << 0 << 1;
        QTest::newRow("CANCEL") << DialogClose::CancelButton << 1 << 0;
        QTest::newRow("Esc") << DialogClose::EscapeKey << 1 << 0;
    }

    // Through the dialog to the panel filled from the camera, then closing the
    // window; or no window at all and exit code 1.
    void closingTheDialog() {
        QFETCH(DialogClose, how);
        QFETCH(int, exitCode);
        QFETCH(int, storedPort);
        AppOnCamera f;
        f.camera.SetRegister(zrsim::Area::Common, 0x04, {1, 0, 0}); // trigger FIXED
        f.camera.SetRegister(zrsim::Area::Common, 0x0F, {1, 0, 0}); // polarity NEGA
        f.Create();

        // What the window shows once the event loop runs; then it is closed.
        struct Seen {
            bool shown = false;
            QSize size;
            QRect gainBox; // in the panel
            QSize panel;
            QString title;
            bool nega = false, fixed = false;
            std::vector<std::string> commands;
        } seen;
        WhenSelectComm([&](zr::qt::DialogWindow* dialog) { CloseDialog(dialog, how); });
        const auto watch =
            WhenReady([&] { return f.app->MainFrame() && f.Frame().isVisible(); },
                      [&] {
                          zr::qt::QtFrame& frame = f.Frame();
                          seen = {true,
                                  frame.size(),
                                  f.Controls().Control(panel::IDC_GAIN_BOX)->geometry(),
                                  f.PanelWidget()->size(),
                                  frame.windowTitle(),
                                  f.Button(panel::IDC_POLARITY_NEGA)->isChecked(),
                                  f.Button(panel::IDC_MODE_FIXED)->isChecked(),
                                  f.camera.Commands()};
                          frame.close();
                      });

        QCOMPARE(f.app->Run(), exitCode);
        QCOMPARE(StoredComPort(), storedPort);
        QVERIFY(f.messages.Requests().empty());
        if (exitCode != 0) {
            QVERIFY(f.app->MainFrame() == nullptr);
            QVERIFY(f.camera.Commands().empty());
            return;
        }
        QVERIFY(seen.shown);
        // 660 x 500 at least, and as much more as the panel needs down to the
        // GAIN box above the status bar.
        QVERIFY2(
            seen.size.width() >= CMainFrame::kWidth && seen.size.height() >= CMainFrame::kHeight,
            qPrintable(QStringLiteral("%1x%2").arg(seen.size.width()).arg(seen.size.height())));
        QVERIFY2(seen.gainBox.bottom() < seen.panel.height(),
                 qPrintable(QStringLiteral("the GAIN box ends at %1 in a %2 px panel")
                                .arg(seen.gainBox.bottom() + 1)
                                .arg(seen.panel.height())));
        QCOMPARE(seen.title, QStringLiteral("ZR-VT300DLC"));
        QVERIFY(seen.nega);
        QVERIFY(seen.fixed);
        QCOMPARE(seen.commands.size(), std::size_t{42});
        QCOMPARE(seen.commands.front(), std::string("01FF8104000000"));
        QCOMPARE(seen.commands.back(), std::string("01FF8160000000"));
        QVERIFY(std::all_of(seen.commands.begin(), seen.commands.end(), IsRead));
    }

    // The open failure is shown once, the read is skipped, the window opens.
    void portThatCannotBeOpened() {
        AppOnCamera f;
        ProgramSettings().setValue(QStringLiteral("Ports/COM3"),
                                   QStringLiteral("/nonexistent/ttyZR3"));
        f.Create();
        WhenSelectComm([](zr::qt::DialogWindow* dialog) {
            Click(ModalControls(dialog).Button(selectcomm::IDC_COM1 + 2));
            Click(ModalControls(dialog).Button(selectcomm::IDC_OPEN));
        });
        QVERIFY(f.app->InitInstance());
        QCOMPARE(f.messages.Texts(),
                 QStringList{QStringLiteral("ERROR - Can not open communciation port.\n"
                                            "/nonexistent/ttyZR3 does not exist.")});
        QCOMPARE(f.messages.Requests().front().icon, zr::MessageIcon::Error);
        QVERIFY(f.camera.Commands().empty());
        QVERIFY(f.Frame().isVisible());
        QCOMPARE(f.Frame().windowTitle(), QStringLiteral("ZR-VT300DLC - not connected"));
        RunUntilIdle();
        QCOMPARE(f.ComPortText(), QStringLiteral(" ?"));
        QCOMPARE(f.app->ExitInstance(), 0);
        QCOMPARE(StoredComPort(), 3);
    }

    // A file named on the command line is loaded and sent instead of reading.
    void namedFileIsSentInsteadOfReading() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("start.zr"));
        zr::ZrValues values{};
        for (int i = 0; i < PARAM_COUNT; ++i)
            values[i] = CCameraParams::GetDefault(i, false);
        values[PI_TRIGGER_POLARITY] = 1;
        const std::vector<uint8_t> bytes = zr::EncodeZr(values);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();

        AppOnCamera f;
        f.Create({QStringLiteral("zr-vt300dlc"), path});
        WhenSelectComm(ClickOpen);
        QVERIFY(f.app->InitInstance());
        const std::vector<std::string> commands = f.camera.Commands();
        // every row a write-all sends, then each written setting read back
        // (the factory-set command is none), never the whole camera
        QCOMPARE(WritesOf(commands).size(), std::size_t{18});
        QCOMPARE(commands.size(), std::size_t{18 + 17});
        QVERIFY(f.messages.Requests().empty());
        QVERIFY(std::find(commands.begin(), commands.end(), "01FF010F010000") != commands.end());
        QCOMPARE(f.Doc().GetTitle(), std::string("start.zr"));
        QVERIFY(f.Button(panel::IDC_POLARITY_NEGA)->isChecked());
    }

    void namedFileThatDoesNotLoad_data() {
        QTest::addColumn<QByteArray>("contents"); // empty: no such file
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << "named.zr\".\nNo such file or directory.";
        QTest::newRow("other kind")
            << QByteArrayLiteral("\x05hello, not settings at all")
            << "File type mismatch.\nFile \"named.zr\" does not contain data for "
               "ZR-VT300DLC apprication.";
    }

    // The refused file never becomes the document: the program runs on with
    // an untitled document, and Save asks for a name instead of overwriting it.
    void namedFileThatDoesNotLoad() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("named.zr"));
        if (!contents.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        AppOnCamera f;
        QVERIFY(f.Start({QStringLiteral("zr-vt300dlc"), path}));
        QVERIFY(f.Frame().isVisible());
        QVERIFY2(f.messages.Texts().size() == 1 && f.messages.Texts().front().contains(message),
                 qPrintable(f.messages.Texts().join(QLatin1Char('|'))));
        QCOMPARE(f.Doc().GetTitle(), std::string("Untitled"));
        QVERIFY(f.Doc().GetPathName().empty());
        QVERIFY(!ProgramSettings().contains(QStringLiteral("Recent File List/File1")));
        QVERIFY(theCamera.IsPortOpen());

        bool askedForName = false;
        const zr::FileNamePrompter previous =
            zr::SetFileNamePrompter([&](const zr::FileNameRequest&) {
                askedForName = true;
                return QString();
            });
        f.Frame().MenuAction(ID_FILE_SAVE)->trigger();
        zr::SetFileNamePrompter(previous);
        QVERIFY(askedForName);
        QFile file(path);
        QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), contents);
    }

    // --simulate starts the simulated camera on a pseudo-terminal of its own
    // and maps COM 1 to it for this run.
    void simulateMapsComOneToTheSimulatedCamera() {
        AppOnCamera f;
        QVERIFY(f.Start({QStringLiteral("zr-vt300dlc"), QStringLiteral("--simulate")}));
        QVERIFY(theCamera.IsPortOpen());
        QVERIFY(
            QString::fromStdString(theCamera.LastDevice()).startsWith(QStringLiteral("/dev/pts/")));
        QVERIFY(theCamera.LastDevice() != f.camera.DevicePath());
        QVERIFY(f.camera.Commands().empty());
        QVERIFY(f.messages.Requests().empty());
        RunUntilIdle();
        QCOMPARE(f.ComPortText(),
                 QString::fromStdString(theCamera.LastDevice()) + QStringLiteral(" 9600"));
    }

    // The initial read shows the progress window before the main window, on
    // screen from the start, with each row and the bar; input is dropped at
    // every paint, and the window has gone once the main window is up.
    void initialReadShowsTheProgressWindow() {
        AppOnCamera f;
        ProgressWatchingShell* watching = nullptr;
        f.makeShell = [&watching](const QStringList& arguments) {
            auto shell = std::make_unique<ProgressWatchingShell>(arguments);
            watching = shell.get();
            return std::unique_ptr<zr::qt::QtShell>(std::move(shell));
        };
        QVERIFY(f.Start());
        QVERIFY(watching);
        const std::vector<ProgressSeen>& seen = watching->seen;
        QVERIFY(seen.size() > 42);
        QVERIFY(seen.front().open && seen.front().exposed);
        QVERIFY(!seen.front().mainWindowVisible);
        QCOMPARE(seen.front().what, QStringLiteral("Reading the settings from the camera..."));
        QCOMPARE(seen[1].item, QStringLiteral("Trigger Mode (1 of 42)"));
        QCOMPARE(seen[1].value, 1);
        QCOMPARE(seen[1].maximum, 42);
        QCOMPARE(seen[42].value, 42);
        for (const ProgressSeen& s : seen)
            QVERIFY(s.inputBlocked);
        QVERIFY(!seen.back().open);
        QVERIFY(f.Frame().isVisible());
        QCOMPARE(f.Frame().windowTitle(), QStringLiteral("ZR-VT300DLC"));
    }

    // A camera that answers nothing: the read fails, the caption says the
    // values are not the camera's and the channel pane that it is in doubt.
    void silentCameraLeavesTheProgramNotConnected() {
        AppOnCamera f;
        f.camera.SetSilent(true);
        QVERIFY(f.Start());
        QCOMPARE(f.messages.Requests().size(), std::size_t{1});
        QCOMPARE(f.Frame().windowTitle(), QStringLiteral("ZR-VT300DLC - not connected"));
        RunUntilIdle();
        QCOMPARE(f.ComPortText(),
                 QString::fromStdString(f.camera.DevicePath()) + QStringLiteral(" 9600 lost"));
    }
};

ZR_GUI_TEST_MAIN(StartupTest)
#include "StartupTest.moc"
