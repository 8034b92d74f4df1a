#pragma once

#include <QString>
#include <QStringList>

class QSettings;

namespace zr {

// The most-recently-used document files, newest first, kept in the settings
// store under "Recent File List" as "File1" .. "File4".
class RecentFileList {
public:
    static constexpr int kSize = 4;

    void Load(QSettings& settings);
    void Save(QSettings& settings) const;

    // Puts the file first; a file already listed moves up.
    void Add(const QString& path);
    void Remove(int index);

    const QStringList& Files() const { return m_files; }

private:
    QStringList m_files;
};

}  // namespace zr
