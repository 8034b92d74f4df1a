#include "ManualCmdDlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "CameraData.h"
#include "DialogUnits.h"
#include "ToolIds.h"
#include "UpperCaseValidator.h"

using namespace zr::ids;
using zr::tools::UpperCaseValidator;

namespace {
constexpr int kTemplateWidth = 212;
constexpr int kTemplateHeight = 111;
constexpr int kTemplateFontPoints = 8;
constexpr int kReplyBufferSize = 28;
}  // namespace

CManualCmdDlg::CManualCmdDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Manual Command"));
    setModal(true);
    BuildControls();
}

void CManualCmdDlg::BuildControls() {
    const QFont templateFont = zr::TemplateFont(kTemplateFontPoints);
    setFont(templateFont);
    const zr::DialogUnits du(templateFont);
    setFixedSize(du.X(kTemplateWidth), du.Y(kTemplateHeight));

    auto place = [&](QWidget* w, int id, int x, int y, int cx, int cy) {
        w->setGeometry(du.Rect(x, y, cx, cy));
        if (id != 0)
            m_controls.insert(id, w);
    };

    // Creation order is the tab order.
    place(new QLabel(QStringLiteral("Transmission Message"), this), 0, 7, 16, 77, 8);
    m_pTransmit = new QLineEdit(this);
    place(m_pTransmit, IDC_MANUAL_TRANSMIT, 7, 26, 110, 15);
    // The field does not scroll: what can be typed is what fits.
    m_pTransmit->setValidator(new UpperCaseValidator(m_pTransmit, UpperCaseValidator::Limit::FitToWidth));

    place(new QLabel(QStringLiteral("Received Message"), this), 0, 7, 51, 77, 8);
    m_pReceived = new QLineEdit(this);
    place(m_pReceived, IDC_MANUAL_RECEIVED, 7, 61, 110, 15);
    m_pReceived->setReadOnly(true);

    auto* send = new QPushButton(QStringLiteral("Send"), this);
    place(send, IDC_MANUAL_SEND, 155, 16, 50, 13);
    auto* read = new QPushButton(QStringLiteral("Read"), this);
    place(read, IDC_MANUAL_READ, 155, 36, 50, 13);
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    place(exit, IDC_MANUAL_EXIT, 155, 90, 50, 14);
    // Enter in an edit reaches the dialog's OK identity, which is "Exit".
    exit->setDefault(true);

    connect(send, &QPushButton::clicked, this, &CManualCmdDlg::OnSend);
    connect(read, &QPushButton::clicked, this, &CManualCmdDlg::OnRead);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
}

void CManualCmdDlg::OnSend() {
    m_pReceived->clear();
    const QByteArray text = m_pTransmit->text().toLatin1();
    if (theCamera.SendCommand(text.constData()) < 0)
        theCamera.ShowCommError();
}

void CManualCmdDlg::OnRead() {
    m_pReceived->clear();
    const QByteArray text = m_pTransmit->text().toLatin1();
    char reply[kReplyBufferSize] = {};
    if (theCamera.Transact(text.constData(), reply) < 0) {
        theCamera.ShowCommError();
        return;
    }
    m_pReceived->setText(QString::fromLatin1(reply));
}
