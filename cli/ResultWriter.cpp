/*
 * Writes every stdout result either as KEY=VALUE text or as one ordered JSON value per call.
 * Beside the output it keeps state the caller reads afterwards. m_rows holds summary rows,
 * m_differing holds the keys of differing rows, and m_printed records that output was produced.
 * Rows also go to the thread's current RunRecord when one exists. Values and NoteValues append to
 * m_rows, as do Info, Reply and Acknowledged. Differences and Applied replace it. m_differing only
 * ever grows.
 */
#include "ResultWriter.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "CameraParams.h"
#include "CameraText.h"
#include "Message.h"
#include "ParamDescriptor.h"
#include "ParamKeys.h"
#include "ParamTable.h"
#include "RunRecord.h"

namespace zrctl {
namespace {

using Json = nlohmann::ordered_json;

// Texts typed by the user or sent by the camera need not be UTF-8.
std::string Dump(const Json& json) {
    // The dump uses two-space indent and no ASCII escaping. The replace handler turns invalid
    // UTF-8 into U+FFFD instead of throwing.
    return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

// With both bits set this gives "write-all,readable". With neither it gives "-", so the text
// column is never empty.
std::string FlagsText(uint8_t flags) {
    std::string text;
    if (flags & PARAM_WRITE_ALL)
        text = "write-all";
    if (flags & PARAM_READABLE)
        text += text.empty() ? "readable" : ",readable";
    return text.empty() ? "-" : text;
}

// Only the low byte is shown: 0x1A3 prints as "0xA3". The eight-byte buffer holds "0xFF" and its
// terminator.
std::string Hex2(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

// Assignment by key means a second entry for the same row overwrites the first while keeping its
// original position in the ordered object.
Json ValuesObject(const std::vector<ParamValue>& values) {
    Json object = Json::object();
    for (const ParamValue& v : values) {
        Json entry{{"value", v.value}};
        if (std::optional<std::string> label = zr::LabelOf(v.index, v.value))
            entry["label"] = *label;
        object[ParamKey(v.index)] = entry;
    }
    return object;
}

// What says which camera a set of values came from.
std::vector<std::pair<std::string, std::string>> IdentityLines(const zr::CameraIdentity& identity) {
    // Model, serial and version, in this order, are the lines and JSON members both Values forms
    // add.
    return {{"model", identity.model}, {"serial", identity.serial}, {"version", identity.version}};
}

} // namespace

// The shape is {"error": {"exit": N, "message": "..."}}. Applied reuses its inner object.
Json JsonError(int exit, const std::string& message) {
    return {{"error", {{"exit", exit}, {"message", message}}}};
}

// Each value appends one summary row whose member name says its source. The record row instead
// carries "sent" with the value as given, or no given name with the value as the camera's.
void ResultWriter::NoteValues(const std::vector<ParamValue>& values, ValueSource source) {
    m_printed = true;
    RunRecord* record = CurrentRecord();
    for (const ParamValue& v : values) {
        const bool sent = source == ValueSource::Sent;
        Json row{{"key", ParamKey(v.index)}, {sent ? "sent" : "camera", v.value}};
        if (std::optional<std::string> label = zr::LabelOf(v.index, v.value))
            row["label"] = *label;
        m_rows.push_back(row);
        if (record)
            record->Row({ParamKey(v.index), sent ? "sent" : "",
                         sent ? std::optional<int>(v.value) : std::nullopt,
                         sent ? std::nullopt : std::optional<int>(v.value)});
    }
}

void ResultWriter::Values(const std::vector<ParamValue>& values, ValueSource source) {
    NoteValues(values, source);
    // JSON mode prints one object per call. Text mode prints one line per value, with the label as
    // a trailing comment.
    if (m_format == OutputFormat::Json) {
        m_out << Dump(ValuesObject(values)) << '\n';
        return;
    }
    for (const ParamValue& v : values) {
        m_out << ParamKey(v.index) << '=' << v.value;
        if (std::optional<std::string> label = zr::LabelOf(v.index, v.value))
            m_out << "  # " << *label;
        m_out << '\n';
    }
}

void ResultWriter::Values(const std::vector<ParamValue>& values,
                          const zr::CameraIdentity& identity) {
    // In JSON this form notes the rows itself. In text the delegated Values call notes them, with
    // the Camera source, so each value is noted once either way.
    if (m_format == OutputFormat::Json) {
        NoteValues(values, ValueSource::Camera);
        Json object = ValuesObject(values);
        Json ident = Json::object();
        for (const auto& [key, text] : IdentityLines(identity))
            ident[key] = text;
        object["identity"] = ident;
        m_out << Dump(object) << '\n';
        return;
    }
    Values(values);
    for (const auto& [key, text] : IdentityLines(identity))
        m_out << "# " << key << ": " << text << '\n';
}

void ResultWriter::Differences(const std::vector<zr::ZrDifference>& differences,
                               const std::string& expectedName, const std::string& actualName) {
    m_printed = true;
    // Differences starts the summary rows afresh, dropping any values noted earlier in the run.
    // m_differing keeps accumulating.
    m_rows = Json::array();
    for (const zr::ZrDifference& d : differences)
        m_rows.push_back(
            {{"key", ParamKey(d.index)}, {expectedName, d.expected}, {actualName, d.actual}});
    if (RunRecord* record = CurrentRecord())
        for (const zr::ZrDifference& d : differences)
            record->Row({ParamKey(d.index), expectedName, d.expected, d.actual});
    for (const zr::ZrDifference& d : differences)
        m_differing.push_back(ParamKey(d.index));
    if (m_format == OutputFormat::Json) {
        // "equal" is true exactly when no row differs.
        m_out << Dump(Json{{"equal", differences.empty()}, {"differences", m_rows}}) << '\n';
        return;
    }
    auto valueText = [](int index, int value) {
        std::optional<std::string> label = zr::LabelOf(index, value);
        return std::to_string(value) + (label ? " (" + *label + ")" : "");
    };
    for (const zr::ZrDifference& d : differences)
        m_out << ParamKey(d.index) << ": " << expectedName << '=' << valueText(d.index, d.expected)
              << "  " << actualName << '=' << valueText(d.index, d.actual) << '\n';
}

void ResultWriter::Applied(const zr::ApplyOutcome& outcome, bool check,
                           const std::optional<ApplyError>& error) {
    namespace k = zr::apply_keys;
    m_printed = true;
    if (RunRecord* record = CurrentRecord()) {
        // With check the record gets the file-versus-camera rows. Otherwise it gets the
        // sent-versus-camera rows, under the apply_keys names.
        if (check)
            for (const zr::ZrDifference& d : outcome.differing)
                record->Row({ParamKey(d.index), k::kFile, d.expected, d.actual});
        else
            for (const zr::ZrDifference& w : outcome.written)
                record->Row({ParamKey(w.index), k::kSent, w.expected, w.actual});
    }
    // With check every differing row counts as differing. Otherwise only a written row whose index
    // also appears in notTaken counts, and the count serves as a yes/no test.
    for (const zr::ZrDifference& d : check ? outcome.differing : outcome.written)
        if (check || std::count(outcome.notTaken.begin(), outcome.notTaken.end(), d.index))
            m_differing.push_back(ParamKey(d.index));
    auto rows = [](const std::vector<zr::ZrDifference>& list, const char* given) {
        Json array = Json::array();
        for (const zr::ZrDifference& d : list)
            array.push_back(
                {{"key", ParamKey(d.index)}, {given, d.expected}, {k::kCamera, d.actual}});
        return array;
    };
    const Json differing = rows(outcome.differing, k::kFile);
    const Json written = rows(outcome.written, k::kSent);
    // The summary rows are replaced, not appended, so only this outcome's list remains.
    m_rows = check ? differing : written; // a station's rows in the summary
    if (m_format == OutputFormat::Json) {
        Json identity = Json::object();
        // When the outcome's step is Identity the identity object stays empty, and it is then
        // written as null.
        if (outcome.step != zr::ApplyOutcome::Step::Identity)
            for (const auto& [key, text] : outcome.identity.Fields())
                identity[key] = text;
        Json notTaken = Json::array();
        for (int row : outcome.notTaken)
            notTaken.push_back(ParamKey(row));
        Json object{{k::kIdentity, identity.empty() ? Json(nullptr) : identity},
                    {k::kDiffering, differing},
                    {k::kWritten, written},
                    {k::kNotTaken, notTaken}};
        // Without an error the "error" member is absent, not null.
        if (error)
            object["error"] = JsonError(error->exit, error->message)["error"];
        m_out << Dump(object) << '\n';
        return;
    }
    // The text form lists only one of the two lists. notTaken and the error appear only in JSON.
    const char* given = check ? k::kFile : k::kSent;
    for (const zr::ZrDifference& d : check ? outcome.differing : outcome.written)
        m_out << ParamKey(d.index) << ": " << given << '=' << d.expected << "  " << k::kCamera
              << '=' << d.actual << '\n';
}

// JSON gives one object per row with raw areas, address and flags. Text gives a fixed-width table
// with a free "meaning" column last.
void ResultWriter::ParamTable() {
    m_printed = true;
    if (m_format == OutputFormat::Json) {
        Json rows = Json::array();
        for (int i = 0; i < PARAM_COUNT; ++i) {
            const CameraParamDef& def = g_ParamDefs[i];
            const zr::ParamDescriptor& row = zr::DescriptorOf(i);
            Json labels = Json::array();
            for (const zr::ValueLabel& label : row.labels)
                labels.push_back({{"value", label.value}, {"label", label.label}});
            rows.push_back({{"index", i},
                            {"key", row.key},
                            {"name", CCameraParams::GetParamName(i)},
                            {"description", row.name},
                            {"area", zr::AreaName(def.writeArea)},
                            {"read_area", def.readArea},
                            {"write_area", def.writeArea},
                            {"address", def.address},
                            {"default", CCameraParams::GetDefault(i, true)},
                            {"min", CCameraParams::GetMin(i, true)},
                            {"max", CCameraParams::GetMax(i, true)},
                            {"write_all", (def.flags & PARAM_WRITE_ALL) != 0},
                            {"readable", (def.flags & PARAM_READABLE) != 0},
                            {"labels", labels},
                            {"unit", row.Unit()}});
        }
        m_out << Dump(rows) << '\n';
        return;
    }
    // The 200-character buffer caps a row's fixed columns; snprintf truncates anything longer
    // rather than overflowing.
    char line[200];
    std::snprintf(line, sizeof line, "%5s  %-17s  %-24s  %-6s  %-7s  %7s  %5s  %5s  %-18s  %s\n",
                  "index", "key", "description", "area", "address", "default", "min", "max",
                  "flags", "meaning");
    m_out << line;
    for (int i = 0; i < PARAM_COUNT; ++i) {
        const CameraParamDef& def = g_ParamDefs[i];
        const zr::ParamDescriptor& row = zr::DescriptorOf(i);
        std::string meaning;
        for (const zr::ValueLabel& label : row.labels)
            meaning += (meaning.empty() ? "" : ", ") + std::to_string(label.value) + " " +
                       std::string(label.label);
        // A unit replaces the list of labels as the meaning, followed by the label of the row's
        // default.
        if (!row.Unit().empty())
            meaning = "unit " + std::string(row.Unit()) + ", the default shows as " +
                      zr::LabelOf(i, CCameraParams::GetDefault(i, true)).value();
        std::snprintf(line, sizeof line, "%5d  %-17s  %-24s  %-6s  %-7s  %7d  %5d  %5d  %-18s  ", i,
                      ParamKey(i).c_str(), std::string(row.name).c_str(),
                      zr::AreaName(def.writeArea).c_str(), Hex2(def.address).c_str(),
                      CCameraParams::GetDefault(i, true), CCameraParams::GetMin(i, true),
                      CCameraParams::GetMax(i, true), FlagsText(def.flags).c_str());
        std::string text = line + meaning;
        // When meaning is empty, the padding after the flags column is trimmed away, leaving no
        // trailing spaces.
        text.erase(text.find_last_not_of(' ') + 1);
        m_out << text << '\n';
    }
}

namespace {

// A text the library may not tell: null, or "-" in the text form.
Json OrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

// The function returns a reference to a function-local static, so the "-" outlives the call.
const std::string& OrDash(const std::string& text) {
    static const std::string dash = "-";
    return text.empty() ? dash : text;
}

} // namespace

void ResultWriter::Ports(const std::vector<zr::SerialPortEntry>& ports,
                         const std::vector<zr::CameraLinkPort>& boardPorts) {
    m_printed = true;
    if (m_format == OutputFormat::Json) {
        Json serial = Json::array();
        for (const zr::SerialPortEntry& port : ports)
            serial.push_back({{"device", port.device}, {"by_id", port.byId}});
        Json cameraLink = Json::array();
        for (const zr::CameraLinkPort& port : boardPorts)
            cameraLink.push_back({{"library", port.library},
                                  {"width", port.width},
                                  {"cl_port", port.OtherWidth() ? Json(nullptr) : Json(port.port)},
                                  {"maker", OrNull(port.maker)},
                                  {"port_name", OrNull(port.portName)}});
        m_out << Dump(Json{{"serial", serial}, {"camera_link", cameraLink}}) << '\n';
        return;
    }
    for (const zr::SerialPortEntry& port : ports) {
        m_out << port.device;
        for (const std::string& name : port.byId)
            m_out << ' ' << name;
        m_out << '\n';
    }
    for (const zr::CameraLinkPort& port : boardPorts) {
        if (port.OtherWidth())
            m_out << "cl " << port.library << " - other-width\n";
        else
            m_out << "cl " << port.library << ' ' << port.port << ' ' << OrDash(port.maker) << ' '
                  << OrDash(port.portName) << '\n';
    }
}

void ResultWriter::Info(const zr::CameraIdentity& identity) {
    m_printed = true;
    // Info also passes the serial to the current outcome, when one exists.
    if (RunOutcome* outcome = CurrentOutcome())
        outcome->cameraSerial = identity.serial;
    Json object = Json::object();
    for (const auto& [key, text] : identity.Fields())
        object[key] = text;
    m_rows.push_back(object);
    if (m_format == OutputFormat::Json) {
        m_out << Dump(object) << '\n';
        return;
    }
    for (const auto& [key, text] : identity.Fields())
        m_out << key << '=' << text << '\n';
}

namespace {

// An int or string field maps to itself and a device holder to a program/pid object. Any other
// alternative becomes null.
Json FieldJson(const zr::ScanField& field) {
    if (const int* number = std::get_if<int>(&field))
        return *number;
    if (const std::string* text = std::get_if<std::string>(&field))
        return *text;
    if (const zr::DeviceHolder* holder = std::get_if<zr::DeviceHolder>(&field))
        return {{"program", OrNull(holder->name)}, {"pid", holder->pid}};
    return nullptr;
}

// "/dev/ttyUSB0: camera, 9600 baud, model M, serial 1000001, vendor V, version 1.0".
std::string ScanLine(const zr::ScanRecord& r) {
    std::string line = zr::ChannelName(r.channel) + ": ";
    switch (r.status) {
    case zr::ScanRecord::Status::Camera:
        return line + "camera, " + std::to_string(r.Baud()) + " baud, model " + r.identity.model +
               ", serial " + r.identity.serial + ", vendor " + r.identity.vendor + ", version " +
               r.identity.version;
    case zr::ScanRecord::Status::InUse:
        line += "in use";
        // Without holder details the line ends at "in use".
        if (r.inUseBy)
            line += " by " + OrDash(r.inUseBy->name) + " (process " +
                    std::to_string(r.inUseBy->pid) + ")";
        break;
    case zr::ScanRecord::Status::Skipped:
        line += "not opened";
        break;
    default:
        line += zr::ScanStatusText(r.status);
        break;
    }
    if (!r.note.empty())
        line += " (" + r.note + ")";
    return line;
}

} // namespace

void ResultWriter::Scan(const std::vector<zr::ScanRecord>& records, bool all) {
    m_printed = true;
    if (m_format == OutputFormat::Json) {
        Json array = Json::array();
        for (const zr::ScanRecord& record : records) {
            // JSON filters with ScanRecordShown. Text shows every record with `all` and otherwise
            // only cameras, so the two forms apply different tests.
            if (!zr::ScanRecordShown(record, all))
                continue;
            Json object = Json::object();
            for (const auto& [key, field] : zr::ScanRecordFields(record))
                object[key] = FieldJson(field);
            array.push_back(object);
        }
        m_out << Dump(array) << '\n';
        return;
    }
    for (const zr::ScanRecord& record : records)
        if (all || record.IsCamera())
            m_out << ScanLine(record) << '\n';
}

void ResultWriter::Reply(const std::string& command, const std::string& reply) {
    m_printed = true;
    // The exchange is always kept as a summary row. JSON prints that row, while text prints only
    // the reply.
    m_rows.push_back(Json{{"command", command}, {"reply", reply}});
    if (m_format == OutputFormat::Json)
        m_out << Dump(m_rows.back()) << '\n';
    else // the camera's bytes, never a control character on the terminal
        m_out << zr::CameraTextToDisplay(reply) << '\n';
}

void ResultWriter::Acknowledged(const std::string& command) {
    m_printed = true;
    // Acknowledged writes nothing in text form, yet still counts as printed.
    m_rows.push_back(Json{{"command", command}, {"acknowledged", true}});
    if (m_format == OutputFormat::Json)
        m_out << Dump(m_rows.back()) << '\n';
}

} // namespace zrctl
