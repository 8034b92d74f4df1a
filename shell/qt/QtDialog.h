#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <memory>

#include "DialogControls.h"
#include "uikit/Dialog.h"
#include "uikit/common/DialogKeyboard.h"

class QScrollBar;
class QTimer;

namespace zr {
class DialogScrollBar;
}

namespace zr::qt {

class QtDialog;

// The window of a modal or modeless dialog. The close box (and any reject)
// reports Cancel; the window never closes by itself: its rule ends or hides it.
class DialogWindow : public QDialog {
    Q_OBJECT
public:
    DialogWindow(QtDialog& dialog, ui::IDialogEvents& events, QWidget* parent);

    QtDialog& Dialog() const { return m_dialog; }
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QtDialog& m_dialog;
    ui::IDialogEvents& m_events;
};

// A dialog template's controls on Qt widgets, behind the seam: every widget
// signal becomes an event by control id, and the rule's calls stay silent.
// The dialog keyboard (Enter, Esc, Tab, the arrows) is uikit/common's, fed
// with the keys pressed anywhere in the dialog before its widgets see them.
class QtDialog : public ui::IDialog {
public:
    // Modal and modeless dialogs get a window of their own; a form view is a
    // plain widget that its frame places.
    QtDialog(const DialogTemplate& dialog, ui::DialogRole role, ui::IDialogEvents& events,
             QWidget* parent);
    ~QtDialog() override;

    QWidget* Widget() const { return m_widget; }
    const DialogControls& Controls() const { return m_controls; }
    QSize FormSize() const { return m_formSize; }

    const DialogTemplate& Template() const override { return m_template; }
    void Check(int id, bool checked) override;
    bool IsChecked(int id) const override;
    int CheckedRadio(int anyRadioOfGroup) const override;
    void Enable(int id, bool enable) override;
    bool IsEnabled(int id) const override;
    void Show(int id, bool show) override;
    bool IsShown(int id) const override;
    void SetText(int id, std::string_view utf8) override;
    std::string Text(int id) const override;
    void SetToolTip(int id, std::string_view utf8) override;
    void SetScrollRange(int id, int minimum, int maximum) override;
    ui::ScrollRange GetScrollRange(int id) const override;
    void SetScrollPos(int id, int position) override;
    int ScrollPos(int id) const override;
    void CancelTracking(int id) override;
    void SetListItems(int id, const std::vector<std::string>& utf8Rows) override;
    std::vector<std::string> ListItems(int id) const override;
    void SetListSelection(int id, int row) override;
    int ListSelection(int id) const override;
    void SetFocus(int id) override;
    int FocusedControl() const override;
    void SetSurface(int id, ui::SurfacePainter painter) override;
    void InvalidateSurface(int id) override;
    void SetTitle(std::string_view utf8) override;
    std::string Title() const override;
    void ShowWindow(bool show) override;
    bool IsWindowVisible() const override;
    void Activate() override;
    int RunModal() override;
    void EndDialog(int result) override;
    bool SetTimer(int timerId, int milliseconds) override;
    void KillTimer(int timerId) override;

private:
    void Connect();
    void ConnectKeyboard();
    void ConnectScrollBar(int id, DialogScrollBar* bar);
    void OnScrollAction(int id, DialogScrollBar* bar, int action);
    void PutBack(QScrollBar* bar, int id);

    const DialogTemplate& m_template;
    ui::DialogRole m_role;
    ui::IDialogEvents& m_events;
    DialogControls m_controls;
    ui::DialogKeyboard m_keyboard;
    QPointer<QWidget> m_widget;
    QSize m_formSize;
    QHash<int, int> m_positions;   // the rule's position of each bar
    QHash<int, int> m_lastTracked; // where the thumb was dragged to
    QHash<int, QTimer*> m_timers;
    bool m_settingBar = false;
};

} // namespace zr::qt
