/*
 * Keeps a windowless, in-memory copy of the UI shell: dialogs, a main frame with menus and status
 * panes, a log window and key/value settings, all held as plain records that callers can set and
 * read back. Simulated user actions such as Click, Type, Scroll, SelectRow or ChooseMenuItem first
 * check that the target is usable, then update the record and forward the matching notification to
 * the events interface supplied at creation. Every dialog registers itself with the shell on
 * construction and removes itself on destruction, so FindDialog and input blocking only see live
 * dialogs. Modal runs, message boxes and file prompts take their outcome from scripts, hooks and
 * answer queues held by the shell. The shell's modal depth is raised while these run, and RunIdle
 * does nothing while it is above zero.
 */
#include "uikit/fake/FakeShell.h"

#include <algorithm>

#include "MainMenu.h"
#include "uikit/common/RecentFileMenu.h"

namespace zr::ui::fake {

// ---------------------------------------------------------------- dialog

FakeDialog::FakeDialog(FakeShell& shell, const DialogTemplate& dialog, DialogRole role,
                       IDialogEvents& events)
    : m_shell(shell), m_template(dialog), m_role(role), m_events(events), m_groups(dialog),
      m_keyboard(dialog, *this, events), m_title(dialog.title ? dialog.title : "") {
    // Each control template becomes one record; the disabled and hidden style bits set the initial
    // enabled and shown flags, and null text becomes an empty string.
    for (const ControlTemplate& c : dialog.controls) {
        ControlRecord r;
        r.id = c.id;
        r.kind = c.kind;
        r.style = c.style;
        r.text = c.text ? c.text : "";
        r.enabled = !(c.style & CS_DISABLED);
        r.shown = !(c.style & CS_HIDDEN);
        m_controls.push_back(std::move(r));
    }
    // Only form views start visible; a dialog of any other role stays hidden until RunModal shows
    // it.
    m_visible = role == DialogRole::FormView;
    // Registration lets FindDialog and the shell's input-blocking checks reach this dialog; the
    // destructor undoes it.
    m_shell.m_dialogs.push_back(this);
}

// Clears every shell pointer that refers to this dialog, so later lookups and input checks never
// reach a destroyed object.
FakeDialog::~FakeDialog() {
    std::erase(m_shell.m_dialogs, this);
    if (m_shell.m_inputThrough == this)
        m_shell.m_inputThrough = nullptr;
    if (m_shell.m_frame && m_shell.m_frame->m_formView == this)
        m_shell.m_frame->m_formView = nullptr;
}

ControlRecord* FakeDialog::Find(int id) {
    // IDC_STATIC never resolves to a record, so every setter and getter on it is a no-op or
    // returns the empty default.
    if (id == IDC_STATIC)
        return nullptr;
    // Returns the first record with a matching id; a later duplicate id can never be reached.
    auto it = std::ranges::find(m_controls, id, &ControlRecord::id);
    return it == m_controls.end() ? nullptr : &*it;
}

const ControlRecord* FakeDialog::Control(int id) const {
    return const_cast<FakeDialog*>(this)->Find(id);
}

void FakeDialog::Check(int id, bool checked) {
    ControlRecord* c = Find(id);
    if (!c)
        return;
    // Group members are cleared before this control is set, so it ends up checked even if GroupOf
    // lists it too; unchecking touches only this one control.
    if (checked)
        for (int other : m_groups.GroupOf(id))
            Find(other)->checked = false;
    c->checked = checked;
}

bool FakeDialog::IsChecked(int id) const {
    const ControlRecord* c = Control(id);
    return c && c->checked;
}

int FakeDialog::CheckedRadio(int anyRadioOfGroup) const {
    // Returns the first checked id in group order, or kNoControl when none is checked.
    for (int id : m_groups.GroupOf(anyRadioOfGroup))
        if (IsChecked(id))
            return id;
    return kNoControl;
}

void FakeDialog::Enable(int id, bool enable) {
    if (ControlRecord* c = Find(id))
        c->enabled = enable;
}

bool FakeDialog::IsEnabled(int id) const {
    const ControlRecord* c = Control(id);
    return c && c->enabled;
}

void FakeDialog::Show(int id, bool show) {
    if (ControlRecord* c = Find(id))
        c->shown = show;
}

bool FakeDialog::IsShown(int id) const {
    const ControlRecord* c = Control(id);
    return c && c->shown;
}

void FakeDialog::SetText(int id, std::string_view utf8) {
    if (ControlRecord* c = Find(id))
        c->text = utf8;
}

std::string FakeDialog::Text(int id) const {
    const ControlRecord* c = Control(id);
    return c ? c->text : std::string();
}

void FakeDialog::SetToolTip(int id, std::string_view utf8) {
    if (ControlRecord* c = Find(id))
        c->toolTip = utf8;
}

void FakeDialog::SetScrollRange(int id, int minimum, int maximum) {
    if (ControlRecord* c = Find(id)) {
        c->minimum = minimum;
        // A maximum below the minimum is raised to it: SetScrollRange(id, 10, 5) gives 10..10, and
        // the position is clamped to 10.
        c->maximum = std::max(minimum, maximum);
        c->position = std::clamp(c->position, c->minimum, c->maximum);
    }
}

ScrollRange FakeDialog::GetScrollRange(int id) const {
    const ControlRecord* c = Control(id);
    return c ? ScrollRange{c->minimum, c->maximum} : ScrollRange{};
}

void FakeDialog::SetScrollPos(int id, int position) {
    // Out-of-range positions are clamped: with range 0..100, 150 is stored as 100.
    if (ControlRecord* c = Find(id))
        c->position = std::clamp(position, c->minimum, c->maximum);
}

int FakeDialog::ScrollPos(int id) const {
    const ControlRecord* c = Control(id);
    return c ? c->position : 0;
}

void FakeDialog::CancelTracking(int id) {
    // Only scroll bars record cancel requests, and a repeated call appends the id again.
    const ControlRecord* c = Control(id);
    if (c && (c->kind == ControlKind::HScrollBar || c->kind == ControlKind::VScrollBar))
        m_trackingCancels.push_back(id);
}

void FakeDialog::SetListItems(int id, const std::vector<std::string>& utf8Rows) {
    ControlRecord* c = Find(id);
    if (!c || c->kind != ControlKind::ListBox)
        return;
    // New rows drop the selection, since the old index may not match the new list.
    c->rows = utf8Rows;
    c->selection = -1;
}

std::vector<std::string> FakeDialog::ListItems(int id) const {
    const ControlRecord* c = Control(id);
    return c ? c->rows : std::vector<std::string>{};
}

void FakeDialog::SetListSelection(int id, int row) {
    ControlRecord* c = Find(id);
    if (c && c->kind == ControlKind::ListBox)
        c->selection = row >= 0 && row < static_cast<int>(c->rows.size()) ? row : -1;
}

int FakeDialog::ListSelection(int id) const {
    const ControlRecord* c = Control(id);
    return c && c->kind == ControlKind::ListBox ? c->selection : -1;
}

// Focus moves only to a control that has a record; an unknown id leaves it unchanged.
void FakeDialog::SetFocus(int id) {
    if (Find(id))
        m_focus = id;
}

void FakeDialog::SetSurface(int id, SurfacePainter painter) {
    if (ControlRecord* c = Find(id))
        c->painter = std::move(painter);
}

void FakeDialog::InvalidateSurface(int id) {
    // Only counts invalidations; painting happens when PaintSurface calls the stored painter.
    if (ControlRecord* c = Find(id))
        ++c->invalidations;
}

SurfaceFill FakeDialog::PaintSurface(int id, int width, int height) const {
    const ControlRecord* c = Control(id);
    // With no painter set, a default SurfaceFill is returned.
    return c && c->painter ? c->painter(width, height) : SurfaceFill{};
}

// Runs the script registered for this template id, or presses Escape when there is none. A result
// comes only from EndDialog being called during that step, directly or through the keyboard
// handler; otherwise the run returns -1.
int FakeDialog::RunModal() {
    m_shell.m_modalRuns.push_back(m_template.id);
    m_ended = false;
    m_inModal = true;
    m_visible = true;
    // Raising the depth keeps RunIdle from running the idle callback while the script runs.
    ++m_shell.m_modalDepth;
    auto script = m_shell.m_modalScripts.find(m_template.id);
    if (script != m_shell.m_modalScripts.end())
        script->second(*this);
    else
        PressKey(DialogKey::Escape);
    --m_shell.m_modalDepth;
    m_inModal = false;
    m_visible = false;
    return m_ended ? m_result : -1;
}

void FakeDialog::EndDialog(int result) {
    // Only sets flags: RunModal reads them once the script returns, and Usable and PressKey stop
    // accepting input to a modal dialog from this point.
    m_ended = true;
    m_result = result;
}

bool FakeDialog::SetTimer(int timerId, int milliseconds) {
    // Always succeeds; a second call with the same id replaces its period.
    m_timers[timerId] = milliseconds;
    return true;
}

int FakeDialog::TimerPeriod(int timerId) const {
    auto it = m_timers.find(timerId);
    // An unknown timer reports a period of 0.
    return it == m_timers.end() ? 0 : it->second;
}

bool FakeDialog::Usable(const ControlRecord* c) const {
    // A modal dialog that has ended counts as closed even while its script is still running.
    const bool windowUp = m_visible && !(m_role == DialogRole::Modal && m_ended);
    return c && c->enabled && c->shown && windowUp && !m_shell.IsInputBlockedFor(this);
}

bool FakeDialog::Click(int id) {
    ControlRecord* c = Find(id);
    if (!Usable(c))
        return false;
    // The radio is checked before the notification, so the handler already sees the new state.
    if (c->kind == ControlKind::RadioButton)
        Check(id, true);
    m_focus = id;
    m_events.OnCommand(id, Notify::Clicked);
    return true;
}

bool FakeDialog::Scroll(int id, ScrollCode code, int trackPosition) {
    ControlRecord* c = Find(id);
    if (!Usable(c) || (c->kind != ControlKind::HScrollBar && c->kind != ControlKind::VScrollBar))
        return false;
    // Thumb codes report the given track position; other codes report the stored position, which
    // Scroll itself never changes.
    const bool thumb = code == ScrollCode::ThumbTrack || code == ScrollCode::ThumbPosition;
    m_events.OnScroll(id, code, thumb ? trackPosition : c->position);
    return true;
}

bool FakeDialog::Type(int id, const std::string& text) {
    ControlRecord* c = Find(id);
    if (!Usable(c) || c->kind != ControlKind::Edit)
        return false;
    // The whole text is replaced, then Changed is sent.
    c->text = text;
    m_focus = id;
    m_events.OnCommand(id, Notify::Changed);
    return true;
}

bool FakeDialog::UpDown(int id, int delta) {
    ControlRecord* c = Find(id);
    if (!Usable(c) || c->kind != ControlKind::UpDown)
        return false;
    m_events.OnUpDown(id, delta);
    return true;
}

bool FakeDialog::SelectRow(int id, int row) {
    ControlRecord* c = Find(id);
    if (!Usable(c) || c->kind != ControlKind::ListBox || row < 0 ||
        row >= static_cast<int>(c->rows.size()))
        return false;
    m_focus = id;
    // Selecting the row that is already selected still moves focus but sends no Selected
    // notification.
    if (c->selection != row) {
        c->selection = row;
        m_events.OnCommand(id, Notify::Selected);
    }
    return true;
}

bool FakeDialog::DoubleClickRow(int id, int row) {
    // A double click sends Selected only if the row changed, then always sends DoubleClicked.
    if (!SelectRow(id, row))
        return false;
    m_events.OnCommand(id, Notify::DoubleClicked);
    return true;
}

bool FakeDialog::PressKey(DialogKey key) {
    // Same window test as Usable, without any control state, since keys go to the dialog as a
    // whole.
    const bool windowUp = m_visible && !(m_role == DialogRole::Modal && m_ended);
    if (!windowUp || m_shell.IsInputBlockedFor(this))
        return false;
    return m_keyboard.Press(key);
}

bool FakeDialog::Tick(int timerId) {
    // Only a timer reported as running delivers OnTimer.
    if (!IsTimerRunning(timerId))
        return false;
    m_events.OnTimer(timerId);
    return true;
}

// ---------------------------------------------------------------- frame

FakeFrame::FakeFrame(FakeShell& shell, IFrameEvents& events) : m_shell(shell), m_events(events) {
    // Builds an editable copy of kMainMenu, one item list per popup; separators become default
    // items with id 0.
    for (const MenuPopupTemplate& popup : kMainMenu) {
        std::vector<MenuItemState> items;
        for (const MenuItemTemplate& item : popup.items) {
            if (item.flags & MF_SEPARATOR)
                items.push_back({});
            else
                items.push_back({item.command, item.text, !(item.flags & MF_GRAYED), false});
        }
        m_popups.push_back(std::move(items));
    }
}

FakeFrame::~FakeFrame() {
    if (m_shell.m_frame == this)
        m_shell.m_frame = nullptr;
}

void FakeFrame::SetStatusText(int pane, std::string_view utf8) {
    // Every pane keeps its latest text; the message pane also appends each text to the history,
    // repeats included.
    m_panes[pane] = utf8;
    if (pane == kMessagePane)
        m_statusHistory.emplace_back(utf8);
}

std::string FakeFrame::StatusText(int pane) const {
    auto it = m_panes.find(pane);
    return it == m_panes.end() ? std::string() : it->second;
}

void FakeFrame::SetPaneSizingText(int pane, std::string_view utf8) {
    m_sizingTexts[pane] = utf8;
}

std::string FakeFrame::PaneSizingText(int pane) const {
    auto it = m_sizingTexts.find(pane);
    return it == m_sizingTexts.end() ? std::string() : it->second;
}

const MenuItemState* FakeFrame::FindMenuItem(int id) const {
    // Id 0 is skipped so separators never match; the first match across popups wins.
    for (const auto& popup : m_popups)
        for (const MenuItemState& item : popup)
            if (item.id != 0 && item.id == id)
                return &item;
    return nullptr;
}

void FakeFrame::EnableMenuItem(int id, bool enable) {
    // The const_cast is sound because the item lives in this frame's own non-const popups.
    if (auto* item = const_cast<MenuItemState*>(FindMenuItem(id)))
        item->enabled = enable;
}

void FakeFrame::CheckMenuItem(int id, bool check) {
    if (auto* item = const_cast<MenuItemState*>(FindMenuItem(id)))
        item->checked = check;
}

void FakeFrame::DeleteMenuItem(int id) {
    // Removes only the first matching item found across all popups.
    for (auto& popup : m_popups) {
        auto it = std::ranges::find_if(
            popup, [id](const MenuItemState& item) { return item.id != 0 && item.id == id; });
        if (it != popup.end()) {
            popup.erase(it);
            return;
        }
    }
}

void FakeFrame::DeleteMenuItemAt(int popup, int position) {
    if (popup < 0 || popup >= static_cast<int>(m_popups.size()))
        return;
    auto& items = m_popups[static_cast<std::size_t>(popup)];
    if (position >= 0 && position < static_cast<int>(items.size()))
        items.erase(items.begin() + position);
}

void FakeFrame::AppendMenuItem(int popup, int id, std::string_view utf8) {
    if (popup >= 0 && popup < static_cast<int>(m_popups.size()))
        m_popups[static_cast<std::size_t>(popup)].push_back({id, std::string(utf8), true, false});
}

void FakeFrame::AppendMenuSeparator(int popup) {
    if (popup >= 0 && popup < static_cast<int>(m_popups.size()))
        m_popups[static_cast<std::size_t>(popup)].push_back({});
}

std::vector<MenuItemState> FakeFrame::MenuItems(int popup) const {
    if (popup < 0 || popup >= static_cast<int>(m_popups.size()))
        return {};
    return m_popups[static_cast<std::size_t>(popup)];
}

void FakeFrame::SetRecentFiles(const std::vector<std::string>& paths) {
    // Recent files live in the first popup; if it has no recent-file item, nothing is replaced or
    // inserted.
    auto& file = m_popups.front();
    auto place = std::ranges::find_if(
        file, [](const MenuItemState& item) { return IsRecentFileItem(item.id); });
    if (place == file.end())
        return;
    // The index of the first recent-file item is saved before erasing, so the new block goes in
    // the same place: items at 3 and 4 are erased and the new ones are inserted from 3.
    const auto at = place - file.begin();
    std::erase_if(file, [](const MenuItemState& item) { return IsRecentFileItem(item.id); });
    const std::vector<MenuItemState> items = RecentFileItems(paths);
    file.insert(file.begin() + at, items.begin(), items.end());
}

std::unique_ptr<IDialog> FakeFrame::CreateFormView(const DialogTemplate& form,
                                                   IDialogEvents& events) {
    auto view = std::make_unique<FakeDialog>(m_shell, form, DialogRole::FormView, events);
    // The frame keeps a non-owning pointer for FormViewPixels; the dialog's destructor clears it.
    m_formView = view.get();
    return view;
}

// As the dialog manager maps dialog units: each rounded to the nearest pixel.
SurfaceRect FakeFrame::FormViewPixels(const SurfaceRect& dialogUnits) const {
    // Without a form view the result is an empty rectangle.
    if (!m_formView)
        return {};
    // Rounds half up: with a base unit of 7, 10 units gives (70+2)/4 = 18 pixels; vertically, a
    // base of 13 gives (130+4)/8 = 16.
    const auto x = [this](int units) { return (units * m_shell.m_baseUnitX + 2) / 4; };
    const auto y = [this](int units) { return (units * m_shell.m_baseUnitY + 4) / 8; };
    return {x(dialogUnits.x), y(dialogUnits.y), x(dialogUnits.width), y(dialogUnits.height)};
}

FrameMetrics FakeFrame::Metrics() const {
    return m_shell.m_frameMetrics;
}

void FakeFrame::Close() {
    // The frame closes once, and only if OnQueryClose agrees; a refusal leaves it visible.
    if (m_closed || !m_events.OnQueryClose())
        return;
    m_closed = true;
    m_visible = false;
}

bool FakeFrame::ChooseMenuItem(int id) {
    const MenuItemState* item = FindMenuItem(id);
    // A menu choice needs a known enabled item, a visible frame and no input blocking; Command
    // below sends the command without any of these checks.
    if (!item || !item->enabled || !IsVisible() || m_shell.IsInputBlocked())
        return false;
    m_events.OnCommand(id);
    return true;
}

void FakeFrame::Command(int id) {
    m_events.OnCommand(id);
}

void FakeFrame::HighlightMenuItem(int id) {
    m_events.OnMenuSelect(id);
}

void FakeFrame::Activate() {
    m_events.OnActivate();
}

void FakeFrame::DropFiles(const std::vector<std::string>& paths) {
    m_events.OnDropFiles(paths);
}

// ---------------------------------------------------------------- log window

void FakeLogWindow::ReplaceLastLine(std::string_view utf8) {
    // On an empty log, replacing the last line appends it.
    if (m_lines.empty())
        m_lines.emplace_back(utf8);
    else
        m_lines.back() = utf8;
}

void FakeLogWindow::RemoveFirstLines(int count) {
    // Negative counts act as 0 and large ones stop at the line count: 3 lines with count 5 removes
    // all three.
    const auto n = std::min(m_lines.size(), static_cast<std::size_t>(std::max(count, 0)));
    m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(n));
}

