#!/usr/bin/python3
"""Runs the shell examples of README.md and docs/*.md (their ```sh blocks)
against simulated cameras, in a folder of the test's own.

Each example line runs as written but for the substitutions below: the
devices become zrsim links in the folder, the simulated library's bare name
its built path. An example that cannot run here (the build itself, a
maker's library, a package install) is skipped by a rule that says why, and
listed by file and line. An example runs to the exit status its comment
promises ("# exit 4: ..."), else to 0; one ending in "&" is started and left
running until the next example needs the device it makes.

Usage: doc_examples_test.py ZRCTL ZRSIM CLSERSIM PYTHONPATH SOURCE_DIR
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time

# (pattern, why): an example line that matches is not run.
SKIPPED = [
    (r"^\./(run|test)\.sh", "builds the whole project"),
    (r"^(cmake|ctest|cd build|mkdir -p build-|build-fuzz/|ASAN_OPTIONS)", "a build step"),
    (r"\bapt install\b", "installs a package"),
    (r"/opt/grabber/|clserxyz\.so", "a maker's library, which this PC does not have"),
    (r"-m build\b|-m venv\b|^venv/bin/",
     "the wheel and its venv: scripts/package-tests.sh makes and tries them"),
    (r"windows-tests\.sh|wine-session\.sh|^wine ", "the Windows build under Wine"),
    (r"--stations line2\.ini", "the page's stations file names a maker's library (station4)"),
    (r"^ansible-(galaxy|playbook)\b",
     "a plant's hosts: the collection's own test (ansible.end_to_end) plays on three"),
]


def substitutions(folder, clsersim, pythonpath):
    """What an example names, and what it stands for here."""
    return [
        ("/dev/ttyUSB0", str(folder / "ttyUSB0")),
        ("/dev/ttyUSB1", str(folder / "ttyUSB1")),
        ("/tmp/camera", str(folder / "camera")),
        ("-L libclsersim.so", f"-L {clsersim}"),
        ("PYTHONPATH=build/python", f"PYTHONPATH={pythonpath}"),
    ]


def examples(source):
    """(file, line, command) of every line of each sh block, with its
    continuation lines joined."""
    found = []
    for page in [source / "README.md", *sorted((source / "docs").glob("*.md"))]:
        text = page.read_text(encoding="utf-8")
        for block in re.finditer(r"^```sh\n(.*?)^```", text, re.S | re.M):
            first = text.count("\n", 0, block.start(1)) + 1
            pending, start = "", 0
            for offset, line in enumerate(block.group(1).splitlines()):
                if not pending:
                    start = first + offset
                pending += line.rstrip("\\") if line.endswith("\\") else line
                if line.endswith("\\"):
                    continue
                if pending.strip():
                    found.append((page.relative_to(source), start, pending.strip()))
                pending = ""
    return found


def expected_exit(command):
    match = re.search(r"#\s*exit (\d+):", command)
    return int(match.group(1)) if match else 0


def wait_for(path, seconds=10):
    deadline = time.monotonic() + seconds
    while not path.exists():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def main():
    zrctl, zrsim, clsersim, pythonpath, source = sys.argv[1:6]
    source = pathlib.Path(source)
    failures, skipped, ran = [], [], 0
    background = []
    with tempfile.TemporaryDirectory(prefix="zr-doc-examples-") as folder_name:
        folder = pathlib.Path(folder_name)
        env = dict(os.environ,
                   PATH=os.pathsep.join([str(pathlib.Path(zrctl).parent),
                                         str(pathlib.Path(zrsim).parent), os.environ["PATH"]]),
                   ZRSIM_READ_WAIT="0", ZR_DEV_DIR=str(folder / "no-devices"),
                   PYTHONPATH=pythonpath)  # zrcam as the package installs it
        env.pop("ZRCTL_PORT", None)
        (folder / "no-devices").mkdir()
        for name in ("ttyUSB0", "ttyUSB1"):
            background.append(subprocess.Popen(
                [zrsim, "--exit-with-parent", "--link", str(folder / name)],
                stdout=subprocess.DEVNULL, env=env))
            wait_for(folder / name)
        try:
            for page, line, command in examples(source):
                why = next((why for pattern, why in SKIPPED if re.search(pattern, command)), None)
                if why:
                    skipped.append(f"{page}:{line}: {why}: {command}")
                    continue
                for name, stands_for in substitutions(folder, clsersim, pythonpath):
                    command = command.replace(name, stands_for)
                ran += 1
                if command.endswith("&"):
                    link = re.search(r"--link (\S+)", command)
                    background.append(subprocess.Popen(
                        ["bash", "-c", command[:-1]], cwd=folder, env=env,
                        stdout=subprocess.DEVNULL))
                    if link and not wait_for(pathlib.Path(link.group(1))):
                        failures.append(f"{page}:{line}: {link.group(1)} did not appear")
                    continue
                run = subprocess.run(["bash", "-c", command], cwd=folder, env=env,
                                     capture_output=True, text=True, timeout=120)
                if run.returncode != expected_exit(command):
                    failures.append(f"{page}:{line}: exit {run.returncode}, not "
                                    f"{expected_exit(command)}: {command}\n{run.stderr}")
        finally:
            for child in background:
                child.terminate()
                child.wait(timeout=10)
    for entry in skipped:
        print("skipped", entry)
    for entry in failures:
        print("FAILED", entry)
    print(f"{ran} examples run, {len(failures)} failed, {len(skipped)} skipped")
    return 1 if failures or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
