#pragma once

#include <windows.h>

#include <string_view>

// Text in a script the dialog's face has no glyphs for (the register
// editor's Japanese captions in "MS Sans Serif") is given a face that has
// them, at the same height, instead of relying on the system's font links,
// which many systems (and Wine) lack.
namespace zr::win32 {

// Whether `font` has a glyph for every character of `text` that is drawn
// (line breaks and tabs are not).
bool HasEveryGlyph(HFONT font, std::wstring_view text);

// A font like `base` (height, weight) in a face that has every glyph of
// `text`: the first of "MS UI Gothic", "Yu Gothic UI", "Meiryo UI" that is
// installed and has them, else the first installed face that has them.
// Null when `base` has them all already, or no face has. The caller deletes it.
HFONT CreateFallbackFont(HFONT base, std::wstring_view text);

} // namespace zr::win32
