#include "ZRQ40View.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "AdjustLog.h"
#include "CameraIdentity.h"
#include "CameraParams.h"
#include "CameraText.h"
#include "FactorySet.h"
#include "FactorySetBackup.h"
#include "HeldMessages.h"
#include "PanelBindings.h"
#include "PanelTemplate.h"
#include "ParamDescriptor.h"
#include "ParamToolTip.h"
#include "ScanAreaCoupling.h"
#include "SerialNumber.h"
#include "StringIds.h"
#include "StringTable.h"
#include "UserInterface.h"

using namespace zr::ids::panel;
namespace ui = zr::ui;

namespace {

constexpr int kTimerPeriodMs = 100;
constexpr int kDigitalGainBarMax = 128;
constexpr int kSerialSpinMax = 9999999;
constexpr int kShutterVariable = 255;
constexpr int kShutterRadioCount = IDC_SHUTTER_VARIABLE - IDC_SHUTTER_OFF; // fixed speeds 0..8

const zr::ScrollBinding* FindScrollBinding(int barId) {
    for (const zr::ScrollBinding& b : zr::kScrollBindings)
        if (b.barId == barId)
            return &b;
    return nullptr;
}

const zr::ScrollBinding& ScrollBindingOfParam(int param) {
    for (const zr::ScrollBinding& b : zr::kScrollBindings)
        if (b.param == param)
            return b;
    throw std::logic_error("no scroll bar for this parameter");
}

const zr::RadioBinding* FindRadioBinding(int radioId) {
    for (const zr::RadioBinding& r : zr::kRadioBindings)
        if (r.radioId == radioId)
            return &r;
    return nullptr;
}

constexpr int kScanAreaRadios[] = {IDC_SCAN_OFF, IDC_SCAN_ON, IDC_SCAN_XGA, IDC_SCAN_VGA};

// The START/WIDTH bars with their labels and texts: usable in mode ON only.
constexpr int kScanWindowControls[] = {
    IDC_V_START_BAR,   IDC_V_WIDTH_BAR,   IDC_H_START_BAR,   IDC_H_WIDTH_BAR,
    IDC_V_START_TEXT,  IDC_V_WIDTH_TEXT,  IDC_H_START_TEXT,  IDC_H_WIDTH_TEXT,
    IDC_V_START_LABEL, IDC_V_WIDTH_LABEL, IDC_H_START_LABEL, IDC_H_WIDTH_LABEL,
};

constexpr int kHorizontalBars[] = {IDC_DIGITAL_GAIN_BAR, IDC_BLACK_BAR,    IDC_H_START_BAR,
                                   IDC_H_WIDTH_BAR,      IDC_VARIABLE_BAR, IDC_ADJUST_GAIN_BAR};
constexpr int kVerticalBars[] = {IDC_V_START_BAR, IDC_V_WIDTH_BAR};

template <std::size_t N> bool Contains(const int (&ids)[N], int id) {
    return std::ranges::find(ids, id) != std::end(ids);
}

std::string AppTitle() {
    return std::string(zr::LoadStringRes(zr::ids::IDS_APP_TITLE));
}

// Installed while one control's writes are under way: a message about to be
// shown (the camera's error, a refused value) first asks `before`, which
// says whether it is shown; all else goes to the interface installed before.
class BeforeMessage : public zr::PassingUserInterface {
public:
    explicit BeforeMessage(std::function<bool()> before) : m_before(std::move(before)) {}

    void ShowMessage(const std::string& text, const std::string& caption,
                     zr::MessageIcon icon) override {
        if (m_before())
            zr::ShowUserMessage(Previous(), text, caption, icon);
    }

private:
    std::function<bool()> m_before;
};

} // namespace

CZRQ40View::CZRQ40View(zr::IPanelDocument& document, ui::IShell& shell)
    : m_document(document), m_shell(shell), m_cameraCharEdit([&shell] { shell.Beep(); }) {}

CZRQ40View::~CZRQ40View() = default;

int CZRQ40View::OnCreate(ui::IFrame& frame) {
    m_pFrame = &frame;
    m_pForm = frame.CreateFormView(zr::kPanelTemplate, *this);
    m_pForm->SetSurface(IDC_SCAN_PREVIEW, [this](int width, int height) {
        return PaintScanAreaPreview(width, height);
    });
    if (!m_pForm->SetTimer(kTimerId, kTimerPeriodMs))
        m_shell.ShowMessageBox(
            {"Error: Timer creation failed!", AppTitle(), zr::MessageIcon::None});
    return 0;
}

