# -*- coding: utf-8 -*-
# The documentation of the action plugin morvale.zr.keeper_state.
from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

DOCUMENTATION = r'''
module: keeper_state
short_description: What the keeper found at each station of a host
description:
  - Runs C(zrctl keep --state DIR --status --json) on the host and returns, per station, the
    channel, the camera's serial number, the last result and its time. It reads the keeper's
    state only, never its report.
  - The path of C(zrctl) is the variable C(zr_zrctl), as for M(morvale.zr.camera).
version_added: 0.1.0
author:
  - ZR-VT300DLC developers
options:
  state_dir:
    description:
      - The keeper's state folder. By default the variable C(zr_state_dir), else
        C(/var/lib/zr-vt300dlc) on Linux and C(C:\ProgramData\ZR-VT300DLC) on Windows.
    type: str
attributes:
  check_mode:
    support: full
    description: Reading the state writes nothing; it runs in check mode too.
  diff_mode:
    support: full
    description: Nothing changes, so there is no diff.
'''

EXAMPLES = r'''
- name: The keeper's findings
  morvale.zr.keeper_state:
  register: kept
'''

RETURN = r'''
stations:
  description: Per station name, what the keeper found at its last round.
  returned: success
  type: dict
  sample: {"station3": {"channel": "/dev/ttyUSB0", "serial": "1000003", "result": "kept",
                        "rows": [], "time": "2026-12-14T01:20:00Z"}}
state_dir:
  description: The state folder read.
  returned: success
  type: str
'''
