/*
 * Reads a stations file into a StationsFile, line by line. ParseStationsFile strips a UTF-8 byte
 * order mark, checks that each line is UTF-8 and hands it to Parser::Line, which sorts it into a
 * comment, a [NAME] section or a key = value pair. Key fills the last station as it is read, and
 * EndSection checks that station's keys together once the next section begins or Finish is called.
 * Any mistake throws a StationsFileError at once, carrying the line being read or, for checks made
 * at a section's end, the station's own [NAME] line. Section runs each name through
 * StationNameProblem, so every name the parser accepts also passes the file-name rules that
 * function keeps.
 */
#include "StationsFile.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "ZrFile.h"
#include "platform/Conventions.h"

namespace zr {
namespace {

// Trims spaces, tabs and carriage returns at both ends, and a line of only these gives an empty
// string. The '\r' matters because getline splits at '\n' only, so each line of a CRLF file keeps
// a '\r' at its end.
std::string Trim(const std::string& text) {
    const char* const space = " \t\r";
    const std::size_t begin = text.find_first_not_of(space);
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more = 0;
        unsigned int code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes and the top bits of the code point:
        // 110xxxxx has one, 1110xxxx two and 11110xxx three, while a stray continuation byte or a
        // byte from 0xF8 up is refused.
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code = c & 0x07u;
        } else {
            return false;
        }
        // The whole sequence must lie inside the text: a lead byte at i needs bytes up to i +
        // more, so i + more equal to the size already runs past the end.
        if (i + static_cast<std::size_t>(more) >= text.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Each length has a smallest code point, and anything below it is an overlong form: C0 80
        // decodes to 0 with more = 1 and is refused because 0 < 0x80.
        const unsigned int least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// A whole non-negative decimal number, or -1.
int ParseCount(const std::string& text) {
    // At most nine digits, so stoi cannot overflow an int (999999999 fits); a sign, a space or
    // empty text gives -1.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoi(text);
}

// A path named in a file, taken from `folder` (the file's own when empty);
// paths stay bytes (UTF-8) throughout.
std::string BesideFile(const std::string& file, const std::string& folder,
                       const std::string& path) {
    // A folder given by the caller wins over the file's own, and a separator is added only when
    // the folder lacks one, so folder "gold" and path "a.zr" give "gold/a.zr".
    if (platform::IsAbsolutePath(path))
        return path;
    if (!folder.empty()) {
        const bool endsInSeparator =
            std::string_view(platform::FolderSeparators()).find(folder.back()) != std::string::npos;
        return folder + (endsInSeparator ? "" : "/") + path;
    }
    // Otherwise the file's own folder prefix is kept: "lines/s.ini" and "a.zr" give "lines/a.zr",
    // while a file named without a folder leaves the path as given.
    const std::size_t slash = file.find_last_of(platform::FolderSeparators());
    if (slash == std::string::npos)
        return path;
    return file.substr(0, slash + 1) + path;
}

// Whether text[at] starts a comment: a # or ; after a space or a tab.
bool StartsComment(const std::string& text, std::size_t at) {
    // A sign glued to the text, as in "a#b", stays part of the value. A sign at position 0 never
    // counts here, because Line skips whole comment lines itself.
    return (text[at] == '#' || text[at] == ';') && at > 0 &&
           (text[at - 1] == ' ' || text[at - 1] == '\t');
}

// The text before a comment that starts after a space or tab.
std::string WithoutComment(const std::string& text) {
    // The first comment start cuts the text and what is left is trimmed, so "9600 # fast" gives
    // "9600". Text without a comment comes back as passed, which is already trimmed by every
    // caller.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (StartsComment(text, i))
            return Trim(text.substr(0, i));
    return text;
}

// Whether only spaces, tabs or a comment follow text[from].
bool NothingOrComment(const std::string& text, std::size_t from) {
    // Unlike StartsComment, the sign must come after at least one space or tab (next > from), so
    // "] # c" passes but "]#c" does not.
    const std::size_t next = text.find_first_not_of(" \t", from);
    return next == std::string::npos || ((text[next] == '#' || text[next] == ';') && next > from);
}

// Names Windows keeps for devices; StationNameProblem compares them with the upper-cased part of a
// name before its first dot.
const char* const kWindowsDevices[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// ASCII-only upper case, independent of locale, so two station names that differ only in letter
// case fold to the same key.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Holds the stations read so far plus the state of the one being read. Line is called once per
// line in order, then Finish once; the last entry of m_file.stations is the station being filled,
// and m_keys holds only that station's keys.
class Parser {
public:
    Parser(const std::string& path, const std::string& goldenFolder)
        : m_path(path), m_goldenFolder(goldenFolder) {
        m_file.path = path;
    }

    // Comment lines are skipped before the NUL check. A line starting with [ is a section even if
    // it holds =, and key and value split at the first =, so a value may itself contain =.
    void Line(int number, const std::string& raw) {
        m_number = number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            return;
        if (line.find('\0') != std::string::npos)
            Fail("the line holds a NUL byte");
        if (line[0] == '[') {
            Section(line);
            return;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            Fail("\"" + WithoutComment(line) + "\" is neither [NAME] nor key = value");
        // Value removes quotes or a trailing comment before Key sees the text; an empty value is
        // refused inside Key.
        Key(Trim(line.substr(0, equals)), Value(Trim(line.substr(equals + 1))));
    }

    // The last station has no following section to close it, so it is checked here. m_file is
    // moved out, so Finish belongs at the end, once.
    StationsFile Finish() {
        EndSection();
        return std::move(m_file);
    }

private:
    // m_number is the line reported; EndSection swaps in a station's [NAME] line while it checks.
    [[noreturn]] void Fail(const std::string& text) const {
        throw StationsFileError(m_path, m_number, text);
    }

    // The value as it stands between double quotes, or up to a comment.
    std::string Value(const std::string& text) const {
        if (!text.starts_with('"'))
            return WithoutComment(text);
        // There are no escapes: the first quote after the opening one closes the value, even when
        // a backslash comes before it.
        const std::size_t close = text.find('"', 1);
        if (close == std::string::npos)
            Fail("the value " + text + " has no closing \"");
        if (!NothingOrComment(text, close + 1))
            Fail("\"" + text.substr(close + 1) + "\" follows the quoted value");
        return text.substr(1, close - 1);
    }

    void Section(const std::string& line) {
        const std::size_t close = line.find(']');
        if (close == std::string::npos || !NothingOrComment(line, close + 1))
            Fail("\"" + WithoutComment(line) + "\" does not end with ]");
        // The name is everything between [ and the first ], so "[st1] # a" gives "st1". Nothing
        // inside is trimmed, so "[ st1 ]" is refused by StationNameProblem for its spaces.
        const std::string name = line.substr(1, close - 1);
        const std::string problem = StationNameProblem(name);
        if (!problem.empty())
            Fail(problem);
        // An exact repeat is reported here first, so only a different spelling of the same name
        // reaches the case check.
        if (!m_names.insert(name).second)
            Fail("station " + name + " is named twice");
        const auto [other, added] = m_folded.emplace(Upper(name), name);
        if (!added)
            Fail("stations " + other->second + " and " + name +
                 " differ only in case, which is one file name on Windows");
        // The previous station is checked before the new one is pushed and before m_keys is
        // cleared, because EndSection reads both the last station and its keys.
        EndSection();
        m_file.stations.push_back({});
        m_file.stations.back().name = name;
        m_file.stations.back().line = m_number;
        m_keys.clear();
    }

    // A station's keys make sense together.
    void EndSection() {
        if (m_file.stations.empty())
            return;
        Station& s = m_file.stations.back();
        // These errors belong to the station as a whole, so its [NAME] line is reported rather
        // than the line that ended the section; m_number is restored afterwards for the caller.
        const int keep = m_number;
        m_number = s.line;
        // A station needs some way to its camera: a port or a cl-lib, or only a serial number,
        // whose channel is then found by a scan.
        if (!s.HasChannel() && s.serial.empty())
            Fail("station " + s.name + " has none of port, cl-lib or serial");
        if (m_keys.count("cl-port") && s.clLibrary.empty())
            Fail("station " + s.name + " has cl-port without cl-lib");
        if (s.onNewCamera == OnNewCamera::Apply && !s.serial.empty())
            Fail("station " + s.name +
                 " has a serial and on-new-camera = apply: the serial says which camera it "
                 "takes, so no other is adopted");
        m_number = keep;
    }

    void Key(const std::string& key, const std::string& value) {
        // scan-exclude applies to the whole file, so it may come before any [NAME] and may repeat;
        // it is never entered in m_keys.
        if (key == "scan-exclude") {
            if (value.empty())
                Fail("scan-exclude needs a pattern");
            m_file.scanExclude.push_back(value);
            return;
        }
        if (m_file.stations.empty())
            Fail(key + " comes before any [NAME]");
        Station& s = m_file.stations.back();
        // The unknown-key check comes before the repeat check, so a misspelt key is reported as
        // unknown, not as given twice.
        static const std::set<std::string> kKeys{"port",   "baud",   "cl-lib",        "cl-port",
                                                 "serial", "golden", "on-new-camera", "on-drift"};
        if (!kKeys.count(key))
            Fail("unknown key \"" + key + "\"");
        if (!m_keys.insert(key).second)
            Fail(key + " is given twice for station " + s.name);
        if (value.empty())
            Fail(key + " has no value");
        if ((key == "port" && !s.clLibrary.empty()) || (key == "cl-lib" && !s.port.empty()))
            Fail("station " + s.name + " has both port and cl-lib");
        // Conflicts are caught whichever key comes second. For baud, m_keys is asked instead of
        // s.baud, since s.baud starts at 9600 and cannot show whether baud was given.
        if ((key == "baud" && !s.clLibrary.empty()) || (key == "cl-lib" && m_keys.count("baud")))
            Fail("baud is for a serial port, not for cl-lib (the library sets its own)");
        if (key == "port") {
            s.port = value;
        } else if (key == "baud") {
            // Only these two texts pass, so the stoi below always succeeds.
            if (value != "9600" && value != "115200")
                Fail("baud " + value + " is not a baud rate of the camera (9600 or 115200)");
            s.baud = std::stoi(value);
        } else if (key == "cl-lib") {
            s.clLibrary = value;
        } else if (key == "cl-port") {
            // ParseCount gives -1 for anything but plain digits, such as "-1", "+2" or "1x".
            s.clPort = ParseCount(value);
            if (s.clPort < 0)
                Fail("cl-port " + value + " is not a port number (0, 1, ...)");
        } else if (key == "serial") {
            s.serial = value;
        } else if (key == "golden") {
            // The path is resolved now, while the file's path and the golden folder are at hand.
            // goldenLine lets an unusable golden file be reported at the line of its own key.
            s.golden = BesideFile(m_path, m_goldenFolder, value);
            s.goldenLine = m_number;
        } else if (key == "on-new-camera") {
            if (value != "refuse" && value != "apply")
                Fail("on-new-camera = " + value + ": refuse or apply");
            s.onNewCamera = value == "apply" ? OnNewCamera::Apply : OnNewCamera::Refuse;
        } else if (key == "on-drift") {
            if (value != "restore" && value != "report")
                Fail("on-drift = " + value + ": restore or report");
            s.onDrift = value == "report" ? OnDrift::Report : OnDrift::Restore;
        }
    }

    std::string m_path;
    std::string m_goldenFolder;
    StationsFile m_file;
    std::set<std::string> m_names;
    std::map<std::string, std::string> m_folded; // upper-cased name: name
    std::set<std::string> m_keys;                // of the station being read
    int m_number = 0;
};

std::string ErrorText(const std::string& path, int line, const std::string& text) {
    std::string message = path;
    if (line > 0) {
        message += ':';
        message += std::to_string(line);
    }
    message += ": ";
    message += text;
    return message;
}

} // namespace

// Keeps the bare text and line beside the formatted what(), so callers can report them in a form
// of their own.
StationsFileError::StationsFileError(const std::string& path, int line, const std::string& text)
    : std::runtime_error(ErrorText(path, line, text)), m_line(line), m_text(text) {}

// Checks go from broadest to narrowest: allowed characters (which also refuse the empty name),
// then . and .., then a trailing dot, then device names. The device check uses the part before the
// first dot in any case, so "nul", "Com3.cam" and "LPT1.x.y" are refused while "COM10" and
// "CONSOLE" pass.
std::string StationNameProblem(const std::string& name) {
    const bool allowed = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || c == '-';
    });
    if (!allowed || name == "." || name == "..")
        return "\"" + name + "\" is not a station name (letters, digits, _ . -)";
    if (name.back() == '.')
        return "station name \"" + name + "\" ends with a dot, which Windows drops from file names";
    const std::string base = Upper(name.substr(0, name.find('.')));
    for (const char* device : kWindowsDevices)
        if (base == device)
            return "station name \"" + name + "\" is a device on Windows (" + device + ")";
    return {};
}

// Returns the first station with that name, or null; a file from the parser holds each name only
// once.
const Station* StationsFile::Find(const std::string& name) const {
    for (const Station& s : stations)
        if (s.name == name)
            return &s;
    return nullptr;
}

StationsFile ParseStationsFile(const std::string& text, const std::string& path,
                               const std::string& goldenFolder) {
    Parser parser(path, goldenFolder);
    std::string body = text;
    // A UTF-8 byte order mark is dropped so that the first line's [ or key is seen as such.
    if (body.starts_with("\xEF\xBB\xBF"))
        body.erase(0, 3);
    std::istringstream lines(body);
    std::string line;
    int number = 0;
    // Lines are counted from 1; a last line without '\n' is still read, and the '\r' of CRLF lines
    // is left for Trim.
    while (std::getline(lines, line)) {
        ++number;
        if (!IsUtf8(line))
            throw StationsFileError(path, number, "the line is not UTF-8");
        parser.Line(number, line);
    }
    return parser.Finish();
}

StationsFile LoadStationsFile(const std::string& path, const std::string& goldenFolder) {
    std::vector<uint8_t> bytes;
    std::string why;
    // One byte past the limit is asked for, so a longer file shows up as bytes.size() over the
    // limit while a file of exactly 1 MiB passes.
    if (ReadRegularFileStart(path, kStationsFileLimit + 1, bytes, why) != ZrFileError::None)
        throw StationsFileError(path, 0, "cannot read: " + why);
    if (bytes.size() > kStationsFileLimit)
        throw StationsFileError(path, 0, "is over 1 MiB, too big for a stations file");
    return ParseStationsFile(std::string(bytes.begin(), bytes.end()), path, goldenFolder);
}

} // namespace zr
