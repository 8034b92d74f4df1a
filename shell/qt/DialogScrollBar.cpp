#include "DialogScrollBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <optional>

namespace zr {
namespace {

std::optional<QAbstractSlider::SliderAction> ActionOf(const QKeyEvent& event) {
    if (event.modifiers() & ~Qt::KeypadModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp:
        return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown:
        return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home:
        return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
        return QAbstractSlider::SliderToMaximum;
    default:
        return std::nullopt;
    }
}

bool Tracks(Qt::MouseButton button) {
    return button == Qt::LeftButton || button == Qt::MiddleButton;
}

} // namespace

void DialogScrollBar::CancelTracking() {
    m_releaseOwed = true;
    if (m_mouseHeld) {
        // The bar's own end of a press: its repeat timer stops, the pressed
        // arrow is drawn up again, a dragged thumb is let go.
        m_cancelling = true;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(rect().center()),
                            mapToGlobal(QPointF(rect().center())), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QScrollBar::mouseReleaseEvent(&release);
        m_cancelling = false;
        m_mouseHeld = false;
    }
    setRepeatAction(SliderNoAction);
}

void DialogScrollBar::EndCancelledPress() {
    if (m_releaseOwed)
        Released();
}

void DialogScrollBar::Released() {
    m_releaseOwed = false;
    if (m_released)
        m_released();
}

// A mouse press is a new press, also after a key whose release went elsewhere.
void DialogScrollBar::mousePressEvent(QMouseEvent* event) {
    if (Tracks(event->button())) {
        EndCancelledPress();
        m_keyHeld = false;
        m_mouseHeld = true;
    }
    QScrollBar::mousePressEvent(event);
    m_thumbPress = isSliderDown();
}

// The bar sees the release of the press it had: of a cancelled one too.
void DialogScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    if (!Tracks(event->button()))
        return;
    if (!m_mouseHeld) {
        EndCancelledPress();
        return;
    }
    m_mouseHeld = false;
    if (m_thumbPress)
        m_releaseOwed = false;
    else
        Released();
}

// A held key repeats its action; its release ends the press. A repeat of a
// key whose press was cancelled is still that press.
void DialogScrollBar::keyPressEvent(QKeyEvent* event) {
    const std::optional<SliderAction> action = ActionOf(*event);
    if (!action) {
        QScrollBar::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat() || !m_keyHeld) {
        EndCancelledPress();
        m_keyHeld = true;
    }
    triggerAction(*action);
    event->accept();
}

void DialogScrollBar::keyReleaseEvent(QKeyEvent* event) {
    if (!ActionOf(*event) || event->isAutoRepeat() || !m_keyHeld) {
        QScrollBar::keyReleaseEvent(event);
        return;
    }
    m_keyHeld = false;
    Released();
    event->accept();
}

void DialogScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

} // namespace zr
