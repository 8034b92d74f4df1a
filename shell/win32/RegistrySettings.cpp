/*
 * Stores settings as values under HKEY_CURRENT_USER, one key per section below Software, company
 * and application. Writes and Remove open the section's key through Key, which closes it when it
 * goes out of scope. Reads pass the path to RegGetValueW directly, so no handle is kept between
 * calls. Integers are stored as REG_DWORD and strings as REG_SZ, converted between UTF-8 and
 * UTF-16.
 */
#include "RegistrySettings.h"

#include <windows.h>

#include "Utf.h"

namespace zr::win32 {

namespace {

class Key {
public:
    // With create, RegCreateKeyExW makes any missing keys along the path. Otherwise a missing key
    // leaves m_key null, which every caller checks.
    Key(const std::wstring& path, bool create) {
        const LSTATUS status =
            create
                ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                  KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr)
                : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_WRITE, &m_key);
        if (status != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~Key() {
        if (m_key)
            RegCloseKey(m_key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace

RegistrySettings::RegistrySettings(std::string company, std::string application)
    : m_company(std::move(company)), m_application(std::move(application)) {}

std::wstring RegistrySettings::SectionPath(const std::string& section) const {
    return L"Software\\" + Widen(m_company) + L"\\" + Widen(m_application) + L"\\" + Widen(section);
}

bool RegistrySettings::WriteInt(const std::string& section, const std::string& key, int value) {
    Key k(SectionPath(section), true);
    // Stored as its bit pattern: -1 becomes 0xFFFFFFFF, and ReadInt's cast turns it back into -1.
    const DWORD data = static_cast<DWORD>(value);
    return k.get() &&
           RegSetValueExW(k.get(), Widen(key).c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
}

std::optional<int> RegistrySettings::ReadInt(const std::string& section,
                                             const std::string& key) const {
    DWORD data = 0, size = sizeof data;
    // A missing key or value, or one that is not REG_DWORD, gives nothing.
    if (RegGetValueW(HKEY_CURRENT_USER, SectionPath(section).c_str(), Widen(key).c_str(),
                     RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return static_cast<int>(data);
}

bool RegistrySettings::WriteString(const std::string& section, const std::string& key,
                                   const std::string& value) {
    Key k(SectionPath(section), true);
    const std::wstring data = Widen(value);
    return k.get() &&
           RegSetValueExW(k.get(), Widen(key).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

std::optional<std::string> RegistrySettings::ReadString(const std::string& section,
                                                        const std::string& key) const {
    const std::wstring path = SectionPath(section), name = Widen(key);
    DWORD size = 0;
    // This first call asks only for the size in bytes, terminator included; one more character is
    // allocated for the second call.
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                     data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // Cut at the first NUL, so the terminator that RegGetValueW adds is not part of the result.
    data.resize(wcsnlen(data.c_str(), data.size()));
    return Narrow(data);
}

bool RegistrySettings::Remove(const std::string& section, const std::string& key) {
    // Opened without creating, so removing from a section that does not exist returns false
    // instead of making the section.
    Key k(SectionPath(section), false);
    return k.get() && RegDeleteValueW(k.get(), Widen(key).c_str()) == ERROR_SUCCESS;
}

} // namespace zr::win32
