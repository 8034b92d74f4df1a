// The Python module zrcam: the camera for line scripts.
//
// Every exchange with a camera runs with the interpreter lock released, so
// several cameras can be driven from several threads at once. Callbacks
// (progress, on_trace) take the lock again for their call; an exception they
// raise ends the operation at the next exchange and is raised from it.
// From a callback, a call that needs the camera its operation holds raises
// zrcam.Error at once (ScriptCamera's CameraBusy); status, port and closed
// never wait.
#include <pybind11/chrono.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "CameraLinkLibraries.h"
#include "CameraParams.h"
#include "ChannelScan.h"
#include "ParamDescriptor.h"
#include "PortList.h"
#include "ScriptCamera.h"
#include "StationPlan.h"
#include "StationsFile.h"
#include "TurnRunner.h"
#include "ZrVersion.h"

namespace py = pybind11;

namespace {

// Raw pointers to the module's exception classes and the StationResult type. They are set once
// during module initialization and then read by the exception translator, by PyStations::Run and
// by StationResult construction. Each is also a module attribute. The pointers taken with
// release() keep a reference of their own.
PyObject* g_error = nullptr;
PyObject* g_cameraError = nullptr;
PyObject* g_otherCameraError = nullptr;
PyObject* g_fileError = nullptr;
PyObject* g_unknownKeyError = nullptr;
PyObject* g_stationResult = nullptr;

// Paths travel as the system's bytes (os.fsencode), so a name that is no
// valid text, as os.listdir gives it, still reaches the file; and come back
// as os.fsdecode makes them.
std::string PathOf(const py::handle& path) {
    // os.fsencode accepts str, bytes or os.PathLike and returns bytes, which are cast unchanged
    // into the std::string handed to ScriptCamera and the file functions. A str that os.listdir
    // produced with surrogate escapes turns back into its original bytes.
    return py::module_::import("os").attr("fsencode")(path).cast<std::string>();
}

py::str TextOfPath(const std::string& bytes) {
    // Does the reverse of PathOf for paths that come back to Python (Where(), scan fields,
    // FileError.path). Bytes that are not valid text come back surrogate-escaped instead of
    // raising.
    return py::module_::import("os").attr("fsdecode")(py::bytes(bytes));
}

// A message that may hold such a path.
py::str MessageText(const std::string& text) {
    // Messages from C++ may include a path's raw bytes. surrogateescape keeps those bytes as lone
    // surrogates rather than raising UnicodeDecodeError while an exception or repr is being built.
    return py::bytes(text).attr("decode")("utf-8", "surrogateescape");
}

// The UTF-8 of a str; nothing for a str that has none (a lone surrogate,
// "\udcff"), which can be no key and no caption.
std::optional<std::string> Utf8Of(const py::handle& text) {
    // PyUnicode_AsEncodedString returns a new reference, or NULL with a Python error set.
    // reinterpret_steal takes that reference, so none is leaked. "strict" makes a lone surrogate
    // fail here.
    py::object encoded =
        py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(text.ptr(), "utf-8", "strict"));
    if (!encoded) {
        // The encoding error has to be cleared. Otherwise it would stay set and surface at some
        // later, unrelated Python call.
        PyErr_Clear();
        return std::nullopt;
    }
    // The encoded object is a bytes object, and casting it gives its UTF-8 bytes.
    return encoded.cast<std::string>();
}

// Whether a Python int lies in [low, high]; compared as Python ints, so a
// number of any size is judged without overflow.
bool IntWithin(const py::handle& number, long long low, long long high) {
    // Callers have already checked that `number` is a Python int. The borrow adds no type check of
    // its own.
    py::int_ n = py::reinterpret_borrow<py::int_>(number);
    // The bounds are inclusive. Example: 2**70 is greater than int32 max, so it is rejected here,
    // where a direct cast<int>() would have thrown a cast error instead.
    return !(n < py::int_(low)) && !(n > py::int_(high));
}

// Converts a key (str) or a row number (int) into a row index. An unknown str, or an int outside
// 0..PARAM_COUNT-1, becomes UnknownKey, which Python sees as both KeyError and ValueError.
int RowOf(const py::handle& key) {
    if (py::isinstance<py::str>(key)) {
        std::optional<std::string> text = Utf8Of(key);
        // A str with no UTF-8 form cannot match any key. The message quotes its repr, which can
        // always be printed.
        if (!text)
            throw zrcam::UnknownKey("unknown key " + py::repr(key).cast<std::string>() +
                                    " (zrcam.params() lists the keys)");
        return zrcam::ParamIndex(*text);
    }
    // bool is tested separately because True and False are Python ints. Without this check,
    // camera[True] would mean row 1.
    if (py::isinstance<py::int_>(key) && !py::isinstance<py::bool_>(key)) {
        // Example: -1 and PARAM_COUNT both fail here and raise UnknownKey, not IndexError.
        if (!IntWithin(key, 0, PARAM_COUNT - 1))
            throw zrcam::UnknownKey("no parameter " + py::str(key).cast<std::string>() +
                                    " (rows are 0 to " + std::to_string(PARAM_COUNT - 1) + ")");
        // The range check above guarantees that this cast cannot overflow.
        return key.cast<int>();
    }
    throw py::type_error("a parameter is named by its key (str) or its row (int)");
}

// A value for a row: a number, or the caption of one of its panel buttons.
int ValueFor(int row, const py::handle& value) {
    // A str value is looked up among the row's button captions with zr::ValueOfLabel. A caption
    // the row lacks, or a str that is not UTF-8, raises std::invalid_argument, which pybind11
    // turns into ValueError.
    if (py::isinstance<py::str>(value)) {
        std::optional<std::string> label = Utf8Of(value);
        if (label) {
            if (std::optional<int> v = zr::ValueOfLabel(row, *label))
                return *v;
        }
        throw std::invalid_argument(zr::ParamKey(row) + ": no value is called " +
                                    py::repr(value).cast<std::string>());
    }
    // True is an int to Python, but no setting's value.
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
        throw py::type_error(zr::ParamKey(row) + ": a value is an int or a button's caption");
    // Only the 32-bit range is checked here. The row's own min/max check is left to Write,
    // WriteAll or SaveValues.
    if (!IntWithin(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))
        throw std::invalid_argument(zr::ParamKey(row) + ": " + py::str(value).cast<std::string>() +
                                    " is not a 32-bit value");
    // This cast is within int32 range, checked above.
    return value.cast<int>();
}

// Turns (row, value) pairs into {key: value}. If a row appears twice, its later value replaces the
// earlier one.
py::dict ValuesDict(const std::vector<std::pair<int, int>>& values) {
    py::dict result;
    for (const auto& [row, value] : values)
        result[py::str(zr::ParamKey(row))] = value;
    return result;
}

