#include "SelectCommDlg.h"

#include "BoardPortsDlg.h"
#include "CommPort.h"
#include "PortsDlg.h"
#include "RecentFileList.h"
#include "SelectCommTemplate.h"
#include "SerialLine.h"
#include "platform/Conventions.h"

using namespace zr::ids::selectcomm;

namespace {
constexpr int kComPorts = 10;

// The thirteen buttons of the port group, by index: COM 1..COM10, then the board makers.
int PortButtonId(int index) {
    return index < kComPorts ? IDC_COM1 + index : IDC_EURESYS + (index - kComPorts);
}

// The serial library behind a button of the board group: the two makers'
// by their file names, Other Factory's as typed or browsed.
std::string LibraryOf(int portSel, const std::string& otherPath) {
    if (portSel == CSelectCommDlg::kEuresys)
        return zr::FindCameraLinkLibrary(zr::DynamicLibrary::FileName("clseremc"));
    if (portSel == CSelectCommDlg::kMatrox)
        return zr::FindCameraLinkLibrary(zr::DynamicLibrary::FileName("clsermtx"));
    return zr::FindCameraLinkLibrary(otherPath);
}

int PortIndexOf(int buttonId) {
    if (buttonId >= IDC_COM1 && buttonId <= IDC_COM10)
        return buttonId - IDC_COM1;
    if (buttonId >= IDC_EURESYS && buttonId <= IDC_OTHER_FACTORY)
        return kComPorts + (buttonId - IDC_EURESYS);
    return -1;
}
} // namespace

int CSelectCommDlg::DoModal() {
    std::unique_ptr<zr::ui::IDialog> dialog =
        m_shell.CreateDialog(zr::kSelectCommTemplate, zr::ui::DialogRole::Modal, *this);
    m_pDialog = dialog.get();
    OnInitDialog();
    const int result = dialog->RunModal();
    m_pDialog = nullptr;
    return result;
}

// Each COM button names the device it opens; the label after the path names
// this platform's library extension.
void CSelectCommDlg::OnInitDialog() {
    m_pDialog->SetText(IDC_DLL_LABEL, zr::DynamicLibrary::FileName(""));
    for (int i = 0; i < kComPorts; ++i)
        ShowPortDevice(i + 1);
    FieldsToControls();
    if (m_nPortSel == kOtherFactory)
        OnOtherFactory();
    else if (m_nPortSel == kEuresys || m_nPortSel == kMatrox)
        OnBoardMaker();
    OnLibraryChanged();
}

std::string CSelectCommDlg::ChosenLibrary() const {
    return LibraryOf(m_nPortSel, m_strDllPath);
}

std::string CSelectCommDlg::LibraryKey(const std::string& path) {
    std::string key;
    for (char c : path) {
        if (c == '%')
            key += "%25";
        else if (c == '/')
            key += "%2F";
        else if (c == '\\')
            key += "%5C";
        else
            key += c;
    }
    return key;
}

// A library chosen anew brings back the port kept for it, else the first.
void CSelectCommDlg::OnLibraryChanged() {
    const int portSel = PortIndexOf(m_pDialog->CheckedRadio(IDC_COM1));
    if (portSel >= kEuresys) {
        const std::string library = LibraryOf(portSel, m_pDialog->Text(IDC_DLL_PATH));
        if (library != m_strPortLibrary) {
            m_strPortLibrary = library;
            m_nSerialIndex =
                m_shell.Settings().GetInt(kPortsGroup, LibraryKey(library)).value_or(0);
        }
    }
    ShowBoardPort();
}

// The port is shown while a board's library is chosen.
void CSelectCommDlg::ShowBoardPort() {
    const bool board = PortIndexOf(m_pDialog->CheckedRadio(IDC_COM1)) >= kEuresys;
    m_pDialog->SetText(IDC_BOARD_PORT, board ? "Port " + std::to_string(m_nSerialIndex) : "");
}

void CSelectCommDlg::ShowPortDevice(int port) {
    m_pDialog->SetToolTip(IDC_COM1 + port - 1, CCommPort::PortDevice(static_cast<unsigned>(port)));
}

void CSelectCommDlg::PresetLibrary(const std::string& path) {
    m_nPortSel = kOtherFactory;
    m_nCommType = 1;
    m_strDllPath = path;
}

void CSelectCommDlg::PresetChoice(int nPortSel, int nBaudSel, const std::string& dllPath) {
    m_nPortSel = nPortSel;
    m_nBaudSel = nBaudSel;
    m_nCommType = nPortSel >= kEuresys ? 1 : 0;
    m_strDllPath = dllPath;
}

void CSelectCommDlg::FieldsToControls() {
    if (m_nPortSel >= 0 && m_nPortSel < kPortButtons)
        m_pDialog->Check(PortButtonId(m_nPortSel), true);
    m_pDialog->Check(m_nBaudSel == 1 ? IDC_BAUD_115200 : IDC_BAUD_9600, true);
    m_pDialog->SetText(IDC_DLL_PATH, m_strDllPath);
}

void CSelectCommDlg::ControlsToFields() {
    m_nPortSel = PortIndexOf(m_pDialog->CheckedRadio(IDC_COM1));
    const int baud = m_pDialog->CheckedRadio(IDC_BAUD_9600);
    m_nBaudSel = baud == IDC_BAUD_9600 ? 0 : baud == IDC_BAUD_115200 ? 1 : -1;
    m_strDllPath = m_pDialog->Text(IDC_DLL_PATH);
}

