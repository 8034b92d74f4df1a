#include "ZRQ40Doc.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <utility>

#include "CameraData.h"
#include "HeldMessages.h"
#include "MainFrame.h"
#include "ReadCameraSettings.h"
#include "RecentFileList.h"
#include "StringIds.h"
#include "StringTable.h"
#include "UserInterface.h"
#include "WorkingFolders.h"
#include "WriteReadBack.h"
#include "ZrFile.h"
#include "ZrLoadSave.h"
#include "platform/Conventions.h"

namespace {

constexpr const char* kUntitled = "Untitled";
constexpr const char* kDefaultExtension = "zr";
constexpr const char* kBackupName = "Before factory reset.zr";

std::string AppTitle() {
    return std::string(zr::LoadStringRes(zr::ids::IDS_APP_TITLE));
}

std::string WriteStoppedText(const CCameraData::BulkWriteCount& count) {
    return "Write To Camera was cancelled: " + std::to_string(count.sent) + " of " +
           std::to_string(count.total) +
           " settings were sent; the camera may hold a mix of old and new settings.";
}

// A file's write that failed part-way: the camera holds some of the file.
std::string FileWriteCutOffText(const std::string& path, const CCameraData::BulkWriteCount& count) {
    return "Sending " + zr::FileNameOf(path) +
           " to the camera was cut off: " + std::to_string(count.sent) + " of " +
           std::to_string(count.total) +
           " settings reached the camera. Its settings are a mix of the file's and its own "
           "until the file is sent again.";
}

} // namespace

CZRQ40Doc::CZRQ40Doc(zr::ui::IShell& shell, const zr::WindowParts& parts)
    : m_shell(shell), m_parts(parts), m_watch(theCamera) {
    SetDefaultTitle();
    theCamera.SetDoubtObserver([this] { OnChannelDoubtChanged(); });
}

CZRQ40Doc::~CZRQ40Doc() {
    theCamera.SetDoubtObserver({});
}

bool CZRQ40Doc::IsConnected() const {
    return m_bConnected && !theCamera.IsInDoubt();
}

void CZRQ40Doc::OnChannelDoubtChanged() {
    NotifyConnection();
    if (m_channelStateChanged)
        m_channelStateChanged();
}

bool CZRQ40Doc::CheckChannel() {
    const zr::ChannelCheck check = m_watch.Check();
    switch (check.outcome) {
    case zr::ChannelCheck::Outcome::Failed:
        if (!check.message.empty())
            zr::ShowUserMessage(check.message, AppTitle(), zr::MessageIcon::Error);
        return false;
    case zr::ChannelCheck::Outcome::OtherCamera:
        OnOtherCamera(check);
        return false;
    default:
        return true;
    }
}

void CZRQ40Doc::OnOtherCamera(const zr::ChannelCheck& check) {
    bool bChanged = false;
    UploadAll(bChanged);
    UpdateAllViews();
    TellOtherCamera(check.before, check.now);
}

// The document's file was the other camera's: it loses its name, so that
// Save cannot overwrite that file with this camera's settings. Through the
// core's user interface, as the failures are: a control whose press started
// this stops repeating before the box shows.
void CZRQ40Doc::TellOtherCamera(const std::string& before, const std::string& now) {
    const std::string dropped = m_strPathName.empty() ? "" : zr::FileNameOf(m_strPathName);
    DropFileName();
    SetModifiedFlag();
    std::string text = "Another camera is on " +
                       CMainFrame::ChannelText(m_watch.CurrentChannel().library,
                                               m_watch.CurrentChannel().serialIndex) +
                       " now: serial number " + now + " (before: " + before +
                       "). The panel shows its settings; nothing was sent to it.";
    if (!dropped.empty())
        text += " " + dropped + " is left as it was: Save asks for a new name.";
    zr::ShowUserMessage(text, AppTitle(), zr::MessageIcon::Exclamation);
}

void CZRQ40Doc::DropFileName() {
    m_strPathName.clear();
    SetDefaultTitle();
}

