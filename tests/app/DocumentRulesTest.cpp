// The document's rules on the recording fake against the in-process camera:
// save and open, refused files, the save prompt, dropped files, the recent
// files, the whole-camera commands with the modified flag, the read-back
// after a write, and the backup before a factory set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AppOnFake.h"
#include "CameraParams.h"
#include "CommandIds.h"
#include "PanelIds.h"
#include "StringIds.h"
#include "ZrFile.h"

using namespace apptest;
using namespace zr::ids;

namespace {

const std::string kHeader = std::string("\x17") + "ZR-Q40 Data Version1.00";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::array<int, PARAM_COUNT> KeptValues() {
    std::array<int, PARAM_COUNT> values{};
    for (int i = 0; i < PARAM_COUNT; ++i)
        values[i] = theCamera.GetValue(i, false);
    return values;
}

class DocumentRules : public testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("zr-doc-rules-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        f.realParts = withProgramParts;
        ASSERT_TRUE(f.Start());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string PathOf(const char* name) const { return (dir / name).string(); }
    std::vector<std::string> RecentMenu() const {
        std::vector<std::string> texts;
        for (const zr::ui::MenuItemState& item : f.shell.Frame()->MenuItems(0))
            if (item.id >= ID_FILE_MRU_FIRST && item.id < ID_FILE_MRU_FIRST + ID_FILE_MRU_COUNT)
                texts.push_back(item.text);
        return texts;
    }
    void OpenThroughTheMenu(const std::string& path) {
        f.shell.AnswerNextFilePrompt(path);
        ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_FILE_OPEN));
    }

    std::filesystem::path dir;
    bool withProgramParts = false; // set before SetUp: the program's own panel
    AppOnFake f;
};

// Save writes the 196 bytes; opening the file again restores and sends them.
TEST_F(DocumentRules, SaveThenOpenReproducesTheFile) {
    theCamera.SetValue(PI_BLACK_LEVEL, -1, false); // kept in two's complement
    ASSERT_TRUE(f.Doc().DoSave(PathOf("negative.zr"), false));
    EXPECT_EQ(ReadAll(PathOf("negative.zr")).substr(24 + 4 * PI_BLACK_LEVEL, 4),
              std::string(4, '\xFF'));

    theCamera.SetValue(PI_TRIGGER_POLARITY, 1, false);
    theCamera.SetValue(PI_BLACK_LEVEL, 300, false);
    f.shell.AnswerNextFilePrompt(PathOf("settings")); // no extension typed
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_FILE_SAVE));
    EXPECT_EQ(f.Doc().GetTitle(), "settings.zr");
    const std::string bytes = ReadAll(PathOf("settings.zr"));
    ASSERT_EQ(bytes.size(), 196u);
    EXPECT_EQ(bytes.substr(0, 24), kHeader);
    EXPECT_EQ(bytes.substr(24 + 4 * PI_BLACK_LEVEL, 2), std::string("\x2C\x01", 2));
    EXPECT_EQ(f.shell.Settings().GetString("Recent File List", "File1"), PathOf("settings.zr"));
    EXPECT_EQ(f.Frame().Caption(), "ZR-VT300DLC"); // the document's name never goes into the title

    theCamera.SetValue(PI_TRIGGER_POLARITY, 0, false);
    theCamera.SetValue(PI_BLACK_LEVEL, 0, false);
    const int initialUpdates = f.parts.initialUpdates;
    OpenThroughTheMenu(PathOf("settings.zr"));
    EXPECT_EQ(theCamera.GetValue(PI_TRIGGER_POLARITY, false), 1);
    EXPECT_EQ(theCamera.GetValue(PI_BLACK_LEVEL, false), 300);
    EXPECT_EQ(WritesOf(f.camera.Commands()).size(), 18u);
    EXPECT_EQ(f.parts.initialUpdates, initialUpdates + 1);
    EXPECT_FALSE(f.Doc().IsModified());
}

