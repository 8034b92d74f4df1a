/*
 * Reads and writes integers and strings by section and key in the current user's registry. Each
 * call opens the section itself, so the object holds only the two names. Reads give nothing when a
 * value is missing or of another type; writes and Remove report success.
 */
#pragma once

#include <optional>
#include <string>

// The per-user settings store: the registry under
// HKEY_CURRENT_USER\Software\<company>\<application>\<section>.
namespace zr::win32 {

class RegistrySettings {
public:
    RegistrySettings(std::string company, std::string application);

    bool WriteInt(const std::string& section, const std::string& key, int value);
    std::optional<int> ReadInt(const std::string& section, const std::string& key) const;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    std::optional<std::string> ReadString(const std::string& section, const std::string& key) const;
    bool Remove(const std::string& section, const std::string& key);

    // "Software\<company>\<application>\<section>", for messages and tests.
    std::wstring SectionPath(const std::string& section) const;

private:
    std::string m_company;
    std::string m_application;
};

} // namespace zr::win32