// The same camera again leaves the document's name and modified flag as
// they were (unless a read that failed part-way changed values).
int CZRQ40Doc::UploadAllFromNewChannel() {
    bool bChanged = false;
    const bool wasModified = m_bModified;
    const std::string before = m_watch.KnownSerial().value_or("");
    const int result = UploadAll(bChanged);
    if (result > 0 && m_bOtherCameraRead) {
        UpdateAllViews();
        TellOtherCamera(before, m_watch.KnownSerial().value_or(""));
        return result;
    }
    SetModifiedFlag(wasModified || (result <= 0 && bChanged));
    UpdateAllViews();
    return result;
}

int CZRQ40Doc::SendParamToCamera(int nIndex, int nValue) {
    if (!CheckChannel())
        return CHANNEL_REFUSED;
    const int result = theCamera.SendParam(nIndex, nValue);
    if (result > 0)
        SetModifiedFlag();
    return result;
}

int CZRQ40Doc::UploadParamFromCamera(int nIndex) {
    if (!CheckChannel())
        return CHANNEL_REFUSED;
    const int result = theCamera.UploadParam(nIndex);
    if (result > 0)
        SetModifiedFlag();
    return result;
}

// Only a whole read that succeeded makes the kept values the camera's again;
// one that failed or stopped part-way leaves some of them from elsewhere, and
// has changed the document only if a value it got differs.
int CZRQ40Doc::UploadAll(bool& bChanged) {
    const zr::ZrValues before = zr::CollectZrValues(theCamera);
    const int result = theCamera.UploadAllParams();
    bChanged = zr::CollectZrValues(theCamera) != before;
    if (result > 0 || bChanged)
        SetModifiedFlag();
    m_bOtherCameraRead = result > 0 && m_watch.RememberCamera();
    SetConnected(result > 0);
    return result;
}

int CZRQ40Doc::UploadAllFromCamera() {
    bool bChanged = false;
    return UploadAll(bChanged);
}

// A refused value stopped the write before anything was sent; a stopped one
// leaves the camera with some of the values and the marker set.
int CZRQ40Doc::SendAllToCamera() {
    const int result = theCamera.SendAllParams();
    if (result < 0 && result != CCameraData::VALUE_REFUSED)
        SetConnected(false);
    return result;
}

void CZRQ40Doc::SetConnected(bool bConnected) {
    m_bConnected = bConnected;
    NotifyConnection();
}

void CZRQ40Doc::NotifyConnection() {
    const bool connected = IsConnected();
    if (connected == m_bShownConnected)
        return;
    m_bShownConnected = connected;
    for (zr::IDocumentView* view : m_views)
        view->OnConnectionChanged();
}

int CZRQ40Doc::GetParamValue(int nIndex) const {
    return theCamera.GetValue(nIndex, false);
}

// The write and its read-back share one progress window. A write the user
// stopped is told once the window has gone; a stopped read-back says nothing.
// A file's write that failed after some rows says how far it got, in one
// box with the communication error as its reason.
void CZRQ40Doc::SendAllAndReadBack(const std::string& file) {
    int result = 0;
    std::string cutOff;
    {
        zr::LongOperation operation(CCameraData::kWritingAllTitle);
        std::optional<zr::HeldMessages> held;
        if (!file.empty())
            held.emplace();
        result = SendAllToCamera();
        const CCameraData::BulkWriteCount count = theCamera.LastBulkWrite();
        if (held && result < 0 && result != CCameraData::STOPPED &&
            result != CCameraData::VALUE_REFUSED && count.sent > 0)
            cutOff = held->WithReason(FileWriteCutOffText(file, count));
        else if (held)
            held->ShowKept();
        if (result >= 0)
            zr::WriteReadBack(m_shell, theCamera).Check(zr::CollectZrValues(theCamera));
    }
    if (result == CCameraData::STOPPED)
        ShowExclamation(WriteStoppedText(theCamera.LastBulkWrite()));
    if (!cutOff.empty())
        m_shell.ShowMessageBox(
            {cutOff, AppTitle(), zr::MessageIcon::Error, zr::ui::MessageButtons::Ok});
}

