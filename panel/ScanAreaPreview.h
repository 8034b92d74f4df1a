#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

#include "ScanAreaGeometry.h"

namespace zr {

// The small picture of the scan area: the full sensor in black, the read-out
// window filled in colour. It keeps nothing: each paint asks the panel for
// the checked mode and the four bar positions, so the picture always shows
// the controls as they stand and survives any repaint.
class ScanAreaPreview : public QWidget {
    Q_OBJECT
public:
    struct State {
        ScanAreaMode mode = ScanAreaMode::Full;
        ScanAreaBars bars;
    };
    using StateSource = std::function<State()>;

    static const QColor kWindowColour;  // red 150, green 200, blue 190

    explicit ScanAreaPreview(QWidget* parent = nullptr);

    void SetStateSource(StateSource source);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StateSource m_source;
};

}  // namespace zr
