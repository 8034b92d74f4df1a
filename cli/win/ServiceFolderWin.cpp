/*
 * Carries out the keeper folder's protection and the checks on who could change a file.
 * ProtectFolder creates the folder with a fixed security descriptor and then stamps that
 * descriptor's owner and protected DACL onto it, whether it was just made or already there.
 * WhoElseCanChange asks Untrusted about the file with the rights that change a file, then about
 * each enclosing folder with the rights that replace a file, and returns the first account that
 * IsTrusted rejects. IsIn compares a library's parent folder with a list after Folded has evened
 * out separators, trailing backslashes and case.
 */
#include "ServiceFolder.h"

#include <windows.h>

#include <aclapi.h>
#include <knownfolders.h>
#include <lm.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <cwctype>
#include <memory>

#include "Utf.h"

namespace zrctl::service {
namespace {

namespace fs = std::filesystem;

// Owner Administrators; protected: nothing inherited from ProgramData, where
// every user may make folders. SYSTEM and Administrators full control, Users
// read and list; inherited by the folders and files made in it.
constexpr wchar_t kFolderSecurity[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

// The rights that let someone change a file's content, or its DACL or
// owner, or delete it.
constexpr ACCESS_MASK kChangeFile = FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER |
                                    DELETE | GENERIC_WRITE | GENERIC_ALL;
// The rights on a folder that let someone replace a file in it.
constexpr ACCESS_MASK kChangeFolder = FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

// Deleter for the memory that the Windows calls here hand back for LocalFree: message text, string
// SIDs and parsed descriptors.
struct LocalFreer {
    void operator()(void* p) const { LocalFree(p); }
};

// The system's message for an error code, or "error N" when there is none.
std::string SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::unique_ptr<wchar_t, LocalFreer> owned(text);
    std::wstring s = text ? text : L"error " + std::to_wstring(error);
    // Trailing CR, LF and full stop are cut so the text can sit in the middle of a sentence.
    while (!s.empty() && (s.back() == L'\n' || s.back() == L'\r' || s.back() == L'.'))
        s.pop_back();
    return zr::win32::Narrow(s);
}

// Names an account as DOMAIN\name, or just name when the domain comes back empty; failing that it
// gives the string SID, and failing that "an account".
std::string SidName(PSID sid) {
    wchar_t name[256], domain[256];
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use;
    if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        return zr::win32::Narrow(domainSize ? std::wstring(domain) + L"\\" + name : name);
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return "an account";
    std::unique_ptr<wchar_t, LocalFreer> owned(text);
    return zr::win32::Narrow(text);
}

// True when the SID is the user this process runs as; any failure counts as false.
bool IsServiceAccount(PSID sid) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    // Room for TOKEN_USER and the largest possible SID, which the call stores right after the
    // structure.
    alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    const bool same = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
                      EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, sid);
    CloseHandle(token);
    return same;
}

// A user account that is a member of Administrators, directly or through
// another group: what an administrator makes is owned by the account.
bool IsAdministratorAccount(PSID sid) {
    wchar_t name[256], domain[256];
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use;
    // Only user accounts go on; groups and well-known SIDs give false here.
    if (!LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use) ||
        use != SidTypeUser)
        return false;
    const std::wstring account = std::wstring(domain) + L"\\" + name;
    LOCALGROUP_USERS_INFO_0* groups = nullptr;
    DWORD read = 0, total = 0;
    // LG_INCLUDE_INDIRECT also lists groups the account belongs to through other groups.
    if (NetUserGetLocalGroups(nullptr, account.c_str(), 0, LG_INCLUDE_INDIRECT,
                              reinterpret_cast<BYTE**>(&groups), MAX_PREFERRED_LENGTH, &read,
                              &total) != NERR_Success)
        return false;
    bool admin = false;
    for (DWORD i = 0; i < read && !admin; ++i) {
        BYTE groupSid[SECURITY_MAX_SID_SIZE];
        DWORD sidSize = sizeof groupSid;
        wchar_t groupDomain[256];
        DWORD groupDomainSize = 256;
        SID_NAME_USE groupUse;
        // Groups come back by name, so each is looked up to a SID and compared with the built-in
        // Administrators SID rather than with a name.
        admin = LookupAccountNameW(nullptr, groups[i].lgrui0_name, groupSid, &sidSize, groupDomain,
                                   &groupDomainSize, &groupUse) &&
                IsWellKnownSid(groupSid, WinBuiltinAdministratorsSid);
    }
    NetApiBufferFree(groups);
    return admin;
}

// The SID is built from its string form on each call and freed with LocalFree.
bool IsTrustedInstaller(PSID sid) {
    PSID trustedInstaller = nullptr;
    if (!ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
                                &trustedInstaller))
        return false;
    std::unique_ptr<void, LocalFreer> owned(trustedInstaller);
    return EqualSid(sid, trustedInstaller);
}

