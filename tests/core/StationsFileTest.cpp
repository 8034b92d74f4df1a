/*
 * Checks the stations file reader. ParseStationsFile turns INI-like text into a StationsFile:
 * stations with a name, the line of their [NAME], a port or cl-lib channel, baud, serial and
 * golden path, plus a file-wide scan-exclude list, and Find looks a station up by name. Every
 * mistake in the text is a StationsFileError whose message starts with the file name and line.
 * LoadStationsFile reads a path first and refuses anything that is not a regular file of at most
 * kStationsFileLimit bytes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "StationsFile.h"
#include "TempDir.h"

namespace {

TEST(StationsFile, ReadsStationsWithCommentsAndGoldenBesideTheFile) {
    // The first line has bytes ahead of its # and still reads as a comment. The blank line, the ;
    // comment and the CRLF endings of st.2 are all skipped or stripped, so the three stations
    // still come out with their own keys.
    const std::string text = "\xEF\xBB\xBF# line 2, B\xC3\xBChne 3\n"
                             "scan-exclude = ttyUSB9\n"
                             "[st-1]\n"
                             "  port = /dev/serial/by-id/usb-A10K3X2Q-if00-port0  \n"
                             "; the fast one\n"
                             "baud=115200\n"
                             "serial = 1000003\n"
                             "golden = gold/st1.zr\n"
                             "\n"
                             "[st.2]\r\n"
                             "cl-lib = /opt/grabber/libclserxyz.so\r\n"
                             "cl-port = 1\r\n"
                             "golden = /abs/st2.zr\n"
                             "[st_3]\n"
                             "serial = 1000005\n"
                             "scan-exclude = ttyACM*\n";
    // The second argument names the file. It prefixes error messages, and its folder, /line here,
    // resolves relative golden paths.
    const zr::StationsFile file = zr::ParseStationsFile(text, "/line/stations.ini");
    ASSERT_EQ(file.stations.size(), 3u);
    const zr::Station& a = file.stations[0];
    EXPECT_EQ(a.name, "st-1");
    // line is where the station's [NAME] stands: [st-1] is the third line, after the comment and
    // the scan-exclude line.
    EXPECT_EQ(a.line, 3);
    // The blanks around the value are trimmed.
    EXPECT_EQ(a.port, "/dev/serial/by-id/usb-A10K3X2Q-if00-port0");
    EXPECT_EQ(a.baud, 115200);
    EXPECT_EQ(a.serial, "1000003");
    // A relative golden is joined to the file's folder, so gold/st1.zr becomes /line/gold/st1.zr.
    EXPECT_EQ(a.golden, "/line/gold/st1.zr");
    const zr::Station& b = file.stations[1];
    EXPECT_EQ(b.name, "st.2");
    EXPECT_EQ(b.clLibrary, "/opt/grabber/libclserxyz.so");
    EXPECT_EQ(b.clPort, 1);
    // st.2 gives no baud, so it gets 9600. Its CRLF lines leave no stray carriage return in cl-lib
    // or cl-port.
    EXPECT_EQ(b.baud, 9600);
    // An absolute golden stays as given.
    EXPECT_EQ(b.golden, "/abs/st2.zr");
    // st_3 has only a serial. That is enough to be accepted, but it gives no channel.
    EXPECT_FALSE(file.stations[2].HasChannel());
    EXPECT_EQ(file.stations[2].serial, "1000005");
    // scan-exclude lines are gathered for the whole file in the order read, whether they stand
    // before the first station or inside one.
    EXPECT_EQ(file.scanExclude, (std::vector<std::string>{"ttyUSB9", "ttyACM*"}));
    EXPECT_EQ(file.Find("st.2"), &file.stations[1]);
    // Find matches whole names only: st is a prefix of three names and finds none.
    EXPECT_EQ(file.Find("st"), nullptr);
}

TEST(StationsFile, GoldenOfAFileInTheWorkingFolderStaysAsGiven) {
    // s.ini has no folder part, so a relative golden is left as written.
    const zr::StationsFile file = zr::ParseStationsFile("[a]\nport=/dev/x\ngolden=a.zr\n", "s.ini");
    EXPECT_EQ(file.stations[0].golden, "a.zr");
    // goldenLine is the line of the golden key itself, here 3, not the line of the station's
    // [NAME].
    EXPECT_EQ(file.stations[0].goldenLine, 3);
    // --relative-to: a copy checked in another folder keeps its golden files.
    EXPECT_EQ(zr::ParseStationsFile("[a]\nport=/dev/x\ngolden=a.zr\n", "/tmp/copy.ini", "/line")
                  .stations[0]
                  .golden,
              "/line/a.zr");
}

// A comment after a space or tab ends a value, also the documentation's own
// example; a quoted value is taken as it stands.
TEST(StationsFile, CommentsAfterValuesAndQuotedValues) {
    // The last line puts ; straight after ], with no blank before it. So it is not a comment, and
    // the whole text is refused.
    const std::string text = "[st1]   # first\n"
                             "port = /dev/x\t; the left one\n"
                             "serial = 1000001 ; station 1\n"
                             "golden = line2.zr          # taken from this file's folder\n"
                             "[st2];not a comment-free name\n";
    EXPECT_THROW(zr::ParseStationsFile(text, "/l/s.ini"), zr::StationsFileError);
    // Replacing that line shows the rest parses. Inside quotes, # and ; are part of the value, and
    // x.zr#1 keeps its # because no blank comes before it.
    const zr::StationsFile file = zr::ParseStationsFile(
        text.substr(0, text.rfind("[st2]")) + "[st2]\n"
                                              "port = \"C:\\cams\\a#1 ;x\"  # quoted\n"
                                              "golden = x.zr#1\n",
        "/l/s.ini");
    ASSERT_EQ(file.stations.size(), 2u);
    EXPECT_EQ(file.stations[0].port, "/dev/x");
    EXPECT_EQ(file.stations[0].serial, "1000001");
    EXPECT_EQ(file.stations[0].golden, "/l/line2.zr");
    EXPECT_EQ(file.stations[1].port, "C:\\cams\\a#1 ;x");
    EXPECT_EQ(file.stations[1].golden, "/l/x.zr#1");
}

// Each case pairs bad text with the exact what() text. The f.ini:N prefix gives the line that the
// check blames.
TEST(StationsFile, EachMistakeNamesItsFileAndLine) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"[a]\nport=/dev/x\nspeed = 9600\n", "f.ini:3: unknown key \"speed\""},
        {"[a]\nport=/dev/x\n[b]\nport=/dev/y\n[a]\n", "f.ini:5: station a is named twice"},
        {"[a]\nport=/dev/x\ncl-lib=libcl.so\n", "f.ini:3: station a has both port and cl-lib"},
        {"[a]\ncl-lib=libcl.so\nport=/dev/x\n", "f.ini:3: station a has both port and cl-lib"},
        {"[a b]\n", "f.ini:1: \"a b\" is not a station name (letters, digits, _ . -)"},
        {"[]\n", "f.ini:1: \"\" is not a station name (letters, digits, _ . -)"},
        {"port=/dev/x\n", "f.ini:1: port comes before any [NAME]"},
        {"[a]\nport /dev/x\n", "f.ini:2: \"port /dev/x\" is neither [NAME] nor key = value"},
        {"[a]\nport=/dev/x\nport=/dev/y\n", "f.ini:3: port is given twice for station a"},
        {"[a]\nport=/dev/x\nbaud=19200\n",
         "f.ini:3: baud 19200 is not a baud rate of the camera (9600 or 115200)"},
        {"[a]\ncl-lib=l.so\ncl-port=-1\n", "f.ini:3: cl-port -1 is not a port number (0, 1, ...)"},
        {"# x\n[a]\ngolden=a.zr\n[b]\nport=/dev/x\n",
         "f.ini:2: station a has none of port, cl-lib or serial"},
        {"[a]\nport=/dev/x\ncl-port=1\n", "f.ini:1: station a has cl-port without cl-lib"},
        {"[a]\nport=/dev/x\nserial=\n", "f.ini:3: serial has no value"},
        {"[a]\nport=/dev/\xC3(x\n", "f.ini:2: the line is not UTF-8"},
        {"[a]\nport=/dev/\xE2\x82\n", "f.ini:2: the line is not UTF-8"},
        {std::string("[a]\nport=/dev/x\0y\n", 18), "f.ini:2: the line holds a NUL byte"},
        {"[a]\nport=\"/dev/x\n", "f.ini:2: the value \"/dev/x has no closing \""},
        {"[a]\nport=\"/dev/x\" y\n", "f.ini:2: \" y\" follows the quoted value"},
        {"[a] x\n", "f.ini:1: \"[a] x\" does not end with ]"},
        {"[.]\n", "f.ini:1: \".\" is not a station name (letters, digits, _ . -)"},
        {"[..]\n", "f.ini:1: \"..\" is not a station name (letters, digits, _ . -)"},
        {"[st3.]\n",
         "f.ini:1: station name \"st3.\" ends with a dot, which Windows drops from file names"},
        {"[con]\n", "f.ini:1: station name \"con\" is a device on Windows (CON)"},
        {"[Lpt9.a]\n", "f.ini:1: station name \"Lpt9.a\" is a device on Windows (LPT9)"},
        {"[a]\nport=/dev/x\n[A]\n",
         "f.ini:3: stations a and A differ only in case, which is one file name on Windows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            zr::ParseStationsFile(c.text, "f.ini");
            // Reaching here means the text parsed, which no case should.
            ADD_FAILURE() << "no error";
        } catch (const zr::StationsFileError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

// Read as the .zr files are: a regular file only, opened without blocking,
// and no more than 1 MiB.
TEST(StationsFile, OnlyARegularFileOfAtMostOneMebibyteIsRead) {
    // TempDir gives the FIFO and the two files a folder of their own.
    const zrtest::TempDir dir("stations-guards");
    const std::string fifo = (dir.Path() / "fifo.ini").string();
    // The FIFO has no writer. The expected error names it as a FIFO, where an ordinary open would
    // hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = (dir.Path() / "big.ini").string();
    // 16 bytes of station text plus kStationsFileLimit comment bytes puts the file 16 bytes over
    // the limit.
    std::ofstream(big) << "[a]\nport=/dev/x\n" << std::string(zr::kStationsFileLimit, '#');
    const std::string fits = (dir.Path() / "fits.ini").string();
    // 16 bytes, one #, and kStationsFileLimit - 17 more make exactly kStationsFileLimit bytes, the
    // largest size that loads; the # run is one comment line.
    std::ofstream(fits) << "[a]\nport=/dev/x\n#" << std::string(zr::kStationsFileLimit - 17, '#');
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/stations.ini",
         "/nonexistent/stations.ini: cannot read: No such file or directory"},
        {dir.Path().string(), dir.Path().string() + ": cannot read: is a directory"},
        {fifo, fifo + ": cannot read: is a FIFO, not a file"},
        {"/dev/zero", "/dev/zero: cannot read: is a device, not a file"},
        {big, big + ": is over 1 MiB, too big for a stations file"},
    };
    for (const auto& [path, error] : cases) {
        try {
            zr::LoadStationsFile(path);
            ADD_FAILURE() << path << ": no error";
        } catch (const zr::StationsFileError& e) {
            EXPECT_EQ(std::string(e.what()), error);
            EXPECT_EQ(e.Line(), 0);
        }
    }
    // The file at exactly the limit is read and gives its one station.
    EXPECT_EQ(zr::LoadStationsFile(fits).stations.size(), 1u);
}

} // namespace
