#pragma once

namespace zr {

// The icon a message is shown with. Both the core's messages and the window
// seam's message boxes name it.
enum class MessageIcon { None, Error, Exclamation, Information };

} // namespace zr
