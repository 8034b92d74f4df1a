#pragma once

#include <string>

namespace zrctl {

// The directory of the libraries installed with zrctl (the simulated camera's
// Camera Link library), found from the program's own place; empty when zrctl
// runs from elsewhere (a build tree) or the platform's loader finds them anyway.
std::string InstalledLibraryDir();

// A library named by its bare file name that lies in InstalledLibraryDir()
// is used from there; any other name is passed on to the loader as given.
std::string ResolveLibrary(const std::string& name);

} // namespace zrctl
