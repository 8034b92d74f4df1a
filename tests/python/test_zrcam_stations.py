# zrcam.Stations: the stations file zrctl --stations reads, run from threads
# against zrsim processes at line speed.
import json
import os
import pathlib
import signal
import threading
import time

import pytest

import zrcam


def write_stations(tmp_path, text):
    path = tmp_path / "stations.ini"
    path.write_text(text)
    return path


def test_run_calls_fn_on_each_station_and_keeps_each_outcome(zrsim, tmp_path):
    devices = [zrsim("--baud", "9600", "--serial", f"100000{i}") for i in (1, 2, 3)]
    path = write_stations(tmp_path, (
        f"[good]\nport = {devices[0]}\nserial = 1000001\ngolden = gold.zr\n"
        f"[raises]\nport = {devices[1]}\nserial = 1000002\n"
        f"[other]\nport = {devices[2]}\nserial = 1000009\n"))
    zrcam.save(tmp_path / "gold.zr", {})
    stations = zrcam.Stations(path)
    assert stations.names == ["good", "raises", "other"]
    assert stations["good"].golden == str(tmp_path / "gold.zr")
    called = []
    threads = set()

    def fn(station, camera):
        called.append(station.name)
        threads.add(threading.get_ident())
        camera["black_level"] = 9
        if station.name == "raises":
            raise RuntimeError("station broke")
        return camera["black_level"]

    results = stations.run(fn)
    assert set(results) == {"good", "raises", "other"}
    assert results["good"] == zrcam.StationResult("1000001", 9, None)
    assert results["raises"].serial == "1000002"
    assert results["raises"].value is None
    assert isinstance(results["raises"].error, RuntimeError)
    assert str(results["raises"].error) == "station broke"
    other = results["other"]
    assert other.serial == "1000003" and other.value is None
    assert isinstance(other.error, zrcam.CameraError)
    assert "1000003" in str(other.error) and "1000009" in str(other.error)
    # fn never saw the camera whose serial number was not the station's.
    assert sorted(called) == ["good", "raises"]
    assert len(threads) == 2
    with zrcam.open(devices[2]) as cam:
        assert cam["black_level"] != 9


def test_stations_run_at_once_unless_jobs_says_otherwise(zrsim, tmp_path):
    devices = [zrsim("--baud", "9600") for _ in range(3)]
    path = write_stations(tmp_path, "".join(
        f"[s{i}]\nport = {device}\n" for i, device in enumerate(devices)))
    stations = zrcam.Stations(path)
    running = 0
    most = 0
    lock = threading.Lock()

    def fn(station, camera):
        nonlocal running, most
        with lock:
            running += 1
            most = max(most, running)
        camera.read_all()  # the lock is released while the camera talks
        with lock:
            running -= 1

    stations.run(fn, writes=False)
    assert most == 3
    most = 0
    stations.run(fn, jobs=1, writes=False)
    assert most == 1


def test_ports_of_one_camera_link_library_take_turns(clsersim, sim_environment, tmp_path):
    path = write_stations(tmp_path, (
        f"[a]\ncl-lib = {clsersim}\ncl-port = 0\n[b]\ncl-lib = {clsersim}\ncl-port = 1\n"))
    spans = {}

    def fn(station, camera):
        start = time.monotonic()
        camera.read_all()
        spans[station.name] = (start, time.monotonic())
        return camera.info()["serial"]

    results = zrcam.Stations(path).run(fn)
    assert results["a"].value == "1000001" and results["b"].value == "1000002"
    (a0, a1), (b0, b1) = spans["a"], spans["b"]
    assert a1 <= b0 or b1 <= a0


@pytest.mark.parametrize("text, reason", [
    ("[a]\nport = /dev/null\nspeed = 1\n", 'line 3: unknown key "speed"'),
    ("[a]\nport = x\n[a]\nport = y\n", "line 3: station a is named twice"),
])
def test_a_mistake_in_the_file_names_its_line(tmp_path, text, reason):
    path = write_stations(tmp_path, text)
    with pytest.raises(zrcam.FileError) as raised:
        zrcam.Stations(path)
    assert raised.value.reason == reason
    assert raised.value.path == str(path)


