#pragma once

#include <QMainWindow>
#include <QPointer>

#include "uikit/Frame.h"

class QLabel;
class QMenu;
class QSessionManager;

namespace zr::qt {

// The main window on Qt: menu 128 and its accelerators from res/MainMenu.h,
// the two-pane status bar, the form view as the central widget.
class QtFrame : public QMainWindow, public ui::IFrame {
    Q_OBJECT
public:
    explicit QtFrame(ui::IFrameEvents& events);
    ~QtFrame() override;

    void SetCaption(std::string_view utf8) override;
    std::string Caption() const override;
    void SetStatusText(int pane, std::string_view utf8) override;
    std::string StatusText(int pane) const override;
    void SetPaneSizingText(int pane, std::string_view utf8) override;
    void SetPaneToolTip(int pane, std::string_view utf8) override;
    void EnableMenuItem(int id, bool enable) override;
    void CheckMenuItem(int id, bool check) override;
    void DeleteMenuItem(int id) override;
    void DeleteMenuItemAt(int popup, int position) override;
    void AppendMenuItem(int popup, int id, std::string_view utf8) override;
    void AppendMenuSeparator(int popup) override;
    std::vector<ui::MenuItemState> MenuItems(int popup) const override;
    void SetRecentFiles(const std::vector<std::string>& paths) override;
    std::unique_ptr<ui::IDialog> CreateFormView(const DialogTemplate& form,
                                                ui::IDialogEvents& events) override;
    ui::SurfaceRect FormViewPixels(const ui::SurfaceRect& dialogUnits) const override;
    ui::FrameMetrics Metrics() const override;
    void Resize(int width, int height) override { resize(width, height); }
    void Show() override;
    bool IsVisible() const override { return isVisible(); }

    // Restores, raises and activates the window (a file was handed to it).
    void BringToFront();
    void Close() override { close(); }

    // For the shell's own tests and for hosting widgets that are not yet
    // behind the seam.
    QAction* MenuAction(int id) const;
    QMenu* Popup(int index) const;
    QLabel* Pane(int pane) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenu();
    void BuildStatusBar();
    QAction* AddCommandAction(QMenu* menu, const QString& text, int id);
    bool TranslateAccelerator(QObject* watched, QEvent* event);
    void OnCommitDataRequest(QSessionManager& manager);

    ui::IFrameEvents& m_events;
    QLabel* m_messagePane = nullptr;
    QLabel* m_channelPane = nullptr;
    QAction* m_recentAnchor = nullptr; // the separator after the recent files
    QList<QAction*> m_recentActions;
};

} // namespace zr::qt
