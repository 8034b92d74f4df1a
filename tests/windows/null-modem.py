#!/usr/bin/python3
"""Null-modem cables between pairs of Wine COM ports, for the Windows tests.

    null-modem.py PORTS_DIR FIRST_PORT PAIRS

Makes PAIRS pairs of pseudo-terminals and links their slave devices as
PORTS_DIR/COMn and PORTS_DIR/COM(n+1), n = FIRST_PORT, FIRST_PORT+2, ...
(Wine maps those COM numbers to the links). Whatever a program writes to one
port of a pair is read from the other, so a test can play the camera on one
port while the code under test talks to the other.

One descriptor of every slave stays open here, so either side may close and
reopen its port without the cable hanging up. Runs until SIGTERM or SIGINT,
then removes the links it made.

A test pulls the cable out of COMn and plugs in a new one by creating the
file PORTS_DIR/COMn.replug: whoever holds COMn open then sees its device go
away (the pseudo-terminal hangs up), the next open of COMn gets the new
cable to the same far end, and the file is removed once that is done.
"""
import os
import selectors
import signal
import sys
import termios
import tty


def open_pty():
    master, slave = os.openpty()
    tty.setraw(slave)
    attrs = termios.tcgetattr(slave)
    attrs[2] &= ~(termios.CRTSCTS | termios.HUPCL)
    attrs[2] |= termios.CLOCAL
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    os.set_blocking(master, False)
    return master, slave, os.ttyname(slave)


def make_link(link, target):
    if os.path.islink(link):
        os.unlink(link)
    os.symlink(target, link)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ports_dir, first, pairs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    os.makedirs(ports_dir, exist_ok=True)

    sel = selectors.DefaultSelector()
    peer_of = {}
    ends = {}  # COM number: (master, slave kept open, slave's name)

    def plug(n):
        master, slave, name = open_pty()
        ends[n] = (master, slave, name)
        sel.register(master, selectors.EVENT_READ)
        make_link(os.path.join(ports_dir, "COM%d" % n), name)
        return master

    for i in range(pairs):
        a, b = first + 2 * i, first + 2 * i + 1
        a_master, b_master = plug(a), plug(b)
        peer_of[a_master] = b_master
        peer_of[b_master] = a_master

    def replug(n):
        old_master, old_slave, _ = ends[n]
        far = peer_of.pop(old_master)
        sel.unregister(old_master)
        os.close(old_master)  # the hang-up for whoever holds the old slave
        os.close(old_slave)
        new_master = plug(n)
        peer_of[new_master] = far
        peer_of[far] = new_master

    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    signal.signal(signal.SIGINT, lambda *_: stop.append(1))

    print("ready", flush=True)
    while not stop:
        for n in ends:
            control = os.path.join(ports_dir, "COM%d.replug" % n)
            if os.path.exists(control):
                replug(n)
                os.unlink(control)
        try:
            events = sel.select(timeout=0.1)
        except InterruptedError:
            continue
        for key, _ in events:
            try:
                data = os.read(key.fd, 4096)
            except (BlockingIOError, InterruptedError):
                continue
            except OSError:
                data = b""
            # A port whose input queue is full loses what does not fit, as
            # a real line would; the cable never blocks.
            out = peer_of[key.fd]
            while data:
                try:
                    data = data[os.write(out, data):]
                except (BlockingIOError, OSError):
                    break

    for n, (_, _, name) in ends.items():
        link = os.path.join(ports_dir, "COM%d" % n)
        if os.path.islink(link) and os.readlink(link) == name:
            os.unlink(link)


if __name__ == "__main__":
    main()
