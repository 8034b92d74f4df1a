#pragma once

#include <QScrollBar>
#include <functional>

namespace zr {

// A scroll bar of a dialog: a tab stop like every other control, stepped from
// the keyboard as a Windows scroll-bar control is (arrows a line, Page Up and
// Page Down a page, Home and End the ends), each key an action as a click on
// the bar would be. Styles draw no focus on a scroll bar, so it draws its own
// frame in the highlight colour while it has the focus.
//
// It knows the user's press on it (a mouse button on an arrow, the page area
// or the thumb, or an action key held on it), says when that press ends, and
// lets its owner end a press early.
class DialogScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

    // Runs once as a press ends: at its mouse button's or key's release, or,
    // for a press ended by CancelTracking, before the bar's next action that
    // is not that press's. A thumb's end is sliderReleased, not this.
    void SetReleaseHandler(std::function<void()> handler) { m_released = std::move(handler); }

    // True while a mouse button or an action key holds the bar: its actions
    // are that press's.
    bool IsHeld() const { return m_mouseHeld || m_keyHeld; }

    // Ends the press now: the auto-repeat stops, a thumb drag ends (its
    // sliderReleased comes with IsCancelling() true). The release handler
    // runs later, as said above.
    void CancelTracking();
    bool IsCancelling() const { return m_cancelling; }

    // An action comes that no held press made (a menu's, a program's): the
    // release still owed for a cancelled press runs first.
    void EndCancelledPress();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Released();

    std::function<void()> m_released;
    bool m_mouseHeld = false;
    bool m_thumbPress = false;
    bool m_keyHeld = false;
    bool m_releaseOwed = false;
    bool m_cancelling = false;
};

} // namespace zr
