# A small plant on loopback for the collection's end-to-end test: three
# managed hosts, each a real sshd of its own on 127.0.0.N:2222 (N = 2, 3, 4)
# with a device folder of two zrsim cameras (ZR_DEV_DIR, set by the sshd for
# every session), and a controller that runs the real ansible-playbook over
# ssh with a real inventory.
import json
import os
import pathlib
import re
import signal
import subprocess
import time

SSHD = "/usr/sbin/sshd"
SFTP_SERVER = "/usr/lib/openssh/sftp-server"
PORT = 2222
# A write frame: host>cam, an area below 0x80 (reads ask 0x81 and up).
WRITE_FRAME = re.compile(r"host>cam <STX>0[01]FF[0-7][0-9A-F]")


class Camera:
    def __init__(self, host, index, serial):
        self.host = host
        self.station = "station%d" % (index + 1)
        self.serial = serial
        self.link = host.dev / ("ttyUSB%d" % index)
        self.log = host.folder / ("%s.log" % self.station)
        self.process = None

    def start(self, zrsim, serial=None, stuck=()):
        """Plugs in a camera at this link: this station's, or another one."""
        options = [zrsim, "--exit-with-parent", "--baud", "9600", "--serial", serial or self.serial,
                   "--log", str(self.log), "--link", str(self.link)]
        for key in stuck:
            options += ["--stuck", key]
        self.process = subprocess.Popen(options, stdout=subprocess.PIPE, text=True)
        device = self.process.stdout.readline().strip()
        assert device.startswith("/dev/"), "zrsim printed %r" % device

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=10)
            self.process.stdout.close()
            self.process = None
            self.link.unlink(missing_ok=True)

    def log_size(self):
        return self.log.stat().st_size if self.log.exists() else 0

    def writes_since(self, offset):
        with open(self.log, encoding="utf-8", errors="replace") as log:
            log.seek(offset)
            return [line for line in log if WRITE_FRAME.search(line)]


class Host:
    def __init__(self, root, number):
        self.name = "host%d" % number
        self.address = "127.0.0.%d" % number
        self.folder = root / self.name
        self.dev = self.folder / "dev"
        self.config_dir = self.folder / "etc"
        self.state_dir = self.folder / "state"
        self.sshd = None
        self.cameras = [Camera(self, i, "1%06d" % (number * 10 + i + 1)) for i in range(2)]
        # Station settings of its own, over its golden file's.
        self.settings = {"station1": {"trigger_mode": "OFF"}} if number == 4 else {}
        # A device no scan opens: the second camera's.
        self.scan_exclude = ["*ttyUSB1"] if number == 3 else []


