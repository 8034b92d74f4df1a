# morvale.zr.camera on Linux and Windows hosts (each test runs for both):
# what runs on the host, and what the task reports from zrctl's answers.
from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import json

import pytest
from ansible.errors import AnsibleActionFail

from ansible_collections.morvale.zr.plugins.action.camera import ActionModule
from ansible_collections.morvale.zr.plugins.plugin_utils import zrctl as zrctl_utils

from conftest import SYSTEMS

ZRCTL = {"linux": "zrctl", "windows": "C:\\Program Files\\ZR-VT300DLC\\zrctl.exe"}
PARAMS = [{"key": "trigger_mode", "labels": [{"value": 0, "label": "OFF"},
                                             {"value": 1, "label": "FIXED"}]},
          {"key": "black_level", "labels": []}]


def applying(argv):
    return "apply" in argv


def checking(argv):
    return "apply" in argv and "--check" in argv


def station_run(exit=0, error=None, rows=(), serial="1000003"):
    """What `zrctl --stations FILE --json apply` prints for its one station:
    its rows are those differing (--check) or those written."""
    return [{"station": "camera", "channel": "/dev/ttyUSB0", "serial": serial,
             "expected_serial": "1000003", "result": "ok" if exit == 0 else "failed",
             "exit": exit, "rows": list(rows), "error": error}]


@pytest.fixture
def golden(tmp_path):
    path = tmp_path / "line 2" / "station3.zr"
    path.parent.mkdir()
    path.write_bytes(b"golden bytes")
    return path


def test_apply_runs_zrctl_with_argv_on_either_system(make_action, host, golden):
    host.answer(applying, 0, station_run(rows=[{"key": "black_level", "sent": 40, "camera": 40}]))
    action = make_action(ActionModule, {"port": "/dev/ttyUSB0", "baud": 115200, "serial": "1000003",
                                        "golden": str(golden), "settings": {"trigger_mode": "FIXED"}})
    result = action.run_with()

    tmp = SYSTEMS[host.system]["tmp"]
    join = action._connection._shell.join_path
    stations, remote_golden = join(tmp, "camera.ini"), join(tmp, "golden.zr")
    assert [c["module"] for c in host.calls] == [SYSTEMS[host.system]["command"]]
    # Each path one word, spaces and all.
    assert host.argvs == [[ZRCTL[host.system], "--stations", stations, "--json", "apply",
                           "trigger_mode=FIXED"]]
    assert host.files[remote_golden] == b"golden bytes"
    assert host.files[stations].decode().splitlines() == [
        "[camera]", "port = /dev/ttyUSB0", "baud = 115200", "serial = 1000003",
        "golden = %s" % remote_golden]
    assert host.removed == [tmp]
    assert result["changed"] is True and not result.get("failed")
    assert result["identity"] == {"serial": "1000003"}
    assert result["written"] == [{"key": "black_level", "sent": 40, "camera": 40}]
    assert result["differing"] == [{"key": "black_level", "file": 40}]
    assert result["not_taken"] == []


@pytest.mark.parametrize("args, lines", [
    ({"cl_library": "C:\\Program Files\\Grabber\\clser.dll", "cl_port": 1, "serial": "1000003"},
     ["cl-lib = C:\\Program Files\\Grabber\\clser.dll", "cl-port = 1", "serial = 1000003"]),
    ({"cl_library": "libclserxyz.so", "cl_port": 0}, ["cl-lib = libclserxyz.so", "cl-port = 0"]),
    ({"serial": "1000003"}, ["serial = 1000003"]),
])
def test_the_camera_is_named_as_a_stations_file_names_it(make_action, host, args, lines):
    host.answer(applying, 0, station_run())
    action = make_action(ActionModule, dict(args, remote_golden="/srv/g.zr", force=True))
    action.run_with()
    stations = action._connection._shell.join_path(SYSTEMS[host.system]["tmp"], "camera.ini")
    assert host.files[stations].decode().splitlines() == ["[camera]"] + lines + ["golden = /srv/g.zr"]
    assert host.argvs[0][-2:] == ["apply", "--force"]


