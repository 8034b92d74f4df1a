# A read-only settings file is never replaced by the module, root or not:
# neither by save() nor by a factory reset's backup, which then resets nothing.
import os

import pytest

import zrcam


@pytest.fixture
def golden(tmp_path):
    path = tmp_path / "golden.zr"
    zrcam.save(path, {"black_level": 64})
    os.chmod(path, 0o444)
    return path


def test_save_refuses_a_read_only_file(golden):
    before = golden.read_bytes()
    with pytest.raises(zrcam.FileError, match="is read-only"):
        zrcam.save(golden, {"black_level": 65})
    assert golden.read_bytes() == before
    assert os.stat(golden).st_mode & 0o7777 == 0o444


def test_no_reset_when_the_backup_is_read_only(golden):
    before = golden.read_bytes()
    with zrcam.open(simulated=True) as cam:
        cam["black_level"] = 10
        with pytest.raises(zrcam.FileError, match="is read-only"):
            cam.factory_reset(backup=golden)
        assert cam["black_level"] == 10
    assert golden.read_bytes() == before
