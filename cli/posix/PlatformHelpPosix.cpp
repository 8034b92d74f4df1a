/*
 * Supplies the POSIX wording of the help texts on scanning, listing ports, excluding devices and
 * naming a port, in terms of ttyUSB and ttyACM devices and /dev/serial/by-id links.
 */
#include "PlatformHelp.h"

namespace zrctl::help {

const char* const kScanFooter =
    "A scan (scan, --serial) opens every ttyUSB and ttyACM device that is not in\n"
    "use, excluded or the console; opening one pulses its DTR line, which resets\n"
    "some controllers: --exclude those (or list them in ZRCTL_EXCLUDE).\n";
const char* const kPortsCommand =
    "the serial devices present (/dev/serial/by-id names and the devices they point to),\n";
const char* const kExcludeOption =
    "scan, --serial: never open a device whose path, name or by-id link matches\n"
    "GLOB (repeatable; more from ZRCTL_EXCLUDE, separated by white space); -p:\n"
    "refuse such a device";
const char* const kPortOption =
    "serial port: a device such as /dev/ttyUSB0, or COM3 on Windows (scan: repeatable)";

} // namespace zrctl::help
