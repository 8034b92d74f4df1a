#pragma once

#include <functional>
#include <memory>
#include <string>

#include "RegisterCommand.h"
#include "ToolIds.h"
#include "UserInterface.h"
#include "uikit/Shell.h"

// "Command Menu": the register editor. Writes and reads the camera's
// registers 32 addresses at a time, in FPGA or EEPROM mode and in the
// Common, TG, CMOS or INFO area, with command texts it builds itself.
// Modeless: Create() builds the hidden window and runs the opening, the
// creator shows it; Enter, Esc and the close box only hide it.
class CCommandMenuDlg : public zr::ui::IDialogEvents {
public:
    // `checkChannel` runs before each row's write or read: a channel in
    // doubt after a failed exchange is reopened and its camera's serial
    // number checked; false (the user has been told) sends nothing.
    explicit CCommandMenuDlg(zr::ui::IShell& shell, std::function<bool()> checkChannel = {});
    ~CCommandMenuDlg() override;

    // Builds the window from template 138, sends the service-enable command
    // and fills the rows for FPGA, TG, 00-1F. False when already created.
    virtual bool Create();

    void ShowWindow(bool show);
    bool IsWindowVisible() const;
    // Brings the window to the front with the input focus.
    void Activate();

    // Refills the 32 rows for the checked area and page, discarding their text.
    void RefreshRows();
    void WriteRow(int nAddressId, int nDataId);
    void ReadRow(int nAddressId, int nDataId);
    // Every row in turn, as one long operation, up to the first row that fails.
    void WriteAllRows();
    void ReadAllRows();
    static constexpr const char* kWritingRowsTitle = "Writing the registers to the camera";
    static constexpr const char* kReadingRowsTitle = "Reading the registers from the camera";

    void OnCommand(int id, zr::ui::Notify notify) override;

    // The window once created, else null.
    zr::ui::IDialog* Dialog() const { return m_pDialog.get(); }

    // The command that opens every session with the register editor: it
    // writes the service enable code. Sent exactly as the camera expects it.
    static constexpr const char* OPENING_COMMAND = "58EB50380F2074";

private:
    bool WriteRowChecked(int nAddressId, int nDataId);
    bool ReadRowChecked(int nAddressId, int nDataId);
    void ReportRow(zr::ProgressActivity activity, int row) const;
    void Complain(const char* utf8Text);
    int SendCommand(const std::string& text);
    int Transact(const std::string& text, char* reply);

    zr::tools::RegisterMode CheckedMode() const;
    zr::tools::RegisterArea CheckedArea() const;
    int CheckedPage() const;

    bool ChannelReady() const { return !m_checkChannel || m_checkChannel(); }

    zr::ui::IShell& m_shell;
    std::function<bool()> m_checkChannel;
    std::unique_ptr<zr::ui::IDialog> m_pDialog;
};