// A copy of what the camera holds: the document keeps its name and values, so
// a later Save cannot overwrite the backup with other settings.
// The name offered is never the document's own, so that Enter does not
// replace a golden file with what the camera holds.
bool CZRQ40Doc::SaveCameraSettingsAs() {
    std::filesystem::path offered = kBackupName;
    if (!m_strPathName.empty())
        offered = std::filesystem::path(m_strPathName).parent_path() / kBackupName;
    const std::string name = PromptSaveAsName(offered.string());
    if (name.empty())
        return false;
    // A file that cannot be written is known before the camera is read.
    std::string why;
    if (const zr::ZrFileError error = zr::CheckSaveTarget(name, why);
        error != zr::ZrFileError::None) {
        ShowSaveError(error, name, why);
        return false;
    }
    zr::ZrValues values{};
    if (const int result = zr::ReadCameraSettings(theCamera, values); result < 0) {
        if (result != CCameraData::STOPPED)
            theCamera.ShowCommError();
        return false;
    }
    return WriteValues(name, values);
}

void CZRQ40Doc::UpdateAllViews() {
    for (zr::IDocumentView* view : m_views)
        view->OnUpdate();
}

void CZRQ40Doc::InitialUpdateViews() {
    for (zr::IDocumentView* view : m_views)
        view->OnInitialUpdate();
}

// A read stopped or failed part-way has still replaced the values it got.
void CZRQ40Doc::OnReadFromCamera() {
    if (!CheckChannel())
        return;
    bool bChanged = false;
    if (UploadAll(bChanged) > 0 || bChanged)
        UpdateAllViews();
}

void CZRQ40Doc::OnWriteToCamera() {
    if (!CheckChannel())
        return;
    SendAllAndReadBack();
}

// Whatever was done by hand, the panel shows the camera as it now is.
void CZRQ40Doc::OnManualCommand() {
    if (!CheckChannel())
        return;
    if (m_parts.runManualCommand)
        m_parts.runManualCommand(m_shell, [this] { return CheckChannel(); });
    if (m_closeIfWaiting && m_closeIfWaiting())
        return;
    OnReadFromCamera();
}

// A visible register editor only takes the focus; a closed one is built anew,
// so that its opening (the service enable code) runs again.
void CZRQ40Doc::OnCommandMenu() {
    if (!CheckChannel())
        return;
    if (m_pCmdMenuDlg) {
        if (m_pCmdMenuDlg->IsWindowVisible()) {
            m_pCmdMenuDlg->Activate();
            return;
        }
        m_pCmdMenuDlg.reset();
    }
    if (m_parts.createCommandMenu)
        m_pCmdMenuDlg = m_parts.createCommandMenu(m_shell, [this] { return CheckChannel(); });
}

void CZRQ40Doc::SetRecentFileList(zr::RecentFileList* list, std::function<void()> changed) {
    m_recentFiles = list;
    m_recentFilesChanged = std::move(changed);
}

void CZRQ40Doc::SetPathName(const std::string& path) {
    m_strPathName = zr::AbsolutePath(path);
    m_strTitle = zr::FileNameOf(path);
    if (m_recentFiles) {
        m_recentFiles->Add(m_strPathName);
        if (m_recentFilesChanged)
            m_recentFilesChanged();
    }
}

void CZRQ40Doc::SetDefaultTitle() {
    m_strTitle = kUntitled;
}

bool CZRQ40Doc::OnNewDocument() {
    m_strPathName.clear();
    SetDefaultTitle();
    SetModifiedFlag(false);
    return true;
}

void CZRQ40Doc::ShowExclamation(const std::string& text) const {
    m_shell.ShowMessageBox(
        {text, AppTitle(), zr::MessageIcon::Exclamation, zr::ui::MessageButtons::Ok});
}

// The whole path, since "zero" alone would not say which file was meant, and
// the reason as a sentence: "Is a FIFO, not a file."
void CZRQ40Doc::ShowFileError(const std::string& verb, const std::string& path,
                              const std::string& reason) const {
    std::string sentence = reason;
    if (!sentence.empty()) {
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
        if (sentence.back() != '.')
            sentence += '.';
    }
    ShowExclamation(verb + " \"" + zr::platform::NativePath(path) + "\".\n" + sentence);
}