std::string FakeLogWindow::Text() const {
    std::string text;
    // Every line gets a newline, including the last; an empty log gives an empty string.
    for (const std::string& line : m_lines)
        text += line + '\n';
    return text;
}

// ---------------------------------------------------------------- settings

std::string FakeSettings::Key(std::string_view section, std::string_view key) {
    // Section and key joined with a slash: "a", "b" gives "a/b".
    return std::string(section) + '/' + std::string(key);
}

std::optional<std::string> FakeSettings::GetString(std::string_view section,
                                                   std::string_view key) const {
    auto it = m_values.find(Key(section, key));
    // A value stored with the other type reads as absent: after WriteInt, GetString for that key
    // returns nullopt.
    if (it == m_values.end() || !std::holds_alternative<std::string>(it->second))
        return std::nullopt;
    return std::get<std::string>(it->second);
}

void FakeSettings::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    // Writing replaces whatever value, of either type, was stored under the key.
    m_values[Key(section, key)] = std::string(value);
}

std::optional<int> FakeSettings::GetInt(std::string_view section, std::string_view key) const {
    auto it = m_values.find(Key(section, key));
    if (it == m_values.end() || !std::holds_alternative<int>(it->second))
        return std::nullopt;
    return std::get<int>(it->second);
}

void FakeSettings::WriteInt(std::string_view section, std::string_view key, int value) {
    m_values[Key(section, key)] = value;
}