// A read-only file keeps its contents: Save asks for another name, and Save As
// onto it says so and writes nothing.
TEST_F(DocumentRules, ReadOnlyFileIsNeverReplaced) {
    ASSERT_TRUE(f.Doc().DoSave(PathOf("golden.zr")));
    const std::string golden = ReadAll(PathOf("golden.zr"));
    std::filesystem::permissions(PathOf("golden.zr"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
    theCamera.SetValue(PI_BLACK_LEVEL, 77, false);
    f.Doc().SetModifiedFlag();

    f.shell.AnswerNextFilePrompt(PathOf("copy.zr"));
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_FILE_SAVE));
    ASSERT_EQ(f.shell.FilePrompts().size(), 1u);
    EXPECT_EQ(f.shell.FilePrompts().front().title, "Save As");
    EXPECT_EQ(f.Doc().GetTitle(), "copy.zr");
    EXPECT_EQ(ReadAll(PathOf("copy.zr")).size(), 196u);
    EXPECT_TRUE(f.shell.Messages().empty());

    theCamera.SetValue(PI_BLACK_LEVEL, 78, false);
    f.Doc().SetModifiedFlag();
    f.shell.AnswerNextFilePrompt(PathOf("golden.zr"));
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_FILE_SAVE_AS));
    ASSERT_EQ(f.shell.Messages().size(), 1u);
    EXPECT_EQ(f.shell.Messages().front().text, PathOf("golden.zr") + " is read-only.");
    EXPECT_EQ(f.shell.Messages().front().icon, zr::MessageIcon::Exclamation);
    EXPECT_EQ(ReadAll(PathOf("golden.zr")), golden);
    EXPECT_EQ(f.Doc().GetTitle(), "copy.zr");
    EXPECT_TRUE(f.Doc().IsModified());
    // Windows removes no read-only file, so the folder could not go either.
    std::filesystem::permissions(PathOf("golden.zr"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

struct Refused {
    const char* name;
    std::string contents;
    std::string message; // empty: opens without a message
    std::string title;
};

class RefusedFiles : public DocumentRules, public testing::WithParamInterface<Refused> {};

// Nothing is changed and nothing is sent.
TEST_P(RefusedFiles, ChangeNothing) {
    const Refused& r = GetParam();
    WriteAll(PathOf("other.zr"), r.contents);
    theCamera.SetValue(PI_BLACK_LEVEL, 77, false);
    const auto before = KeptValues();
    OpenThroughTheMenu(PathOf("other.zr"));
    EXPECT_EQ(f.MessageTexts(),
              r.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.message});
    if (!r.message.empty()) {
        EXPECT_EQ(f.shell.Messages().front().icon, zr::MessageIcon::Exclamation);
        EXPECT_EQ(f.shell.Messages().front().caption, "ZR-VT300DLC");
    }
    EXPECT_EQ(KeptValues(), before);
    EXPECT_TRUE(f.camera.Commands().empty());
    EXPECT_EQ(f.Doc().GetTitle(), r.title);
    EXPECT_FALSE(f.Doc().IsModified());
}

std::string OtherCase() {
    std::string header = kHeader;
    header[1] = 'z';
    return header + std::string(4 * PARAM_COUNT, '\0');
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedFiles,
                         testing::Values(Refused{"HeaderInOtherCase", OtherCase(),
                                                 "File type mismatch.\nFile \"other.zr\" does not "
                                                 "contain data for ZR-VT300DLC apprication.",
                                                 "Untitled"},
                                         Refused{"CutShort", kHeader + std::string(100, '\0'),
                                                 "Unexpected file format.", "Untitled"},
                                         Refused{"Empty", "", "", "other.zr"}),
                         [](const testing::TestParamInfo<Refused>& info) {
                             return std::string(info.param.name);
                         });

struct Prompt {
    const char* name;
    zr::ui::MessageAnswer answer;
    bool opened;
};

class SavePrompt : public DocumentRules, public testing::WithParamInterface<Prompt> {};

// A modified document asks first; Cancel keeps it, No drops the changes, Yes saves them.
TEST_P(SavePrompt, BeforeOpening) {
    WriteAll(PathOf("empty.zr"), "");
    ASSERT_TRUE(f.Doc().DoSave(PathOf("mine.zr")));
    const int savedBit = theCamera.GetValue(PI_DATA_BIT, false);
    theCamera.SetValue(PI_DATA_BIT, 1 - savedBit, false);
    f.Doc().SetModifiedFlag();
    f.shell.AnswerNextMessage(GetParam().answer);
    EXPECT_EQ(f.app->OpenDocumentFile(PathOf("empty.zr")), GetParam().opened);
    EXPECT_EQ(f.MessageTexts(), std::vector<std::string>{"Save changes to mine.zr?"});
    EXPECT_EQ(f.shell.Messages().front().buttons, zr::ui::MessageButtons::YesNoCancel);
    EXPECT_EQ(f.Doc().GetTitle(), GetParam().opened ? "empty.zr" : "mine.zr");
    EXPECT_EQ(f.Doc().IsModified(), !GetParam().opened);
    const bool saved = GetParam().answer == zr::ui::MessageAnswer::Yes;
    EXPECT_EQ(ReadAll(PathOf("mine.zr"))[24 + 4 * PI_DATA_BIT], saved ? 1 - savedBit : savedBit);
}

INSTANTIATE_TEST_SUITE_P(Answers, SavePrompt,
                         testing::Values(Prompt{"Cancel", zr::ui::MessageAnswer::Cancel, false},
                                         Prompt{"No", zr::ui::MessageAnswer::No, true},
                                         Prompt{"Yes", zr::ui::MessageAnswer::Yes, true}),
                         [](const testing::TestParamInfo<Prompt>& info) {
                             return std::string(info.param.name);
                         });

// A file dropped on the window opens as the document.
TEST_F(DocumentRules, DroppedFileOpens) {
    theCamera.SetValue(PI_TRIGGER_POLARITY, 1, false);
    ASSERT_TRUE(f.Doc().DoSave(PathOf("dropped.zr"), false));
    theCamera.SetValue(PI_TRIGGER_POLARITY, 0, false);
    f.Frame().DropFiles({PathOf("dropped.zr")});
    EXPECT_EQ(f.Doc().GetTitle(), "dropped.zr");
    EXPECT_EQ(theCamera.GetValue(PI_TRIGGER_POLARITY, false), 1);
    EXPECT_EQ(WritesOf(f.camera.Commands()).size(), 18u);
}

// The File menu lists saved files; one that is gone is dropped from the list.
TEST_F(DocumentRules, RecentFiles) {
    EXPECT_EQ(RecentMenu(), std::vector<std::string>{"Recent File"});
    ASSERT_TRUE(f.Doc().DoSave(PathOf("first.zr")));
    ASSERT_TRUE(f.Doc().DoSave(PathOf("second.zr")));
    EXPECT_EQ(RecentMenu(),
              (std::vector<std::string>{"&1 " + PathOf("second.zr"), "&2 " + PathOf("first.zr")}));

    std::filesystem::remove(PathOf("second.zr"));
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_FILE_MRU_FIRST));
    EXPECT_EQ(f.shell.Messages().size(), 1u);
    EXPECT_EQ(RecentMenu(), std::vector<std::string>{"&1 " + PathOf("first.zr")});
    EXPECT_EQ(f.shell.Settings().GetString("Recent File List", "File1"), PathOf("first.zr"));
    EXPECT_FALSE(f.shell.Settings().GetString("Recent File List", "File2"));
}

