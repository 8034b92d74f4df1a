/*
 * Reads and writes the keeper's per-station state as JSON in DIR/state.json, and claims DIR/.lock.
 * ParseKeeperState and KeeperStateText cover the same five fields, so a saved state parses back
 * equal. ReadKeeperState feeds the file to the parser. LoadKeeperState wraps that and moves a
 * broken file aside. SaveKeeperState replaces the file through state.json.new. KeeperStateLock
 * either writes this process into the lock file or reads the line of the holder that got there
 * first.
 */
#include "KeeperState.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "AtomicFile.h"
#include "platform/AppendFile.h"
#include "platform/Conventions.h"
#include "platform/LockedFile.h"

namespace zr {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The parser rejects any other "version", including the text "1".
constexpr int kVersion = 1;
constexpr const char* kFileName = "state.json";

// A missing or null key gives an empty string, so a serial saved as null reads back empty. A
// non-text value throws.
std::string Text(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw KeeperStateError(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, which the parser then rejects.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

KeeperState ParseKeeperState(const std::string& text) {
    // Parsing without exceptions turns bad syntax into a discarded value, so every failure
    // surfaces as KeeperStateError.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw KeeperStateError("not a JSON object");
    if (!json.contains("version") || json["version"] != kVersion)
        throw KeeperStateError("not version " + std::to_string(kVersion));
    if (!json.contains("stations") || !json["stations"].is_object())
        throw KeeperStateError("no \"stations\" object");
    KeeperState state;
    for (const auto& [name, entry] : json["stations"].items()) {
        if (!entry.is_object())
            throw KeeperStateError("station " + name + " is not an object");
        StationState s;
        s.channel = Text(entry, "channel");
        s.serial = Text(entry, "serial");
        s.result = Text(entry, "result");
        s.time = Text(entry, "time");
        // When "rows" is absent the list is empty. When present, every element must be a string.
        if (entry.contains("rows")) {
            if (!entry["rows"].is_array())
                throw KeeperStateError("station " + name + ": \"rows\" is not a list");
            for (const Json& row : entry["rows"]) {
                if (!row.is_string())
                    throw KeeperStateError("station " + name + ": a row is not a text");
                s.rows.push_back(row.get<std::string>());
            }
        }
        state.stations[name] = s;
    }
    return state;
}

std::string KeeperStateText(const KeeperState& state) {
    Json stations = Json::object();
    for (const auto& [name, s] : state.stations)
        stations[name] = {{"channel", s.channel},
                          {"serial", s.serial.empty() ? Json(nullptr) : Json(s.serial)},
                          {"result", s.result},
                          {"rows", s.rows},
                          {"time", s.time}};
    const Json json{{"version", kVersion}, {"stations", stations}};
    // Indent is two spaces and non-ASCII is left as is. Invalid UTF-8 is replaced rather than
    // thrown on, and a final newline is added.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

KeeperState ReadKeeperState(const fs::path& dir) {
    const fs::path path = dir / kFileName;
    std::error_code error;
    // An error while checking counts as no file, giving an empty state.
    if (!fs::exists(path, error))
        return {};
    return ParseKeeperState(ReadWhole(path));
}

LoadedKeeperState LoadKeeperState(const fs::path& dir) {
    LoadedKeeperState loaded;
    // Only KeeperStateError is caught; any other exception propagates.
    try {
        loaded.state = ReadKeeperState(dir);
    } catch (const KeeperStateError& e) {
        const fs::path path = dir / kFileName;
        fs::path bad = path;
        bad += ".bad";
        std::error_code error;
        // A failed rename does not stop the load: the state stays empty and the message ends with
        // the failure, e.g. "DIR/state.json: not version 1; set aside as DIR/state.json.bad".
        fs::rename(path, bad, error);
        loaded.setAside = path.string() + ": " + e.what() + "; set aside as " + bad.string() +
                          (error ? " failed: " + error.message() : "");
    }
    return loaded;
}

std::string SaveKeeperState(const fs::path& dir, const KeeperState& state) {
    return ReplaceFile(dir / kFileName, dir / (std::string(kFileName) + ".new"),
                       KeeperStateText(state));
}

KeeperStateLock::KeeperStateLock(const fs::path& dir)
    : m_file(std::make_unique<platform::LockedFile>((dir / ".lock").string())) {
    if (m_file->IsOpen()) {
        const std::string holder =
            "pid " + std::to_string(platform::ProcessId()) + " on " + platform::HostName() + "\n";
        // Truncating first means a shorter line leaves no tail from a previous, longer holder
        // line.
        m_file->Truncate(0);
        m_file->WriteAt(holder, 0);
        return;
    }
    // Not held: read the other holder's line and strip trailing CR and LF. An empty file becomes
    // "another program". When the lock is held, m_holder stays empty.
    m_holder = ReadWhole(dir / ".lock");
    while (!m_holder.empty() && (m_holder.back() == '\n' || m_holder.back() == '\r'))
        m_holder.pop_back();
    if (m_holder.empty())
        m_holder = "another program";
}

KeeperStateLock::~KeeperStateLock() = default;

bool KeeperStateLock::Held() const {
    return m_file->IsOpen();
}

} // namespace zr
