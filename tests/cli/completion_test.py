#!/usr/bin/python3
"""The bash completion of zrctl and zrsim as a user meets it: a line typed
into an interactive bash, completed by readline with the scripts loaded
through bash-completion, and the line read back as readline holds it.

Usage: completion_test.py ZRCTL ZRSIM SOURCE_DIR
"""
import os
import re
import shutil
import sys
import tempfile
import unittest

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
SKIPPED = 77  # ctest's SKIP_RETURN_CODE

try:
    import pexpect
except ImportError:
    print("python3-pexpect is not installed", file=sys.stderr)
    sys.exit(SKIPPED)

PROMPT = "completion-test> "
# Prints readline's line between markers, bound to a key of its own.
SHOW_LINE_KEY = "\x18z"  # Ctrl+X z
SHOW_LINE = r"""bind -x '"\C-xz": printf "\n<<%s>>\n" "$READLINE_LINE"'"""

# (line typed, keys pressed, the line readline holds afterwards)
CASES = [
    ("zrctl ver", "\t", "zrctl verify "),
    ("zrctl --sim f", "\t", "zrctl --sim factory-reset "),
    ("zrctl --q", "\t", "zrctl --quiet "),
    ("zrctl --pro", "\t", "zrctl --progress "),
    ("zrctl -b 1", "\t", "zrctl -b 115200 "),
    ("zrctl -p /dev/nul", "\t", "zrctl -p /dev/null "),
    # The ports zrctl lists, but not the console (here by its by-id link).
    ("zrctl -p dev/", "\t", "zrctl -p dev/ttyUSB3 "),
    ("zrctl --sim get info_en", "\t", "zrctl --sim get info_enable "),
    ("zrctl -p /dev/null get info_2", "\t\t", "zrctl -p /dev/null get info_2"),
    # A value completes after its "=", the key stays once.
    ("zrctl --sim set analog_gain=x1.", "\t", "zrctl --sim set analog_gain=x1."),
    ("zrctl --sim set analog_gain=x1.", "\t\t", "zrctl --sim set analog_gain=x1."),
    ("zrctl --sim set trigger_mode=fi", "\t", "zrctl --sim set trigger_mode=FIXED "),
    ("zrctl --sim set shutter_speed=v", "\t", "zrctl --sim set shutter_speed=VARIABLE "),
    ("zrctl set flip=1 trigger_m", "\t", "zrctl set flip=1 trigger_mode="),
    ("zrctl edit golden.zr fl", "\t", "zrctl edit golden.zr flip="),
    ("zrctl edit golden.zr fl", "\t\t", "zrctl edit golden.zr flip="),
    ("zrctl edit golden.zr fl", "\t\t\t", "zrctl edit golden.zr flip="),
    ("zrctl edit golden.zr flip=h", "\t", "zrctl edit golden.zr flip=H"),
    ("zrctl edit golden.zr flip=hv", "\t", "zrctl edit golden.zr flip=HV "),
    ("zrctl edit gol", "\t", "zrctl edit golden.zr "),
    ("zrctl show gol", "\t", "zrctl show golden.zr "),
    ("zrctl write-all --veri", "\t", "zrctl write-all --verify "),
    ("zrctl scan --exclude 'ttyACM*' --a", "\t", "zrctl scan --exclude 'ttyACM*' --all "),
    ("zrctl scan --incl", "\t", "zrctl scan --include-ttyS "),
    ("zrctl --ser", "\t", "zrctl --serial "),
    ("zrctl --sim query --ra", "\t", "zrctl --sim query --raw "),  # --r: --raw, --report
    ("zrctl get --veri", "\t", "zrctl get --veri"),
    # The reserved row is no setting: never offered.
    ("zrctl --sim set res", "\t", "zrctl --sim set res"),
    ("zrctl edit golden.zr res", "\t\t", "zrctl edit golden.zr res"),
    ("zrctl --sim get res", "\t\t", "zrctl --sim get res"),
    ("zrctl --stations line.ini --station st2", "\t", "zrctl --stations line.ini --station st2.b "),
    ("zrctl --stations li", "\t", "zrctl --stations line.ini "),
    ("zrsim --fac", "\t", "zrsim --factory-polls "),
    ("zrsim --exit", "\t", "zrsim --exit-with-parent "),
    ("zrsim --load gol", "\t", "zrsim --load golden.zr "),
    ("zrsim --stuck bla", "\t", "zrsim --stuck black_level "),
    ("zrsim --stuck res", "\t\t", "zrsim --stuck res"),
]