// Cancelling the save prompt is no failed open: the list stays as it was.
TEST_F(DocumentRules, CancelledPromptKeepsTheRecentFile) {
    ASSERT_TRUE(f.Doc().DoSave(PathOf("first.zr")));
    ASSERT_TRUE(f.Doc().DoSave(PathOf("second.zr")));
    f.Doc().SetModifiedFlag();
    f.shell.AnswerNextMessage(zr::ui::MessageAnswer::Cancel);
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_FILE_MRU_FIRST + 1));
    EXPECT_EQ(f.MessageTexts(), std::vector<std::string>{"Save changes to second.zr?"});
    EXPECT_EQ(RecentMenu(),
              (std::vector<std::string>{"&1 " + PathOf("second.zr"), "&2 " + PathOf("first.zr")}));
    EXPECT_EQ(f.shell.Settings().GetString("Recent File List", "File2"), PathOf("first.zr"));
    EXPECT_TRUE(f.Doc().IsModified());
}

// Read sets the modified flag and refreshes the views; Write changes neither.
TEST_F(DocumentRules, ReadAndWriteTheWholeCamera) {
    f.camera.SetRegister(zrsim::Area::Common, 0x17, {200, 0, 0});
    const int updates = f.parts.updates;
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_READ_FROM_CAMERA));
    EXPECT_EQ(f.camera.Commands().size(), 42u);
    EXPECT_EQ(f.parts.updates, updates + 1);
    EXPECT_EQ(theCamera.GetValue(PI_BLACK_LEVEL, false), 200);
    EXPECT_TRUE(f.Doc().IsModified());

    ASSERT_TRUE(f.Doc().DoSave(PathOf("read.zr")));
    f.camera.Forget();
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_WRITE_TO_CAMERA));
    EXPECT_EQ(WritesOf(f.camera.Commands()).size(), 18u);
    EXPECT_FALSE(f.Doc().IsModified());
    EXPECT_EQ(f.parts.updates, updates + 1);
}