class Plant:
    def __init__(self, root, zrctl, zrsim, collection):
        self.root = pathlib.Path(root)
        self.zrctl = zrctl
        self.zrsim = zrsim
        self.collection = collection
        self.hosts = [Host(self.root, n) for n in (2, 3, 4)]
        self.key = self.root / "id_ed25519"
        self.env = None

    @property
    def cameras(self):
        return [camera for host in self.hosts for camera in host.cameras]

    def start(self):
        self._keygen(self.key)
        (self.root / "authorized_keys").write_text(self.key.with_suffix(".pub").read_text())
        (self.root / "no-boards").mkdir()
        known_hosts = []
        for host in self.hosts:
            for folder in (host.dev, host.config_dir, host.state_dir, host.folder / "tmp"):
                folder.mkdir(parents=True)
            host_key = host.folder / "ssh_host_ed25519_key"
            self._keygen(host_key)
            known_hosts.append("[%s]:%d %s" % (host.address, PORT,
                                               host_key.with_suffix(".pub").read_text().strip()))
            self._start_sshd(host, host_key)
            for camera in host.cameras:
                camera.start(self.zrsim)
        (self.root / "known_hosts").write_text("\n".join(known_hosts) + "\n")
        self._write_golden()
        self._write_inventory()
        self.env = self._controller_environment()
        subprocess.run(["ansible-galaxy", "collection", "install", "--offline", str(self.collection),
                        "-p", str(self.root / "collections")],
                       env=self.env, check=True, stdout=subprocess.DEVNULL)
        for host in self.hosts:
            self._wait_for_sshd(host)

    def stop(self):
        for camera in self.cameras:
            camera.stop()
        for host in self.hosts:
            if host.sshd and host.sshd.poll() is None:
                host.sshd.send_signal(signal.SIGTERM)
                host.sshd.wait(timeout=10)

    @staticmethod
    def _keygen(path):
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", str(path)],
                       check=True, stdout=subprocess.DEVNULL)

    def _start_sshd(self, host, host_key):
        config = host.folder / "sshd_config"
        config.write_text("\n".join([
            "ListenAddress %s" % host.address,
            "Port %d" % PORT,
            "HostKey %s" % host_key,
            "PidFile %s" % (host.folder / "sshd.pid"),
            "AuthorizedKeysFile %s" % (self.root / "authorized_keys"),
            "StrictModes no",
            "UsePAM no",
            "PermitRootLogin prohibit-password",
            "PasswordAuthentication no",
            "KbdInteractiveAuthentication no",
            "Subsystem sftp %s" % SFTP_SERVER,
            "SetEnv ZR_DEV_DIR=%s CLSERIALPATH=%s" % (host.dev, self.root / "no-boards"),
        ]) + "\n")
        os.makedirs("/run/sshd", exist_ok=True)
        log = open(host.folder / "sshd.log", "w")
        host.sshd = subprocess.Popen([SSHD, "-D", "-e", "-f", str(config)],
                                     stdout=log, stderr=subprocess.STDOUT)
        log.close()

    def _wait_for_sshd(self, host):
        deadline = time.monotonic() + 10
        while "Server listening" not in (host.folder / "sshd.log").read_text():
            assert host.sshd.poll() is None, (host.folder / "sshd.log").read_text()
            assert time.monotonic() < deadline, "sshd on %s did not start" % host.address
            time.sleep(0.05)

    def _write_golden(self):
        """The plant's golden settings: two stations, both unlike a fresh
        camera's defaults."""
        folder = self.root / "golden"
        folder.mkdir()
        for name, values in (("station1", ["trigger_mode=FIXED", "black_level=40"]),
                             ("station2", ["black_level=60", "shutter_speed=1/250"])):
            subprocess.run([self.zrctl, "edit", str(folder / ("%s.zr" % name))] + values,
                           check=True, stdout=subprocess.DEVNULL)

    def _write_inventory(self):
        hosts = {}
        for host in self.hosts:
            hosts[host.name] = {
                "ansible_host": host.address,
                "ansible_remote_tmp": str(host.folder / "tmp"),
                "zr_config_dir": str(host.config_dir),
                "zr_state_dir": str(host.state_dir),
                "zr_golden_dir": str(host.config_dir / "golden"),
                "zr_scan_exclude": host.scan_exclude,
                "zr_stations": [dict({
                    "name": camera.station,
                    "port": str(camera.link),
                    "serial": camera.serial,
                    "golden": str(self.root / "golden" / ("%s.zr" % camera.station)),
                }, **({"settings": host.settings[camera.station]}
                      if camera.station in host.settings else {})) for camera in host.cameras],
            }
        inventory = {"all": {
            "vars": {
                "ansible_user": "root",
                "ansible_port": PORT,
                "ansible_python_interpreter": "/usr/bin/python3",
                "ansible_ssh_private_key_file": str(self.key),
                "zr_zrctl": self.zrctl,
            },
            "hosts": hosts,
        }}
        # JSON is YAML: the inventory plugin for YAML reads it.
        (self.root / "inventory.yml").write_text(json.dumps(inventory, indent=2))

    def _controller_environment(self):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith("ANSIBLE_") and key != "ZR_DEV_DIR"}
        env.update({
            "ANSIBLE_HOME": str(self.root / "ansible-home"),
            "ANSIBLE_LOCAL_TEMP": str(self.root / "ansible-home" / "tmp"),
            "ANSIBLE_COLLECTIONS_PATH": str(self.root / "collections"),
            "ANSIBLE_INVENTORY": str(self.root / "inventory.yml"),
            "ANSIBLE_SSH_CONTROL_PATH_DIR": str(self.root / "cp"),
            "ANSIBLE_SSH_ARGS": "-o ControlMaster=auto -o ControlPersist=no -o IdentitiesOnly=yes "
                                "-o UserKnownHostsFile=%s -o StrictHostKeyChecking=yes"
                                % (self.root / "known_hosts"),
            "ANSIBLE_HOST_KEY_CHECKING": "True",
            "ANSIBLE_PIPELINING": "True",
            "ANSIBLE_STDOUT_CALLBACK": "json",
            "ANSIBLE_NOCOLOR": "1",
            "ANSIBLE_DEPRECATION_WARNINGS": "False",
            "ANSIBLE_FORKS": "6",
            "PYTHONDONTWRITEBYTECODE": "1",
        })
        return env

    def playbook(self, name, *options):
        """Runs a playbook of the installed collection (or one of the test's
        own, by its path); gives its exit status and the JSON callback's
        record."""
        book = self.root / "collections" / "ansible_collections" / "morvale" / "zr" / "playbooks" / name
        run = subprocess.run(["ansible-playbook", str(book)] + list(options), env=self.env,
                             cwd=self.root, capture_output=True, text=True, timeout=600)
        try:
            record = json.loads(run.stdout)
        except ValueError:
            raise AssertionError("%s printed no JSON (exit %d):\n%s\n%s"
                                 % (name, run.returncode, run.stdout, run.stderr))
        return run.returncode, record


def task_results(record, task_name):
    """Per host, the results of the task of that name (a loop's items); a
    role's task is named "ROLE : NAME"."""
    found = {}
    for play in record["plays"]:
        for task in play["tasks"]:
            name = task["task"]["name"]
            if name == task_name or name.endswith(" : " + task_name):
                for host, result in task["hosts"].items():
                    found[host] = result.get("results", [result])
    return found
