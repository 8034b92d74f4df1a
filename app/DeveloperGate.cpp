#include "DeveloperGate.h"

#include <QFileInfo>

namespace zr {

bool IsDeveloperProgramName(const QString& argv0) {
    // Base name without directory and without the last extension.
    const QString baseName = QFileInfo(argv0).completeBaseName();
    return baseName.compare(QLatin1String("ZRQ40 service access"), Qt::CaseInsensitive) == 0;
}

}  // namespace zr
