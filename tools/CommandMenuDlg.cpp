/*
 * A modeless register editor. Create builds the dialog, sends the opening command, checks the
 * default radios and fills the rows; later clicks refresh the rows when the area or page changes,
 * or run one row or all rows. Each row's exchange first checks the address and data texts and the
 * channel, builds a command from the checked mode and area, and sends it to theCamera while input
 * to the shell is blocked; a read puts the reply into the row's data field. The all-rows commands
 * run the same per-row routines under a long operation, with progress and stop checks, and halt at
 * the first failed row.
 */
#include "CommandMenuDlg.h"

#include <cstdio>

#include "CameraData.h"
#include "CameraText.h"
#include "CommandMenuTemplate.h"
#include "StringIds.h"
#include "StringTable.h"
#include "UserInterface.h"

using namespace zr::ids;
using zr::tools::RegisterArea;
using zr::tools::RegisterMode;
namespace ui = zr::ui;

namespace {

// ReadRowChecked shows the first dataDigits bytes of this buffer, so every area's dataDigits has
// to fit within it.
constexpr int kReplyBufferSize = 28;

// The two messages of the editor (captions and messages of this window are Japanese).
constexpr const char* kInvalidAddress = "アドレスの入力が不正です。";
constexpr const char* kInvalidData = "データの入力が不正です。";

// Any id other than the three listed maps to TG, the area Create checks by default.
RegisterArea AreaOfRadio(int id) {
    switch (id) {
    case IDC_AREA_COMMON:
        return RegisterArea::Common;
    case IDC_AREA_CMOS:
        return RegisterArea::Cmos;
    case IDC_AREA_INFO:
        return RegisterArea::Info;
    default:
        return RegisterArea::TG;
    }
}

bool IsAreaRadio(int id) {
    return id == IDC_AREA_COMMON || id == IDC_AREA_TG || id == IDC_AREA_CMOS || id == IDC_AREA_INFO;
}
bool IsPageRadio(int id) {
    // Page radios have consecutive ids, so IDC_PAGE_FIRST + 2 is page 2.
    return id >= IDC_PAGE_FIRST && id < IDC_PAGE_FIRST + IDC_PAGE_COUNT;
}
bool IsRowWrite(int id) {
    return id >= IDC_ROW_WRITE_FIRST && id < IDC_ROW_WRITE_FIRST + ROW_COUNT;
}
bool IsRowRead(int id) {
    return id >= IDC_ROW_READ_FIRST && id < IDC_ROW_READ_FIRST + ROW_COUNT;
}

} // namespace

CCommandMenuDlg::CCommandMenuDlg(ui::IShell& shell, std::function<bool()> checkChannel)
    : m_shell(shell), m_checkChannel(std::move(checkChannel)) {}

CCommandMenuDlg::~CCommandMenuDlg() = default;

bool CCommandMenuDlg::Create() {
    // A second Create leaves the existing dialog alone and returns false.
    if (m_pDialog)
        return false;
    m_pDialog = m_shell.CreateDialog(zr::kCommandMenuTemplate, ui::DialogRole::Modeless, *this);
    m_pDialog->SetTitle(zr::kCommandMenuTemplate.title);

    // The camera only lets the registers be changed after the service enable code.
    if (SendCommand(OPENING_COMMAND) < 0)
        theCamera.ShowCommError();

    // The defaults are checked before RefreshRows, which reads the checked area and page.
    m_pDialog->Check(IDC_AREA_TG, true);
    m_pDialog->Check(IDC_PAGE_FIRST, true);
    m_pDialog->Check(IDC_MODE_FPGA, true);
    RefreshRows();
    return true;
}

void CCommandMenuDlg::ShowWindow(bool show) {
    if (m_pDialog)
        m_pDialog->ShowWindow(show);
}

bool CCommandMenuDlg::IsWindowVisible() const {
    return m_pDialog && m_pDialog->IsWindowVisible();
}

void CCommandMenuDlg::Activate() {
    if (m_pDialog)
        m_pDialog->Activate();
}

void CCommandMenuDlg::OnCommand(int id, ui::Notify notify) {
    if (notify != ui::Notify::Clicked)
        return;
    // Mode radios do nothing: the mode is read when a command is built.
    if (IsAreaRadio(id) || IsPageRadio(id))
        RefreshRows();
    else if (IsRowWrite(id))
        WriteRow(IDC_ROW_ADDRESS_FIRST + (id - IDC_ROW_WRITE_FIRST),
                 IDC_ROW_DATA_FIRST + (id - IDC_ROW_WRITE_FIRST));
    else if (IsRowRead(id))
        ReadRow(IDC_ROW_ADDRESS_FIRST + (id - IDC_ROW_READ_FIRST),
                IDC_ROW_DATA_FIRST + (id - IDC_ROW_READ_FIRST));
    else if (id == IDC_WRITE_ALL)
        WriteAllRows();
    else if (id == IDC_READ_ALL)
        ReadAllRows();
    else if (id == ui::kIdOk || id == ui::kIdCancel)
        m_pDialog->ShowWindow(false); // a modeless dialog ends by hiding
}

RegisterMode CCommandMenuDlg::CheckedMode() const {
    // Any answer but the EEPROM radio counts as FPGA.
    return m_pDialog->CheckedRadio(IDC_MODE_FPGA) == IDC_MODE_EEPROM ? RegisterMode::Eeprom
                                                                     : RegisterMode::Fpga;
}

RegisterArea CCommandMenuDlg::CheckedArea() const {
    return AreaOfRadio(m_pDialog->CheckedRadio(IDC_AREA_TG));
}

