/*
 * Keeps the newest-first list of document files in memory and mirrors it to the settings store,
 * with two path helpers used here and by other code. Load and Save meet only through the store's
 * "File1".."File4" keys, and Add keeps each file listed once, as an absolute path.
 */
#include "RecentFileList.h"

#include <algorithm>
#include <filesystem>

namespace zr {
namespace {

constexpr const char* kSection = "Recent File List";

// Keys count from 1: index 0 gives "File1".
std::string EntryKey(int index) {
    return "File" + std::to_string(index + 1);
}

} // namespace

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    // When the path cannot be made absolute, the path as given is normalized instead.
    if (error)
        absolute = path;
    return absolute.lexically_normal().string();
}

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

void RecentFileList::Load(const ui::ISettingsStore& settings) {
    m_files.clear();
    for (int i = 0; i < kSize; ++i) {
        const std::optional<std::string> path = settings.GetString(kSection, EntryKey(i));
        // Missing or empty entries are skipped, so later ones move up: an empty File1 and a set
        // File2 give m_files[0] from File2.
        if (path && !path->empty())
            m_files.push_back(*path);
    }
}

void RecentFileList::Save(ui::ISettingsStore& settings) const {
    for (int i = 0; i < kSize; ++i) {
        // Slots past the list are removed, so a shorter list leaves no stale entries in the store.
        if (i < static_cast<int>(m_files.size()))
            settings.WriteString(kSection, EntryKey(i), m_files[static_cast<std::size_t>(i)]);
        else
            settings.Remove(kSection, EntryKey(i));
    }
}

void RecentFileList::Add(const std::string& path) {
    const std::string absolute = AbsolutePath(path);
    std::erase_if(m_files, [&absolute](const std::string& listed) {
        // Listed entries are made absolute before comparing, so an entry naming the same file
        // another way is dropped too.
        return AbsolutePath(listed) == absolute;
    });
    m_files.insert(m_files.begin(), absolute);
    // Only the oldest entries are lost when the list grows past kSize.
    if (m_files.size() > static_cast<std::size_t>(kSize))
        m_files.resize(kSize);
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < static_cast<int>(m_files.size()))
        m_files.erase(m_files.begin() + index);
}

} // namespace zr
