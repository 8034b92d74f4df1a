#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>

#include "CommandDispatcher.h"

class QLabel;
class QMenu;
class QStatusBar;

// The program's main window: menu 128 with its accelerators, the two-pane
// status bar (progress and idle texts; the open COM port), the developer
// gate on the Interface menu, and dropped files.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 660;
    static constexpr int kHeight = 500;

    explicit CMainFrame(bool bDeveloperMode, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Puts the text into the first pane and repaints at once, so that it is
    // seen while a camera transaction holds the thread.
    void SetStatusText(const QString& text);
    QString StatusText() const;

    // Second pane: "COM%d" while an RS-232C port is open, else " ?".
    void OnUpdateComPort();
    QString ComPortText() const;

    zr::CommandDispatcher& Commands() { return m_commands; }
    // The menu item of a command id, or null when the menu has none.
    QAction* MenuAction(int id) const;
    QMenu* Popup(int index) const;

    // Lists the recent files in the File menu (ids 57616..), or the grayed
    // "Recent File" item when there are none.
    void SetRecentFiles(const QStringList& files);

    // Asked before the window closes; false keeps it open.
    void SetCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

signals:
    void fileDropped(const QString& path);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenu();
    void BuildStatusBar();
    void RemoveDeveloperItems();
    QAction* AddCommandAction(QMenu* menu, const QString& text, int id);
    bool TranslateAccelerator(QObject* watched, QEvent* event);

    zr::CommandDispatcher m_commands;
    QStatusBar* m_wndStatusBar = nullptr;
    QLabel* m_messagePane = nullptr;
    QLabel* m_comPortPane = nullptr;
    QAction* m_recentAnchor = nullptr;  // separator after the recent files
    QList<QAction*> m_recentActions;
    std::function<bool()> m_closeGuard;
};
