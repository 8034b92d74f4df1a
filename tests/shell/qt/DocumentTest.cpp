// The settings document: Save and Open of ".zr" files through the File menu,
// the refused files, the save prompt, and the camera commands.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>

#include "AppOnCamera.h"
#include "CommandIds.h"
#include "FileNamePrompt.h"
#include "PanelIds.h"
#include "StringIds.h"
#include "ZrFile.h"

#include <sys/stat.h>

using namespace guitest;
using namespace zr::ids;

namespace {

// Every settings file starts with these 24 bytes. The values follow at four bytes each, so
// parameter i sits at offset 24 + 4 × i.
const QByteArray kHeader = QByteArrayLiteral("\x17ZR-Q40 Data Version1.00");

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // On failure QVERIFY returns from this void helper, and nothing is written.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Answers the next file dialog with `path` (and keeps what it was asked).
class FileDialogAnswer {
public:
    // Installs a prompter that records each request and answers with path, keeping the prompter it
    // replaced.
    explicit FileDialogAnswer(QString path) {
        m_previous = zr::SetFileNamePrompter([this, path](const zr::FileNameRequest& r) {
            m_asked = r;
            return path;
        });
    }
    // Puts the previous prompter back, so the answer holds only within the block where the object
    // is declared.
    ~FileDialogAnswer() { zr::SetFileNamePrompter(std::move(m_previous)); }
    const zr::FileNameRequest& Asked() const { return m_asked; }

private:
    zr::FileNamePrompter m_previous;
    zr::FileNameRequest m_asked;
};

// A snapshot of every parameter's stored value, compared before and after an action to show that
// nothing changed.
std::array<int, PARAM_COUNT> KeptValues() {
    std::array<int, PARAM_COUNT> values{};
    for (int i = 0; i < PARAM_COUNT; ++i)
        values[i] = theCamera.GetValue(i, false);
    return values;
}

// Only OtherKind, CutShort and Unsendable are regular files whose bytes can be read and compared
// afterwards.
enum class FileKind { OtherKind, CutShort, Unsendable, Directory, Fifo, Endless };

// Makes a file of the kind at `path` and returns the path to open.
QString MakeFile(FileKind kind, const QString& path) {
    // A zeroed value block of the full length, so only the header or the length is wrong.
    QByteArray values(4 * PARAM_COUNT, '\0');
    switch (kind) {
    case FileKind::OtherKind:
        WriteAll(path, "PNG image, not settings" + values);
        return path;
    case FileKind::CutShort:
        // A correct header followed by only 10 value bytes.
        WriteAll(path, kHeader + values.left(10));
        return path;
    case FileKind::Unsendable: {
        // Default values with the black level at 0x7FFFFFFF, encoded by EncodeZr, so the header
        // and length are valid and only that one value is refused.
        zr::ZrValues zr{};
        for (int i = 0; i < PARAM_COUNT; ++i)
            zr[i] = CCameraParams::GetDefault(i, false);
        zr[PI_BLACK_LEVEL] = 0x7FFFFFFF;
        const std::vector<uint8_t> bytes = zr::EncodeZr(zr);
        WriteAll(path,
                 QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        return path;
    }
    case FileKind::Directory:
        QDir().mkpath(path);
        return path;
    case FileKind::Fifo:
        // No writer is ever attached, so a reader that waits for one would hang.
        mkfifo(QFile::encodeName(path).constData(), 0600);
        return path;
    case FileKind::Endless:
        // path is ignored, and reading /dev/zero never ends.
        return QStringLiteral("/dev/zero");
    }
    return path;
}

// Drops a file on the main window as the shell does.
void Drop(QWidget* window, const QString& path) {
    // The mime data is on the stack and outlives both events, which refer to it.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // The enter event comes first, at the same position as the drop.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
}

} // namespace

// Registers the types so they can serve as QTest data columns.
Q_DECLARE_METATYPE(zr::MessageAnswer)
Q_DECLARE_METATYPE(FileKind)

class DocumentTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppOnCamera> f;
    // Holds every file the test functions write; PathOf names files inside it.
    QTemporaryDir dir;

    void Command(int id) { f->Frame().MenuAction(id)->trigger(); }
    void Drop(const QString& path) { ::Drop(&f->Frame(), path); }
    // Collects the texts of the recent-file actions that exist, up to kSize, newest first.
    QStringList RecentMenu() const {
        QStringList texts;
        for (int i = 0; i < zr::RecentFileList::kSize; ++i)
            if (QAction* action = f->Frame().MenuAction(ID_FILE_MRU_FIRST + i))
                texts << action->text();
        return texts;
    }
    QString PathOf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

private slots:
    // Runs before each test function, so each one starts with a fresh program and camera.
    void init() {
        f = std::make_unique<AppOnCamera>();
        QVERIFY(f->Start());
    }
    void cleanup() { f.reset(); }

