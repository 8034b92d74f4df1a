#include "ZRQ40Doc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "CameraData.h"
#include "CommandMenuDlg.h"
#include "FileNamePrompt.h"
#include "ManualCmdDlg.h"
#include "MessageBox.h"
#include "RecentFileList.h"
#include "StringIds.h"
#include "StringTable.h"
#include "ZrFile.h"

namespace {

const QString kUntitled = QStringLiteral("Untitled");
const QString kFileFilters = QStringLiteral("ZR-VT300DLC Files (*.zr);;All Files (*.*)");
const QString kDefaultExtension = QStringLiteral("zr");

}  // namespace

CZRQ40Doc::CZRQ40Doc(QObject* parent) : QObject(parent) { SetDefaultTitle(); }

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

int CZRQ40Doc::UploadAllFromCamera() {
    const int result = theCamera.UploadAllParams();
    if (result > 0)
        SetModifiedFlag();
    return result;
}

int CZRQ40Doc::SendAllToCamera() { return theCamera.SendAllParams(); }

int CZRQ40Doc::GetParamValue(int nIndex) const { return theCamera.GetValue(nIndex, false); }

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

void CZRQ40Doc::OnWriteToCamera() { SendAllToCamera(); }

// Whatever was done by hand, the panel shows the camera as it now is.
void CZRQ40Doc::OnManualCommand() {
    CManualCmdDlg dialog;
    dialog.exec();
    OnReadFromCamera();
}

// A visible register editor only takes the focus; a closed one is built anew,
// so that its opening (the service enable code) runs again. It belongs to the
// main window and ends with it.
void CZRQ40Doc::OnCommandMenu() {
    if (m_pCmdMenuDlg) {
        if (m_pCmdMenuDlg->isVisible()) {
            m_pCmdMenuDlg->raise();
            m_pCmdMenuDlg->activateWindow();
            return;
        }
        delete m_pCmdMenuDlg;
        m_pCmdMenuDlg = nullptr;
    }
    m_pCmdMenuDlg = new CCommandMenuDlg(m_dialogParent);
    m_pCmdMenuDlg->Create();
    m_pCmdMenuDlg->show();
}

void CZRQ40Doc::SetPathName(const QString& path) {
    m_strPathName = QFileInfo(path).absoluteFilePath();
    m_strTitle = QFileInfo(path).fileName();
    if (m_recentFiles) {
        m_recentFiles->Add(m_strPathName);
        emit recentFilesChanged();
    }
}

void CZRQ40Doc::SetDefaultTitle() { m_strTitle = kUntitled; }

bool CZRQ40Doc::OnNewDocument() {
    m_strPathName.clear();
    SetDefaultTitle();
    SetModifiedFlag(false);
    return true;
}

// The whole path, since "zero" alone would not say which file was meant, and
// the reason as a sentence: "Is a FIFO, not a file."
void CZRQ40Doc::ShowFileError(const QString& format, const QString& path, const QString& reason) const {
    QString sentence = reason;
    if (!sentence.isEmpty()) {
        sentence[0] = sentence[0].toUpper();
        if (!sentence.endsWith(QLatin1Char('.')))
            sentence += QLatin1Char('.');
    }
    zr::ShowMessageBox(format.arg(QDir::toNativeSeparators(path), sentence), zr::AppTitle(),
                       zr::MessageIcon::Exclamation, m_dialogParent);
}

bool CZRQ40Doc::OnOpenDocument(const QString& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (zr::ReadZrFileBytes(QFile::encodeName(path).toStdString(), bytes, why) !=
        zr::ZrFileError::None) {
        ShowFileError(QStringLiteral("Cannot open \"%1\".\n%2"), path, QString::fromStdString(why));
        return false;
    }
    const zr::ZrParseResult parsed = zr::DecodeZr(bytes);
    switch (parsed.status) {
    case zr::ZrParseStatus::Ok:
        break;
    case zr::ZrParseStatus::Empty: // nothing to load, and no error
        SetModifiedFlag(false);
        return true;
    case zr::ZrParseStatus::HeaderMismatch: {
        const std::string message = zr::FormatStringRes(
            zr::ids::IDS_FILE_MISMATCH,
            {QFileInfo(path).fileName().toStdString(), zr::LoadStringRes(zr::ids::IDS_APP_TITLE)});
        zr::ShowMessageBox(QString::fromStdString(message), zr::AppTitle(),
                           zr::MessageIcon::Exclamation, m_dialogParent);
        return false;
    }
    case zr::ZrParseStatus::Truncated:
        // Nothing has been applied: the whole file is checked first.
        zr::ShowMessageBox(QStringLiteral("Unexpected file format."), zr::AppTitle(),
                           zr::MessageIcon::Exclamation, m_dialogParent);
        return false;
    }
    // A value the camera would not receive unchanged refuses the whole file
    // before anything is kept or sent.
    if (const std::string refused = zr::UnsendableZrValueText(parsed.values); !refused.empty()) {
        zr::ShowMessageBox(QString::fromStdString(refused), zr::AppTitle(),
                           zr::MessageIcon::Exclamation, m_dialogParent);
        return false;
    }
    zr::ApplyZrValues(theCamera, parsed.values);
    SendAllToCamera();
    SetModifiedFlag(false);
    return true;
}

bool CZRQ40Doc::OnSaveDocument(const QString& path) {
    const std::vector<uint8_t> bytes = zr::EncodeZr(zr::CollectZrValues(theCamera));
    std::string why;
    if (zr::WriteFileAtomically(QFile::encodeName(path).toStdString(), bytes, why) !=
        zr::ZrFileError::None) {
        ShowFileError(QStringLiteral("Cannot save \"%1\".\n%2"), path, QString::fromStdString(why));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CZRQ40Doc::SaveModified() {
    if (!IsModified())
        return true;
    const QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    switch (zr::AskMessageBox(QStringLiteral("Save changes to %1?").arg(name), zr::AppTitle(),
                              zr::MessageIcon::Exclamation, m_dialogParent)) {
    case zr::MessageAnswer::Cancel: return false;
    case zr::MessageAnswer::Yes: return DoFileSave();
    default: return true;
    }
}

bool CZRQ40Doc::DoSave(const QString& path, bool bReplace) {
    QString name = path;
    if (name.isEmpty()) {
        zr::FileNameRequest request;
        request.parent = m_dialogParent;
        request.mode = zr::FileDialogMode::Save;
        request.title = QStringLiteral("Save As");
        request.filters = kFileFilters;
        request.defaultSuffix = kDefaultExtension;
        request.initialName = m_strPathName.isEmpty() ? m_strTitle + QLatin1Char('.') + kDefaultExtension
                                                      : m_strPathName;
        name = zr::PromptFileName(request);
        if (name.isEmpty())
            return false;
        // A name typed without an extension takes ".zr".
        if (QFileInfo(name).suffix().isEmpty())
            name += QLatin1Char('.') + kDefaultExtension;
    }
    if (!OnSaveDocument(name))
        return false;
    if (bReplace)
        SetPathName(name);
    return true;
}

bool CZRQ40Doc::DoFileSave() { return DoSave(m_strPathName); }

CCommandMenuDlg* CZRQ40Doc::CommandMenuDialog() const { return m_pCmdMenuDlg.data(); }
