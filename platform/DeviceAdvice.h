#pragma once

#include <string>

// The system's own words about a failure, for the messages of the programs.
namespace zr::platform {

// What to do about a permission failure opening the device: on Linux the
// group that owns it and whether this session is in it.
std::string PermissionAdvice(const std::string& device);

// The text of an error code (errno on Linux, a system error code on Windows).
std::string SystemErrorText(int code);

} // namespace zr::platform