// Python dicts keep insertion order, so the fields appear in the order ScriptCamera gives them
// (vendor, model, serial, version).
py::dict InfoDict(const std::vector<std::pair<std::string, std::string>>& fields) {
    py::dict info;
    for (const auto& [name, text] : fields)
        info[py::str(name)] = text;
    return info;
}

// The result of Camera.apply, with the keys of zrctl apply --json.
py::dict ApplyDict(const zr::ApplyOutcome& outcome) {
    namespace k = zr::apply_keys;
    // Every difference becomes {"key", given, camera}. `given` names what `expected` held: the
    // file's value in the differing list, or the sent value in the written list.
    auto rows = [](const std::vector<zr::ZrDifference>& list, const char* given) {
        py::list result;
        for (const zr::ZrDifference& d : list) {
            py::dict row;
            row["key"] = zr::ParamKey(d.index);
            row[given] = d.expected;
            row[k::kCamera] = d.actual;
            result.append(row);
        }
        return result;
    };
    // Rows that were written but did not take, listed by key alone.
    py::list notTaken;
    for (int row : outcome.notTaken)
        notTaken.append(zr::ParamKey(row));
    py::dict result;
    result[k::kIdentity] = InfoDict(outcome.identity.Fields());
    result[k::kDiffering] = rows(outcome.differing, k::kFile);
    result[k::kWritten] = rows(outcome.written, k::kSent);
    result[k::kNotTaken] = notTaken;
    return result;
}

// Each tuple is (camera, file), in that order: actual first, then expected, as the verify and
// write_all docstrings state.
py::dict DifferencesDict(const std::vector<zr::ZrDifference>& differences) {
    py::dict result;
    for (const zr::ZrDifference& d : differences)
        result[py::str(zr::ParamKey(d.index))] = py::make_tuple(d.actual, d.expected);
    return result;
}

class PyCamera;

// The Python side of one call: its progress callback, and an exception
// raised by a callback or by a signal (Ctrl+C), kept until the exchange in
// progress has ended.
class Call {
public:
    // A Call lives on PyCamera::Run's stack. The functions from Progress() and Stop() capture
    // `this`, so they are valid only while fn runs inside that Run.
    Call(PyCamera& camera, py::object progress)
        : m_camera(camera), m_progress(std::move(progress)) {}

    zrcam::ProgressFunction Progress();
    zrcam::StopFunction Stop();
    // Raises what a callback or a signal left; needs the interpreter lock.
    void RaisePending();

private:
    PyCamera& m_camera;
    py::object m_progress;
    // Holds only the first exception. Progress ignores later callbacks once this is set, and
    // Stop() then keeps returning true.
    std::optional<py::error_already_set> m_pending;
};

class PyCamera {
public:
    // The observer runs on the exchange's thread without the interpreter lock. It checks the
    // atomic m_tracing flag first, so the lock is taken only when an on_trace callback is set.
    explicit PyCamera(std::unique_ptr<zrcam::ScriptCamera> camera) : m_camera(std::move(camera)) {
        m_camera->SetWireObserver([this](zr::WireDirection direction, const uint8_t* bytes,
                                         std::size_t count,
                                         std::chrono::system_clock::time_point when) {
            if (m_tracing)
                Trace(direction, bytes, count, when);
        });
    }
    // The ScriptCamera is torn down without the interpreter lock, as an exchange is. The lock is
    // taken back when `release` ends, which comes before m_onTrace and m_traceError drop their
    // Python references. Dropping those needs the lock.
    ~PyCamera() {
        py::gil_scoped_release release;
        // Resetting here drops the wire observer, which points at this object, before any other
        // member is destroyed.
        m_camera.reset();
    }

    zrcam::ScriptCamera& Camera() { return *m_camera; }

    // Runs fn(progress, stop) without the interpreter lock.
    template <typename Fn> auto Run(py::object progress, Fn&& fn) {
        Call call(*this, std::move(progress));
        auto onProgress = call.Progress();
        auto stop = call.Stop();
        try {
            // The lambda is invoked at once so that the release ends, and the lock is held again,
            // before RaisePending. RaisePending needs the lock.
            auto result = [&] {
                py::gil_scoped_release release;
                return fn(onProgress, stop);
            }();
            call.RaisePending();
            return result;
        } catch (const zrcam::Stopped&) {
            call.RaisePending();
            throw;
        } catch (const zrcam::CameraFailure&) {
            call.RaisePending(); // a callback's own exception says more
            throw;
        }
    }

    // Runs fn(stop) without the interpreter lock.
    template <typename Fn> auto Run(Fn&& fn) {
        // Passing None makes Call::Progress return nullptr, so the operation reports no progress.
        return Run(py::none(), [&](const zrcam::ProgressFunction&,
                                   const zrcam::StopFunction& stop) { return fn(stop); });
    }

    py::object OnTrace() const { return m_onTrace; }
    // Both are set under the interpreter lock. Trace checks m_onTrace again under the lock, so a
    // flag read just before the change does no harm.
    void SetOnTrace(py::object callback) {
        m_onTrace = std::move(callback);
        m_tracing = !m_onTrace.is_none();
    }

    // A callback's exception while the lock was released; raised by the call.
    std::optional<py::error_already_set> TakeTraceError() {
        // The swap leaves m_traceError empty. A taken error is therefore raised only once, and the
        // next operation's Trace calls run again.
        std::optional<py::error_already_set> error;
        error.swap(m_traceError);
        return error;
    }
    // Read by Call::Stop under the interpreter lock. A trace callback's exception ends the
    // operation at its next exchange.
    bool HasTraceError() const { return m_traceError.has_value(); }

    // A flag that ends this camera's operations as Ctrl+C would (the run of
    // stations sets it when Ctrl+C reaches the main thread).
    void SetStopAll(const std::atomic<bool>* flag) { m_stopAll = flag; }
    // With no flag set, which is the case for every camera made by zrcam.open, only callbacks and
    // signals can stop an operation.
    bool StopAll() const { return m_stopAll && *m_stopAll; }

    // Close goes through Run, so Ctrl+C or a pending callback error can end Close's wait for
    // another thread's operation.
    void Close() {
        Run([&](const zrcam::StopFunction& stop) {
            m_camera->Close(stop);
            return 0;
        });
    }

private:
    void Trace(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
               std::chrono::system_clock::time_point when) {
        py::gil_scoped_acquire gil;
        // After a trace callback raises, no more trace calls are made for this camera until
        // RaisePending takes the error.
        if (m_onTrace.is_none() || m_traceError)
            return;
        // The callback may replace itself (camera.on_trace = ...) while it runs.
        py::object callback = m_onTrace;
        try {
            // pybind11/chrono converts the system_clock time point into a datetime.datetime. The
            // bytes are copied into a new bytes object.
            callback(direction == zr::WireDirection::ToCamera ? "tx" : "rx",
                     py::bytes(reinterpret_cast<const char*>(bytes), count), when);
        } catch (py::error_already_set& e) {
            // The error is kept rather than thrown. Throwing would cross ScriptCamera's exchange
            // code. Stop sees it and ends the operation.
            m_traceError = std::move(e);
        }
    }