// A read that fails part-way leaves the flag and the views as they were.
TEST_F(DocumentRules, FailedReadChangesNothingShown) {
    f.camera.SetRefusing(true);
    const int updates = f.parts.updates;
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_READ_FROM_CAMERA));
    EXPECT_EQ(f.shell.Messages().size(), 1u);
    EXPECT_FALSE(f.Doc().IsModified());
    EXPECT_EQ(f.parts.updates, updates);
}

// Black Level (Common 0x17) and Trigger Polarity (Common 0x0F) on the camera.
constexpr std::uint8_t kBlackLevelRegister = 0x17;
constexpr std::uint8_t kPolarityRegister = 0x0F;

zr::ZrValues DefaultValues() {
    zr::ZrValues values{};
    for (int i = 0; i < PARAM_COUNT; ++i)
        values[i] = CCameraParams::GetDefault(i, false);
    return values;
}

// Two settings the camera acknowledges but does not take: it goes on holding
// black level 200 and polarity 0.
class StuckRows : public DocumentRules {
protected:
    void SetUp() override {
        DocumentRules::SetUp();
        f.camera.SetRegister(zrsim::Area::Common, kBlackLevelRegister, {200, 0, 0});
        f.camera.SetRegister(zrsim::Area::Common, kPolarityRegister, {0, 0, 0});
        f.camera.WithModel([](zrsim::CameraModel& model) {
            model.SetStuck(zrsim::Area::Common, kBlackLevelRegister);
            model.SetStuck(zrsim::Area::Common, kPolarityRegister);
        });
    }

    // The settings the user writes: black level 64, polarity 1.
    static zr::ZrValues Written() {
        zr::ZrValues values = DefaultValues();
        values[PI_BLACK_LEVEL] = 64;
        values[PI_TRIGGER_POLARITY] = 1;
        return values;
    }

    // Writes them, by opening a file or by Write To Camera.
    void Write(bool byOpening) {
        if (byOpening) {
            const std::vector<uint8_t> bytes = zr::EncodeZr(Written());
            WriteAll(PathOf("golden.zr"), std::string(bytes.begin(), bytes.end()));
            OpenThroughTheMenu(PathOf("golden.zr"));
        } else {
            zr::ApplyZrValues(theCamera, Written());
            ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_WRITE_TO_CAMERA));
        }
    }
};

class WriteThenReadBack : public StuckRows, public testing::WithParamInterface<bool> {};

