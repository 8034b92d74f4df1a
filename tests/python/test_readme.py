# The Python guide's first zrcam example runs as written, on the simulated camera.
import os
import pathlib
import re
import subprocess
import sys

GUIDE = pathlib.Path(__file__).resolve().parents[2] / "docs" / "python.md"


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
