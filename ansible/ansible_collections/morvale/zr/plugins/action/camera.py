# morvale.zr.camera: one camera at its settings, through zrctl apply on the
# host. The camera is described as a one-station stations file, so that
# zrctl's own plan check (an unstable device name needs a serial number) and
# its serial check before any write hold here as on a line PC.
from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

from ansible.errors import AnsibleActionFail
from ansible.module_utils.common.text.converters import to_text
from ansible_collections.morvale.zr.plugins.plugin_utils.zrctl import (
    EXIT_DIFFER, EXIT_OK, ZrctlAction, error_text)

ARGUMENT_SPEC = {
    "port": {"type": "str"},
    "baud": {"type": "int", "choices": [9600, 115200]},
    "cl_library": {"type": "str"},
    "cl_port": {"type": "int"},
    "serial": {"type": "str"},
    "golden": {"type": "path"},
    "remote_golden": {"type": "str"},
    "settings": {"type": "dict"},
    "force": {"type": "bool", "default": False},
}
MUTUALLY_EXCLUSIVE = [["port", "cl_library"], ["golden", "remote_golden"]]
REQUIRED_ONE_OF = [["port", "cl_library", "serial"], ["golden", "remote_golden", "settings"]]
REQUIRED_BY = {"baud": "port", "cl_port": "cl_library"}

STATION = "camera"

# The parameter table (labels of the values) per zrctl program and host, read
# once per worker process: a loop over a host's cameras asks it once.
_PARAMS = {}


def stations_text(args, golden):
    """The one-station stations file that names the camera."""
    lines = ["[%s]" % STATION]
    for key, name in (("port", "port"), ("baud", "baud"), ("cl_library", "cl-lib"),
                      ("cl_port", "cl-port"), ("serial", "serial")):
        if args.get(key) is not None:
            lines.append("%s = %s" % (name, args[key]))
    if golden:
        lines.append("golden = %s" % golden)
    return "\n".join(lines) + "\n"


def assignments(settings):
    def text(value):
        if isinstance(value, bool):
            return "1" if value else "0"
        return to_text(value)
    return ["%s=%s" % (key, text(value)) for key, value in (settings or {}).items()]


def label_of(params, key, value):
    for row in params:
        if row.get("key") == key:
            for entry in row.get("labels") or []:
                if entry.get("value") == value:
                    return entry["label"]
    return value


def diff_of(differing, params, identity):
    """Before (the camera) and after (the settings), one line per key that
    differed, as labels where the key has them."""
    def lines(side):
        return "".join("%s = %s\n" % (d["key"], label_of(params, d["key"], d[side]))
                       for d in differing)
    serial = (identity or {}).get("serial", "")
    return {"before_header": "camera %s" % serial if serial else "camera",
            "after_header": "settings", "before": lines("camera"), "after": lines("file")}


def matching_station(stations, args):
    """The inventory's station (zr_stations, which the keeper's stations file
    is rendered from) on the same channel or with the same serial number."""
    for station in stations or []:
        if args.get("port") and station.get("port") == args["port"]:
            return station
        if (args.get("cl_library") and station.get("cl_lib") == args["cl_library"]
                and int(station.get("cl_port") or 0) == int(args.get("cl_port") or 0)):
            return station
        if args.get("serial") and str(station.get("serial", "")) == str(args["serial"]):
            return station
    return None


