// Camera Link serial library with the simulated camera built in.
//
// Exports clSerialInit, clSerialRead, clSerialWrite and clSerialClose (the latter is left
// out when built with ZRSIM_NO_CLOSE, to stand for a library that lacks an entry point).
// Everything runs in the caller's process: a write feeds the camera's protocol engine
// and a read takes the camera's answer from its output queue.
//
// The board has ZRSIM_CL_PORTS serial ports (1 to 64, default 2), each with a camera
// of its own. How a host finds them depends on the build (ZRSIM_PORT_LISTING):
//   serial      clGetNumSerialPorts, clGetSerialPortIdentifier, clGetManufacturerInfo
//   enumerate   clGetNumPorts, clGetPortInfo
//   none        neither: a host knows only serial index 0
// A port is open in one process at a time: a second clSerialInit of a port open in any
// process, this one included, fails with CL_ERR_PORT_IN_USE (-10003). The ports' lock
// files, zrsim-cl-port-N.lock, are kept in ZRSIM_CL_LOCK_DIR (default: the temporary
// directory).
//
// clSerialInit reads these environment variables (unset or empty: the default); those
// marked _i are read for port i with its index appended (ZRSIM_SERIAL_1), and for port 0
// also without it:
//   ZRSIM_VENDOR           vendor name, up to 16 characters        (MORVALE)
//   ZRSIM_MODEL            model name, up to 16 characters         (ZR-VT300DLC)
//   ZRSIM_SERIAL_i         serial number, 7 or 8 characters        (1000001 + i)
//   ZRSIM_VERSION          version, up to 4 characters             (1000)
//   ZRSIM_FACTORY_POLLS    reads of the factory-set register that still answer 1 (3)
//   ZRSIM_IGNORE_ENQ       leave the first N ENQs unanswered       (0)
//   ZRSIM_DROP_FRAMES      leave the first N good frames unacknowledged (0)
//   ZRSIM_CORRUPT_REPLIES  send the first N replies with a wrong checksum (0)
//   ZRSIM_NOISE            N noise bytes before every reply, up to 4096 (0)
//   ZRSIM_READ_WAIT        0: a short read returns at once instead of waiting out its
//                          time-out (1)
//   ZRSIM_LOG              append every frame, both ways, to this file (none)
//   ZRSIM_LOAD_i           start the camera with the settings of this .zr file (none)
//   ZRSIM_SAVE_i           save the camera's settings to this .zr file when its port is
//                          closed (none); see SaveAtUnload for a port never closed
// A value that cannot be used makes clSerialInit fail with ZRSIM_ERR_CONFIG and a
// message on standard error.
//
// Return codes are those of the Camera Link serial interface: 0 for success, -10001
// buffer too small, -10003 port in use, -10004 time-out, -10005 invalid serial index,
// -10006 invalid reference.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "CameraModel.h"
#include "ProtocolEngine.h"
#include "SimSettings.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZRSIM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZRSIM_ASAN 1
#endif
#endif
#if defined(ZRSIM_ASAN) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define ZRSIM_LEAK_CHECKED 1
#endif

#define ZRSIM_EXPORT extern "C" __attribute__((visibility("default")))

#define ZRSIM_LIST_NONE 0
#define ZRSIM_LIST_SERIAL 1
#define ZRSIM_LIST_ENUMERATE 2
#ifndef ZRSIM_PORT_LISTING
#define ZRSIM_PORT_LISTING ZRSIM_LIST_SERIAL
#endif

namespace {

constexpr int kErrNone = 0;
constexpr int kErrBufferTooSmall = -10001;
constexpr int kErrPortInUse = -10003;
constexpr int kErrTimeout = -10004;
constexpr int kErrInvalidIndex = -10005;
constexpr int kErrInvalidReference = -10006;
constexpr int kErrConfig = -10100; // ZRSIM_ERR_CONFIG: unusable ZRSIM_* setting

constexpr unsigned kDefaultPorts = 2;
constexpr unsigned long kMostPorts = 64;
constexpr unsigned long kFirstSerial = 1000001;
constexpr const char* kMaker = "zrsim";

// Holds the lock file of one port while the port is open, in whichever process.
class PortLock {
public:
    PortLock() = default;
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;
    ~PortLock() { Release(); }

