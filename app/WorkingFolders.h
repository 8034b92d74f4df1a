#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zr {

// The folders the program works in, as the system gives them.
class IFolderSystem {
public:
    virtual ~IFolderSystem() = default;
    virtual std::string WorkingFolder() = 0;
    virtual bool SetWorkingFolder(const std::string& folder) = 0;
    // The folder holding the program's file ("" when unknown).
    virtual std::string ProgramFolder() = 0;
    // The user's documents folder ("" when unknown).
    virtual std::string DocumentsFolder() = 0;
    virtual bool CanWriteIn(const std::string& folder) = 0;
    // True when both name one folder (the system's rule for letter case,
    // links and separators).
    virtual bool SameFolder(const std::string& a, const std::string& b) = 0;
};

// The running system's folders (platform/UserFolders.h).
std::shared_ptr<IFolderSystem> SystemFolders();

// At start: a program started in its own folder (the Start-menu shortcut
// does so) or in a folder it cannot write would write the adjustment-data
// log where a user cannot; it works in the user's documents folder instead.
// A document named on the command line (`arguments`, the program's name
// first) by a relative path is then named by its full path. Returns the
// folder it moved to, or "" when it stayed.
std::string LeaveUnusableWorkingFolder(IFolderSystem& folders, std::vector<std::string>& arguments);

// Where the Open and Save As prompts start: the folder last chosen in one;
// before that, the user's documents folder when the working folder is the
// program's own, else the working folder.
class PromptFolders {
public:
    explicit PromptFolders(std::shared_ptr<IFolderSystem> folders)
        : m_folders(std::move(folders)) {}

    std::string InitialFolder();
    // A path the user chose in a prompt ("" for a cancelled one).
    void Chosen(const std::string& path);

private:
    std::shared_ptr<IFolderSystem> m_folders;
    std::string m_last;
};

} // namespace zr
