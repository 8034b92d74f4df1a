# The zrcam module against the simulated camera: in process (simulated=True),
# as a zrsim process on a pseudo-terminal, and through the simulated Camera
# Link library.
import json
import os
import signal
import subprocess
import threading
import time
import types
from concurrent.futures import ThreadPoolExecutor

import pytest

import zrcam

HEADER = b"\x17ZR-Q40 Data Version1.00"


@pytest.fixture
def cam():
    with zrcam.open(simulated=True) as camera:
        yield camera


def sent_bytes(camera):
    """Starts recording what goes to the camera; gives the list."""
    sent = []
    camera.on_trace = lambda direction, data, when: sent.append(data) if direction == "tx" else None
    return sent


# --- the parameter table and .zr files ---------------------------------------

def test_params_give_keys_ranges_defaults_and_labels():
    rows = zrcam.params()
    assert [row["index"] for row in rows] == list(range(43))
    assert len({row["key"] for row in rows}) == 43
    by_key = {row["key"]: row for row in rows}
    for key, low, high, default in [("black_level", 0, 255, 128), ("variable_shutter", 0, 65535, 2044),
                                    ("v_start", 1, 1024, 1), ("h_width", 1, 1280, 1280)]:
        assert (by_key[key]["min"], by_key[key]["max"], by_key[key]["default"]) == (low, high, default), key
    assert by_key["trigger_mode"]["labels"][1] == {"value": 1, "label": "FIXED"}
    assert by_key["black_level"]["unit"] == "1/1023" and by_key["v_start"]["unit"] is None
    assert not by_key["reserved"]["readable"]
    assert by_key["adjust_gain"]["readable"] and not by_key["adjust_gain"]["write_all"]
    assert by_key["analog_gain"]["description"] != by_key["digital_gain"]["description"]
    # One schema: zrctl --json params gives the same rows, keys and values.
    zrctl = subprocess.run([os.environ["ZRCTL"], "--json", "params"], capture_output=True,
                           text=True, check=True)
    assert json.loads(zrctl.stdout) == rows


@pytest.mark.parametrize("key, value, choices", [
    ("flip", "DIAG", "; one of OFF, H, V, HV"),
    ("black_level", "dark", "; it takes a number"),
])
def test_a_caption_that_names_no_value_lists_the_choices(zrsim, key, value, choices):
    message = f'{key}: no value is called "{value}"{choices}'
    with zrcam.open(zrsim()) as camera, pytest.raises(ValueError) as raised:
        camera[key] = value
    assert str(raised.value) == message
    if choices.startswith("; one of"):  # zrctl says it from the same routine
        run = subprocess.run([os.environ["ZRCTL"], "--sim", "set", f"{key}={value}"],
                             capture_output=True, text=True)
        assert (run.returncode, run.stderr) == (2, f"zrctl: {message}\n")


def test_save_and_load_a_settings_file(tmp_path):
    path = tmp_path / "golden.zr"
    zrcam.save(path, {"black_level": 64, "trigger_mode": "FIXED", "v_width": 512})
    data = path.read_bytes()
    assert len(data) == 196 and data.startswith(HEADER)
    values = zrcam.load(str(path))
    assert list(values) == [row["key"] for row in zrcam.params()]
    assert (values["black_level"], values["trigger_mode"], values["v_width"]) == (64, 1, 512)
    # Rows not given keep their defaults.
    assert (values["variable_shutter"], values["h_width"], values["reserved"]) == (2044, 1280, 0)
    # Any mapping, such as a read-only view of load()'s values; not a list of pairs.
    zrcam.save(path, types.MappingProxyType({**values, "black_level": 65}))
    assert zrcam.load(path)["black_level"] == 65
    with pytest.raises(TypeError, match="a mapping"):
        zrcam.save(path, [("black_level", 1)])


