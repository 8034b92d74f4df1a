#pragma once

#include <QRadioButton>

namespace zr {

// A radio button that answers a click anywhere on its rectangle, not only on
// its mark and caption: the dialog templates give radios a fixed box much
// wider than a short caption like "TG".
class WholeAreaRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace zr