// The checks run in order and stop at the first that matches, so the token and group lookups run
// only for SIDs that the well-known tests miss.
bool IsTrusted(PSID sid) {
    return IsWellKnownSid(sid, WinLocalSystemSid) ||
           IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
           IsWellKnownSid(sid, WinCreatorOwnerRightsSid) || IsTrustedInstaller(sid) ||
           IsServiceAccount(sid) || IsAdministratorAccount(sid);
}

// Who other than the trusted accounts has any of the rights on one file or
// folder, or owns it.
std::string Untrusted(const fs::path& path, ACCESS_MASK rights) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    const DWORD error = GetNamedSecurityInfoW(
        path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
        &owner, nullptr, &dacl, nullptr, &descriptor);
    // A descriptor that cannot be read gives a non-empty answer, so the caller treats the file as
    // open to change.
    if (error != ERROR_SUCCESS)
        return "anyone, as far as can be told (its security cannot be read: " +
               SystemErrorText(error) + ")";
    std::unique_ptr<void, LocalFreer> owned(descriptor);
    const std::string where = " (" + zr::win32::Narrow(path.wstring()) + ")";
    if (owner && !IsTrusted(owner))
        return SidName(owner) + ", its owner" + where;
    // A null DACL grants everyone full access, unlike an empty one, which grants nothing.
    if (!dacl)
        return "everyone (no DACL)" + where;
    for (WORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        // Only allow entries that apply to this object are weighed; deny entries, other entry
        // types and inherit-only entries are skipped, so an allow entry is reported even where a
        // deny entry would block it.
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header)) ||
            header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        PSID sid = &ace->SidStart;
        // Any overlap with the asked rights is enough, and the first untrusted SID found is the
        // answer.
        if ((ace->Mask & rights) && !IsTrusted(sid))
            return SidName(sid) + where;
    }
    return {};
}

// Comparable form of a folder: normalized, backslashes only, no trailing backslash except on a
// root such as "c:\" (kept by the size check), lower case; "C:/Tools/Lib/" becomes "c:\tools\lib".
std::wstring Folded(const fs::path& path) {
    std::wstring s = path.lexically_normal().wstring();
    std::replace(s.begin(), s.end(), L'/', L'\\');
    while (s.size() > 3 && s.back() == L'\\')
        s.pop_back();
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towlower(c); });
    return s;
}

} // namespace

// Empty path when the known folder cannot be found.
fs::path KeeperFolder() {
    PWSTR path = nullptr;
    fs::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path)))
        folder = fs::path(path) / L"ZR-VT300DLC";
    // Freed on success and failure alike; a null pointer is accepted.
    CoTaskMemFree(path);
    return folder;
}

std::string ProtectFolder(const fs::path& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kFolderSecurity, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return SystemErrorText(GetLastError());
    std::unique_ptr<void, LocalFreer> owned(descriptor);
    // The descriptor takes effect only when this call creates the folder.
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // A folder that already exists is not an error; it goes on to the takeover below.
    if (!CreateDirectoryW(folder.c_str(), &attributes) && GetLastError() != ERROR_ALREADY_EXISTS)
        return SystemErrorText(GetLastError());
    // Made by someone else first, it is taken over.
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    // Owner and DACL are taken back out of the same parsed descriptor, so the takeover sets
    // exactly what creation would have set.
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    // Written even to a folder just made, so both paths end the same; the protection flag drops
    // whatever the folder inherited from its parent.
    const DWORD error =
        SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                  PROTECTED_DACL_SECURITY_INFORMATION,
                              owner, nullptr, dacl, nullptr);
    return error == ERROR_SUCCESS ? std::string() : SystemErrorText(error);
}

// For C:\a\b.txt it checks the file, then C:\a, then C:\, stopping at the first account found.
std::string WhoElseCanChange(const fs::path& file) {
    // Made absolute so that parent_path climbs through real folders instead of ending at an empty
    // path for a bare name.
    const fs::path absolute = fs::absolute(file);
    if (std::string who = Untrusted(absolute, kChangeFile); !who.empty())
        return who;
    for (fs::path folder = absolute.parent_path();; folder = folder.parent_path()) {
        if (std::string who = Untrusted(folder, kChangeFolder); !who.empty())
            return who;
        // The root is checked before the loop stops; a path that is its own parent also ends it.
        if (folder == folder.root_path() || folder.parent_path() == folder)
            break;
    }
    return {};
}

// A relative path is never in. Only the direct parent is compared, and empty entries are skipped:
// "C:\Libs\x.dll" is in "c:/libs/", but "C:\Libs\sub\x.dll" is not.
bool IsIn(const fs::path& library, const std::vector<std::string>& folders) {
    if (!library.is_absolute())
        return false;
    const std::wstring parent = Folded(library.parent_path());
    return std::any_of(folders.begin(), folders.end(), [&parent](const std::string& folder) {
        return !folder.empty() && Folded(zr::win32::Widen(folder)) == parent;
    });
}

} // namespace zrctl::service