@pytest.mark.parametrize("content, message", [
    (None, "cannot read"),
    (b"", "is empty"),
    (b"\x17ZR-Q40 Data Version9.99" + bytes(172), "ZR-VT300DLC"),
    (HEADER + bytes(100), "Unexpected file format."),
])
def test_unusable_files_raise_file_error(tmp_path, content, message):
    path = tmp_path / "bad.zr"
    if content is not None:
        path.write_bytes(content)
    with pytest.raises(zrcam.FileError, match=message):
        zrcam.load(path)


@pytest.mark.parametrize("values, error", [
    ({"no_such_key": 1}, ValueError),
    ({"black_level": 2 ** 40}, ValueError),
    ({"trigger_mode": "SLOW"}, ValueError),
    ({"black_level": 1.5}, TypeError),
    ({"black_level": True}, TypeError),
    ({"trigger_mode": "\udcff"}, ValueError),
    ({2 ** 70: 1}, zrcam.UnknownKeyError),
])
def test_save_refuses_bad_values_and_writes_nothing(tmp_path, values, error):
    path = tmp_path / "x.zr"
    with pytest.raises(error):
        zrcam.save(path, values)
    assert not path.exists()


def test_save_into_a_missing_folder_is_a_file_error(tmp_path):
    with pytest.raises(zrcam.FileError):
        zrcam.save(tmp_path / "missing" / "x.zr", {})


def test_a_file_error_names_the_path_and_the_reason(tmp_path):
    missing = os.fsdecode(bytes(tmp_path) + b"/missing\xff.zr")  # as os.listdir gives it
    with pytest.raises(zrcam.FileError) as caught:
        zrcam.load(missing)
    assert caught.value.path == missing
    assert caught.value.reason == "No such file or directory"
    assert caught.value.path in str(caught.value)
    assert "code:" in zrcam.CameraError.__doc__ and "text:" in zrcam.CameraError.__doc__
    assert "path:" in zrcam.FileError.__doc__ and "reason:" in zrcam.FileError.__doc__


def test_paths_that_are_not_valid_text_reach_the_file(cam, tmp_path):
    name = os.fsdecode(b"golden\xff.zr")
    path = os.path.join(str(tmp_path), name)
    zrcam.save(path, {"black_level": 70})
    assert os.listdir(tmp_path) == [name]
    assert zrcam.load(path)["black_level"] == 70
    assert zrcam.load(os.fsencode(path))["black_level"] == 70
    assert cam.write_all(path, verify=True) == {}
    assert cam.verify(path) == {}
    backup = os.path.join(str(tmp_path), os.fsdecode(b"before\xfe.zr"))
    cam.factory_reset(backup=backup)
    assert zrcam.load(backup)["black_level"] == 70


@pytest.mark.parametrize("take_key", [
    lambda cam, tmp_path: cam["nope"],
    lambda cam, tmp_path: cam.__setitem__("nope", 1),
    lambda cam, tmp_path: cam[43],
    lambda cam, tmp_path: cam[2 ** 70],
    lambda cam, tmp_path: cam["\udcff"],
    lambda cam, tmp_path: zrcam.save(tmp_path / "x.zr", {"nope": 1}),
], ids=["get", "set", "row 43", "row 2**70", "surrogate", "save"])
def test_an_unknown_key_is_a_key_error_and_a_value_error(cam, tmp_path, take_key):
    with pytest.raises(zrcam.UnknownKeyError) as caught:
        take_key(cam, tmp_path)
    assert isinstance(caught.value, KeyError) and isinstance(caught.value, ValueError)
    assert not str(caught.value).startswith("'")  # the message, not a quoted key


# --- one camera ---------------------------------------------------------------

def test_read_write_and_info(cam):
    info = cam.info()
    assert list(info.items()) == [("vendor", "MORVALE"), ("model", "ZR-VT300DLC"), ("serial", "1234567"),
                                  ("version", "1.0.0.0")]
    assert cam["black_level"] == 128
    cam["black_level"] = 64
    assert cam["black_level"] == 64 and cam[8] == 64
    cam["trigger_mode"] = "fixed"
    assert cam["trigger_mode"] == 1
    assert cam.status == 0


