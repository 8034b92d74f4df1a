#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Message boxes and the common file dialogs, in UTF-8 for the callers and
// UTF-16 for Windows.
namespace zr::win32 {

// MessageBoxW; `flags` are the MB_ icon and button flags. Returns IDOK, IDYES ...
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags);

struct FilePrompt {
    std::string title;                                        // empty: the system's
    std::vector<std::pair<std::string, std::string>> filters; // ("dll file (*.dll)", "*.dll")
    std::string defaultExtension;                             // without the dot
    std::string initialName;
    std::string initialFolder; // empty: the system's choice
    DWORD flags = 0;           // OFN_ options beyond the explorer look
};

// The filter list as GetOpenFileNameW wants it: name, NUL, pattern, NUL ..., NUL.
std::wstring FilterString(const std::vector<std::pair<std::string, std::string>>& filters);

// The chosen file's full path, or nothing when the user cancelled.
std::optional<std::string> PromptOpenFile(HWND owner, const FilePrompt& prompt);
std::optional<std::string> PromptSaveFile(HWND owner, const FilePrompt& prompt);

} // namespace zr::win32
