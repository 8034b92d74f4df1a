/*
 * Asks the user for a file name, either through a replaceable prompter kept in a function-local
 * static or through a modal QFileDialog. SetFileNamePrompter swaps the prompter and returns the
 * one it replaced, so a caller can restore it. Setting an empty prompter brings back the dialog.
 */
#include "FileNamePrompt.h"

#include <QFileDialog>

namespace zr {
namespace {
FileNamePrompter& Prompter() {
    static FileNamePrompter prompter;
    return prompter;
}
} // namespace

QString PromptFileName(const FileNameRequest& request) {
    // A set prompter answers alone, and no dialog is built.
    if (Prompter())
        return Prompter()(request);
    QFileDialog dialog(request.parent, request.title);
    // The filter string holds several name filters separated by ";;".
    dialog.setNameFilters(request.filters.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (request.mode == FileDialogMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Save mode accepts a name that does not exist yet, while Open mode accepts only an
        // existing file.
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    // Cancelling or selecting nothing gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

FileNamePrompter SetFileNamePrompter(FileNamePrompter prompter) {
    FileNamePrompter previous = std::move(Prompter());
    Prompter() = std::move(prompter);
    return previous;
}

} // namespace zr
