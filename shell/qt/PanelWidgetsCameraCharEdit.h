#pragma once

#include <QLineEdit>

#include "CameraCharEdit.h"

namespace zr::qt {

// A line edit that puts every typed character to the camera-character rule
// (panel/CameraCharEdit.h) before taking it.
class CameraCharLineEdit : public QLineEdit {
public:
    CameraCharLineEdit(zr::CCameraCharEdit& rule, QWidget* parent = nullptr)
        : QLineEdit(parent), m_rule(rule) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    zr::CCameraCharEdit& m_rule;
};

} // namespace zr::qt