class ActionModule(ZrctlAction):
    TRANSFERS_FILES = True
    ARGUMENT_SPEC = ARGUMENT_SPEC
    VALIDATION = {"mutually_exclusive": MUTUALLY_EXCLUSIVE, "required_one_of": REQUIRED_ONE_OF,
                  "required_by": REQUIRED_BY}

    def run_zrctl(self, zrctl, args, task_vars):
        try:
            folder = self._connection._shell.tmpdir or self._make_tmp_path()
            return self._apply(zrctl, args, folder, task_vars)
        finally:
            self._remove_tmp_path(self._connection._shell.tmpdir)

    def _transfer(self, zrctl, folder, name, data=None, source=None):
        remote = zrctl.join(folder, name)
        if source is not None:
            self._transfer_file(source, remote)
        else:
            self._transfer_data(remote, data)
        return remote

    def _apply(self, zrctl, args, folder, task_vars):
        golden = args.get("remote_golden")
        if args.get("golden"):
            golden = self._transfer(zrctl, folder, "golden.zr",
                                    source=self._find_needle("files", args["golden"]))
        pairs = assignments(args.get("settings"))
        if pairs:
            self._refuse_what_the_keeper_would_undo(zrctl, args, folder, pairs, task_vars)
        check = bool(self._task.check_mode)
        if not golden:
            golden = self._snapshot(zrctl, args, folder)
        stations = self._transfer(zrctl, folder, "camera.ini", data=stations_text(args, golden))

        command = ["--stations", stations, "--json", "apply"]
        command += ["--force"] if args["force"] else []
        # A station's summary holds the rows differing (--check) or the rows
        # written: a diff of a run that writes compares first, for the
        # camera's values before.
        differing = None
        if check or self._task.diff:
            station = self._station(zrctl.run_waiting_for_keeper(command + ["--check"] + pairs,
                                                                 read_only=True))
            differing = station.get("rows") or []
        if not check and (differing is None or differing):
            station = self._station(zrctl.run_waiting_for_keeper(command + pairs, read_only=False))
        written = [] if check else station.get("rows") or []
        if differing is None:
            differing = [{"key": row["key"], "file": row["sent"]} for row in written]
        not_taken = [row["key"] for row in written if row.get("camera") != row.get("sent")]
        identity = {"serial": station["serial"]} if station.get("serial") else None
        out = {
            "identity": identity,
            "differing": differing,
            "written": written,
            "not_taken": not_taken,
            "changed": bool(differing) if check else bool(written),
        }
        if self._task.diff and differing:
            out["diff"] = diff_of(differing, self._params(zrctl), identity)
        exit_status = station.get("exit")
        if not_taken:
            out.update(failed=True, msg="rows did not take: %s" % ", ".join(not_taken))
        elif exit_status not in (EXIT_OK, EXIT_DIFFER) or (exit_status == EXIT_DIFFER and not check):
            out.update(failed=True, msg=error_text(station.get("error")) or
                       "zrctl exited with status %s" % exit_status, rc=exit_status)
        return out

    def _snapshot(self, zrctl, args, folder):
        """Settings without a file: only their rows count. A station's apply
        takes a file, so the camera's own values, read first (with the
        station's checks: its channel and its serial number), stand for it."""
        stations = self._transfer(zrctl, folder, "camera.ini", data=stations_text(args, None))
        run = zrctl.run_waiting_for_keeper(
            ["--stations", stations, "--json", "read-all", "-o", zrctl.join(folder, "{station}.zr")],
            read_only=True)
        station = self._station(run)
        if station.get("exit") != EXIT_OK:
            raise AnsibleActionFail(error_text(station.get("error")) or run.message)
        return zrctl.join(folder, STATION + ".zr")

    @staticmethod
    def _station(run):
        """The station's summary from the stations run's JSON; a failure
        before the station ran fails the task."""
        if isinstance(run.data, list) and len(run.data) == 1 and isinstance(run.data[0], dict):
            return run.data[0]
        raise AnsibleActionFail(run.message, result={"rc": run.rc, "stdout": run.stdout,
                                                     "stderr": run.stderr})

    def _params(self, zrctl):
        key = (self._connection._load_name, task_host(self), zrctl.program)
        if key not in _PARAMS:
            run = zrctl.run(["params", "--json"], read_only=True)
            _PARAMS[key] = run.data if run.rc == EXIT_OK and isinstance(run.data, list) else []
        return _PARAMS[key]

    def _refuse_what_the_keeper_would_undo(self, zrctl, args, folder, pairs, task_vars):
        """Settings that differ from what the keeper holds this camera's
        station at: the keeper would write them back at its next round."""
        station = matching_station(task_vars.get("zr_stations"), args)
        if not station or not station.get("golden"):
            return
        station_pairs = assignments(station.get("settings"))
        if set(pairs) <= set(station_pairs):
            return  # the station's own settings, as apply.yml gives them
        source = self._find_needle("files", self._templar.template(station["golden"]))
        kept = self._transfer(zrctl, folder, "kept.zr", source=source)
        wanted = self._transfer(zrctl, folder, "wanted.zr", source=source)
        for target, extra in ((kept, station_pairs), (wanted, station_pairs + pairs)):
            if extra:
                edit = zrctl.run(["edit", target] + extra, read_only=True)
                if edit.rc != EXIT_OK:
                    raise AnsibleActionFail(edit.message)
        compared = zrctl.run(["--json", "diff", kept, wanted], read_only=True)
        if compared.rc == EXIT_OK:
            return
        if compared.rc != EXIT_DIFFER or not isinstance(compared.data, dict):
            raise AnsibleActionFail(compared.message)
        differences = ", ".join("%s=%s (station %s holds %s)" % (d["key"], d["b"], station["name"],
                                                                  d["a"])
                                for d in compared.data.get("differences", []))
        raise AnsibleActionFail(
            "settings differ from station %s's golden %s in the keeper's stations file, "
            "and the keeper would undo them at its next round: %s"
            % (station["name"], station["golden"], differences))


def task_host(action):
    return getattr(action._play_context, "remote_addr", None)
