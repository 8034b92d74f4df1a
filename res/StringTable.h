#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zr {

// The text stored under a string id; empty for an id the table does not hold.
std::string_view LoadStringRes(int id);

// Replaces %1, %2, ... in the pattern with the inserts in order; a missing
// insert is replaced by an empty text. "%%" is left alone.
std::string FormatInserts(std::string_view pattern,
                          std::initializer_list<std::string_view> inserts);

// LoadStringRes followed by FormatInserts.
std::string FormatStringRes(int id, std::initializer_list<std::string_view> inserts = {});

} // namespace zr
