// The window class of the program's own top-level windows: the default window
// procedure (each window subclasses itself), the arrow cursor and the dialog
// face colour.
#pragma once

#include <windows.h>

#include <string>

namespace zr::win32 {

// Registers `name` once per process; later calls keep the first registration.
void RegisterWindowClass(const wchar_t* name, HICON icon = nullptr);

// A window's or control's text, whole.
std::wstring WindowText(HWND window);

} // namespace zr::win32
