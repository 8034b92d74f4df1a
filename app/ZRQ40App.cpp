#include "ZRQ40App.h"

#include "AboutDlg.h"
#include "CameraData.h"
#include "CameraIdentity.h"
#include "Channel.h"
#include "CommandIds.h"
#include "DeveloperGate.h"
#include "MainFrame.h"
#include "SelectCommDlg.h"
#include "SimulatedCamera.h"
#include "StringIds.h"
#include "StringTable.h"
#include "ZRQ40Doc.h"

using namespace zr::ids;

namespace {

constexpr int kComPorts = 10;
constexpr const char* kSettingsSection = "Settings";
constexpr const char* kComPortEntry = "COM Port";

int BaudRate(int baudSel) {
    if (baudSel == 0)
        return 9600;
    if (baudSel == 1)
        return 115200;
    return baudSel;
}

} // namespace

CZRQ40App::CZRQ40App(zr::ui::IShell& shell, std::vector<std::string> arguments,
                     zr::WindowParts parts)
    : m_shell(shell), m_arguments(std::move(arguments)), m_parts(std::move(parts)),
      m_cmdInfo(zr::ParseCommandLine(m_arguments)),
      m_ui(shell, [this] { return m_pMainFrame.get(); }), m_installedUi(&m_ui),
      m_startSimulatedCamera(zr::StartSimulatedCamera) {}

// The camera lets go of its channel first: other starts see this program
// (its main window) until it ends and wait for it, so the channel is free
// when they go on; and a simulated camera stops after it. The view's window
// belongs to the frame: the view goes before it.
CZRQ40App::~CZRQ40App() {
    m_shell.SetIdleHandler({});
    theCamera.Close();
    m_pView.reset();
    m_pMainFrame.reset();
    m_pDocument.reset();
}

int CZRQ40App::Run() {
    if (InitInstance())
        m_shell.Run();
    return ExitInstance();
}

// COM n opens the device named by "Ports/COMn" when the setting is there.
void CZRQ40App::ApplyPortDevices() {
    for (int port = 1; port <= kComPorts; ++port) {
        const std::optional<std::string> device =
            m_shell.Settings().GetString("Ports", "COM" + std::to_string(port));
        if (device && !device->empty())
            CCommPort::SetPortDevice(static_cast<unsigned>(port), *device);
    }
}

bool CZRQ40App::InitInstance() {
    m_recentFiles.Load(m_shell.Settings());
    ApplyPortDevices();
    if (m_cmdInfo.simulate)
        StartSimulatedCamera();

    if (!RunSelectCommDialog()) {
        m_nExitCode = 1;
        return false;
    }

    // The initial read: always over a Camera Link board; over RS-232C only
    // when the port opened and no document was named. Until a whole read
    // succeeds, the values shown are not the camera's.
    if (m_nCommType != 0 || (m_cmdInfo.fileName.empty() && theCamera.IsPortOpen()))
        m_bConnected = theCamera.UploadAllParams() > 0;

    CreateDocumentWindow();
    m_pDocument->SetConnected(m_bConnected);
    m_pDocument->Watch().Opened(m_opened);
    if (m_bConnected)
        m_pDocument->Watch().RememberCamera();
    // A named file that does not load leaves the untitled document; the
    // program runs on.
    if (m_cmdInfo.fileName.empty() || OpenDocument(m_cmdInfo.fileName) != OpenResult::Loaded) {
        m_pDocument->OnNewDocument();
        m_pDocument->InitialUpdateViews();
    }

    m_pMainFrame->Frame().Show();
    m_presence->SetWindowUp();
    m_presence->Activated();
    m_shell.SetIdleHandler([this] { OnIdle(); });
    return true;
}

