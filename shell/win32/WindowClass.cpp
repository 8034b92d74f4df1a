/*
 * Registers the program's top-level window class and reads a window's full text.
 */
#include "WindowClass.h"

namespace zr::win32 {

void RegisterWindowClass(const wchar_t* name, HICON icon) {
    WNDCLASSEXW cls{};
    // A class already registered under this name makes the call return early, so the first icon
    // stays.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &cls))
        return;
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = DefWindowProcW;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.hIcon = icon;
    cls.lpszClassName = name;
    RegisterClassExW(&cls);
}

std::wstring WindowText(HWND window) {
    // The extra character makes room for the terminator, and the resize to the copied count drops
    // it again.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace zr::win32
