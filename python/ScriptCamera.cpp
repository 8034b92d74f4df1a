/*
 * Wraps one camera connection for scripts. Each public operation takes an OperationLock, which
 * admits one thread per camera. CallScope installs the caller's progress and stop callbacks on the
 * camera object's own interface for that call, and every failure becomes an exception instead of a
 * shown message. Open connects the channel, publishes the status and hands the result to the
 * watch. Before writing, operations refuse a read-only or lost device and check through the watch
 * that the same camera is still there. The status is republished when each operation ends and
 * before each callback.
 */
#include "ScriptCamera.h"

#include "BulkWriteRange.h"
#include "CameraIdentity.h"
#include "CameraLinkLibraries.h"
#include "FactorySet.h"
#include "ParamDescriptor.h"
#include "ReadBack.h"
#include "UserInterface.h"
#include "ZrLoadSave.h"

#include <chrono>
#include <unordered_map>

namespace zrcam {

FileFailure::FileFailure(const std::string& what, const std::string& path)
    : std::runtime_error(what), m_path(path), m_reason(what) {
    const std::size_t at = what.find(path + ": ");
    if (!path.empty() && at != std::string::npos)
        m_reason = what.substr(at + path.size() + 2);
}

// Every camera's operation is taken and given back under one lock, so that a
// call that would wait in a ring of waits (a callback of camera A's operation
// calling camera B, whose operation waits for A) is seen before it waits.
class ScriptCamera::OperationLock {
public:
    // While it waits for another thread's operation, `stop` is asked now
    // and then (Ctrl+C); true ends the wait (Stopped).
    OperationLock(ScriptCamera& camera, const StopFunction& stop) : m_camera(camera) {
        const std::thread::id me = std::this_thread::get_id();
        std::unique_lock lock(s_mutex);
        // A thread that already holds this camera, as from inside its own callback, would wait for
        // itself forever, so it is refused at once.
        if (camera.m_owner == me)
            throw CameraBusy(kBusyText);
        // This is a loop because notify_all wakes every waiter and another one may take the camera
        // first. The wait is recorded before the ring check so the check can follow it.
        while (camera.m_owner) {
            s_waitingFor[me] = &camera;
            if (WaitsInARing(me)) {
                s_waitingFor.erase(me);
                throw CameraBusy(kBusyWaitingText);
            }
            // Without a stop function the wait has no limit. With one, each 100 ms timeout asks
            // it, and a true answer removes the wait and throws Stopped.
            if (!stop) {
                camera.m_released.wait(lock);
            } else if (camera.m_released.wait_for(lock, kStopCheckInterval) ==
                           std::cv_status::timeout &&
                       StopAsked(lock, stop)) {
                s_waitingFor.erase(me);
                throw Stopped();
            }
        }
        // The entry is removed before ownership is taken, so the map holds only threads that are
        // actually blocked.
        s_waitingFor.erase(me);
        camera.m_owner = me;
    }
    ~OperationLock() {
        // The status is read while the camera is still held, before it is released and the waiters
        // are woken.
        m_camera.PublishStatus();
        std::lock_guard lock(s_mutex);
        m_camera.m_owner.reset();
        m_camera.m_released.notify_all();
    }
    OperationLock(const OperationLock&) = delete;
    OperationLock& operator=(const OperationLock&) = delete;

private:
    static constexpr std::chrono::milliseconds kStopCheckInterval{100};

    // The stop function may take the interpreter lock, which a thread that
    // wants s_mutex may hold: it is asked without s_mutex.
    static bool StopAsked(std::unique_lock<std::mutex>& lock, const StopFunction& stop) {
        lock.unlock();
        bool stopping = false;
        try {
            stopping = stop();
        } catch (...) {
            // The lock is taken again before rethrowing, because the caller's unique_lock expects
            // to own it while unwinding.
            lock.lock();
            throw;
        }
        lock.lock();
        return stopping;
    }

