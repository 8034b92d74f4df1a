#include "ManualCmdDlg.h"

#include <QAbstractButton>
#include <QPushButton>

#include "CameraData.h"
#include "CameraText.h"
#include "ManualCmdTemplate.h"

using namespace zr::ids;

namespace {
constexpr int kReplyBufferSize = 28;
}  // namespace

CManualCmdDlg::CManualCmdDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(zr::kManualCmdTemplate.title));
    setModal(true);
    setFixedSize(m_controls.Build(this, zr::kManualCmdTemplate));
    // A focused Send or Read takes Enter itself; anywhere else Enter reaches "Exit".
    for (int id : {IDC_MANUAL_SEND, IDC_MANUAL_READ})
        static_cast<QPushButton*>(m_controls.Button(id))->setAutoDefault(true);

    connect(m_controls.Button(IDC_MANUAL_SEND), &QAbstractButton::clicked, this, &CManualCmdDlg::OnSend);
    connect(m_controls.Button(IDC_MANUAL_READ), &QAbstractButton::clicked, this, &CManualCmdDlg::OnRead);
    connect(m_controls.Button(IDC_MANUAL_EXIT), &QAbstractButton::clicked, this, &QDialog::accept);
}

void CManualCmdDlg::OnSend() {
    m_controls.SetText(IDC_MANUAL_RECEIVED, {});
    const std::string text = zr::Utf8ToCameraBytes(m_controls.Text(IDC_MANUAL_TRANSMIT).toStdString());
    if (theCamera.SendCommand(text.c_str()) < 0)
        theCamera.ShowCommError();
}

void CManualCmdDlg::OnRead() {
    m_controls.SetText(IDC_MANUAL_RECEIVED, {});
    const std::string text = zr::Utf8ToCameraBytes(m_controls.Text(IDC_MANUAL_TRANSMIT).toStdString());
    char reply[kReplyBufferSize] = {};
    if (theCamera.Transact(text.c_str(), reply) < 0) {
        theCamera.ShowCommError();
        return;
    }
    m_controls.SetText(IDC_MANUAL_RECEIVED, QString::fromStdString(zr::CameraBytesToUtf8(reply)));
}
