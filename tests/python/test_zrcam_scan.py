# zrcam.ports(), zrcam.scan() and zrcam.open(serial=...) against zrsim
# cameras in a device folder of the test's own (ZR_DEV_DIR), never /dev.
import ast
import inspect
import pathlib

import pytest

import zrcam

KEYS = ["channel", "device", "library", "cl_port", "baud", "vendor", "model", "serial",
        "version", "in_use_by", "status", "reason", "by_id"]


@pytest.fixture
def dev(tmp_path, monkeypatch):
    folder = tmp_path / "dev"
    folder.mkdir()
    (tmp_path / "no-boards").mkdir()
    monkeypatch.setenv("ZR_DEV_DIR", str(folder))
    monkeypatch.setenv("CLSERIALPATH", str(tmp_path / "no-boards"))
    return folder


def test_ports_and_scan_find_the_cameras_of_the_device_folder(zrsim, dev):
    zrsim("--serial", "1000001", "--link", str(dev / "ttyUSB0"))
    zrsim("--serial", "1000002", "--model", "LINE-B", "--link", str(dev / "ttyUSB1"))

    assert [p["device"] for p in zrcam.ports()["serial"]] == [str(dev / "ttyUSB0"),
                                                              str(dev / "ttyUSB1")]
    records = zrcam.scan()
    assert [list(r) for r in records] == [KEYS, KEYS]
    assert records[1] == {
        "channel": str(dev / "ttyUSB1"), "device": str(dev / "ttyUSB1"), "library": None,
        "cl_port": None, "baud": 9600, "vendor": "MORVALE", "model": "LINE-B",
        "serial": "1000002", "version": "1.0.0.0", "in_use_by": None, "status": "camera",
        "reason": None, "by_id": None}
    # Only the devices given, and never one excluded.
    assert [r["serial"] for r in zrcam.scan(dev / "ttyUSB1")] == ["1000002"]
    assert [r["serial"] for r in zrcam.scan(exclude=["*USB0"])] == ["1000002"]
    # With all=True the channel not opened too, and why.
    excluded = zrcam.scan(exclude=["*USB0"], all=True)[0]
    assert (excluded["device"], excluded["status"], excluded["reason"]) == (
        str(dev / "ttyUSB0"), "not opened", "excluded by *USB0")


def test_open_by_serial_finds_the_one_camera_that_has_it(zrsim, dev):
    zrsim("--serial", "1000001", "--link", str(dev / "ttyUSB0"))
    zrsim("--serial", "1000002", "--link", str(dev / "ttyUSB1"))
    zrsim("--serial", "1000002", "--link", str(dev / "ttyUSB2"))

    with zrcam.open(serial="1000001") as camera:
        assert camera.port == str(dev / "ttyUSB0")
        assert camera.info()["serial"] == "1000001"
    with pytest.raises(zrcam.Error, match="no camera with serial number 1000009 was found"):
        zrcam.open(serial="1000009")
    with pytest.raises(zrcam.Error, match="2 cameras have serial number 1000002"):
        zrcam.open(serial="1000002")
    # The scan behind serial=... never opens what exclude names.
    with zrcam.open(serial="1000002", exclude=["ttyUSB2"]) as camera:
        assert camera.port == str(dev / "ttyUSB1")
    with pytest.raises(ValueError, match="narrow the scan of serial="):
        zrcam.open("/dev/null", exclude=["ttyUSB2"])


def test_the_console_is_never_opened(tmp_path):
    # /dev/tty, the controlling terminal, is one of the console's devices; a
    # link to it is the same device.
    link = tmp_path / "ttyUSB7"
    link.symlink_to("/dev/tty")
    for port in ("/dev/tty", link):
        with pytest.raises(zrcam.Error, match="is the console, which zrcam never opens"):
            zrcam.open(port)


@pytest.mark.parametrize("arguments", [
    {"port": "/dev/null"}, {"cl_library": "x.so"}, {"simulated": True}, {"cl_port": 0}])
def test_serial_takes_the_place_of_every_other_channel(arguments):
    with pytest.raises(ValueError, match="serial=... finds the camera's channel itself"):
        zrcam.open(serial="1000001", **arguments)


def test_a_camera_link_port_is_scanned_at_the_librarys_rate(clsersim, sim_environment, dev):
    records = zrcam.scan([], cl_library=clsersim, cl_port=0)
    assert len(records) == 1
    assert (records[0]["library"], records[0]["cl_port"], records[0]["device"],
            records[0]["baud"], records[0]["status"]) == (clsersim, 0, None, 9600, "camera")


# stubtest sees the stub's names, but not the arguments of the module's
# functions (which have no inspectable signature): compare those with the
# signature line pybind11 puts first in each docstring.
def _stub_functions():
    stub = ast.parse(pathlib.Path(zrcam.__file__).with_name("zrcam.pyi").read_text())
    found = {}
    for node in stub.body:
        if isinstance(node, ast.FunctionDef):
            found[node.name] = node
        if isinstance(node, ast.ClassDef) and node.name == "Camera":
            for item in node.body:
                if isinstance(item, ast.FunctionDef) and not item.decorator_list:
                    found["Camera." + item.name] = item
    return found


def _stub_parameters(node):
    names = [a.arg for a in node.args.posonlyargs + node.args.args]
    if node.args.kwonlyargs:
        names += ["*"] + [a.arg for a in node.args.kwonlyargs]
    return [n for n in names if n != "self"]


def _runtime_parameters(function):
    line = function.__doc__.splitlines()[0]
    inside = line[line.index("(") + 1:line.rindex(")")]
    names = []
    for part in (p.strip() for p in inside.split(",")):
        name = part.split(":")[0].split("=")[0].strip()
        if name and name != "self":
            names.append(name)
    return names


@pytest.mark.parametrize("name", [n for n in _stub_functions()
                                  if not n.startswith("Camera.__")])
def test_the_stub_takes_the_arguments_the_module_takes(name):
    owner, _, attribute = name.rpartition(".")
    function = getattr(zrcam.Camera if owner else zrcam, attribute)
    assert inspect.isroutine(function)
    assert _stub_parameters(_stub_functions()[name]) == _runtime_parameters(function)