@pytest.mark.parametrize("zr_zrctl, expected", [
    ("{{ zr_root }}/zrctl", "/opt/zr root/zrctl"),
    ("D:\\Tools\\ZR VT\\zrctl.exe", "D:\\Tools\\ZR VT\\zrctl.exe"),
])
def test_the_zrctl_path_is_the_templated_variable(make_action, host, zr_zrctl, expected):
    host.answer(applying, 0, station_run())
    action = make_action(ActionModule, {"serial": "1000003", "remote_golden": "C:\\a b\\g.zr"},
                         task_vars={"zr_zrctl": zr_zrctl, "zr_root": "/opt/zr root"})
    result = action.run_with()
    assert host.argvs[0][0] == expected
    assert result["changed"] is False
    assert "golden = C:\\a b\\g.zr" in host.files[
        action._connection._shell.join_path(SYSTEMS[host.system]["tmp"], "camera.ini")].decode()


def test_check_mode_compares_only_and_a_difference_is_changed(make_action, host):
    host.answer(lambda argv: "params" in argv, 0, PARAMS)
    host.answer(checking, 4, station_run(exit=4, rows=[
        {"key": "trigger_mode", "file": 1, "camera": 0},
        {"key": "black_level", "file": 40, "camera": 41}]))
    action = make_action(ActionModule, {"port": "/dev/zr-station3", "remote_golden": "/srv/g.zr",
                                        "settings": {"black_level": 40}}, check=True, diff=True)
    result = action.run_with()

    apply_argv = [argv for argv in host.argvs if "apply" in argv]
    assert apply_argv[0][-3:] == ["apply", "--check", "black_level=40"]
    # The commands ran out of check mode (command would skip), and the
    # task's check mode is back afterwards.
    assert [c["check_mode"] for c in host.calls] == [False, False]
    assert action._task.check_mode is True
    assert result["changed"] is True and not result.get("failed")
    assert result["diff"]["before"] == "trigger_mode = OFF\nblack_level = 41\n"
    assert result["diff"]["after"] == "trigger_mode = FIXED\nblack_level = 40\n"
    assert result["diff"]["before_header"] == "camera 1000003"


def test_a_diff_of_a_run_that_writes_compares_first(make_action, host):
    host.answer(lambda argv: "params" in argv, 0, PARAMS)
    host.answer(checking, 4, station_run(exit=4, rows=[{"key": "trigger_mode", "file": 1,
                                                         "camera": 0}]))
    host.answer(applying, 0, station_run(rows=[{"key": "trigger_mode", "sent": 1, "camera": 1}]))
    result = make_action(ActionModule, {"port": "/dev/zr-station3", "remote_golden": "/srv/g.zr"},
                         diff=True).run_with()
    assert [argv[-2:] for argv in host.argvs if "apply" in argv] == [
        ["apply", "--check"], ["--json", "apply"]]
    assert host.calls[-1]["check_mode"] is False
    assert result["changed"] is True and result["written"][0]["camera"] == 1
    assert (result["diff"]["before"], result["diff"]["after"]) == ("trigger_mode = OFF\n",
                                                                   "trigger_mode = FIXED\n")

    # Nothing differs: nothing is written.
    host.answers[1:] = [(checking, 0, json.dumps(station_run()), "")]
    host.calls[:] = []
    result = make_action(ActionModule, {"port": "/dev/zr-station3", "remote_golden": "/srv/g.zr"},
                         diff=True).run_with()
    assert [argv[-1] for argv in host.argvs] == ["--check"]
    assert result["changed"] is False and "diff" not in result


def test_check_mode_is_restored_when_the_run_fails(make_action, host):
    action = make_action(ActionModule, {"serial": "1000003", "remote_golden": "/srv/g.zr"},
                         check=True)
    host.answer(applying, 0, "")

    def broken(*args, **kwargs):
        raise RuntimeError("connection lost")
    action._execute_module = broken
    with pytest.raises(RuntimeError):
        action.run_with()
    assert action._task.check_mode is True


SERIAL_MISMATCH = "the camera's serial number is 1000006, not 1000003; nothing was sent to it"