    // Whether following "waits for the camera held by" from `me` comes back
    // to `me`. A ring is closed by the wait that is added last, so checking
    // each new wait finds every ring.
    static bool WaitsInARing(std::thread::id me) {
        // The walk is capped at one more step than there are recorded waits, so a ring that does
        // not pass through me cannot loop forever. Example: A waits for a camera held by B, and B
        // waits for one held by A. From A, the walk reaches B's wait, whose camera's owner is A,
        // so the result is true.
        std::size_t steps = 0;
        for (auto wait = s_waitingFor.find(me);
             wait != s_waitingFor.end() && steps <= s_waitingFor.size(); ++steps) {
            const std::optional<std::thread::id>& owner = wait->second->m_owner;
            // A camera with no owner is being released, so the chain ends without a ring.
            if (!owner)
                return false;
            if (*owner == me)
                return true;
            wait = s_waitingFor.find(*owner);
        }
        return false;
    }

    ScriptCamera& m_camera;
    static inline std::mutex s_mutex;
    // This is shared by all cameras and guarded by s_mutex. It maps each blocked thread to the
    // camera it waits for.
    static inline std::unordered_map<std::thread::id, ScriptCamera*> s_waitingFor;
};

// The camera object's own user interface: progress and stop requests go to
// the operation in progress; messages are not shown (every failure becomes
// an exception), the last one is kept for the board-open failure.
class ScriptCamera::Interface : public zr::IUserInterface {
public:
    void ShowMessage(const std::string& text, const std::string&, zr::MessageIcon) override {
        // The message is kept for ThrowOpenFailure and CheckBeforeWriting, which add it to their
        // exceptions.
        lastMessage = text;
    }
    bool HasProgressDisplay() const override { return false; }
    void SetStatusText(const std::string&) override {}
    void ReportProgress(const zr::Progress& p) override {
        if (progress) {
            // The status is published first, so the script's callback reads a current Status.
            beforeCallback();
            progress({p.done, p.total, p.index});
        }
    }
    bool StopRequested() const override {
        // Without a stop function, the operation is never asked to stop.
        if (!stop)
            return false;
        beforeCallback();
        return stop();
    }

