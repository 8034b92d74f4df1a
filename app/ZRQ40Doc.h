#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChannelWatch.h"
#include "PanelDocument.h"
#include "WindowParts.h"
#include "ZrFile.h"
#include "uikit/Shell.h"

namespace zr {
class PromptFolders;
class RecentFileList;
} // namespace zr

// The settings document. The camera's values live in theCamera; the document
// saves and loads them as ".zr" files, runs the whole-camera commands, and
// passes the panel's one-parameter requests on, marking itself modified when
// a kept value changed.
class CZRQ40Doc : public zr::IPanelDocument {
public:
    CZRQ40Doc(zr::ui::IShell& shell, const zr::WindowParts& parts);
    ~CZRQ40Doc() override;

    // Operations of the panel.
    int SendParamToCamera(int nIndex, int nValue) override;
    int UploadParamFromCamera(int nIndex) override;
    int UploadAllFromCamera() override;
    int SendAllToCamera();
    int GetParamValue(int nIndex) const override;
    void UpdateAllViews() override;
    // The values kept are the camera's and its channel is not in doubt.
    bool IsConnected() const override;
    // Tells the views when it changes.
    void SetConnected(bool bConnected) override;
    bool SaveCameraSettingsAs() override;

    // Before a camera operation: a channel in doubt after a failed exchange
    // is checked (zr::ChannelWatch) and the user told, once, when it is
    // lost or another camera answers; false when the operation must not go
    // on. Another camera is read whole and shown, and the document drops
    // its file name, so its settings never overwrite the other camera's file.
    bool CheckChannel() override;
    // The channel as the program opened it, and the camera read on it.
    zr::ChannelWatch& Watch() { return m_watch; }
    // Runs whenever IsConnected may have changed with the channel's doubt
    // (the frame's channel pane says " lost").
    void SetChannelStateListener(std::function<void()> listener) {
        m_channelStateChanged = std::move(listener);
    }
    // The whole read after the channel changed (Connect...): another camera
    // than the one read before makes the document lose its file name.
    int UploadAllFromNewChannel();

    // Runs a close request that waited for a transfer, before the next one
    // starts; true when the program is closing.
    void SetWaitingCloseRunner(std::function<bool()> runner) {
        m_closeIfWaiting = std::move(runner);
    }

    void AddView(zr::IDocumentView* view) { m_views.push_back(view); }
    void InitialUpdateViews();

    // Interface menu commands.
    void OnReadFromCamera();
    void OnWriteToCamera();
    // "Not carried out": the channel check said no (and told the user).
    static constexpr int CHANNEL_REFUSED = -1002;
    void OnManualCommand();
    void OnCommandMenu();

    // Document state.
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }
    const std::string& GetPathName() const { return m_strPathName; }
    const std::string& GetTitle() const { return m_strTitle; }
    void SetPathName(const std::string& path);
    void SetDefaultTitle();

    // File operations.
    bool OnNewDocument();
    // Loads a file into theCamera and sends it to the camera. False when
    // nothing was loaded (the user has been told): the document and the
    // camera's values are then as they were.
    bool OnOpenDocument(const std::string& path);
    bool OnSaveDocument(const std::string& path);
    // Asks "Save changes to ...?" when modified; false when the user cancels
    // or the save fails.
    bool SaveModified();
    // Saves under `path`, or asks for a name when it is empty. With bReplace
    // the document takes the new name.
    bool DoSave(const std::string& path, bool bReplace = true);
    bool DoFileSave();
    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { DoSave(std::string()); }
    // The open or save prompt for settings files: their filters and extension.
    static zr::ui::FilePromptRequest DocumentPrompt(zr::ui::FilePromptMode mode, std::string title);

    // The recent-file list the document's path goes into; `changed` runs
    // after each change.
    void SetRecentFileList(zr::RecentFileList* list, std::function<void()> changed);
    // Where the Save As prompt starts, and learns the folder chosen; none:
    // the toolkit's choice.
    void SetPromptFolders(zr::PromptFolders* folders) { m_promptFolders = folders; }
    zr::IToolWindow* CommandMenuDialog() const { return m_pCmdMenuDlg.get(); }

private:
    // The whole read; `bChanged` says whether any kept value changed, which a
    // read stopped or failed part-way may also have done.
    int UploadAll(bool& bChanged);
    // Writes every setting, then reads them back and names those the camera
    // did not take.
    // `file`: the file whose settings are sent (File > Open); empty for
    // Write To Camera.
    void SendAllAndReadBack(const std::string& file = {});
    // The Save As prompt, offering `initialName`; empty when the user cancelled.
    std::string PromptSaveAsName(const std::string& initialName) const;
    bool WriteValues(const std::string& path, const zr::ZrValues& values) const;
    // "PATH is read-only.", or "Cannot save" with the reason.
    void ShowSaveError(zr::ZrFileError error, const std::string& path,
                       const std::string& why) const;
    void ShowFileError(const std::string& verb, const std::string& path,
                       const std::string& reason) const;
    void ShowExclamation(const std::string& text) const;
    void OnChannelDoubtChanged();
    // Tells the views when IsConnected changed since they were last told.
    void NotifyConnection();
    // The document's file was another camera's: a later Save asks for a name.
    void DropFileName();
    void OnOtherCamera(const zr::ChannelCheck& check);
    void TellOtherCamera(const std::string& before, const std::string& now);

    zr::ui::IShell& m_shell;
    const zr::WindowParts& m_parts;
    zr::PromptFolders* m_promptFolders = nullptr;
    std::vector<zr::IDocumentView*> m_views;
    bool m_bModified = false;
    bool m_bConnected = true;
    bool m_bShownConnected = true;   // IsConnected as the views were last told
    bool m_bOtherCameraRead = false; // the last good whole read found another camera
    std::string m_strPathName;
    std::string m_strTitle;
    zr::RecentFileList* m_recentFiles = nullptr;
    std::function<void()> m_recentFilesChanged;
    std::unique_ptr<zr::IToolWindow> m_pCmdMenuDlg; // modeless, created on first use
    zr::ChannelWatch m_watch;
    std::function<void()> m_channelStateChanged;
    std::function<bool()> m_closeIfWaiting;
};