    std::unique_ptr<zrcam::ScriptCamera> m_camera;
    py::object m_onTrace = py::none();
    // Read on the exchange thread without the interpreter lock, so it is atomic. m_onTrace itself
    // is touched only while the lock is held.
    std::atomic<bool> m_tracing{false};
    const std::atomic<bool>* m_stopAll = nullptr;
    // Only accessed while the interpreter lock is held: in Trace, Call::Stop and
    // Call::RaisePending.
    std::optional<py::error_already_set> m_traceError;
};

zrcam::ProgressFunction Call::Progress() {
    // With no callback there is no progress function at all, so the operation never takes the lock
    // for progress.
    if (m_progress.is_none())
        return nullptr;
    return [this](const zrcam::ScriptProgress& p) {
        py::gil_scoped_acquire gil;
        if (m_pending)
            return;
        try {
            // Called as progress(done, total, key), where key is None for a step that has no
            // parameter row (index -1).
            m_progress(p.done, p.total,
                       p.index >= 0 ? py::object(py::str(zr::ParamKey(p.index))) : py::none());
        } catch (py::error_already_set& e) {
            m_pending = std::move(e);
        }
    };
}

zrcam::StopFunction Call::Stop() {
    return [this]() {
        // The stop-all flag is checked before the lock is taken. During Stations.run the main
        // thread may be holding the lock inside whileWaiting.
        if (m_camera.StopAll())
            return true;
        py::gil_scoped_acquire gil;
        if (m_pending || m_camera.HasTraceError())
            return true;
        // PyErr_CheckSignals runs Python's signal handlers only on the main thread. On a worker
        // thread it returns 0, which is why Stations.run checks signals on its waiting thread and
        // uses the stop-all flag.
        if (PyErr_CheckSignals() != 0) {
            // The default error_already_set constructor fetches the exception the handler just
            // set, usually KeyboardInterrupt.
            m_pending = py::error_already_set();
            return true;
        }
        return false;
    };
}

// A callback's or signal's exception takes precedence over a trace callback's. Either way both are
// taken, so none is left over for the next call to raise.
void Call::RaisePending() {
    // Both are taken, so that neither is left over for the camera's next call.
    std::optional<py::error_already_set> trace = m_camera.TakeTraceError();
    std::optional<py::error_already_set> pending;
    pending.swap(m_pending);
    if (pending)
        throw std::move(*pending);
    if (trace)
        throw std::move(*trace);
}

// The channels asked for: devices (str or os.PathLike, one or a list) and a
// Camera Link library's port (every port without cl_port).
zr::ScanRequest ScanRequestOf(const py::object& ports, const py::object& clLibrary,
                              const py::object& clPort, const py::object& exclude,
                              bool includeTtyS) {
    zr::ScanRequest request;
    if (!ports.is_none()) {
        // A single path is recognized before iteration is tried. str and bytes are iterable, so
        // "/dev/ttyUSB0" would otherwise become one device per character.
        if (py::isinstance<py::str>(ports) || py::isinstance<py::bytes>(ports) ||
            py::hasattr(ports, "__fspath__"))
            request.devices.push_back(PathOf(ports));
        else
            for (const py::handle port : ports)
                request.devices.push_back(PathOf(port));
    }
    // A cl_port without a cl_library would otherwise be dropped silently.
    if (!clPort.is_none() && clLibrary.is_none())
        throw std::invalid_argument("cl_port is a port of cl_library=..., which is not given");
    if (!clLibrary.is_none()) {
        // -1 asks for every port of the library. An explicit negative cl_port is refused below, so
        // -1 can only come from cl_port=None.
        const int index = clPort.is_none() ? -1 : clPort.cast<int>();
        if (!clPort.is_none() && index < 0)
            throw std::invalid_argument("cl_port counts from 0, not " + std::to_string(index));
        request.cameraLink.push_back({PathOf(clLibrary), index});
    }
    // A str is iterable too, and would give one pattern per character. Any other iterable of str
    // is accepted. A non-str item fails its cast.
    if (py::isinstance<py::str>(exclude))
        throw std::invalid_argument("exclude is a list of patterns, not one string");
    for (const py::handle pattern : exclude)
        request.exclude.push_back(pattern.cast<std::string>());
    request.includeTtyS = includeTtyS;
    return request;
}

py::object FieldObject(const zr::ScanField& field) {
    // The variant's alternatives map as follows: int to int, text to str through fsdecode (device
    // and library paths), a holder to {'program', 'pid'}, and any other alternative to None.
    if (const int* number = std::get_if<int>(&field))
        return py::int_(*number);
    if (const std::string* text = std::get_if<std::string>(&field))
        return TextOfPath(*text);
    if (const zr::DeviceHolder* holder = std::get_if<zr::DeviceHolder>(&field)) {
        py::dict holderDict;
        // An empty program name means the name is not known, and becomes None.
        holderDict["program"] =
            holder->name.empty() ? py::object(py::none()) : py::object(TextOfPath(holder->name));
        holderDict["pid"] = holder->pid;
        return holderDict;
    }
    return py::none();
}

py::list Scan(const py::object& ports, const py::object& clLibrary, const py::object& clPort,
              const py::object& exclude, bool includeTtyS, bool all) {
    // The request is built while the lock is held, because it reads Python objects. Only the scan
    // itself runs without the lock.
    const zr::ScanRequest request = ScanRequestOf(ports, clLibrary, clPort, exclude, includeTtyS);
    std::vector<zr::ScanRecord> records;
    {
        py::gil_scoped_release release;
        records = zr::ScanChannels(request);
    }
    py::list result;
    for (const zr::ScanRecord& record : records) {
        // ScanRecordShown decides which channels are listed. Per the scan docstring, all=True also
        // lists channels with no camera.
        if (!zr::ScanRecordShown(record, all))
            continue;
        py::dict entry;
        for (const auto& [key, field] : zr::ScanRecordFields(record))
            entry[py::str(key)] = FieldObject(field);
        result.append(entry);
    }
    return result;
}

