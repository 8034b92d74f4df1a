#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CameraLinkLibraries.h"
#include "PortList.h"
#include "uikit/Shell.h"

// Select Communication System: an RS-232C port with its baud rate, or the
// serial library of a Camera Link board. The caller reads the result fields
// after DoModal.
class CSelectCommDlg : public zr::ui::IDialogEvents {
public:
    static constexpr int kPortButtons = 13; // COM 1..COM10, Euresys, Matrox, Other Factory
    static constexpr int kEuresys = 10;
    static constexpr int kMatrox = 11;
    static constexpr int kOtherFactory = 12;

    explicit CSelectCommDlg(zr::ui::IShell& shell) : m_shell(shell) {}

    // Builds the dialog from template 132 and runs it.
    int DoModal();
    // Opens on "Other Factory" with `path` as its library instead of COM 1.
    void PresetLibrary(const std::string& path);
    // Opens on an earlier choice (the channel in use, for Connect...).
    void PresetChoice(int nPortSel, int nBaudSel, const std::string& dllPath);
    // Where "Ports..." finds the serial devices present (ListSerialPorts).
    void SetPortLister(std::function<std::vector<zr::SerialPortEntry>()> lister) {
        m_listPorts = std::move(lister);
    }
    // Where "Board Ports..." finds the boards' serial ports (ListCameraLinkPorts).
    void SetBoardPortLister(std::function<std::vector<zr::CameraLinkPort>()> lister) {
        m_listBoardPorts = std::move(lister);
    }

    bool m_bOpen = false;
    bool m_bBrowsing = false;
    int m_nCommType = 0; // 0: RS-232C, 1: Camera Link board
    int m_nPortSel = 0;  // 0..9: COM 1..COM10, 10: Euresys, 11: Matrox, 12: Other Factory
    int m_nBaudSel = 0;  // 0: 9600 baud, 1: 115200 baud
    std::string m_strDllPath;
    int m_nSerialIndex = 0; // the board's serial port, for clSerialInit

    // The Camera Link library of the choice: a board maker's is looked for
    // in the libraries' folders first, then left to the loader's search.
    std::string ChosenLibrary() const;
    // The settings group of each library's port, keyed by its full path with
    // '%', '/' and '\\' percent-encoded.
    static constexpr const char* kPortsGroup = "CameraLinkPorts";
    static std::string LibraryKey(const std::string& path);

    // The dialog while it runs, else null.
    zr::ui::IDialog* Dialog() const { return m_pDialog; }

    void OnCommand(int id, zr::ui::Notify notify) override;
    void OnOK();
    void OnCancel();

private:
    void OnInitDialog();
    void FieldsToControls();
    void ControlsToFields();
    void OnComPort();
    void OnBoardMaker();
    void OnOtherFactory();
    void OnBrowse();
    void OnPorts();
    void OnBoardPorts();
    void OnLibraryChanged();
    void ShowBoardPort();
    void ShowPortDevice(int port);
    void EnableSerialSettings(bool enable);
    void EnableLibraryPath(bool enable);

    zr::ui::IShell& m_shell;
    zr::ui::IDialog* m_pDialog = nullptr;
    std::function<std::vector<zr::SerialPortEntry>()> m_listPorts = [] {
        return zr::ListSerialPorts();
    };
    std::function<std::vector<zr::CameraLinkPort>()> m_listBoardPorts = [] {
        return zr::ListCameraLinkPorts(zr::SimulatedCameraLinkRequested());
    };
    // The library whose stored port m_nSerialIndex is, so that choosing the
    // same library again keeps a port chosen since.
    std::string m_strPortLibrary;
};
