# Camera.apply: the settings held, only the rows that differ written, with
# the same result zrctl apply --json gives.
import pytest

import zrcam


@pytest.fixture
def cam():
    with zrcam.open(simulated=True) as camera:
        yield camera


def test_apply_writes_only_what_differs(zrsim, tmp_path):
    golden = tmp_path / "golden.zr"
    zrcam.save(golden, {"black_level": 100, "flip": 1})
    with zrcam.open(zrsim("--serial", "1000042", "--stuck", "h_width")) as cam:
        first = cam.apply(golden)
        assert first["identity"]["serial"] == "1000042"
        assert first["differing"] == [
            {"key": "black_level", "file": 100, "camera": 128},
            {"key": "flip", "file": 1, "camera": 0}]
        assert first["written"] == [
            {"key": "black_level", "sent": 100, "camera": 100},
            {"key": "flip", "sent": 1, "camera": 1}]
        assert first["not_taken"] == []

        again = cam.apply(str(golden))
        assert (again["differing"], again["written"]) == ([], [])

        # The pairs override the file's rows; check writes nothing.
        checked = cam.apply(golden, settings={"flip": "V", "black_level": 100}, check=True)
        assert checked["differing"] == [{"key": "flip", "file": 2, "camera": 1}]
        assert checked["written"] == []
        assert cam["flip"] == 1

        # A row that does not take is named, not raised (zrctl's exit 4).
        stuck = cam.apply(settings={"h_width": 640})
        assert stuck["not_taken"] == ["h_width"]
        assert stuck["written"] == [{"key": "h_width", "sent": 640, "camera": 1280}]


@pytest.mark.parametrize("golden, settings, error", [
    (None, {"factory_set": 1}, ValueError),
    (None, {"adjust_gain": 3}, ValueError),  # read-only, no bulk-write row
    (None, {"no_such_key": 1}, KeyError),
    ("missing.zr", None, zrcam.FileError),
    ("outside.zr", None, zrcam.FileError),
])
def test_apply_refuses_before_sending(cam, tmp_path, golden, settings, error):
    zrcam.save(tmp_path / "outside.zr", {"black_level": 100})
    raw = bytearray((tmp_path / "outside.zr").read_bytes())
    raw[24 + 4 * 8:24 + 4 * 9] = (999).to_bytes(4, "little")
    (tmp_path / "outside.zr").write_bytes(bytes(raw))
    sent = []
    cam.on_trace = lambda direction, data, when: sent.append(direction)
    with pytest.raises(error):
        cam.apply(None if golden is None else tmp_path / golden, settings=settings)
    assert sent == []
