// What the keeper knows of each station between rounds and across restarts:
// DIR/state.json, and the lock that lets one keeper at a time use DIR.
//
//   {"version": 1, "stations": {"st1": {"channel": "/dev/ttyUSB0@9600",
//     "serial": "1000001", "result": "restored", "rows": ["black_level"],
//     "time": "2026-12-14T01:00:00.000+00:00"}}}
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zr::platform {
class LockedFile;
}

namespace zr {

struct StationState {
    std::string channel;
    std::string serial; // the camera of the last good round; empty: none yet
    std::string result; // the result word of its last round
    std::vector<std::string> rows;
    std::string time;

    bool operator==(const StationState&) const = default;
};

struct KeeperState {
    std::map<std::string, StationState> stations;
};

// A state text that is not the keeper's: what() says what is wrong.
class KeeperStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one reader and writer of the state's text.
KeeperState ParseKeeperState(const std::string& text);
std::string KeeperStateText(const KeeperState& state);

struct LoadedKeeperState {
    KeeperState state;
    // A broken file was set aside as state.json.bad: why, to be logged.
    std::string setAside;
};

// DIR/state.json; none yet is an empty state. A broken one is renamed to
// state.json.bad and the state starts empty.
LoadedKeeperState LoadKeeperState(const std::filesystem::path& dir);
// Only reads: a missing file is empty, a broken one a KeeperStateError.
KeeperState ReadKeeperState(const std::filesystem::path& dir);
// Replaces DIR/state.json whole; returns why it failed, empty on success.
std::string SaveKeeperState(const std::filesystem::path& dir, const KeeperState& state);

// DIR/.lock, held while this object lives; the file names its holder.
class KeeperStateLock {
public:
    explicit KeeperStateLock(const std::filesystem::path& dir);
    ~KeeperStateLock();
    KeeperStateLock(const KeeperStateLock&) = delete;
    KeeperStateLock& operator=(const KeeperStateLock&) = delete;

    bool Held() const;
    // When not held: who holds it, as its file says ("pid 4711 on host ...").
    const std::string& Holder() const { return m_holder; }

private:
    std::unique_ptr<platform::LockedFile> m_file;
    std::string m_holder;
};

} // namespace zr
