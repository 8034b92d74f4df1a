#pragma once

#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <memory>

#include "AppUserInterface.h"
#include "CommandLineInfo.h"
#include "RecentFileList.h"

class CMainFrame;
class CZRQ40Doc;
class CZRQ40View;
class QSettings;

namespace zr {
class SimulatedCameraProcess;
}

// The application: start-up with the choice of the camera's channel, the one
// document with its window, the idle "Ready", and the settings written at the
// end of the run.
class CZRQ40App : public QObject {
    Q_OBJECT
public:
    // `arguments` as QCoreApplication gives them, the program name first.
    explicit CZRQ40App(const QStringList& arguments, QObject* parent = nullptr);
    ~CZRQ40App() override;

    // Start-up, the event loop, shutdown; the process's exit code.
    int Run();
    // False when the program is to end at once (exit code in ExitCode()).
    bool InitInstance();
    // Writes "Settings" / "COM Port"; returns the exit code.
    int ExitInstance();
    int ExitCode() const { return m_nExitCode; }

    // Runs each time the event loop is about to wait.
    void OnIdle();

    // Framework commands.
    void OnFileNew();
    void OnFileOpen();
    void OnOpenRecentFile(int index);
    // True when the file was loaded and became the document.
    bool OpenDocumentFile(const QString& path);
    void OnAppAbout();

    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    CZRQ40Doc* Document() const { return m_pDocument.get(); }
    CZRQ40View* View() const { return m_pView; }

private:
    enum class OpenResult { Loaded, NotLoaded, Cancelled };
    OpenResult OpenDocument(const QString& path);

    std::unique_ptr<QSettings> OpenSettings() const;
    void ApplyPortDevices();
    void StartSimulatedCamera();
    bool RunSelectCommDialog();
    void CreateDocumentWindow();
    void RegisterCommands();
    void OnRecentFilesChanged();

    QStringList m_arguments;
    zr::CommandLineInfo m_cmdInfo;
    zr::AppUserInterface m_ui;
    zr::ScopedUserInterface m_installedUi;
    zr::RecentFileList m_recentFiles;
    std::unique_ptr<zr::SimulatedCameraProcess> m_simulatedCamera;
    std::unique_ptr<CZRQ40Doc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;  // owns the view
    CZRQ40View* m_pView = nullptr;
    QMetaObject::Connection m_idleConnection;
    int m_nCommType = 0;
    int m_nExitCode = 0;
};
