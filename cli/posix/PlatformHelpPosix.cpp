#include "PlatformHelp.h"

namespace zrctl::help {

const char* const kScanFooter =
    "A scan (scan, --serial) opens every ttyUSB and ttyACM device that is not in\n"
    "use, excluded or the console; opening one pulses its DTR line, which resets\n"
    "some controllers: --exclude those.\n";
const char* const kPortsCommand =
    "the serial devices present (/dev/serial/by-id names and the devices they point to),\n";
const char* const kExcludeOption =
    "never open a device whose path, name or by-id link matches GLOB\n(repeatable)";
const char* const kPortOption =
    "serial port: a device such as /dev/ttyUSB0, or COM3 on Windows (scan: repeatable)";

} // namespace zrctl::help
