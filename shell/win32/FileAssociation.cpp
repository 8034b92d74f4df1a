/*
 * Maintains the per-user file association under HKCU\Software\Classes. RegisterForUser writes the
 * extension, type, icon and open command. When HKLM already names the type, it removes the user's
 * copy instead. ForgetUserRegistration removes only the entries that name our type or a missing or
 * different copy of the program. Value reads default string values, SetDefault writes them and
 * RemoveUserKey deletes whole trees. The shell is notified with SHChangeNotify once something was
 * removed or an association written differently.
 */
#include "FileAssociation.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "Utf.h"

namespace zr::win32 {

namespace {

bool SetDefault(const std::wstring& path, const std::wstring& value) {
    HKEY key = nullptr;
    // Creates the key when it is absent. The written size counts the terminating null: a
    // 3-character value gives 8 bytes.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS status =
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

std::wstring Value(HKEY root, const std::wstring& path) {
    // A value longer than this buffer fails the read and comes back empty, just like a missing
    // value.
    wchar_t data[512] = {};
    DWORD size = sizeof data;
    if (RegGetValueW(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return {};
    return data;
}

// Removes the user's key, with what is under it; true when it is gone.
bool RemoveUserKey(const std::wstring& path, bool& removed) {
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    if (status == ERROR_SUCCESS)
        removed = true;
    // A key that was already absent counts as success but does not set removed, so no shell
    // notification follows for it.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// The machine's registration stands alone.
bool RemoveUserRegistration(const FileType& type) {
    const std::wstring classes = L"Software\\Classes\\";
    const std::wstring extension = classes + Widen(type.extension);
    bool removed = false;
    bool ok = RemoveUserKey(classes + Widen(type.progId), removed);
    if (Value(HKEY_CURRENT_USER, extension) == Widen(type.progId))
        ok = RemoveUserKey(extension, removed) && ok;
    if (removed)
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return ok;
}

// The program an open command starts: its first word, quoted or not.
std::wstring CommandProgram(const std::wstring& command) {
    int count = 0;
    // CommandLineToArgvW is skipped for an empty command, since for an empty string it returns the
    // calling program's own path.
    LPWSTR* words = command.empty() ? nullptr : CommandLineToArgvW(command.c_str(), &count);
    std::wstring program = words && count > 0 ? words[0] : L"";
    LocalFree(words);
    return program;
}

bool IsSameFile(const std::wstring& a, const std::wstring& b) {
    auto open = [](const std::wstring& path) {
        return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    // Compares by volume serial number and file index, so two spellings of one file, or hard links
    // to it, match. FILE_FLAG_BACKUP_SEMANTICS lets directories open too, and access 0 needs no
    // read right.
    HANDLE first = open(a), second = open(b);
    BY_HANDLE_FILE_INFORMATION one{}, two{};
    const bool same =
        first != INVALID_HANDLE_VALUE && second != INVALID_HANDLE_VALUE &&
        GetFileInformationByHandle(first, &one) && GetFileInformationByHandle(second, &two) &&
        one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
        one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
    for (HANDLE h : {first, second})
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    return same;
}

std::wstring FileNameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A command that starts nothing there is, or a copy of this program other
// than this one, is a leftover.
bool IsLeftOverCommand(const std::wstring& command, const std::wstring& programPath) {
    const std::wstring program = CommandProgram(command);
    if (program.empty())
        return false;
    if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    // A same-named file elsewhere, compared without regard to case, is another copy.
    // C:\Old\prog.exe against C:\New\prog.exe is a leftover, while a program with another name is
    // the user's choice.
    return _wcsicmp(FileNameOf(program).c_str(), FileNameOf(programPath).c_str()) == 0 &&
           !IsSameFile(program, programPath);
}

} // namespace

bool ForgetUserRegistration(const FileType& type, const std::wstring& programPath) {
    const std::wstring classes = L"Software\\Classes\\";
    const std::wstring extension = classes + Widen(type.extension);
    const std::wstring progId = classes + Widen(type.progId);
    bool removed = false;
    bool ok = true;
    if (Value(HKEY_CURRENT_USER, extension) == Widen(type.progId))
        ok = RemoveUserKey(extension, removed);
    // Unlike the extension step, this result is combined with the earlier one, so a failure in
    // either step returns false.
    if (IsLeftOverCommand(Value(HKEY_CURRENT_USER, progId + L"\\shell\\open\\command"),
                          programPath))
        ok = RemoveUserKey(progId, removed) && ok;
    if (removed)
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return ok;
}

bool IsRegisteredForMachine(const FileType& type) {
    return Value(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + Widen(type.extension)) ==
           Widen(type.progId);
}

bool RegisterForUser(const FileType& type, const std::wstring& programPath) {
    // With the machine's registration present, the user's own keys would only stand before it, so
    // they are removed and nothing is written.
    if (IsRegisteredForMachine(type))
        return RemoveUserRegistration(type);
    const std::wstring classes = L"Software\\Classes\\";
    const std::wstring progId = Widen(type.progId);
    const std::wstring command = L"\"" + programPath + L"\" \"%1\"";
    const std::wstring commandKey = classes + progId + L"\\shell\\open\\command";
    // Read before writing, so the shell is notified only when the extension's type or the open
    // command changes. A new description or icon alone sends no notification.
    const bool changed = Value(HKEY_CURRENT_USER, classes + Widen(type.extension)) != progId ||
                         Value(HKEY_CURRENT_USER, commandKey) != command;
    const bool ok =
        SetDefault(classes + Widen(type.extension), progId) &&
        SetDefault(classes + progId, Widen(type.description)) &&
        SetDefault(classes + progId + L"\\DefaultIcon", L"\"" + programPath + L"\",0") &&
        SetDefault(commandKey, command);
    if (ok && changed)
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return ok;
}

} // namespace zr::win32
