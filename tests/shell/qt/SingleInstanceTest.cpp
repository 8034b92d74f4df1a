// One program per user: a second start hands its file to the running program
// over a local socket and never runs beside it.
#include <QDir>
#include <QtTest>
#include <atomic>
#include <thread>

#include "SingleInstance.h"

namespace {

QString UniqueName() {
    return QStringLiteral("zr-vt300dlc-test-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate());
}

// The second start runs on a thread of its own: the first one answers from
// this thread's event loop, as the running program does.
bool HandOverFromAnotherStart(const QString& name, const std::string& path) {
    std::atomic<int> result{-1};
    std::thread second([&] { result = zr::qt::SingleInstance(name).HandOver(path, 3000) ? 1 : 0; });
    QElapsedTimer waited;
    waited.start();
    while (result < 0 && waited.elapsed() < 10000)
        QTest::qWait(10);
    second.join();
    return result == 1;
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartHandsItsFileOver() {
        const QString name = UniqueName();
        zr::qt::SingleInstance first(name);
        QVERIFY(first.BecomeFirst());
        std::vector<std::string> opened;
        first.SetReceiver(
            {[] { return true; }, [&](const std::string& path) { opened.push_back(path); }});

        zr::qt::SingleInstance second(name);
        QVERIFY(!second.BecomeFirst());
        QVERIFY(HandOverFromAnotherStart(name, "golden.zr"));
        QTRY_COMPARE(opened.size(), std::size_t{1});
        // A name relative to where the second start ran, made whole.
        QCOMPARE(QString::fromStdString(opened[0]), QDir::current().absoluteFilePath("golden.zr"));

        // No file: the running program is there, nothing is opened.
        QVERIFY(HandOverFromAnotherStart(name, ""));
        QTest::qWait(50);
        QCOMPARE(opened.size(), std::size_t{1});
    }

    // Before the main window exists (the selection dialog is up) the running
    // program cannot take a file: the second start is told so.
    void runningProgramWithoutWindowRefuses() {
        const QString name = UniqueName();
        zr::qt::SingleInstance first(name);
        QVERIFY(first.BecomeFirst());
        bool opened = false;
        first.SetReceiver({[] { return false; }, [&](const std::string&) { opened = true; }});
        QVERIFY(!HandOverFromAnotherStart(name, "golden.zr"));
        QTest::qWait(50);
        QVERIFY(!opened);
    }

    // A program that was killed leaves its socket file; the next start is first.
    void leftOverSocketDoesNotBlockTheNextStart() {
        const QString name = UniqueName();
        {
            zr::qt::SingleInstance killed(name);
            QVERIFY(killed.BecomeFirst());
        }
        zr::qt::SingleInstance next(name);
        QVERIFY(next.BecomeFirst());
        QVERIFY(!HandOverFromAnotherStart(UniqueName(), "golden.zr")); // nobody there
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
