// A fresh temporary directory that is also the current directory while the
// object lives, for code that works on files relative to the current directory.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "FileText.h"

namespace zrtest {

class TempCurrentDir {
public:
    TempCurrentDir() : m_previous(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zr-panel-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary directory");
        m_dir = pattern;
        std::filesystem::current_path(m_dir);
    }
    ~TempCurrentDir() {
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    TempCurrentDir(const TempCurrentDir&) = delete;
    TempCurrentDir& operator=(const TempCurrentDir&) = delete;

    std::string Path() const { return m_dir.string(); }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_dir;
};

} // namespace zrtest