@pytest.mark.parametrize("key, value, error", [
    ("black_level", 256, ValueError),
    ("black_level", -1, ValueError),
    ("v_start", 0, ValueError),
    ("no_such_key", 1, ValueError),
    (43, 0, ValueError),
    ("reserved", 0, ValueError),
    ("trigger_mode", "SLOW", ValueError),
    ("black_level", 1.5, TypeError),
    ("black_level", True, TypeError),
    ("flip", False, TypeError),
    ("black_level", 2 ** 70, ValueError),
    ("trigger_mode", "\udcff", ValueError),
    (2 ** 70, 0, ValueError),
])
def test_refused_writes_send_nothing(cam, key, value, error):
    sent = sent_bytes(cam)
    with pytest.raises(error):
        cam[key] = value
    assert sent == []


def test_rows_that_cannot_be_read_are_refused(cam):
    with pytest.raises(ValueError):
        cam["reserved"]
    with pytest.raises(ValueError):
        cam["no_such_key"]


def test_read_all_reports_progress_row_by_row(cam):
    steps = []
    values = cam.read_all(progress=lambda done, total, key: steps.append((done, total, key)))
    assert len(values) == 42 and "reserved" not in values
    assert values["v_width"] == 1024 and values["variable_shutter"] == 2044
    assert steps == [(n + 1, 42, key) for n, key in enumerate(values)]


def test_a_callback_exception_ends_the_operation_and_is_raised(cam):
    calls = []

    def progress(done, total, key):
        calls.append(key)
        raise RuntimeError("enough")

    with pytest.raises(RuntimeError, match="enough"):
        cam.read_all(progress=progress)
    assert calls == ["trigger_mode"]  # no further row was read

    def trace(direction, data, when):
        raise KeyError("trace")

    cam.on_trace = trace
    with pytest.raises(KeyError):
        cam["black_level"]
    cam.on_trace = None
    assert cam["black_level"] == 128


def test_trace_sees_every_transfer(cam):
    seen = []
    cam.on_trace = lambda direction, data, when: seen.append((direction, data, when))
    cam["black_level"]
    assert [(d, data) for d, data, _ in seen[:3]] == [
        ("tx", b"\x05"), ("rx", b"\x06"), ("tx", b"\x0201FF8117000000\x031C")]
    assert seen[-1][:2] == ("tx", b"\x06")  # the host's ACK of the reply
    assert all(seen[i][2] <= seen[i + 1][2] for i in range(len(seen) - 1))


def test_verify_and_write_all(cam, tmp_path):
    golden = tmp_path / "golden.zr"
    zrcam.save(golden, {"black_level": 100, "flip": 1, "adjust_gain": 40})
    # adjust_gain is not part of a bulk write, so not compared either.
    assert cam.verify(golden) == {"black_level": (128, 100), "flip": (0, 1)}
    assert cam.write_all(golden, verify=True) == {}
    assert cam.verify(str(golden)) == {}
    assert cam["black_level"] == 100
    assert cam.write_all(golden) is None


def test_write_all_names_the_rows_that_did_not_take(zrsim, tmp_path):
    golden = tmp_path / "golden.zr"
    zrcam.save(golden, {"black_level": 100, "flip": 1, "h_width": 640})
    with zrcam.open(zrsim("--stuck", "black_level", "--stuck", "h_width")) as cam:
        assert cam.write_all(golden, verify=True) == {"black_level": (128, 100), "h_width": (1280, 640)}
        assert cam["flip"] == 1


