// Reading and saving ".zr" files on the disk: only regular files are read or
// replaced, reads stop where the format ends, and a save replaces the file
// in one step.
#include "ZrFile.h"

#include <filesystem>
#include <random>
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

ZrFileError ReadRegularFileStart(const std::string& path, std::size_t limit,
                                 std::vector<uint8_t>& bytes, std::string& why) {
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
    bytes.resize(limit);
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
    if (fs::exists(status)) {
        DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            why = "is read-only";
            return ZrFileError::ReadOnly;
        }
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

namespace {

constexpr std::size_t kRandomPart = 6;

bool IsTemporaryOf(const std::wstring& name, const std::wstring& entry) {
    const std::wstring prefix = L"." + name + L".";
    if (entry.size() != prefix.size() + kRandomPart || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        const wchar_t c = entry[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')))
            return false;
    }
    return true;
}

// Makes ".NAME.XXXXXX" beside the target, as the POSIX save names its
// temporary, opened without delete sharing: while the save holds it, no
// other save's sweep can remove it.
HANDLE CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temp) {
    static const wchar_t kLetters[] =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kLetters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = L"." + target.filename().wstring() + L".";
        for (std::size_t i = 0; i < kRandomPart; ++i)
            name += kLetters[pick(random)];
        temp = target.parent_path() / name;
        HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Removes the temporaries that saves of the target killed part-way have left;
// one a running save holds open cannot be deleted and stays.
void SweepLeftTemporaries(const std::filesystem::path& target, const std::filesystem::path& own) {
    const std::wstring name = target.filename().wstring();
    const std::filesystem::path pattern = target.parent_path() / (L"." + name + L".*");
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring entry = found.cFileName;
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
            !IsTemporaryOf(name, entry) || entry == own.filename().wstring())
            continue;
        DeleteFileW((target.parent_path() / entry).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace

namespace {

enum class SaveStep { Done, Failed, Swept };

// One attempt: write the temporary, then put it in the target's place. The
// temporary is held until it is closed; between that and the replace another
// save's sweep may take it (Swept), and the save is made again.
SaveStep WriteAndReplace(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                         std::string& why) {
    namespace fs = std::filesystem;
    fs::path tempPath;
    HANDLE file = CreateTemporary(target, tempPath);
    if (file == INVALID_HANDLE_VALUE) {
        why = WindowsErrorText(GetLastError());
        return SaveStep::Failed;
    }
    const std::wstring tempName = tempPath.wstring();
    const wchar_t* temp = tempName.c_str();
    auto fail = [&](DWORD error) {
        if (GetFileAttributesW(temp) == INVALID_FILE_ATTRIBUTES)
            return SaveStep::Swept;
        why = WindowsErrorText(error);
        DeleteFileW(temp);
        return SaveStep::Failed;
    };
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    DWORD error = GetLastError();
    if (ok)
        SweepLeftTemporaries(target, tempPath);
    CloseHandle(file);
    if (!ok) {
        why = WindowsErrorText(error ? error : ERROR_WRITE_FAULT);
        DeleteFileW(temp);
        return SaveStep::Failed;
    }
    std::error_code ec;
    // ReplaceFileW keeps the old file's attributes and security; a new file
    // is moved into place with the move written through to the disk.
    if (fs::exists(target, ec) && ReplaceFileW(target.c_str(), temp, nullptr,
                                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return SaveStep::Done;
    if (!MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(GetLastError());
    return SaveStep::Done;
}

} // namespace

ZrFileError WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                std::string& why) {
    if (ZrFileError e = CheckSaveTarget(path, why); e != ZrFileError::None)
        return e;
    const std::filesystem::path target = SaveTargetOf(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        switch (WriteAndReplace(target, bytes, why)) {
        case SaveStep::Done:
            return ZrFileError::None;
        case SaveStep::Failed:
            return ZrFileError::CannotWrite;
        case SaveStep::Swept:
            break;
        }
    }
    why = WindowsErrorText(ERROR_FILE_NOT_FOUND);
    return ZrFileError::CannotWrite;
}

} // namespace zr
