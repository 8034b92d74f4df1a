/*
 * Lets the programs of one user find and talk to each other over local sockets kept in one folder.
 * A start calls List to ask each socket for its state, then HandOver to pass a file on or
 * WaitUntilGone to wait for a program to end; each of these calls opens a short-lived connection
 * of its own. A running program calls Listen, which puts a QLocalServer on m_thread; that thread
 * answers each line with m_presence's state and queues each taken file to m_receiver on this
 * object's own thread. The destructor removes the server on m_thread before stopping that thread.
 */
#include "ProgramLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cerrno>
#include <signal.h>
#include <unistd.h>

namespace zr::qt {
namespace {

// How long a start waits to connect, and how long it waits for each answer line.
constexpr int kAnswerMs = 2000;

// One line from the socket, without its line end; empty when none came in time.
QByteArray ReadLine(QLocalSocket& socket, int timeoutMs) {
    // canReadLine is true only once a whole line ending in '\n' is buffered, so the chop below
    // drops exactly that '\n'.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs))
            return {};
    QByteArray line = socket.readLine();
    line.chop(1);
    return line;
}

bool IsAlive(qint64 pid) {
    // Signal 0 only checks the process: ESRCH means it is gone, while EPERM means it exists under
    // another user, so it counts as alive.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

QByteArray StateLine(const zr::ProgramState& state) {
    // For example, a window that is open, not closing and activated at 1234 gives "state 1 0
    // 1234\n".
    return QByteArrayLiteral("state ") + (state.hasWindow ? "1 " : "0 ") +
           (state.closing ? "1 " : "0 ") + QByteArray::number(state.activatedAt) + '\n';
}

} // namespace

ProgramLink::ProgramLink(QString folder) : m_folder(std::move(folder)) {}

ProgramLink::~ProgramLink() {
    if (!m_listener)
        return;
    // The server and its connections go on their own thread; a start that
    // waits for this program sees its connection close.
    QMetaObject::invokeMethod(
        m_listener, [this] { delete m_listener; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString ProgramLink::DefaultFolder() {
    const QByteArray given = qgetenv("ZR_INSTANCE_DIR");
    if (!given.isEmpty())
        return QString::fromLocal8Bit(given);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it exists; the temporary-folder name carries the user
    // id so that users sharing that folder stay apart.
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/zr-vt300dlc");
    return QDir::tempPath() + QStringLiteral("/zr-vt300dlc-%1").arg(::getuid());
}

std::vector<zr::RunningProgram> ProgramLink::List() {
    std::vector<zr::RunningProgram> programs;
    const QDir folder(m_folder);
    // QDir::System is needed because socket files are not regular files; names sort as strings,
    // and an entry whose name is not a number is skipped.
    for (const QString& name : folder.entryList(QDir::System | QDir::Files, QDir::Name)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number)
            continue;
        const QString path = folder.filePath(name);
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(kAnswerMs)) {
            // A program that was killed leaves its socket.
            if (!IsAlive(pid))
                QFile::remove(path);
            continue;
        }
        socket.write("state\n");
        const QList<QByteArray> fields = ReadLine(socket, kAnswerMs).split(' ');
        // A program that answers late, or with a malformed line, is left out of the list.
        if (fields.size() != 4 || fields[0] != "state")
            continue;
        programs.push_back(
            {path.toStdString(), {fields[1] == "1", fields[2] == "1", fields[3].toLongLong()}});
    }
    return programs;
}

bool ProgramLink::HandOver(const zr::RunningProgram& program, const std::string& path, bool ask) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(program.address));
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    // A name relative to where this start runs, made whole.
    const QString whole = QDir::current().absoluteFilePath(QString::fromStdString(path));
    socket.write(QByteArrayLiteral("open ") + (ask ? "1 " : "0 ") + whole.toUtf8() + '\n');
    // An answer that times out reads as empty, so anything but "taken" means the file stays with
    // this start.
    return ReadLine(socket, kAnswerMs) == "taken";
}

bool ProgramLink::WaitUntilGone(const zr::RunningProgram& program, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(program.address));
    // No connection is taken to mean the program is already gone.
    if (!socket.waitForConnected(kAnswerMs))
        return true;
    // The listener closes the connection only when it goes, so this is true once that has happened
    // and false when timeoutMs passes first.
    return socket.state() == QLocalSocket::UnconnectedState ||
           socket.waitForDisconnected(timeoutMs);
}

bool ProgramLink::Listen(std::shared_ptr<const zr::ProgramPresence> presence, Receiver receiver) {
    // Both are set before the server exists, since the listener thread reads them as soon as a
    // line comes in.
    m_receiver = std::move(receiver);
    m_presence = std::move(presence);
    if (!QDir().mkpath(m_folder))
        return false;
    // Owner-only access to the folder, matching the UserAccessOption the server sets on its
    // socket.
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path =
        QDir(m_folder).filePath(QString::number(QCoreApplication::applicationPid()));
    // A socket file left behind by an earlier process with the same id would make listen fail.
    QLocalServer::removeServer(path);

    m_listener = new QObject;
    m_listener->moveToThread(&m_thread);
    m_thread.start();
    bool listening = false;
    // Blocking, so `listening` is set, and may be captured by reference, before Listen returns;
    // the caller must be on a thread other than m_thread.
    QMetaObject::invokeMethod(
        m_listener,
        [this, &listening, path] {
            auto* server = new QLocalServer(m_listener);
            server->setSocketOptions(QLocalServer::UserAccessOption);
            listening = server->listen(path);
            QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
                while (QLocalSocket* socket = server->nextPendingConnection()) {
                    QObject::connect(socket, &QLocalSocket::disconnected, socket,
                                     &QObject::deleteLater);
                    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                        while (socket->canReadLine()) {
                            QByteArray line = socket->readLine();
                            line.chop(1);
                            // The presence is read on the listener thread, once for every line.
                            const zr::ProgramState state = m_presence->State();
                            if (line == "state") {
                                socket->write(StateLine(state));
                            } else if (line.startsWith("open ") && line.size() > 7) {
                                // "open " plus ASK and a space is seven bytes, so a longer line
                                // carries a path: "open 1 /a/b" gives ask true and path "/a/b". A
                                // file is taken only while a window is open and not closing.
                                const bool taken = state.hasWindow && !state.closing;
                                // Answered before the file is opened: opening
                                // it talks to the camera.
                                socket->write(taken ? "taken\n" : "refused\n");
                                // Queued to this object, so m_receiver runs on the thread this
                                // object belongs to and never on the listener thread.
                                if (taken)
                                    QMetaObject::invokeMethod(
                                        this,
                                        [this, path = line.mid(7).toStdString(),
                                         ask = line[5] == '1'] { m_receiver(path, ask); },
                                        Qt::QueuedConnection);
                            }
                        }
                        // Sends the answers now rather than waiting until control returns to the
                        // listener thread's loop.
                        socket->flush();
                    });
                }
            });
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

} // namespace zr::qt
