/*
 * Gives the program its folders through IFolderSystem, turning UTF-8 strings into std::filesystem
 * paths and back. At start, LeaveUnusableWorkingFolder moves the process from the program's own
 * folder, or from one it cannot write, into the documents folder, and rewrites a relative document
 * argument against the folder it left. PromptFolders picks where the file prompts open,
 * remembering the folder of the last chosen path.
 */
#include "WorkingFolders.h"

#include <algorithm>
#include <filesystem>

#include "CommandLineInfo.h"

#include "platform/UserFolders.h"

namespace zr {

namespace {

// Paths from and to the program's UTF-8 texts, whatever the system's code
// page.
std::filesystem::path PathOf(const std::string& utf8) {
    // Built from char8_t, the bytes are read as UTF-8 and not through the narrow code page.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

class RunningSystemFolders : public IFolderSystem {
public:
    std::string WorkingFolder() override {
        std::error_code error;
        return Utf8Of(std::filesystem::current_path(error));
    }
    bool SetWorkingFolder(const std::string& folder) override {
        std::error_code error;
        std::filesystem::current_path(PathOf(folder), error);
        return !error;
    }
    std::string ProgramFolder() override { return platform::ProgramFolder(); }
    std::string DocumentsFolder() override { return platform::DocumentsFolder(); }
    bool CanWriteIn(const std::string& folder) override { return platform::CanWriteIn(folder); }
    bool SameFolder(const std::string& a, const std::string& b) override {
        std::error_code error;
        // The empty checks come first, so two unknown folders never count as one; the error_code
        // form of equivalent returns false rather than throwing.
        return !a.empty() && !b.empty() && std::filesystem::equivalent(PathOf(a), PathOf(b), error);
    }
};

bool IsProgramFolder(IFolderSystem& folders, const std::string& folder) {
    return folders.SameFolder(folder, folders.ProgramFolder());
}

} // namespace

std::shared_ptr<IFolderSystem> SystemFolders() {
    return std::make_shared<RunningSystemFolders>();
}

std::string LeaveUnusableWorkingFolder(IFolderSystem& folders,
                                       std::vector<std::string>& arguments) {
    const std::string working = folders.WorkingFolder();
    if (!IsProgramFolder(folders, working) && folders.CanWriteIn(working))
        return {};
    const std::string documents = folders.DocumentsFolder();
    // Staying is the outcome when the documents folder is unknown, is already the working folder,
    // or cannot be entered; each returns "".
    if (documents.empty() || folders.SameFolder(documents, working) ||
        !folders.SetWorkingFolder(documents))
        return {};
    const std::string document = ParseCommandLine(arguments).fileName;
    // Resolved against the old folder: "data/x.zr" started in "/opt/zr" becomes
    // "/opt/zr/data/x.zr". The search skips the program's name, and only the first matching
    // argument is rewritten.
    if (!document.empty() && PathOf(document).is_relative() && arguments.size() > 1) {
        const auto named = std::find(arguments.begin() + 1, arguments.end(), document);
        if (named != arguments.end())
            *named = Utf8Of((PathOf(working) / PathOf(document)).lexically_normal());
    }
    return documents;
}

std::string PromptFolders::InitialFolder() {
    if (!m_last.empty())
        return m_last;
    const std::string working = m_folders->WorkingFolder();
    return IsProgramFolder(*m_folders, working) ? m_folders->DocumentsFolder() : working;
}

void PromptFolders::Chosen(const std::string& path) {
    // The parent folder is kept; a cancelled prompt ("") leaves the last folder in place.
    if (!path.empty())
        m_last = Utf8Of(PathOf(path).parent_path());
}

} // namespace zr