// With "--simulate": COM 1 is the simulated camera's device for this run
// (after the "Ports" settings), or, where it is a Camera Link serial library
// (Windows), the selection dialog proposes that library. A camera that does
// not start is told of, and the program runs on without it.
void CZRQ40App::StartSimulatedCamera() {
    try {
        m_simulatedCamera = m_startSimulatedCamera();
    } catch (const zr::SimulatedCameraError& e) {
        m_shell.ShowMessageBox(
            {std::string("The simulated camera could not be started.\n") + e.what() + ".",
             std::string(zr::LoadStringRes(IDS_APP_TITLE)), zr::MessageIcon::Exclamation,
             zr::ui::MessageButtons::Ok});
        return;
    }
    const zr::Channel reach = m_simulatedCamera->Reach();
    if (reach.kind == zr::Channel::Kind::CameraLink)
        m_simulatedCameraLibrary = reach.library;
    else
        CCommPort::SetPortDevice(1, reach.device);
}

bool CZRQ40App::RunSelectCommDialog() {
    CSelectCommDlg dialog(m_shell);
    if (!m_simulatedCameraLibrary.empty())
        dialog.PresetLibrary(m_simulatedCameraLibrary);
    dialog.DoModal();
    if (!dialog.m_bOpen)
        return false;
    OpenChosenChannel(dialog);
    return true;
}

void CZRQ40App::OpenChosenChannel(const CSelectCommDlg& dialog) {
    m_nCommType = dialog.m_nCommType;
    m_chosen = {dialog.m_nPortSel, dialog.m_nBaudSel, dialog.m_strDllPath};
    const zr::Channel channel =
        m_nCommType == 0 ? zr::Channel::ComPort(static_cast<unsigned>(dialog.m_nPortSel + 1),
                                                BaudRate(dialog.m_nBaudSel))
                         : zr::Channel::CameraLink(dialog.ChosenLibrary(), dialog.m_nSerialIndex);
    m_strCameraLinkLibrary = m_nCommType != 0 ? channel.library : std::string();
    // A failure says what went wrong with which device, after the camera
    // link's own text; the program runs on without a port. A board that did
    // not open has said so itself ("Board Open Error").
    m_opened = zr::OpenChannel(theCamera, channel);
    // Whatever was in doubt was the old channel's.
    theCamera.SetInDoubt(false);
    if (m_opened.outcome == zr::ChannelOpenResult::Outcome::PortFailed)
        m_shell.ShowMessageBox({m_opened.Message(), std::string(zr::LoadStringRes(IDS_APP_TITLE)),
                                zr::MessageIcon::Error, zr::ui::MessageButtons::Ok});
    m_bConnected = m_opened.outcome != zr::ChannelOpenResult::Outcome::PortFailed;
}

// Interface > Connect...: the dialog opens on the channel in use. OPEN lets
// go of the old channel before the new one opens, then reads the camera
// there; CANCEL changes nothing. A channel that does not open leaves the
// program not connected.
void CZRQ40App::OnConnect() {
    CSelectCommDlg dialog(m_shell);
    dialog.PresetChoice(ComButtonInUse(), m_chosen.baudSel, m_chosen.dllPath);
    {
        // A close request while the dialog is up goes on before the read.
        zr::TransferScope connecting(m_ui.CloseRule());
        dialog.DoModal();
    }
    if (CloseIfWaiting() || !dialog.m_bOpen)
        return;
    theCamera.Close();
    OpenChosenChannel(dialog);
    CZRQ40Doc& doc = *m_pDocument;
    doc.Watch().Opened(m_opened);
    m_pMainFrame->SetCameraLinkLibrary(m_strCameraLinkLibrary, m_opened.channel.serialIndex);
    if (m_opened.Opened())
        doc.UploadAllFromNewChannel();
    else
        doc.SetConnected(false);
    m_pMainFrame->OnUpdateComPort();
}

// The COM button of the serial device in use. After a re-plug the channel
// runs on the adapter's by-id link, and the button chosen at the start may
// open another adapter now: the button mapped to the link is offered, or else
// the chosen one opens the link for the rest of the run.
int CZRQ40App::ComButtonInUse() const {
    const int chosen = m_chosen.portSel;
    if (m_nCommType != 0 || !theCamera.IsPortOpen() || chosen < 0 || chosen >= kComPorts)
        return chosen;
    const std::string& inUse = theCamera.LastDevice();
    if (CCommPort::PortDevice(static_cast<unsigned>(chosen + 1)) == inUse)
        return chosen;
    for (int port = 1; port <= kComPorts; ++port)
        if (CCommPort::PortDevice(static_cast<unsigned>(port)) == inUse)
            return port - 1;
    CCommPort::SetPortDevice(static_cast<unsigned>(chosen + 1), inUse);
    return chosen;
}

