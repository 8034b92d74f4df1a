#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DialogTemplate.h"
#include "uikit/ScrollCode.h"
#include "uikit/Surface.h"

// What the window rules see of a dialog: the controls of one DialogTemplate,
// addressed by their numeric ids, and the events the toolkit reports back by
// id. No toolkit type crosses this line.
//
// The contract every implementation keeps (the fake, the Qt layer and the
// Win32 layer; uikit/contract/SeamContract.h checks it against each):
// - Texts are UTF-8 both ways.
// - Nothing the rule does raises an event: Check, SetText, SetScrollPos and
//   the rest change the control and stay silent (the Win32 layer swallows
//   the EN_CHANGE of its own SetWindowText; the Qt layer blocks the signals).
//   Events come from the user, or from the toolkit's timer, only.
// - An operation on an id the template lacks does nothing; a query returns
//   false, 0 or "".
// - Radios: the groups are uikit/common/RadioGroups.h's (a group begins at a
//   radio with CS_GROUP or at any control that is not a radio, and holds the
//   radios up to the next such control). Check(id, true) checks that radio
//   and unchecks the rest of its
//   group. Check(id, false) unchecks it, leaving the group with none checked.
//   A user's click on a radio checks it, unchecks the rest of the group, and
//   reports OnCommand(id, Clicked), also when it was checked already.
// - Push-like radios (CS_PUSHLIKE) are radios in every respect above.
// - Scroll bars: the rule owns the thumb. A user's action on a bar reports
//   OnScroll(id, code, position) and leaves the bar's position as it was;
//   only SetScrollPos moves it. `position` is the tracked thumb position for
//   ThumbTrack and ThumbPosition, and the bar's current position for every
//   other code. While the user drags, the toolkit may draw the thumb under
//   the mouse; on release it draws it where ScrollPos() says. SetScrollPos
//   clamps to the range, and ScrollPos() returns the clamped value. A freshly
//   built bar has the range 0..0 at position 0 until the rule sets it.
// - CancelTracking(id) ends the user's press on a scroll bar at once, be it a
//   mouse button held on an arrow, the page area or the thumb, or a key held
//   on the bar: its auto-repeat stops and a thumb drag ends where the rule
//   has the thumb. It reports nothing from inside the call. The press's
//   release is still reported, as EndScroll, once: when its button or key
//   goes up over the bar, or, when that went to another window (a message
//   box shown meanwhile), just before the bar reports its next press. Events
//   of a key still held on the bar come before that release as usual. On
//   any other control, and on an id the template lacks, it does nothing.
// - Up-down controls change nothing by themselves: a click on an arrow
//   reports OnUpDown(id, +1 for up / -1 for down) before anything changes,
//   and the rule changes its buddy. SetScrollRange sets its range.
// - List boxes: SetListItems replaces the rows and leaves none selected;
//   ListSelection() is the selected row, -1 for none (and for an id that is
//   no list). A user's choice of a row (click or arrow keys) selects it and
//   reports OnCommand(id, Selected); a double click on a row then reports
//   OnCommand(id, DoubleClicked). Enter in a list is the dialog keyboard's.
// - Show(id, false) hides one control; IsShown() is the control's own flag,
//   whatever the window's visibility. Enable likewise.
// - A disabled or hidden control takes no clicks and raises no events.
// - The dialog keyboard is uikit/common/DialogKeyboard.h's (the Win32 layer
//   has the same from the dialog manager): Enter presses the focused push
//   button, else the default push button (CS_DEFAULT), else reports
//   OnCommand(kIdOk, Clicked); Esc and the close box report
//   OnCommand(kIdCancel, Clicked). Arrow keys move round a radio group,
//   checking and reporting as a click; Tab walks the tab stops in template
//   order. Neither key ever closes a dialog by itself: only EndDialog (modal)
//   or the rule's ShowWindow(false) / destruction does.
// - Timers: SetTimer(timerId, ms) starts or restarts a repeating timer whose
//   ticks report OnTimer(timerId) on the window thread; false when the
//   toolkit has none left.
namespace zr::ui {

// Command ids the dialog keyboard reports.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// 0 is never a control id: CheckedRadio and FocusedControl say "none" with it.
inline constexpr int kNoControl = 0;

enum class Notify {
    Clicked,       // button or radio clicked (mouse, keyboard or the dialog keyboard)
    Changed,       // the user changed an edit's text
    Selected,      // the user chose a row of a list box
    DoubleClicked, // the user double-clicked a row of a list box
};

// The owner of a dialog: its rule. Every method runs on the window thread.
class IDialogEvents {
public:
    virtual ~IDialogEvents() = default;

