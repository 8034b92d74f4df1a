/*
 * Launches the simulator as a child process and stops it again. Start finds the binary and checks
 * the private temporary folder. It then starts the child with a link path inside that folder and
 * blocks until the child prints a whole line. The destructor stops the child. Every failure in
 * Start leaves its reason in m_error, and DevicePath means something only after Start returned
 * true.
 */
#include "SimulatedCameraProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zr {
namespace {
constexpr int kStartTimeoutMs = 5000;
constexpr int kStopTimeoutMs = 2000;
} // namespace

SimulatedCameraProcess::~SimulatedCameraProcess() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The child is asked to end first and killed only if it has not finished. Each wait allows
    // kStopTimeoutMs, so destruction can block for up to twice that.
    m_process.terminate();
    if (!m_process.waitForFinished(kStopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
    }
}

QString SimulatedCameraProcess::FindExecutable() {
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {programDir.filePath(QStringLiteral("../sim/zrsim")),
                                     programDir.filePath(QStringLiteral("zrsim"))}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("zrsim"));
}

bool SimulatedCameraProcess::Start() {
    const QString program = FindExecutable();
    if (program.isEmpty()) {
        m_error = QStringLiteral("zrsim was not found.");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return false;
    }
    // The link sits inside the temporary folder, so it goes away with m_dir.
    m_link = m_dir.filePath(QStringLiteral("camera"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program,
                    {QStringLiteral("--link"), m_link, QStringLiteral("--exit-with-parent")});
    // The device path is the first line; the link exists once it is printed.
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    // Each wait allows kStartTimeoutMs afresh, so several partial reads can stretch the total wait
    // beyond it.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(kStartTimeoutMs)) {
            m_error = QStringLiteral("zrsim did not start.");
            return false;
        }
    }
    return true;
}

} // namespace zr
