#pragma once

#include <QDialog>

#include "DialogControls.h"

// "Manual Command": sends one typed command text to the camera unchanged,
// as a write ("Send") or as a read whose six reply characters are shown
// ("Read"). Modal; the caller reads the whole camera again once it closes.
class CManualCmdDlg : public QDialog {
    Q_OBJECT
public:
    explicit CManualCmdDlg(QWidget* parent = nullptr);

    void OnSend();
    void OnRead();

    // A control by its template id (1110 Send, 1111 Read, 1112/1113 the edits, 1 Exit).
    QWidget* Control(int id) const { return m_controls.Control(id); }

private:
    zr::DialogControls m_controls;
};
