// The keeper service's files. It runs as LocalSystem and reads a stations
// file, golden files and Camera Link libraries: whoever can change one of
// them could make it write any camera, or run code as SYSTEM.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zrctl::service {

// %ProgramData%\ZR-VT300DLC, from the known folder at run time.
std::filesystem::path KeeperFolder();

// Makes the folder, or takes it over when someone made it first: owned by
// Administrators, with a DACL that inherits nothing and that what is made
// in it inherits: SYSTEM and Administrators full control, Users read.
// Returns the system's error text, empty when done.
std::string ProtectFolder(const std::filesystem::path& folder);

// Who other than SYSTEM, Administrators, TrustedInstaller, this service's
// own account and members of Administrators could change the file, or
// replace it through its folder; empty when nobody. An account that owns
// one of them counts, as an owner may rewrite its DACL.
std::string WhoElseCanChange(const std::filesystem::path& file);

// True when the library is a file directly in one of the folders.
bool IsIn(const std::filesystem::path& library, const std::vector<std::string>& folders);

} // namespace zrctl::service
