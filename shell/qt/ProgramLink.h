#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramInstances.h"

namespace zr::qt {

// How the programs of one user find each other: a folder of local sockets,
// one per running program, named by its process id. A program answers on a
// thread of its own, so it answers while a camera exchange holds its window
// thread; the files it takes go to its window thread.
//
// Lines a start sends, and the answers:
//   "state"            -> "state WINDOW CLOSING ACTIVATED" (0/1, 0/1, ms)
//   "open ASK PATH"    -> "taken" or "refused" (ASK 0/1, PATH UTF-8)
// A start that waits for a program to end keeps a connection open: it is
// closed when that program has let go of its camera and ends.
class ProgramLink : public QObject, public zr::IProgramDirectory {
public:
    using Receiver = std::function<void(const std::string& path, bool ask)>;

    explicit ProgramLink(QString folder = DefaultFolder());
    ~ProgramLink() override;

    // zr::IProgramDirectory, for a start.
    std::vector<zr::RunningProgram> List() override;
    bool HandOver(const zr::RunningProgram& program, const std::string& path, bool ask) override;
    bool WaitUntilGone(const zr::RunningProgram& program, int timeoutMs) override;

    // Makes this program one of them: it answers with the state of
    // `presence` and gives each file it takes to `receiver`, on the thread
    // that called Listen. False when it cannot listen.
    bool Listen(std::shared_ptr<const zr::ProgramPresence> presence, Receiver receiver);

    // $ZR_INSTANCE_DIR, else zr-vt300dlc in $XDG_RUNTIME_DIR, else
    // zr-vt300dlc-UID in the temporary folder.
    static QString DefaultFolder();

private:
    QString m_folder;
    QThread m_thread;
    QObject* m_listener = nullptr; // lives on m_thread
    Receiver m_receiver;
    std::shared_ptr<const zr::ProgramPresence> m_presence;
};

} // namespace zr::qt