def test_write_all_refuses_a_value_outside_its_rows_range_unless_forced(cam, tmp_path):
    path = tmp_path / "hand.zr"
    zrcam.save(path, {"black_level": 300, "flip": 2})
    sent = sent_bytes(cam)
    with pytest.raises(zrcam.FileError) as caught:
        cam.write_all(path, verify=True)
    assert "black_level = 300 is outside 0..255" in str(caught.value)
    assert "flip" not in str(caught.value)
    assert caught.value.path == str(path)
    assert sent == []
    assert cam.write_all(path, force=True) is None
    assert sent != []
    assert (cam["black_level"], cam["flip"]) == (300, 2)


def test_write_all_of_a_bad_file_sends_nothing(cam, tmp_path):
    bad = tmp_path / "bad.zr"
    bad.write_bytes(HEADER + bytes(10))
    sent = sent_bytes(cam)
    with pytest.raises(zrcam.FileError):
        cam.write_all(bad, verify=True)
    with pytest.raises(zrcam.FileError):
        cam.verify(tmp_path / "missing.zr")
    assert sent == []


def test_factory_reset_saves_a_backup_first(cam, tmp_path):
    cam["black_level"] = 10
    backup = tmp_path / "before.zr"
    values = cam.factory_reset(backup=backup)
    assert values["black_level"] == 128 and cam["black_level"] == 128
    assert zrcam.load(backup)["black_level"] == 10


def test_no_reset_without_its_backup(cam, tmp_path):
    cam["black_level"] = 10
    sent = sent_bytes(cam)
    with pytest.raises(zrcam.FileError):
        cam.factory_reset(backup=tmp_path / "missing" / "before.zr")
    assert sent == []
    assert cam["black_level"] == 10


# --- calls from callbacks ----------------------------------------------------------

def finishes(function, seconds=20):
    """Runs function in a thread; fails the test when it hangs."""
    outcome = {}

    def run():
        try:
            outcome["result"] = function()
        except BaseException as error:  # noqa: B902, handed to the test
            outcome["error"] = error

    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    thread.join(seconds)
    assert not thread.is_alive(), "the call never returned"
    if "error" in outcome:
        raise outcome["error"]
    return outcome.get("result")


CAMERA_CALLS = {
    "get": lambda cam, path: cam["black_level"],
    "set": lambda cam, path: cam.__setitem__("black_level", 1),
    "info": lambda cam, path: cam.info(),
    "read_all": lambda cam, path: cam.read_all(),
    "verify": lambda cam, path: cam.verify(path),
    "write_all": lambda cam, path: cam.write_all(path),
    "factory_reset": lambda cam, path: cam.factory_reset(),
    "close": lambda cam, path: cam.close(),
}
BUSY = "the camera is busy with the operation that called this callback"


@pytest.mark.parametrize("call", CAMERA_CALLS.values(), ids=CAMERA_CALLS.keys())
@pytest.mark.parametrize("callback", ["progress", "on_trace"])
def test_a_call_from_the_cameras_own_callback_is_refused_at_once(cam, tmp_path, call, callback):
    path = tmp_path / "golden.zr"
    zrcam.save(path, {})
    raised = []

    def inside(*_):
        if not raised:
            with pytest.raises(zrcam.Error) as caught:
                call(cam, path)
            raised.append(caught.value)

    if callback == "progress":
        values = finishes(lambda: cam.read_all(progress=inside))
    else:
        cam.on_trace = inside
        values = finishes(lambda: cam.read_all())
        cam.on_trace = None
    assert type(raised[0]) is zrcam.Error and str(raised[0]) == BUSY
    assert len(values) == 42 and not cam.closed
    assert cam["black_level"] == 128  # the camera is free again


def test_a_callback_that_lets_the_refusal_through_ends_the_operation(cam):
    with pytest.raises(zrcam.Error, match=BUSY):
        finishes(lambda: cam.read_all(progress=lambda *_: cam.close()))
    assert not cam.closed


