#include "Prompts.h"

#include <commdlg.h>

#include "Utf.h"

namespace zr::win32 {

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    return MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), flags);
}

std::wstring FilterString(const std::vector<std::pair<std::string, std::string>>& filters) {
    std::wstring out;
    for (const auto& [name, pattern] : filters) {
        out += Widen(name);
        out += L'\0';
        out += Widen(pattern);
        out += L'\0';
    }
    out += L'\0';
    return out;
}

namespace {

std::optional<std::string> Prompt(HWND owner, const FilePrompt& prompt, bool save) {
    std::wstring file(MAX_PATH, L'\0');
    const std::wstring initial = Widen(prompt.initialName);
    initial.copy(file.data(), file.size() - 1);
    const std::wstring filter = FilterString(prompt.filters);
    const std::wstring title = Widen(prompt.title);
    const std::wstring extension = Widen(prompt.defaultExtension);
    const std::wstring folder = Widen(prompt.initialFolder);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = prompt.filters.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    ofn.Flags = OFN_EXPLORER | prompt.flags;
    const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (!chosen || !file[0])
        return std::nullopt;
    file.resize(wcsnlen(file.c_str(), file.size()));
    return Narrow(file);
}

} // namespace

std::optional<std::string> PromptOpenFile(HWND owner, const FilePrompt& prompt) {
    return Prompt(owner, prompt, false);
}

std::optional<std::string> PromptSaveFile(HWND owner, const FilePrompt& prompt) {
    return Prompt(owner, prompt, true);
}

} // namespace zr::win32
