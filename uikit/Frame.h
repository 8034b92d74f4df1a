#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uikit/Dialog.h"

// The main frame: a top-level window with menu 128 and its accelerators
// (built by the toolkit from res/MainMenu.h), a two-pane status bar and one
// form view as its client. The rule decides every text and state; the frame
// reports commands, highlighted menu items, dropped files and close requests.
namespace zr::ui {

// Status-bar panes: 0 stretches (prompts, progress, "Ready"); 1 is the
// channel pane, at least as wide as its sizing text.
inline constexpr int kMessagePane = 0;
inline constexpr int kChannelPane = 1;

class IFrameEvents {
public:
    virtual ~IFrameEvents() = default;

    // A menu item, an accelerator or a recent-file item (57616 + n) was
    // chosen. Accelerator keys reach this from anywhere in the frame, edit
    // fields of the form view included; a command nothing handles is simply
    // dropped by the rule, and its key is swallowed.
    virtual void OnCommand(int id) = 0;
    // A menu item is highlighted (its prompt belongs in pane 0); 0 when the
    // menu closes.
    virtual void OnMenuSelect(int /*id*/) {}
    // Files dropped on the window, in the order the system gives them.
    virtual void OnDropFiles(const std::vector<std::string>& /*paths*/) {}
    // The close box or Close(): false keeps the window open.
    virtual bool OnQueryClose() { return true; }
    // The window became the active one (a click, the task bar, a raise).
    virtual void OnActivate() {}
    // The user's session is about to end (log off, shut down): why it may
    // not, or empty when it may. Without `mayRefuse` the session manager
    // takes no refusal, and the session ends whatever the answer.
    virtual std::string OnQueryEndSession(bool /*mayRefuse*/) { return {}; }
    // The session ends now: nothing may be asked any more.
    virtual void OnEndSession() {}
};

struct MenuItemState {
    int id = 0; // 0 for a separator
    std::string text;
    bool enabled = true;
    bool checked = false;
    bool operator==(const MenuItemState&) const = default;
};

// What the frame's size is fitted with, in the pixels Resize takes.
struct FrameMetrics {
    int dpi = 96; // the display's pixels per inch: 96 at 100 %
    // The outer size less the client area: borders, caption and menu bar, as
    // far as Resize's size holds them.
    int chromeWidth = 0;
    int chromeHeight = 0;
    int statusBarHeight = 0;
    // The work area of the frame's screen (the screen less the task bar),
    // less whatever lies around the size Resize sets.
    int workAreaWidth = 0;
    int workAreaHeight = 0;
    bool operator==(const FrameMetrics&) const = default;
};

class IFrame {
public:
    virtual ~IFrame() = default;

    virtual void SetCaption(std::string_view utf8) = 0;
    virtual std::string Caption() const = 0;

    // Sets the pane's text and repaints the status bar at once, so the text
    // is seen while a camera exchange holds the window thread.
    virtual void SetStatusText(int pane, std::string_view utf8) = 0;
    virtual std::string StatusText(int pane) const = 0;
    // The text pane 1 is sized by ("COM8"), set before the frame is shown.
    virtual void SetPaneSizingText(int pane, std::string_view utf8) = 0;
    // What the pane's tooltip says in full (empty: none). Where no pane
    // text is ever shortened, a toolkit needs none.
    virtual void SetPaneToolTip(int /*pane*/, std::string_view /*utf8*/) {}

    // Menu items by command id, wherever they stand.
    virtual void EnableMenuItem(int id, bool enable) = 0;
    virtual void CheckMenuItem(int id, bool check) = 0;
    virtual void DeleteMenuItem(int id) = 0;
    // Deletes the item at `position` (from 0, separators counted) of popup `popup`.
    virtual void DeleteMenuItemAt(int popup, int position) = 0;
    virtual void AppendMenuItem(int popup, int id, std::string_view utf8) = 0;
    virtual void AppendMenuSeparator(int popup) = 0;
    // The items of one popup as they stand, separators included.
    virtual std::vector<MenuItemState> MenuItems(int popup) const = 0;

    // The recent-file items of the File menu, in place of the grayed
    // "Recent File" item (57616): "&1 path" .. "&4 path", ids 57616 + n, each
    // '&' of a path doubled (uikit/common/RecentFileMenu.h). An empty list
    // puts the grayed item back.
    virtual void SetRecentFiles(const std::vector<std::string>& paths) = 0;

    // The form view filling the client area; one per frame. The frame sizes
    // itself around it no further: the size stays the rule's.
    virtual std::unique_ptr<IDialog> CreateFormView(const DialogTemplate& form,
                                                    IDialogEvents& events) = 0;

    // A control's rectangle in the form view's template (dialog units), in
    // the form view's pixels: its position and its size each mapped, as a
    // control is placed. All zeros before CreateFormView.
    virtual SurfaceRect FormViewPixels(const SurfaceRect& dialogUnits) const = 0;
    virtual FrameMetrics Metrics() const = 0;

    // The outer size in the display's pixels (Metrics().dpi per inch).
    virtual void Resize(int width, int height) = 0;
    // Shows the window with the normal show command, repaints it at once and
    // lets it accept dropped files.
    virtual void Show() = 0;
    virtual bool IsVisible() const = 0;
    // Asks OnQueryClose, and closes when it agrees; closing ends the loop.
    virtual void Close() = 0;
    // The reason OnQueryEndSession gave no longer holds: the system may end
    // the session (a toolkit whose session manager asks again needs nothing).
    virtual void AllowSessionEnd() {}
};

} // namespace zr::ui
