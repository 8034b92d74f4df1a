// Reading and saving ".zr" files on the disk: only regular files are read or
// replaced, reads stop where the format ends, and a save replaces the file
// in one step.
#include "ZrFile.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <windows.h>

namespace zr {

namespace {

std::string WindowsErrorText(DWORD error) {
    return std::system_category().message(static_cast<int>(error));
}

} // namespace

ZrFileError ReadZrFileBytes(const std::string& path, std::vector<uint8_t>& bytes,
                            std::string& why) {
    namespace fs = std::filesystem;
    bytes.clear();
    std::error_code ec;
    fs::file_status status = fs::status(fs::path(path), ec);
    if (ec || !fs::exists(status)) {
        why = ec ? ec.message() : "No such file or directory";
        return ZrFileError::CannotRead;
    }
    if (!fs::is_regular_file(status)) {
        why = fs::is_directory(status) ? "is a directory" : "is not a regular file";
        return ZrFileError::NotRegularFile;
    }
    HANDLE file =
        CreateFileW(fs::path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = WindowsErrorText(GetLastError());
        return ZrFileError::CannotRead;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        why = "is not a regular file";
        return ZrFileError::NotRegularFile;
    }
    bytes.resize(kZrReadLimit);
    std::size_t total = 0;
    DWORD error = ERROR_SUCCESS;
    while (total < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file, bytes.data() + total, static_cast<DWORD>(bytes.size() - total), &got,
                      nullptr)) {
            error = GetLastError();
            break;
        }
        if (got == 0)
            break; // end of the file
        total += got;
    }
    CloseHandle(file);
    if (error != ERROR_SUCCESS) {
        why = WindowsErrorText(error);
        bytes.clear();
        return ZrFileError::CannotRead;
    }
    bytes.resize(total);
    return ZrFileError::None;
}

namespace {

std::filesystem::path SaveTargetOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    if (fs::is_symlink(p, ec)) {
        fs::path resolved = fs::weakly_canonical(p, ec);
        if (!ec)
            return resolved;
    }
    return fs::absolute(p, ec);
}

} // namespace

ZrFileError CheckSaveTarget(const std::string& path, std::string& why) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        why = "no file name given";
        return ZrFileError::CannotWrite;
    }
    fs::path target = SaveTargetOf(path);
    std::error_code ec;
    fs::file_status status = fs::status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        why = fs::is_directory(status) ? "is a directory" : "is not a regular file";
        return ZrFileError::NotRegularFile;
    }
    fs::path folder = target.parent_path();
    if (!fs::is_directory(folder, ec)) {
        why = "the folder does not exist";
        return ZrFileError::CannotWrite;
    }
    // The folder must take a new file: make one and remove it again.
    wchar_t probe[MAX_PATH + 1];
    if (GetTempFileNameW(folder.c_str(), L"zr~", 0, probe) == 0) {
        why = WindowsErrorText(GetLastError());
        return ZrFileError::CannotWrite;
    }
    DeleteFileW(probe);
    return ZrFileError::None;
}

ZrFileError WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                std::string& why) {
    namespace fs = std::filesystem;
    if (ZrFileError e = CheckSaveTarget(path, why); e != ZrFileError::None)
        return e;
    fs::path target = SaveTargetOf(path);
    wchar_t temp[MAX_PATH + 1];
    if (GetTempFileNameW(target.parent_path().c_str(), L"zr~", 0, temp) == 0) {
        why = WindowsErrorText(GetLastError());
        return ZrFileError::CannotWrite;
    }
    auto fail = [&](DWORD error) {
        why = WindowsErrorText(error);
        DeleteFileW(temp);
        return ZrFileError::CannotWrite;
    };
    HANDLE file =
        CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(GetLastError());
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok)
        return fail(error ? error : ERROR_WRITE_FAULT);
    std::error_code ec;
    // ReplaceFileW keeps the old file's attributes and security; a new file
    // is moved into place with the move written through to the disk.
    if (fs::exists(target, ec) && ReplaceFileW(target.c_str(), temp, nullptr,
                                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return ZrFileError::None;
    if (!MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(GetLastError());
    return ZrFileError::None;
}

} // namespace zr
