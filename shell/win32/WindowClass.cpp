#include "WindowClass.h"

namespace zr::win32 {

void RegisterWindowClass(const wchar_t* name, HICON icon) {
    WNDCLASSEXW cls{};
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

} // namespace zr::win32
