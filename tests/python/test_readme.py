# The Python guide's examples: the first runs as written on the simulated camera, and
# all pass mypy --strict against the module's types.
import os
import pathlib
import re
import subprocess
import sys

import pytest

import zrcam

GUIDE = pathlib.Path(__file__).resolve().parents[2] / "docs" / "python.md"


def python_examples():
    return re.findall(r"^```python\n(.*?)^```", GUIDE.read_text(encoding="utf-8"), re.S | re.M)


def readme_example():
    text = GUIDE.read_text(encoding="utf-8")
    return re.search(r"```python\n(.*?)```", text, re.S).group(1)


def test_readme_example_runs_as_written(tmp_path):
    example = readme_example()
    assert "simulated=True" in example
    run = subprocess.run([sys.executable, "-c", example], cwd=tmp_path, capture_output=True,
                         text=True, timeout=90, env=dict(os.environ))
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()
    assert lines[-2:] == ["64", "['trigger_mode', 'shutter_speed', 'analog_gain']"], run.stdout
    assert (tmp_path / "golden.zr").stat().st_size == 196
    assert (tmp_path / "before.zr").stat().st_size == 196


def test_the_guides_examples_pass_mypy_strict(tmp_path):
    pytest.importorskip("mypy")
    files = []
    for n, example in enumerate(python_examples()):
        files.append(tmp_path / f"example{n}.py")
        files[-1].write_text(example)
    assert len(files) >= 3
    stubs = pathlib.Path(zrcam.__file__).parent  # zrcam.pyi, beside the built module
    run = subprocess.run([sys.executable, "-m", "mypy", "--strict", *map(str, files)],
                         cwd=tmp_path, capture_output=True, text=True, timeout=180,
                         env=dict(os.environ, MYPYPATH=str(stubs),
                                  MYPY_CACHE_DIR=str(tmp_path / "cache")))
    assert run.returncode == 0, run.stdout
