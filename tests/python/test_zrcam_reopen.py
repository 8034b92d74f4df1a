# A camera that goes away, comes back, or is another one, at line speed:
# zrsim processes behind the names a USB adapter gets (ttyUSBn and its
# serial/by-id link, in a device folder of the test's own), and a cable the
# test pulls and plugs into another camera.
import os
import re
import select
import threading
import tty

import pytest

import zrcam
from test_zrcam import CAMERA_CALLS, sent_bytes

SERIAL_A, SERIAL_B = "1111111", "2222222"
LOST_TEXT = "ERROR - Serial communication I/O error."


def host_frames(log):
    """The command texts a zrsim log shows coming from the host."""
    return re.findall(r"host>cam <STX>([0-9A-F]{14})<ETX>", log.read_text()) if log.exists() else []


def is_read(text):
    return int(text[4:6], 16) & 0x80 != 0  # the area code of a read has bit 7 set


class DeviceFolder:
    """ZR_DEV_DIR for the camera object: ttyUSBn links to zrsim devices, and
    the adapter's serial/by-id link to one of them."""

    def __init__(self, root, zrsim):
        self.root = root
        self.zrsim = zrsim
        self.by_id = root / "serial" / "by-id" / "usb-ZR_Adapter_A10K3X2Q-if00-port0"
        self.by_id.parent.mkdir(parents=True)
        self.devices = {}

    def plug(self, name, serial, log=None, adapter=True):
        """A camera behind DIR/name; with adapter, the by-id link points to it."""
        options = ["--baud", "9600", "--serial", serial, "--link", str(self.root / name)]
        if log:
            options += ["--log", str(log)]
        self.devices[name] = self.zrsim(*options)
        if adapter:
            if self.by_id.is_symlink():
                self.by_id.unlink()
            self.by_id.symlink_to(f"../../{name}")
        return str(self.root / name)

    def unplug(self, name):
        self.zrsim.stop(self.devices.pop(name))


@pytest.fixture
def dev(tmp_path, zrsim, monkeypatch):
    monkeypatch.setenv("ZR_DEV_DIR", str(tmp_path))
    return DeviceFolder(tmp_path, zrsim)


# Every call that talks to the camera.
CALLS = {name: call for name, call in CAMERA_CALLS.items() if name != "close"}


def test_a_lost_camera_is_refused_until_reopen_finds_it_again(dev, tmp_path):
    golden = tmp_path / "golden.zr"
    zrcam.save(golden, {"black_level": 100})
    with zrcam.open(dev.plug("ttyUSB0", SERIAL_A)) as cam:
        assert cam.info()["serial"] == SERIAL_A
        dev.unplug("ttyUSB0")
        with pytest.raises(zrcam.CameraError) as caught:
            cam["black_level"]
        assert (caught.value.code, caught.value.text) == (11, LOST_TEXT)

        # Every call is refused at once, and nothing goes to the line.
        sent = sent_bytes(cam)
        for name, call in CALLS.items():
            with pytest.raises(zrcam.CameraError) as caught:
                call(cam, golden)
            assert (caught.value.code, caught.value.text) == (11, LOST_TEXT), name
            assert str(caught.value).endswith(": " + LOST_TEXT), name
        assert sent == []

        # Not back yet: the reopen fails on the adapter's link, and the
        # camera stays lost.
        with pytest.raises(zrcam.CameraError) as caught:
            cam.reopen()
        assert str(dev.by_id) in str(caught.value)
        assert cam.closed
        with pytest.raises(zrcam.CameraError) as caught:
            cam["black_level"]
        assert caught.value.code == 11

        # Plugged in again, the adapter is ttyUSB1 now, and another
        # station's adapter took ttyUSB0: it never hears of this camera.
        other_log = tmp_path / "other.log"
        dev.plug("ttyUSB0", SERIAL_B, log=other_log, adapter=False)
        dev.plug("ttyUSB1", SERIAL_A)
        assert cam.reopen() == {"vendor": "MORVALE", "model": "ZR-VT300DLC", "serial": SERIAL_A,
                                "version": "1.0.0.0"}
        assert not cam.closed
        cam["black_level"] = 70
        assert cam["black_level"] == 70
        assert other_log.read_text() == ""


def test_reopen_names_another_camera_and_takes_it(dev):
    with zrcam.open(dev.plug("ttyUSB0", SERIAL_A)) as cam:
        assert cam.info()["serial"] == SERIAL_A
        dev.unplug("ttyUSB0")
        dev.plug("ttyUSB0", SERIAL_B)
        with pytest.raises(zrcam.OtherCameraError) as caught:
            cam.reopen()
        error = caught.value
        assert isinstance(error, zrcam.CameraError)
        assert (error.old, error.new) == (SERIAL_A, SERIAL_B)
        assert str(error) == (f"another camera answers on {cam.port}: serial number {SERIAL_B} "
                              f"(before: {SERIAL_A})")
        assert cam.reopen()["serial"] == SERIAL_B
        cam["black_level"] = 70
        assert cam["black_level"] == 70