    ProgressFunction progress;
    StopFunction stop;
    std::function<void()> beforeCallback;
    std::string lastMessage;
};

class ScriptCamera::CallScope {
public:
    // The callbacks last for one operation and are cleared on scope exit, even by exception, so a
    // later call never reaches an earlier caller's functions.
    CallScope(Interface& ui, const ProgressFunction& progress, const StopFunction& stop)
        : m_ui(ui) {
        m_ui.progress = progress;
        m_ui.stop = stop;
    }
    ~CallScope() {
        m_ui.progress = nullptr;
        m_ui.stop = nullptr;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    Interface& m_ui;
};

namespace {

// Lists, in parameter order, the rows that IsReadableParam admits.
std::vector<int> ReadableRows() {
    std::vector<int> rows;
    for (int i = 0; i < PARAM_COUNT; ++i)
        if (IsReadableParam(i))
            rows.push_back(i);
    return rows;
}

} // namespace

ScriptCamera::ScriptCamera() : m_interface(std::make_unique<Interface>()) {
    // Callbacks run while the operation lock is held, and this hook keeps the status they can read
    // current.
    m_interface->beforeCallback = [this] { PublishStatus(); };
    m_camera.SetUserInterface(m_interface.get());
}

// Nobody else holds the camera any more: no call of it is in progress.
ScriptCamera::~ScriptCamera() {
    // The camera closes before the simulator is dropped, so it lets go of the device first.
    m_camera.Close();
    m_simulated.reset();
}

std::unique_ptr<ScriptCamera> ScriptCamera::OpenPort(const std::string& port, int baud) {
    // Only two rates are accepted. For example, 19200 throws invalid_argument naming 19200.
    if (baud != 9600 && baud != 115200)
        throw std::invalid_argument("baud must be 9600 or 115200, not " + std::to_string(baud));
    return Open(zr::Channel::Serial(port, baud));
}

std::unique_ptr<ScriptCamera> ScriptCamera::OpenLibrary(const std::string& library,
                                                        int serialIndex) {
    return Open(zr::Channel::CameraLink(zr::FindCameraLinkLibrary(library), serialIndex));
}

std::unique_ptr<ScriptCamera> ScriptCamera::OpenSimulated() {
    return Open(zr::Channel::Simulated());
}

// A failure is raised with the reason and, where the port stored one, the
// status text after it; the board's own message, which the camera object's
// interface kept instead of showing it, is added in brackets.
std::unique_ptr<ScriptCamera> ScriptCamera::Open(const zr::Channel& channel) {
    std::unique_ptr<ScriptCamera> camera(new ScriptCamera());
    zr::ChannelOpenResult result = zr::OpenChannel(camera->m_camera, channel);
    camera->m_simulated = std::move(result.simulated);
    camera->m_where = result.where;
    camera->PublishStatus();
    if (!result.Opened())
        camera->ThrowOpenFailure(result);
    // The watch receives the open result only on success, and m_open is set last.
    camera->m_watch.Opened(result);
    camera->m_open = true;
    return camera;
}

void ScriptCamera::ThrowOpenFailure(const zr::ChannelOpenResult& result) {
    // A port failure appends the status text. A board failure appends, in brackets, the first line
    // of the kept board message: "timeout\nretry" gives "(timeout)". The other outcomes fall
    // through to a plain throw with the reason.
    switch (result.outcome) {
    case zr::ChannelOpenResult::Outcome::Opened:
        break;
    case zr::ChannelOpenResult::Outcome::PortFailed:
        throw CameraFailure(result.reason + " " + result.statusText, result.status,
                            result.statusText);
    case zr::ChannelOpenResult::Outcome::BoardFailed: {
        // The board's message without the reason it may carry on its next line.
        const std::string& shown = m_interface->lastMessage;
        const std::string board = shown.substr(0, shown.find('\n'));
        throw CameraFailure(result.reason + (board.empty() ? "" : " (" + board + ")"),
                            result.status, result.statusText);
    }
    case zr::ChannelOpenResult::Outcome::SimulatorFailed:
        break;
    }
    throw CameraFailure(result.reason, result.status, result.statusText);
}

void ScriptCamera::Close(const StopFunction& stop) {
    // The lock makes Close wait for any operation in progress on another thread.
    OperationLock lock(*this, stop);
    m_camera.Close();
    m_open = false;
    m_simulated.reset(); // after the camera let go of the device
}

bool ScriptCamera::IsOpen() const {
    return m_open;
}

int ScriptCamera::Status() const {
    return m_status;
}

void ScriptCamera::PublishStatus() {
    m_status = m_camera.GetStatus();
}

void ScriptCamera::SetWireObserver(zr::WireObserver observer) {
    // With no stop function, this waits as long as the camera is held.
    OperationLock lock(*this, nullptr);
    m_camera.SetWireObserver(std::move(observer));
}

void ScriptCamera::ThrowFailure(const std::string& what) {
    // The code and text describe the camera's status after the call that failed. For example,
    // "reading gain" becomes "reading gain: " followed by that text.
    int code = m_camera.GetStatus();
    std::string text = m_camera.GetErrorText();
    // An explanation of its own ends with its full stop: "... devices). ERROR - ...".
    throw CameraFailure(what + (what.ends_with('.') ? " " : ": ") + text, code, text);
}

std::vector<zr::ZrDifference> ScriptCamera::CompareWithCamera(const zr::ZrValues& expected,
                                                              const std::string& what) {
    zr::ReadBackResult readBack = zr::ReadBackWritten(m_camera, expected);
    // A stopped read-back is told apart from a failure, so a stop request is not reported as a
    // camera error.
    if (readBack.result == CCameraData::STOPPED)
        throw Stopped();
    if (!readBack.Completed())
        ThrowFailure(what + " " + zr::ParamKey(readBack.failedRow));
    return readBack.differences;
}

std::vector<std::pair<int, int>> ScriptCamera::ReadableValues() const {
    std::vector<std::pair<int, int>> values;
    for (int i : ReadableRows())
        values.emplace_back(i, m_camera.GetValue(i, false));
    return values;
}

void ScriptCamera::RefuseIfLost(const std::string& what) {
    // m_lost sticks once it is set, so a lost device stays refused until Reopen clears it, even if
    // IsDeviceLost later reports otherwise.
    if (m_camera.IsDeviceLost())
        m_lost = true;
    if (!m_lost)
        return;
    const std::string text = CCommStatus::FormatErrorText(COMM_IO_ERROR);
    throw CameraFailure(what + ": " + text, COMM_IO_ERROR, text);
}

// A closed channel is not opened behind the caller's back: the write fails
// as on any closed channel.
void ScriptCamera::CheckBeforeWriting(const std::string& what) {
    RefuseIfLost(what);
    if (!m_open)
        return;
    // This is cleared so that a Failed check without a message of its own picks up only what the
    // board said during this check.
    m_interface->lastMessage.clear();
    const zr::ChannelCheck check = m_watch.Check();
    switch (check.outcome) {
    case zr::ChannelCheck::Outcome::Failed: {
        // A board that did not open again has told the interface why.
        const std::string& message =
            check.message.empty() ? m_interface->lastMessage : check.message;
        const int code = m_camera.GetStatus();
        throw CameraFailure("checking the camera before " + what +
                                " (nothing was written): " + message,
                            code, CCommStatus::FormatErrorText(code));
    }
    case zr::ChannelCheck::Outcome::OtherCamera:
        throw OtherCameraFailure(m_where, check.before, check.now);
    default:
        break;
    }
}

zr::IdentityReading ScriptCamera::ReadIdentity() {
    return zr::ReadCameraIdentity(m_camera, [this](int row) { return m_camera.ReadParam(row); });
}

void ScriptCamera::RememberCameraUnlessInDoubt() {
    // The serial is remembered only when the camera object does not mark the reading as in doubt.
    if (!m_camera.IsInDoubt())
        m_watch.RememberCamera();
}

std::vector<std::pair<std::string, std::string>> ScriptCamera::Info(const StopFunction& stop) {
    OperationLock lock(*this, stop);
    RefuseIfLost("reading " + zr::ParamKey(PI_INFO_FIRST));
    const zr::IdentityReading reading = ReadIdentity();
    if (!reading.Ok())
        ThrowFailure("reading " + zr::ParamKey(reading.failedRow));
    RememberCameraUnlessInDoubt();
    return reading.identity.Fields();
}

// The channel the camera was opened on, whatever became of it since: a lost
// device is refused until this opens it again.
std::vector<std::pair<std::string, std::string>> ScriptCamera::Reopen(const StopFunction& stop) {
    OperationLock lock(*this, stop);
    // The lost state is captured before reopening, so a failed reopen keeps the device refused.
    const bool lost = m_lost || m_camera.IsDeviceLost();
    m_interface->lastMessage.clear();
    const zr::ChannelOpenResult opened = m_watch.Reopen();
    m_open = opened.Opened();
    if (!m_open) {
        m_lost = lost;
        ThrowOpenFailure(opened);
    }
    m_lost = false;
    const zr::IdentityReading reading = ReadIdentity();
    if (!reading.Ok())
        ThrowFailure("reading " + zr::ParamKey(reading.failedRow));
    // The known serial is read before RememberCamera replaces it, so OtherCameraFailure can name
    // both serials. The in-doubt mark is cleared before that throw.
    const std::optional<std::string> before = m_watch.KnownSerial();
    const bool other = m_watch.RememberCamera();
    m_camera.SetInDoubt(false);
    if (other)
        throw OtherCameraFailure(m_where, *before, reading.identity.serial);
    return reading.identity.Fields();
}

int ScriptCamera::Read(int index, const StopFunction& stop) {
    OperationLock lock(*this, stop);
    // Arguments are checked under the lock but before the lost check and the read, so a bad index
    // never touches the device.
    if (!IsReadableParam(index))
        throw std::invalid_argument(zr::ParamKey(index) + " cannot be read from the camera");
    RefuseIfLost("reading " + zr::ParamKey(index));
    if (m_camera.ReadParam(index) < 0)
        ThrowFailure("reading " + zr::ParamKey(index));
    return m_camera.GetValue(index, false);
}

void ScriptCamera::RefuseIfReadOnly(const std::string& what) const {
    if (!m_readOnly.empty())
        throw ReadOnlyCamera(what + ": " + m_readOnly);
}

void ScriptCamera::Write(int index, int value, const StopFunction& stop) {
    // The read-only refusal comes before the lock, so it never waits for another thread.
    RefuseIfReadOnly("set");
    OperationLock lock(*this, stop);
    if (index == PI_RESERVED)
        throw std::invalid_argument("reserved is not a camera setting and cannot be set");
    int min = CCameraParams::GetMin(index, true);
    int max = CCameraParams::GetMax(index, true);
    // Example: with a range of 0..255, a value of 300 gives "key: 300 is outside 0..255". CanSend
    // is asked only after the range check passes.
    if (value < min || value > max)
        throw std::invalid_argument(zr::ParamKey(index) + ": " + std::to_string(value) +
                                    " is outside " + std::to_string(min) + ".." +
                                    std::to_string(max));
    if (!CCameraData::CanSend(index, value))
        throw std::invalid_argument(CCameraData::RefusedValueText(index, value));
    // The check before writing runs only after every argument has passed, so a bad argument never
    // touches the device.
    CheckBeforeWriting("writing " + zr::ParamKey(index));
    if (m_camera.WriteParam(index, value) < 0)
        ThrowFailure("writing " + zr::ParamKey(index));
}

std::vector<std::pair<int, int>> ScriptCamera::ReadAll(const ProgressFunction& progress,
                                                       const StopFunction& stop) {
    OperationLock lock(*this, stop);
    RefuseIfLost("reading all");
    // Callbacks are installed after the lock and the lost check, so they reach the script only
    // during the actual read.
    CallScope scope(*m_interface, progress, stop);
    int result = m_camera.ReadAllParams();
    if (result == CCameraData::STOPPED)
        throw Stopped();
    if (result < 0)
        ThrowFailure("reading all");
    RememberCameraUnlessInDoubt();
    return ReadableValues();
}

std::vector<zr::ZrDifference> ScriptCamera::Verify(const std::string& path,
                                                   const ProgressFunction& progress,
                                                   const StopFunction& stop) {
    OperationLock lock(*this, stop);
    // A file that fails to load throws FileFailure before the device is touched.
    zr::ZrValues expected = LoadValues(path); // a bad file reads nothing
    RefuseIfLost("verifying");
    CallScope scope(*m_interface, progress, stop);
    return CompareWithCamera(expected, "verifying");
}

namespace {

// "black_level = 999 is outside 0..255, flip = 7 is outside 0..3"
std::string DescribeRangeViolations(const std::vector<zr::RangeViolation>& violations) {
    std::string text;
    for (const zr::RangeViolation& v : violations) {
        // Entries are joined with ", " and the text holds no separator before the first one.
        if (!text.empty())
            text += ", ";
        text += zr::ParamKey(v.row) + " = " + std::to_string(v.value) + " is outside " +
                std::to_string(v.min) + ".." + std::to_string(v.max);
    }
    return text;
}

} // namespace

std::vector<zr::ZrDifference> ScriptCamera::WriteAll(const std::string& path, bool verify,
                                                     bool force, const ProgressFunction& progress,
                                                     const StopFunction& stop) {
    RefuseIfReadOnly("write_all");
    OperationLock lock(*this, stop);
    zr::ZrValues values = LoadValues(path); // a bad file sends nothing
    // Unsendable values refuse the whole file. Range violations refuse it too, unless force is
    // set.
    if (std::string refused = zr::UnsendableZrValueText(values); !refused.empty())
        throw FileFailure(path + ": " + refused, path, refused);
    if (std::vector<zr::RangeViolation> outside = zr::FindBulkWriteRangeViolations(values);
        !force && !outside.empty()) {
        std::string reason = DescribeRangeViolations(outside) +
                             " (nothing was sent; force=True sends the file as it is)";
        throw FileFailure(path + ": " + reason, path, reason);
    }
    CheckBeforeWriting("writing " + path);
    CallScope scope(*m_interface, progress, stop);
    // The file's values are put into the camera object first, and WriteAllParams then sends them.
    zr::ApplyZrValues(m_camera, values);
    int result = m_camera.WriteAllParams();
    if (result == CCameraData::STOPPED)
        throw Stopped();
    if (result < 0)
        ThrowFailure("writing " + path);
    if (!verify)
        return {};
    // Verification compares the camera with what the camera object holds after the write.
    return CompareWithCamera(zr::CollectZrValues(m_camera), "reading back");
}

zr::ApplyOutcome ScriptCamera::Apply(const std::optional<std::string>& golden,
                                     const std::vector<std::pair<int, int>>& settings, bool check,
                                     const StopFunction& stop) {
    OperationLock lock(*this, stop);
    zr::SettingsTarget target;
    // The golden file's compared rows form the base, and explicit settings then override them
    // after ToCamera converts them. Unlike WriteAll, a range violation here always refuses.
    if (golden) {
        zr::ZrValues values = LoadValues(*golden);
        if (std::string refused = zr::UnsendableZrValueText(values); !refused.empty())
            throw FileFailure(*golden + ": " + refused, *golden, refused);
        if (std::vector<zr::RangeViolation> outside = zr::FindBulkWriteRangeViolations(values);
            !outside.empty()) {
            std::string reason = DescribeRangeViolations(outside) + " (nothing was sent)";
            throw FileFailure(*golden + ": " + reason, *golden, reason);
        }
        for (int row : zr::ComparedRows())
            target.Set(row, values[static_cast<std::size_t>(row)]);
    }
    for (const auto& [row, value] : settings) {
        if (!zr::IsComparedRow(row))
            throw std::invalid_argument(zr::ParamKey(row) +
                                        " is not one of the settings apply holds");
        target.Set(row, CCameraParams::ToCamera(row, value));
    }
    // With check set, only a lost device is refused. Otherwise the full check before writing runs.
    if (check)
        RefuseIfLost("applying");
    else
        CheckBeforeWriting("applying");
    // Apply passes no progress callback, only the stop function.
    CallScope scope(*m_interface, nullptr, stop);
    zr::ApplyOutcome outcome = zr::ApplySettings(m_camera, target, check);
    if (outcome.result == CCameraData::STOPPED)
        throw Stopped();
    if (!outcome.Completed())
        ThrowFailure("applying " + zr::ParamKey(outcome.failedRow));
    RememberCameraUnlessInDoubt();
    return outcome;
}

std::vector<std::pair<int, int>>
ScriptCamera::FactoryReset(const std::optional<std::string>& backup,
                           const ProgressFunction& progress, const StopFunction& stop) {
    RefuseIfReadOnly("factory_reset");
    OperationLock lock(*this, stop);
    // The backup target is tested before anything is read from or written to the camera.
    if (backup) {
        if (std::string problem = zr::ZrSaveTargetProblem(*backup); !problem.empty())
            throw FileFailure(problem, *backup);
    }
    CheckBeforeWriting("the factory set");
    CallScope scope(*m_interface, progress, stop);
    if (backup) {
        // No backup, no reset.
        int result = m_camera.ReadAllParams();
        if (result == CCameraData::STOPPED)
            throw Stopped();
        if (result < 0)
            ThrowFailure("reading the backup (nothing was reset)");
        if (std::string problem = zr::SaveZrFile(*backup, zr::CollectZrValues(m_camera));
            !problem.empty())
            throw FileFailure(problem + " (nothing was reset)", *backup);
    }
    // RunFactorySet reaches the camera only through these four lambdas. steps.ui lets it report
    // progress and ask for a stop through the same interface.
    zr::FactorySetSteps steps{
        [this](int i, int v) { return m_camera.WriteParam(i, v); },
        [this](int i) { return m_camera.ReadParam(i); },
        [this] { return m_camera.ReadAllParams(); },
        [this](int i) { return m_camera.GetValue(i, false); },
    };
    steps.ui = m_interface.get();
    zr::FactorySetResult result = zr::RunFactorySet(steps);
    if (result == zr::FactorySetResult::Stopped)
        throw Stopped();
    if (result != zr::FactorySetResult::Done)
        ThrowFailure(zr::FactorySetFailureText(result));
    // The values returned are those held after the reset.
    return ReadableValues();
}

int ParamIndex(const std::string& key) {
    // A known key gives its row, and an unknown one throws UnknownKey.
    if (std::optional<int> index = zr::FindParamKey(key))
        return *index;
    throw UnknownKey("unknown key \"" + key + "\" (zrcam.params() lists the keys)");
}

zr::ZrValues LoadValues(const std::string& path) {
    zr::ZrLoadResult loaded = zr::LoadZrFile(path);
    if (!loaded.ok)
        throw FileFailure(loaded.programMessage ? path + ": " + loaded.error : loaded.error, path);
    return loaded.values;
}

void SaveValues(const std::string& path, const zr::ZrValues& values) {
    // SaveZrFile reports a problem as text, and any non-empty text becomes a FileFailure.
    if (std::string problem = zr::SaveZrFile(path, values); !problem.empty())
        throw FileFailure(problem, path);
}

} // namespace zrcam
