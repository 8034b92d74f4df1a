/*
 * Lays two auto-repeating arrow buttons over the whole widget and turns their clicks into
 * stepRequested(+1) or (-1). The range is only stored, for the owner to read.
 */
#include "UpDownControl.h"

#include <QToolButton>

namespace zr {

UpDownControl::UpDownControl(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { emit stepRequested(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { emit stepRequested(-1); });
}

void UpDownControl::SetRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

void UpDownControl::resizeEvent(QResizeEvent*) {
    // An odd height gives the extra row to the down button: a height of 21 gives the up arrow 10
    // rows and the down arrow 11.
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

} // namespace zr
