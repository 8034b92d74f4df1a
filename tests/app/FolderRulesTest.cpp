// Where the program works and where its file prompts start: a start in the
// program's own folder or in one the user cannot write moves to the user's
// documents; the Open and Save As prompts start there, then in the folder
// last chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "AppOnFake.h"
#include "CommandIds.h"
#include "WorkingFolders.h"

using namespace apptest;
using namespace zr::ids;

namespace {

namespace fs = std::filesystem;

// A folder's name, absolute on the system the test runs on (none of these
// is made).
std::string Folder(const char* name) {
    return (fs::temp_directory_path() / "zr-folder-rules" / name).string();
}

// Folders by name, as the test says the system has them.
struct FakeFolders : zr::IFolderSystem {
    std::string working = Folder("work");
    std::string program = Folder("program");
    std::string documents = Folder("Documents");
    std::set<std::string> readOnly;

    std::string WorkingFolder() override { return working; }
    bool SetWorkingFolder(const std::string& folder) override {
        working = folder;
        return true;
    }
    std::string ProgramFolder() override { return program; }
    std::string DocumentsFolder() override { return documents; }
    bool CanWriteIn(const std::string& folder) override { return !readOnly.count(folder); }
    bool SameFolder(const std::string& a, const std::string& b) override {
        return !a.empty() && a == b;
    }
};

TEST(StartFolder, MovesToDocumentsOnlyFromAFolderItCannotUse) {
    const std::string program = Folder("program"), documents = Folder("Documents");
    struct Case {
        const char* what;
        std::string working;
        bool workingWritable;
        std::string documents;
        std::string expected; // the working folder after the start
    };
    const Case cases[] = {
        {"the program's own folder (the Start-menu shortcut)", program, true, documents, documents},
        {"a folder the user cannot write", Folder("srv"), false, documents, documents},
        {"a folder of the user's", Folder("work"), true, documents, Folder("work")},
        {"no documents folder known", program, true, "", program},
        {"the documents folder itself, unwritable", documents, false, documents, documents},
    };
    for (const Case& c : cases) {
        FakeFolders folders;
        folders.working = c.working;
        folders.documents = c.documents;
        if (!c.workingWritable)
            folders.readOnly.insert(c.working);
        std::vector<std::string> arguments{"zr-vt300dlc"};
        const std::string moved = zr::LeaveUnusableWorkingFolder(folders, arguments);
        EXPECT_EQ(folders.working, c.expected) << c.what;
        EXPECT_EQ(moved, c.expected == c.working ? "" : c.expected) << c.what;
    }
}

// The document named on the command line is still the one in the folder the
// program was started in.
TEST(StartFolder, ADocumentNamedByARelativePathKeepsItsFolder) {
    FakeFolders folders;
    folders.working = folders.program;
    std::vector<std::string> relative{"zr-vt300dlc", "--simulate", "sub/../cam.zr"};
    zr::LeaveUnusableWorkingFolder(folders, relative);
    EXPECT_EQ(zr::ParseCommandLine(relative).fileName,
              (fs::path(folders.program) / "cam.zr").lexically_normal().string());
    EXPECT_TRUE(zr::ParseCommandLine(relative).simulate);

    folders.working = folders.program;
    const std::string elsewhere = Folder("data/cam.zr");
    std::vector<std::string> absolute{"zr-vt300dlc", elsewhere};
    zr::LeaveUnusableWorkingFolder(folders, absolute);
    EXPECT_EQ(absolute[1], elsewhere);
}

// The system's own folders: a start in the program's folder ends in the
// user's documents, which exist and can be written.
TEST(StartFolder, OnThisSystemTheProgramsFolderGivesWayToTheDocuments) {
    const std::shared_ptr<zr::IFolderSystem> system = zr::SystemFolders();
    const std::string documents = system->DocumentsFolder();
    ASSERT_FALSE(documents.empty());
    EXPECT_TRUE(fs::is_directory(documents));
    EXPECT_TRUE(system->CanWriteIn(documents));
    EXPECT_FALSE(system->CanWriteIn(Folder("not-there")));
    // Two folders side by side are two; one named two ways is one.
    const fs::path a = Folder("a"), b = Folder("b");
    fs::create_directories(a);
    fs::create_directories(b);
    EXPECT_FALSE(system->SameFolder(a.string(), b.string()));
    EXPECT_TRUE(system->SameFolder(a.string(), (b / ".." / "a").string()));
    fs::remove_all(a.parent_path());

    const fs::path before = fs::current_path();
    ASSERT_TRUE(system->SetWorkingFolder(system->ProgramFolder()));
    std::vector<std::string> arguments{"zr-vt300dlc"};
    const std::string moved = zr::LeaveUnusableWorkingFolder(*system, arguments);
    const fs::path after = fs::current_path();
    fs::current_path(before);
    EXPECT_EQ(moved, documents);
    EXPECT_TRUE(fs::equivalent(after, documents));
}

// Open and Save As as the user meets them: from the program's folder the
// first prompt is in the documents, the next in the folder chosen last; a
// cancelled prompt changes nothing.
TEST(PromptFolder, DocumentsFirstThenTheLastFolderChosen) {
    auto folders = std::make_shared<FakeFolders>();
    folders->working = folders->program;
    AppOnFake f;
    f.Create();
    f.app->SetFolderSystem(folders);
    ASSERT_TRUE(f.app->InitInstance());

    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_FILE_OPEN)); // cancelled
    const auto tmp =
        std::filesystem::temp_directory_path() / ("zr-folder-rules-" + std::to_string(::getpid()));
    std::filesystem::create_directories(tmp);
    f.shell.AnswerNextFilePrompt((tmp / "first.zr").string());
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_FILE_SAVE_AS));
    f.shell.AnswerNextFilePrompt((tmp / "first.zr").string());
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_FILE_OPEN));
    fs::remove_all(tmp);

    const auto& prompts = f.shell.FilePrompts();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0].title, "Open");
    EXPECT_EQ(prompts[0].initialFolder, folders->documents);
    EXPECT_EQ(prompts[1].title, "Save As");
    EXPECT_EQ(prompts[1].initialFolder, folders->documents);
    EXPECT_EQ(prompts[2].initialFolder, tmp.string());

    // Started elsewhere, the prompts start in the working folder.
    folders->working = Folder("work");
    zr::PromptFolders fresh(folders);
    EXPECT_EQ(fresh.InitialFolder(), Folder("work"));
}

} // namespace
