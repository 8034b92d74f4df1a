#pragma once

#include <string>
#include <vector>

namespace zr::ui {

enum class FilePromptMode { Open, Save };

struct FileFilter {
    std::string name;    // "ZR-VT300DLC Files (*.zr)"
    std::string pattern; // "*.zr"; several patterns separated by ';'
};

// The platform's file-open or file-save dialog. Open asks for an existing
// file; Save asks before replacing one. `defaultExtension` (no dot) is added
// by the toolkit to a typed name without extension only where the platform
// dialog does so itself: the rule adds it too, so both toolkits agree.
struct FilePromptRequest {
    FilePromptMode mode = FilePromptMode::Open;
    std::string title;
    std::vector<FileFilter> filters;
    std::string defaultExtension;
    std::string initialName;
    std::string initialFolder;     // "" : the toolkit's choice
    bool ownedByMainWindow = true; // false: a prompt with no owner window
};

class IFilePrompt {
public:
    virtual ~IFilePrompt() = default;

    // The chosen path (UTF-8, absolute), or "" when the user cancelled.
    virtual std::string PromptFileName(const FilePromptRequest& request) = 0;
};

} // namespace zr::ui
