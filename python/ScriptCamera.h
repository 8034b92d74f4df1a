// One camera as a line script drives it: its own camera object, channel,
// status and user interface, so that a script may drive several cameras at
// once, each from its own thread. Failures are exceptions; nothing is shown.
// Every operation takes the camera's lock, so one camera object may also be
// shared between threads (its exchanges then run one after another). A call
// that could only wait for good, from a callback of the camera's own
// operation, is refused (CameraBusy) instead.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ApplySettings.h"
#include "CameraData.h"
#include "CameraIdentity.h"
#include "Channel.h"
#include "ChannelWatch.h"
#include "ZrCompare.h"
#include "ZrFile.h"

namespace zrcam {

// The camera or the channel to it failed: the camera object's status code
// and its text ("ERROR - ..."); what() says what was being done.
class CameraFailure : public std::runtime_error {
public:
    CameraFailure(const std::string& what, int code, std::string text)
        : std::runtime_error(what), m_code(code), m_text(std::move(text)) {}
    int Code() const { return m_code; }
    const std::string& Text() const { return m_text; }

private:
    int m_code;
    std::string m_text;
};

// Another camera answers where the camera was: its serial number is not the
// one read before. Nothing failed on the line (code 0, no text); nothing was
// written to it, and it is the known camera from now on.
class OtherCameraFailure : public CameraFailure {
public:
    OtherCameraFailure(const std::string& where, std::string before, std::string now)
        : CameraFailure("another camera answers on " + where + ": serial number " + now +
                            " (before: " + before + ")",
                        0, std::string()),
          m_before(std::move(before)), m_now(std::move(now)) {}
    const std::string& Before() const { return m_before; }
    const std::string& Now() const { return m_now; }

private:
    std::string m_before;
    std::string m_now;
};

// A .zr file that cannot be read, written or used: the file and why, and
// what() says both.
class FileFailure : public std::runtime_error {
public:
    FileFailure(const std::string& what, std::string path, std::string reason)
        : std::runtime_error(what), m_path(std::move(path)), m_reason(std::move(reason)) {}
    // A message that holds the path: the reason is what follows "PATH: " in
    // it, or the whole message.
    FileFailure(const std::string& what, const std::string& path);
    const std::string& Path() const { return m_path; }
    const std::string& Reason() const { return m_reason; }

private:
    std::string m_path;
    std::string m_reason;
};

// An operation ended because the caller's stop function asked for it.
class Stopped : public std::runtime_error {
public:
    Stopped() : std::runtime_error("stopped") {}
};

// A call on a camera that could never go ahead: made from a callback of that
// camera's own operation, or from one of another camera's operation that
// waits for this camera's (each would wait for the other for good).
class CameraBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kBusyText =
    "the camera is busy with the operation that called this callback";
inline constexpr const char* kBusyWaitingText =
    "the camera is busy with an operation that waits for the one that called this callback";

// A write asked of a camera handed out read-only: refused before a byte is sent.
class ReadOnlyCamera : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A key that names no parameter row.
class UnknownKey : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Values outside a row's range, captions no button has: std::invalid_argument.

struct ScriptProgress {
    int done = 0;
    int total = 0;
    int index = -1; // the parameter row, -1 when the step has none
};

// Called before each step of a long operation, on the caller's thread.
using ProgressFunction = std::function<void(const ScriptProgress&)>;
// Asked between two exchanges of a long operation: true ends it (Stopped).
using StopFunction = std::function<bool()>;

class ScriptCamera {
public:
    // Each opens the channel or throws CameraFailure.
    static std::unique_ptr<ScriptCamera> OpenPort(const std::string& port, int baud);
    // A library by its bare file name is looked for in the libraries' folders first.
    static std::unique_ptr<ScriptCamera> OpenLibrary(const std::string& library,
                                                     int serialIndex = 0);
    // A simulated camera served from a thread of this process.
    static std::unique_ptr<ScriptCamera> OpenSimulated();

    ~ScriptCamera();
    ScriptCamera(const ScriptCamera&) = delete;
    ScriptCamera& operator=(const ScriptCamera&) = delete;

    // Each call on a camera that another thread's operation holds waits for
    // it to end; `stop` is asked meanwhile, and true ends the wait (Stopped).
    void Close(const StopFunction& stop = nullptr);
    bool IsOpen() const;
    // Where the camera is: the serial device or the library.
    const std::string& Where() const { return m_where; }
    // The last failure's status code (0: none yet; a success stores nothing),
    // as the last finished exchange left it; never waits for an operation.
    int Status() const;

    // The identification texts, read from the camera: vendor, model, serial, version.
    std::vector<std::pair<std::string, std::string>> Info(const StopFunction& stop = nullptr);

