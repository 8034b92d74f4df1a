#include "ZRQ40View.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <QTimerEvent>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "AdjustLog.h"
#include "CameraInfo.h"
#include "CameraParams.h"
#include "CameraText.h"
#include "FactorySet.h"
#include "MessageBox.h"
#include "PanelBindings.h"
#include "PanelTemplate.h"
#include "ScanAreaCoupling.h"
#include "SerialNumber.h"
#include "UpDownControl.h"

using namespace zr::ids::panel;

namespace {

constexpr int kTimerPeriodMs = 100;
constexpr int kDigitalGainBarMax = 128;
constexpr int kSerialSpinMax = 9999999;
constexpr int kShutterVariable = 255;
constexpr int kShutterRadioCount = IDC_SHUTTER_VARIABLE - IDC_SHUTTER_OFF;  // fixed speeds 0..8

std::optional<zr::ScrollCode> ScrollCodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return zr::ScrollCode::LineUp;
    case QAbstractSlider::SliderSingleStepAdd: return zr::ScrollCode::LineDown;
    case QAbstractSlider::SliderPageStepSub: return zr::ScrollCode::PageUp;
    case QAbstractSlider::SliderPageStepAdd: return zr::ScrollCode::PageDown;
    case QAbstractSlider::SliderMove: return zr::ScrollCode::ThumbTrack;
    case QAbstractSlider::SliderToMinimum: return zr::ScrollCode::Top;
    case QAbstractSlider::SliderToMaximum: return zr::ScrollCode::Bottom;
    default: return std::nullopt;
    }
}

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

constexpr int kScanAreaRadios[] = {IDC_SCAN_OFF, IDC_SCAN_ON, IDC_SCAN_XGA, IDC_SCAN_VGA};

// The START/WIDTH bars with their labels and texts: usable in mode ON only.
constexpr int kScanWindowControls[] = {
    IDC_V_START_BAR,  IDC_V_WIDTH_BAR,  IDC_H_START_BAR,   IDC_H_WIDTH_BAR,   IDC_V_START_TEXT,  IDC_V_WIDTH_TEXT,
    IDC_H_START_TEXT, IDC_H_WIDTH_TEXT, IDC_V_START_LABEL, IDC_V_WIDTH_LABEL, IDC_H_START_LABEL, IDC_H_WIDTH_LABEL,
};

bool IsScanAreaRadio(int id) { return std::ranges::find(kScanAreaRadios, id) != std::end(kScanAreaRadios); }

// The camera's characters as the edit holds them: single bytes.
std::string CameraText(const QString& text) { return zr::Utf8ToCameraBytes(text.toStdString()); }

QString DisplayText(const std::string& cameraBytes) {
    return QString::fromStdString(zr::CameraBytesToUtf8(cameraBytes));
}

}  // namespace

CZRQ40View::CZRQ40View(zr::IPanelDocument& document, QWidget* parent) : QWidget(parent), m_document(document) {
    setAutoFillBackground(true);
    m_formSize = m_controls.Build(this, zr::kPanelTemplate);
    ConnectRadios();
    ConnectScrollBars();
    ConnectGroupControls();
    m_timer.start(kTimerPeriodMs, this);
    if (!m_timer.isActive())
        zr::ShowMessageBox(QStringLiteral("Error: Timer creation failed!"), zr::AppTitle(), zr::MessageIcon::None,
                           this);
}

void CZRQ40View::ConnectRadios() {
    for (const zr::RadioBinding& r : zr::kRadioBindings) {
        connect(m_controls.Button(r.radioId), &QAbstractButton::clicked, this,
                [this, r] { SelectRadioParam(r.param, r.value, r.radioId); });
    }
}

// The preview draws itself inside the black frame of the template; the
// factory set and the serial-number group have handlers of their own.
void CZRQ40View::ConnectGroupControls() {
    QWidget* frame = m_controls.Control(IDC_SCAN_PREVIEW);
    m_pScanPreview = new zr::ScanAreaPreview(frame);
    m_pScanPreview->setGeometry(frame->rect());  // the frame's whole surface, its border included
    m_pScanPreview->SetStateSource([this] { return ScanAreaState(); });
    for (int id : kScanAreaRadios)
        connect(m_controls.Button(id), &QAbstractButton::clicked, this, [this] { DrawScanAreaPreview(); });

    connect(m_controls.Button(IDC_FACTORY_SET), &QAbstractButton::clicked, this, [this] { OnFactorySet(); });

    connect(m_controls.Button(IDC_SERIAL_WRITE), &QAbstractButton::clicked, this, [this] { OnWriteSerial(); });
    connect(static_cast<zr::UpDownControl*>(m_controls.Control(IDC_SERIAL_SPIN)), &zr::UpDownControl::stepRequested,
            this, [this](int delta) { OnSerialSpin(delta); });
    for (int id : {IDC_SERIAL_7_DIGITS, IDC_SERIAL_8_DIGITS})
        connect(m_controls.Button(id), &QAbstractButton::clicked, this, [this] { OnSerialDigits(); });
}

