#pragma once

#include <windows.h>

#include <optional>
#include <string>

// One program per user session: a second start hands its file to the first
// one (WM_COPYDATA to the first program's main window) and ends. A second
// program would only compete for the camera's port.
namespace zr::win32 {

class SingleInstance {
public:
    // `name` names the mutex; `windowClass` is the first program's main window class.
    SingleInstance(const std::wstring& name, std::wstring windowClass);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool IsFirst() const { return m_first; }
    // Hands `path` (may be empty: just come to the front) to the running
    // program; false when none answered within `timeoutMs`.
    bool HandOver(const std::string& path, DWORD timeoutMs = 5000) const;

private:
    HANDLE m_mutex = nullptr;
    bool m_first = false;
    std::wstring m_windowClass;
};

// What the running program's window does with the WM_COPYDATA it received:
// the handed-over file (empty: none), or nothing when the message is not ours.
std::optional<std::string> HandedOverFile(LPARAM copyData);

// The COPYDATASTRUCT tag of a handed-over file.
constexpr ULONG_PTR kOpenFileTag = 0x5A52'4F50; // "ZROP"

} // namespace zr::win32
