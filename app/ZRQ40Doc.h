#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "PanelDocument.h"

class QWidget;
class CCommandMenuDlg;

namespace zr {
class RecentFileList;
}

// The settings document. The camera's values live in theCamera; the document
// saves and loads them as ".zr" files, runs the whole-camera commands, and
// passes the panel's one-parameter requests on, marking itself modified when
// a kept value changed.
class CZRQ40Doc : public QObject, public zr::IPanelDocument {
    Q_OBJECT
public:
    explicit CZRQ40Doc(QObject* parent = nullptr);
    ~CZRQ40Doc() override;

    // Operations of the panel.
    int SendParamToCamera(int nIndex, int nValue) override;
    int UploadParamFromCamera(int nIndex) override;
    int UploadAllFromCamera() override;
    int SendAllToCamera();
    int GetParamValue(int nIndex) const override;
    void UpdateAllViews() override;

    void AddView(zr::IDocumentView* view) { m_views.push_back(view); }
    void InitialUpdateViews();

    // Interface menu commands.
    void OnReadFromCamera();
    void OnWriteToCamera();
    void OnManualCommand();
    void OnCommandMenu();

    // Document state.
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }
    const QString& GetPathName() const { return m_strPathName; }
    const QString& GetTitle() const { return m_strTitle; }
    void SetPathName(const QString& path);
    void SetDefaultTitle();

    // File operations.
    bool OnNewDocument();
    // Loads a file into theCamera and sends it to the camera. False when
    // nothing was loaded (the user has been told): the document and the
    // camera's values are then as they were.
    bool OnOpenDocument(const QString& path);
    bool OnSaveDocument(const QString& path);
    // Asks "Save changes to ...?" when modified; false when the user cancels
    // or the save fails.
    bool SaveModified();
    // Saves under `path`, or asks for a name when it is empty. With bReplace
    // the document takes the new name.
    bool DoSave(const QString& path, bool bReplace = true);
    bool DoFileSave();
    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { DoSave(QString()); }

    void SetRecentFileList(zr::RecentFileList* list) { m_recentFiles = list; }
    void SetDialogParent(QWidget* parent) { m_dialogParent = parent; }
    CCommandMenuDlg* CommandMenuDialog() const;

signals:
    void recentFilesChanged();

private:
    void ShowFileError(const QString& format, const QString& path, const QString& reason) const;

    std::vector<zr::IDocumentView*> m_views;
    bool m_bModified = false;
    QString m_strPathName;
    QString m_strTitle;
    zr::RecentFileList* m_recentFiles = nullptr;
    QWidget* m_dialogParent = nullptr;
    QPointer<CCommandMenuDlg> m_pCmdMenuDlg;  // modeless, created on first use
};
