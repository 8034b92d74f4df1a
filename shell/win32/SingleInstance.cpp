/*
 * Decides with a named mutex whether this is the session's first program. When it is not, HandOver
 * sends a path to the first program's main window as WM_COPYDATA tagged kOpenFileTag, and
 * HandedOverFile unpacks that message on the receiving side.
 */
#include "SingleInstance.h"

#include "Utf.h"

namespace zr::win32 {

SingleInstance::SingleInstance(const std::wstring& name, std::wstring windowClass)
    : m_windowClass(std::move(windowClass)) {
    m_mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    // When the mutex already exists, CreateMutexW returns it without ownership and sets
    // ERROR_ALREADY_EXISTS. Only the creator counts as first, and only it releases the mutex in
    // the destructor.
    m_first = m_mutex && GetLastError() != ERROR_ALREADY_EXISTS;
}

SingleInstance::~SingleInstance() {
    if (!m_mutex)
        return;
    if (m_first)
        ReleaseMutex(m_mutex);
    CloseHandle(m_mutex);
}

bool SingleInstance::HandOver(const std::string& path, DWORD timeoutMs) const {
    // The first program may still be starting (its selection dialog is up
    // before the main window exists): wait for its window a little.
    const DWORD until = GetTickCount() + timeoutMs;
    HWND target = nullptr;
    while (!(target = FindWindowW(m_windowClass.c_str(), nullptr)) && GetTickCount() < until)
        Sleep(50);
    if (!target)
        return false;

    const std::wstring wide = Widen(path);
    COPYDATASTRUCT data{kOpenFileTag, static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)),
                        const_cast<wchar_t*>(wide.c_str())};
    DWORD process = 0;
    GetWindowThreadProcessId(target, &process);
    AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    // The send gets what is left of the same deadline, at least 1 ms: with 5000 ms and the window
    // found after 1200, about 3800 remain.
    const DWORD left = GetTickCount() < until ? until - GetTickCount() : 1;
    return SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG, left, &answer) &&
           answer == TRUE;
}

std::optional<std::string> HandedOverFile(LPARAM copyData) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(copyData);
    if (!data || data->dwData != kOpenFileTag || data->cbData < sizeof(wchar_t) || !data->lpData)
        return std::nullopt;
    const auto* text = static_cast<const wchar_t*>(data->lpData);
    return Narrow(std::wstring_view(text, wcsnlen(text, data->cbData / sizeof(wchar_t))));
}

} // namespace zr::win32
