// The communication log: how wire bytes become lines, and the window fed
// from theCamera's port while it talks to the simulated camera.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "CameraData.h"
#include "CommLogWindow.h"
#include "MessageRecorder.h"
#include "SimCamera.h"
#include "WireLogLines.h"

using zr::WireDirection;
using zr::tools::WireLogLines;
using Clock = std::chrono::system_clock;
using namespace std::chrono_literals;

namespace {

struct Piece {
    WireDirection direction;
    QByteArray bytes;
    std::chrono::milliseconds at;
};

// The lines the pieces leave behind, as (direction column, hex) pairs.
QStringList LinesOf(const std::vector<Piece>& pieces) {
    WireLogLines builder;
    QStringList lines;
    const Clock::time_point start = Clock::now();
    for (const Piece& p : pieces) {
        builder.Add(p.direction, reinterpret_cast<const uint8_t*>(p.bytes.constData()),
                    static_cast<std::size_t>(p.bytes.size()), start + p.at,
                    [&](WireLogLines::Change change, const QString& line) {
                        // "HH:mm:ss.zzz  DIRECT  hex...  text"
                        const QString shown = line.mid(14, 6) + " " + line.mid(22).section(QStringLiteral("  "), 0, 0);
                        if (change == WireLogLines::Change::NewLine)
                            lines << shown;
                        else
                            lines.last() = shown;
                    });
    }
    return lines;
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<Piece>)

class CommLogTest : public QObject {
    Q_OBJECT

private slots:
    void lines_data() {
        QTest::addColumn<std::vector<Piece>>("pieces");
        QTest::addColumn<QStringList>("lines");

        const auto to = WireDirection::ToCamera;
        const auto from = WireDirection::FromCamera;
        QTest::newRow("handshake: a line per direction")
            << std::vector<Piece>{{to, "\x05", 0ms}, {from, "\x06", 1ms}}
            << QStringList{"PC>CAM 05", "CAM>PC 06"};
        QTest::newRow("reply read in pieces: one line")
            << std::vector<Piece>{{from, "\x02", 0ms}, {from, "80000", 2ms}, {from, "0\x03" "D2", 3ms}}
            << QStringList{"CAM>PC 02 38 30 30 30 30 30 03 44 32"};
        QTest::newRow("ACK, then the reply: a line each")
            << std::vector<Piece>{{from, "\x06", 0ms}, {from, "\x02" "1", 1ms}, {from, "23\x03", 2ms}}
            << QStringList{"CAM>PC 06", "CAM>PC 02 31 32 33 03"};
        QTest::newRow("noise before the STX: a line of its own")
            << std::vector<Piece>{{from, "xy\x02" "9", 0ms}} << QStringList{"CAM>PC 78 79", "CAM>PC 02 39"};
        QTest::newRow("retry after a pause: a new line")
            << std::vector<Piece>{{to, "\x05", 0ms}, {to, "\x05", 1000ms}} << QStringList{"PC>CAM 05", "PC>CAM 05"};
        QTest::newRow("a long burst runs on at 32 bytes")
            << std::vector<Piece>{{from, QByteArray(40, 'A'), 0ms}}
            << QStringList{"CAM>PC " + QString("41 ").repeated(31) + "41", "CAM>PC " + QString("41 ").repeated(7) + "41"};
    }

    void lines() {
        QFETCH(std::vector<Piece>, pieces);
        QFETCH(QStringList, lines);
        QCOMPARE(LinesOf(pieces), lines);
    }

    void text_namesControlCharactersAndCodesTheRest() {
        QCOMPARE(WireLogLines::TextOf(QByteArray("\x02" "01FF<\x03" "1C\x15\x06\x05\xFF", 13)),
                 QStringLiteral("<STX>01FF<3C><ETX>1C<NAK><ACK><ENQ><FF>"));
    }

    void window_showsTheExchangesOfTheCamera() {
        SimCamera sim;
        MessageRecorder messages;
        QCOMPARE(theCamera.OpenDevice(sim.Path(), 9600, 8, 0, 0), 0);
        CCommLogWindow first;
        auto second = std::make_unique<CCommLogWindow>();  // two windows share the one port observer

        QCOMPARE(theCamera.SendCommand("01FF0117800000"), 0);
        QStringList lines = first.Text().split('\n');
        QCOMPARE(lines.size(), 4);
        const QStringList expected{"PC>CAM  05 ", "CAM>PC  06 ",
                                   "PC>CAM  02 30 31 46 46 30 31 31 37 38 30 30 30 30 30 03 31 43",
                                   "CAM>PC  06 "};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(lines[i].mid(14).startsWith(expected[i]), qPrintable(lines[i]));
        QVERIFY(lines[2].endsWith("<STX>01FF0117800000<ETX>1C"));
        QCOMPARE(second->Text(), first.Text());

        second.reset();
        char reply[28] = {};
        QCOMPARE(theCamera.Transact("01FF8117000000", reply), 6);
        lines = first.Text().split('\n');
        QCOMPARE(lines.size(), 10);  // ENQ, ACK, frame, ACK, reply, host ACK
        QVERIFY2(lines[8].endsWith("<STX>800000<ETX>D2"), qPrintable(lines[8]));

        first.Clear();
        QCOMPARE(first.LineCount(), 0);
        QCOMPARE(theCamera.SendCommand("01FF0117800000"), 0);
        QCOMPARE(first.LineCount(), 4);
        theCamera.Close();
        QVERIFY(messages.shown.empty());
    }

    void save_writesTheShownLines() {
        CCommLogWindow window;
        SimCamera sim;
        QCOMPARE(theCamera.OpenDevice(sim.Path(), 9600, 8, 0, 0), 0);
        QCOMPARE(theCamera.SendCommand(""), 0);
        theCamera.Close();

        QTemporaryDir dir;
        const QString path = dir.filePath("log.txt");
        QVERIFY(window.SaveTo(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), window.Text() + "\n");
        QVERIFY(window.Text().contains("<STX><ETX>FA"));

        MessageRecorder messages;
        QVERIFY(!window.SaveTo(dir.filePath("no/such/dir/log.txt")));
        QCOMPARE(messages.shown.size(), 1u);
        QCOMPARE(messages.shown[0].icon, zr::MessageIcon::Exclamation);
    }
};

QTEST_MAIN(CommLogTest)
#include "CommLogTest.moc"
