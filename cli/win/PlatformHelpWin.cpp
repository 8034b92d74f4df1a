/*
 * Supplies the Windows wording of the help texts on scanning, listing ports, excluding and naming
 * a port; here ports are registered COM ports, and exclusion matches the port name alone.
 */
#include "PlatformHelp.h"

namespace zrctl::help {

const char* const kScanFooter =
    "A scan (scan, --serial) opens every COM port the system has registered that\n"
    "is not in use or excluded; opening one pulses its DTR line, which resets\n"
    "some controllers: --exclude those (or list them in ZRCTL_EXCLUDE).\n";
const char* const kPortsCommand = "the COM ports the system has registered,\n";
const char* const kExcludeOption =
    "scan, --serial: never open a COM port whose name matches GLOB (repeatable;\n"
    "more from ZRCTL_EXCLUDE, separated by white space); -p: refuse such a port";
const char* const kPortOption = "serial port: COM3, or \\\\.\\COM3 (scan: repeatable)";

} // namespace zrctl::help
