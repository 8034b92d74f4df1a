// The programs' local sockets: a start lists the running programs with their
// state, hands a file to one, and waits for one that is closing to end.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

#include "ProgramLink.h"

namespace {

// A start runs on a thread of its own: the running program answers from
// this thread's event loop, as it does in its own process.
template <typename Result>
Result FromAnotherStart(const QString& folder, std::function<Result(zr::qt::ProgramLink&)> act) {
    std::atomic<bool> done{false};
    Result result{};
    std::thread start([&] {
        zr::qt::ProgramLink link(folder);
        result = act(link);
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 10000)
        QTest::qWait(10);
    start.join();
    return result;
}

struct Received {
    std::string path;
    bool ask = false;
};

} // namespace

class ProgramLinkTest : public QObject {
    Q_OBJECT
private slots:
    // The state a program reports; a file goes to it only while it has a
    // window and is not closing, and reaches its window thread whole.
    void startSeesTheProgramAndHandsItAFile() {
        QTemporaryDir folder;
        auto presence = std::make_shared<zr::ProgramPresence>();
        zr::qt::ProgramLink running(folder.path());
        std::vector<Received> received;
        QVERIFY(running.Listen(presence, [&](const std::string& path, bool ask) {
            received.push_back({path, ask});
        }));

        auto list = [&] {
            return FromAnotherStart<std::vector<zr::RunningProgram>>(
                folder.path(), [](zr::qt::ProgramLink& l) { return l.List(); });
        };
        auto handOver = [&](bool ask) {
            return FromAnotherStart<bool>(folder.path(), [&](zr::qt::ProgramLink& l) {
                const auto programs = l.List();
                return programs.size() == 1 && l.HandOver(programs[0], "golden.zr", ask);
            });
        };

        // Still asking for its channel: listed, but takes nothing.
        std::vector<zr::RunningProgram> seen = list();
        QCOMPARE(seen.size(), std::size_t{1});
        QVERIFY(!seen[0].state.hasWindow);
        QVERIFY(!handOver(false));

        presence->SetWindowUp();
        presence->Activated();
        seen = list();
        QCOMPARE(seen.size(), std::size_t{1});
        QVERIFY(seen[0].state.hasWindow);
        QVERIFY(!seen[0].state.closing);
        QCOMPARE(seen[0].state.activatedAt, presence->State().activatedAt);

        QVERIFY(handOver(true));
        QTRY_COMPARE(received.size(), std::size_t{1});
        // A name relative to where the start ran, made whole.
        QCOMPARE(QString::fromStdString(received[0].path),
                 QDir::current().absoluteFilePath("golden.zr"));
        QVERIFY(received[0].ask);

        presence->SetClosing();
        QVERIFY(list()[0].state.closing);
        QVERIFY(!handOver(false));
        QTest::qWait(50);
        QCOMPARE(received.size(), std::size_t{1});
    }

    // A start that waits for a closing program is let go when that program's
    // link goes (after its camera was closed); it is not let go before.
    void waitEndsWhenTheProgramGoes() {
        QTemporaryDir folder;
        auto presence = std::make_shared<zr::ProgramPresence>();
        auto running = std::make_unique<zr::qt::ProgramLink>(folder.path());
        QVERIFY(running->Listen(presence, [](const std::string&, bool) {}));
        presence->SetClosing();

        std::atomic<int> outcome{-1};
        std::thread start([&] {
            zr::qt::ProgramLink link(folder.path());
            const auto programs = link.List();
            outcome = programs.size() == 1 && link.WaitUntilGone(programs[0], 5000) ? 1 : 0;
        });
        QTest::qWait(300);
        QCOMPARE(outcome.load(), -1); // still waiting
        running.reset();
        QTRY_COMPARE(outcome.load(), 1);
        start.join();

        // A wait for a program that does not end gives up.
        zr::qt::ProgramLink stays(folder.path());
        QVERIFY(stays.Listen(presence, [](const std::string&, bool) {}));
        QCOMPARE(FromAnotherStart<int>(
                     folder.path(),
                     [](zr::qt::ProgramLink& l) {
                         const auto programs = l.List();
                         return programs.size() == 1 && !l.WaitUntilGone(programs[0], 200) ? 1 : 0;
                     }),
                 1);
    }

    // A program that was killed leaves its socket: it is not listed, and the
    // socket goes.
    void socketOfAKilledProgramGoes() {
        QTemporaryDir folder;
        const QByteArray path = QDir(folder.path()).filePath("2147483646").toLocal8Bit();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFile::exists(path));

        zr::qt::ProgramLink start(folder.path());
        QVERIFY(start.List().empty());
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(ProgramLinkTest)
#include "ProgramLinkTest.moc"