// One box names every row that did not take; the document keeps what was
// written, so a Save gives the written values back, while Read From Camera
// shows what the camera holds.
TEST_P(WriteThenReadBack, NamesWhatDidNotTakeAndKeepsTheWrittenValues) {
    Write(GetParam());
    EXPECT_EQ(f.MessageTexts(),
              std::vector<std::string>{"The camera did not take every setting:\n"
                                       "Trigger Polarity (row 4): sent 1, the camera holds 0\n"
                                       "Black Level (row 8): sent 64, the camera holds 200"});
    EXPECT_EQ(f.shell.Messages().front().icon, zr::MessageIcon::Exclamation);
    EXPECT_EQ(f.shell.Messages().front().caption, "ZR-VT300DLC");
    EXPECT_EQ(zr::CollectZrValues(theCamera), Written());
    EXPECT_FALSE(f.Doc().IsModified());

    ASSERT_TRUE(f.Doc().DoSave(PathOf("saved.zr")));
    const std::string saved = ReadAll(PathOf("saved.zr"));
    EXPECT_EQ(zr::DecodeZr({reinterpret_cast<const uint8_t*>(saved.data()), saved.size()}).values,
              Written());

    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_READ_FROM_CAMERA));
    EXPECT_EQ(theCamera.GetValue(PI_BLACK_LEVEL, false), 200);
    EXPECT_EQ(theCamera.GetValue(PI_TRIGGER_POLARITY, false), 0);
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteThenReadBack, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OpeningAFile" : "WriteToCamera");
                         });

// Stops answering as soon as the read-back starts; everything else goes to
// the program's own interface.
class CameraFailsOnReadBack : public zr::IUserInterface {
public:
    explicit CameraFailsOnReadBack(zrtest::SerialLineCamera& camera)
        : m_camera(camera), m_program(zr::InstalledUserInterface()) {
        zr::InstallUserInterface(this);
    }
    ~CameraFailsOnReadBack() override { zr::InstallUserInterface(m_program); }

    void ShowMessage(const std::string& text, const std::string& caption,
                     zr::MessageIcon icon) override {
        m_program->ShowMessage(text, caption, icon);
    }
    bool HasProgressDisplay() const override { return m_program->HasProgressDisplay(); }
    void SetStatusText(const std::string& text) override { m_program->SetStatusText(text); }
    void ReportProgress(const zr::Progress& progress) override {
        if (progress.activity == zr::ProgressActivity::ReadingAll)
            m_camera.SetRefusing(true);
        m_program->ReportProgress(progress);
    }

private:
    zrtest::SerialLineCamera& m_camera;
    zr::IUserInterface* m_program;
};

// A line that fails during the read-back is a communication error, shown as
// every other one, and never a row that did not take.
TEST_F(StuckRows, FailedReadBackIsACommunicationError) {
    CameraFailsOnReadBack failing(f.camera);
    Write(false);
    ASSERT_EQ(f.shell.Messages().size(), 1u);
    EXPECT_EQ(f.shell.Messages().front().text, theCamera.GetErrorText());
    EXPECT_EQ(f.shell.Messages().front().icon, zr::MessageIcon::Error);
    EXPECT_EQ(zr::CollectZrValues(theCamera), Written());
}

// The backup before a factory set holds what the camera holds, read from it
// at that moment; the document keeps its name, its values and its flag.
TEST_F(DocumentRules, CameraSettingsSavedAsACopy) {
    ASSERT_TRUE(f.Doc().DoSave(PathOf("mine.zr")));
    theCamera.SetValue(PI_BLACK_LEVEL, 64, false);
    f.camera.SetRegister(zrsim::Area::Common, kBlackLevelRegister, {200, 0, 0});
    const auto kept = KeptValues();
    f.Doc().SetModifiedFlag(false);

    f.shell.AnswerNextFilePrompt(PathOf("backup")); // no extension typed
    ASSERT_TRUE(f.Doc().SaveCameraSettingsAs());
    ASSERT_EQ(f.shell.FilePrompts().size(), 1u);
    EXPECT_EQ(f.shell.FilePrompts().front().title, "Save As");
    // never the document's own file, which a backup would replace
    EXPECT_EQ(f.shell.FilePrompts().front().initialName, PathOf("Before factory reset.zr"));
    EXPECT_TRUE(f.shell.Messages().empty());
    EXPECT_EQ(KeptValues(), kept);
    EXPECT_EQ(f.Doc().GetTitle(), "mine.zr");
    EXPECT_FALSE(f.Doc().IsModified());

    const std::string backup = ReadAll(PathOf("backup.zr"));
    ASSERT_EQ(backup.size(), 196u);
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_READ_FROM_CAMERA));
    EXPECT_EQ(theCamera.GetValue(PI_BLACK_LEVEL, false), 200);
    EXPECT_EQ(zr::DecodeZr({reinterpret_cast<const uint8_t*>(backup.data()), backup.size()}).values,
              zr::CollectZrValues(theCamera));
}

