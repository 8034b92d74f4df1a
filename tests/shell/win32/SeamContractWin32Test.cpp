// The seam-contract table against the Win32 layer: real dialogs, the user's
// part played through Win32's own input path (hit-testing, BM_CLICK,
// WM_HSCROLL, typed characters, clicks on the up-down's arrows).
#include <gtest/gtest.h>

#include "Win32Shell.h"

#include <commctrl.h>

#include "uikit/contract/SeamContract.h"

namespace {

using namespace zr;
using namespace zr::ui;
using namespace zr::ui::contract;

class Win32Rig : public ContractRig {
public:
    Win32Rig() : m_dialog(m_shell.CreateDialog(kContractDialog, DialogRole::Modeless, m_events)) {
        m_dialog->ShowWindow(true);
        m_dialog->Activate();
        Pump();
    }

    IDialog& Dialog() override { return *m_dialog; }
    EventRecorder& Events() override { return m_events; }

    void UserClick(int id) override {
        HWND control = Native().Control(id);
        if (!control)
            return;
        // Where the mouse would land: group boxes let clicks through, hidden
        // controls are not there, disabled ones take no input.
        RECT r;
        GetWindowRect(control, &r);
        const POINT center{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        HWND target = HitTest(center);
        if (target != control || !IsWindowEnabled(target))
            return;
        SendMessageW(control, BM_CLICK, 0, 0);
        Pump();
    }

    void UserScroll(int id, ScrollCode code, int position) override {
        const bool vertical = Kind(id) == ControlKind::VScrollBar;
        SendMessageW(Native().Handle(), vertical ? WM_VSCROLL : WM_HSCROLL,
                     MAKEWPARAM(static_cast<int>(code), position),
                     reinterpret_cast<LPARAM>(Native().Control(id)));
        Pump();
    }

    void UserType(int id, const std::string& text) override {
        HWND edit = Native().Control(id);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (char c : text)
            SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(c), 1);
        Pump();
    }

    void UserUpDown(int id, int delta) override {
        HWND spin = Native().Control(id);
        RECT r;
        GetClientRect(spin, &r);
        const LPARAM at = MAKELPARAM(r.right / 2, delta > 0 ? 1 : r.bottom - 2);
        SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(spin, WM_LBUTTONUP, 0, at);
        Pump();
    }

    // A click as the mouse makes it: down and up on the row.
    void UserSelectRow(int id, int row) override {
        HWND list = Native().Control(id);
        RECT r{};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(list, WM_LBUTTONUP, 0, at);
        Pump();
    }

    void WaitForTimer(int timerId) override {
        const DWORD until = GetTickCount() + 3000;
        auto ticked = [&] {
            for (const RecordedEvent& e : m_events.events)
                if (e.kind == RecordedEvent::Timer && e.id == timerId)
                    return true;
            return false;
        };
        while (!ticked() && GetTickCount() < until) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
        }
    }

private:
    win32::Win32Dialog& Native() { return static_cast<win32::Win32UiDialog&>(*m_dialog).Native(); }

    // The child the system would give a click at `screen`: the topmost shown
    // one there that does not let the click through (a group box does).
    HWND HitTest(POINT screen) {
        for (HWND child = GetWindow(Native().Handle(), GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(child, &r);
            if (!IsWindowVisible(child) || !PtInRect(&r, screen))
                continue;
            if (SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) ==
                HTTRANSPARENT)
                continue;
            return child;
        }
        return nullptr;
    }

    ControlKind Kind(int id) const {
        for (const ControlTemplate& control : kContractDialog.controls)
            if (control.id == id)
                return control.kind;
        return ControlKind::Label;
    }

    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            m_shell.Dispatch(msg);
    }

    win32::Win32Shell m_shell;
    EventRecorder m_events;
    std::unique_ptr<IDialog> m_dialog;
};

class SeamContractOnWin32 : public testing::TestWithParam<std::size_t> {};

TEST_P(SeamContractOnWin32, Holds) {
    const ContractCase c = SeamContractCases().at(GetParam());
    Win32Rig rig;
    EXPECT_EQ(c.run(rig), "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SeamContractOnWin32,
                         testing::Range<std::size_t>(0, SeamContractCases().size()));

} // namespace
