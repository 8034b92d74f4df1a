#include "ZRQ40Doc.h"

#include <cctype>
#include <filesystem>

#include "CameraData.h"
#include "RecentFileList.h"
#include "StringIds.h"
#include "StringTable.h"
#include "ZrFile.h"

namespace {

constexpr const char* kUntitled = "Untitled";
constexpr const char* kDefaultExtension = "zr";

std::string AppTitle() {
    return std::string(zr::LoadStringRes(zr::ids::IDS_APP_TITLE));
}

std::vector<zr::ui::FileFilter> DocumentFilters() {
    return {{"ZR-VT300DLC Files (*.zr)", "*.zr"}, {"All Files (*.*)", "*.*"}};
}

// The path as the user knows it on this system.
std::string NativePath(std::string path) {
#ifdef _WIN32
    for (char& c : path)
        if (c == '/')
            c = '\\';
#endif
    return path;
}

} // namespace

CZRQ40Doc::CZRQ40Doc(zr::ui::IShell& shell, const zr::WindowParts& parts)
    : m_shell(shell), m_parts(parts) {
    SetDefaultTitle();
}

CZRQ40Doc::~CZRQ40Doc() = default;

int CZRQ40Doc::SendParamToCamera(int nIndex, int nValue) {
    const int result = theCamera.SendParam(nIndex, nValue);
    if (result > 0)
        SetModifiedFlag();
    return result;
}

int CZRQ40Doc::UploadParamFromCamera(int nIndex) {
    const int result = theCamera.UploadParam(nIndex);
    if (result > 0)
        SetModifiedFlag();
    return result;
}

// Only a whole read that succeeded makes the kept values the camera's again;
// one that failed or stopped part-way leaves some of them from elsewhere.
int CZRQ40Doc::UploadAllFromCamera() {
    const int result = theCamera.UploadAllParams();
    if (result > 0)
        SetModifiedFlag();
    SetConnected(result > 0);
    return result;
}

// A refused value stopped the write before anything was sent.
int CZRQ40Doc::SendAllToCamera() {
    const int result = theCamera.SendAllParams();
    if (result < 0 && result != CCameraData::VALUE_REFUSED)
        SetConnected(false);
    return result;
}

void CZRQ40Doc::SetConnected(bool bConnected) {
    if (m_bConnected == bConnected)
        return;
    m_bConnected = bConnected;
    for (zr::IDocumentView* view : m_views)
        view->OnConnectionChanged();
}

int CZRQ40Doc::GetParamValue(int nIndex) const {
    return theCamera.GetValue(nIndex, false);
}

void CZRQ40Doc::UpdateAllViews() {
    for (zr::IDocumentView* view : m_views)
        view->OnUpdate();
}

void CZRQ40Doc::InitialUpdateViews() {
    for (zr::IDocumentView* view : m_views)
        view->OnInitialUpdate();
}

void CZRQ40Doc::OnReadFromCamera() {
    if (UploadAllFromCamera() > 0)
        UpdateAllViews();
}

void CZRQ40Doc::OnWriteToCamera() {
    SendAllToCamera();
}

// Whatever was done by hand, the panel shows the camera as it now is.
void CZRQ40Doc::OnManualCommand() {
    if (m_parts.runManualCommand)
        m_parts.runManualCommand(m_shell);
    OnReadFromCamera();
}

// A visible register editor only takes the focus; a closed one is built anew,
// so that its opening (the service enable code) runs again.
void CZRQ40Doc::OnCommandMenu() {
    if (m_pCmdMenuDlg) {
        if (m_pCmdMenuDlg->IsWindowVisible()) {
            m_pCmdMenuDlg->Activate();
            return;
        }
        m_pCmdMenuDlg.reset();
    }
    if (m_parts.createCommandMenu)
        m_pCmdMenuDlg = m_parts.createCommandMenu(m_shell);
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
    ShowExclamation(verb + " \"" + NativePath(path) + "\".\n" + sentence);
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
    SendAllToCamera();
    SetModifiedFlag(false);
    return true;
}

bool CZRQ40Doc::OnSaveDocument(const std::string& path) {
    const std::vector<uint8_t> bytes = zr::EncodeZr(zr::CollectZrValues(theCamera));
    std::string why;
    if (zr::WriteFileAtomically(path, bytes, why) != zr::ZrFileError::None) {
        ShowFileError("Cannot save", path, why);
        return false;
    }
    SetModifiedFlag(false);
    return true;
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

bool CZRQ40Doc::DoSave(const std::string& path, bool bReplace) {
    std::string name = path;
    if (name.empty()) {
        zr::ui::FilePromptRequest request;
        request.mode = zr::ui::FilePromptMode::Save;
        request.title = "Save As";
        request.filters = DocumentFilters();
        request.defaultExtension = kDefaultExtension;
        request.initialName =
            m_strPathName.empty() ? m_strTitle + "." + kDefaultExtension : m_strPathName;
        name = m_shell.PromptFileName(request);
        if (name.empty())
            return false;
        // A name typed without an extension takes ".zr".
        if (std::filesystem::path(name).extension().empty())
            name += std::string(".") + kDefaultExtension;
    }
    if (!OnSaveDocument(name))
        return false;
    if (bReplace)
        SetPathName(name);
    return true;
}

bool CZRQ40Doc::DoFileSave() {
    return DoSave(m_strPathName);
}
