# The collection's playbooks, run by the real ansible-playbook over ssh on
# three sshd hosts on loopback with two zrsim cameras each (tests/ansible/
# plant.py). The tests run in file order on one plant: each starts from
# where the one before left the cameras.
import csv
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

import pytest

from plant import Plant, task_results

HOLD = "Hold each station's camera at its settings"


@pytest.fixture(scope="module")
def plant():
    # A short folder: ssh's control sockets must fit a socket's path.
    root = tempfile.mkdtemp(prefix="zr-ans-", dir="/tmp")
    line = Plant(root, os.environ["ZRCTL"], os.environ["ZRSIM"], os.environ["ZR_COLLECTION"])
    try:
        line.start()
        yield line
    finally:
        line.stop()
    shutil.rmtree(root, ignore_errors=True)


def by_station(results):
    """{host: {station: item result}} from a loop's results per host."""
    return {host: {item["item"]["name"]: item for item in items}
            for host, items in results.items()}


def log_offsets(plant):
    return {camera: camera.log_size() for camera in plant.cameras}


def writes_since(offsets):
    return {"%s/%s" % (camera.host.name, camera.station): camera.writes_since(offset)
            for camera, offset in offsets.items() if camera.writes_since(offset)}


def test_apply_sets_every_camera_then_changes_nothing(plant):
    rc, record = plant.playbook("apply.yml")
    assert rc == 0, json.dumps(record["stats"])
    held = by_station(task_results(record, HOLD))
    assert {host: sorted(name for name, r in items.items() if r["changed"])
            for host, items in held.items()} == {
        host.name: ["station1", "station2"] for host in plant.hosts}
    assert held["host3"]["station2"]["identity"]["serial"] == "1000032"
    # Every camera holds its golden file, but where its station's own
    # settings say otherwise.
    for camera in plant.cameras:
        verify = subprocess.run([plant.zrctl, "-p", str(camera.link), "--json", "verify",
                                 str(plant.root / "golden" / ("%s.zr" % camera.station))],
                                capture_output=True, text=True)
        differing = [d["key"] for d in json.loads(verify.stdout)["differences"]]
        assert differing == list(camera.host.settings.get(camera.station, {})), verify.stdout

    offsets = log_offsets(plant)
    rc, record = plant.playbook("apply.yml")
    assert rc == 0
    assert {host: stats["changed"] for host, stats in record["stats"].items()} == {
        "host2": 0, "host3": 0, "host4": 0}
    assert writes_since(offsets) == {}


def test_check_names_the_camera_set_by_hand_and_writes_nothing(plant):
    drifted = plant.hosts[0].cameras[1]
    subprocess.run([plant.zrctl, "-p", str(drifted.link), "set", "black_level=77"],
                   check=True, capture_output=True)
    offsets = log_offsets(plant)
    rc, record = plant.playbook("check.yml", "--diff")
    assert rc == 0, json.dumps(record["stats"])
    held = by_station(task_results(record, HOLD))
    assert {(host, name) for host, items in held.items() for name, r in items.items()
            if r["changed"]} == {("host2", "station2")}
    diff = held["host2"]["station2"]["diff"]
    assert "black_level = 77" in diff["before"] and "black_level = 60" in diff["after"]
    summary = task_results(record, "Summarise the drifted cameras by host and station")
    assert summary["localhost"][0]["msg"] == {"host2": ["station2"]}
    assert writes_since(offsets) == {}


def test_a_stuck_row_and_a_swapped_camera_fail_only_their_own_tasks(plant):
    stuck = plant.hosts[1].cameras[0]
    stuck.stop()
    stuck.start(plant.zrsim, stuck=["black_level"])
    swapped = plant.hosts[2].cameras[1]
    swapped.stop()
    swapped_offset = swapped.log_size()
    swapped.start(plant.zrsim, serial="1000099")

    try:
        rc, record = plant.playbook("apply.yml")
        assert rc == 2
        held = by_station(task_results(record, HOLD))
        failed = {(host, name): r["msg"] for host, items in held.items() for name, r in items.items()
                  if r.get("failed")}
        assert set(failed) == {("host3", "station1"), ("host4", "station2")}
        assert "black_level" in failed[("host3", "station1")]
        assert "1000099" in failed[("host4", "station2")] and "1000042" in failed[("host4", "station2")]
        assert held["host3"]["station1"]["changed"] is True     # the other rows were written
        assert swapped.writes_since(swapped_offset) == []
        # The hand-set camera of the first host was restored; the other cameras
        # of every host went on.
        assert held["host2"]["station2"]["changed"] is True
        assert not any(held[h][s].get("failed") for h, s in
                       [("host2", "station1"), ("host3", "station2"), ("host4", "station1")])
    finally:
        for camera in (stuck, swapped):
            camera.stop()
            camera.start(plant.zrsim)


