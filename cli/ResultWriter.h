#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

#include <optional>

#include "ApplySettings.h"
#include "CameraIdentity.h"
#include "CameraLinkLibraries.h"
#include "ChannelScan.h"
#include "PortList.h"
#include "ZrCompare.h"

namespace zrctl {

enum class OutputFormat { Text, Json };

struct ParamValue {
    int index = 0;
    int value = 0;
};

// Whose values a list of values is: the camera's (read from it) or those
// sent to it. The run's record keeps them under "camera" or "sent".
enum class ValueSource { Camera, Sent };

// A failure inside a result that still has parts to show (--json's
// "error": {"exit", "message"}).
struct ApplyError {
    int exit = 0;
    std::string message;
};

// Everything zrctl prints on stdout, as KEY=VALUE text or as JSON.
class ResultWriter {
public:
    ResultWriter(std::ostream& out, OutputFormat format) : m_out(out), m_format(format) {}

    // KEY=VALUE lines, each followed by "  # LABEL" where the value has a
    // meaning of its own; in JSON {"KEY": {"value": N, "label": "..."}}.
    void Values(const std::vector<ParamValue>& values, ValueSource source = ValueSource::Camera);
    // The same, then the identity of the camera the values came from: the
    // comment lines "# model: ...", "# serial: ...", "# version: ..." after
    // them; in JSON under "identity".
    void Values(const std::vector<ParamValue>& values, const zr::CameraIdentity& identity);
    // The rows that differ, each with both values under the given names.
    void Differences(const std::vector<zr::ZrDifference>& differences,
                     const std::string& expectedName, const std::string& actualName);
    // What apply did: in the text one line per row written (with check, per
    // row differing); in JSON the identity, the rows differing, written and
    // not taken, and the error that ended it early.
    void Applied(const zr::ApplyOutcome& outcome, bool check,
                 const std::optional<ApplyError>& error);
    void ParamTable();
    // The serial devices, then the Camera Link boards' ports.
    void Ports(const std::vector<zr::SerialPortEntry>& ports,
               const std::vector<zr::CameraLinkPort>& boardPorts);
    void Info(const zr::CameraIdentity& identity);
    // One line for each channel a scan shows (zr::ScanRecordShown; with `all`
    // in the text form also those not opened, and why); in JSON an array of
    // zr::ScanRecordFields objects.
    void Scan(const std::vector<zr::ScanRecord>& records, bool all);
    void Reply(const std::string& command, const std::string& reply);
    void Acknowledged(const std::string& command);
    // The keys of the rows Differences has named.
    const std::vector<std::string>& DifferingKeys() const { return m_differing; }
    // What the command gave, as the stations' summary rows: the rows that
    // differ ({"key", "file" or "sent", "camera"}), the values read or sent
    // ({"key", "camera" or "sent", "label"}), or the one object it gave
    // (info, a reply).
    const nlohmann::ordered_json& Rows() const { return m_rows; }
    // Whether anything went to the output.
    bool Printed() const { return m_printed; }
    // One word on a line of its own, for the shell's completion.
    void Word(const std::string& word) { m_out << word << '\n'; }

private:
    // Values as rows of the summary and of the run's record.
    void NoteValues(const std::vector<ParamValue>& values, ValueSource source);

    std::ostream& m_out;
    OutputFormat m_format;
    std::vector<std::string> m_differing;
    nlohmann::ordered_json m_rows = nlohmann::ordered_json::array();
    bool m_printed = false;
};

// With --json, stdout carries one JSON value whatever happens: where a
// command produced nothing, this object says why; a result with parts (a
// stations run) carries the same object as its "error" member.
nlohmann::ordered_json JsonError(int exit, const std::string& message);

} // namespace zrctl