py::dict Ports() {
    std::vector<zr::SerialPortEntry> serial;
    std::vector<zr::CameraLinkPort> boards;
    {
        // Both listings run without the interpreter lock, so other Python threads keep running
        // during device enumeration.
        py::gil_scoped_release release;
        serial = zr::ListSerialPorts();
        boards = zr::ListCameraLinkPorts(zr::SimulatedCameraLinkRequested());
    }
    py::list serialList;
    for (const zr::SerialPortEntry& port : serial) {
        py::list byId;
        for (const std::string& link : port.byId)
            byId.append(TextOfPath(link));
        py::dict entry;
        entry["device"] = TextOfPath(port.device);
        entry["by_id"] = byId;
        serialList.append(entry);
    }
    auto textOrNone = [](const std::string& text) {
        return text.empty() ? py::object(py::none()) : py::object(py::str(text));
    };
    py::list boardList;
    for (const zr::CameraLinkPort& port : boards) {
        py::dict entry;
        entry["library"] = TextOfPath(port.library);
        entry["width"] = port.width;
        // cl_port is None for a port that OtherWidth() reports. Otherwise it is the port's number,
        // as open(cl_library=..., cl_port=N) takes it.
        entry["cl_port"] =
            port.OtherWidth() ? py::object(py::none()) : py::object(py::int_(port.port));
        entry["maker"] = textOrNone(port.maker);
        entry["port_name"] = textOrNone(port.portName);
        boardList.append(entry);
    }
    py::dict result;
    result["serial"] = serialList;
    result["camera_link"] = boardList;
    return result;
}

// The search and the open both run without the interpreter lock. A ScanError (no camera, or two,
// with that serial number) or a CameraFailure reaches Python only after the lock is taken back.
std::unique_ptr<PyCamera> OpenBySerial(const std::string& serial) {
    std::unique_ptr<zrcam::ScriptCamera> camera;
    {
        py::gil_scoped_release release;
        // The empty request is what scan() with no arguments builds: every serial device and every
        // Camera Link port.
        const zr::ScanRecord found = zr::FindCameraBySerial(zr::ScanRequest{}, serial);
        // The camera is opened on the channel where it answered: the library and port index for
        // Camera Link, otherwise the device at the baud it answered at.
        if (found.channel.kind == zr::Channel::Kind::CameraLink)
            camera =
                zrcam::ScriptCamera::OpenLibrary(found.channel.library, found.channel.serialIndex);
        else
            camera = zrcam::ScriptCamera::OpenPort(found.channel.device, found.channel.baud);
    }
    return std::make_unique<PyCamera>(std::move(camera));
}

std::unique_ptr<PyCamera> Open(const py::object& port, int baud, const py::object& clLibrary,
                               const py::object& clPort, bool simulated, const py::object& serial) {
    // Counts the ways to reach a camera that were given. Example: open("/dev/ttyUSB0",
    // simulated=True) gives 2 and is refused below.
    int ways = (port.is_none() ? 0 : 1) + (clLibrary.is_none() ? 0 : 1) + (simulated ? 1 : 0);
    if (!serial.is_none()) {
        // serial=... does its own search, so any other way given at the same time is a
        // contradiction.
        if (ways != 0 || !clPort.is_none())
            throw std::invalid_argument("serial=... finds the camera's channel itself: give no "
                                        "port, cl_library=..., cl_port=... or simulated=True");
        return OpenBySerial(serial.cast<std::string>());
    }
    if (ways != 1)
        throw std::invalid_argument(
            "open needs exactly one of a port, cl_library=..., serial=... or simulated=True");
    if (!clPort.is_none() && clLibrary.is_none())
        throw std::invalid_argument("cl_port is a port of cl_library=..., which is not given");
    // open() defaults to port 0. scan() defaults to -1, meaning every port.
    const int serialIndex = clPort.is_none() ? 0 : clPort.cast<int>();
    if (serialIndex < 0)
        throw std::invalid_argument("cl_port counts from 0, not " + std::to_string(serialIndex));
    std::unique_ptr<zrcam::ScriptCamera> camera;
    // The path is encoded here, because os.fsencode needs the interpreter lock. The open runs
    // without it.
    std::string where = simulated ? std::string() : PathOf(port.is_none() ? clLibrary : port);
    {
        py::gil_scoped_release release;
        if (simulated)
            camera = zrcam::ScriptCamera::OpenSimulated();
        else if (!clLibrary.is_none())
            camera = zrcam::ScriptCamera::OpenLibrary(where, serialIndex);
        else
            camera = zrcam::ScriptCamera::OpenPort(where, baud);
    }
    return std::make_unique<PyCamera>(std::move(camera));
}

py::list Params() {
    py::list rows;
    for (int i = 0; i < PARAM_COUNT; ++i) {
        const CameraParamDef& def = g_ParamDefs[i];
        const zr::ParamDescriptor& descriptor = zr::DescriptorOf(i);
        py::dict labels;
        // Maps each value to its button caption, keyed by int: the captions that ValueFor accepts
        // for this row.
        for (const zr::ValueLabel& label : descriptor.labels)
            labels[py::int_(label.value)] = py::str(label.label.data(), label.label.size());
        py::dict row;
        row["index"] = i;
        row["key"] = zr::ParamKey(i);
        row["name"] = std::string(descriptor.name);
        row["min"] = CCameraParams::GetMin(i, true);
        row["max"] = CCameraParams::GetMax(i, true);
        row["default"] = CCameraParams::GetDefault(i, true);
        // "readable" marks the rows that read_all returns and camera[key] may read.
        // "written_by_write_all" marks the bulk rows that write_all and apply send.
        row["readable"] = (def.flags & PARAM_READABLE) != 0;
        row["written_by_write_all"] = (def.flags & PARAM_WRITE_ALL) != 0;
        row["labels"] = labels;
        const std::string unit(descriptor.Unit());
        // A row with no unit gets None, not an empty string.
        row["unit"] = unit.empty() ? py::object(py::none()) : py::object(py::str(unit));
        rows.append(row);
    }
    return rows;
}

py::dict Load(const py::object& path) {
    // LoadValues throws FileFailure when the file cannot be used. That becomes zrcam.FileError
    // carrying its path and reason.
    zr::ZrValues values = zrcam::LoadValues(PathOf(path));
    py::dict result;
    for (int i = 0; i < PARAM_COUNT; ++i)
        result[py::str(zr::ParamKey(i))] = values[static_cast<std::size_t>(i)];
    return result;
}

void Save(const py::object& path, const py::dict& values) {
    // Every row starts at its default, so a partial dict still produces a full file.
    zr::ZrValues file{};
    for (int i = 0; i < PARAM_COUNT; ++i)
        file[static_cast<std::size_t>(i)] = CCameraParams::GetDefault(i, true);
    for (const auto& [key, value] : values) {
        // Every key and value is checked before anything is saved, so a bad entry writes no file.
        // If a key and its row number both appear, the later one in the dict wins.
        int row = RowOf(key);
        file[static_cast<std::size_t>(row)] = ValueFor(row, value);
    }
    zrcam::SaveValues(PathOf(path), file);
}

