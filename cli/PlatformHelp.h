#pragma once

// The parts of zrctl's help that name the system's serial devices: Linux's
// device files and by-id links, Windows's COM ports.
namespace zrctl::help {

// The footer's paragraph on what a scan opens.
extern const char* const kScanFooter;
// What `ports` lists (before its Camera Link line).
extern const char* const kPortsCommand;
// What --exclude matches.
extern const char* const kExcludeOption;
// What -p takes.
extern const char* const kPortOption;

} // namespace zrctl::help
