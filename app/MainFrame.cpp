/*
 * Builds and drives the main window through the shell's frame. At construction it sizes the window
 * to the control-panel form, sets the caption and the channel pane, and strips the developer items
 * when that mode is off. OnUpdateComPort rebuilds the channel pane from the global camera's state
 * and writes it only when it changes. Frame events go to the command dispatcher or to the handlers
 * the caller installs, and any of those handlers may be unset.
 */
#include "MainFrame.h"

#include <algorithm>

#include "CameraData.h"
#include "Channel.h"
#include "CommandIds.h"
#include "PanelTemplate.h"
#include "PortList.h"
#include "RecentFileList.h"
#include "StringIds.h"
#include "StringTable.h"

using namespace zr::ids;

namespace {

constexpr int kInterfaceSeparatorPosition = 2;

// The status-bar prompt of a command: its string's first line.
std::string PromptOf(int id) {
    const std::string_view text = zr::LoadStringRes(id);
    // A text without a newline is taken whole, because find then returns npos.
    return std::string(text.substr(0, text.find('\n')));
}

// A length at 96 DPI at `dpi`, rounded to the nearest pixel.
int AtDpi(int length, int dpi) {
    // Adding 48 rounds half up. For example, 660 at 144 DPI gives (95040+48)/96 = 990.
    return (length * dpi + 48) / 96;
}

// The standard length while `needed` fits in it; else `needed`, up to the
// work area (never below the standard length).
int Grown(int standard, int needed, int workArea) {
    // With standard 990 and needed 1100, a work area of 1050 gives 1050; a work area of 900 keeps
    // 990.
    return needed <= standard ? standard : std::max(standard, std::min(needed, workArea));
}

// The GAIN box, the lowest control the panel always shows.
zr::ui::SurfaceRect GainBox() {
    const zr::DialogTemplate& form = zr::kPanelTemplate;
    const auto gain = std::ranges::find(form.controls, static_cast<int>(panel::IDC_GAIN_BOX),
                                        &zr::ControlTemplate::id);
    // The box is in template units; FitToFormView converts it to pixels.
    return {gain->x, gain->y, gain->cx, gain->cy};
}

} // namespace

CMainFrame::Size CMainFrame::FittedSize(const zr::ui::FrameMetrics& metrics, int formRight,
                                        int formBottom) {
    // The width adds the frame's chrome to the form's right edge. The height also adds the status
    // bar, because the form sits above it.
    return {
        Grown(AtDpi(kWidth, metrics.dpi), formRight + metrics.chromeWidth, metrics.workAreaWidth),
        Grown(AtDpi(kHeight, metrics.dpi),
              formBottom + metrics.chromeHeight + metrics.statusBarHeight, metrics.workAreaHeight)};
}

void CMainFrame::FitToFormView() {
    // Only the template's width is converted, which gives the form's right edge in pixels; the
    // GAIN box supplies the bottom.
    const zr::ui::SurfaceRect form = m_pFrame->FormViewPixels({0, 0, zr::kPanelTemplate.cx, 0});
    const zr::ui::SurfaceRect gain = m_pFrame->FormViewPixels(GainBox());
    const Size size = FittedSize(m_pFrame->Metrics(), form.width, gain.y + gain.height);
    m_pFrame->Resize(size.width, size.height);
}

CMainFrame::CMainFrame(zr::ui::IShell& shell, bool bDeveloperMode)
    : m_shell(shell), m_bDeveloperMode(bDeveloperMode), m_pFrame(shell.CreateFrame(*this)) {
    FitToFormView();
    m_pFrame->SetCaption(std::string(zr::LoadStringRes(IDS_APP_TITLE)));
    // The pane is sized by the standard indicator string before the first channel text goes in.
    m_pFrame->SetPaneSizingText(zr::ui::kChannelPane,
                                std::string(zr::LoadStringRes(ID_INDICATOR_COMPORT)));
    OnUpdateComPort();
    if (!m_bDeveloperMode)
        RemoveDeveloperItems();
}

CMainFrame::~CMainFrame() = default;

// Without the developer mode the Interface menu keeps Read and Write only:
// both engineering items go, then the separator that is left third.
void CMainFrame::RemoveDeveloperItems() {
    m_pFrame->DeleteMenuItem(ID_MANUAL_COMMAND);
    m_pFrame->DeleteMenuItem(ID_COMMAND_MENU);
    // Must come after the two deletions, because the position counts the items as they are once
    // those two are gone.
    m_pFrame->DeleteMenuItemAt(kInterfacePopup, kInterfaceSeparatorPosition);
}

void CMainFrame::SetRecentFiles(const std::vector<std::string>& files) {
    m_pFrame->SetRecentFiles(files);
}