int CCommandMenuDlg::CheckedPage() const {
    const int id = m_pDialog->CheckedRadio(IDC_PAGE_FIRST);
    // An answer outside the page range is taken as page 0.
    return IsPageRadio(id) ? id - IDC_PAGE_FIRST : 0;
}

void CCommandMenuDlg::RefreshRows() {
    const zr::tools::RegisterAreaInfo& area = zr::tools::AreaInfo(CheckedArea());
    // Each page covers 0x20 addresses: page 1, row 5 is address 0x25, shown as "25". Rows past the
    // area's last prefilled address are blanked; text holds two hex digits and the terminator.
    const int base = 0x20 * CheckedPage();
    for (int r = 0; r < ROW_COUNT; ++r) {
        const int address = base + r;
        if (address <= area.lastPrefilled) {
            char text[3];
            std::snprintf(text, sizeof text, "%02X", address);
            m_pDialog->SetText(IDC_ROW_ADDRESS_FIRST + r, text);
            m_pDialog->SetText(IDC_ROW_DATA_FIRST + r, area.defaultData);
        } else {
            m_pDialog->SetText(IDC_ROW_ADDRESS_FIRST + r, "");
            m_pDialog->SetText(IDC_ROW_DATA_FIRST + r, "");
        }
    }
}

void CCommandMenuDlg::Complain(const char* utf8Text) {
    m_shell.ShowMessageBox({utf8Text, std::string(zr::LoadStringRes(IDS_APP_TITLE)),
                            zr::MessageIcon::Exclamation, ui::MessageButtons::Ok});
}

int CCommandMenuDlg::SendCommand(const std::string& text) {
    // The block lasts for the whole exchange and ends when the function returns.
    ui::ScopedInputBlock block(m_shell);
    return theCamera.SendCommand(text.c_str());
}

int CCommandMenuDlg::Transact(const std::string& text, char* reply) {
    ui::ScopedInputBlock block(m_shell);
    return theCamera.Transact(text.c_str(), reply);
}

// Checks run in order address, data, channel, then send; the first failure ends the row with
// false, and the text checks show a message.
bool CCommandMenuDlg::WriteRowChecked(int nAddressId, int nDataId) {
    const RegisterArea area = CheckedArea();
    const std::string address = m_pDialog->Text(nAddressId);
    const std::string data = m_pDialog->Text(nDataId);
    if (!zr::tools::IsValidAddressText(address)) {
        Complain(kInvalidAddress);
        return false;
    }
    if (!zr::tools::IsValidDataText(area, data)) {
        Complain(kInvalidData);
        return false;
    }
    if (!ChannelReady())
        return false;
    if (SendCommand(zr::tools::BuildWriteText(CheckedMode(), area, address, data)) < 0) {
        theCamera.ShowCommError();
        return false;
    }
    return true;
}

bool CCommandMenuDlg::ReadRowChecked(int nAddressId, int nDataId) {
    const RegisterArea area = CheckedArea();
    const std::string address = m_pDialog->Text(nAddressId);
    if (!zr::tools::IsValidAddressText(address)) {
        Complain(kInvalidAddress);
        return false;
    }
    if (!ChannelReady())
        return false;
    char reply[kReplyBufferSize] = {};
    if (Transact(zr::tools::BuildReadText(CheckedMode(), area, address), reply) < 0) {
        theCamera.ShowCommError();
        return false;
    }
    // The reply is cut to the area's data width and converted from the camera's bytes to UTF-8
    // before it is shown.
    const std::string shown(reply, static_cast<std::size_t>(zr::tools::AreaInfo(area).dataDigits));
    m_pDialog->SetText(nDataId, zr::CameraBytesToUtf8(shown));
    return true;
}

void CCommandMenuDlg::WriteRow(int nAddressId, int nDataId) {
    // The result is dropped here; only the all-rows loops use it to stop.
    WriteRowChecked(nAddressId, nDataId);
}

void CCommandMenuDlg::ReadRow(int nAddressId, int nDataId) {
    ReadRowChecked(nAddressId, nDataId);
}

// Each row is one step of the operation, reported before its exchange.
void CCommandMenuDlg::ReportRow(zr::ProgressActivity activity, int row) const {
    const std::string address = m_pDialog->Text(IDC_ROW_ADDRESS_FIRST + row);
    const std::string item = "Register " + address;
    const std::string text =
        (activity == zr::ProgressActivity::WritingRegisters ? "Writing " : "Reading ") +
        std::string("register ") + address + "...";
    // Steps count from 1 of ROW_COUNT: row 0 with address "05" reports "Writing register 05..." as
    // step 1.
    zr::ReportProgress({activity, text, item, -1, row + 1, ROW_COUNT});
}

// Cancel stops either before the next row; the rows done keep what they got.
void CCommandMenuDlg::WriteAllRows() {
    zr::LongOperation operation(kWritingRowsTitle);
    for (int r = 0; r < ROW_COUNT; ++r) {
        if (zr::StopRequested())
            return;
        ReportRow(zr::ProgressActivity::WritingRegisters, r);
        // A failed row ends the loop, so the rows after it are not sent.
        if (!WriteRowChecked(IDC_ROW_ADDRESS_FIRST + r, IDC_ROW_DATA_FIRST + r))
            return;
    }
}

void CCommandMenuDlg::ReadAllRows() {
    zr::LongOperation operation(kReadingRowsTitle);
    for (int r = 0; r < ROW_COUNT; ++r) {
        // The stop request is checked before each row, so a row already started finishes.
        if (zr::StopRequested())
            return;
        ReportRow(zr::ProgressActivity::ReadingRegisters, r);
        if (!ReadRowChecked(IDC_ROW_ADDRESS_FIRST + r, IDC_ROW_DATA_FIRST + r))
            return;
    }
}
