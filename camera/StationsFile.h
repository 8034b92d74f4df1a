// The stations file of a production line: one [NAME] section per camera
// station, each saying how its camera is reached and which settings it gets.
//
//   # line 2
//   [station3]
//   port = /dev/serial/by-id/usb-...-if00-port0
//   serial = 1000003
//   golden = line2.zr
//
// Keys: port, baud, cl-lib, cl-port, serial, golden, on-new-camera,
// on-drift, scan-exclude. Lines starting with # or ; are comments, and so is
// the rest of a line from a # or ; after a space or tab. A value in double
// quotes is taken as it stands between them (no escapes: backslashes stay).
// The file is UTF-8, a regular file of at most 1 MiB.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace zr {

// What the keeper does with a camera that is not the station's (refuse: not
// one byte is written to it; apply: it gets the golden settings), and with
// settings that drifted from the golden file (restore them, or only report).
enum class OnNewCamera { Refuse, Apply };
enum class OnDrift { Restore, Report };

struct Station {
    std::string name;
    int line = 0; // the line of its [NAME]
    std::string port;
    int baud = 9600;
    std::string clLibrary;
    int clPort = 0;
    std::string serial; // the serial number its camera must have; empty: any
    std::string golden; // its .zr, relative to the file's folder already resolved
    int goldenLine = 0; // the line of its golden key
    OnNewCamera onNewCamera = OnNewCamera::Refuse;
    OnDrift onDrift = OnDrift::Restore;
    bool HasChannel() const { return !port.empty() || !clLibrary.empty(); }
};

struct StationsFile {
    std::string path;
    std::vector<Station> stations;
    // Device patterns (globs) that a scan for the stations given by serial
    // never opens.
    std::vector<std::string> scanExclude;

    const Station* Find(const std::string& name) const;
};

// A line that cannot be used: what() is "FILE:LINE: TEXT" ("FILE: TEXT"
// for the file as a whole, line 0).
class StationsFileError : public std::runtime_error {
public:
    StationsFileError(const std::string& path, int line, const std::string& text);
    int Line() const { return m_line; }
    // What is wrong, without the file and line.
    const std::string& Text() const { return m_text; }

private:
    int m_line;
    std::string m_text;
};

// The most a stations file may hold.
inline constexpr std::size_t kStationsFileLimit = 1024 * 1024;

// Reads the text of a stations file; `path` names it in errors. Relative
// golden files are taken from `goldenFolder`, or from the file's own folder
// when it is empty.
StationsFile ParseStationsFile(const std::string& text, const std::string& path,
                               const std::string& goldenFolder = {});
// Reads the file: a regular file of at most kStationsFileLimit bytes, opened
// without blocking. One that cannot be used is a StationsFileError of line 0.
StationsFile LoadStationsFile(const std::string& path, const std::string& goldenFolder = {});

// Why a station may not be called `name`, or empty when it may: letters,
// digits, _ . - only; not . or .., no name that ends with a dot, and none
// that Windows keeps for a device (CON, NUL, COM1, ... in any case, also
// before an extension), since names become file names through {station}.
std::string StationNameProblem(const std::string& name);

} // namespace zr