struct BackupFailure {
    const char* name;
    const char* answer;  // the Save As prompt's answer; empty: cancelled
    bool refusing;       // the camera refuses every exchange
    const char* message; // the start of the one message; empty: none
};

class BackupFails : public DocumentRules, public testing::WithParamInterface<BackupFailure> {};

// No backup file is left behind and the document is as it was; a missing
// folder is known before the camera is read.
TEST_P(BackupFails, SavesNothing) {
    const BackupFailure& b = GetParam();
    const auto kept = KeptValues();
    f.camera.SetRefusing(b.refusing);
    if (*b.answer)
        f.shell.AnswerNextFilePrompt(PathOf(b.answer));
    EXPECT_FALSE(f.Doc().SaveCameraSettingsAs());
    const std::vector<std::string> texts = f.MessageTexts();
    if (*b.message) {
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(texts.front().starts_with(b.message)) << texts.front();
    } else {
        EXPECT_TRUE(texts.empty());
    }
    EXPECT_TRUE(f.camera.FrameTexts().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_EQ(KeptValues(), kept);
    EXPECT_EQ(f.Doc().GetTitle(), "Untitled");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BackupFails,
    testing::Values(BackupFailure{"SaveAsCancelled", "", false, ""},
                    BackupFailure{"CameraDoesNotAnswer", "backup.zr", true, "ERROR - "},
                    BackupFailure{"FolderMissing", "gone/backup.zr", false, "Cannot save"}),
    [](const testing::TestParamInfo<BackupFailure>& info) { return std::string(info.param.name); });

// FACTORY SET on the program's panel and document: the backup is what the
// camera held before the reset; a cancelled Save As resets nothing.
class FactorySetBackup : public DocumentRules, public testing::WithParamInterface<bool> {
protected:
    FactorySetBackup() { withProgramParts = true; }
};

TEST_P(FactorySetBackup, ComesBeforeTheReset) {
    const bool named = GetParam();
    f.camera.SetRegister(zrsim::Area::Common, kBlackLevelRegister, {200, 0, 0});
    f.camera.Forget();
    f.shell.AnswerNextMessage(zr::ui::MessageAnswer::Yes);
    if (named)
        f.shell.AnswerNextFilePrompt(PathOf("before.zr"));

    f.Frame().FormView()->Click(zr::ids::panel::IDC_FACTORY_SET);

    EXPECT_EQ(f.MessageTexts(),
              std::vector<std::string>{"Save the current settings before the factory reset?"});
    EXPECT_EQ(f.shell.FilePrompts().size(), 1u);
    const std::vector<std::string> commands = f.camera.Commands();
    const bool reset =
        std::find(commands.begin(), commands.end(), "01FF0145010000") != commands.end();
    EXPECT_EQ(reset, named);
    if (!named) {
        EXPECT_TRUE(commands.empty());
        EXPECT_TRUE(std::filesystem::is_empty(dir));
        return;
    }
    const std::string backup = ReadAll(PathOf("before.zr"));
    ASSERT_EQ(backup.size(), 196u);
    EXPECT_EQ(zr::DecodeZr({reinterpret_cast<const uint8_t*>(backup.data()), backup.size()})
                  .values[PI_BLACK_LEVEL],
              200);
    EXPECT_EQ(theCamera.GetValue(PI_BLACK_LEVEL, false),
              CCameraParams::GetDefault(PI_BLACK_LEVEL, false));
}

INSTANTIATE_TEST_SUITE_P(SaveAs, FactorySetBackup, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Named" : "Cancelled");
                         });

} // namespace
