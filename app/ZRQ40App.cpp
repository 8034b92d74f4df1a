#include "ZRQ40App.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QSettings>

#include "AboutDlg.h"
#include "CameraData.h"
#include "CommandIds.h"
#include "DeveloperGate.h"
#include "FileNamePrompt.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "SelectCommDlg.h"
#include "SimulatedCameraProcess.h"
#include "StringIds.h"
#include "StringTable.h"
#include "ZRQ40Doc.h"
#include "ZRQ40View.h"

using namespace zr::ids;

namespace {

constexpr int kComPorts = 10;
const QString kSettingsSection = QStringLiteral("Settings");
const QString kComPortEntry = QStringLiteral("COM Port");
const QString kFileFilters = QStringLiteral("ZR-VT300DLC Files (*.zr);;All Files (*.*)");

QString StringRes(int id) {
    std::string_view text = zr::LoadStringRes(id);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The serial library of a board maker, found by the system's library search
// (clseremc.dll and clsermtx.dll on Windows).
std::string CameraLinkLibrary(int portSel, const QString& otherPath) {
    if (portSel == CSelectCommDlg::kEuresys)
        return zr::DynamicLibrary::FileName("clseremc");
    if (portSel == CSelectCommDlg::kMatrox)
        return zr::DynamicLibrary::FileName("clsermtx");
    return otherPath.toStdString();
}

int BaudRate(int baudSel) {
    if (baudSel == 0)
        return 9600;
    if (baudSel == 1)
        return 115200;
    return baudSel;
}

}  // namespace

CZRQ40App::CZRQ40App(const QStringList& arguments, QObject* parent)
    : QObject(parent),
      m_arguments(arguments),
      m_cmdInfo(zr::ParseCommandLine(arguments)),
      m_ui([this] { return m_pMainFrame.get(); }),
      m_installedUi(&m_ui) {}

CZRQ40App::~CZRQ40App() {
    QObject::disconnect(m_idleConnection);
    m_pMainFrame.reset();
}

std::unique_ptr<QSettings> CZRQ40App::OpenSettings() const {
    return std::make_unique<QSettings>(StringRes(IDS_COMPANY), StringRes(IDS_APP_TITLE));
}

int CZRQ40App::Run() {
    if (InitInstance())
        QApplication::exec();
    return ExitInstance();
}

// COM n opens the device named by "Ports/COMn" when the setting is there.
void CZRQ40App::ApplyPortDevices() {
    std::unique_ptr<QSettings> settings = OpenSettings();
    for (int port = 1; port <= kComPorts; ++port) {
        const QString device = settings->value(QStringLiteral("Ports/COM%1").arg(port)).toString();
        if (!device.isEmpty())
            CCommPort::SetPortDevice(static_cast<unsigned>(port), device.toStdString());
    }
}

void CZRQ40App::StartSimulatedCamera() {
    m_simulatedCamera = std::make_unique<zr::SimulatedCameraProcess>();
    if (!m_simulatedCamera->Start()) {
        zr::ShowMessageBox(QStringLiteral("The simulated camera could not be started.\n%1")
                               .arg(m_simulatedCamera->Error()),
                           zr::AppTitle(), zr::MessageIcon::Exclamation);
        m_simulatedCamera.reset();
        return;
    }
    CCommPort::SetPortDevice(1, m_simulatedCamera->DevicePath().toStdString());
}

bool CZRQ40App::InitInstance() {
    {
        std::unique_ptr<QSettings> settings = OpenSettings();
        m_recentFiles.Load(*settings);
    }
    ApplyPortDevices();
    if (m_cmdInfo.simulate)
        StartSimulatedCamera();

    if (!RunSelectCommDialog()) {
        m_nExitCode = 1;
        return false;
    }

    // The initial read: always over a Camera Link board; over RS-232C only
    // when the port opened and no document was named.
    if (m_nCommType != 0 || (m_cmdInfo.fileName.isEmpty() && theCamera.IsPortOpen()))
        theCamera.UploadAllParams();

    CreateDocumentWindow();
    // A named file that does not load leaves the untitled document; the
    // program runs on.
    if (m_cmdInfo.fileName.isEmpty() || OpenDocument(m_cmdInfo.fileName) != OpenResult::Loaded) {
        m_pDocument->OnNewDocument();
        m_pDocument->InitialUpdateViews();
    }

    m_pMainFrame->show();
    m_pMainFrame->repaint();
    m_idleConnection =
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &CZRQ40App::OnIdle);
    return true;
}

bool CZRQ40App::RunSelectCommDialog() {
    CSelectCommDlg dialog;
    dialog.exec();
    if (!dialog.m_bOpen)
        return false;
    m_nCommType = dialog.m_nCommType;
    if (m_nCommType == 0)
        theCamera.ConnectSerial(static_cast<unsigned>(dialog.m_nPortSel + 1), BaudRate(dialog.m_nBaudSel));
    else
        theCamera.ConnectCameraLink(CameraLinkLibrary(dialog.m_nPortSel, dialog.m_strDllPath));
    // A failed open has shown its message; the program runs on without a port.
    return true;
}