def test_status_port_and_closed_answer_from_a_callback(zrsim):
    with zrcam.open(zrsim("--corrupt-replies", "20")) as cam:
        with pytest.raises(zrcam.CameraError):
            cam["black_level"]
        seen = []
        finishes(lambda: cam.read_all(progress=lambda *_: seen.append((cam.status, cam.port, cam.closed))))
        # A success stores nothing: every exchange's status is the failed read's.
        assert seen == [(25, cam.port, False)] * 42


def test_a_call_from_another_thread_waits_for_the_operation(cam):
    started, done = threading.Event(), threading.Event()
    seen_done = []

    def progress(*_):
        if not started.is_set():
            started.set()
            time.sleep(0.3)  # the other thread's call is made meanwhile
        seen_done.append(done.is_set())

    def other():
        started.wait()
        value = cam["black_level"]
        done.set()
        return value

    with ThreadPoolExecutor(1) as pool:
        waiting = pool.submit(other)
        finishes(lambda: cam.read_all(progress=progress))
        assert waiting.result(timeout=20) == 128
    assert seen_done == [False] * 42


def test_ctrl_c_ends_a_wait_for_another_threads_operation(cam):
    class Interrupted(Exception):
        pass

    def on_sigint(*_):
        raise Interrupted()

    previous = signal.signal(signal.SIGINT, on_sigint)
    inside, release, done = threading.Event(), threading.Event(), threading.Event()

    def progress(*_):
        if not inside.is_set():
            inside.set()
            release.wait(20)

    def operation():
        cam.read_all(progress=progress)
        done.set()

    worker = threading.Thread(target=operation)
    worker.start()
    try:
        inside.wait(20)
        threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT)).start()
        with pytest.raises(Interrupted):
            cam["black_level"]
        assert not done.is_set()  # the wait ended, not the operation
    finally:
        release.set()
        worker.join(20)
        signal.signal(signal.SIGINT, previous)
    assert done.is_set() and cam["black_level"] == 128


def test_two_callbacks_calling_each_others_camera_never_wait_for_good():
    """A callback of each camera's operation calls the other camera: one of
    the two calls would wait for the other for good, and is refused."""
    first, second = zrcam.open(simulated=True), zrcam.open(simulated=True)
    both_inside = threading.Barrier(2, timeout=20)
    outcomes = {}

    def operation(own, other, name):
        def progress(*_):
            if name in outcomes:
                return
            both_inside.wait()
            try:
                outcomes[name] = other["black_level"]
            except zrcam.Error as error:
                outcomes[name] = error
        return lambda: own.read_all(progress=progress)

    with first, second, ThreadPoolExecutor(2) as pool:
        runs = [pool.submit(finishes, operation(first, second, "first")),
                pool.submit(finishes, operation(second, first, "second"))]
        for run in runs:
            assert len(run.result(timeout=30)) == 42
    refused = [o for o in outcomes.values() if isinstance(o, zrcam.Error)]
    assert len(refused) == 1 and "busy" in str(refused[0])
    assert [o for o in outcomes.values() if not isinstance(o, zrcam.Error)] == [128]


# --- failures -------------------------------------------------------------------

@pytest.mark.parametrize("arguments", [
    {}, {"port": "/dev/null", "simulated": True}, {"port": "/dev/null", "baud": 4800},
    {"cl_port": 1}, {"port": "/dev/null", "cl_port": 0}, {"simulated": True, "cl_port": 1},
    {"cl_library": "/nonexistent/libclser.so", "cl_port": -1}])
def test_open_needs_one_way_to_the_camera(arguments):
    with pytest.raises(ValueError):
        zrcam.open(**arguments)


@pytest.mark.parametrize("arguments", [
    {"port": "/nonexistent/ttyUSB9"}, {"cl_library": "/nonexistent/libclser.so"}])
def test_a_camera_that_cannot_be_opened(arguments):
    with pytest.raises(zrcam.CameraError) as caught:
        zrcam.open(**arguments)
    assert caught.value.code == 4
    assert caught.value.text == "ERROR - Can not open communciation port."


