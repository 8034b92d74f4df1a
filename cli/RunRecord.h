#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CameraIdentity.h"
#include "CameraSession.h"
#include "CliError.h"
#include "CommPort.h"

namespace zr::platform {
class AppendFile;
}

namespace zrctl {

// One row of a run's result: its key, the value sent or the file's value,
// and the camera's value, as far as the command knows them.
struct RecordRow {
    std::string key;
    std::string givenName; // "sent" or "file"; empty when there is no such value
    std::optional<int> given;
    std::optional<int> camera;
};

// What one run on one camera did: the --log lines as it happens (a header,
// the camera, every byte, the result) and, at its end, one line of the
// --report file. Every line is one write to a file opened for appending, so
// runs in parallel (processes or threads, one record each) share a log and
// a report without mixing their lines. Nothing is opened before the camera
// is about to be reached: commands without a camera leave no record.
class RunRecord {
public:
    explicit RunRecord(const ConnectionOptions& connection);
    ~RunRecord();
    RunRecord(const RunRecord&) = delete;
    RunRecord& operator=(const RunRecord&) = delete;

    bool Wanted() const {
        return !m_connection.logPath.empty() || !m_connection.reportPath.empty();
    }
    bool IsOpen() const { return m_open; }

    // Opens the log and the report and writes the log's header. Throws a file
    // error (nothing reached the camera yet) when either takes no bytes.
    void Open();

    // From here on the record only notes a failure to write; the run goes on
    // and Finish says so.
    void Bytes(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
               std::chrono::system_clock::time_point when);
    void Identified(const zr::CameraIdentity& identity);
    // A .zr file the command read or wrote; its bytes are hashed now.
    void FileUsed(const std::string& path);
    void Row(RecordRow row);
    // A message zrctl showed; the first ones make the report's error.
    void Told(const std::string& text);

    // The keeper's: the report's result is this word (kept, restored, ...)
    // with the exit status it stands for; the run tag ("[PID:ROUND]", after
    // the station's name) marks the log's lines and goes into the report; the report line is kept
    // back for the caller (TakeReportLine) instead of being written.
    void SetResult(std::string word, int exit) {
        m_resultWord = std::move(word);
        m_resultExit = exit;
    }
    void SetRunTag(std::string tag) {
        m_tag = m_connection.station + tag;
        m_runTag = std::move(tag);
    }
    void KeepReportBack() { m_keepReportBack = true; }
    std::string TakeReportLine() { return std::move(m_reportLine); }

    // Writes the result line and the report line and flushes both to disk.
    // Gives the run's exit status: `code`, or RecordError when a line could
    // not be written and the command had succeeded or found differences.
    ExitCode Finish(int code);
    // Why the record could not be written ("FILE: why"), empty when it could.
    const std::string& Failure() const { return m_failure; }

private:
    void WriteLog(const std::string& line);
    void Failed(const std::string& path, const std::string& why);

    ConnectionOptions m_connection;
    // Begins every log line of the run: the station's name, if any, and
    // [PID], so that runs sharing one log can be told apart.
    std::string m_tag;
    std::string m_start;
    std::unique_ptr<zr::platform::AppendFile> m_log;
    std::unique_ptr<zr::platform::AppendFile> m_report;
    bool m_open = false;
    bool m_logBroken = false;
    std::string m_failure;
    std::optional<zr::CameraIdentity> m_identity;
    std::string m_file;
    std::string m_sha256;
    std::vector<RecordRow> m_rows;
    std::string m_error;
    std::string m_resultWord;
    int m_resultExit = 0;
    std::string m_runTag;
    bool m_keepReportBack = false;
    std::string m_reportLine;
};

// The argument words of this zrctl, as the log's header and the report give
// them; set once at start, before any run.
void SetRecordedCommand(std::vector<std::string> words);

// The word for an exit status in the log and the report: ok, camera failure,
// usage error, file error, differs, not recorded, stopped.
std::string ResultText(int code);

// Where the log and the report name the channel: the serial device and its
// baud (/dev/ttyUSB0@9600), the Camera Link library and its port
// (libclser.so[0]), or sim@BAUD.
std::string ChannelText(const ConnectionOptions& connection);

// The record of the run on this thread, null when none: the camera session
// opens it, the result writer and the messages add to it.
RunRecord* CurrentRecord();

// Runs a command with a record of its own as this thread's current one,
// then finishes it with the command's exit status (128 + the signal after
// Ctrl+C or SIGTERM). Every run on a camera goes through here; a station of
// --stations is one run. A record that could not be written ends the run
// with RecordError ("the camera's work was done ...") where it succeeded or
// found differences; other failures keep their status and message.
ExitCode RunRecorded(const ConnectionOptions& connection, const std::function<ExitCode()>& run);

} // namespace zrctl
