#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "uikit/Shell.h"
#include "uikit/common/DialogKeyboard.h"
#include "uikit/common/RadioGroups.h"

// A recording implementation of the whole window seam, for testing the
// window rules with no display and no toolkit. Controls are plain records;
// the test plays the user (Click, Scroll, Type, menu commands, dropped
// files) and scripts the answers of message boxes, file prompts and modal
// dialogs. It keeps the contract of uikit/Dialog.h, which the seam-contract
// table checks against it as against each toolkit.
namespace zr::ui::fake {

class FakeShell;

struct ControlRecord {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    unsigned style = CS_NONE;
    std::string text;
    std::string toolTip;
    bool checked = false;
    bool enabled = true;
    bool shown = true;
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    std::vector<std::string> rows; // a list box's
    int selection = -1;
    SurfacePainter painter;
    int invalidations = 0;
};

class FakeDialog : public IDialog {
public:
    FakeDialog(FakeShell& shell, const DialogTemplate& dialog, DialogRole role,
               IDialogEvents& events);
    ~FakeDialog() override;

    // IDialog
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
    ScrollRange GetScrollRange(int id) const override;
    void SetScrollPos(int id, int position) override;
    int ScrollPos(int id) const override;
    // Recorded for a scroll bar; the test plays the release (EndScroll).
    void CancelTracking(int id) override;
    void SetListItems(int id, const std::vector<std::string>& utf8Rows) override;
    std::vector<std::string> ListItems(int id) const override;
    void SetListSelection(int id, int row) override;
    int ListSelection(int id) const override;
    void SetFocus(int id) override;
    int FocusedControl() const override { return m_focus; }
    void SetSurface(int id, SurfacePainter painter) override;
    void InvalidateSurface(int id) override;
    void SetTitle(std::string_view utf8) override { m_title = utf8; }
    std::string Title() const override { return m_title; }
    void ShowWindow(bool show) override { m_visible = show; }
    bool IsWindowVisible() const override { return m_visible; }
    void Activate() override { ++m_activations; }
    int RunModal() override;
    void EndDialog(int result) override;
    bool SetTimer(int timerId, int milliseconds) override;
    void KillTimer(int timerId) override { m_timers.erase(timerId); }

    // The user's part. Each returns false, and reports nothing, when the
    // control is missing, disabled or hidden, the window is not up, or the
    // program's input is blocked.
    bool Click(int id);
    bool Scroll(int id, ScrollCode code, int trackPosition = 0);
    bool Type(int id, const std::string& text);
    bool UpDown(int id, int delta);
    // A click on a row of a list box (reports Selected when the row changes);
    // a double click selects and reports DoubleClicked after it.
    bool SelectRow(int id, int row);
    bool DoubleClickRow(int id, int row);
    // The dialog keyboard (uikit/common/DialogKeyboard.h) on the focused
    // control; false when the key was the control's own.
    bool PressKey(DialogKey key);
    bool PressEnter() { return PressKey(DialogKey::Enter); }
    bool PressEscape() { return PressKey(DialogKey::Escape); }
    // A tick of a running timer; false when it is not running.
    bool Tick(int timerId);

    // Inspection.
    const ControlRecord* Control(int id) const;
    SurfaceFill PaintSurface(int id, int width, int height) const;
    DialogRole Role() const { return m_role; }
    bool IsEnded() const { return m_ended; }
    int Result() const { return m_result; }
    int Activations() const { return m_activations; }
    bool IsTimerRunning(int timerId) const { return m_timers.count(timerId) != 0; }
    int TimerPeriod(int timerId) const;
    // The bars whose press the rule ended, in order.
    const std::vector<int>& TrackingCancels() const { return m_trackingCancels; }

private:
    ControlRecord* Find(int id);
    bool Usable(const ControlRecord* c) const;

    FakeShell& m_shell;
    const DialogTemplate& m_template;
    DialogRole m_role;
    IDialogEvents& m_events;
    RadioGroups m_groups;
    DialogKeyboard m_keyboard;
    std::vector<ControlRecord> m_controls;
    std::string m_title;
    bool m_visible = false;
    bool m_ended = false;
    bool m_inModal = false;
    int m_result = -1;
    int m_focus = kNoControl;
    int m_activations = 0;
    std::map<int, int> m_timers; // id -> period
    std::vector<int> m_trackingCancels;
};

class FakeFrame : public IFrame {
public:
    FakeFrame(FakeShell& shell, IFrameEvents& events);
    ~FakeFrame() override;

