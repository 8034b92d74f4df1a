# Running zrctl on a managed host from an action plugin: one code path for
# Linux and Windows hosts. The command runs through ansible.builtin.command or
# ansible.windows.win_command with argv, chosen by the connection's shell
# family, and its --json output is decided on here, on the controller.
from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import base64
import json
import time

from ansible.errors import AnsibleActionFail
from ansible.plugins.action import ActionBase

LINUX = {
    "command": "ansible.builtin.command",
    "slurp": "ansible.builtin.slurp",
    "zrctl": "zrctl",
    "config_dir": "/etc/zr-vt300dlc",
    "state_dir": "/var/lib/zr-vt300dlc",
}
# The MSI puts nothing on PATH; the keeper service keeps its files under
# ProgramData.
WINDOWS = {
    "command": "ansible.windows.win_command",
    "slurp": "ansible.windows.slurp",
    "zrctl": "C:\\Program Files\\ZR-VT300DLC\\zrctl.exe",
    "config_dir": "C:\\ProgramData\\ZR-VT300DLC",
    "state_dir": "C:\\ProgramData\\ZR-VT300DLC",
}

# zrctl's exit statuses that the plugins tell apart.
EXIT_OK = 0
EXIT_DIFFER = 4

# How long a camera that the keeper holds is asked again, and how often. The
# keeper is a zrctl process ("/dev/ttyUSB0 is in use by zrctl (process 42)."),
# and so is another task's zrctl, which is worth waiting for too.
KEEPER_RETRY_SECONDS = 10.0
KEEPER_RETRY_PAUSE = 1.0
KEEPER_HOLDS = "in use by zrctl"


def error_text(error):
    """The message of an error zrctl gave in its JSON: the --json error
    object ({"exit", "message"}), or a plain message."""
    if isinstance(error, dict):
        return error.get("message") or ""
    return error or ""


class ZrctlResult:
    """One zrctl run: its exit status, its output, the JSON value it printed
    (None when stdout was not JSON) and the message of its failure."""

    def __init__(self, rc, stdout, stderr):
        self.rc = rc
        self.stdout = stdout
        self.stderr = stderr
        try:
            self.data = json.loads(stdout) if stdout.strip() else None
        except ValueError:
            self.data = None

    @property
    def message(self):
        """What zrctl said about its failure: the --json error object's
        message, else its last line on stderr."""
        if isinstance(self.data, dict) and self.data.get("error"):
            return error_text(self.data["error"])
        lines = [line for line in self.stderr.splitlines() if line.strip()]
        if not lines:
            return "zrctl exited with status %d" % self.rc
        return lines[-1].replace("zrctl: ", "", 1)


class Zrctl:
    """zrctl on the task's host, as the action plugin `action` sees it."""

    def __init__(self, action, task_vars):
        self._action = action
        self._task_vars = task_vars

    @property
    def windows(self):
        return getattr(self._action._connection._shell, "SHELL_FAMILY", "") == "powershell"

    @property
    def system(self):
        return WINDOWS if self.windows else LINUX

    def variable(self, name, default_key):
        """A zr_* variable of the host, templated, or the system's default."""
        value = self._task_vars.get(name)
        if value is None or value == "":
            return self.system[default_key]
        return self._action._templar.template(value)

    @property
    def program(self):
        return self.variable("zr_zrctl", "zrctl")

    def join(self, *parts):
        return self._action._connection._shell.join_path(*parts)

    def run(self, arguments, read_only):
        """Runs zrctl ARGUMENTS... on the host. A read-only run (a scan, a
        comparison, the state read) runs also in check mode, which the
        command modules would skip or refuse; a writing run never does."""
        return ZrctlResult(*self.execute(self.system["command"],
                                         {"argv": [self.program] + list(arguments)},
                                         read_only))

    def run_waiting_for_keeper(self, arguments, read_only):
        """As run(), asking again while the keeper holds the camera."""
        deadline = time.monotonic() + KEEPER_RETRY_SECONDS
        while True:
            result = self.run(arguments, read_only)
            held = KEEPER_HOLDS in result.stderr or KEEPER_HOLDS in result.stdout
            if not held or time.monotonic() >= deadline:
                return result
            time.sleep(KEEPER_RETRY_PAUSE)

    def slurp(self, path):
        """The bytes of a file on the host, or None when it cannot be read."""
        result = self._action._execute_module(
            module_name=self.system["slurp"], module_args={"src": path},
            task_vars=self._task_vars)
        if result.get("failed") or "content" not in result:
            return None
        return base64.b64decode(result["content"])

    def execute(self, module, module_args, read_only):
        task = self._action._task
        if task.check_mode and not read_only:
            raise AnsibleActionFail("a writing zrctl run was asked for in check mode")
        check_mode = task.check_mode
        task.check_mode = False
        try:
            result = self._action._execute_module(module_name=module, module_args=module_args,
                                                  task_vars=self._task_vars)
        finally:
            task.check_mode = check_mode
        stdout, stderr = result.get("stdout", ""), result.get("stderr", "")
        # A program that did not start leaves no output, only the module's
        # message (and the command module's rc is then the errno).
        started = stdout or stderr or result.get("msg", "") in ("", "non-zero return code")
        if result.get("rc") is None or not started:
            raise AnsibleActionFail("%s could not run %s: %s"
                                    % (module, self.program, result.get("msg", result)))
        return result["rc"], stdout, stderr


class ZrctlAction(ActionBase):
    """An action plugin that runs zrctl on the host: the task's arguments
    are checked against ARGUMENT_SPEC (and VALIDATION's rules) first, then
    run_zrctl(zrctl, args, task_vars) gives what the task returns."""
    ARGUMENT_SPEC = {}
    VALIDATION = {}
    _supports_check_mode = True
    _supports_async = False

    def run(self, tmp=None, task_vars=None):
        task_vars = task_vars or {}
        result = super(ZrctlAction, self).run(tmp, task_vars)
        del tmp
        _, args = self.validate_argument_spec(argument_spec=self.ARGUMENT_SPEC, **self.VALIDATION)
        result.update(self.run_zrctl(Zrctl(self, task_vars), args, task_vars))
        return result

    def run_zrctl(self, zrctl, args, task_vars):
        raise NotImplementedError