bool CZRQ40Doc::OnOpenDocument(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (zr::ReadZrFileBytes(path, bytes, why) != zr::ZrFileError::None) {
        ShowFileError("Cannot open", path, why);
        return false;
    }
    const zr::ZrParseResult parsed = zr::DecodeZr(bytes);
    switch (parsed.status) {
    case zr::ZrParseStatus::Ok:
        break;
    case zr::ZrParseStatus::Empty: // nothing to load, and no error
        SetModifiedFlag(false);
        return true;
    case zr::ZrParseStatus::HeaderMismatch:
        ShowExclamation(
            zr::FormatStringRes(zr::ids::IDS_FILE_MISMATCH, {zr::FileNameOf(path), AppTitle()}));
        return false;
    case zr::ZrParseStatus::Truncated:
        // Nothing has been applied: the whole file is checked first.
        ShowExclamation("Unexpected file format.");
        return false;
    }
    // A value the camera would not receive unchanged refuses the whole file
    // before anything is kept or sent.
    if (const std::string refused = zr::UnsendableZrValueText(parsed.values); !refused.empty()) {
        ShowExclamation(refused);
        return false;
    }
    zr::ApplyZrValues(theCamera, parsed.values);
    SendAllAndReadBack(path);
    SetModifiedFlag(false);
    return true;
}

bool CZRQ40Doc::OnSaveDocument(const std::string& path) {
    if (!WriteValues(path, zr::CollectZrValues(theCamera)))
        return false;
    SetModifiedFlag(false);
    return true;
}

bool CZRQ40Doc::WriteValues(const std::string& path, const zr::ZrValues& values) const {
    std::string why;
    const zr::ZrFileError error = zr::WriteFileAtomically(path, zr::EncodeZr(values), why);
    if (error != zr::ZrFileError::None) {
        ShowSaveError(error, path, why);
        return false;
    }
    return true;
}

void CZRQ40Doc::ShowSaveError(zr::ZrFileError error, const std::string& path,
                              const std::string& why) const {
    if (error == zr::ZrFileError::ReadOnly)
        ShowExclamation(zr::ReadOnlyFileText(zr::platform::NativePath(path)) + ".");
    else
        ShowFileError("Cannot save", path, why);
}

bool CZRQ40Doc::SaveModified() {
    if (!IsModified())
        return true;
    const std::string name = m_strPathName.empty() ? m_strTitle : zr::FileNameOf(m_strPathName);
    const zr::ui::MessageAnswer answer =
        m_shell.ShowMessageBox({"Save changes to " + name + "?", AppTitle(),
                                zr::MessageIcon::Exclamation, zr::ui::MessageButtons::YesNoCancel});
    switch (answer) {
    case zr::ui::MessageAnswer::Cancel:
        return false;
    case zr::ui::MessageAnswer::Yes:
        return DoFileSave();
    default:
        return true;
    }
}

zr::ui::FilePromptRequest CZRQ40Doc::DocumentPrompt(zr::ui::FilePromptMode mode,
                                                    std::string title) {
    zr::ui::FilePromptRequest request;
    request.mode = mode;
    request.title = std::move(title);
    request.filters = {{"ZR-VT300DLC Files (*.zr)", "*.zr"}, {"All Files (*.*)", "*.*"}};
    request.defaultExtension = kDefaultExtension;
    return request;
}

std::string CZRQ40Doc::PromptSaveAsName(const std::string& initialName) const {
    zr::ui::FilePromptRequest request = DocumentPrompt(zr::ui::FilePromptMode::Save, "Save As");
    request.initialName = initialName;
    if (m_promptFolders)
        request.initialFolder = m_promptFolders->InitialFolder();
    std::string name = m_shell.PromptFileName(request);
    if (m_promptFolders)
        m_promptFolders->Chosen(name);
    // A name typed without an extension takes ".zr".
    if (!name.empty() && std::filesystem::path(name).extension().empty())
        name += std::string(".") + kDefaultExtension;
    return name;
}

bool CZRQ40Doc::DoSave(const std::string& path, bool bReplace) {
    const std::string offered =
        m_strPathName.empty() ? m_strTitle + "." + kDefaultExtension : m_strPathName;
    const std::string name = path.empty() ? PromptSaveAsName(offered) : path;
    if (name.empty())
        return false;
    if (!OnSaveDocument(name))
        return false;
    if (bReplace)
        SetPathName(name);
    return true;
}

// A read-only file keeps its contents: Save asks for another name instead.
bool CZRQ40Doc::DoFileSave() {
    std::string why;
    if (!m_strPathName.empty() &&
        zr::CheckSaveTarget(m_strPathName, why) == zr::ZrFileError::ReadOnly)
        return DoSave(std::string());
    return DoSave(m_strPathName);
}
