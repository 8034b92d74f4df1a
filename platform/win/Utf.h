#pragma once

#include <string>
#include <string_view>

// The program's texts are UTF-8; Windows takes and gives UTF-16 through its
// W functions. Bytes that are not UTF-8 become U+FFFD rather than vanishing.
namespace zr::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

} // namespace zr::win32
