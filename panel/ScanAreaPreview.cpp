#include "ScanAreaPreview.h"

#include <QPainter>

namespace zr {

const QColor ScanAreaPreview::kWindowColour{150, 200, 190};

ScanAreaPreview::ScanAreaPreview(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted below
}

void ScanAreaPreview::SetStateSource(StateSource source) {
    m_source = std::move(source);
    update();
}

void ScanAreaPreview::paintEvent(QPaintEvent*) {
    State state = m_source ? m_source() : State{};
    PreviewRect r = ScanAreaPreviewRect(width(), height(), state.mode, state.bars);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(QRect(r.x, r.y, r.width, r.height), kWindowColour);
}

}  // namespace zr