void CZRQ40App::CreateDocumentWindow() {
    m_pDocument = std::make_unique<CZRQ40Doc>();
    m_pMainFrame = std::make_unique<CMainFrame>(zr::IsDeveloperProgramName(m_arguments.value(0)));
    m_pView = new CZRQ40View(*m_pDocument, m_pMainFrame.get());
    m_pMainFrame->setCentralWidget(m_pView);
    m_pDocument->AddView(m_pView);
    m_pDocument->SetRecentFileList(&m_recentFiles);
    m_pDocument->SetDialogParent(m_pMainFrame.get());
    connect(m_pDocument.get(), &CZRQ40Doc::recentFilesChanged, this, &CZRQ40App::OnRecentFilesChanged);
    connect(m_pMainFrame.get(), &CMainFrame::fileDropped, this, &CZRQ40App::OpenDocumentFile);
    m_pMainFrame->SetCloseGuard([this] { return m_pDocument->SaveModified(); });
    m_pMainFrame->SetRecentFiles(m_recentFiles.Files());
    RegisterCommands();
}

void CZRQ40App::RegisterCommands() {
    zr::CommandDispatcher& commands = m_pMainFrame->Commands();
    CZRQ40Doc* doc = m_pDocument.get();
    commands.Add(ID_FILE_NEW, [this] { OnFileNew(); });
    commands.Add(ID_FILE_OPEN, [this] { OnFileOpen(); });
    commands.Add(ID_FILE_SAVE, [doc] { doc->OnFileSave(); });
    commands.Add(ID_FILE_SAVE_AS, [doc] { doc->OnFileSaveAs(); });
    for (int i = 0; i < ID_FILE_MRU_COUNT; ++i)
        commands.Add(ID_FILE_MRU_FIRST + i, [this, i] { OnOpenRecentFile(i); });
    commands.Add(ID_APP_EXIT, [this] { m_pMainFrame->close(); });
    commands.Add(ID_APP_ABOUT, [this] { OnAppAbout(); });
    commands.Add(ID_READ_FROM_CAMERA, [doc] { doc->OnReadFromCamera(); });
    commands.Add(ID_READ_FROM_CAMERA_ACCEL, [doc] { doc->OnReadFromCamera(); });
    commands.Add(ID_WRITE_TO_CAMERA, [doc] { doc->OnWriteToCamera(); });
    commands.Add(ID_WRITE_TO_CAMERA_ACCEL, [doc] { doc->OnWriteToCamera(); });
    commands.Add(ID_MANUAL_COMMAND, [doc] { doc->OnManualCommand(); });
    commands.Add(ID_COMMAND_MENU, [doc] { doc->OnCommandMenu(); });
}

void CZRQ40App::OnRecentFilesChanged() {
    std::unique_ptr<QSettings> settings = OpenSettings();
    m_recentFiles.Save(*settings);
    if (m_pMainFrame)
        m_pMainFrame->SetRecentFiles(m_recentFiles.Files());
}

// While a menu or a modal box is up the loop is theirs; "Ready" waits.
void CZRQ40App::OnIdle() {
    if (!m_pMainFrame || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return;
    const QString ready = QString::fromStdString(zr::FormatStringRes(IDS_READY, {""}));
    if (m_pMainFrame->StatusText() != ready)
        m_pMainFrame->SetStatusText(ready);
    m_pMainFrame->OnUpdateComPort();
}

void CZRQ40App::OnFileNew() {
    if (!m_pDocument->SaveModified())
        return;
    m_pDocument->OnNewDocument();
    m_pDocument->InitialUpdateViews();
}

void CZRQ40App::OnFileOpen() {
    zr::FileNameRequest request;
    request.parent = m_pMainFrame.get();
    request.mode = zr::FileDialogMode::Open;
    request.title = QStringLiteral("Open");
    request.filters = kFileFilters;
    request.defaultSuffix = QStringLiteral("zr");
    const QString path = zr::PromptFileName(request);
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

// A listed file that no longer loads leaves the list; a cancelled save
// prompt is no failed open.
void CZRQ40App::OnOpenRecentFile(int index) {
    if (index >= m_recentFiles.Files().size())
        return;
    if (OpenDocument(m_recentFiles.Files().at(index)) == OpenResult::NotLoaded) {
        m_recentFiles.Remove(index);
        OnRecentFilesChanged();
    }
}

bool CZRQ40App::OpenDocumentFile(const QString& path) {
    return OpenDocument(path) == OpenResult::Loaded;
}

// Opening replaces the one document only when the file loads: a file that
// was refused never takes the document's name, so a later Save cannot
// overwrite it, and the document in the window stays as it was.
CZRQ40App::OpenResult CZRQ40App::OpenDocument(const QString& path) {
    CZRQ40Doc& doc = *m_pDocument;
    if (!doc.SaveModified())
        return OpenResult::Cancelled;
    if (!doc.OnOpenDocument(path))
        return OpenResult::NotLoaded;
    doc.SetPathName(path);
    doc.InitialUpdateViews();
    return OpenResult::Loaded;
}

void CZRQ40App::OnAppAbout() {
    CAboutDlg dialog(m_pMainFrame.get());
    dialog.exec();
}

int CZRQ40App::ExitInstance() {
    QObject::disconnect(m_idleConnection);
    std::unique_ptr<QSettings> settings = OpenSettings();
    settings->setValue(kSettingsSection + QLatin1Char('/') + kComPortEntry, theCamera.m_nPort);
    settings->sync();
    return m_nExitCode;
}
