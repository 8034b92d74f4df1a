#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppUserInterface.h"
#include "Channel.h"
#include "CommandLineInfo.h"
#include "ProgramInstances.h"
#include "RecentFileList.h"
#include "WindowParts.h"
#include "WorkingFolders.h"
#include "uikit/Shell.h"

class CMainFrame;
class CSelectCommDlg;
class CZRQ40Doc;

namespace zr {
class SimulatedCamera;
}

// The application: start-up with the choice of the camera's channel, the one
// document with its window, the idle "Ready", and the settings written at the
// end of the run.
class CZRQ40App {
public:
    // `arguments` with the program name first.
    CZRQ40App(zr::ui::IShell& shell, std::vector<std::string> arguments, zr::WindowParts parts);
    ~CZRQ40App();

    // Start-up, the event loop, shutdown; the process's exit code.
    int Run();
    // False when the program is to end at once (exit code in ExitCode()).
    bool InitInstance();
    // Writes "Settings" / "COM Port" and lets go of the camera's channel;
    // returns the exit code.
    int ExitInstance();
    int ExitCode() const { return m_nExitCode; }

    // Runs each time the event loop is about to wait.
    void OnIdle();

    // Framework commands.
    void OnFileNew();
    void OnFileOpen();
    void OnOpenRecentFile(int index);
    // True when the file was loaded and became the document.
    bool OpenDocumentFile(const std::string& path);
    void OnAppAbout();
    void OnConnect();

    // What this program tells other starts about itself; shared with the
    // transport, which may answer until after the application has gone.
    const std::shared_ptr<zr::ProgramPresence>& Presence() const { return m_presence; }
    // A file another start handed over: opened when the program is next
    // idle, after the files handed over before it; with `ask`, only when
    // the user agrees to send its settings to this program's camera.
    void HandOverFile(std::string path, bool ask);

    // How "--simulate" starts the simulated camera: zr::StartSimulatedCamera,
    // unless a test hands in a camera of its own. Throws
    // zr::SimulatedCameraError when it cannot start.
    using SimulatedCameraStarter = std::function<std::unique_ptr<zr::SimulatedCamera>()>;
    void SetSimulatedCameraStarter(SimulatedCameraStarter starter) {
        m_startSimulatedCamera = std::move(starter);
    }

    // The folders the file prompts start in: the system's, unless a test
    // hands in its own (before Run).
    void SetFolderSystem(std::shared_ptr<zr::IFolderSystem> folders) {
        m_promptFolders = zr::PromptFolders(std::move(folders));
    }

    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    CZRQ40Doc* Document() const { return m_pDocument.get(); }
    zr::IDocumentView* View() const { return m_pView.get(); }
    const zr::RecentFileList& RecentFiles() const { return m_recentFiles; }

private:
    enum class OpenResult { Loaded, NotLoaded, Cancelled };
    OpenResult OpenDocument(const std::string& path);

    void ApplyPortDevices();
    void StartSimulatedCamera();
    // The dialog, then the chosen channel's open (a failure has been told).
    bool RunSelectCommDialog();
    // Opens what the dialog chose (a failure has been told).
    void OpenChosenChannel(const CSelectCommDlg& dialog);
    void CreateDocumentWindow();
    void RegisterCommands();
    void OnRecentFilesChanged();
    void TakeHandedOverFile(const zr::HandOverQueue::Item& item);
    bool CloseIfWaiting();
    int ComButtonInUse() const;

    zr::ui::IShell& m_shell;
    std::vector<std::string> m_arguments;
    zr::WindowParts m_parts;
    zr::CommandLineInfo m_cmdInfo;
    zr::AppUserInterface m_ui;
    zr::ScopedUserInterface m_installedUi;
    zr::RecentFileList m_recentFiles;
    SimulatedCameraStarter m_startSimulatedCamera;
    std::unique_ptr<zr::SimulatedCamera> m_simulatedCamera;
    std::string m_simulatedCameraLibrary;
    zr::PromptFolders m_promptFolders{zr::SystemFolders()};
    std::unique_ptr<CZRQ40Doc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<zr::IDocumentView> m_pView;
    int m_nCommType = 0;
    // The selection dialog's last choice, which Connect... opens on.
    struct Choice {
        int portSel = 0;
        int baudSel = 0;
        std::string dllPath;
    };
    Choice m_chosen;
    zr::ChannelOpenResult m_opened; // the channel as it last opened
    std::string m_strCameraLinkLibrary;
    bool m_bConnected = false;     // the values held are the camera's
    bool m_bAskingToClose = false; // the save prompt of a close is up
    int m_nExitCode = 0;
    std::shared_ptr<zr::ProgramPresence> m_presence = std::make_shared<zr::ProgramPresence>();
    zr::HandOverQueue m_handOvers;
};
