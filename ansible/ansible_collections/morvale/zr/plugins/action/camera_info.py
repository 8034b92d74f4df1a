# morvale.zr.camera_info: which camera answers on each channel of the host,
# from zrctl scan --json. A scan opens ports, so the host's stations file's
# scan-exclude patterns are kept out unless the task names its own.
from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

from ansible.errors import AnsibleActionFail
from ansible.module_utils.common.text.converters import to_text
from ansible_collections.morvale.zr.plugins.plugin_utils.zrctl import EXIT_OK, ZrctlAction

ARGUMENT_SPEC = {
    "exclude": {"type": "list", "elements": "str"},
    "include_ttys": {"type": "bool", "default": False},
    "ports": {"type": "list", "elements": "str", "default": []},
}


def scan_excludes(text):
    """The scan-exclude values of a stations file: `key = value` lines, a
    comment being a line that starts with # or ;, or a # or ; after blanks."""
    found = []
    for line in text.splitlines():
        line = line.strip()
        if not line or line[0] in "#;[" or "=" not in line:
            continue
        key, value = (part.strip() for part in line.split("=", 1))
        for mark in (" #", "\t#", " ;", "\t;"):
            if mark in value:
                value = value[:value.index(mark)].rstrip()
        if key == "scan-exclude" and value:
            found.append(value)
    return found


class ActionModule(ZrctlAction):
    ARGUMENT_SPEC = ARGUMENT_SPEC

    def run_zrctl(self, zrctl, args, task_vars):
        exclude = args["exclude"]
        if exclude is None:
            stations = zrctl.join(zrctl.variable("zr_config_dir", "config_dir"), "stations.ini")
            content = zrctl.slurp(stations)
            exclude = scan_excludes(to_text(content)) if content is not None else []
        command = []
        for port in args["ports"]:
            command += ["-p", port]
        command += ["--json", "scan"]
        for pattern in exclude:
            command += ["--exclude", pattern]
        if args["include_ttys"]:
            command.append("--include-ttyS")
        run = zrctl.run(command, read_only=True)
        if run.rc != EXIT_OK or not isinstance(run.data, list):
            raise AnsibleActionFail(run.message, result={"rc": run.rc, "stderr": run.stderr})
        return {"changed": False, "zr_cameras": run.data, "exclude": exclude}
