/*
 * Turns the dialog keys into what a Windows dialog does with them, working only through IDialog
 * and the template. Press picks a handler per key, Find maps a focused id back to its template
 * entry, and Usable drops disabled or hidden controls. Tab follows the template's control order,
 * and the arrows follow a radio's group from RadioGroups, which is built once in the constructor.
 * Events go to IDialogEvents only after the dialog's state is set, since a handler may close the
 * dialog.
 */
#include "uikit/common/DialogKeyboard.h"

#include <algorithm>

namespace zr::ui {

DialogKeyboard::DialogKeyboard(const DialogTemplate& dialogTemplate, IDialog& dialog,
                               IDialogEvents& events)
    : m_template(dialogTemplate), m_dialog(dialog), m_events(events), m_groups(dialogTemplate) {}

bool DialogKeyboard::Press(DialogKey key) {
    switch (key) {
    case DialogKey::Enter:
        return PressEnter();
    case DialogKey::Escape:
        // Escape reports Cancel whatever has the focus; closing the dialog is the rule's choice.
        m_events.OnCommand(kIdCancel, Notify::Clicked);
        return true;
    case DialogKey::Tab:
    case DialogKey::BackTab:
        MoveFocus(key == DialogKey::Tab);
        return true;
    case DialogKey::Down:
    case DialogKey::Right:
        return MoveInGroup(true);
    case DialogKey::Up:
    case DialogKey::Left:
        return MoveInGroup(false);
    }
    // Only reached for a value outside the enum.
    return false;
}

const ControlTemplate* DialogKeyboard::Find(int id) const {
    // Static and no-control ids match no entry, so a focused label or no focus gives null.
    if (id == kNoControl || id == IDC_STATIC)
        return nullptr;
    auto it = std::ranges::find(m_template.controls, id, &ControlTemplate::id);
    return it == m_template.controls.end() ? nullptr : &*it;
}

bool DialogKeyboard::Usable(int id) const {
    return m_dialog.IsEnabled(id) && m_dialog.IsShown(id);
}

bool DialogKeyboard::PressEnter() {
    int pressed = kIdOk;
    const int focused = m_dialog.FocusedControl();
    const ControlTemplate* focus = Find(focused);
    // The focused button wins only while it is enabled and shown.
    if (focus && focus->kind == ControlKind::PushButton && Usable(focused)) {
        pressed = focused;
    } else {
        // With no usable focused button, Enter presses the first enabled, shown CS_DEFAULT push
        // button in template order; if there is none, pressed stays kIdOk.
        for (const ControlTemplate& c : m_template.controls)
            if (c.kind == ControlKind::PushButton && (c.style & CS_DEFAULT) && Find(c.id) &&
                Usable(c.id)) {
                pressed = c.id;
                break;
            }
    }
    m_events.OnCommand(pressed, Notify::Clicked);
    return true;
}

// A radio group is one tab stop: its checked radio, else its first.
bool DialogKeyboard::IsTabStop(const ControlTemplate& c) const {
    if (c.id == IDC_STATIC || !Usable(c.id))
        return false;
    switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::Edit:
    case ControlKind::HScrollBar:
    case ControlKind::VScrollBar:
    case ControlKind::ListBox:
        return true;
    case ControlKind::RadioButton: {
        const int checked = m_dialog.CheckedRadio(c.id);
        const std::span<const int> group = m_groups.GroupOf(c.id);
        return c.id == (checked != kNoControl ? checked : group.front());
    }
    default:
        return false;
    }
}

void DialogKeyboard::MoveFocus(bool forward) {
    const auto& controls = m_template.controls;
    const int count = static_cast<int>(controls.size());
    const ControlTemplate* focus = Find(m_dialog.FocusedControl());
    // With nothing focused, Tab starts before the first control and Shift+Tab after the last.
    const int from = focus ? static_cast<int>(focus - controls.data()) : (forward ? -1 : count);
    for (int step = 1; step <= count; ++step) {
        // Wraps both ways: with 5 controls, forward from 4 gives (5 % 5 + 5) % 5 = 0, and backward
        // from 0 gives (-1 % 5 + 5) % 5 = 4. The last step comes back to the start, so a lone tab
        // stop keeps the focus. An empty template runs no step and so no modulo.
        const int at = ((from + (forward ? step : -step)) % count + count) % count;
        const ControlTemplate& c = controls[static_cast<std::size_t>(at)];
        if (IsTabStop(c)) {
            m_dialog.SetFocus(c.id);
            return;
        }
    }
}

bool DialogKeyboard::MoveInGroup(bool forward) {
    const int focused = m_dialog.FocusedControl();
    const ControlTemplate* focus = Find(focused);
    if (!focus)
        return false;
    // A push button is a group of its own, so the arrow is swallowed.
    if (focus->kind == ControlKind::PushButton)
        return true;
    if (focus->kind != ControlKind::RadioButton)
        return false;
    const std::span<const int> group = m_groups.GroupOf(focused);
    // The focused radio comes from the template, so its group holds it and size is at least 1.
    const int size = static_cast<int>(group.size());
    const int from = static_cast<int>(std::ranges::find(group, focused) - group.begin());
    for (int step = 1; step <= size; ++step) {
        const int next = group[static_cast<std::size_t>(
            ((from + (forward ? step : -step)) % size + size) % size)];
        if (!Usable(next))
            continue;
        m_dialog.SetFocus(next);
        // Checks first, so OnCommand's handler sees the new state. Nothing touches the dialog
        // after the report, because the handler may have closed it.
        if (!m_dialog.IsChecked(next)) {
            m_dialog.Check(next, true);
            m_events.OnCommand(next, Notify::Clicked);
        }
        return true;
    }
    return true;
}

} // namespace zr::ui