@pytest.mark.parametrize("rc, stdout, expected", [
    # A row did not take: named, and the rows written still count.
    (4, station_run(exit=4, rows=[{"key": "black_level", "sent": 40, "camera": 40},
                                  {"key": "flip", "sent": 1, "camera": 0}]),
     {"failed": True, "changed": True, "msg": "rows did not take: flip", "not_taken": ["flip"]}),
    # Another camera at the port: zrctl sent it nothing. (The station's
    # error as the --json error object, or as its message alone.)
    (1, station_run(exit=1, serial="1000006", error={"exit": 1, "message": SERIAL_MISMATCH}),
     {"failed": True, "changed": False, "msg": SERIAL_MISMATCH}),
    (1, station_run(exit=1, serial="1000006", error=SERIAL_MISMATCH),
     {"failed": True, "changed": False, "msg": SERIAL_MISMATCH}),
    # The link failed after a first row was written.
    (1, station_run(exit=1, error={"exit": 1, "message": "no answer from the camera (flip)"},
                    rows=[{"key": "black_level", "sent": 40, "camera": 40}]),
     {"failed": True, "changed": True, "msg": "no answer from the camera (flip)"}),
    # An unknown key: zrctl refused it before opening the camera.
    (2, station_run(exit=2, serial=None, error='unknown key "fooo" (see zrctl params)'),
     {"failed": True, "changed": False, "msg": 'unknown key "fooo" (see zrctl params)'}),
])
def test_failures_say_what_zrctl_said(make_action, host, rc, stdout, expected):
    host.answer(applying, rc, stdout)
    result = make_action(ActionModule, {"port": "/dev/zr-station3", "remote_golden": "/srv/g.zr",
                                        "settings": {"black_level": 40}}).run_with()
    assert {key: result.get(key) for key in expected} == expected


def test_a_plan_refused_before_any_station_fails_the_task(make_action, host):
    host.answer(applying, 2, {"error": {"exit": 2, "message": "camera.ini:2: /dev/ttyUSB0 is a "
                                        "kernel device name: give serial"}},
                "zrctl: camera.ini:2: ...\n")
    with pytest.raises(AnsibleActionFail, match="kernel device name: give serial"):
        make_action(ActionModule, {"port": "/dev/ttyUSB0", "remote_golden": "/srv/g.zr"}).run_with()


@pytest.mark.parametrize("args, message", [
    ({"settings": {"black_level": 1}}, "one of the following is required: port, cl_library, serial"),
    ({"port": "/dev/a", "cl_library": "x.so", "settings": {"black_level": 1}}, "mutually exclusive"),
    ({"serial": "1000003", "golden": "a.zr", "remote_golden": "b.zr"}, "mutually exclusive"),
    ({"serial": "1000003"}, "one of the following is required: golden, remote_golden, settings"),
    ({"serial": "1000003", "baud": 9600, "settings": {"black_level": 1}}, "missing parameter"),
    ({"port": "/dev/a", "baud": 4800, "settings": {"black_level": 1}}, "baud must be one of"),
    ({"cl_library": "x.so", "cl_port": "first", "settings": {"black_level": 1}}, "cl_port"),
])
def test_arguments_are_checked_before_zrctl_runs(make_action, host, args, message):
    with pytest.raises(AnsibleActionFail, match=message):
        make_action(ActionModule, args).run_with()
    assert host.calls == []


def test_a_camera_held_by_the_keeper_is_asked_again_for_ten_seconds(make_action, host, monkeypatch):
    now = [0.0]
    monkeypatch.setattr(zrctl_utils.time, "monotonic", lambda: now[0])
    monkeypatch.setattr(zrctl_utils.time, "sleep", lambda seconds: now.__setitem__(0, now[0] + seconds))
    held = station_run(exit=1, serial=None,
                       error="/dev/zr-station3 is in use by zrctl (process 1234).")
    host.answer(lambda argv: applying(argv) and now[0] < 3, 1, held)
    host.answer(applying, 0, station_run())
    result = make_action(ActionModule, {"port": "/dev/zr-station3",
                                        "remote_golden": "/srv/g.zr"}).run_with()
    assert len(host.argvs) == 4 and not result.get("failed")

    host.answers.insert(0, (applying, 1, json.dumps(held), ""))
    now[0], host.calls[:] = 100.0, []
    result = make_action(ActionModule, {"port": "/dev/zr-station3",
                                        "remote_golden": "/srv/g.zr"}).run_with()
    assert result["failed"] and "in use by zrctl (process 1234)" in result["msg"]
    assert len(host.argvs) == 11  # at once, then once a second for 10 s