    // Nothing when the port is held already; throws when the lock cannot be made.
    static std::unique_ptr<PortLock> Take(unsigned index);

private:
    void Release();
#ifdef _WIN32
    HANDLE m_file = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
#endif
};

struct Port {
    explicit Port(const zrsim::Identity& id, int polls, const zrsim::Faults& faults)
        : model(id, polls), engine(model, faults) {}
    ~Port() {
        if (log != nullptr) {
            std::fclose(log);
        }
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    zrsim::CameraModel model;
    zrsim::ProtocolEngine engine;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::uint8_t> out; // camera to host, not yet read
    bool readWait = true;
    std::FILE* log = nullptr;
    std::string savePath;
    std::unique_ptr<PortLock> lock;
};

// With the port's mutex held.
void SaveSettings(const Port& port) {
    if (port.savePath.empty()) {
        return;
    }
    if (const std::string why = zrsim::SaveSettingsFile(port.model, port.savePath); !why.empty()) {
        std::fprintf(stderr, "clsersim: %s\n", why.c_str());
    }
}

std::mutex g_portsMutex;
std::set<Port*> g_ports;

// A host may end without closing its port (or use a library without clSerialClose):
// the settings of ports still open are saved when the library is unloaded, by dlclose
// or at the process's normal exit. The ports are not freed then, as a thread of the
// host might still be inside a call. Nothing is saved when the process is killed.
// The leak sanitizer is told the ports so left are left on purpose.
struct SaveAtUnload {
    SaveAtUnload() = default;
    SaveAtUnload(const SaveAtUnload&) = delete;
    SaveAtUnload& operator=(const SaveAtUnload&) = delete;
    ~SaveAtUnload() {
        std::lock_guard lock(g_portsMutex);
        for (Port* port : g_ports) {
            std::lock_guard portLock(port->mutex);
            SaveSettings(*port);
#ifdef ZRSIM_LEAK_CHECKED
            __lsan_ignore_object(port);
#endif
        }
    }
} g_saveAtUnload; // after g_ports, so destroyed before it

Port* Find(void* ref) {
    std::lock_guard lock(g_portsMutex);
    const auto it = g_ports.find(static_cast<Port*>(ref));
    return it == g_ports.end() ? nullptr : *it;
}

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return (v != nullptr && *v != '\0') ? v : nullptr;
}

// A setting of port `index`: NAME_index, and for port 0 also NAME.
const char* PortEnv(const std::string& name, unsigned index) {
    if (const char* v = Env((name + "_" + std::to_string(index)).c_str())) {
        return v;
    }
    return index == 0 ? Env(name.c_str()) : nullptr;
}

std::string LockDir() {
    if (const char* dir = Env("ZRSIM_CL_LOCK_DIR")) {
        return dir;
    }
#ifdef _WIN32
    char dir[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof dir, dir);
    // Without its closing backslash: the file name is joined with a separator.
    return n > 1 && n < sizeof dir ? std::string(dir, n - 1) : std::string(".");
#else
    const char* tmp = Env("TMPDIR");
    return tmp != nullptr ? tmp : "/tmp";
#endif
}

std::unique_ptr<PortLock> PortLock::Take(unsigned index) {
    const std::string path = LockDir() + "/zrsim-cl-port-" + std::to_string(index) + ".lock";
    auto lock = std::make_unique<PortLock>();
#ifdef _WIN32
    lock->m_file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (lock->m_file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION) {
            return nullptr;
        }
        throw std::invalid_argument("cannot make the port's lock file " + path);
    }
#else
    lock->m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock->m_fd < 0) {
        throw std::invalid_argument("cannot make the port's lock file " + path + ": " +
                                    std::strerror(errno));
    }
    if (flock(lock->m_fd, LOCK_EX | LOCK_NB) != 0) {
        return nullptr; // released with the descriptor
    }
#endif
    return lock;
}

void PortLock::Release() {
#ifdef _WIN32
    if (m_file != INVALID_HANDLE_VALUE) {
        CloseHandle(m_file);
    }
    m_file = INVALID_HANDLE_VALUE;
#else
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
#endif
}

// Unsigned decimal from the environment; throws when present but not a number up to max.
template <typename T> void EnvNumber(const char* name, T& value, unsigned long max = 1000000) {
    const char* v = Env(name);
    if (v == nullptr) {
        return;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(v, &end, 10);
    if (*v == '-' || *end != '\0' || errno != 0 || n > max) {
        throw std::invalid_argument(std::string(name) + ": not a count: " + v);
    }
    value = static_cast<T>(n);
}

void LogLine(std::FILE* f, zrsim::Direction dir, const std::string& text) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(f, "%s.%03ld %s %s\n", stamp, ts.tv_nsec / 1000000,
                 dir == zrsim::Direction::HostToCamera ? "host>cam" : "cam>host", text.c_str());
    std::fflush(f);
}