void CZRQ40View::OnCommand(int id, ui::Notify notify) {
    if (notify != ui::Notify::Clicked)
        return;
    if (const zr::RadioBinding* r = FindRadioBinding(id)) {
        SelectRadioParam(r->param, r->value, r->radioId);
        if (Contains(kScanAreaRadios, id))
            DrawScanAreaPreview();
        return;
    }
    switch (id) {
    case IDC_FACTORY_SET:
        OnFactorySet();
        break;
    case IDC_SERIAL_WRITE:
        OnWriteSerial();
        break;
    case IDC_SERIAL_7_DIGITS:
    case IDC_SERIAL_8_DIGITS:
        OnSerialDigits();
        break;
    default:
        break;
    }
}

void CZRQ40View::OnScroll(int id, zr::ScrollCode code, int position) {
    // The rest of a press whose write failed, until its release; and
    // anything a message box's loop delivers while a write is under way.
    if (id == m_nFailedBar) {
        if (code == zr::ScrollCode::EndScroll)
            m_nFailedBar = ui::kNoControl;
        return;
    }
    if (m_nWritingBar != ui::kNoControl)
        return;
    if (Contains(kVerticalBars, id))
        OnVScroll(id, code, position);
    else
        OnHScroll(id, code, position);
}

void CZRQ40View::OnUpDown(int id, int delta) {
    if (id == IDC_SERIAL_SPIN)
        OnSerialSpin(delta);
}

// The panel's timer has no work of its own.
void CZRQ40View::OnTimer(int /*timerId*/) {}

void CZRQ40View::OnInitialUpdate() {
    for (const zr::ScrollBinding& b : zr::kScrollBindings)
        m_pForm->SetScrollRange(b.barId, CCameraParams::GetMin(b.param, true),
                                CCameraParams::GetMax(b.param, true));
    m_pForm->SetScrollRange(IDC_SERIAL_SPIN, 0, kSerialSpinMax);
    for (int id : zr::kPanelHiddenControls)
        m_pForm->Show(id, false);
    m_pForm->SetScrollRange(IDC_DIGITAL_GAIN_BAR, 0, kDigitalGainBarMax);
    SetToolTips();
    m_pForm->SetText(IDC_SERIAL_EDIT, m_strSerialEdit);
    OnUpdate();
}

// A bar's tip gives the range the bar itself can send, which for the
// digital gain is narrower than the parameter's.
void CZRQ40View::SetToolTips() {
    for (const zr::RadioBinding& r : zr::kRadioBindings)
        m_pForm->SetToolTip(r.radioId, zr::ParamToolTip(r.param));
    for (const zr::ScrollBinding& b : zr::kScrollBindings) {
        const zr::ui::ScrollRange range = m_pForm->GetScrollRange(b.barId);
        const std::string tip = zr::ParamToolTip(b.param, range.minimum, range.maximum);
        m_pForm->SetToolTip(b.barId, tip);
        m_pForm->SetToolTip(b.textId, tip);
    }
}

void CZRQ40View::OnUpdate() {
    ShowCameraInfo();
    CheckRadioGroups();
    UpdateCaption();
    CheckShutterRadio();
    for (const zr::ScrollBinding& b : zr::kScrollBindings)
        ShowParamValue(b.param, b.barId, b.textId, m_document.GetParamValue(b.param));
    UpdateControlStates(0);
    DrawScanAreaPreview();
}

void CZRQ40View::CheckRadioGroups() {
    for (const zr::RadioBinding& r : zr::kRadioBindings) {
        if (r.param == PI_SHUTTER_SPEED)
            continue;
        m_pForm->Check(r.radioId, m_document.GetParamValue(r.param) == r.value);
    }
}

