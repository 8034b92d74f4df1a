// A fresh temporary directory that is also the current directory while the
// object lives, for code that works on files relative to the current directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QTemporaryDir>

namespace zrtest {

class TempCurrentDir {
public:
    TempCurrentDir() : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(m_dir.path().toStdString());
    }
    ~TempCurrentDir() { std::filesystem::current_path(m_previous); }

    std::string Path() const { return m_dir.path().toStdString(); }

private:
    QTemporaryDir m_dir;
    std::filesystem::path m_previous;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace zrtest
