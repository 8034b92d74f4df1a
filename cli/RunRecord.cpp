/*
 * Records one run in an optional line log and an optional one-line JSON report. RunRecorded builds
 * a RunRecord and makes it this thread's current record while the run executes, so writers reach
 * it through CurrentRecord. If the run opened the record, RunRecorded closes it with Finish. Open
 * creates the files and writes the log header, then Bytes, Identified and Row gather lines and
 * rows. Finish writes the report line and the result line. Write failures after opening are kept
 * as the first failure only. Finish turns a successful or differing exit into RecordError when one
 * occurred.
 */
#include "RunRecord.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "Channel.h"
#include "Interrupt.h"
#include "Message.h"
#include "ShellWord.h"
#include "WireTrace.h"
#include "ZrVersion.h"
#include "platform/AppendFile.h"
#include "platform/Conventions.h"
#include "platform/Digest.h"
#include "platform/LocalTime.h"

namespace zrctl {
namespace {

using Json = nlohmann::ordered_json;

// Thread-local storage gives every station thread its own current record.
thread_local RunRecord* t_current = nullptr;

// Set before any run starts; read only afterwards, from every station.
std::vector<std::string>& RecordedCommand() {
    // The static lives inside a function, so it exists before any RunRecord uses it.
    static std::vector<std::string> words;
    return words;
}

const char* const kNotRecorded =
    "the camera's work was done but the log or report could not be written";

// A log line that waits for a stalled reader gives up after Ctrl+C or SIGTERM.
bool StopAsked() {
    // StopAsked is passed to each Append as the check that ends a wait on a stalled reader.
    return InterruptSignal() != 0;
}

std::string Words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty())
            text += ' ';
        text += ShellWord(word);
    }
    return text;
}

Json OrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

// A path from the root, as typed otherwise: links are not followed.
std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // If the absolute path cannot be formed, the path is kept exactly as given.
    return error ? path : absolute.string();
}

// The channel with its device or library path from the root; a port that
// has no file (COM3) and a library the loader looks for by name stay as
// they are.
ConnectionOptions AbsoluteChannel(ConnectionOptions connection) {
    // An empty fileless name means the device is a file path, which is then made absolute.
    if (!connection.device.empty() && zr::platform::FilelessPortName(connection.device).empty())
        connection.device = Absolute(connection.device);
    // A library with no folder separator is a bare name and stays as typed.
    if (connection.library.find_first_of(zr::platform::FolderSeparators()) != std::string::npos)
        connection.library = Absolute(connection.library);
    return connection;
}

std::string CurrentFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

} // namespace

void SetRecordedCommand(std::vector<std::string> words) {
    RecordedCommand() = std::move(words);
}

std::string ResultText(int code) {
    switch (static_cast<ExitCode>(code)) {
    case ExitCode::Ok:
        return "ok";
    case ExitCode::CameraFailure:
        return "camera failure";
    case ExitCode::Usage:
        return "usage error";
    case ExitCode::FileError:
        return "file error";
    case ExitCode::Differ:
        return "differs";
    case ExitCode::RecordError:
        return "not recorded";
    }
    // Codes outside the enum above 128, such as 130, read "stopped". Any other such code reads
    // "failed".
    return code > 128 ? "stopped" : "failed";
}

std::string ChannelText(const ConnectionOptions& connection) {
    if (!connection.library.empty())
        return zr::ChannelName(zr::Channel::CameraLink(connection.library, connection.clPort));
    const zr::Channel channel = connection.simulated
                                    ? zr::Channel::Simulated(connection.baud)
                                    : zr::Channel::Serial(connection.device, connection.baud);
    // Serial and simulated channels get "@baud"; a Camera Link channel does not.
    return zr::ChannelName(channel) + "@" + std::to_string(connection.baud);
}

RunRecord* CurrentRecord() {
    return t_current;
}

// Station "A" in process 42 gives the tag "A[42]", which prefixes every log line.
RunRecord::RunRecord(const ConnectionOptions& connection)
    : m_connection(connection),
      m_tag(connection.station + "[" + std::to_string(zr::platform::ProcessId()) + "]") {}