// Speeds 0..8 have a radio each and 255 is VARIABLE; any other value shows no
// radio checked rather than checking a control of another group.
void CZRQ40View::CheckShutterRadio() {
    for (int id = IDC_SHUTTER_OFF; id <= IDC_SHUTTER_VARIABLE; ++id)
        m_pForm->Check(id, false);
    const int value = m_document.GetParamValue(PI_SHUTTER_SPEED);
    if (value == kShutterVariable)
        m_pForm->Check(IDC_SHUTTER_VARIABLE, true);
    else if (value >= 0 && value < kShutterRadioCount)
        m_pForm->Check(IDC_SHUTTER_OFF + value, true);
}

// The caption says so while the values shown are not the camera's. Its name
// is the model name of the last whole read: one cut off inside the
// model-name rows leaves part of a name in the kept values.
void CZRQ40View::UpdateCaption() {
    if (!m_pFrame)
        return;
    if (m_document.IsConnected())
        m_strCaptionName = m_strModelName;
    const std::string name = m_strCaptionName.empty() ? AppTitle() : m_strCaptionName;
    m_pFrame->SetCaption(m_document.IsConnected() ? name : name + kNotConnectedSuffix);
}

int CZRQ40View::SelectRadioParam(int nIndex, int nValue, int nRadioId) {
    if (!IsChecked(nRadioId))
        return 0;
    const int result = m_document.SendParamToCamera(nIndex, nValue);
    if (result < 0) {
        m_document.UpdateAllViews();
        return 0;
    }
    if (result > 0)
        UpdateControlStates(nRadioId);
    return 1;
}

void CZRQ40View::ShowParamValue(int nIndex, int nScrollId, int nTextId, int nValue) {
    const zr::ScrollBinding* binding = FindScrollBinding(nScrollId);
    m_pForm->SetScrollPos(nScrollId, nValue);
    if (binding)
        m_pForm->SetText(nTextId, zr::PanelValueText(nIndex, nValue));
    UpdateControlStates(nScrollId);
}

bool CZRQ40View::OnHScroll(int nScrollId, zr::ScrollCode code, int nTrackPosition) {
    return Contains(kHorizontalBars, nScrollId) && ScrollParam(nScrollId, code, nTrackPosition);
}

bool CZRQ40View::OnVScroll(int nScrollId, zr::ScrollCode code, int nTrackPosition) {
    return Contains(kVerticalBars, nScrollId) && ScrollParam(nScrollId, code, nTrackPosition);
}

// A failed write ends the user's press on the bar before its message shows:
// the bar's auto-repeat would otherwise go on behind the message box, whose
// loop keeps the button's release from the bar, each repeat failing again.
// One press shows one message, also when a scan-area bar's partner failed
// before the bar itself.
bool CZRQ40View::ScrollParam(int nScrollId, zr::ScrollCode code, int nTrackPosition) {
    m_nWritingBar = nScrollId;
    bool written = false;
    {
        const BeforeMessage endPress([this, nScrollId] { return EndFailedPress(nScrollId); });
        written = WriteScrollParam(nScrollId, code, nTrackPosition);
    }
    m_nWritingBar = ui::kNoControl;
    return written;
}

// True for the press's first failure, whose message is shown.
bool CZRQ40View::EndFailedPress(int nScrollId) {
    if (m_nFailedBar == nScrollId)
        return false;
    m_nFailedBar = nScrollId;
    m_pForm->CancelTracking(nScrollId);
    return true;
}

// The bar's thumb is the panel's: it moves only when the camera took the
// new position, so a refused write leaves it where it was.
bool CZRQ40View::WriteScrollParam(int nScrollId, zr::ScrollCode code, int nTrackPosition) {
    const zr::ScrollBinding* binding = FindScrollBinding(nScrollId);
    if (!binding)
        return false;
    const ui::ScrollRange range = m_pForm->GetScrollRange(nScrollId);
    const std::optional<int> position = zr::NextScrollPosition(
        code, m_pForm->ScrollPos(nScrollId), range.minimum, range.maximum, nTrackPosition);
    if (!position)
        return false;
    const bool scanArea = zr::FindScanAreaPair(binding->param) != nullptr;
    if (scanArea)
        CoupleScanAreaPartner(*binding, *position);
    const bool written = m_document.SendParamToCamera(binding->param, *position) >= 0;
    if (written)
        ShowParamValue(binding->param, nScrollId, binding->textId, *position);
    if (scanArea)
        DrawScanAreaPreview();
    return written;
}

