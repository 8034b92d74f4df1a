#include "CameraCharEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <vector>

#include "CameraParams.h"

namespace zr {
namespace {

constexpr unsigned int kBackspace = 8;

// The code page 932 bytes of a typed character. Only ASCII and the
// half-width katakana are single bytes; anything else stands for a
// double-byte character (the exact bytes do not matter to the filter).
std::vector<unsigned int> CameraBytes(QChar c) {
    char16_t u = c.unicode();
    if (u < 0x80)
        return {u};
    if (u >= 0xFF61 && u <= 0xFF9F)
        return {static_cast<unsigned int>(u - 0xFF61 + 0xA1)};
    return {0x81, 0x40};
}

}  // namespace

bool CameraCharFilter::s_bAfterLeadByte = false;

CameraCharFilter::Verdict CameraCharFilter::Filter(unsigned int byte) {
    if (s_bAfterLeadByte) {
        s_bAfterLeadByte = false;
        return Verdict::Refuse;
    }
    if (IsLeadByte(byte)) {
        s_bAfterLeadByte = true;
        return Verdict::Drop;
    }
    if ((CCameraParams::IsCameraChar(byte) && byte != '~') || byte == kBackspace)
        return Verdict::Pass;
    return Verdict::Refuse;
}

CCameraCharEdit::CCameraCharEdit(QWidget* parent) : QLineEdit(parent) {}

void CCameraCharEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Navigation keys carry no text, and control characters other than
    // backspace come from shortcuts (copy, paste, select all): not typed.
    if (text.isEmpty() || (text[0].unicode() < 0x20 && text[0].unicode() != kBackspace) || text[0].unicode() == 0x7F) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    bool pass = true;
    for (QChar c : text) {
        for (unsigned int byte : CameraBytes(c)) {
            switch (CameraCharFilter::Filter(byte)) {
            case CameraCharFilter::Verdict::Pass: break;
            case CameraCharFilter::Verdict::Drop: pass = false; break;
            case CameraCharFilter::Verdict::Refuse: Refuse(); event->accept(); return;
            }
        }
    }
    if (pass)
        QLineEdit::keyPressEvent(event);
    else
        event->accept();
}

void CCameraCharEdit::Refuse() {
    int answer = m_refusal ? m_refusal(m_nId, kRefusedNotification) : 0;
    if (answer != -1)
        QApplication::beep();
}

}  // namespace zr
