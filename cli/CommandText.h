#pragma once

#include <string>

namespace zrctl {

// The command text send and query put on the line: hex digits only, lower
// case sent upper-cased as the Manual Command field types it. A text with
// anything else is refused (a usage error) before any port is opened; the
// camera would only let it run into time-outs. Raw: sent as it is given.
std::string CommandTextToSend(const std::string& text, bool raw);

} // namespace zrctl