// The window has to end inside the sensor: the other bar of the pair is
// pulled back first, judged by where it stands on the panel.
void CZRQ40View::CoupleScanAreaPartner(const zr::ScrollBinding& moved, int nPosition) {
    const zr::ScanAreaPair& pair = *zr::FindScanAreaPair(moved.param);
    const zr::ScrollBinding& partner = ScrollBindingOfParam(pair.PartnerOf(moved.param));
    zr::CouplePartner(
        pair, moved.param, nPosition, m_pForm->ScrollPos(partner.barId),
        [this](int param, int value) { return m_document.SendParamToCamera(param, value); },
        [this, &partner](int param, int value) {
            ShowParamValue(param, partner.barId, partner.textId, value);
        });
}

void CZRQ40View::UpdateControlStates(int nControlId) {
    const bool all = nControlId == 0;
    if (all || nControlId == IDC_MODE_OFF || nControlId == IDC_MODE_FIXED)
        UpdateTriggerBlock();
    if (all || (nControlId >= IDC_SHUTTER_OFF && nControlId <= IDC_SHUTTER_VARIABLE))
        UpdateShutterBlock();
    if (all || Contains(kScanAreaRadios, nControlId))
        UpdateScanAreaBlock();
}

// Trigger modes OFF and FIXED run on the shutter; the other modes (2..4, no
// radio of their own) take the exposure from the trigger. Polarity matters
// whenever a trigger is in use.
void CZRQ40View::UpdateTriggerBlock() {
    const bool shutterUsed = IsChecked(IDC_MODE_OFF) || IsChecked(IDC_MODE_FIXED);
    for (int id = IDC_SHUTTER_OFF; id <= IDC_SHUTTER_VARIABLE; ++id)
        Enable(id, shutterUsed);
    Enable(IDC_SHUTTER_BOX, shutterUsed);
    const bool variable = shutterUsed && IsChecked(IDC_SHUTTER_VARIABLE);
    for (int id : {IDC_VARIABLE_BAR, IDC_VARIABLE_TEXT, IDC_VARIABLE_LABEL})
        Enable(id, variable);
    const bool polarityUsed = !IsChecked(IDC_MODE_OFF);
    for (int id : {IDC_POLARITY_BOX, IDC_POLARITY_POSI, IDC_POLARITY_NEGA})
        Enable(id, polarityUsed);
}

void CZRQ40View::UpdateShutterBlock() {
    const bool variable = IsChecked(IDC_SHUTTER_VARIABLE);
    for (int id : {IDC_VARIABLE_BAR, IDC_VARIABLE_TEXT, IDC_VARIABLE_LABEL})
        Enable(id, variable);
}

void CZRQ40View::UpdateScanAreaBlock() {
    const bool window = IsChecked(IDC_SCAN_ON);
    for (int id : kScanWindowControls)
        Enable(id, window);
}

zr::ui::SurfaceFill CZRQ40View::PaintScanAreaPreview(int width, int height) const {
    const zr::ScanAreaMode mode = zr::ScanAreaModeFromRadios(
        IsChecked(IDC_SCAN_ON), IsChecked(IDC_SCAN_XGA), IsChecked(IDC_SCAN_VGA));
    const zr::ScanAreaBars bars{
        m_pForm->ScrollPos(IDC_H_START_BAR), m_pForm->ScrollPos(IDC_H_WIDTH_BAR),
        m_pForm->ScrollPos(IDC_V_START_BAR), m_pForm->ScrollPos(IDC_V_WIDTH_BAR)};
    return zr::ScanAreaPicture(width, height, mode, bars);
}

// The picture paints itself from the controls whenever it is shown again;
// here it is only told that they changed.
void CZRQ40View::DrawScanAreaPreview() {
    m_pForm->InvalidateSurface(IDC_SCAN_PREVIEW);
}

zr::CameraIdentity CZRQ40View::StoredIdentity() const {
    CCameraParams stored;
    for (int i = PI_INFO_FIRST; i <= PI_INFO_LAST; ++i)
        stored.SetValue(i, m_document.GetParamValue(i), false);
    return zr::IdentityOf(stored);
}