def test_reopen_of_a_camera_that_never_went_away():
    with zrcam.open(simulated=True) as cam:
        cam["black_level"] = 70
        assert cam.reopen()["serial"] == "1234567"
        assert cam["black_level"] == 70
        cam.close()
        with pytest.raises(zrcam.CameraError):
            cam.reopen()  # the simulated camera ended with the close
        assert cam.closed


class Cable:
    """A serial cable the test pulls and plugs into another camera: the
    camera object opens `device`; bytes pass between it and the zrsim device
    the cable is plugged into, and are lost while it is pulled."""

    def __init__(self):
        self._host, slave = os.openpty()
        tty.setraw(slave)
        self._slave = slave  # kept open, so the host side may close and reopen
        self.device = os.ttyname(slave)
        self._camera = None
        self._next = []
        self._done = threading.Event()
        self._wake_read, self._wake = os.pipe()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def plug(self, device):
        camera = os.open(device, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(camera)
        self._switch(camera)

    def pull(self):
        self._switch(None)

    def close(self):
        self._switch("end")
        self._thread.join(10)
        for fd in (self._host, self._slave, self._wake_read, self._wake):
            os.close(fd)

    def _switch(self, camera):
        self._done.clear()
        self._next.append(camera)
        os.write(self._wake, b"x")
        assert self._done.wait(10)

    def _run(self):
        while True:
            watched = [self._host, self._wake_read] + ([self._camera] if self._camera else [])
            ready, _, _ = select.select(watched, [], [])
            if self._wake_read in ready:
                os.read(self._wake_read, 64)
                camera = self._next.pop(0)
                if self._camera:
                    os.close(self._camera)
                self._camera = None if camera == "end" else camera
                self._done.set()
                if camera == "end":
                    return
                continue
            if self._host in ready:
                data = os.read(self._host, 4096)
                if self._camera:
                    os.write(self._camera, data)
            if self._camera in ready:
                os.write(self._host, os.read(self._camera, 4096))


@pytest.fixture
def cable():
    line = Cable()
    yield line
    line.close()


WRITES = {
    "set": lambda cam, path: cam.__setitem__("black_level", 100),
    "write_all": lambda cam, path: cam.write_all(path),
    "factory_reset": lambda cam, path: cam.factory_reset(),
    # What a read shows does not vouch for the camera: only the write's check does.
    "info, then set": lambda cam, path: (cam.info(), cam.__setitem__("black_level", 100)),
}


def timed_out_read(cam):
    with pytest.raises(zrcam.CameraError) as caught:
        cam["black_level"]
    assert caught.value.code == 5


@pytest.mark.parametrize("write", WRITES.values(), ids=WRITES.keys())
def test_after_a_failed_exchange_another_camera_gets_no_write(zrsim, cable, tmp_path, write):
    golden = tmp_path / "golden.zr"
    zrcam.save(golden, {"black_level": 100})
    cable.plug(zrsim("--baud", "9600", "--serial", SERIAL_A))
    other_log = tmp_path / "other.log"
    other = zrsim("--baud", "9600", "--serial", SERIAL_B, "--log", str(other_log))
    with zrcam.open(cable.device) as cam:
        assert cam.info()["serial"] == SERIAL_A
        cable.pull()
        timed_out_read(cam)
        cable.plug(other)
        with pytest.raises(zrcam.OtherCameraError) as caught:
            write(cam, golden)
        assert (caught.value.old, caught.value.new) == (SERIAL_A, SERIAL_B)
        frames = host_frames(other_log)
        assert frames and all(is_read(text) for text in frames), frames
        # The camera now answering is the known one: the next call goes to it.
        assert cam["black_level"] == 128


def test_a_write_after_a_failed_exchange_waits_for_the_same_camera(zrsim, cable, tmp_path):
    log = tmp_path / "camera.log"
    camera = zrsim("--baud", "9600", "--serial", SERIAL_A, "--log", str(log))
    cable.plug(camera)
    with zrcam.open(cable.device) as cam:
        assert cam.info()["serial"] == SERIAL_A
        cable.pull()
        timed_out_read(cam)
        with pytest.raises(zrcam.CameraError) as caught:
            cam["black_level"] = 100
        assert caught.value.code == 5
        assert "nothing was written" in str(caught.value)

        cable.plug(camera)
        before = len(host_frames(log))
        cam["black_level"] = 100
        frames = host_frames(log)[before:]
        # The serial number is read first, then the value goes out.
        assert [is_read(text) for text in frames] == [True] * 4 + [False], frames
        assert cam["black_level"] == 100