void CSelectCommDlg::OnCommand(int id, zr::ui::Notify notify) {
    if (m_pDialog && id == IDC_DLL_PATH && notify == zr::ui::Notify::Changed)
        OnLibraryChanged();
    if (!m_pDialog || notify != zr::ui::Notify::Clicked)
        return;
    if (id >= IDC_COM1 && id <= IDC_COM10)
        OnComPort();
    else if (id == IDC_EURESYS || id == IDC_MATROX)
        OnBoardMaker();
    else if (id == IDC_OTHER_FACTORY)
        OnOtherFactory();
    else if (id == IDC_BROWSE)
        OnBrowse();
    else if (id == IDC_PORTS)
        OnPorts();
    else if (id == IDC_BOARD_PORTS)
        OnBoardPorts();
    else if (id == IDC_OPEN || id == zr::ui::kIdOk)
        OnOK();
    else if (id == IDC_CANCEL || id == zr::ui::kIdCancel)
        OnCancel();
}

void CSelectCommDlg::EnableSerialSettings(bool enable) {
    for (int id : {IDC_BAUD_9600, IDC_BAUD_115200, IDC_BAUD_BOX, IDC_PORTS})
        m_pDialog->Enable(id, enable);
}

void CSelectCommDlg::EnableLibraryPath(bool enable) {
    for (int id : {IDC_DLL_PATH, IDC_DLL_LABEL, IDC_BROWSE})
        m_pDialog->Enable(id, enable);
}

void CSelectCommDlg::OnComPort() {
    EnableSerialSettings(true);
    EnableLibraryPath(false);
    m_nCommType = 0;
    ShowBoardPort();
}

void CSelectCommDlg::OnBoardMaker() {
    EnableSerialSettings(false);
    EnableLibraryPath(false);
    m_nCommType = 1;
    OnLibraryChanged();
}

void CSelectCommDlg::OnOtherFactory() {
    EnableSerialSettings(false);
    EnableLibraryPath(true);
    m_nCommType = 1;
    OnLibraryChanged();
}

// The dialog's fields are brought up to date from the controls first, so the
// buttons keep showing the choice the user made before browsing.
void CSelectCommDlg::OnBrowse() {
    if (m_bBrowsing)
        return;
    m_bBrowsing = true;
    zr::ui::FilePromptRequest request;
    request.mode = zr::ui::FilePromptMode::Open;
    request.title = "OPEN DLL FILE";
    const zr::platform::LibraryFileTypes types = zr::platform::LibraryFiles();
    request.filters = {{types.libraryName, types.libraryPattern},
                       {types.allName, types.allPattern}};
    request.defaultExtension = types.extension;
    request.ownedByMainWindow = false;
    const std::string chosen = m_shell.PromptFileName(request);
    ControlsToFields();
    if (!chosen.empty())
        m_strDllPath = zr::AbsolutePath(chosen);
    m_bBrowsing = false;
    FieldsToControls();
    OnLibraryChanged();
}

// The port chosen fills in its library under Other Factory, and is kept for
// that library.
void CSelectCommDlg::OnBoardPorts() {
    ControlsToFields();
    const std::string current = m_nPortSel >= kEuresys ? ChosenLibrary() : std::string();
    CBoardPortsDlg ports(m_shell, current, m_nSerialIndex, m_listBoardPorts);
    if (!ports.DoModal())
        return;
    m_nPortSel = kOtherFactory;
    m_strDllPath = ports.m_chosen.library;
    m_nSerialIndex = ports.m_chosen.port;
    m_strPortLibrary = m_strDllPath;
    m_shell.Settings().WriteInt(kPortsGroup, LibraryKey(m_strDllPath), m_nSerialIndex);
    FieldsToControls();
    OnOtherFactory();
}

// The checked COM button's device, chosen from the devices present or typed
// in, is kept in "Ports/COMn" and opened from now on; an empty choice gives
// the button its own device back. The buttons stay as they were.
void CSelectCommDlg::OnPorts() {
    const int checked = m_pDialog->CheckedRadio(IDC_COM1);
    if (checked < IDC_COM1 || checked > IDC_COM10)
        return;
    const int port = checked - IDC_COM1 + 1;
    const auto n = static_cast<unsigned>(port);
    CPortsDlg ports(m_shell, port, CCommPort::PortDevice(n), m_listPorts);
    if (!ports.DoModal())
        return;
    const std::string key = "COM" + std::to_string(port);
    if (ports.m_strDevice.empty()) {
        m_shell.Settings().Remove("Ports", key);
        CCommPort::SetPortDevice(n, zr::SerialLine::DefaultDevice(n));
    } else {
        m_shell.Settings().WriteString("Ports", key, ports.m_strDevice);
        CCommPort::SetPortDevice(n, ports.m_strDevice);
    }
    ShowPortDevice(port);
}

void CSelectCommDlg::OnOK() {
    m_bOpen = true;
    OnLibraryChanged();
    ControlsToFields();
    m_pDialog->EndDialog(zr::ui::kIdOk);
}

void CSelectCommDlg::OnCancel() {
    m_bOpen = false;
    m_pDialog->EndDialog(zr::ui::kIdCancel);
}
