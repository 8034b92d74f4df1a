#include "ZRQ40View.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <QTimerEvent>

#include "CameraParams.h"
#include "MessageBox.h"
#include "PanelBindings.h"
#include "PanelTemplate.h"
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

}  // namespace

CZRQ40View::CZRQ40View(zr::IPanelDocument& document, QWidget* parent) : QWidget(parent), m_document(document) {
    setAutoFillBackground(true);
    m_formSize = m_controls.Build(this, zr::kPanelTemplate);
    ConnectRadios();
    ConnectScrollBars();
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

void CZRQ40View::ConnectScrollBars() {
    for (const zr::ScrollBinding& b : zr::kScrollBindings) {
        QScrollBar* bar = m_controls.ScrollBar(b.barId);
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, &b, bar](int action) { OnScrollAction(b, bar, action); });
        // Releasing the thumb reports its final position once more.
        connect(bar, &QScrollBar::sliderReleased, this,
                [this, &b, bar] { OnScroll(b.barId, zr::ScrollCode::ThumbPosition, bar->sliderPosition()); });
    }
}

// Runs while the bar has moved its thumb but not yet taken the new value:
// the thumb is put where the handling leaves the value.
void CZRQ40View::OnScrollAction(const zr::ScrollBinding& binding, QScrollBar* bar, int action) {
    if (std::optional<zr::ScrollCode> code = ScrollCodeOf(action))
        OnScroll(binding.barId, *code, bar->sliderPosition());
    bar->setSliderPosition(bar->value());
}

void CZRQ40View::OnInitialUpdate() {
    for (const zr::ScrollBinding& b : zr::kScrollBindings)
        m_controls.ScrollBar(b.barId)->setRange(CCameraParams::GetMin(b.param, true),
                                                CCameraParams::GetMax(b.param, true));
    static_cast<zr::UpDownControl*>(m_controls.Control(IDC_SERIAL_SPIN))->SetRange(0, kSerialSpinMax);
    for (int id : zr::kPanelHiddenControls)
        m_controls.Show(id, false);
    m_controls.ScrollBar(IDC_DIGITAL_GAIN_BAR)->setRange(0, kDigitalGainBarMax);
    m_controls.SetText(IDC_SERIAL_EDIT, m_strSerialEdit);
    OnUpdate();
}

void CZRQ40View::OnUpdate() {
    CheckRadioGroups();
    UpdateCaption();
    CheckShutterRadio();
    for (const zr::ScrollBinding& b : zr::kScrollBindings)
        ShowParamValue(b.param, b.barId, b.textId, m_document.GetParamValue(b.param));
    UpdateControlStates(0);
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
    m_controls.ScrollBar(nScrollId)->setValue(nValue);
    if (binding)
        m_controls.SetText(nTextId, zr::FormatValueText(binding->format, nIndex, nValue));
    UpdateControlStates(nScrollId);
}

void CZRQ40View::OnScroll(int nScrollId, zr::ScrollCode code, int nTrackPosition) {
    const zr::ScrollBinding* binding = FindScrollBinding(nScrollId);
    if (!binding)
        return;
    QScrollBar* bar = m_controls.ScrollBar(nScrollId);
    const std::optional<int> position =
        zr::NextScrollPosition(code, bar->value(), bar->minimum(), bar->maximum(), nTrackPosition);
    if (!position)
        return;
    if (m_document.SendParamToCamera(binding->param, *position) >= 0)
        ShowParamValue(binding->param, nScrollId, binding->textId, *position);
}

void CZRQ40View::UpdateControlStates(int nControlId) {
    const bool all = nControlId == 0;
    if (all || nControlId == IDC_MODE_OFF || nControlId == IDC_MODE_FIXED)
        UpdateTriggerBlock();
    if (all || (nControlId >= IDC_SHUTTER_OFF && nControlId <= IDC_SHUTTER_VARIABLE))
        UpdateShutterBlock();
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

void CZRQ40View::timerEvent(QTimerEvent* event) {
    // The panel's timer has no work of its own.
    QWidget::timerEvent(event);
}