void FakeSettings::Remove(std::string_view section, std::string_view key) {
    m_values.erase(Key(section, key));
}

// ---------------------------------------------------------------- shell

FakeShell::FakeShell() = default;
FakeShell::~FakeShell() = default;

MessageAnswer FakeShell::ShowMessageBox(const MessageRequest& request) {
    m_messages.push_back(request);
    // The box runs a loop of its own: no idle step while it is up.
    ++m_modalDepth;
    if (m_messageHook)
        m_messageHook(request);
    --m_modalDepth;
    // Queued answers are consumed first in first out; once the queue is empty, Ok and OkCancel
    // answer Ok, and YesNo and YesNoCancel answer No.
    if (!m_answers.empty()) {
        const MessageAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    switch (request.buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        return MessageAnswer::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return MessageAnswer::No;
    }
    return MessageAnswer::Ok;
}

std::string FakeShell::PromptFileName(const FilePromptRequest& request) {
    m_filePrompts.push_back(request);
    // The request is recorded first; with no queued path, an empty string is returned.
    if (m_filePaths.empty())
        return {};
    std::string path = std::move(m_filePaths.front());
    m_filePaths.pop_front();
    return path;
}

// The fake loop does not wait: one idle step, then the exit code.
int FakeShell::Run() {
    // m_quit is not checked here; Run always makes exactly one idle step.
    RunIdle();
    return m_exitCode;
}

void FakeShell::Quit(int exitCode) {
    // Only records the request and code; no loop is stopped.
    m_quit = true;
    m_exitCode = exitCode;
}

void FakeShell::PaintNow() {
    ++m_paints;
    // Paints made while input is blocked are also counted separately.
    if (IsInputBlocked())
        ++m_blockedPaints;
    if (m_paintHook)
        m_paintHook();
}

void FakeShell::RunIdle() {
    // The idle callback runs only at modal depth 0, so it is skipped inside RunModal and
    // ShowMessageBox.
    if (m_idle && m_modalDepth == 0)
        m_idle();
}

std::unique_ptr<IFrame> FakeShell::CreateFrame(IFrameEvents& events) {
    auto frame = std::make_unique<FakeFrame>(*this, events);
    // The shell keeps a non-owning pointer; the frame's destructor clears it.
    m_frame = frame.get();
    return frame;
}

std::unique_ptr<IDialog> FakeShell::CreateDialog(const DialogTemplate& dialog, DialogRole role,
                                                 IDialogEvents& events) {
    return std::make_unique<FakeDialog>(*this, dialog, role, events);
}

std::unique_ptr<ILogWindow> FakeShell::CreateLogWindow(ILogWindowEvents& events) {
    // The log window is not registered with the shell.
    return std::make_unique<FakeLogWindow>(events);
}

FakeDialog* FakeShell::FindDialog(int templateId) const {
    // Searches from the newest dialog back, so the most recently created dialog with that template
    // id is returned.
    for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it)
        if ((*it)->Template().id == templateId)
            return *it;
    return nullptr;
}

} // namespace zr::ui::fake