def test_ctrl_c_stops_every_station_after_its_exchange(zrsim, tmp_path):
    devices = [zrsim("--baud", "9600") for _ in range(2)]
    path = write_stations(tmp_path, "".join(
        f"[s{i}]\nport = {device}\n" for i, device in enumerate(devices)))
    stopped = set()

    def fn(station, camera):
        if station.name == "s0":
            signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)
        try:
            camera.read_all()
        except KeyboardInterrupt:
            stopped.add(station.name)
            raise

    with pytest.raises(KeyboardInterrupt):
        zrcam.Stations(path).run(fn, writes=False)
    assert stopped == {"s0", "s1"}
    for device in devices:
        with zrcam.open(device) as cam:
            assert cam["flip"] == 0  # the camera was not left mid-exchange


REFUSALS = json.loads(
    (pathlib.Path(__file__).parent.parent / "support" / "station_refusals.json").read_text())


@pytest.fixture
def plan_folder(zrsim, clsersim, tmp_path):
    """The folder the refusals table names: a camera, a link to it, a folder."""
    cam1 = tmp_path / "cam1"
    cam1.symlink_to(zrsim("--baud", "9600", "--serial", "1000001"))
    (tmp_path / "alias").symlink_to(cam1)
    (tmp_path / "sub dir").mkdir()
    return {
        "{file}": str(tmp_path / "plan.ini"),
        "{dir}": str(tmp_path),
        "{cam1}": str(cam1),
        "{alias}": str(tmp_path / "alias"),
        "{real1}": os.path.realpath(cam1),
        "{clsersim}": clsersim,
        "{realcl}": os.path.realpath(clsersim),
        "{command}": "Stations.run",
    }


def substituted(text, values):
    for field, value in values.items():
        text = text.replace(field, value)
    return text


@pytest.mark.parametrize("case", REFUSALS["cases"], ids=lambda c: c["error"][:50])
def test_plans_that_would_mix_cameras_up_raise_before_any_station_starts(plan_folder, case):
    path = pathlib.Path(plan_folder["{file}"])
    path.write_text(substituted(case["file"], plan_folder))
    called = []
    with pytest.raises(zrcam.FileError) as raised:
        zrcam.Stations(path).run(lambda station, cam: called.append(station.name),
                                 writes=case["writes"])
    assert str(raised.value) == substituted(case["error"], plan_folder)
    assert raised.value.path == str(path)
    assert called == []


def test_a_run_without_writes_takes_any_name_and_hands_out_a_read_only_camera(
        plan_folder):
    path = pathlib.Path(plan_folder["{file}"])
    path.write_text(f"[h]\nport = {plan_folder['{alias}']}\n")
    stations = zrcam.Stations(path)
    with pytest.raises(zrcam.FileError, match="may name another camera"):
        stations.run(lambda station, cam: None)
    sent = []

    def fn(station, cam):
        before = cam["black_level"]
        cam.on_trace = lambda direction, data, when: sent.append(direction)
        for write in (lambda: cam.__setitem__("black_level", before + 1),
                      lambda: cam.write_all(plan_folder["{dir}"] + "/any.zr"),
                      lambda: cam.factory_reset()):
            with pytest.raises(zrcam.Error, match="read-only"):
                write()
        return before

    result = stations.run(fn, writes=False)["h"]
    assert result.error is None
    assert sent == []
    with zrcam.open(plan_folder["{cam1}"]) as cam:
        assert cam["black_level"] == result.value


def test_only_a_regular_file_is_read_as_a_stations_file(tmp_path):
    fifo = tmp_path / "fifo.ini"
    os.mkfifo(fifo)
    for path, reason in [(fifo, "cannot read: is a FIFO, not a file"),
                         (tmp_path, "cannot read: is a directory"),
                         ("/dev/zero", "cannot read: is a device, not a file")]:
        with pytest.raises(zrcam.FileError) as raised:
            zrcam.Stations(path)
        assert raised.value.reason == reason
    empty = write_stations(tmp_path, "# no station yet\n")
    with pytest.raises(zrcam.FileError, match="has no station"):
        zrcam.Stations(empty).run(lambda station, cam: None)