// The Python exception that a C++ one raised from a call would be, by the
// module's translation; needs the interpreter lock.
py::object ExceptionObject(const std::exception_ptr& failure) {
    // Rethrowing through a cpp_function runs pybind11's call machinery, so the module's translator
    // turns the C++ exception into the Python exception a call would raise. Calling it from C++
    // then throws error_already_set.
    py::cpp_function raise([failure]() { std::rethrow_exception(failure); });
    try {
        raise();
    } catch (py::error_already_set& e) {
        // e.value() is the exception instance. The borrow keeps it alive after `e` is gone.
        return py::reinterpret_borrow<py::object>(e.value());
    }
    return py::none();
}

py::object TextOrNone(const std::string& text) {
    return text.empty() ? py::object(py::none()) : py::object(py::str(text));
}

// A stations file's mistake as zrcam.FileError: the file, and "line N: ..."
// as its reason.
zrcam::FileFailure StationsFileFailure(const zr::StationsFileError& e, const std::string& path) {
    return zrcam::FileFailure(e.what(), path,
                              e.Line() > 0 ? "line " + std::to_string(e.Line()) + ": " + e.Text()
                                           : e.Text());
}

// The stations of a stations file, each run from a thread of its own.
class PyStations {
public:
    // The file is read and checked while the lock is held, so a FileError comes straight from
    // Stations(path).
    explicit PyStations(const py::object& path) : m_path(PathOf(path)) {
        try {
            m_file = zr::LoadStationsFile(m_path);
        } catch (const zr::StationsFileError& e) {
            throw StationsFileFailure(e, m_path);
        }
    }

    const zr::StationsFile& File() const { return m_file; }
    const std::string& Path() const { return m_path; }

    const zr::Station& Get(const std::string& name) const {
        const zr::Station* station = m_file.Find(name);
        // A missing station raises KeyError, as a mapping would.
        if (!station)
            throw py::key_error("no station " + name + " in " + m_path);
        return *station;
    }

    py::dict Run(const py::object& fn, const py::object& jobsGiven, bool writes) {
        zr::TurnOptions options;
        if (!jobsGiven.is_none()) {
            // jobs=None leaves TurnOptions' own default. Per the run docstring, that runs all
            // stations at once. 0 or less is refused.
            const int n = jobsGiven.cast<int>();
            if (n < 1)
                throw std::invalid_argument("jobs is 1 or more, not " + std::to_string(n));
            options.jobs = static_cast<std::size_t>(n);
        }
        // The plan zrctl checks: nothing starts when it could mix cameras up.
        std::vector<zr::Station> stations;
        std::vector<std::string> turns;
        {
            // Planning needs no Python objects. A StationsFileError thrown inside the release
            // scope is converted after the lock is retaken as the scope unwinds.
            py::gil_scoped_release release;
            zr::StationPlanRequest request;
            request.command = "Stations.run";
            request.writes = writes;
            try {
                stations = zr::PlanStations(m_file, request);
            } catch (const zr::StationsFileError& e) {
                throw StationsFileFailure(e, m_path);
            }
            // The keys by which RunInTurns orders the stations. Per the run docstring, stations on
            // ports of one Camera Link library take turns.
            turns = zr::StationTurnKeys(stations);
        }
        // Each worker writes only outcomes[i] for its own station, and only while holding the
        // interpreter lock.
        std::vector<Outcome> outcomes(stations.size());
        std::atomic<bool> stop{false};
        // Ctrl+C reaches the main thread only: it stops every station after
        // its exchange in progress, starts no other, and is raised here.
        std::optional<py::error_already_set> interrupted;
        // Read by RunInTurns, and by every station camera through SetStopAll.
        options.stop = [&stop] { return stop.load(); };
        // Runs on the thread that waits in RunInTurns. That is where PyErr_CheckSignals can see
        // Ctrl+C. Only the first interruption is kept. It also sets the stop flag for every
        // camera.
        options.whileWaiting = [&] {
            py::gil_scoped_acquire gil;
            if (!interrupted && PyErr_CheckSignals() != 0) {
                interrupted.emplace();
                stop = true;
            }
        };
        {
            py::gil_scoped_release release;
            // Released so that the workers can take the lock for fn. RunInTurns returns only when
            // no station is running any more.
            zr::RunInTurns(
                turns,
                [&](std::size_t i) { RunStation(stations[i], fn, writes, outcomes[i], stop); },
                options);
        }
        // Raised only after all workers are done, so no thread still uses `outcomes`, `stop` or
        // `fn`.
        if (interrupted)
            throw std::move(*interrupted);
        py::dict results;
        // Calling the StationResult namedtuple type builds one result for each station, in plan
        // order.
        py::object result = py::reinterpret_borrow<py::object>(g_stationResult);
        for (std::size_t i = 0; i < stations.size(); ++i)
            results[py::str(stations[i].name)] =
                result(outcomes[i].serial, outcomes[i].value, outcomes[i].error);
        return results;
    }

private:
    struct Outcome {
        // Each field starts as None, and stays None for whatever the station never reached.
        py::object serial = py::none();
        py::object value = py::none();
        py::object error = py::none();
    };

    // On a worker thread, without the interpreter lock: opens the station's
    // camera and reads its serial number; fn only sees the right camera,
    // read-only unless the run writes.
    static void RunStation(const zr::Station& station, const py::object& fn, bool writes,
                           Outcome& outcome, const std::atomic<bool>& stop) {
        // Everything up to the lock acquisition below runs without the interpreter lock: the open,
        // and the Info exchange.
        std::unique_ptr<zrcam::ScriptCamera> camera;
        std::exception_ptr failure;
        std::string serial;
        try {
            camera = station.clLibrary.empty()
                         ? zrcam::ScriptCamera::OpenPort(station.port, station.baud)
                         : zrcam::ScriptCamera::OpenLibrary(station.clLibrary, station.clPort);
            // Set before the first exchange, so even fn's first write is refused before any byte
            // is sent.
            if (!writes)
                camera->SetReadOnly("Stations.run(writes=False) hands out a read-only camera");
            // Of the identification fields, only the one named "serial" is kept. It stays empty if
            // the camera gives none.
            for (const auto& [field, text] : camera->Info())
                if (field == "serial")
                    serial = text;
            // A station without a serial number accepts any camera. Otherwise a mismatch becomes
            // this station's CameraFailure, with code 0 and no text, and fn is not called.
            if (!station.serial.empty() && serial != station.serial)
                throw zrcam::CameraFailure("the camera of station " + station.name +
                                               " has serial number " + serial + ", not " +
                                               station.serial + "; nothing was done with it",
                                           0, std::string());
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            camera.reset(); // closed before the lock is taken
        py::gil_scoped_acquire gil;
        // Set even on failure. A serial-number mismatch therefore still reports the serial number
        // that was read.
        outcome.serial = TextOrNone(serial);
        if (failure) {
            // The C++ failure becomes the same Python exception a direct call would raise, for
            // example CameraError or OtherCameraError.
            outcome.error = ExceptionObject(failure);
            return;
        }
        // PyCamera installs the wire observer and is given the shared stop flag, so Ctrl+C on the
        // main thread ends this camera's exchanges.
        auto owned = std::make_unique<PyCamera>(std::move(camera));
        owned->SetStopAll(&stop);
        // Ownership passes to the Python object, so fn may keep the camera. The close call below
        // still closes its channel.
        py::object pyCamera = py::cast(std::move(owned));
        try {
            outcome.value = fn(py::cast(station), pyCamera);
        } catch (py::error_already_set& e) {
            // Only Python exceptions are expected from fn. The exception instance is stored as the
            // station's error, and the other stations go on.
            outcome.error = py::reinterpret_borrow<py::object>(e.value());
        }
        try {
            // Goes through Camera.close, so Close takes the PyCamera path (Run, stop checks). A
            // close error is recorded only when fn raised nothing, so fn's own exception is kept.
            pyCamera.attr("close")();
        } catch (py::error_already_set& e) {
            if (outcome.error.is_none())
                outcome.error = py::reinterpret_borrow<py::object>(e.value());
        }
    }

    // The path as os.fsencode gave it, used in messages and for resolving the file.
    std::string m_path;
    zr::StationsFile m_file;
};

} // namespace