void CMainFrame::SetStatusText(const std::string& text) {
    m_pFrame->SetStatusText(zr::ui::kMessagePane, text);
}

std::string CMainFrame::StatusText() const {
    return m_pFrame->StatusText(zr::ui::kMessagePane);
}

std::string CMainFrame::ChannelText(const std::string& cameraLinkLibrary, int serialIndex) {
    // An open Camera Link channel is reported before any serial port, and its library is named by
    // file name only.
    if (theCamera.IsCameraLinkOpen())
        return zr::ChannelName(
            zr::Channel::CameraLink(zr::FileNameOf(cameraLinkLibrary), serialIndex));
    if (!theCamera.IsPortOpen())
        return " ?";
    const unsigned port = static_cast<unsigned>(theCamera.m_nPort);
    const std::string& device = theCamera.LastDevice();
    // A port that opens its own default device reads "COM n"; a port set to another device shows
    // that device's display name. Either is followed by the baud rate.
    const std::string name = port > 0 && device == zr::SerialLine::DefaultDevice(port)
                                 ? "COM" + std::to_string(port)
                                 : zr::PortDisplayName(device);
    return name + " " + std::to_string(theCamera.m_nBaudRate);
}

// A channel text wider than the pane widens it.
void CMainFrame::AppendConnectItem() {
    m_pFrame->AppendMenuSeparator(kInterfacePopup);
    m_pFrame->AppendMenuItem(kInterfacePopup, ID_CONNECT, "&Connect...");
}

bool CMainFrame::IsByIdLink(const std::string& device) {
    // Only the last device's answer is cached, so the system is asked again whenever the device
    // changes. A device counts as a by-id link when its stable alias is the device itself.
    if (device != m_checkedDevice) {
        m_checkedDevice = device;
        m_bCheckedDeviceById = !device.empty() && zr::StableSerialAlias(device) == device;
    }
    return m_bCheckedDeviceById;
}

// A by-id link's path is long, and says little beyond its file name.
void CMainFrame::OnUpdateComPort() {
    const std::string whole = ChannelText(m_strCameraLinkLibrary, m_nCameraLinkPort);
    std::string text = whole;
    std::string toolTip;
    const std::string& device = theCamera.LastDevice();
    if (theCamera.IsPortOpen() && IsByIdLink(device)) {
        // Keeps what follows the device path in the whole text, which is the baud rate, and puts
        // the link's file name in front of it.
        text = zr::FileNameOf(device) + whole.substr(device.size());
        toolTip = device;
    }
    // " lost" is added only while a channel is open.
    if (theCamera.IsInDoubt() && (theCamera.IsPortOpen() || theCamera.IsCameraLinkOpen()))
        text += " lost";
    // An unchanged text returns early, so repeated calls leave the tooltip and the pane size
    // alone.
    if (m_pFrame->StatusText(zr::ui::kChannelPane) == text)
        return;
    m_pFrame->SetPaneToolTip(zr::ui::kChannelPane, toolTip);
    const std::string_view standard = zr::LoadStringRes(ID_INDICATOR_COMPORT);
    // The pane widens for a longer text but never shrinks below the standard indicator string.
    m_pFrame->SetPaneSizingText(zr::ui::kChannelPane,
                                text.size() > standard.size() ? text : std::string(standard));
    m_pFrame->SetStatusText(zr::ui::kChannelPane, text);
}

std::string CMainFrame::ComPortText() const {
    return m_pFrame->StatusText(zr::ui::kChannelPane);
}

void CMainFrame::OnCommand(int id) {
    // An id without a handler is ignored.
    m_commands.Dispatch(id);
}

// A highlighted menu item puts its prompt into the first pane.
void CMainFrame::OnMenuSelect(int id) {
    // Id 0 leaves the pane as it is.
    if (id == 0)
        return;
    const std::string prompt = PromptOf(id);
    // An empty prompt keeps the current text.
    if (!prompt.empty())
        SetStatusText(prompt);
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& paths) {
    // Only the first dropped path is passed on; the others are ignored.
    if (!paths.empty() && m_onDrop)
        m_onDrop(paths.front());
}

bool CMainFrame::OnQueryClose() {
    // Without a guard the window always closes.
    return !m_closeGuard || m_closeGuard();
}

void CMainFrame::OnActivate() {
    if (m_onActivate)
        m_onActivate();
}

std::string CMainFrame::OnQueryEndSession(bool mayRefuse) {
    // With no handler the reason is empty.
    return m_querySessionEnd ? m_querySessionEnd(mayRefuse) : std::string();
}

void CMainFrame::OnEndSession() {
    if (m_onSessionEnd)
        m_onSessionEnd();
}
