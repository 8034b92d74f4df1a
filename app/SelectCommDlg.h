#pragma once

#include <QDialog>
#include <QString>

#include "DialogControls.h"

// Select Communication System: an RS-232C port with its baud rate, or the
// serial library of a Camera Link board. The caller reads the result fields
// after the modal run.
class CSelectCommDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPortButtons = 13;  // COM 1..COM10, Euresys, Matrox, Other Factory
    static constexpr int kEuresys = 10;
    static constexpr int kMatrox = 11;

    explicit CSelectCommDlg(QWidget* parent = nullptr);

    bool m_bOpen = false;
    bool m_bBrowsing = false;
    int m_nCommType = 0;  // 0: RS-232C, 1: Camera Link board
    int m_nPortSel = 0;   // 0..9: COM 1..COM10, 10: Euresys, 11: Matrox, 12: Other Factory
    int m_nBaudSel = 0;   // 0: 9600 baud, 1: 115200 baud
    QString m_strDllPath;

    const zr::DialogControls& Controls() const { return m_controls; }

    void OnOK();
    void OnCancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FieldsToControls();
    void ControlsToFields();
    void OnComPort();
    void OnBoardMaker();
    void OnOtherFactory();
    void OnBrowse();
    void EnableBaud(bool enable);
    void EnableLibraryPath(bool enable);

    zr::DialogControls m_controls;
};