def test_keeper_places_and_validates_the_files_and_skips_the_service_here(plant):
    rc, record = plant.playbook("keeper.yml", "-e", "zr_package=")
    assert rc == 0, json.dumps(record["stats"])
    for host in plant.hosts:
        stations = (host.config_dir / "stations.ini").read_text()
        for camera in host.cameras:
            assert "[%s]\nport = %s\nserial = %s\ngolden = golden/%s.zr\n" % (
                camera.station, camera.link, camera.serial, camera.station) in stations
            compared = subprocess.run(
                [plant.zrctl, "--json", "diff", str(plant.root / "golden" / ("%s.zr" % camera.station)),
                 str(host.config_dir / "golden" / ("%s.zr" % camera.station))],
                capture_output=True, text=True)
            assert [d["key"] for d in json.loads(compared.stdout)["differences"]] == list(
                host.settings.get(camera.station, {})), compared.stdout
        assert all("scan-exclude = %s\n" % p in stations for p in host.scan_exclude)
    said = task_results(record, "Say that the service tasks were skipped")
    assert sorted(said) == ["host2", "host3", "host4"]
    assert all("service tasks were skipped here" in r[0]["msg"] for r in said.values())

    # zrctl's plan check refuses a stations file that gives two stations one
    # device, and the old file stays.
    before = (plant.hosts[0].config_dir / "stations.ini").read_text()
    device = str(plant.hosts[0].cameras[0].link)
    twice = [{"name": "a", "port": device, "serial": "1000021"},
             {"name": "b", "port": device, "serial": "1000022"}]
    rc, record = plant.playbook("keeper.yml", "--limit", "host2",
                                "-e", json.dumps({"zr_stations": twice}))
    assert rc == 2
    written = task_results(record, "Write the stations file")["host2"][0]
    assert written.get("failed") and "failed to validate" in written["msg"]
    assert (plant.hosts[0].config_dir / "stations.ini").read_text() == before

    # A scan keeps out the stations file's scan-exclude patterns.
    scan = plant.root / "scan.yml"
    scan.write_text(json.dumps([{"name": "Scan", "hosts": "all", "gather_facts": False, "tasks": [
        {"name": "Find the cameras", "morvale.zr.camera_info": {}}]}]))
    rc, record = plant.playbook(str(scan))
    assert rc == 0, json.dumps(record["stats"])
    found = task_results(record, "Find the cameras")
    assert {host: sorted(c["serial"] for c in r[0]["zr_cameras"]) for host, r in found.items()} == {
        "host2": ["1000021", "1000022"], "host3": ["1000031"], "host4": ["1000041", "1000042"]}


def test_plant_report_gathers_every_keepers_state(plant):
    for host in plant.hosts:
        env = dict(os.environ, ZR_DEV_DIR=str(host.dev), CLSERIALPATH=str(plant.root / "no-boards"))
        keeper = subprocess.Popen([plant.zrctl, "--stations", str(host.config_dir / "stations.ini"),
                                   "keep", "--state", str(host.state_dir), "--every", "1s"],
                                  env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 30
            while len(read_state(host).get("stations", {})) < 2:
                assert keeper.poll() is None and time.monotonic() < deadline, read_state(host)
                time.sleep(0.2)
        finally:
            keeper.send_signal(signal.SIGTERM)
            assert keeper.wait(timeout=20) == 0

    report = plant.root / "report"
    report.mkdir()
    rc, record = plant.playbook("plant-report.yml", "-e", "zr_report_dir=%s" % report)
    assert rc == 0, json.dumps(record["stats"])
    with open(report / "plant.csv", newline="") as f:
        rows = list(csv.DictReader(f))
    assert [(r["host"], r["station"], r["serial"]) for r in rows] == [
        (c.host.name, c.station, c.serial) for c in plant.cameras]
    assert {r["channel"] for r in rows} == {str(c.link) for c in plant.cameras}
    assert all(r["result"] and r["time"] for r in rows)
    assert json.loads((report / "plant.json").read_text()) == [
        {key: (r[key] or None) for key in ("host", "station", "channel", "serial", "result", "time")}
        for r in rows]


def read_state(host):
    try:
        return json.loads((host.state_dir / "state.json").read_text())
    except (OSError, ValueError):
        return {}
