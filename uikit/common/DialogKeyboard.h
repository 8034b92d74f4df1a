#pragma once

#include "uikit/Dialog.h"
#include "uikit/common/RadioGroups.h"

// The dialog keyboard, the same on every toolkit and as the Windows dialog
// manager has it:
// - Enter presses the focused push button, else the default push button
//   (CS_DEFAULT), else reports OK; Esc reports Cancel. Neither closes the
//   dialog: its rule does.
// - Tab and Shift+Tab walk the tab stops in template order, wrapping: push
//   buttons, edits, scroll bars, list boxes and one radio of each group (its
//   checked one, else its first), each only while enabled and shown.
// - On a radio, Down and Right move to the next enabled, shown radio of its
//   group, Up and Left to the previous one, both wrapping; the radio reached
//   takes the focus and, when it was not checked, is checked and reports
//   OnCommand(id, Clicked) as a click does. On a push button (a group of its
//   own) the arrows do nothing; on any other control they are the control's.
namespace zr::ui {

enum class DialogKey { Enter, Escape, Tab, BackTab, Up, Down, Left, Right };

class DialogKeyboard {
public:
    // `dialog` is the one built from `dialogTemplate`; both and `events`
    // outlive the keyboard.
    DialogKeyboard(const DialogTemplate& dialogTemplate, IDialog& dialog, IDialogEvents& events);

    // True when the key was the dialog's and is done (an event may have been
    // reported, and the dialog may be gone); false leaves it to the focused
    // control.
    bool Press(DialogKey key);

private:
    bool PressEnter();
    void MoveFocus(bool forward);
    bool MoveInGroup(bool forward);
    const ControlTemplate* Find(int id) const;
    bool Usable(int id) const;
    bool IsTabStop(const ControlTemplate& control) const;

    const DialogTemplate& m_template;
    IDialog& m_dialog;
    IDialogEvents& m_events;
    RadioGroups m_groups;
};

} // namespace zr::ui