void CZRQ40App::CreateDocumentWindow() {
    m_pDocument = std::make_unique<CZRQ40Doc>(m_shell, m_parts);
    m_pDocument->SetPromptFolders(&m_promptFolders);
    m_pMainFrame =
        std::make_unique<CMainFrame>(m_shell, zr::IsDeveloperProgramName(m_shell.ProgramPath()));
    m_pMainFrame->SetCameraLinkLibrary(m_strCameraLinkLibrary, m_opened.channel.serialIndex);
    if (m_parts.addCommunicationLog)
        m_parts.addCommunicationLog(m_shell, m_pMainFrame->Commands(),
                                    m_pMainFrame->IsDeveloperMode());
    m_pMainFrame->AppendConnectItem();
    if (m_parts.createView)
        m_pView = m_parts.createView(*m_pDocument, m_shell);
    if (m_pView)
        m_pDocument->AddView(m_pView.get());
    m_pMainFrame->FitToFormView();
    m_pDocument->SetRecentFileList(&m_recentFiles, [this] { OnRecentFilesChanged(); });
    m_pMainFrame->SetDropHandler([this](const std::string& path) { OpenDocumentFile(path); });
    // A close request during a transfer waits for its end; a program that
    // agreed to close takes no more files. A session that is ending asks
    // nothing.
    zr::TransferCloseRule& rule = m_ui.CloseRule();
    m_pMainFrame->SetCloseGuard([this, &rule] {
        // A second close while the save prompt is up is the same close.
        if (m_bAskingToClose || !rule.MayCloseNow())
            return false;
        m_bAskingToClose = true;
        const bool agreed = rule.SessionEnding() || m_pDocument->SaveModified();
        m_bAskingToClose = false;
        if (agreed)
            m_presence->SetClosing();
        return agreed;
    });
    m_pMainFrame->SetSessionHandlers(
        [&rule](bool mayRefuse) { return rule.QuerySessionEnd(mayRefuse); },
        [&rule] { rule.SessionEnds(); });
    rule.SetSessionEndAllowedListener([this] { m_pMainFrame->Frame().AllowSessionEnd(); });
    m_pDocument->SetWaitingCloseRunner([this] { return CloseIfWaiting(); });
    m_pMainFrame->SetActivateHandler([this] { m_presence->Activated(); });
    m_pDocument->SetChannelStateListener([this] { m_pMainFrame->OnUpdateComPort(); });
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
    commands.Add(ID_APP_EXIT, [this] { m_pMainFrame->Frame().Close(); });
    commands.Add(ID_APP_ABOUT, [this] { OnAppAbout(); });
    commands.Add(ID_READ_FROM_CAMERA, [doc] { doc->OnReadFromCamera(); });
    commands.Add(ID_READ_FROM_CAMERA_ACCEL, [doc] { doc->OnReadFromCamera(); });
    commands.Add(ID_WRITE_TO_CAMERA, [doc] { doc->OnWriteToCamera(); });
    commands.Add(ID_WRITE_TO_CAMERA_ACCEL, [doc] { doc->OnWriteToCamera(); });
    commands.Add(ID_MANUAL_COMMAND, [doc] { doc->OnManualCommand(); });
    commands.Add(ID_COMMAND_MENU, [doc] { doc->OnCommandMenu(); });
    commands.Add(ID_CONNECT, [this] { OnConnect(); });
}

void CZRQ40App::OnRecentFilesChanged() {
    m_recentFiles.Save(m_shell.Settings());
    if (m_pMainFrame)
        m_pMainFrame->SetRecentFiles(m_recentFiles.Files());
}