    void SetCaption(std::string_view utf8) override { m_caption = utf8; }
    std::string Caption() const override { return m_caption; }
    void SetStatusText(int pane, std::string_view utf8) override;
    std::string StatusText(int pane) const override;
    void SetPaneSizingText(int pane, std::string_view utf8) override;
    void SetPaneToolTip(int pane, std::string_view utf8) override { m_paneToolTips[pane] = utf8; }
    std::string PaneToolTip(int pane) const {
        const auto tip = m_paneToolTips.find(pane);
        return tip == m_paneToolTips.end() ? std::string() : tip->second;
    }
    void EnableMenuItem(int id, bool enable) override;
    void CheckMenuItem(int id, bool check) override;
    void DeleteMenuItem(int id) override;
    void DeleteMenuItemAt(int popup, int position) override;
    void AppendMenuItem(int popup, int id, std::string_view utf8) override;
    void AppendMenuSeparator(int popup) override;
    std::vector<MenuItemState> MenuItems(int popup) const override;
    void SetRecentFiles(const std::vector<std::string>& paths) override;
    std::unique_ptr<IDialog> CreateFormView(const DialogTemplate& form,
                                            IDialogEvents& events) override;
    SurfaceRect FormViewPixels(const SurfaceRect& dialogUnits) const override;
    FrameMetrics Metrics() const override;
    void Resize(int width, int height) override { m_width = width, m_height = height; }
    void Show() override { m_visible = true; }
    bool IsVisible() const override { return m_visible && !m_closed; }
    void Close() override;
    void AllowSessionEnd() override { ++m_sessionEndAllowances; }

    // The session manager's part: it asks whether the session may end, then
    // ends it.
    std::string QueryEndSession(bool mayRefuse) { return m_events.OnQueryEndSession(mayRefuse); }
    void EndSession() { m_events.OnEndSession(); }
    int SessionEndAllowances() const { return m_sessionEndAllowances; }

    // The user's part: a menu item chosen (only an enabled item that is
    // there), an accelerator's command, dropped files, the close box.
    bool ChooseMenuItem(int id);
    void Command(int id);
    void HighlightMenuItem(int id);
    void DropFiles(const std::vector<std::string>& paths);
    void CloseBox() { Close(); }
    // The window becomes the active one (a click on it).
    void Activate();

    // Inspection.
    const MenuItemState* FindMenuItem(int id) const;
    // Every text pane 0 has shown, in order (the progress texts of a transfer).
    const std::vector<std::string>& StatusHistory() const { return m_statusHistory; }
    std::string PaneSizingText(int pane) const;
    FakeDialog* FormView() const { return m_formView; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsClosed() const { return m_closed; }

private:
    friend class FakeDialog;
    FakeShell& m_shell;
    IFrameEvents& m_events;
    std::string m_caption;
    std::map<int, std::string> m_panes;
    std::map<int, std::string> m_sizingTexts;
    std::map<int, std::string> m_paneToolTips;
    std::vector<std::string> m_statusHistory;
    std::vector<std::vector<MenuItemState>> m_popups;
    FakeDialog* m_formView = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_visible = false;
    bool m_closed = false;
    int m_sessionEndAllowances = 0;
};

class FakeLogWindow : public ILogWindow {
public:
    explicit FakeLogWindow(ILogWindowEvents& events) : m_events(events) {}

    void SetTitle(std::string_view utf8) override { m_title = utf8; }
    void FitWidthTo(std::string_view utf8) override { m_fittedLine = utf8; }
    void AppendLine(std::string_view utf8) override { m_lines.emplace_back(utf8); }
    void ReplaceLastLine(std::string_view utf8) override;
    void RemoveFirstLines(int count) override;
    void Clear() override { m_lines.clear(); }
    std::string Text() const override;
    int LineCount() const override { return static_cast<int>(m_lines.size()); }
    void ShowWindow(bool show) override { m_visible = show; }
    bool IsWindowVisible() const override { return m_visible; }
    void Activate() override { ++m_activations; }

    void ClickClear() { m_events.OnClearClicked(); }
    void ClickSave() { m_events.OnSaveClicked(); }
    const std::string& Title() const { return m_title; }
    const std::string& FittedLine() const { return m_fittedLine; }
    const std::vector<std::string>& Lines() const { return m_lines; }
    int Activations() const { return m_activations; }

private:
    ILogWindowEvents& m_events;
    std::string m_title;
    std::string m_fittedLine;
    std::vector<std::string> m_lines;
    bool m_visible = false;
    int m_activations = 0;
};

class FakeSettings : public ISettingsStore {
public:
    using Value = std::variant<int, std::string>;

    std::optional<std::string> GetString(std::string_view section,
                                         std::string_view key) const override;
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    std::optional<int> GetInt(std::string_view section, std::string_view key) const override;
    void WriteInt(std::string_view section, std::string_view key, int value) override;
    void Remove(std::string_view section, std::string_view key) override;

    // "section/key" -> value
    const std::map<std::string, Value>& Values() const { return m_values; }

private:
    static std::string Key(std::string_view section, std::string_view key);
    std::map<std::string, Value> m_values;
};

class FakeShell : public IShell {
public:
    using ModalScript = std::function<void(FakeDialog&)>;

    FakeShell();
    ~FakeShell() override;

