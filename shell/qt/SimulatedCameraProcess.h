#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace zr {

// The simulated camera (zrsim) as a child process on a pseudo-terminal,
// reachable through a link in a private temporary folder. The child is
// stopped when the object goes away.
class SimulatedCameraProcess {
public:
    SimulatedCameraProcess() = default;
    ~SimulatedCameraProcess();
    SimulatedCameraProcess(const SimulatedCameraProcess&) = delete;
    SimulatedCameraProcess& operator=(const SimulatedCameraProcess&) = delete;

    // Starts zrsim and waits until its device is ready. False with the
    // reason in Error() when it could not be started.
    bool Start();
    const QString& DevicePath() const { return m_link; }
    const QString& Error() const { return m_error; }

    // Where zrsim is looked for: beside a build tree's program (../sim/zrsim),
    // beside the installed program, then on PATH.
    static QString FindExecutable();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_link;
    QString m_error;
};

} // namespace zr
