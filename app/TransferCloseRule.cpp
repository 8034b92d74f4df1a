/*
 * Counts nested transfers; a close request or a session-end query asked during one is held or
 * refused. A refused session end is reported to the listener once the outermost transfer ends.
 */
#include "TransferCloseRule.h"

namespace zr {

void TransferCloseRule::EndTransfer() {
    // An End without a Begin is ignored; only the outermost End goes on.
    if (m_depth == 0 || --m_depth > 0)
        return;
    if (m_sessionEndRefused) {
        m_sessionEndRefused = false;
        if (m_sessionEndAllowed)
            m_sessionEndAllowed();
    }
}

bool TransferCloseRule::MayCloseNow() {
    // An engineering tool's single exchange also holds the close back.
    if (!TransferRunning() && !(m_exchanging && m_exchanging()))
        return true;
    m_closeWaiting = true;
    return false;
}

bool TransferCloseRule::TakeWaitingClose() {
    if (!m_closeWaiting || TransferRunning() || (m_exchanging && m_exchanging()))
        return false;
    m_closeWaiting = false;
    return true;
}

std::string TransferCloseRule::QuerySessionEnd(bool mayRefuse) {
    if (!TransferRunning())
        return {};
    // With no refusal allowed, the transfer is stopped instead.
    if (!mayRefuse) {
        SessionEnds();
        return {};
    }
    m_sessionEndRefused = true;
    return kSessionBlockReason;
}

void TransferCloseRule::SessionEnds() {
    m_sessionEnding = true;
    if (TransferRunning() && m_stop)
        m_stop();
}

} // namespace zr
