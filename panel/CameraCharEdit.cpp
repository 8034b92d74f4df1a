#include "CameraCharEdit.h"

#include <vector>

#include "CameraParams.h"

namespace zr {
namespace {

constexpr unsigned int kBackspace = 8;

// The code page 932 bytes of a typed character. Only ASCII and the
// half-width katakana are single bytes; anything else stands for a
// double-byte character (the exact bytes do not matter to the filter).
std::vector<unsigned int> CameraBytes(char32_t c) {
    if (c < 0x80)
        return {static_cast<unsigned int>(c)};
    if (c >= 0xFF61 && c <= 0xFF9F)
        return {static_cast<unsigned int>(c - 0xFF61 + 0xA1)};
    return {0x81, 0x40};
}

} // namespace

bool CameraCharFilter::s_afterLeadByte = false;

CameraCharFilter::Verdict CameraCharFilter::Filter(unsigned int byte) {
    if (s_afterLeadByte) {
        s_afterLeadByte = false;
        return Verdict::Refuse;
    }
    if (IsLeadByte(byte)) {
        s_afterLeadByte = true;
        return Verdict::Drop;
    }
    if ((CCameraParams::IsCameraChar(byte) && byte != '~') || byte == kBackspace)
        return Verdict::Pass;
    return Verdict::Refuse;
}

bool CameraCharEdit::OnChar(char32_t c) {
    bool pass = true;
    for (unsigned int byte : CameraBytes(c)) {
        switch (CameraCharFilter::Filter(byte)) {
        case CameraCharFilter::Verdict::Pass:
            break;
        case CameraCharFilter::Verdict::Drop:
            pass = false;
            break;
        case CameraCharFilter::Verdict::Refuse:
            Refuse();
            return false;
        }
    }
    return pass;
}

void CameraCharEdit::Refuse() {
    const int answer = m_refusal ? m_refusal(m_id, kRefusedNotification) : 0;
    if (answer != -1 && m_beep)
        m_beep();
}

} // namespace zr
