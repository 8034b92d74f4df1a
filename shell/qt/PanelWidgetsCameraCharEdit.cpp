#include "PanelWidgetsCameraCharEdit.h"

#include <QKeyEvent>

namespace zr::qt {

void CameraCharLineEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    constexpr char16_t kBackspace = 8;
    // Navigation keys carry no text, and control characters other than
    // backspace come from shortcuts (copy, paste, select all): not typed.
    if (text.isEmpty() || (text[0].unicode() < 0x20 && text[0].unicode() != kBackspace) ||
        text[0].unicode() == 0x7F) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    for (char32_t c : text.toUcs4()) {
        if (!m_rule.OnChar(c)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace zr::qt
