#pragma once

#include <QBasicTimer>
#include <QString>
#include <QWidget>

#include "CameraCharEdit.h"
#include "DialogControls.h"
#include "PanelDocument.h"
#include "ScanAreaPreview.h"
#include "ScrollStep.h"

class QScrollBar;

namespace zr {
struct ScrollBinding;
struct UserMessage;
}

// The control panel: every radio and scroll bar stands for one camera
// parameter and sends it at once through the document; on every refresh the
// controls are set again from the camera's kept values.
class CZRQ40View : public QWidget, public zr::IDocumentView {
    Q_OBJECT
public:
    explicit CZRQ40View(zr::IPanelDocument& document, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate() override;

    // Sends the value of a clicked radio. 0 when nothing was sent or the write
    // failed (the group is then set back), 1 otherwise.
    int SelectRadioParam(int nIndex, int nValue, int nRadioId);
    void ShowParamValue(int nIndex, int nScrollId, int nTextId, int nValue);
    void UpdateControlStates(int nControlId);
    // The horizontal and vertical scroll handling of the form. True when a
    // position was sent and the camera took it.
    bool OnScroll(int nScrollId, zr::ScrollCode code, int nTrackPosition);

    // Scan area: the picture of the read-out window, redrawn from the controls.
    void DrawScanAreaPreview();

    // Camera information and the serial number.
    void ShowCameraInfo();
    void OnSerialDigits();
    void OnSerialSpin(int nDelta);
    void OnWriteSerial();
    void AppendAdjustLog();

    void OnFactorySet();

    const zr::DialogControls& Controls() const { return m_controls; }
    QSize sizeHint() const override { return m_formSize; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void ConnectRadios();
    void ConnectScrollBars();
    void ConnectGroupControls();
    void OnScrollAction(const zr::ScrollBinding& binding, QScrollBar* bar, int action);
    void OnBarValueSet(const zr::ScrollBinding& binding, QScrollBar* bar, int value);
    void SetBarValue(QScrollBar* bar, int value);
    void CheckRadioGroups();
    void CheckShutterRadio();
    void UpdateCaption();
    void UpdateTriggerBlock();
    void UpdateShutterBlock();
    void UpdateScanAreaBlock();
    void CoupleScanAreaPartner(const zr::ScrollBinding& moved, int nPosition);
    zr::ScanAreaPreview::State ScanAreaState() const;
    void ShowPanelMessage(const zr::UserMessage& message);
    bool IsChecked(int id) const { return m_controls.IsChecked(id); }
    void Enable(int id, bool enable) { m_controls.Enable(id, enable); }

    zr::IPanelDocument& m_document;
    zr::DialogControls m_controls;
    QSize m_formSize;
    QBasicTimer m_timer;
    zr::ScanAreaPreview* m_pScanPreview = nullptr;
    bool m_bSettingBar = false; // the panel itself is moving a scroll bar

    // The camera's identification texts, decoded at each refresh.
    QString m_strModelName;
    QString m_strSerialEdit;
    QString m_strSerialText;
    QString m_strVersion;
    QString m_strVendor;
    int m_nSerialDigits = 1;  // 0: seven digits, 1: eight digits

    // Built with the view but attached to no control: the serial-number edit
    // takes any text, and the checks of OnWriteSerial decide.
    zr::CCameraCharEdit m_cameraCharEdit;
};
