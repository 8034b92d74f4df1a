#include "SelectCommDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>

#include "CommPort.h"
#include "FileNamePrompt.h"
#include "SelectCommTemplate.h"

using namespace zr::ids::selectcomm;

namespace {
constexpr int kComPorts = 10;

// The thirteen buttons of the port group, by index: COM 1..COM10, then the board makers.
int PortButtonId(int index) { return index < kComPorts ? IDC_COM1 + index : IDC_EURESYS + (index - kComPorts); }
}  // namespace

CSelectCommDlg::CSelectCommDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(zr::kSelectCommTemplate.title));
    setFixedSize(m_controls.Build(this, zr::kSelectCommTemplate));

    for (int i = 0; i < kComPorts; ++i) {
        QAbstractButton* button = m_controls.Button(IDC_COM1 + i);
        button->setToolTip(QString::fromStdString(CCommPort::PortDevice(static_cast<unsigned>(i + 1))));
        connect(button, &QAbstractButton::clicked, this, &CSelectCommDlg::OnComPort);
    }
    connect(m_controls.Button(IDC_EURESYS), &QAbstractButton::clicked, this, &CSelectCommDlg::OnBoardMaker);
    connect(m_controls.Button(IDC_MATROX), &QAbstractButton::clicked, this, &CSelectCommDlg::OnBoardMaker);
    connect(m_controls.Button(IDC_OTHER_FACTORY), &QAbstractButton::clicked, this, &CSelectCommDlg::OnOtherFactory);
    connect(m_controls.Button(IDC_BROWSE), &QAbstractButton::clicked, this, &CSelectCommDlg::OnBrowse);
    connect(m_controls.Button(IDC_OPEN), &QAbstractButton::clicked, this, &CSelectCommDlg::OnOK);
    connect(m_controls.Button(IDC_CANCEL), &QAbstractButton::clicked, this, &CSelectCommDlg::OnCancel);

    FieldsToControls();
}

void CSelectCommDlg::FieldsToControls() {
    if (m_nPortSel >= 0 && m_nPortSel < kPortButtons)
        m_controls.SetChecked(PortButtonId(m_nPortSel), true);
    m_controls.SetChecked(m_nBaudSel == 1 ? IDC_BAUD_115200 : IDC_BAUD_9600, true);
    m_controls.SetText(IDC_DLL_PATH, m_strDllPath);
}

void CSelectCommDlg::ControlsToFields() {
    m_nPortSel = -1;
    for (int i = 0; i < kPortButtons; ++i)
        if (m_controls.IsChecked(PortButtonId(i)))
            m_nPortSel = i;
    m_nBaudSel = m_controls.IsChecked(IDC_BAUD_9600) ? 0 : m_controls.IsChecked(IDC_BAUD_115200) ? 1 : -1;
    m_strDllPath = m_controls.Text(IDC_DLL_PATH);
}

void CSelectCommDlg::EnableBaud(bool enable) {
    for (int id : {IDC_BAUD_9600, IDC_BAUD_115200, IDC_BAUD_BOX})
        m_controls.Enable(id, enable);
}

void CSelectCommDlg::EnableLibraryPath(bool enable) {
    for (int id : {IDC_DLL_PATH, IDC_DLL_LABEL, IDC_BROWSE})
        m_controls.Enable(id, enable);
}

void CSelectCommDlg::OnComPort() {
    EnableBaud(true);
    EnableLibraryPath(false);
    m_nCommType = 0;
}

void CSelectCommDlg::OnBoardMaker() {
    EnableBaud(false);
    EnableLibraryPath(false);
    m_nCommType = 1;
}

void CSelectCommDlg::OnOtherFactory() {
    EnableBaud(false);
    EnableLibraryPath(true);
    m_nCommType = 1;
}

// The dialog's fields are brought up to date from the controls first, so the
// buttons keep showing the choice the user made before browsing.
void CSelectCommDlg::OnBrowse() {
    if (m_bBrowsing)
        return;
    m_bBrowsing = true;
    zr::FileNameRequest request;
    request.mode = zr::FileDialogMode::Open;
    request.title = QStringLiteral("OPEN DLL FILE");
    request.filters = QStringLiteral("shared library (*.so);;all file (*.*)");
    request.defaultSuffix = QStringLiteral("so");
    const QString chosen = zr::PromptFileName(request);
    ControlsToFields();
    if (!chosen.isEmpty())
        m_strDllPath = QFileInfo(chosen).absoluteFilePath();
    m_bBrowsing = false;
    FieldsToControls();
}

void CSelectCommDlg::OnOK() {
    m_bOpen = true;
    ControlsToFields();
    accept();
}

void CSelectCommDlg::OnCancel() {
    m_bOpen = false;
    QDialog::reject();
}

// Enter presses the focused push button; anywhere else it is OPEN.
void CSelectCommDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && !button->isCheckable())
            button->click();
        else
            OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}