Port* MakePort(unsigned index) {
    zrsim::Identity id;
    id.serial = std::to_string(kFirstSerial + index);
    if (const char* v = Env("ZRSIM_VENDOR")) {
        id.vendor = v;
    }
    if (const char* v = Env("ZRSIM_MODEL")) {
        id.model = v;
    }
    const char* serial = PortEnv("ZRSIM_SERIAL", index);
    if (serial != nullptr) {
        id.serial = serial;
    }
    if (const char* v = Env("ZRSIM_VERSION")) {
        id.version = v;
    }
    int polls = zrsim::CameraModel::kDefaultFactoryPolls;
    zrsim::Faults faults;
    unsigned readWait = 1;
    EnvNumber("ZRSIM_FACTORY_POLLS", polls);
    EnvNumber("ZRSIM_IGNORE_ENQ", faults.ignoreEnq);
    EnvNumber("ZRSIM_DROP_FRAMES", faults.dropFrames);
    EnvNumber("ZRSIM_CORRUPT_REPLIES", faults.corruptReplies);
    EnvNumber("ZRSIM_NOISE", faults.noiseBytes, 4096);
    EnvNumber("ZRSIM_READ_WAIT", readWait);

    auto* port = new Port(id, polls, faults);
    port->readWait = readWait != 0;
    if (const char* path = PortEnv("ZRSIM_LOAD", index)) {
        if (std::string why = zrsim::LoadSettingsFile(port->model, path); !why.empty()) {
            delete port;
            throw std::invalid_argument("ZRSIM_LOAD: " + why);
        }
        // An identity given in the environment wins over the file's.
        if (Env("ZRSIM_VENDOR") != nullptr) {
            port->model.SetVendor(id.vendor);
        }
        if (Env("ZRSIM_MODEL") != nullptr) {
            port->model.SetModelName(id.model);
        }
        if (serial != nullptr) {
            port->model.SetSerial(id.serial);
        }
        if (Env("ZRSIM_VERSION") != nullptr) {
            port->model.SetVersion(id.version);
        }
    }
    if (const char* path = PortEnv("ZRSIM_SAVE", index)) {
        if (std::string why = zrsim::CheckSettingsTarget(path); !why.empty()) {
            delete port;
            throw std::invalid_argument("ZRSIM_SAVE: " + why);
        }
        port->savePath = path;
    }
    if (const char* path = Env("ZRSIM_LOG")) {
        port->log = std::fopen(path, "a");
        if (port->log == nullptr) {
            delete port;
            throw std::invalid_argument(std::string("ZRSIM_LOG: cannot open ") + path);
        }
        std::FILE* f = port->log;
        port->engine.SetLogger(
            [f](zrsim::Direction d, const std::string& text) { LogLine(f, d, text); });
    }
    return port;
}

unsigned PortCount() {
    unsigned count = kDefaultPorts;
    EnvNumber("ZRSIM_CL_PORTS", count, kMostPorts);
    if (count == 0) {
        throw std::invalid_argument("ZRSIM_CL_PORTS: a board has at least one port");
    }
    return count;
}

#if ZRSIM_PORT_LISTING != ZRSIM_LIST_NONE
// Copies a text into a buffer of *size bytes, with its terminating NUL; *size becomes the
// size needed.
int PutText(const std::string& text, char* buffer, unsigned int* size) {
    if (size == nullptr) {
        return kErrInvalidReference;
    }
    const auto needed = static_cast<unsigned int>(text.size() + 1);
    const unsigned int room = *size;
    *size = needed;
    if (buffer == nullptr || room < needed) {
        return kErrBufferTooSmall;
    }
    std::memcpy(buffer, text.c_str(), needed);
    return kErrNone;
}

std::string PortName(unsigned index) {
    return "SIM-" + std::to_string(index);
}

// The port count, or the error code (negative) of an unusable ZRSIM_CL_PORTS.
int CountPorts(unsigned int* count) {
    if (count == nullptr) {
        return kErrInvalidReference;
    }
    try {
        *count = PortCount();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clsersim: %s\n", e.what());
        return kErrConfig;
    }
    return kErrNone;
}
#endif

} // namespace

#if ZRSIM_PORT_LISTING == ZRSIM_LIST_SERIAL
ZRSIM_EXPORT int clGetNumSerialPorts(unsigned int* numSerialPorts) {
    return CountPorts(numSerialPorts);
}

ZRSIM_EXPORT int clGetSerialPortIdentifier(unsigned int serialIndex, char* portId,
                                           unsigned int* bufferSize) {
    unsigned int count = 0;
    if (const int rc = CountPorts(&count); rc != kErrNone) {
        return rc;
    }
    if (serialIndex >= count) {
        return kErrInvalidIndex;
    }
    return PutText(PortName(serialIndex), portId, bufferSize);
}