    void saveThenOpenReproducesTheFile() {
        // Distinct values, -1 included, so both the saved bytes and the reopened values can be
        // checked.
        theCamera.SetValue(PI_TRIGGER_POLARITY, 1, false);
        theCamera.SetValue(PI_BLACK_LEVEL, 200, false);
        theCamera.SetValue(PI_VARIABLE_SHUTTER, 12345, false);
        theCamera.SetValue(PI_RESERVED, -1, false);
        const auto saved = KeptValues();
        {
            // The name is typed without .zr, and the test expects settings.zr on disk.
            FileDialogAnswer answer(PathOf("settings")); // typed without extension
            Command(ID_FILE_SAVE_AS);
            QCOMPARE(answer.Asked().filters,
                     QStringLiteral("ZR-VT300DLC Files (*.zr);;All Files (*.*)"));
            QCOMPARE(answer.Asked().initialName, QStringLiteral("Untitled.zr"));
        }
        const QByteArray bytes = ReadAll(PathOf("settings.zr"));
        // 24 header bytes plus four for each parameter.
        QCOMPARE(bytes.size(), 196);
        QVERIFY(bytes.startsWith(kHeader));
        // 200 is stored little-endian, low byte first.
        QCOMPARE(bytes.mid(24 + 4 * PI_BLACK_LEVEL, 4), QByteArrayLiteral("\xC8\x00\x00\x00"));
        // The last value holds -1, stored as all ones.
        QCOMPARE(bytes.right(4), QByteArrayLiteral("\xFF\xFF\xFF\xFF"));
        QCOMPARE(QString::fromStdString(f->Doc().GetTitle()), QStringLiteral("settings.zr"));
        QVERIFY(!f->Doc().IsModified());
        // The window title keeps the program name and does not carry the document name.
        QCOMPARE(f->Frame().windowTitle(), QStringLiteral("ZR-VT300DLC"));
        // Save As puts the file first in the stored recent-file list.
        QCOMPARE(ProgramSettings().value(QStringLiteral("Recent File List/File1")).toString(),
                 PathOf("settings.zr"));

        theCamera.SetValue(PI_TRIGGER_POLARITY, 0, false);
        theCamera.SetValue(PI_BLACK_LEVEL, 10, false);
        theCamera.SetValue(PI_RESERVED, 0, false);
        {
            FileDialogAnswer answer(PathOf("settings.zr"));
            Command(ID_FILE_OPEN);
            // The dialog starts in the folder Save As chose.
            QCOMPARE(QDir(answer.Asked().initialFolder), QDir(dir.path()));
        }
        // Opening restores exactly the saved values, including those changed after saving.
        QCOMPARE(KeptValues(), saved);
        const std::vector<std::string> sent = WritesOf(f->camera.Commands());
        // Opening also sends the values to the camera as 18 writes, among them the two command
        // strings checked below.
        QCOMPARE(sent.size(), std::size_t{18});
        QVERIFY(std::find(sent.begin(), sent.end(), "01FF010F010000") != sent.end());
        QVERIFY(std::find(sent.begin(), sent.end(), "01FF0117C80000") != sent.end());
        // The panel is refreshed: the polarity radio and the black level text follow the opened
        // values.
        QVERIFY(f->Button(panel::IDC_POLARITY_NEGA)->isChecked());
        QCOMPARE(f->Controls().Text(panel::IDC_BLACK_TEXT), QStringLiteral("72/1023"));

        QVERIFY(f->Doc().DoSave(PathOf("again.zr").toStdString(), false));
        // Saving the opened values again gives a byte-identical file.
        QCOMPARE(ReadAll(PathOf("again.zr")), bytes);
    }

    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QByteArray values(4 * PARAM_COUNT, '\0');
        QByteArray otherCase = kHeader;
        // Replaces the second header byte with a lowercase z, so the test shows that the header
        // compare minds letter case.
        otherCase[1] = 'z';
        QTest::newRow("header in other letter case")
            << otherCase + values
            << "File type mismatch.\nFile \"other.zr\" does not contain data for ZR-VT300DLC "
               "apprication."
            << "Untitled";
        QTest::newRow("cut short") << kHeader + values.left(100) << "Unexpected file format."
                                   << "Untitled";
        // An empty file is not refused. It opens without a message and the document takes its
        // name, yet the values and the camera stay untouched.
        QTest::newRow("empty") << QByteArray() << QString() << "other.zr";
    }

    // Nothing is changed and nothing is sent.
    void refusedFiles() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        QFETCH(QString, title);
        WriteAll(PathOf("other.zr"), contents);
        theCamera.SetValue(PI_BLACK_LEVEL, 77, false);
        const auto before = KeptValues();
        {
            FileDialogAnswer answer(PathOf("other.zr"));
            Command(ID_FILE_OPEN);
        }
        // A refused file shows exactly one message, and the empty file shows none.
        QCOMPARE(f->messages.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            // Refusals use an exclamation icon and carry the program name as caption.
            QCOMPARE(f->messages.Requests().front().icon, zr::MessageIcon::Exclamation);
            QCOMPARE(f->messages.Requests().front().caption, QStringLiteral("ZR-VT300DLC"));
        }
        QCOMPARE(KeptValues(), before);
        QVERIFY(f->camera.Commands().empty());
        // After a refusal the title stays Untitled and the document stays unmodified.
        QCOMPARE(QString::fromStdString(f->Doc().GetTitle()), title);
        QVERIFY(!f->Doc().IsModified());
    }

    void savePromptBeforeOpening_data() {
        QTest::addColumn<zr::MessageAnswer>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("Cancel") << zr::MessageAnswer::Cancel << false;
        QTest::newRow("No") << zr::MessageAnswer::No << true;
    }

    void savePromptBeforeOpening() {
        QFETCH(zr::MessageAnswer, answer);
        QFETCH(bool, opened);
        // An empty file opens without a message of its own, so the save prompt is the only
        // message.
        WriteAll(PathOf("empty.zr"), QByteArray());
        // Clicking a data-bit radio marks the document modified, so opening asks first.
        Click(f->Button(panel::IDC_DATA_BIT_8));
        QVERIFY(f->Doc().IsModified());
        f->messages.SetAnswer(answer);
        // Cancel makes the open return false; No opens the file without saving.
        QCOMPARE(f->app->OpenDocumentFile(PathOf("empty.zr").toStdString()), opened);
        QCOMPARE(f->messages.Texts(), QStringList{QStringLiteral("Save changes to Untitled?")});
        QCOMPARE(f->messages.Requests().front().buttons, zr::MessageButtons::YesNoCancel);
        QCOMPARE(QString::fromStdString(f->Doc().GetTitle()),
                 opened ? QStringLiteral("empty.zr") : QStringLiteral("Untitled"));
        // After No the opened document is unmodified; after Cancel the old document stays
        // modified.
        QCOMPARE(f->Doc().IsModified(), !opened);
    }

    // A file dropped on the window opens as the document.
    void droppedFileOpens() {
        theCamera.SetValue(PI_TRIGGER_POLARITY, 1, false);
        QVERIFY(f->Doc().DoSave(PathOf("dropped.zr").toStdString(), false));
        theCamera.SetValue(PI_TRIGGER_POLARITY, 0, false);
        // Allocated on the heap and deleted only after both events are sent, since both refer to
        // it.
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(PathOf("dropped.zr"))});
        // A drop goes where the drag entered.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&f->Frame(), &enter);
        // The window must accept the drag before the drop is sent.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f->Frame(), &drop);
        delete mime;
        QCOMPARE(QString::fromStdString(f->Doc().GetTitle()), QStringLiteral("dropped.zr"));
        // The value saved into the file comes back, so the drop did load it.
        QCOMPARE(theCamera.GetValue(PI_TRIGGER_POLARITY, false), 1);
        // The drop sends the same 18 writes as File > Open.
        QCOMPARE(WritesOf(f->camera.Commands()).size(), std::size_t{18});
    }

    // The File menu lists saved files; one that is gone is dropped from the list.
    void recentFiles() {
        // Each save puts its file at the top of the recent list.
        QVERIFY(f->Doc().DoSave(PathOf("first.zr").toStdString()));
        QVERIFY(f->Doc().DoSave(PathOf("second.zr").toStdString()));
        QAction* newest = f->Frame().MenuAction(ID_FILE_MRU_FIRST);
        // Entries are numbered with an accelerator, newest first.
        QCOMPARE(newest->text(), QStringLiteral("&1 ") + PathOf("second.zr"));
        QCOMPARE(f->Frame().MenuAction(ID_FILE_MRU_FIRST + 1)->text(),
                 QStringLiteral("&2 ") + PathOf("first.zr"));

        QFile::remove(PathOf("second.zr"));
        // Opening a deleted file shows one message and removes its entry.
        newest->trigger();
        QCOMPARE(f->messages.Requests().size(), std::size_t{1});
        QCOMPARE(f->Frame().MenuAction(ID_FILE_MRU_FIRST)->text(),
                 QStringLiteral("&1 ") + PathOf("first.zr"));
        QCOMPARE(ProgramSettings().value(QStringLiteral("Recent File List/File1")).toString(),
                 PathOf("first.zr"));
        // The stored list shrinks too: File1 becomes first.zr and File2 is gone.
        QVERIFY(!ProgramSettings().contains(QStringLiteral("Recent File List/File2")));
    }

    void notLoadedFileKeepsTheDocument_data() {
        QTest::addColumn<FileKind>("kind");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("message");
        QTest::newRow("other kind, File > Open")
            << FileKind::OtherKind << false << "File type mismatch.";
        QTest::newRow("other kind, dropped")
            << FileKind::OtherKind << true << "File type mismatch.";
        QTest::newRow("cut short, dropped")
            << FileKind::CutShort << true << "Unexpected file format.";
        QTest::newRow("value that cannot travel")
            << FileKind::Unsendable << false
            << QString::fromStdString(CCameraParams::GetParamName(PI_BLACK_LEVEL) +
                                      " (row 8): the value 2147483647");
        QTest::newRow("directory") << FileKind::Directory << false << "Is a directory.";
        QTest::newRow("FIFO without writer") << FileKind::Fifo << false << "Is a FIFO, not a file.";
        QTest::newRow("endless device")
            << FileKind::Endless << false << "Cannot open \"/dev/zero\".\nIs a device, not a file.";
    }

    // A file that was not loaded never takes the document's name nor a place
    // in the recent files, so Save still writes the user's own file; nothing
    // hangs on a file that never ends or never opens.
    void notLoadedFileKeepsTheDocument() {
        QFETCH(FileKind, kind);
        QFETCH(bool, dropped);
        QFETCH(QString, message);
        // Sets a known black level and saves mine.zr. A click then makes the document modified,
        // and Forget clears the recorded camera commands.
        theCamera.SetValue(PI_BLACK_LEVEL, 77, false);
        QVERIFY(f->Doc().DoSave(PathOf("mine.zr").toStdString()));
        Click(f->Button(panel::IDC_DATA_BIT_8));
        f->camera.Forget();

        const QString other =
            MakeFile(kind, dir.filePath(QStringLiteral("notsettings%1").arg(int(kind))));
        const bool regular = kind == FileKind::OtherKind || kind == FileKind::CutShort ||
                             kind == FileKind::Unsendable;
        // Only regular files are read beforehand; reading the others would block or never end.
        const QByteArray otherBytes = regular ? ReadAll(other) : QByteArray();
        const auto before = KeptValues();
        // A drop and File > Open must refuse the file in the same way.
        if (dropped) {
            Drop(other);
        } else {
            FileDialogAnswer answer(other);
            Command(ID_FILE_OPEN);
        }
        QCOMPARE(f->messages.Texts().size(), 2); // the save prompt ("No"), then the refusal
        QVERIFY2(f->messages.Texts().back().contains(message),
                 qPrintable(f->messages.Texts().back()));
        // The refusal changes no value and sends nothing. It also keeps the title and the modified
        // flag.
        QCOMPARE(KeptValues(), before);
        QVERIFY(f->camera.Commands().empty());
        QCOMPARE(QString::fromStdString(f->Doc().GetTitle()), QStringLiteral("mine.zr"));
        QVERIFY(f->Doc().IsModified());
        // Only mine.zr is listed; the refused file is never added.
        QCOMPARE(RecentMenu(), QStringList{"&1 " + PathOf("mine.zr")});

        // Save still writes mine.zr.
        Command(ID_FILE_SAVE);
        QVERIFY(!f->Doc().IsModified());
        // The data-bit value set by the click, 0, reached the file.
        QCOMPARE(ReadAll(PathOf("mine.zr")).mid(24 + 4 * PI_DATA_BIT, 4),
                 QByteArrayLiteral("\0\0\0\0"));
        // The refused file is left exactly as it was.
        if (!otherBytes.isEmpty())
            QCOMPARE(ReadAll(other), otherBytes);
    }

    void saveAsTargets_data() {
        QTest::addColumn<FileKind>("kind");
        QTest::addColumn<bool>("saved");
        // Here OtherKind only makes a regular target file, which the test then links to.
        QTest::newRow("symbolic link") << FileKind::OtherKind << true; // a link to a file
        QTest::newRow("directory") << FileKind::Directory << false;
        QTest::newRow("FIFO without reader") << FileKind::Fifo << false;
    }

    // Save As follows a link and keeps it a link; a target that is no file is
    // refused at once, left as it was, and the document keeps its name.
    void saveAsTargets() {
        QFETCH(FileKind, kind);
        QFETCH(bool, saved);
        QVERIFY(f->Doc().DoSave(PathOf("mine.zr").toStdString()));
        Click(f->Button(panel::IDC_DATA_BIT_8));
        const QString target =
            MakeFile(kind, dir.filePath(QStringLiteral("target%1.zr").arg(int(kind))));
        QString name = target;
        if (kind == FileKind::OtherKind) {
            name = dir.filePath(QStringLiteral("link.zr"));
            // Save As is given the link, not its target.
            QVERIFY(QFile::link(target, name));
        }
        {
            FileDialogAnswer answer(name);
            Command(ID_FILE_SAVE_AS);
        }
        // A directory or FIFO target gives one message, and nothing is saved.
        QCOMPARE(f->messages.Requests().size(), saved ? std::size_t{0} : std::size_t{1});
        QCOMPARE(QString::fromStdString(f->Doc().GetTitle()),
                 saved ? QStringLiteral("link.zr") : QStringLiteral("mine.zr"));
        QCOMPARE(f->Doc().IsModified(), !saved);
        if (saved) {
            // The link stays a link, and the 196-byte file is written through it to the target.
            QVERIFY(QFileInfo(name).isSymLink());
            QCOMPARE(ReadAll(target).size(), 196);
        }
    }

    // Cancelling the save prompt is no failed open: the list stays as it was.
    void cancelledPromptKeepsTheRecentFile() {
        // second.zr becomes the document and the top of the list.
        QVERIFY(f->Doc().DoSave(PathOf("first.zr").toStdString()));
        QVERIFY(f->Doc().DoSave(PathOf("second.zr").toStdString()));
        Click(f->Button(panel::IDC_DATA_BIT_8));
        f->messages.SetAnswer(zr::MessageAnswer::Cancel);
        // Triggers the second entry, first.zr; the prompt names the current document, second.zr.
        f->Frame().MenuAction(ID_FILE_MRU_FIRST + 1)->trigger();
        QCOMPARE(f->messages.Texts(), QStringList{QStringLiteral("Save changes to second.zr?")});
        // Cancel leaves both the menu and the stored File2 unchanged.
        QCOMPARE(RecentMenu(),
                 (QStringList{"&1 " + PathOf("second.zr"), "&2 " + PathOf("first.zr")}));
        QCOMPARE(ProgramSettings().value(QStringLiteral("Recent File List/File2")).toString(),
                 PathOf("first.zr"));
        QVERIFY(f->Doc().IsModified());
    }

    // Read sets the modified flag and refreshes; Write changes neither.
    void readAndWriteTheWholeCamera() {
        // Puts 200, 0, 0 into register 0x17 of the simulated camera's common area before the read.
        f->camera.SetRegister(zrsim::Area::Common, 0x17, {200, 0, 0});
        Command(ID_READ_FROM_CAMERA);
        // Reading the whole camera takes 42 commands.
        QCOMPARE(f->camera.Commands().size(), std::size_t{42});
        QCOMPARE(f->Controls().Text(panel::IDC_BLACK_TEXT), QStringLiteral("72/1023"));
        // After the read the panel shows the read value and the document is modified.
        QVERIFY(f->Doc().IsModified());

        // Saving clears the flag and Forget clears the command log, so only the writes below are
        // counted.
        QVERIFY(f->Doc().DoSave(PathOf("read.zr").toStdString()));
        f->camera.Forget();
        Command(ID_WRITE_TO_CAMERA);
        QCOMPARE(WritesOf(f->camera.Commands()).size(), std::size_t{18});
        // Writing to the camera leaves the flag clear.
        QVERIFY(!f->Doc().IsModified());
    }

    // A read that fails part-way leaves the flag and the panel as they were.
    void failedReadChangesNothingShown() {
        f->camera.SetRegister(zrsim::Area::Common, 0x17, {200, 0, 0});
        // The simulated camera refuses commands, so the read fails.
        f->camera.SetRefusing(true);
        Command(ID_READ_FROM_CAMERA);
        // One error message; neither the flag nor the black level text, still 0/1023, changes.
        QCOMPARE(f->messages.Requests().size(), std::size_t{1});
        QVERIFY(!f->Doc().IsModified());
        QCOMPARE(f->Controls().Text(panel::IDC_BLACK_TEXT), QStringLiteral("0/1023"));
    }
};

ZR_GUI_TEST_MAIN(DocumentTest)
#include "DocumentTest.moc"