    // Closes the channel, opens the same one again (a re-plugged adapter
    // through its by-id link) and reads the identification, as Info gives
    // it. CameraFailure when it does not open or answer; OtherCameraFailure
    // when another camera answers than the one read before.
    std::vector<std::pair<std::string, std::string>> Reopen(const StopFunction& stop = nullptr);

    // One row read from the camera (readable rows only, else invalid_argument).
    int Read(int index, const StopFunction& stop = nullptr);
    // One row written, after its range check (invalid_argument).
    void Write(int index, int value, const StopFunction& stop = nullptr);

    // Every readable row, in row order.
    std::vector<std::pair<int, int>> ReadAll(const ProgressFunction& progress,
                                             const StopFunction& stop);

    // The compared rows of a .zr file against the camera's values.
    std::vector<zr::ZrDifference> Verify(const std::string& path, const ProgressFunction& progress,
                                         const StopFunction& stop);

    // Writes a .zr file's bulk rows; with verify, reads them back and
    // returns the rows that did not take (expected: what was sent). A file
    // with a value outside its row's range is refused before anything is
    // sent (FileFailure), unless `force`.
    std::vector<zr::ZrDifference> WriteAll(const std::string& path, bool verify, bool force,
                                           const ProgressFunction& progress,
                                           const StopFunction& stop);

    // Holds the camera at a .zr file's bulk-write settings, `settings`
    // (rows and values in program units, bulk-write rows only) overriding
    // them: only the rows that differ are written, then read back. With
    // check nothing is written. A file that cannot be used or holds a value
    // outside its row's range is refused before anything is sent
    // (FileFailure); a failed exchange is a CameraFailure.
    zr::ApplyOutcome Apply(const std::optional<std::string>& golden,
                           const std::vector<std::pair<int, int>>& settings, bool check,
                           const StopFunction& stop);

    // The factory set; with a backup path every setting is read and saved
    // there first, and nothing is reset when that fails. The values read
    // back after the reset.
    std::vector<std::pair<int, int>> FactoryReset(const std::optional<std::string>& backup,
                                                  const ProgressFunction& progress,
                                                  const StopFunction& stop);

    // From now on every write (Write, WriteAll, FactoryReset) is refused
    // with ReadOnlyCamera before anything is sent.
    void SetReadOnly(std::string why) { m_readOnly = std::move(why); }

    // Sees every byte on the wire (nullptr: nothing).
    void SetWireObserver(zr::WireObserver observer);

private:
    class Interface;
    ScriptCamera();
    static std::unique_ptr<ScriptCamera> Open(const zr::Channel& channel);

    // The current operation's progress and stop functions, for the camera
    // object's user interface; cleared when the operation ends.
    class CallScope;
    // Holds the camera for one operation (see CameraBusy).
    class OperationLock;
    friend class OperationLock;

    [[noreturn]] void ThrowFailure(const std::string& what);
    [[noreturn]] void ThrowOpenFailure(const zr::ChannelOpenResult& result);
    // A device that went away stays refused (code 11, nothing sent) until
    // Reopen opens it again.
    void RefuseIfLost(const std::string& what);
    // Before anything is written after a failed exchange: the serial-number
    // rows are read (nothing else) and compared with the known camera's.
    void CheckBeforeWriting(const std::string& what);
    zr::IdentityReading ReadIdentity();
    // Identification rows just read are the known camera's, unless a failed
    // exchange left the channel in doubt (then only a write's check or
    // Reopen may say whose they are).
    void RememberCameraUnlessInDoubt();
    // Reads the compared rows back and names those that differ from
    // `expected`; the camera object's kept values stay as they were.
    std::vector<zr::ZrDifference> CompareWithCamera(const zr::ZrValues& expected,
                                                    const std::string& what);
    std::vector<std::pair<int, int>> ReadableValues() const;
    // Makes the camera object's status what Status() returns; on the
    // operation's own thread, between two exchanges.
    void PublishStatus();

    // The thread whose operation holds the camera, guarded by the lock of
    // every camera's operation (OperationLock).
    std::optional<std::thread::id> m_owner;
    std::condition_variable m_released;
    std::atomic<int> m_status{0};
    std::unique_ptr<Interface> m_interface;
    std::shared_ptr<zr::SimulatedCamera> m_simulated;
    CCameraData m_camera;
    zr::ChannelWatch m_watch{m_camera};
    std::string m_where;
    std::string m_readOnly; // why the camera takes no writes; empty: it does
    void RefuseIfReadOnly(const std::string& what) const;
    std::atomic<bool> m_open{false};
    bool m_lost = false; // the device went away and has not been reopened
};

// The row of a parameter key (black_level); UnknownKey for an unknown key.
int ParamIndex(const std::string& key);

// A .zr file's 43 values; FileFailure when it cannot be used.
zr::ZrValues LoadValues(const std::string& path);
// Saves 43 values atomically; FileFailure when it cannot.
void SaveValues(const std::string& path, const zr::ZrValues& values);

} // namespace zrcam
