#pragma once

#include <QDialog>
#include <string>

#include "DialogControls.h"
#include "RegisterCommand.h"
#include "ToolIds.h"

// "Command Menu": the register editor. Writes and reads the camera's
// registers 32 addresses at a time, in FPGA or EEPROM mode and in the
// Common, TG, CMOS or INFO area, with command texts it builds itself.
// Modeless: Create() builds the window and runs the opening, the creator
// shows it; closing only hides it.
class CCommandMenuDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCommandMenuDlg(QWidget* parent = nullptr);

    // Builds the window, sends the service-enable command and fills the rows
    // for FPGA, TG, 00-1F. False when the window was already created.
    virtual bool Create();

    // Refills the 32 rows for the checked area and page, discarding their text.
    void RefreshRows();
    void WriteRow(int nAddressId, int nDataId);
    void ReadRow(int nAddressId, int nDataId);
    void WriteAllRows();
    void ReadAllRows();

    // A control by its template id (radios, row edits and buttons, 1150, 1151).
    QWidget* Control(int id) const { return m_controls.Control(id); }

    // The command that opens every session with the register editor: it
    // writes the service enable code. Sent exactly as the camera expects it.
    static constexpr const char* OPENING_COMMAND = "58EB50380F2074";

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ConnectControls();
    bool WriteRowChecked(int nAddressId, int nDataId);
    bool ReadRowChecked(int nAddressId, int nDataId);
    std::string TextOf(int id) const;
    void Complain(const char* utf8Text);

    zr::tools::RegisterMode CheckedMode() const;
    zr::tools::RegisterArea CheckedArea() const;
    int CheckedPage() const;

    bool m_bCreated = false;
    zr::DialogControls m_controls;
};
