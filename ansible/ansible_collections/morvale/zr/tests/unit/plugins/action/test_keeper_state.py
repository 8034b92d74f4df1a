# morvale.zr.keeper_state on Linux and Windows hosts.
from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import pytest
from ansible.errors import AnsibleActionFail

from ansible_collections.morvale.zr.plugins.action.keeper_state import ActionModule

STATE = {"version": 1, "stations": {
    "station3": {"channel": "/dev/ttyUSB0", "serial": "1000003", "result": "kept", "rows": [],
                 "time": "2026-12-14T01:00:00Z", "future": 1},
    "station4": {"channel": "lib.so:1", "serial": None, "result": "other camera", "rows": [],
                 "time": "2026-12-14T01:00:02Z"}}}
STATE_DIR = {"linux": "/var/lib/zr-vt300dlc", "windows": "C:\\ProgramData\\ZR-VT300DLC"}


@pytest.mark.parametrize("args, task_vars, folder", [
    ({}, {}, None),
    ({}, {"zr_state_dir": "/srv/zr state"}, "/srv/zr state"),
    ({"state_dir": "D:\\zr"}, {"zr_state_dir": "/srv/zr"}, "D:\\zr"),
])
def test_the_state_is_read_from_the_folder_given(make_action, host, system, args, task_vars, folder):
    host.answer(lambda argv: "keep" in argv, 0, STATE)
    result = make_action(ActionModule, args, task_vars=task_vars, check=True).run_with()
    folder = folder or STATE_DIR[system]
    assert host.argvs[0][1:] == ["keep", "--state", folder, "--status", "--json"]
    assert result["state_dir"] == folder and result["changed"] is False
    assert result["stations"]["station3"] == {"channel": "/dev/ttyUSB0", "serial": "1000003",
                                              "result": "kept", "rows": [],
                                              "time": "2026-12-14T01:00:00Z"}
    assert sorted(result["stations"]) == ["station3", "station4"]


@pytest.mark.parametrize("rc, stdout", [
    (1, {"error": {"exit": 1, "message": "cannot read the state"}}),
    (0, "not json"),
])
def test_no_state_fails_the_task(make_action, host, rc, stdout):
    host.answer(lambda argv: "keep" in argv, rc, stdout, "zrctl: cannot read the state\n")
    with pytest.raises(AnsibleActionFail, match="cannot read the state"):
        make_action(ActionModule, {}).run_with()
