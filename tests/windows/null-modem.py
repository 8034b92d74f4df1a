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

    peer_of = {}
    links = []
    keepers = []
    for i in range(pairs):
        a_master, a_slave, a_name = open_pty()
        b_master, b_slave, b_name = open_pty()
        keepers += [a_slave, b_slave]
        peer_of[a_master] = b_master
        peer_of[b_master] = a_master
        for n, name in ((first + 2 * i, a_name), (first + 2 * i + 1, b_name)):
            link = os.path.join(ports_dir, "COM%d" % n)
            make_link(link, name)
            links.append((link, name))

    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    signal.signal(signal.SIGINT, lambda *_: stop.append(1))

    sel = selectors.DefaultSelector()
    for fd in peer_of:
        sel.register(fd, selectors.EVENT_READ)
    print("ready", flush=True)
    while not stop:
        try:
            events = sel.select(timeout=0.5)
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

    for link, name in links:
        if os.path.islink(link) and os.readlink(link) == name:
            os.unlink(link)


if __name__ == "__main__":
    main()
