#pragma once

#include <memory>
#include <string>

#include "CameraCharEdit.h"
#include "CameraIdentity.h"
#include "PanelDocument.h"
#include "ScanAreaPreview.h"
#include "ScrollStep.h"
#include "uikit/Shell.h"

namespace zr {
struct ScrollBinding;
struct UserMessage;
} // namespace zr

// The control panel: every radio and scroll bar stands for one camera
// parameter and sends it at once through the document; on every refresh the
// controls are set again from the camera's kept values. The form is dialog
// template 101 in the main frame; the panel reads and sets it by control id.
class CZRQ40View : public zr::ui::IDialogEvents, public zr::IDocumentView {
public:
    static constexpr int kTimerId = 1;
    // After the caption while the values shown are not the camera's.
    static constexpr const char* kNotConnectedSuffix = " - not connected";

    CZRQ40View(zr::IPanelDocument& document, zr::ui::IShell& shell);
    ~CZRQ40View() override;

    // Builds the form as the frame's view and starts the panel's timer.
    // Returns 0, also when the timer could not be started (that is shown).
    int OnCreate(zr::ui::IFrame& frame);

    void OnInitialUpdate() override;
    void OnUpdate() override;
    void OnConnectionChanged() override { UpdateCaption(); }

    // Sends the value of a clicked radio. 0 when nothing was sent or the write
    // failed (the group is then set back), 1 otherwise.
    int SelectRadioParam(int nIndex, int nValue, int nRadioId);
    void ShowParamValue(int nIndex, int nScrollId, int nTextId, int nValue);
    void UpdateControlStates(int nControlId);
    // The scroll handling of the form's horizontal and vertical bars. True
    // when a position was sent and the camera took it.
    bool OnHScroll(int nScrollId, zr::ScrollCode code, int nTrackPosition);
    bool OnVScroll(int nScrollId, zr::ScrollCode code, int nTrackPosition);

    // Scan area: asks the preview surface to paint itself from the controls.
    void DrawScanAreaPreview();
    zr::ui::SurfaceFill PaintScanAreaPreview(int width, int height) const;

    // Camera information and the serial number.
    void ShowCameraInfo();
    zr::CameraIdentity StoredIdentity() const;
    void OnSerialDigits();
    void OnSerialSpin(int nDelta);
    void OnWriteSerial();
    void AppendAdjustLog();

    void OnFactorySet();

    // Events of the form.
    void OnCommand(int id, zr::ui::Notify notify) override;
    void OnScroll(int id, zr::ScrollCode code, int position) override;
    void OnUpDown(int id, int delta) override;
    void OnTimer(int timerId) override;

    zr::ui::IDialog& Form() const { return *m_pForm; }
    const std::string& ModelName() const { return m_strModelName; }
    int SerialDigits() const { return m_nSerialDigits; }

private:
    void SetToolTips();
    bool ScrollParam(int nScrollId, zr::ScrollCode code, int nTrackPosition);
    bool WriteScrollParam(int nScrollId, zr::ScrollCode code, int nTrackPosition);
    bool EndFailedPress(int nScrollId);
    void CheckRadioGroups();
    void CheckShutterRadio();
    void UpdateCaption();
    void UpdateTriggerBlock();
    void UpdateShutterBlock();
    void UpdateScanAreaBlock();
    void CoupleScanAreaPartner(const zr::ScrollBinding& moved, int nPosition);
    void ShowPanelMessage(const zr::UserMessage& message);
    bool IsChecked(int id) const { return m_pForm->IsChecked(id); }
    void Enable(int id, bool enable) { m_pForm->Enable(id, enable); }

    zr::IPanelDocument& m_document;
    zr::ui::IShell& m_shell;
    zr::ui::IFrame* m_pFrame = nullptr;
    std::unique_ptr<zr::ui::IDialog> m_pForm;

    // The camera's identification texts (UTF-8), decoded at each refresh.
    std::string m_strModelName;
    std::string m_strCaptionName; // the model name of the last whole read
    std::string m_strSerialEdit;
    std::string m_strSerialText;
    std::string m_strVersion;
    std::string m_strVendor;
    int m_nSerialDigits = 1; // 0: seven digits, 1: eight digits

    // The bar whose write is under way, and the bar whose write failed: that
    // one writes nothing more until the user lets go of it (EndScroll), so
    // its auto-repeat and a held key cost one message, not one each.
    int m_nWritingBar = zr::ui::kNoControl;
    int m_nFailedBar = zr::ui::kNoControl;

    // Built with the view but attached to no control: the serial-number edit
    // takes any text, and the checks of OnWriteSerial decide.
    zr::CameraCharEdit m_cameraCharEdit;
};
