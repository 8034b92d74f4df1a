#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zr::ui {

// The per-user settings store of the program (company "Morvale Ltd.",
// application "ZR-VT300DLC"): values by section and key. The Win32 layer is
// the registry under HKCU\Software\<company>\<application>\<section>; the Qt
// layer is QSettings(company, application) with "section/key". Integers and
// strings are distinct types, as in the registry: GetInt of a string value
// is nothing. Writes reach the store before the call returns.
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;

    virtual std::optional<std::string> GetString(std::string_view section,
                                                 std::string_view key) const = 0;
    virtual void WriteString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
    virtual std::optional<int> GetInt(std::string_view section, std::string_view key) const = 0;
    virtual void WriteInt(std::string_view section, std::string_view key, int value) = 0;
    // Removes one value; nothing when it is not there.
    virtual void Remove(std::string_view section, std::string_view key) = 0;
};

} // namespace zr::ui