PYBIND11_MODULE(zrcam, m) {
    m.doc() =
        "The ZR-VT300DLC camera for line scripts: read, write, verify and reset its settings.";
    m.attr("__version__") = ZR_VERSION;

    // Error is the base class for every std::runtime_error that the translator below does not map
    // more closely.
    py::object error = py::exception<std::runtime_error>(m, "Error");
    g_error = error.ptr();
    error.attr("__doc__") =
        "What zrcam raises for a camera or a file that failed, and for a camera call made from a "
        "callback of that camera's own operation (the camera is busy with it).";
    // CameraError derives from Error. OtherCameraError derives from CameraError, so `except
    // CameraError` catches both.
    py::object cameraError = py::exception<zrcam::CameraFailure>(m, "CameraError", error.ptr());
    cameraError.attr("__doc__") =
        "The camera or the channel to it failed. code: the status code (int); text: its text, "
        "\"ERROR - ...\"; str() also says what was being done. A device that went away (code 11) "
        "is refused at once, nothing sent, until reopen() opens it again.";
    py::object otherCameraError =
        py::exception<zrcam::OtherCameraFailure>(m, "OtherCameraError", cameraError.ptr());
    otherCameraError.attr("__doc__") =
        "The camera that answers on the channel is not the one read before. old, new: the two "
        "serial numbers (str). Nothing was written to it, and it is the camera from now on: the "
        "next call goes to it. code is 0 and text empty (nothing failed on the line).";
    // release() keeps a reference for the life of the process, so the raw pointers stay valid in
    // the translator.
    g_otherCameraError = otherCameraError.release().ptr();
    g_cameraError = cameraError.release().ptr();
    py::object fileError = py::exception<zrcam::FileFailure>(m, "FileError", error.ptr());
    fileError.attr("__doc__") =
        "A .zr file that cannot be read, written or used. path: the file (str, as os.fsdecode "
        "gives it); reason: what is wrong with it (str).";
    g_fileError = fileError.release().ptr();
    // Built with type() because it has two bases, KeyError and ValueError. Either except clause
    // catches it.
    py::module_ builtins = py::module_::import("builtins");
    py::dict unknownKeyBody;
    unknownKeyBody["__module__"] = "zrcam";
    unknownKeyBody["__doc__"] =
        "A key that names no parameter row: a KeyError, as for a mapping, and a ValueError.";
    // The message as it is, not quoted as KeyError quotes its key.
    unknownKeyBody["__str__"] = builtins.attr("BaseException").attr("__str__");
    py::object unknownKeyError = builtins.attr("type")(
        "UnknownKeyError", py::make_tuple(builtins.attr("KeyError"), builtins.attr("ValueError")),
        unknownKeyBody);
    m.attr("UnknownKeyError") = unknownKeyError;
    g_unknownKeyError = unknownKeyError.release().ptr();
    // pybind11 tries this translator before the ones py::exception registered above. Types not
    // caught here pass on to those: std::invalid_argument becomes ValueError, and any other
    // std::runtime_error becomes zrcam.Error.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p)
                std::rethrow_exception(p);
        } catch (const zrcam::OtherCameraFailure& e) {
            // This handler has to stay ahead of CameraFailure's. OtherCameraFailure derives from
            // CameraFailure, so the other order would raise plain CameraError without old and new.
            py::object instance =
                py::reinterpret_borrow<py::object>(g_otherCameraError)(MessageText(e.what()));
            instance.attr("code") = e.Code();
            instance.attr("text") = e.Text();
            instance.attr("old") = e.Before();
            instance.attr("new") = e.Now();
            // The instance is set directly, so the attributes assigned above go with it.
            PyErr_SetObject(g_otherCameraError, instance.ptr());
        } catch (const zrcam::CameraFailure& e) {
            py::object instance =
                py::reinterpret_borrow<py::object>(g_cameraError)(MessageText(e.what()));
            instance.attr("code") = e.Code();
            instance.attr("text") = e.Text();
            PyErr_SetObject(g_cameraError, instance.ptr());
        } catch (const zrcam::FileFailure& e) {
            py::object instance =
                py::reinterpret_borrow<py::object>(g_fileError)(MessageText(e.what()));
            // The path comes back through os.fsdecode, and the reason through surrogateescape, so
            // bytes that are not valid text still arrive.
            instance.attr("path") = TextOfPath(e.Path());
            instance.attr("reason") = MessageText(e.Reason());
            PyErr_SetObject(g_fileError, instance.ptr());
        } catch (const zrcam::UnknownKey& e) {
            // Caught before pybind11's std::invalid_argument mapping, which would otherwise make
            // UnknownKey a plain ValueError.
            PyErr_SetString(g_unknownKeyError, e.what());
        } catch (const zrcam::CameraBusy& e) {
            PyErr_SetString(g_error, e.what());
        } catch (const zrcam::ReadOnlyCamera& e) {
            PyErr_SetString(g_error, e.what());
        } catch (const zr::ScanError& e) { // no camera, or two, with the serial number asked for
            // Covers open(serial=...) when no camera, or two cameras, have that serial number.
            PyErr_SetObject(g_error, MessageText(e.what()).ptr());
        } catch (const zrcam::Stopped&) {
            // Only a callback or a signal stops an operation, and their own
            // exception is raised instead; this is the fallback.
            PyErr_SetString(PyExc_KeyboardInterrupt, "stopped");
        }
    });

    // Python owns each Camera. Its PyCamera destructor tears the ScriptCamera down without the
    // interpreter lock.
    py::class_<PyCamera>(m, "Camera",
                         "An open camera; zrcam.open() makes one. After a failed exchange (a "
                         "time-out, a pulled cable) the next call that writes (setting a key, "
                         "write_all, factory_reset) first reads the serial number and nothing "
                         "else: OtherCameraError, and nothing written, when another camera "
                         "answers. A device that went away raises CameraError with code 11 "
                         "until reopen().")
        .def(
            "__enter__", [](PyCamera& self) -> PyCamera& { return self; },
            py::return_value_policy::reference)
        .def("__exit__", [](PyCamera& self, py::args) { self.Close(); })
        .def("close", &PyCamera::Close, "Closes the channel (also at the end of a with block).")
        .def_property_readonly("closed", [](PyCamera& self) { return !self.Camera().IsOpen(); })
        .def_property_readonly(
            "port", [](PyCamera& self) { return TextOfPath(self.Camera().Where()); },
            "The serial device or Camera Link library the camera is reached through.")
        .def_property_readonly(
            "status", [](PyCamera& self) { return self.Camera().Status(); },
            "This camera's last status code (0: no failure yet), as the last finished exchange "
            "left it; never waits for an operation in progress.")
        .def(
            "info",
            [](PyCamera& self) {
                // Run turns the fields, read without the interpreter lock, into a dict only after
                // the lock is held again.
                return InfoDict(
                    self.Run([&](const auto& stop) { return self.Camera().Info(stop); }));
            },
            "The camera's identification: {'vendor', 'model', 'serial', 'version'}.")
        .def(
            "reopen",
            [](PyCamera& self) {
                // OtherCameraError escapes here. ScriptCamera has by then made the new camera the
                // known one, which is why a second reopen() succeeds.
                return InfoDict(
                    self.Run([&](const auto& stop) { return self.Camera().Reopen(stop); }));
            },
            "Closes the channel, opens the same one again and returns info(): after the device "
            "went away (a USB adapter plugged in again is found through its /dev/serial/by-id "
            "link, even under another ttyUSB name), or after a camera was swapped. Raises "
            "OtherCameraError when the camera that answers is not the one read before; it is "
            "the known camera then, so a second reopen() returns its info(). When the channel "
            "does not open, CameraError, and the camera stays closed until a reopen() opens it.")
        .def("__getitem__",
             [](PyCamera& self, const py::object& key) {
                 // The key is resolved while the lock is held, before Run. An unknown key
                 // therefore raises without any exchange.
                 int row = RowOf(key);
                 return self.Run([&](const auto& stop) { return self.Camera().Read(row, stop); });
             })
        .def("__setitem__",
             [](PyCamera& self, const py::object& key, const py::object& value) {
                 int row = RowOf(key);
                 // The value is checked for its caption and 32-bit range before any byte is sent.
                 // The row's range is checked by Write.
                 int v = ValueFor(row, value);
                 self.Run([&](const auto& stop) {
                     self.Camera().Write(row, v, stop);
                     return 0;
                 });
             })
        .def(
            "read_all",
            [](PyCamera& self, py::object progress) {
                // Wrapped in ValuesDict, the result keeps the row order of ReadAll.
                return ValuesDict(self.Run(progress, [&](const auto& p, const auto& s) {
                    return self.Camera().ReadAll(p, s);
                }));
            },
            py::arg("progress") = py::none(),
            "Every readable setting, {key: value}. progress(done, total, key) is called before "
            "each row.")
        .def(
            "verify",
            [](PyCamera& self, const py::object& path, py::object progress) {
                // Encoded before Run, because os.fsencode needs the interpreter lock.
                std::string file = PathOf(path);
                return DifferencesDict(self.Run(progress, [&](const auto& p, const auto& s) {
                    return self.Camera().Verify(file, p, s);
                }));
            },
            py::arg("path"), py::arg("progress") = py::none(),
            "Compares the camera with a .zr file: {} when equal, else {key: (camera, file)}.")
        .def(
            "write_all",
            [](PyCamera& self, const py::object& path, bool verify, py::object progress,
               bool force) -> py::object {
                std::string file = PathOf(path);
                auto differences = self.Run(progress, [&](const auto& p, const auto& s) {
                    return self.Camera().WriteAll(file, verify, force, p, s);
                });
                // Without verify nothing was read back, so the result is None rather than an empty
                // dict, which would mean everything took.
                if (!verify)
                    return py::none();
                return DifferencesDict(differences);
            },
            py::arg("path"), py::arg("verify") = false, py::arg("progress") = py::none(),
            py::kw_only(), py::arg("force") = false,
            "Writes a .zr file to the camera. With verify=True the rows are read back and those "
            "that did not "
            "take are returned, {key: (camera, file)}; {} when all took. A file with a value "
            "outside its row's range raises FileError before anything is sent; force=True sends "
            "it as it is.")
        .def(
            "apply",
            [](PyCamera& self, const py::object& golden, const py::object& settings, bool check) {
                std::optional<std::string> file;
                // golden=None gives no file at all. ScriptCamera's Apply decides what it then
                // holds the camera to.
                if (!golden.is_none())
                    file = PathOf(golden);
                std::vector<std::pair<int, int>> pairs;
                // settings must be a dict. Every key and value is checked before Run, so a bad
                // entry sends nothing.
                if (!settings.is_none())
                    for (const auto& [key, value] : settings.cast<py::dict>()) {
                        const int row = RowOf(key);
                        pairs.emplace_back(row, ValueFor(row, value));
                    }
                return ApplyDict(self.Run([&](const auto& stop) {
                    return self.Camera().Apply(file, pairs, check, stop);
                }));
            },
            py::arg("golden") = py::none(), py::arg("settings") = py::none(),
            py::arg("check") = false,
            "Holds the camera at a .zr file's bulk-write settings, settings={key: value} "
            "overriding them: writes only the rows that differ and reads them back (check=True "
            "writes nothing). Returns {'identity', 'differing': [{'key', 'file', 'camera'}], "
            "'written': [{'key', 'sent', 'camera'}], 'not_taken': [key]}.")
        .def(
            "factory_reset",
            [](PyCamera& self, const py::object& backup, py::object progress) {
                // With backup=None no backup file is written before the reset.
                std::optional<std::string> file;
                if (!backup.is_none())
                    file = PathOf(backup);
                return ValuesDict(self.Run(progress, [&](const auto& p, const auto& s) {
                    return self.Camera().FactoryReset(file, p, s);
                }));
            },
            py::arg("backup") = py::none(), py::arg("progress") = py::none(),
            "Restores the factory settings and returns them. With backup=PATH every setting is "
            "first saved "
            "there, and nothing is reset when that fails.")
        .def_property(
            "on_trace", &PyCamera::OnTrace, &PyCamera::SetOnTrace,
            "Called with (direction, data, when) for every transfer: 'tx' to the camera or 'rx' "
            "from it, the bytes, and a datetime.")
        .def("__repr__", [](PyCamera& self) {
            // Where() may include path bytes that are not valid text. MessageText keeps the repr
            // printable.
            return MessageText("<zrcam.Camera " + self.Camera().Where() +
                               (self.Camera().IsOpen() ? "" : " (closed)") + ">");
        });

    // StationResult is a namedtuple, so a result unpacks as (serial, value, error) and also has
    // named fields.
    py::object namedTuple = py::module_::import("collections").attr("namedtuple");
    py::object stationResult =
        namedTuple("StationResult", py::make_tuple("serial", "value", "error"));
    stationResult.attr("__module__") = "zrcam";
    stationResult.attr("__doc__") =
        "What Stations.run did on one station: serial, the serial number its camera answered "
        "with (None when none was read); value, what fn returned (None when it was not called "
        "or raised); error, the exception raised by opening the camera, by a serial number "
        "other than the station's, or by fn (None when there was none).";
    m.attr("StationResult") = stationResult;
    // Kept for PyStations::Run, which builds the results from it.
    g_stationResult = stationResult.release().ptr();

    // Every property is read-only. Empty texts in the station appear as None.
    py::class_<zr::Station>(m, "Station",
                            "One station of a stations file, as Stations.run hands it to fn.")
        .def_property_readonly("name", [](const zr::Station& s) { return s.name; })
        .def_property_readonly("port", [](const zr::Station& s) { return TextOrNone(s.port); })
        .def_property_readonly("baud", [](const zr::Station& s) { return s.baud; })
        .def_property_readonly("cl_library",
                               [](const zr::Station& s) { return TextOrNone(s.clLibrary); })
        .def_property_readonly("cl_port", [](const zr::Station& s) { return s.clPort; })
        .def_property_readonly("serial", [](const zr::Station& s) { return TextOrNone(s.serial); })
        .def_property_readonly(
            "golden", [](const zr::Station& s) { return TextOrNone(s.golden); },
            "The station's .zr file, taken from the stations file's folder; None when it has none.")
        .def("__repr__",
             [](const zr::Station& s) { return MessageText("<zrcam.Station " + s.name + ">"); });

    // Construction reads and checks the whole file. run() then plans again before starting any
    // station.
    py::class_<PyStations>(m, "Stations",
                           "The stations of a stations file ([NAME] sections with port, baud, "
                           "cl-lib, cl-port, serial, golden), as zrctl --stations reads it. "
                           "FileError names the file and the line of a mistake.")
        .def(py::init<const py::object&>(), py::arg("path"))
        .def_property_readonly(
            "names",
            [](const PyStations& self) {
                // Names in the file's order. __getitem__ looks a station up by name.
                py::list names;
                for (const zr::Station& s : self.File().stations)
                    names.append(s.name);
                return names;
            },
            "The stations' names, in the file's order.")
        .def("__len__", [](const PyStations& self) { return self.File().stations.size(); })
        .def(
            "__getitem__",
            [](const PyStations& self, const std::string& name) { return self.Get(name); },
            py::arg("name"))
        .def("run", &PyStations::Run, py::arg("fn"), py::arg("jobs") = py::none(),
             py::arg("writes") = true,
             "Checks the plan first, as zrctl --stations does: two stations on one device or "
             "Camera Link port, one serial number twice, a golden file that cannot be used, and "
             "with writes=True a port without serial that is no serial/by-id name raise "
             "FileError naming the line before any station starts. With writes=False such names "
             "are allowed and fn gets a read-only camera (a write raises Error before a byte is "
             "sent). "
             "Calls fn(station, camera) for every station, each in a thread of its own (at most "
             "jobs at once; None: all), the camera open on the station's channel and closed "
             "afterwards. The stations on ports of one Camera Link library run one after "
             "another. Before fn, the camera's serial number is read; another than the "
             "station's serial is that station's error and fn is not called. Returns {name: "
             "StationResult(serial, value, error)}; an exception in one station is that "
             "station's error and the others go on. Ctrl+C stops every station after its exchange "
             "in progress, starts no other, and is raised from run.");

    // The port is positional and defaults to None. The other ways of opening are keyword-only, so
    // open() can tell them apart.
    m.def("open", &Open, py::arg("port") = py::none(), py::arg("baud") = 9600, py::kw_only(),
          py::arg("cl_library") = py::none(), py::arg("cl_port") = py::none(),
          py::arg("simulated") = false, py::arg("serial") = py::none(),
          "Opens a camera on a serial port (baud 9600 or 115200), through a Camera Link serial "
          "library (cl_library=PATH, or a file name looked for in the libraries' folders first; "
          "cl_port=N for the board's serial port N, 0 by default), the one with serial number "
          "serial=... wherever scan() finds it (at the baud it answered at; none or two: "
          "zrcam.Error), or a simulated one (simulated=True). Use it in a with block.");
    m.def("ports", &Ports,
          "The serial devices present and the Camera Link boards' serial ports, none opened: "
          "{'serial': [{'device', 'by_id'}], 'camera_link': [{'library', 'width', 'cl_port', "
          "'maker', 'port_name'}]}.");
    // exclude defaults to an empty tuple, so ScanRequestOf can iterate it without a None check.
    m.def("scan", &Scan, py::arg("ports") = py::none(), py::kw_only(),
          py::arg("cl_library") = py::none(), py::arg("cl_port") = py::none(),
          py::arg("exclude") = py::tuple(), py::arg("include_ttys") = false, py::arg("all") = false,
          "Which camera answers on each channel: every serial device and Camera Link port, or "
          "only the ports given (a path or a list) and cl_library's port cl_port (every port "
          "without it). Never opened: the console, a device another process has open or "
          "locked, one matching a pattern of exclude (globs on its path, name or by-id link), "
          "a ttyS device unless given or include_ttys=True. Opening a ttyUSB or ttyACM device "
          "pulses its DTR line, which resets some controllers. A list of {'channel', "
          "'device', 'library', 'cl_port', 'baud', 'vendor', 'model', 'serial', 'version', "
          "'in_use_by' ({'program', 'pid'} or None), 'status' ('camera', 'no camera', 'not a "
          "camera', 'in use')}: the cameras, and with all=True every channel asked.");
    // The docstring includes the actual row count, PARAM_COUNT.
    const std::string loadHelp =
        "A .zr file's " + std::to_string(PARAM_COUNT) + " values, {key: value}.";
    m.def("load", &Load, py::arg("path"), loadHelp.c_str());
    // Rows the dict leaves out are written with their defaults. Save fills them in before calling
    // SaveValues.
    m.def("save", &Save, py::arg("path"), py::arg("values"),
          "Saves {key: value} as a .zr file, atomically; rows not given keep their defaults.");
    // The values returned by load() and read_all() use the same keys as the rows listed here.
    m.def("params", &Params,
          "The parameter rows: key, name, range, default and the panel's labels.");
}
