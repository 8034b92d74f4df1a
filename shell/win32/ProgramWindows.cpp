/*
 * Puts a program's state on its main window as window properties and reads it back, finds every
 * top-level window of the main-window class, and hands a file over with WM_COPYDATA.
 * PublishProgramState and ReadProgramState share the property names and bit layout below.
 * SendFileToProgram and HandedOverFile share the two tags and the message layout: a UTF-16 path
 * with its terminating NUL. WaitForProgramEnd lets a caller wait out a program that is closing.
 */
#include "ProgramWindows.h"

#include "Utf.h"

namespace zr::win32 {
namespace {

constexpr wchar_t kStateProperty[] = L"ZR-VT300DLC.State";
// The activation time in two halves: a property holds a pointer's width.
constexpr wchar_t kActivatedLowProperty[] = L"ZR-VT300DLC.ActivatedLow";
constexpr wchar_t kActivatedHighProperty[] = L"ZR-VT300DLC.ActivatedHigh";
// Flags of the state property: bit 0 is hasWindow, bit 1 is closing.
constexpr UINT_PTR kWindowBit = 1;
constexpr UINT_PTR kClosingBit = 2;

HANDLE AsProperty(UINT_PTR value) {
    return reinterpret_cast<HANDLE>(value);
}

UINT_PTR FromProperty(HWND window, const wchar_t* name) {
    return reinterpret_cast<UINT_PTR>(GetPropW(window, name));
}

} // namespace

void PublishProgramState(HWND frame, const ProgramWindowState& state) {
    const auto activated = static_cast<std::uint64_t>(state.activatedAt);
    SetPropW(frame, kStateProperty,
             AsProperty((state.hasWindow ? kWindowBit : 0) | (state.closing ? kClosingBit : 0)));
    // Each half fits in 32 bits, so it survives a 32-bit HANDLE: 0x1'0000'0002 is stored as low 2
    // and high 1. A negative time keeps its bits through the unsigned cast.
    SetPropW(frame, kActivatedLowProperty, AsProperty(activated & 0xFFFF'FFFF));
    SetPropW(frame, kActivatedHighProperty, AsProperty(activated >> 32));
}

ProgramWindowState ReadProgramState(HWND frame) {
    const UINT_PTR state = FromProperty(frame, kStateProperty);
    // A property never set reads as null, so an unpublished window gives false, false and 0. The
    // masks drop any high bits of a 64-bit handle.
    const std::uint64_t low = FromProperty(frame, kActivatedLowProperty) & 0xFFFF'FFFF;
    const std::uint64_t high = FromProperty(frame, kActivatedHighProperty) & 0xFFFF'FFFF;
    return {(state & kWindowBit) != 0, (state & kClosingBit) != 0,
            static_cast<std::int64_t>(high << 32 | low)};
}

namespace {

struct WindowSearch {
    const std::wstring* frameClass;
    std::vector<HWND> found;
};

// A named callback: a lambda does not convert to the 32-bit build's stdcall
// function pointer.
BOOL CALLBACK CollectProgramWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    wchar_t name[256] = {};
    // The class name must match exactly, case included. Returning TRUE keeps the enumeration going
    // over every top-level window.
    if (GetClassNameW(window, name, 256) && *search->frameClass == name)
        search->found.push_back(window);
    return TRUE;
}

} // namespace

std::vector<HWND> FindProgramWindows(const std::wstring& frameClass) {
    WindowSearch search{&frameClass, {}};
    EnumWindows(CollectProgramWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool SendFileToProgram(HWND frame, const std::string& path, bool ask, DWORD timeoutMs) {
    std::wstring wide = Widen(path);
    if (!wide.empty()) {
        // The first call, with no buffer, returns the size needed including the NUL. The second
        // returns the length without it, which the resize keeps.
        std::wstring whole(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
        if (!whole.empty()) {
            whole.resize(GetFullPathNameW(wide.c_str(), static_cast<DWORD>(whole.size()),
                                          whole.data(), nullptr));
            wide = whole;
        }
    }
    COPYDATASTRUCT data{ask ? kOpenFileAskTag : kOpenFileTag,
                        static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)), wide.data()};
    DWORD process = 0;
    GetWindowThreadProcessId(frame, &process);
    // Lets the receiving process bring its window to the front when it takes the file.
    AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    // SMTO_ABORTIFHUNG gives up at once on a hung receiver. The hand-over counts only when the
    // receiver's handler answered TRUE.
    return SendMessageTimeoutW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG, timeoutMs, &answer) &&
           answer == TRUE;
}

bool WaitForProgramEnd(HWND frame, DWORD timeoutMs) {
    DWORD processId = 0;
    GetWindowThreadProcessId(frame, &processId);
    HANDLE process = processId ? OpenProcess(SYNCHRONIZE, FALSE, processId) : nullptr;
    if (!process) {
        // Not to be opened: wait for its window to go.
        const DWORD until = GetTickCount() + timeoutMs;
        while (IsWindow(frame) && GetTickCount() < until)
            Sleep(10);
        return !IsWindow(frame);
    }
    const bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

std::optional<HandedOver> HandedOverFile(LPARAM copyData) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(copyData);
    if (!data || (data->dwData != kOpenFileTag && data->dwData != kOpenFileAskTag) ||
        data->cbData < sizeof(wchar_t) || !data->lpData)
        return std::nullopt;
    const auto* text = static_cast<const wchar_t*>(data->lpData);
    return HandedOver{
        Narrow(std::wstring_view(text, wcsnlen(text, data->cbData / sizeof(wchar_t)))),
        data->dwData == kOpenFileAskTag};
}

} // namespace zr::win32