void CZRQ40View::ShowCameraInfo() {
    const zr::CameraIdentity identity = StoredIdentity();
    m_strVendor = identity.vendor;
    m_strModelName = identity.model;
    m_strSerialText = identity.serial;
    m_strVersion = identity.version;
    m_nSerialDigits = identity.serialDigits;
    m_pForm->Check(IDC_SERIAL_7_DIGITS, m_nSerialDigits == zr::kSevenDigits);
    m_pForm->Check(IDC_SERIAL_8_DIGITS, m_nSerialDigits == zr::kEightDigits);
    m_pForm->SetText(IDC_VENDOR_TEXT, m_strVendor);
    m_pForm->SetText(IDC_MODEL_TEXT, m_strModelName);
    m_pForm->SetText(IDC_SERIAL_TEXT, m_strSerialText);
    m_pForm->SetText(IDC_VERSION_TEXT, m_strVersion);
}

void CZRQ40View::OnSerialDigits() {
    m_nSerialDigits = IsChecked(IDC_SERIAL_7_DIGITS) ? zr::kSevenDigits : zr::kEightDigits;
}

void CZRQ40View::OnSerialSpin(int nDelta) {
    m_strSerialEdit = m_pForm->Text(IDC_SERIAL_EDIT);
    m_strSerialEdit = zr::CameraBytesToUtf8(
        zr::StepSerialNumber(zr::Utf8ToCameraBytes(m_strSerialEdit), m_nSerialDigits, nDelta > 0));
    m_pForm->SetText(IDC_SERIAL_EDIT, m_strSerialEdit);
}

void CZRQ40View::OnWriteSerial() {
    zr::SerialWriteSteps steps{
        [this](int param, int value) { return m_document.SendParamToCamera(param, value); },
        [this] {
            m_strSerialEdit = m_pForm->Text(IDC_SERIAL_EDIT);
            return zr::Utf8ToCameraBytes(m_strSerialEdit);
        },
        [this](const zr::UserMessage& message) { ShowPanelMessage(message); },
        [this] { AppendAdjustLog(); },
    };
    zr::WriteSerialNumber(steps, m_nSerialDigits);
}

void CZRQ40View::AppendAdjustLog() {
    zr::AdjustLog::Camera camera{
        [this](int param) { return m_document.UploadParamFromCamera(param); },
        [this](int param) { return m_document.GetParamValue(param); },
    };
    const zr::AdjustLog::Outcome outcome =
        zr::AdjustLog().Append(camera, m_nSerialDigits, [this](const zr::UserMessage& message) {
            ShowPanelMessage(message);
        });
    // The log read the model name back into the kept values.
    if (outcome.modelName)
        m_strModelName = StoredIdentity().model;
}

void CZRQ40View::OnFactorySet() {
    if (!m_document.CheckChannel())
        return;
    const zr::FactorySetBackup backup(m_shell, AppTitle(),
                                      [this] { return m_document.SaveCameraSettingsAs(); });
    if (!backup.AllowsReset())
        return;
    zr::FactorySetSteps steps{
        [this](int param, int value) { return m_document.SendParamToCamera(param, value); },
        [this](int param) { return m_document.UploadParamFromCamera(param); },
        [this] { return m_document.UploadAllFromCamera(); },
        [this](int param) { return m_document.GetParamValue(param); },
    };
    // A communication error is the reason of the factory set's own message:
    // one box says both.
    zr::HeldMessages held;
    const zr::FactorySetResult result = zr::RunFactorySet(steps);
    // A camera that never reported the end has been read back all the same.
    if (result == zr::FactorySetResult::Done || result == zr::FactorySetResult::StillBusy)
        m_document.UpdateAllViews();
    // The camera restores its factory settings whether or not its end was
    // waited for: what the panel shows is no longer what it holds.
    if (result == zr::FactorySetResult::Stopped || result == zr::FactorySetResult::PollFailed)
        m_document.SetConnected(false);
    const std::string failure = zr::FactorySetFailureText(result);
    if (failure.empty())
        held.ShowKept();
    else
        m_shell.ShowMessageBox(
            {held.WithReason(failure), AppTitle(), zr::MessageIcon::Exclamation});
}

void CZRQ40View::ShowPanelMessage(const zr::UserMessage& message) {
    m_shell.ShowMessageBox(
        {message.text, message.caption.empty() ? AppTitle() : message.caption, message.icon});
}