void CZRQ40View::ConnectScrollBars() {
    for (const zr::ScrollBinding& b : zr::kScrollBindings) {
        QScrollBar* bar = m_controls.ScrollBar(b.barId);
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, &b, bar](int action) { OnScrollAction(b, bar, action); });
        // Releasing the thumb reports its final position once more.
        connect(bar, &QScrollBar::sliderReleased, this,
                [this, &b, bar] { OnScroll(b.barId, zr::ScrollCode::ThumbPosition, bar->sliderPosition()); });
        connect(bar, &QScrollBar::valueChanged, this,
                [this, &b, bar](int value) { OnBarValueSet(b, bar, value); });
    }
}

// A value the panel did not set itself ("Scroll here" of the bar's context
// menu sets it directly, bypassing the scroll actions) goes to the camera
// like a released thumb; when the camera does not take it the thumb goes back.
void CZRQ40View::OnBarValueSet(const zr::ScrollBinding& binding, QScrollBar* bar, int value) {
    if (m_bSettingBar)
        return;
    if (!OnScroll(binding.barId, zr::ScrollCode::ThumbPosition, value))
        SetBarValue(bar, m_document.GetParamValue(binding.param));
}

void CZRQ40View::SetBarValue(QScrollBar* bar, int value) {
    const bool wasSetting = std::exchange(m_bSettingBar, true);
    bar->setValue(value);
    m_bSettingBar = wasSetting;
}

// Runs while the bar has moved its thumb but not yet taken the new value:
// the thumb is put where the handling leaves the value.
void CZRQ40View::OnScrollAction(const zr::ScrollBinding& binding, QScrollBar* bar, int action) {
    if (std::optional<zr::ScrollCode> code = ScrollCodeOf(action))
        OnScroll(binding.barId, *code, bar->sliderPosition());
    bar->setSliderPosition(bar->value());
}

void CZRQ40View::OnInitialUpdate() {
    const bool wasSetting = std::exchange(m_bSettingBar, true);
    for (const zr::ScrollBinding& b : zr::kScrollBindings)
        m_controls.ScrollBar(b.barId)->setRange(CCameraParams::GetMin(b.param, true),
                                                CCameraParams::GetMax(b.param, true));
    static_cast<zr::UpDownControl*>(m_controls.Control(IDC_SERIAL_SPIN))->SetRange(0, kSerialSpinMax);
    for (int id : zr::kPanelHiddenControls)
        m_controls.Show(id, false);
    m_controls.ScrollBar(IDC_DIGITAL_GAIN_BAR)->setRange(0, kDigitalGainBarMax);
    m_bSettingBar = wasSetting;
    m_controls.SetText(IDC_SERIAL_EDIT, m_strSerialEdit);
    OnUpdate();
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
        m_controls.SetChecked(r.radioId, m_document.GetParamValue(r.param) == r.value);
    }
}

// Speeds 0..8 have a radio each and 255 is VARIABLE; any other value shows no
// radio checked rather than checking a control of another group.
void CZRQ40View::CheckShutterRadio() {
    for (int id = IDC_SHUTTER_OFF; id <= IDC_SHUTTER_VARIABLE; ++id)
        m_controls.SetChecked(id, false);
    const int value = m_document.GetParamValue(PI_SHUTTER_SPEED);
    if (value == kShutterVariable)
        m_controls.SetChecked(IDC_SHUTTER_VARIABLE, true);
    else if (value >= 0 && value < kShutterRadioCount)
        m_controls.SetChecked(IDC_SHUTTER_OFF + value, true);
}

void CZRQ40View::UpdateCaption() {
    window()->setWindowTitle(m_strModelName.isEmpty() ? zr::AppTitle() : m_strModelName);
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
    SetBarValue(m_controls.ScrollBar(nScrollId), nValue);
    if (binding)
        m_controls.SetText(nTextId, zr::FormatValueText(binding->format, nIndex, nValue));
    UpdateControlStates(nScrollId);
}

bool CZRQ40View::OnScroll(int nScrollId, zr::ScrollCode code, int nTrackPosition) {
    const zr::ScrollBinding* binding = FindScrollBinding(nScrollId);
    if (!binding)
        return false;
    QScrollBar* bar = m_controls.ScrollBar(nScrollId);
    const std::optional<int> position =
        zr::NextScrollPosition(code, bar->value(), bar->minimum(), bar->maximum(), nTrackPosition);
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
        pair, moved.param, nPosition, m_controls.ScrollBar(partner.barId)->value(),
        [this](int param, int value) { return m_document.SendParamToCamera(param, value); },
        [this, &partner](int param, int value) { ShowParamValue(param, partner.barId, partner.textId, value); });
}