    // IMessageBoxes: recorded; answered from the script, else Ok for an OK
    // or OK/Cancel box and No for a question.
    MessageAnswer ShowMessageBox(const MessageRequest& request) override;
    void Beep() override { ++m_beeps; }
    // IFilePrompt: recorded; answered from the script, else cancelled.
    std::string PromptFileName(const FilePromptRequest& request) override;
    // IEventLoop
    int Run() override;
    void Quit(int exitCode) override;
    void SetIdleHandler(std::function<void()> handler) override { m_idle = std::move(handler); }
    void PaintNow() override;
    void BlockInput(bool block) override { m_inputBlocks += block ? 1 : -1; }
    bool IsInputBlocked() const override { return m_inputBlocks > 0; }
    void LetInputThrough(const IDialog* dialog) override { m_inputThrough = dialog; }
    // Whether the user's actions on this dialog are dropped now.
    bool IsInputBlockedFor(const IDialog* dialog) const {
        return IsInputBlocked() && dialog != m_inputThrough;
    }
    // IShell
    std::unique_ptr<IFrame> CreateFrame(IFrameEvents& events) override;
    IFrame* MainFrame() const override { return m_frame; }
    std::unique_ptr<IDialog> CreateDialog(const DialogTemplate& dialog, DialogRole role,
                                          IDialogEvents& events) override;
    std::unique_ptr<ILogWindow> CreateLogWindow(ILogWindowEvents& events) override;
    ISettingsStore& Settings() override { return m_settings; }
    std::string ProgramPath() const override { return m_programPath; }
    std::string ToolkitVersion() const override { return "Fake toolkit 1.0"; }

    // Scripts.
    void AnswerNextMessage(MessageAnswer answer) { m_answers.push_back(answer); }
    void AnswerNextFilePrompt(std::string path) { m_filePaths.push_back(std::move(path)); }
    // Runs while a modal dialog of `templateId` is up; the script plays the
    // user and ends the dialog. Without a script a modal dialog is closed
    // with Esc at once.
    void OnModal(int templateId, ModalScript script) {
        m_modalScripts[templateId] = std::move(script);
    }
    // Runs each time a message box is shown, after it is recorded (for
    // example to look at the panel while the box is up). RunIdle does
    // nothing meanwhile, as the box's own loop runs no idle step.
    void OnMessageBox(std::function<void(const MessageRequest&)> hook) {
        m_messageHook = std::move(hook);
    }
    void SetProgramPath(std::string path) { m_programPath = std::move(path); }
    // The display the frame is on: the measures it reports, and the dialog
    // base units its form view is placed with (pixels per 4 horizontal and 8
    // vertical dialog units; 6 x 13 is an 8-point font at 96 DPI).
    void SetFrameMetrics(const FrameMetrics& metrics) { m_frameMetrics = metrics; }
    void SetDialogBaseUnits(int x, int y) { m_baseUnitX = x, m_baseUnitY = y; }
    // Runs at each PaintNow (for example to look at a progress window
    // between two exchanges of a transfer).
    void OnPaintNow(std::function<void()> hook) { m_paintHook = std::move(hook); }

    // The loop's part: one idle step, as the loop runs it before waiting.
    void RunIdle();

    // Inspection.
    const std::vector<MessageRequest>& Messages() const { return m_messages; }
    void ClearMessages() { m_messages.clear(); }
    const std::vector<FilePromptRequest>& FilePrompts() const { return m_filePrompts; }
    FakeSettings& FakeSettingsStore() { return m_settings; }
    FakeFrame* Frame() const { return m_frame; }
    // The live dialog of a template created last, or null.
    FakeDialog* FindDialog(int templateId) const;
    // Template ids of every modal dialog run, in order.
    const std::vector<int>& ModalRuns() const { return m_modalRuns; }
    int Beeps() const { return m_beeps; }
    int Paints() const { return m_paints; }
    // The PaintNow calls made while input was blocked.
    int BlockedPaints() const { return m_blockedPaints; }
    bool QuitCalled() const { return m_quit; }
    int ExitCode() const { return m_exitCode; }

private:
    friend class FakeDialog;
    friend class FakeFrame;

    FakeFrame* m_frame = nullptr;
    std::vector<FakeDialog*> m_dialogs;
    std::vector<MessageRequest> m_messages;
    std::deque<MessageAnswer> m_answers;
    std::vector<FilePromptRequest> m_filePrompts;
    std::deque<std::string> m_filePaths;
    std::map<int, ModalScript> m_modalScripts;
    std::function<void(const MessageRequest&)> m_messageHook;
    std::function<void()> m_paintHook;
    std::vector<int> m_modalRuns;
    std::function<void()> m_idle;
    FakeSettings m_settings;
    // A frame with a caption, menu and status bar of common heights on a
    // 1280 x 1024 screen with a task bar.
    FrameMetrics m_frameMetrics{96, 16, 38, 20, 1280, 984};
    int m_baseUnitX = 6;
    int m_baseUnitY = 13;
    std::string m_programPath = "/usr/bin/zr-vt300dlc";
    int m_inputBlocks = 0;
    const IDialog* m_inputThrough = nullptr;
    int m_beeps = 0;
    int m_paints = 0;
    int m_blockedPaints = 0;
    int m_modalDepth = 0;
    bool m_quit = false;
    int m_exitCode = 0;
};

} // namespace zr::ui::fake