RunRecord::~RunRecord() = default;

void RunRecord::Open() {
    // Open does nothing if the record is already open or not Wanted, so calling it twice is
    // harmless.
    if (m_open || !Wanted())
        return;
    m_start = zr::platform::IsoLocalTime(std::chrono::system_clock::now());
    auto open = [](const std::string& path, const char* what) {
        auto file = std::make_unique<zr::platform::AppendFile>();
        if (!file->Open(path) || !file->CheckWritable())
            throw FileError(path,
                            std::string("cannot write the ") + what + ": " + file->ErrorText());
        return file;
    };
    // The report is opened before the log. Either failure throws FileError and leaves m_open
    // false, so RunRecorded then records nothing.
    if (!m_connection.reportPath.empty())
        m_report = open(m_connection.reportPath, "report");
    if (!m_connection.logPath.empty()) {
        m_log = open(m_connection.logPath, "log");
        const std::string header =
            "# " + m_tag + " zrctl " ZR_VERSION " start=" + m_start +
            " host=" + ShellWord(zr::platform::HostName()) +
            " user=" + ShellWord(zr::platform::UserName()) + " station=" + m_connection.station +
            " channel=" + ShellWord(ChannelText(AbsoluteChannel(m_connection))) +
            " cmd=" + Words(RecordedCommand()) + "\n";
        if (!m_log->Append(header, &StopAsked))
            throw FileError(m_connection.logPath,
                            std::string("cannot write the log: ") + m_log->ErrorText());
    }
    m_open = true;
}

void RunRecord::Failed(const std::string& path, const std::string& why) {
    // Only the first failure is kept; later ones do not overwrite it.
    if (m_failure.empty())
        m_failure = path + ": " + why;
}

void RunRecord::WriteLog(const std::string& line) {
    if (!m_log || m_logBroken)
        return;
    // A line that did not reach the log leaves no later one after a gap.
    if (!m_log->Append(line + "\n", &StopAsked)) {
        // Once a log write fails, every later line is dropped, including the result line and the
        // final Sync.
        m_logBroken = true;
        Failed(m_connection.logPath, m_log->ErrorText());
    }
}

void RunRecord::Bytes(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                      std::chrono::system_clock::time_point when) {
    WriteLog(zr::platform::IsoLocalTime(when) + " " + m_tag + " " +
             FormatTraceTransfer(direction, bytes, count));
}

void RunRecord::Identified(const zr::CameraIdentity& identity) {
    m_identity = identity;
    WriteLog("# " + m_tag + " camera model=" + ShellWord(identity.model) +
             " serial=" + ShellWord(identity.serial) + " version=" + ShellWord(identity.version));
}

