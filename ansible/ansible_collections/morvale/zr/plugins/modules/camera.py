# -*- coding: utf-8 -*-
# The documentation of the action plugin morvale.zr.camera: the work is done
# on the controller, which runs zrctl on the host.
from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

DOCUMENTATION = r'''
module: camera
short_description: Hold one ZR-VT300DLC camera at its settings
description:
  - Runs C(zrctl apply --json) on the host, which reads the camera's identity and
    bulk-write settings, writes only the rows that differ from C(golden) and C(settings),
    and reads them back.
  - The camera is named as a station of a stations file is, by C(port) (with C(baud)),
    by C(cl_library) (with C(cl_port)), or by C(serial) alone, which finds it by a scan.
    With a port, C(serial) is checked before anything is written, and another camera
    fails the task naming both serial numbers. A kernel device name such as
    C(/dev/ttyUSB0), which may be another adapter after a replug, needs C(serial).
  - A host needs only C(zrctl); the task runs it through M(ansible.builtin.command), or
    M(ansible.windows.win_command) on a Windows host. Its path is the variable
    C(zr_zrctl), by default C(zrctl) on Linux and
    C(C:\Program Files\ZR-VT300DLC\zrctl.exe) on Windows.
  - While the keeper (C(zrctl keep)) or another C(zrctl) holds the camera, the task asks again for 10 seconds.
    C(settings) that differ from the golden settings of the camera's station in
    C(zr_stations), which the keeper's stations file is made from, are refused, as the
    keeper would undo them at its next round.
version_added: 0.1.0
author:
  - ZR-VT300DLC developers
options:
  port:
    description: The serial device, such as C(/dev/serial/by-id/usb-FTDI_...-port0) or C(COM3).
    type: str
  baud:
    description: The rate of C(port).
    type: int
    choices: [9600, 115200]
  cl_library:
    description: A Camera Link serial library (path, or a name looked for in the libraries' folders).
    type: str
  cl_port:
    description: The board's serial port for C(cl_library); 0 is the first.
    type: int
  serial:
    description:
      - The camera's serial number. With C(port) or C(cl_library) it is checked before any
        write; alone it finds the camera by a scan, which opens ports and pulses DTR.
    type: str
  golden:
    description: A C(.zr) file on the controller, copied to the host's temporary folder.
    type: path
  remote_golden:
    description: A C(.zr) file already on the host.
    type: str
  settings:
    description:
      - Bulk-write keys (as C(zrctl params) lists them) with their values or labels, such as
        C(trigger_mode=FIXED); they override the rows of C(golden). An unknown key or a value
        out of range fails the task before the camera is opened.
    type: dict
  force:
    description: Write the file's values even when they are out of range.
    type: bool
    default: false
attributes:
  check_mode:
    support: full
    description: Compares with C(zrctl apply --check) and writes nothing; a camera that differs is C(changed).
  diff_mode:
    support: full
    description:
      - Each differing key before (the camera) and after (the settings), as labels where the key has them.
      - A run that writes compares first (C(zrctl apply --check)), for the camera's values before.
notes:
  - A row that does not take fails the task, naming the rows; a task that fails after rows were written
    reports C(changed).
  - The Windows path is covered by unit tests only.
'''

EXAMPLES = r'''
- name: Station 3 at its golden settings
  morvale.zr.camera:
    port: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3X2Q-if00-port0
    serial: "1000003"
    golden: golden/station3.zr

- name: One key changed, whatever channel the camera is on
  morvale.zr.camera:
    serial: "1000004"
    settings:
      trigger_mode: FIXED
'''

RETURN = r'''
identity:
  description: The camera's identity as far as the run read it (its serial number).
  returned: when the camera answered
  type: dict
  sample: {"serial": "1000003"}
differing:
  description:
    - The rows whose camera value differed, with the value wanted (C(file)).
    - The camera's value before (C(camera)) is there in check mode and in diff mode, which compare
      before they write.
  returned: always
  type: list
  elements: dict
  sample: [{"key": "black_level", "file": 40, "camera": 41}]
written:
  description: The rows written, in the bulk write's order, with what was sent and what was read back.
  returned: always
  type: list
  elements: dict
  sample: [{"key": "black_level", "sent": 40, "camera": 40}]
not_taken:
  description: The keys of the rows written whose read-back differs from what was sent.
  returned: always
  type: list
  elements: str
  sample: []
'''
