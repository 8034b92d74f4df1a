#pragma once

#include "WindowParts.h"

namespace zr {

// The control panel and the engineering tools as their rules build them on
// any shell: the panel as the frame's form view, Manual Command, the
// register editor and the communication log's menu item.
WindowParts RuleWindowParts();

} // namespace zr