// A close request that came during a transfer goes on now, with the save
// prompt; true when the program is closing.
bool CZRQ40App::CloseIfWaiting() {
    if (m_ui.CloseRule().TakeWaitingClose())
        m_pMainFrame->Frame().Close();
    return m_presence->State().closing;
}

void CZRQ40App::OnIdle() {
    if (!m_pMainFrame)
        return;
    const std::string ready = zr::FormatStringRes(IDS_READY, {""});
    if (m_pMainFrame->StatusText() != ready)
        m_pMainFrame->SetStatusText(ready);
    m_pMainFrame->OnUpdateComPort();
    if (!CloseIfWaiting())
        m_handOvers.TakeWaiting(
            [this](const zr::HandOverQueue::Item& item) { TakeHandedOverFile(item); });
}

void CZRQ40App::HandOverFile(std::string path, bool ask) {
    m_handOvers.Push({std::move(path), ask});
}

// The same road as File > Open, after the question when there is one.
void CZRQ40App::TakeHandedOverFile(const zr::HandOverQueue::Item& item) {
    if (item.ask) {
        const std::string question = zr::SendSettingsQuestion(
            item.path,
            CMainFrame::ChannelText(m_strCameraLinkLibrary, m_opened.channel.serialIndex),
            zr::IdentityOf(theCamera).serial);
        if (m_shell.ShowMessageBox({question, std::string(zr::LoadStringRes(IDS_APP_TITLE)),
                                    zr::MessageIcon::Exclamation, zr::ui::MessageButtons::YesNo,
                                    1}) != zr::ui::MessageAnswer::Yes)
            return;
    }
    OpenDocumentFile(item.path);
}

void CZRQ40App::OnFileNew() {
    if (!m_pDocument->SaveModified())
        return;
    m_pDocument->OnNewDocument();
    m_pDocument->InitialUpdateViews();
}

void CZRQ40App::OnFileOpen() {
    zr::ui::FilePromptRequest request =
        CZRQ40Doc::DocumentPrompt(zr::ui::FilePromptMode::Open, "Open");
    request.initialFolder = m_promptFolders.InitialFolder();
    const std::string path = m_shell.PromptFileName(request);
    m_promptFolders.Chosen(path);
    if (!path.empty())
        OpenDocumentFile(path);
}

// A listed file that no longer loads leaves the list; a cancelled save
// prompt is no failed open.
void CZRQ40App::OnOpenRecentFile(int index) {
    if (index < 0 || index >= static_cast<int>(m_recentFiles.Files().size()))
        return;
    const std::string path = m_recentFiles.Files()[static_cast<std::size_t>(index)];
    if (OpenDocument(path) == OpenResult::NotLoaded) {
        m_recentFiles.Remove(index);
        OnRecentFilesChanged();
    }
}

bool CZRQ40App::OpenDocumentFile(const std::string& path) {
    return OpenDocument(path) == OpenResult::Loaded;
}

// Opening replaces the one document only when the file loads: a file that
// was refused never takes the document's name, so a later Save cannot
// overwrite it, and the document in the window stays as it was.
CZRQ40App::OpenResult CZRQ40App::OpenDocument(const std::string& path) {
    CZRQ40Doc& doc = *m_pDocument;
    // Opening a file writes it to the camera: not to a camera in doubt.
    if (!doc.CheckChannel())
        return OpenResult::Cancelled;
    if (!doc.SaveModified())
        return OpenResult::Cancelled;
    if (!doc.OnOpenDocument(path))
        return OpenResult::NotLoaded;
    doc.SetPathName(path);
    doc.InitialUpdateViews();
    return OpenResult::Loaded;
}

void CZRQ40App::OnAppAbout() {
    CAboutDlg dialog(m_shell);
    dialog.DoModal();
}

int CZRQ40App::ExitInstance() {
    m_shell.SetIdleHandler({});
    m_shell.Settings().WriteInt(kSettingsSection, kComPortEntry, theCamera.m_nPort);
    // The channel is free for another program from here on.
    theCamera.Close();
    return m_nExitCode;
}
