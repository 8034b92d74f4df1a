#pragma once

#include <functional>
#include <memory>

#include "uikit/Shell.h"

// "Manual Command": sends one typed command text to the camera unchanged,
// as a write ("Send") or as a read whose six reply characters are shown
// ("Read"). Modal; the caller reads the whole camera again once it closes.
class CManualCmdDlg : public zr::ui::IDialogEvents {
public:
    // `checkChannel` runs before each Send and Read: a channel in doubt after
    // a failed exchange is reopened and its camera's serial number checked;
    // false (the user has been told) sends nothing.
    explicit CManualCmdDlg(zr::ui::IShell& shell, std::function<bool()> checkChannel = {});
    ~CManualCmdDlg() override;

    // Builds the window from template 135 and runs it until "Exit", Enter,
    // Esc or the close box ends it. Returns the dialog's result (1 or 2).
    int DoModal();

    void OnSend();
    void OnRead();

    void OnCommand(int id, zr::ui::Notify notify) override;

    // The window while DoModal runs, else null.
    zr::ui::IDialog* Dialog() const { return m_pDialog.get(); }

private:
    std::string TransmissionBytes() const;

    bool ChannelReady() const { return !m_checkChannel || m_checkChannel(); }

    zr::ui::IShell& m_shell;
    std::function<bool()> m_checkChannel;
    std::unique_ptr<zr::ui::IDialog> m_pDialog;
};
