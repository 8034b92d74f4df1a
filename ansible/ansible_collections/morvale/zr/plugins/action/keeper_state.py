# morvale.zr.keeper_state: what the keeper found at each station of the host,
# from its state (zrctl keep --status --json), never from the growing report.
from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

from ansible.errors import AnsibleActionFail
from ansible_collections.morvale.zr.plugins.plugin_utils.zrctl import EXIT_OK, ZrctlAction

ARGUMENT_SPEC = {
    "state_dir": {"type": "str"},
}
FIELDS = ("channel", "serial", "result", "rows", "time")


class ActionModule(ZrctlAction):
    ARGUMENT_SPEC = ARGUMENT_SPEC

    def run_zrctl(self, zrctl, args, task_vars):
        state_dir = args["state_dir"] or zrctl.variable("zr_state_dir", "state_dir")
        run = zrctl.run(["keep", "--state", state_dir, "--status", "--json"], read_only=True)
        stations = run.data.get("stations") if isinstance(run.data, dict) else None
        if run.rc != EXIT_OK or not isinstance(stations, dict):
            raise AnsibleActionFail(run.message, result={"rc": run.rc, "stderr": run.stderr})
        return {"changed": False, "state_dir": state_dir, "stations": {
            name: dict((field, station.get(field)) for field in FIELDS)
            for name, station in stations.items()}}