void RunRecord::FileUsed(const std::string& path) {
    // An unreadable file gives an empty range, so the recorded digest is that of no bytes.
    std::ifstream in(path, std::ios::binary);
    m_file = Absolute(path);
    m_sha256 =
        zr::Sha256Hex({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

void RunRecord::Row(RecordRow row) {
    m_rows.push_back(std::move(row));
}

void RunRecord::Told(const std::string& text) {
    // Messages accumulate one per line and become the report's "error".
    if (!m_error.empty())
        m_error += '\n';
    m_error += text;
}

ExitCode RunRecord::Finish(int code) {
    // Only exit 0 or Differ can become RecordError. For example, a camera failure with a broken
    // log keeps its own code.
    const bool recordMatters = code == 0 || code == static_cast<int>(ExitCode::Differ);
    // This is re-evaluated at each use because a failed report write below sets m_failure. The
    // result log line and the returned code then show RecordError.
    auto finalCode = [&] {
        return !m_failure.empty() && recordMatters ? static_cast<int>(ExitCode::RecordError) : code;
    };
    // With m_keepReportBack the line is only built and kept in m_reportLine, and m_report is not
    // written.
    if (m_report || m_keepReportBack) {
        Json rows = Json::array();
        for (const RecordRow& r : m_rows) {
            Json row{{"key", r.key}};
            if (!r.givenName.empty())
                row[r.givenName] = r.given ? Json(*r.given) : Json(nullptr);
            row["camera"] = r.camera ? Json(*r.camera) : Json(nullptr);
            rows.push_back(row);
        }
        Json line{{"time", m_start},
                  {"host", zr::platform::HostName()},
                  {"user", zr::platform::UserName()},
                  {"pid", zr::platform::ProcessId()},
                  {"zrctl", ZR_VERSION},
                  {"station", OrNull(m_connection.station)},
                  {"channel", ChannelText(AbsoluteChannel(m_connection))},
                  {"model", m_identity ? Json(m_identity->model) : Json(nullptr)},
                  {"serial", m_identity ? Json(m_identity->serial) : Json(nullptr)},
                  {"version", m_identity ? Json(m_identity->version) : Json(nullptr)},
                  {"command", RecordedCommand()},
                  {"cwd", OrNull(CurrentFolder())}};
        if (!m_file.empty()) {
            line["file"] = m_file;
            line["sha256"] = m_sha256;
        }
        if (!m_runTag.empty())
            line["run"] = m_runTag;
        // A preset result word and exit replace those derived from the code.
        line["result"] = m_resultWord.empty() ? ResultText(finalCode()) : m_resultWord;
        line["exit"] = m_resultWord.empty() ? finalCode() : m_resultExit;
        line["rows"] = rows;
        // kNotRecorded goes into this report line only when an earlier failure, such as a log
        // write, has already occurred.
        if (!m_failure.empty() && recordMatters)
            Told(kNotRecorded);
        line["error"] = OrNull(m_error);
        // Texts the camera sent or the user typed need not be UTF-8.
        const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
        if (m_keepReportBack)
            m_reportLine = text;
        else if (!m_report->Append(text, &StopAsked) || !m_report->Sync())
            Failed(m_connection.reportPath, m_report->ErrorText());
    }
    // The result line comes after the report write, so a report failure is already reflected in
    // its exit.
    WriteLog("# " + m_tag + " result exit=" + std::to_string(finalCode()) + " " +
             ResultText(finalCode()));
    if (m_log && !m_logBroken && !m_log->Sync())
        Failed(m_connection.logPath, m_log->ErrorText());
    return static_cast<ExitCode>(finalCode());
}

ExitCode RunRecorded(const ConnectionOptions& connection, const std::function<ExitCode()>& run) {
    RunRecord record(connection);
    if (!record.Wanted())
        return run();
    struct Current {
        // The previous record is restored on any exit from the scope, including an exception, so
        // nested runs unwind correctly.
        explicit Current(RunRecord* record) : previous(t_current) { t_current = record; }
        ~Current() { t_current = previous; }
        RunRecord* previous;
    } current(&record);
    auto stopped = [](int code) {
        const int signal = InterruptSignal();
        // A pending interrupt replaces the code with the signal's exit status.
        return signal != 0 ? InterruptExitStatus(signal) : code;
    };
    // The reason is said on its own line; the run's status and message stay
    // those of the command where it failed.
    auto tellFailure = [&record] {
        if (!record.Failure().empty())
            Tell(record.Failure());
    };
    ExitCode code;
    try {
        code = run();
    } catch (const CliError& e) {
        // An exception before Open propagates untouched, with nothing recorded.
        if (!record.IsOpen())
            throw;
        if (*e.what())
            record.Told(e.what());
        ExitCode finished = record.Finish(stopped(static_cast<int>(e.Code())));
        tellFailure();
        // A record failure replaces the original exception with a RecordError. The cause has
        // already been told on its own line.
        if (finished == ExitCode::RecordError)
            throw CliError(ExitCode::RecordError, kNotRecorded);
        throw;
    }
    if (!record.IsOpen())
        return code;
    const int status = stopped(static_cast<int>(code));
    ExitCode finished = record.Finish(status);
    tellFailure();
    if (finished == ExitCode::RecordError)
        throw CliError(ExitCode::RecordError, kNotRecorded);
    // The caller receives the run's own code; only the record sees the interrupt status, unless it
    // turned into RecordError.
    return code;
}

} // namespace zrctl
