# The action plugins on a fake host: a fake command runner stands for
# ansible.builtin.command / ansible.windows.win_command (and slurp) and
# answers as zrctl would, and the file transfers are kept in memory. The
# shell, the task, the templar and the argument checks are Ansible's own.
from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import base64
import json
import pathlib
import sys

import pytest

# The folder that holds ansible_collections/, so that the plugins import as
# ansible_collections.morvale.zr.plugins....
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[7]))

from ansible.parsing.dataloader import DataLoader  # noqa: E402
from ansible.playbook.play_context import PlayContext  # noqa: E402
from ansible.playbook.task import Task  # noqa: E402
from ansible.plugins.shell.powershell import ShellModule as PowerShell  # noqa: E402
from ansible.plugins.shell.sh import ShellModule as Sh  # noqa: E402
from ansible.template import Templar  # noqa: E402

SYSTEMS = {
    "linux": {"shell": Sh, "tmp": "/home/line admin/.ansible/tmp/ansible-tmp-1",
              "command": "ansible.builtin.command", "slurp": "ansible.builtin.slurp"},
    "windows": {"shell": PowerShell,
                "tmp": "C:\\Users\\line admin\\AppData\\Local\\Temp\\ansible-tmp-1",
                "command": "ansible.windows.win_command", "slurp": "ansible.windows.slurp"},
}


class FakeConnection:
    _load_name = "ssh"

    def __init__(self, shell):
        self._shell = shell()
        self._shell.tmpdir = None


class FakeHost:
    """The managed host: answers each zrctl run from `answers`, a list of
    (predicate on argv, rc, stdout, stderr) tried in order, and keeps every
    run with the task's check mode at that moment."""

    def __init__(self, system):
        self.system = system
        self.calls = []
        self.answers = []
        self.files = {}
        self.removed = []

    def answer(self, predicate, rc=0, stdout="", stderr=""):
        if not isinstance(stdout, str):
            stdout = json.dumps(stdout)
        self.answers.append((predicate, rc, stdout, stderr))

    @property
    def argvs(self):
        return [call["args"]["argv"] for call in self.calls if "argv" in call["args"]]

    def execute(self, task, module_name, module_args, task_vars):
        self.calls.append({"module": module_name, "args": module_args,
                           "check_mode": task.check_mode})
        if module_name == SYSTEMS[self.system]["slurp"]:
            path = module_args["src"]
            if path not in self.files:
                return {"failed": True, "msg": "file not found: %s" % path}
            return {"content": base64.b64encode(self.files[path]).decode()}
        assert module_name == SYSTEMS[self.system]["command"], module_name
        argv = module_args["argv"]
        for predicate, rc, stdout, stderr in self.answers:
            if predicate(argv):
                return {"rc": rc, "stdout": stdout, "stderr": stderr, "failed": rc != 0,
                        "msg": "" if rc == 0 else "non-zero return code"}
        raise AssertionError("no answer for %r" % (argv,))


@pytest.fixture(params=sorted(SYSTEMS))
def system(request):
    return request.param


@pytest.fixture
def host(system):
    return FakeHost(system)


@pytest.fixture
def make_action(host, tmp_path):
    """make_action(module, args, task_vars=None, check=False, diff=False)
    gives the action plugin of `module` with the task set up."""
    def make(module_class, args, task_vars=None, check=False, diff=False):
        task = Task()
        task.args = dict(args)
        task.check_mode = check
        task.diff = diff
        loader = DataLoader()
        loader.set_basedir(str(tmp_path))
        variables = dict(task_vars or {})
        action = module_class(task=task, connection=FakeConnection(SYSTEMS[host.system]["shell"]),
                              play_context=PlayContext(), loader=loader,
                              templar=Templar(loader=loader, variables=variables),
                              shared_loader_obj=None)
        tmp = SYSTEMS[host.system]["tmp"]

        def make_tmp_path(remote_user=None):
            action._connection._shell.tmpdir = tmp
            return tmp

        def remove_tmp_path(path, force=False):
            host.removed.append(path)
            action._connection._shell.tmpdir = None

        def transfer_file(local, remote):
            host.files[remote] = pathlib.Path(local).read_bytes()
            return remote

        def transfer_data(remote, data):
            host.files[remote] = data.encode() if isinstance(data, str) else data
            return remote

        action._make_tmp_path = make_tmp_path
        action._remove_tmp_path = remove_tmp_path
        action._transfer_file = transfer_file
        action._transfer_data = transfer_data
        action._execute_module = lambda module_name=None, module_args=None, task_vars=None, **kw: \
            host.execute(task, module_name, module_args, task_vars)
        action.run_with = lambda: action.run(task_vars=variables)
        return action
    return make
