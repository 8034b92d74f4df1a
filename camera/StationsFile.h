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
// on-drift, scan-exclude. Lines
// starting with # or ; are comments. The file is UTF-8.
#pragma once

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

// Reads the text of a stations file; `path` names it in errors and is the
// base of relative golden files.
StationsFile ParseStationsFile(const std::string& text, const std::string& path);
// Reads the file; one that cannot be read is a StationsFileError of line 0.
StationsFile LoadStationsFile(const std::string& path);

// Whether a station's name may be used ([A-Za-z0-9_.-]+).
bool IsStationName(const std::string& name);

} // namespace zr
