# morvale.zr.camera_info on Linux and Windows hosts: the scan's arguments,
# and the stations file's scan-exclude patterns as the default exclusions.
from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import pytest
from ansible.errors import AnsibleActionFail

from ansible_collections.morvale.zr.plugins.action.camera_info import ActionModule, scan_excludes

STATIONS_FILE = {"linux": "/etc/zr-vt300dlc/stations.ini",
                 "windows": "C:\\ProgramData\\ZR-VT300DLC\\stations.ini"}
RECORD = {"channel": "/dev/ttyUSB0", "serial": "1000001", "status": "camera"}


def test_scan_excludes_are_read_as_the_stations_file_writes_them():
    text = ("# line 2\nscan-exclude = /dev/ttyUSB9\n; scan-exclude = /dev/old\n"
            "scan-exclude=*PLC*   # the PLC's adapter\n[station3]\nport = /dev/ttyUSB0\n"
            "scan-exclude = COM7\n  scan-exclude = /dev/serial/by-id/ups;1\n")
    assert scan_excludes(text) == ["/dev/ttyUSB9", "*PLC*", "COM7", "/dev/serial/by-id/ups;1"]


def test_the_host_stations_file_gives_the_default_exclusions(make_action, host, system):
    host.files[STATIONS_FILE[system]] = b"scan-exclude = *PLC*\nscan-exclude = COM 7\n"
    host.answer(lambda argv: "scan" in argv, 0, [RECORD])
    result = make_action(ActionModule, {"ports": ["/dev/ttyUSB0", "COM 3"], "include_ttys": True},
                         check=True).run_with()
    assert host.calls[0]["module"] == ("ansible.windows.slurp" if system == "windows"
                                       else "ansible.builtin.slurp")
    assert host.argvs[0][1:] == ["-p", "/dev/ttyUSB0", "-p", "COM 3", "--json", "scan",
                                 "--exclude", "*PLC*", "--exclude", "COM 7", "--include-ttyS"]
    assert result["zr_cameras"] == [RECORD] and result["changed"] is False
    # A scan writes nothing: it runs in check mode too.
    assert host.calls[-1]["check_mode"] is False


@pytest.mark.parametrize("args, task_vars, expected", [
    ({"exclude": ["/dev/ttyACM*"]}, {}, ["--exclude", "/dev/ttyACM*"]),   # the task's own win
    ({"exclude": []}, {}, []),
    ({}, {"zr_config_dir": "/srv/zr"}, ["--exclude", "/dev/ttyS9"]),       # another folder
    ({}, {}, []),                                                           # no stations file
])
def test_the_task_exclusions_or_the_stations_file(make_action, host, args, task_vars, expected):
    action = make_action(ActionModule, args, task_vars=task_vars)
    host.files[action._connection._shell.join_path("/srv/zr", "stations.ini")] = \
        b"scan-exclude = /dev/ttyS9\n"
    host.files[STATIONS_FILE[host.system]] = b"scan-exclude = *PLC*\n"
    if not args and not task_vars:
        host.files.clear()
    host.answer(lambda argv: "scan" in argv, 0, [])
    action.run_with()
    assert host.argvs[0][3:] == expected


def test_a_failed_scan_fails_the_task(make_action, host):
    host.answer(lambda argv: "scan" in argv, 2, {"error": {"exit": 2, "message": "bad pattern"}})
    with pytest.raises(AnsibleActionFail, match="bad pattern"):
        make_action(ActionModule, {"exclude": ["["]}).run_with()
