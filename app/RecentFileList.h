#pragma once

#include <string>
#include <vector>

#include "uikit/SettingsStore.h"

namespace zr {

// The most-recently-used document files, newest first, kept in the settings
// store under "Recent File List" as "File1" .. "File4".
class RecentFileList {
public:
    static constexpr int kSize = 4;

    void Load(const ui::ISettingsStore& settings);
    void Save(ui::ISettingsStore& settings) const;

    // Puts the file first (as an absolute path); a file already listed moves up.
    void Add(const std::string& path);
    void Remove(int index);

    const std::vector<std::string>& Files() const { return m_files; }

private:
    std::vector<std::string> m_files;
};

// `path` made absolute, with "." and ".." taken out; links are kept.
std::string AbsolutePath(const std::string& path);
// The name and extension of `path`, without its folder.
std::string FileNameOf(const std::string& path);

} // namespace zr