class BashCompletion(unittest.TestCase):
    zrctl = zrsim = source = ""

    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="zr-completion-")
        with open(os.path.join(cls.home, "golden.zr"), "wb") as f:
            f.write(b"\0" * 196)
        os.mkdir(os.path.join(cls.home, "logs"))
        os.makedirs(os.path.join(cls.home, "dev", "serial", "by-id"))
        open(os.path.join(cls.home, "dev", "ttyUSB3"), "w").close()
        os.symlink("/dev/console",
                   os.path.join(cls.home, "dev", "serial", "by-id", "usb-Console-if00"))
        with open(os.path.join(cls.home, "line.ini"), "w") as f:
            f.write("# line 2\n[st1]\nport = /dev/ttyUSB0\n [st2.b]\nport = /dev/ttyUSB1\n")
        bin_dirs = {os.path.dirname(cls.zrctl), os.path.dirname(cls.zrsim)}
        env = {
            "PATH": ":".join(sorted(bin_dirs)) + ":/usr/bin:/bin",
            "HOME": cls.home,
            "INPUTRC": "/dev/null",
            "TERM": "dumb",
            "PS1": PROMPT,
            "LC_ALL": "C.UTF-8",
            "ZR_DEV_DIR": "dev",  # zrctl ports lists the devices of the folder above
        }
        cls.bash = pexpect.spawn(
            "/bin/bash", ["--norc", "--noprofile", "-i"], cwd=cls.home, env=env,
            encoding="utf-8", dimensions=(50, 500), timeout=20)
        for command in [
            "bind 'set completion-query-items 0'",
            "bind 'set page-completions off'",
            "bind 'set bell-style none'",
            SHOW_LINE,
            f". {BASH_COMPLETION}",
            f". {cls.source}/cli/completion/zrctl",
            f". {cls.source}/sim/completion/zrsim",
            "echo ready-$((6 * 7))",
        ]:
            cls.bash.sendline(command)
        cls.bash.expect("ready-42")
        cls.bash.expect_exact(PROMPT)

    @classmethod
    def tearDownClass(cls):
        cls.bash.sendline("exit")
        cls.bash.close(force=True)
        shutil.rmtree(cls.home)

    def line_after(self, typed, keys):
        self.bash.send(typed + keys + SHOW_LINE_KEY)
        self.bash.expect(r"<<(.*?)>>\r?\n")
        line = self.bash.match.group(1)
        # Ctrl+E Ctrl+U: readline empties the line in turn with the keys
        # before and after. (A Ctrl+C raced the redraw that follows the
        # shown line: its prompt could be taken for the fresh one, and the
        # late signal then threw away the next line typed.)
        self.bash.send("\x05\x15")
        return line

    def test_lines_complete_as_typed(self):
        for typed, keys, expected in CASES:
            with self.subTest(typed=typed, keys=keys.replace("\t", "<TAB>")):
                self.assertEqual(self.line_after(typed, keys), expected)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    if not os.path.exists(BASH_COMPLETION):
        print("bash-completion is not installed", file=sys.stderr)
        sys.exit(SKIPPED)
    BashCompletion.zrctl, BashCompletion.zrsim, BashCompletion.source = map(
        os.path.abspath, sys.argv[1:])
    unittest.main(argv=sys.argv[:1], verbosity=2)