ZRSIM_EXPORT int clGetManufacturerInfo(char* manufacturerName, unsigned int* bufferSize,
                                       unsigned int* version) {
    if (version != nullptr) {
        *version = 0x00010001; // Camera Link serial interface 1.1
    }
    return PutText(kMaker, manufacturerName, bufferSize);
}
#elif ZRSIM_PORT_LISTING == ZRSIM_LIST_ENUMERATE
ZRSIM_EXPORT int clGetNumPorts(unsigned int* ports) {
    return CountPorts(ports);
}

ZRSIM_EXPORT int clGetPortInfo(unsigned int serialIndex, char* manufacturerName,
                               unsigned int* nameBytes, char* portId, unsigned int* idBytes,
                               unsigned int* version) {
    unsigned int count = 0;
    if (const int rc = CountPorts(&count); rc != kErrNone) {
        return rc;
    }
    if (serialIndex >= count) {
        return kErrInvalidIndex;
    }
    if (version != nullptr) {
        *version = 0x00010001;
    }
    const int rc = PutText(kMaker, manufacturerName, nameBytes);
    const int idRc = PutText(PortName(serialIndex), portId, idBytes);
    return rc != kErrNone ? rc : idRc;
}
#endif

ZRSIM_EXPORT int clSerialInit(unsigned int serialIndex, void** serialRefPtr) {
    if (serialRefPtr == nullptr) {
        return kErrInvalidReference;
    }
    *serialRefPtr = nullptr;
    Port* port = nullptr;
    try {
        if (serialIndex >= PortCount()) {
            return kErrInvalidIndex;
        }
        std::unique_ptr<PortLock> lock = PortLock::Take(serialIndex);
        if (!lock) {
            return kErrPortInUse;
        }
        port = MakePort(serialIndex);
        port->lock = std::move(lock);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clsersim: %s\n", e.what());
        return kErrConfig;
    }
    {
        std::lock_guard lock(g_portsMutex);
        g_ports.insert(port);
    }
    *serialRefPtr = port;
    return kErrNone;
}

// Waits (without spinning) until the requested count is queued or the time-out has
// passed, then hands over what there is.
ZRSIM_EXPORT int clSerialRead(void* serialRef, char* buffer, unsigned int* bufferSize,
                              unsigned int serialTimeout) {
    Port* port = Find(serialRef);
    if (port == nullptr || bufferSize == nullptr || (buffer == nullptr && *bufferSize > 0)) {
        if (bufferSize != nullptr) {
            *bufferSize = 0;
        }
        return kErrInvalidReference;
    }
    const std::size_t wanted = *bufferSize;
    std::unique_lock lock(port->mutex);
    if (port->out.size() < wanted && port->readWait && serialTimeout > 0) {
        port->ready.wait_for(lock, std::chrono::milliseconds(serialTimeout),
                             [&] { return port->out.size() >= wanted; });
    }
    const std::size_t got = std::min(wanted, port->out.size());
    for (std::size_t i = 0; i < got; ++i) {
        buffer[i] = static_cast<char>(port->out.front());
        port->out.pop_front();
    }
    *bufferSize = static_cast<unsigned int>(got);
    return got == wanted ? kErrNone : kErrTimeout;
}

ZRSIM_EXPORT int clSerialWrite(void* serialRef, char* buffer, unsigned int* bufferSize,
                               unsigned int /*serialTimeout*/) {
    Port* port = Find(serialRef);
    if (port == nullptr || bufferSize == nullptr || (buffer == nullptr && *bufferSize > 0)) {
        if (bufferSize != nullptr) {
            *bufferSize = 0;
        }
        return kErrInvalidReference;
    }
    {
        std::lock_guard lock(port->mutex);
        for (unsigned int i = 0; i < *bufferSize; ++i) {
            const auto answer = port->engine.Feed(static_cast<std::uint8_t>(buffer[i]));
            port->out.insert(port->out.end(), answer.begin(), answer.end());
        }
    }
    port->ready.notify_all();
    return kErrNone;
}

#ifndef ZRSIM_NO_CLOSE
ZRSIM_EXPORT void clSerialClose(void* serialRef) {
    Port* port = nullptr;
    {
        std::lock_guard lock(g_portsMutex);
        const auto it = g_ports.find(static_cast<Port*>(serialRef));
        if (it == g_ports.end()) {
            return;
        }
        port = *it;
        g_ports.erase(it);
    }
    {
        std::lock_guard lock(port->mutex);
        SaveSettings(*port);
    }
    delete port;
}
#endif