void CZRQ40View::UpdateControlStates(int nControlId) {
    const bool all = nControlId == 0;
    if (all || nControlId == IDC_MODE_OFF || nControlId == IDC_MODE_FIXED)
        UpdateTriggerBlock();
    if (all || (nControlId >= IDC_SHUTTER_OFF && nControlId <= IDC_SHUTTER_VARIABLE))
        UpdateShutterBlock();
    if (all || IsScanAreaRadio(nControlId))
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

zr::ScanAreaPreview::State CZRQ40View::ScanAreaState() const {
    auto position = [this](int barId) { return m_controls.ScrollBar(barId)->value(); };
    return {zr::ScanAreaModeFromRadios(IsChecked(IDC_SCAN_ON), IsChecked(IDC_SCAN_XGA), IsChecked(IDC_SCAN_VGA)),
            {position(IDC_H_START_BAR), position(IDC_H_WIDTH_BAR), position(IDC_V_START_BAR),
             position(IDC_V_WIDTH_BAR)}};
}

// The picture paints itself from the controls whenever it is shown again;
// here it is only told that they changed.
void CZRQ40View::DrawScanAreaPreview() { m_pScanPreview->update(); }

void CZRQ40View::ShowCameraInfo() {
    CCameraParams stored;
    for (int i = PI_INFO_FIRST; i <= PI_INFO_LAST; ++i)
        stored.SetValue(i, m_document.GetParamValue(i), false);
    const zr::CameraInfo info = zr::DecodeCameraInfo(stored);

    m_strVendor = DisplayText(info.vendor);
    m_strModelName = DisplayText(info.model);
    m_strSerialText = DisplayText(info.serial);
    m_strVersion = DisplayText(info.version);
    m_nSerialDigits = info.serialDigits;
    m_controls.SetChecked(IDC_SERIAL_7_DIGITS, m_nSerialDigits == zr::kSevenDigits);
    m_controls.SetChecked(IDC_SERIAL_8_DIGITS, m_nSerialDigits == zr::kEightDigits);
    m_controls.SetText(IDC_VENDOR_TEXT, m_strVendor);
    m_controls.SetText(IDC_MODEL_TEXT, m_strModelName);
    m_controls.SetText(IDC_SERIAL_TEXT, m_strSerialText);
    m_controls.SetText(IDC_VERSION_TEXT, m_strVersion);
}

void CZRQ40View::OnSerialDigits() {
    m_nSerialDigits = IsChecked(IDC_SERIAL_7_DIGITS) ? zr::kSevenDigits : zr::kEightDigits;
}

void CZRQ40View::OnSerialSpin(int nDelta) {
    m_strSerialEdit = m_controls.Text(IDC_SERIAL_EDIT);
    m_strSerialEdit =
        DisplayText(zr::StepSerialNumber(CameraText(m_strSerialEdit), m_nSerialDigits, nDelta > 0));
    m_controls.SetText(IDC_SERIAL_EDIT, m_strSerialEdit);
}

void CZRQ40View::OnWriteSerial() {
    zr::SerialWriteSteps steps{
        [this](int param, int value) { return m_document.SendParamToCamera(param, value); },
        [this] {
            m_strSerialEdit = m_controls.Text(IDC_SERIAL_EDIT);
            return CameraText(m_strSerialEdit);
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
    const zr::AdjustLog::Outcome outcome = zr::AdjustLog().Append(
        camera, m_nSerialDigits, [this](const zr::UserMessage& message) { ShowPanelMessage(message); });
    if (outcome.modelName)
        m_strModelName = DisplayText(*outcome.modelName);
}

void CZRQ40View::OnFactorySet() {
    zr::FactorySetSteps steps{
        [this](int param, int value) { return m_document.SendParamToCamera(param, value); },
        [this](int param) { return m_document.UploadParamFromCamera(param); },
        [this] { return m_document.UploadAllFromCamera(); },
        [this](int param) { return m_document.GetParamValue(param); },
    };
    const zr::FactorySetResult result = zr::RunFactorySet(steps);
    // A camera that never reported the end has been read back all the same.
    if (result == zr::FactorySetResult::Done || result == zr::FactorySetResult::StillBusy)
        m_document.UpdateAllViews();
    const std::string failure = zr::FactorySetFailureText(result);
    if (!failure.empty())
        zr::ShowMessageBox(QString::fromStdString(failure), zr::AppTitle(),
                           zr::MessageIcon::Exclamation, this);
}

void CZRQ40View::ShowPanelMessage(const zr::UserMessage& message) {
    const QString caption = message.caption.empty() ? zr::AppTitle() : QString::fromStdString(message.caption);
    zr::ShowMessageBox(QString::fromStdString(message.text), caption, message.icon, this);
}

void CZRQ40View::timerEvent(QTimerEvent* event) {
    // The panel's timer has no work of its own.
    QWidget::timerEvent(event);
}
