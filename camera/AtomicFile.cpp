/*
 * Writes new content to a temporary path, optionally sets its permissions, then renames it over
 * the destination. Every failure removes the temporary and returns a message prefixed with the
 * temporary's path; success returns an empty string.
 */
#include "AtomicFile.h"

#include <fstream>
#include <system_error>

namespace zr {

std::string ReplaceFile(const std::filesystem::path& path, const std::filesystem::path& temporary,
                        const std::string& bytes, std::optional<std::filesystem::perms> perms) {
    namespace fs = std::filesystem;
    std::error_code error;
    auto fail = [&temporary](const std::string& why) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return temporary.string() + ": " + why;
    };
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return fail("cannot be created");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out)
            return fail("cannot be written");
    }
    if (perms) {
        fs::permissions(temporary, *perms, fs::perm_options::replace, error);
        if (error)
            return fail(error.message());
    }
    fs::rename(temporary, path, error);
    if (error)
        return fail(error.message());
    return {};
}

} // namespace zr
