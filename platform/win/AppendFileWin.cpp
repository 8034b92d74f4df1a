/*
 * Appends text to a file through a handle opened for append-only access, and keeps the last Win32
 * error code so ErrorText can turn it into words. Open must succeed before CheckWritable, Append
 * or Sync use the handle. CheckWritable turns a volume with no free bytes into ERROR_DISK_FULL
 * before anything is written. HostName and UserName give "?" when Windows cannot report them.
 */
#include "platform/AppendFile.h"

#include <windows.h>

#include "Utf.h"

namespace zr::platform {

struct AppendFile::Impl {
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = 0;
};

AppendFile::AppendFile() : m_impl(std::make_unique<Impl>()) {}

AppendFile::~AppendFile() {
    if (m_impl->file != INVALID_HANDLE_VALUE)
        CloseHandle(m_impl->file);
}

bool AppendFile::Open(const std::string& path) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end
    // of the file as it is then, whoever else appends.
    m_impl->file = CreateFileW(zr::win32::Widen(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_impl->file == INVALID_HANDLE_VALUE) {
        m_impl->error = GetLastError();
        return false;
    }
    return true;
}

// Resolves the handle to its DOS path, trims that to the folder ending in a backslash, and asks
// that folder's volume for free space. A path that does not resolve, or that is longer than the
// buffer, is let through as writable.
bool AppendFile::CheckWritable() {
    ULARGE_INTEGER free{};
    std::wstring path(MAX_PATH + 1, L'\0');
    DWORD length = GetFinalPathNameByHandleW(m_impl->file, path.data(),
                                             static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
    if (length == 0 || length > path.size())
        return true; // not a file on a disk
    path.resize(length);
    std::wstring::size_type slash = path.find_last_of(L'\\');
    if (slash != std::wstring::npos)
        path.resize(slash + 1);
    if (GetDiskFreeSpaceExW(path.c_str(), &free, nullptr, nullptr) && free.QuadPart == 0) {
        m_impl->error = ERROR_DISK_FULL;
        return false;
    }
    return true;
}

// A write that returns fewer bytes than asked, without an error, is recorded as ERROR_DISK_FULL,
// so ErrorText still has a reason to give.
bool AppendFile::Append(const std::string& text, bool (*)()) {
    DWORD written = 0;
    if (!WriteFile(m_impl->file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        m_impl->error = GetLastError();
        return false;
    }
    if (written != text.size()) {
        m_impl->error = ERROR_DISK_FULL;
        return false;
    }
    return true;
}

bool AppendFile::Sync() {
    // Only disk files are flushed. Other handle types, such as pipes, count as synced.
    if (GetFileType(m_impl->file) == FILE_TYPE_DISK && !FlushFileBuffers(m_impl->file)) {
        m_impl->error = GetLastError();
        return false;
    }
    return true;
}

std::string AppendFile::ErrorText() const {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text, which is released with
    // LocalFree. When the code has no message, length is 0 and the text is made from the number,
    // e.g. "error 112".
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, m_impl->error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message =
        length ? std::wstring(text, length) : L"error " + std::to_wstring(m_impl->error);
    LocalFree(text);
    // Trailing newlines, carriage returns, full stops and spaces are stripped, so the message can
    // sit inside a caller's sentence.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    return zr::win32::Narrow(message);
}

std::string HostName() {
    // The + 1 leaves room for the terminating null that GetComputerNameW writes.
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? zr::win32::Narrow(name) : "?";
}

std::string UserName() {
    // 257 holds a 256-character name plus its terminating null.
    wchar_t name[257] = {};
    DWORD size = 257;
    return GetUserNameW(name, &size) ? zr::win32::Narrow(name) : "?";
}

} // namespace zr::platform
