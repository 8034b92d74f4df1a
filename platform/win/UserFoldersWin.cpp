/*
 * Windows answers for the folder the program lives in, the user's documents folder, and whether a
 * folder takes new files. Paths come in and go out as UTF-8 and are converted through Widen and
 * Narrow around the wide W calls. The writability test proves itself by creating, finding and
 * deleting a file.
 */
#include "platform/UserFolders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <string>

#include "Utf.h"

namespace zr::platform {

std::string ProgramFolder() {
    // 32768 wide characters cover the longest extended-length path. The count GetModuleFileNameW
    // returns trims the buffer, and a return of 0 empties it, which gives "".
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.empty() ? std::string()
                        : win32::Narrow(std::filesystem::path(path).parent_path().wstring());
}

std::string DocumentsFolder() {
    PWSTR path = nullptr;
    std::string documents;
    // KF_FLAG_CREATE makes the folder if it does not exist yet. CoTaskMemFree accepts the null
    // left by a failure, so it runs on either outcome.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &path)))
        documents = win32::Narrow(path);
    CoTaskMemFree(path);
    return documents;
}

// A file of a name of its own is made there and must then be there: Wine's
// GetTempFileNameW gives a number even when it could not make its file.
bool CanWriteIn(const std::string& folder) {
    const std::wstring wide = win32::Widen(folder);
    if (wide.empty())
        return false;
    // The process id and tick count keep the stem apart from other callers, and the attempt number
    // then varies it, e.g. "...-1234-98765-0".
    const std::wstring stem = wide + L"\\.zr-write-test-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(GetTickCount64()) + L"-";
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::wstring name = stem + std::to_wstring(attempt);
        // CREATE_NEW fails with ERROR_FILE_EXISTS when the name is taken, which moves on to the
        // next of ten names. Any other failure means the folder is not writable.
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return false;
        }
        // The file's presence is checked while the handle is still open. Closing and deleting
        // follow whatever the answer.
        const bool there = GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
        CloseHandle(file);
        DeleteFileW(name.c_str());
        return there;
    }
    return false;
}

} // namespace zr::platform
