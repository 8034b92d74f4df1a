#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zr {

enum class FileDialogMode { Open, Save };

// What a file dialog is asked for: title, the name filters (";;" between
// them), the default extension, and the folder and name it starts with.
struct FileNameRequest {
    QWidget* parent = nullptr;
    FileDialogMode mode = FileDialogMode::Open;
    QString title;
    QString filters;
    QString defaultSuffix;
    QString initialName;
    QString initialFolder; // empty: Qt's choice
};

// Shows the file dialog; the chosen path, or empty when cancelled. Tests put
// a prompter in place so no dialog opens.
QString PromptFileName(const FileNameRequest& request);

using FileNamePrompter = std::function<QString(const FileNameRequest&)>;
FileNamePrompter SetFileNamePrompter(FileNamePrompter prompter);

} // namespace zr
