#include "CommandMenuDlg.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <cstdio>

#include "CameraData.h"
#include "CameraText.h"
#include "CommandMenuTemplate.h"
#include "MessageBox.h"

using namespace zr::ids;
using zr::tools::RegisterArea;
using zr::tools::RegisterMode;

namespace {

constexpr int kReplyBufferSize = 28;

// The two messages of the editor (captions and messages of this window are Japanese).
constexpr const char* kInvalidAddress = "アドレスの入力が不正です。";
constexpr const char* kInvalidData = "データの入力が不正です。";

constexpr int kAreaRadios[] = {IDC_AREA_COMMON, IDC_AREA_TG, IDC_AREA_CMOS, IDC_AREA_INFO};

RegisterArea AreaOfRadio(int id) {
    switch (id) {
    case IDC_AREA_COMMON: return RegisterArea::Common;
    case IDC_AREA_CMOS: return RegisterArea::Cmos;
    case IDC_AREA_INFO: return RegisterArea::Info;
    default: return RegisterArea::TG;
    }
}

}  // namespace

CCommandMenuDlg::CCommandMenuDlg(QWidget* parent) : QDialog(parent) {}

bool CCommandMenuDlg::Create() {
    if (m_bCreated)
        return false;
    m_bCreated = true;
    setWindowTitle(QString::fromUtf8(zr::kCommandMenuTemplate.title));
    setFixedSize(m_controls.Build(this, zr::kCommandMenuTemplate));
    ConnectControls();

    // The camera only lets the registers be changed after the service enable code.
    if (theCamera.SendCommand(OPENING_COMMAND) < 0)
        theCamera.ShowCommError();

    m_controls.SetChecked(IDC_AREA_TG, true);
    m_controls.SetChecked(IDC_PAGE_FIRST, true);
    m_controls.SetChecked(IDC_MODE_FPGA, true);
    RefreshRows();
    return true;
}

void CCommandMenuDlg::ConnectControls() {
    // A focused push button takes Enter itself (see keyPressEvent).
    for (int id : m_controls.Ids())
        if (auto* button = qobject_cast<QPushButton*>(m_controls.Control(id)))
            button->setAutoDefault(true);
    auto onClick = [this](int id, auto handler) {
        connect(m_controls.Button(id), &QAbstractButton::clicked, this, handler);
    };
    // Mode radios do nothing: the mode is read when a command is built.
    for (int id : kAreaRadios)
        onClick(id, [this] { RefreshRows(); });
    for (int k = 0; k < IDC_PAGE_COUNT; ++k)
        onClick(IDC_PAGE_FIRST + k, [this] { RefreshRows(); });
    onClick(IDC_WRITE_ALL, [this] { WriteAllRows(); });
    onClick(IDC_READ_ALL, [this] { ReadAllRows(); });
    for (int r = 0; r < ROW_COUNT; ++r) {
        onClick(IDC_ROW_WRITE_FIRST + r, [this, r] { WriteRow(IDC_ROW_ADDRESS_FIRST + r, IDC_ROW_DATA_FIRST + r); });
        onClick(IDC_ROW_READ_FIRST + r, [this, r] { ReadRow(IDC_ROW_ADDRESS_FIRST + r, IDC_ROW_DATA_FIRST + r); });
    }
}

std::string CCommandMenuDlg::TextOf(int id) const { return m_controls.Text(id).toStdString(); }

RegisterMode CCommandMenuDlg::CheckedMode() const {
    return m_controls.IsChecked(IDC_MODE_EEPROM) ? RegisterMode::Eeprom : RegisterMode::Fpga;
}

RegisterArea CCommandMenuDlg::CheckedArea() const {
    for (int id : kAreaRadios)
        if (m_controls.IsChecked(id))
            return AreaOfRadio(id);
    return RegisterArea::TG;
}

int CCommandMenuDlg::CheckedPage() const {
    for (int k = 0; k < IDC_PAGE_COUNT; ++k)
        if (m_controls.IsChecked(IDC_PAGE_FIRST + k))
            return k;
    return 0;
}

void CCommandMenuDlg::RefreshRows() {
    const zr::tools::RegisterAreaInfo& area = zr::tools::AreaInfo(CheckedArea());
    const int base = 0x20 * CheckedPage();
    for (int r = 0; r < ROW_COUNT; ++r) {
        const int address = base + r;
        if (address <= area.lastPrefilled) {
            char text[3];
            std::snprintf(text, sizeof text, "%02X", address);
            m_controls.SetText(IDC_ROW_ADDRESS_FIRST + r, QString::fromLatin1(text));
            m_controls.SetText(IDC_ROW_DATA_FIRST + r, QString::fromLatin1(area.defaultData));
        } else {
            m_controls.SetText(IDC_ROW_ADDRESS_FIRST + r, {});
            m_controls.SetText(IDC_ROW_DATA_FIRST + r, {});
        }
    }
}

void CCommandMenuDlg::Complain(const char* utf8Text) {
    zr::ShowMessageBox(QString::fromUtf8(utf8Text), zr::AppTitle(), zr::MessageIcon::Exclamation, this);
}

bool CCommandMenuDlg::WriteRowChecked(int nAddressId, int nDataId) {
    const RegisterArea area = CheckedArea();
    const std::string address = TextOf(nAddressId);
    const std::string data = TextOf(nDataId);
    if (!zr::tools::IsValidAddressText(address)) {
        Complain(kInvalidAddress);
        return false;
    }
    if (!zr::tools::IsValidDataText(area, data)) {
        Complain(kInvalidData);
        return false;
    }
    const std::string text = zr::tools::BuildWriteText(CheckedMode(), area, address, data);
    if (theCamera.SendCommand(text.c_str()) < 0) {
        theCamera.ShowCommError();
        return false;
    }
    return true;
}

bool CCommandMenuDlg::ReadRowChecked(int nAddressId, int nDataId) {
    const RegisterArea area = CheckedArea();
    const std::string address = TextOf(nAddressId);
    if (!zr::tools::IsValidAddressText(address)) {
        Complain(kInvalidAddress);
        return false;
    }
    const std::string text = zr::tools::BuildReadText(CheckedMode(), area, address);
    char reply[kReplyBufferSize] = {};
    if (theCamera.Transact(text.c_str(), reply) < 0) {
        theCamera.ShowCommError();
        return false;
    }
    const std::string shown(reply, static_cast<std::size_t>(zr::tools::AreaInfo(area).dataDigits));
    m_controls.SetText(nDataId, QString::fromStdString(zr::CameraBytesToUtf8(shown)));
    return true;
}

void CCommandMenuDlg::WriteRow(int nAddressId, int nDataId) { WriteRowChecked(nAddressId, nDataId); }

void CCommandMenuDlg::ReadRow(int nAddressId, int nDataId) { ReadRowChecked(nAddressId, nDataId); }

void CCommandMenuDlg::WriteAllRows() {
    for (int r = 0; r < ROW_COUNT; ++r)
        if (!WriteRowChecked(IDC_ROW_ADDRESS_FIRST + r, IDC_ROW_DATA_FIRST + r))
            return;
}

void CCommandMenuDlg::ReadAllRows() {
    for (int r = 0; r < ROW_COUNT; ++r)
        if (!ReadRowChecked(IDC_ROW_ADDRESS_FIRST + r, IDC_ROW_DATA_FIRST + r))
            return;
}

void CCommandMenuDlg::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere but on a push button ends the dialog, which for this
    // modeless window means hiding it; on a push button it presses the button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
