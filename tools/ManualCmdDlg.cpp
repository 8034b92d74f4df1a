/*
 * Runs the modal Manual Command dialog. DoModal builds the window, and the Send and Read clicks
 * pass the typed text, converted to camera bytes, to theCamera while user input is blocked. A
 * failed exchange shows the camera's communication error. The window object exists only while
 * DoModal runs, so the click handlers rely on m_pDialog being set then.
 */
#include "ManualCmdDlg.h"

#include "CameraData.h"
#include "CameraText.h"
#include "ManualCmdTemplate.h"

using namespace zr::ids;
namespace ui = zr::ui;

namespace {
constexpr int kReplyBufferSize = 28;
} // namespace

CManualCmdDlg::CManualCmdDlg(ui::IShell& shell, std::function<bool()> checkChannel)
    : m_shell(shell), m_checkChannel(std::move(checkChannel)) {}

CManualCmdDlg::~CManualCmdDlg() = default;

int CManualCmdDlg::DoModal() {
    m_pDialog = m_shell.CreateDialog(zr::kManualCmdTemplate, ui::DialogRole::Modal, *this);
    m_pDialog->SetTitle(zr::kManualCmdTemplate.title);
    const int result = m_pDialog->RunModal();
    // Releasing the window once the modal loop returns makes Dialog() null between runs.
    m_pDialog.reset();
    return result;
}

void CManualCmdDlg::OnCommand(int id, ui::Notify notify) {
    if (notify != ui::Notify::Clicked)
        return;
    switch (id) {
    case IDC_MANUAL_SEND:
        OnSend();
        break;
    case IDC_MANUAL_READ:
        OnRead();
        break;
    case ui::kIdOk: // "Exit" is the dialog's OK identity
    case ui::kIdCancel:
        m_pDialog->EndDialog(id);
        break;
    default:
        break;
    }
}

std::string CManualCmdDlg::TransmissionBytes() const {
    return zr::Utf8ToCameraBytes(m_pDialog->Text(IDC_MANUAL_TRANSMIT));
}

void CManualCmdDlg::OnSend() {
    // Clearing the received field first means a refused channel or a failed send leaves it empty
    // instead of showing an older reply.
    m_pDialog->SetText(IDC_MANUAL_RECEIVED, "");
    if (!ChannelReady())
        return;
    const std::string text = TransmissionBytes();
    const int result = [&] {
        // The block lasts only for this lambda's scope, so input is blocked during the exchange
        // itself; any error box below appears after it ends.
        ui::ScopedInputBlock block(m_shell);
        return theCamera.SendCommand(text.c_str());
    }();
    if (result < 0)
        theCamera.ShowCommError();
}

void CManualCmdDlg::OnRead() {
    m_pDialog->SetText(IDC_MANUAL_RECEIVED, "");
    if (!ChannelReady())
        return;
    const std::string text = TransmissionBytes();
    // Zero-filled before each read, so bytes Transact leaves unwritten read as zeros.
    char reply[kReplyBufferSize] = {};
    const int result = [&] {
        ui::ScopedInputBlock block(m_shell);
        return theCamera.Transact(text.c_str(), reply);
    }();
    if (result < 0) {
        theCamera.ShowCommError();
        return;
    }
    m_pDialog->SetText(IDC_MANUAL_RECEIVED, zr::CameraBytesToUtf8(reply));
}
