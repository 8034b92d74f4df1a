# Fixtures of the zrcam tests: the simulated camera as a zrsim process on a
# pseudo-terminal, and the simulated Camera Link library. ctest passes their
# paths (ZRSIM, CLSERSIM) and puts the built module on PYTHONPATH.
import os
import subprocess

import pytest


def _required_path(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.exit(f"{variable} is not set: run these tests through ctest", returncode=2)
    return path


@pytest.fixture(scope="session")
def clsersim():
    return _required_path("CLSERSIM")


@pytest.fixture
def zrsim():
    """Starts zrsim with the given options; gives its device path.
    zrsim.stop(device) ends that one: its pseudo-terminal hangs up, as a
    device does that is unplugged."""
    program = _required_path("ZRSIM")
    children = {}

    def start(*options):
        child = subprocess.Popen([program, "--exit-with-parent", *options],
                                 stdout=subprocess.PIPE, text=True)
        device = child.stdout.readline().strip()
        children.setdefault(device, []).append(child)
        assert device.startswith("/dev/"), f"zrsim printed {device!r}"
        return device

    def stop(device):
        for child in children.pop(device):
            child.terminate()
            child.wait(timeout=10)
            child.stdout.close()

    start.stop = stop
    yield start
    for device in list(children):
        stop(device)


@pytest.fixture
def sim_environment(monkeypatch):
    """The simulated library answers short reads at once."""
    monkeypatch.setenv("ZRSIM_READ_WAIT", "0")
    return monkeypatch


@pytest.fixture(scope="session", autouse=True)
def own_port_locks(tmp_path_factory):
    """The simulated board's ports are locked across processes: these tests
    keep their locks apart from other test programs running beside them."""
    os.environ["ZRSIM_CL_LOCK_DIR"] = str(tmp_path_factory.mktemp("cl-locks"))
    yield
    del os.environ["ZRSIM_CL_LOCK_DIR"]