def test_settings_the_keeper_would_undo_are_refused(make_action, host, golden):
    stations = [{"name": "station3", "port": "/dev/zr-station3", "serial": "1000003",
                 "golden": str(golden), "settings": {"flip": "ON"}}]
    host.answer(lambda argv: "edit" in argv)
    host.answer(lambda argv: "diff" in argv, 4, {"equal": False, "differences": [
        {"key": "black_level", "a": 40, "b": 12}]})
    with pytest.raises(AnsibleActionFail) as refused:
        make_action(ActionModule, {"port": "/dev/zr-station3", "remote_golden": "/srv/g.zr",
                                   "settings": {"black_level": 12}},
                    task_vars={"zr_stations": stations}).run_with()
    assert "station3" in str(refused.value) and str(golden) in str(refused.value)
    assert "black_level=12 (station station3 holds 40)" in str(refused.value)
    assert not any("apply" in argv for argv in host.argvs)
    # The station's own settings are in both files, the task's only in the wanted one.
    edits = [argv[2:] for argv in host.argvs if "edit" in argv]
    assert [e[1:] for e in edits] == [["flip=ON"], ["flip=ON", "black_level=12"]]


def test_settings_the_keeper_holds_too_are_applied(make_action, host, golden):
    stations = [{"name": "station3", "serial": "1000003", "golden": str(golden)}]
    host.answer(lambda argv: "diff" in argv, 0, {"equal": True, "differences": []})
    host.answer(lambda argv: "edit" in argv)
    host.answer(applying, 0, station_run())
    result = make_action(ActionModule, {"serial": "1000003", "golden": str(golden),
                                        "settings": {"black_level": 40}},
                         task_vars={"zr_stations": stations}).run_with()
    assert not result.get("failed")
    assert sum("apply" in argv for argv in host.argvs) == 1


def test_the_stations_own_settings_need_no_comparison(make_action, host, golden):
    stations = [{"name": "station3", "port": "/dev/zr-station3", "golden": str(golden),
                 "settings": {"flip": "ON", "black_level": 40}}]
    host.answer(applying, 0, station_run())
    make_action(ActionModule, {"port": "/dev/zr-station3", "golden": str(golden),
                               "settings": {"black_level": 40}},
                task_vars={"zr_stations": stations}).run_with()
    commands = [word for argv in host.argvs for word in argv if word in ("edit", "diff", "apply")]
    assert commands == ["apply"]


def test_a_zrctl_that_does_not_start_is_named(make_action, host):
    action = make_action(ActionModule, {"serial": "1000003", "remote_golden": "/srv/g.zr"})
    action._execute_module = lambda **kwargs: {
        "failed": True, "rc": 2, "msg": "[Errno 2] No such file or directory: b'zrctl'"}
    with pytest.raises(AnsibleActionFail, match="could not run .*No such file"):
        action.run_with()


def test_settings_alone_count_only_their_rows(make_action, host):
    """The camera's own values, read with the station's checks, stand for
    the file; only the settings' rows can differ."""
    host.answer(lambda argv: "read-all" in argv, 0, station_run())
    host.answer(applying, 0, station_run())
    action = make_action(ActionModule, {"port": "/dev/zr-station3", "serial": "1000003",
                                        "settings": {"black_level": 40}}, check=True)
    action.run_with()
    join = action._connection._shell.join_path
    tmp = SYSTEMS[host.system]["tmp"]
    read_all, apply = host.argvs
    assert read_all[1:] == ["--stations", join(tmp, "camera.ini"), "--json", "read-all", "-o",
                            join(tmp, "{station}.zr")]
    assert apply[-3:] == ["apply", "--check", "black_level=40"]
    assert host.files[join(tmp, "camera.ini")].decode().splitlines()[-1] == \
        "golden = %s" % join(tmp, "camera.zr")


def test_settings_alone_on_another_camera_write_nothing(make_action, host):
    host.answer(lambda argv: "read-all" in argv, 1, station_run(exit=1, error=SERIAL_MISMATCH))
    with pytest.raises(AnsibleActionFail, match="1000006, not 1000003"):
        make_action(ActionModule, {"port": "/dev/zr-station3", "serial": "1000003",
                                   "settings": {"black_level": 40}}).run_with()
    assert not any("apply" in argv for argv in host.argvs)
