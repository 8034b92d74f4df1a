# -*- coding: utf-8 -*-
# The documentation of the action plugin morvale.zr.camera_info.
from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

DOCUMENTATION = r'''
module: camera_info
short_description: Which ZR-VT300DLC camera answers on each channel of a host
description:
  - Runs C(zrctl scan --json) on the host and returns its records under C(zr_cameras).
  - B(A scan opens ports, and opening a serial device pulses its DTR line, which resets some
    controllers.) Keep such devices out with C(exclude), or name the cameras' ports with C(ports).
  - The path of C(zrctl) is the variable C(zr_zrctl), as for M(morvale.zr.camera).
version_added: 0.1.0
author:
  - ZR-VT300DLC developers
options:
  exclude:
    description:
      - Device patterns the scan never opens (the path, the file name or a by-id link).
      - By default the C(scan-exclude) patterns of the host's stations file,
        C(stations.ini) in the folder C(zr_config_dir).
    type: list
    elements: str
  include_ttys:
    description: Scan C(ttyS) devices too; they often carry a console, a modem, a PLC or a UPS.
    type: bool
    default: false
  ports:
    description: Scan only these serial devices.
    type: list
    elements: str
    default: []
attributes:
  check_mode:
    support: full
    description: A scan writes nothing; it runs in check mode too.
  diff_mode:
    support: full
    description: Nothing changes, so there is no diff.
'''

EXAMPLES = r'''
- name: The cameras of each PC
  morvale.zr.camera_info:
  register: found

- name: Only the adapters, never the PLC's
  morvale.zr.camera_info:
    exclude: ["/dev/serial/by-id/*PLC*"]
'''

RETURN = r'''
zr_cameras:
  description: One record per channel with a camera (as C(zrctl scan --json) gives them).
  returned: success
  type: list
  elements: dict
  sample: [{"channel": "/dev/ttyUSB0", "device": "/dev/ttyUSB0", "library": null, "cl_port": null,
            "baud": 9600, "vendor": "MORVALE", "model": "ZR-VT300DLC", "serial": "1000001",
            "version": "1.0.0.0", "in_use_by": null, "status": "camera"}]
exclude:
  description: The patterns the scan kept out.
  returned: success
  type: list
  elements: str
'''
