// A file replaced whole: its new bytes go to a temporary file in the same
// folder, which is then renamed over it, so a reader sees the old file or
// the new one, never a part.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zr {

// Writes `bytes` to `temporary` (in the target's folder), gives it `perms`
// when set (a umask may not hide a file meant for other readers), then
// renames it to `path`. Returns why it failed, empty on success; the
// temporary is removed on failure.
std::string ReplaceFile(const std::filesystem::path& path, const std::filesystem::path& temporary,
                        const std::string& bytes,
                        std::optional<std::filesystem::perms> perms = std::nullopt);

} // namespace zr