def test_a_failed_exchange_carries_the_status_and_its_text(zrsim):
    # Every reply of all four sends is bad (the camera repeats the last one
    # after the final NAK as well): the read fails, the next one works.
    with zrcam.open(zrsim("--corrupt-replies", "20")) as cam:
        with pytest.raises(zrcam.CameraError) as caught:
            cam["black_level"]
        assert caught.value.code is zrcam.Status.CHECKSUM
        assert caught.value.text == "ERROR - Check sum code mismatched in received data from camera unit."
        assert "black_level" in str(caught.value)
        assert cam["black_level"] == 128
        assert cam.status is zrcam.Status.CHECKSUM  # a success stores nothing


# --- several cameras --------------------------------------------------------------

def test_two_cameras_from_two_threads_at_once(zrsim, tmp_path):
    """Each camera's exchanges run without the interpreter lock, so the two
    threads' exchanges overlap (as the two simulated cameras' frame logs
    show); each camera keeps its own status."""
    good_log, failing_log = tmp_path / "good.log", tmp_path / "failing.log"
    good = zrcam.open(zrsim("--baud", "9600", "--serial", "1111111", "--log", str(good_log)))
    failing = zrcam.open(zrsim("--baud", "9600", "--serial", "2222222", "--corrupt-replies", "20",
                               "--log", str(failing_log)))
    start = threading.Barrier(2)

    def run_good():
        start.wait()
        return good.read_all(), good.info()["serial"]

    def run_failing():
        start.wait()
        with pytest.raises(zrcam.CameraError):
            failing["black_level"]
        return failing.read_all(), failing.info()["serial"]

    with good, failing, ThreadPoolExecutor(2) as pool:
        first, second = pool.submit(run_good), pool.submit(run_failing)
        (good_values, good_serial), (failing_values, failing_serial) = first.result(), second.result()
        assert (good.status, failing.status) == (0, 25)
    assert (good_serial, failing_serial) == ("1111111", "2222222")
    assert len(good_values) == len(failing_values) == 42
    assert good_values["v_width"] == failing_values["v_width"] == 1024

    # Each log line starts with its time stamp, "2024-05-07 09:03:12.345".
    frames = sorted([(line[:23], "good") for line in good_log.read_text().splitlines()] +
                    [(line[:23], "failing") for line in failing_log.read_text().splitlines()])
    switches = sum(1 for a, b in zip(frames, frames[1:]) if a[1] != b[1])
    assert switches > 50, f"the two cameras' exchanges did not overlap ({switches} switches)"


def test_a_board_library_is_found_by_name_in_the_libraries_folders(clsersim, sim_environment,
                                                                  tmp_path):
    (tmp_path / "clserboard.so").symlink_to(clsersim)
    sim_environment.setenv("CLSERIALPATH", str(tmp_path))
    with zrcam.open(cl_library="clserboard.so", cl_port=1) as cam:
        assert cam.info()["serial"] == "1000002"
    with pytest.raises(TypeError):
        zrcam.open(None, 9600, "clserboard.so", 1)  # cl_library and cl_port are keywords only


def test_camera_link_cameras_each_keep_their_own_channel(clsersim, sim_environment):
    first = zrcam.open(cl_library=clsersim)
    with first, zrcam.open(cl_library=clsersim, cl_port=1) as second, \
            zrcam.open(simulated=True) as serial:
        assert (first.info()["serial"], second.info()["serial"]) == ("1000001", "1000002")
        with pytest.raises(zrcam.CameraError, match=f"port 1 of {clsersim} is in use"):
            zrcam.open(cl_library=clsersim, cl_port=1)
        for camera, value in [(first, 10), (second, 20), (serial, 30)]:
            camera["black_level"] = value
        first.close()
        assert first.closed
        assert (second["black_level"], serial["black_level"]) == (20, 30)