    virtual void OnCommand(int id, Notify notify) = 0;
    virtual void OnScroll(int /*id*/, ScrollCode /*code*/, int /*position*/) {}
    // +1 up, -1 down; nothing has changed yet.
    virtual void OnUpDown(int /*id*/, int /*delta*/) {}
    virtual void OnTimer(int /*timerId*/) {}
};

struct ScrollRange {
    int minimum = 0;
    int maximum = 0;
    bool operator==(const ScrollRange&) const = default;
};

// How a dialog is run: modal (RunModal until EndDialog), modeless (shown
// and hidden by its rule, lives until destroyed), or the frame's form view.
enum class DialogRole { Modal, Modeless, FormView };

class IDialog {
public:
    virtual ~IDialog() = default; // destroys the window

    virtual const DialogTemplate& Template() const = 0;

    // Buttons and radios.
    virtual void Check(int id, bool checked) = 0;
    virtual bool IsChecked(int id) const = 0;
    // The checked radio of the group that `anyRadioOfGroup` belongs to, or kNoControl.
    virtual int CheckedRadio(int anyRadioOfGroup) const = 0;

    virtual void Enable(int id, bool enable) = 0;
    virtual bool IsEnabled(int id) const = 0;
    virtual void Show(int id, bool show) = 0;
    virtual bool IsShown(int id) const = 0;

    // Caption of a button, radio, label, value text or group box; an edit's text.
    virtual void SetText(int id, std::string_view utf8) = 0;
    virtual std::string Text(int id) const = 0;
    virtual void SetToolTip(int id, std::string_view utf8) = 0;

    // Scroll bars and up-down controls.
    virtual void SetScrollRange(int id, int minimum, int maximum) = 0;
    virtual ScrollRange GetScrollRange(int id) const = 0;
    virtual void SetScrollPos(int id, int position) = 0;
    virtual int ScrollPos(int id) const = 0;
    // Ends the user's press on a scroll bar, auto-repeat and all; its
    // EndScroll comes later (see the contract above).
    virtual void CancelTracking(int id) = 0;

    // List boxes.
    virtual void SetListItems(int id, const std::vector<std::string>& utf8Rows) = 0;
    virtual std::vector<std::string> ListItems(int id) const = 0;
    virtual void SetListSelection(int id, int row) = 0; // -1: none
    virtual int ListSelection(int id) const = 0;

    virtual void SetFocus(int id) = 0;
    virtual int FocusedControl() const = 0;

    // A black frame (ControlKind::BlackFrame) becomes a surface that paints
    // itself with `painter`; Invalidate asks for a repaint soon.
    virtual void SetSurface(int id, SurfacePainter painter) = 0;
    virtual void InvalidateSurface(int id) = 0;

    // The window.
    virtual void SetTitle(std::string_view utf8) = 0;
    virtual std::string Title() const = 0;
    virtual void ShowWindow(bool show) = 0;
    virtual bool IsWindowVisible() const = 0;
    // Brings the window to the front and gives it the keyboard focus.
    virtual void Activate() = 0;

    // Modal role only: runs until EndDialog, returns its result.
    virtual int RunModal() = 0;
    virtual void EndDialog(int result) = 0;

    virtual bool SetTimer(int timerId, int milliseconds) = 0;
    virtual void KillTimer(int timerId) = 0;
};

} // namespace zr::ui
