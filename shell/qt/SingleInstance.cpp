/*
 * Lets copies of the program find each other over a QLocalServer named per user. BecomeFirst
 * probes the name and listens only when nothing answers. HandOver, run in a later copy, sends one
 * line with an absolute path or an empty line, then waits for an answer line. TakeConnection
 * answers each line with kTaken or kNotYet according to the receiver's ready(). For a taken,
 * non-empty path it queues open(). Until SetReceiver supplies ready, every hand-over is answered
 * kNotYet.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <unistd.h>

namespace zr::qt {
namespace {
constexpr char kTaken[] = "taken\n";
constexpr char kNotYet[] = "not yet\n";
} // namespace

SingleInstance::SingleInstance(QString serverName) : m_serverName(std::move(serverName)) {
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::TakeConnection);
}

QString SingleInstance::DefaultServerName() {
    // The user id in the name keeps each user's programs apart: uid 1000 ends the name in -1000.
    return QStringLiteral("zr-vt300dlc-%1").arg(static_cast<qulonglong>(::getuid()));
}

bool SingleInstance::BecomeFirst() {
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(1000))
        return false;
    // Nobody answers: a socket file left by a program that was killed goes.
    QLocalServer::removeServer(m_serverName);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(m_serverName);
}

bool SingleInstance::HandOver(const std::string& path, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // A relative path is resolved against this copy's current folder, since the receiving copy's
    // folder may differ. An empty path becomes an empty line.
    QByteArray line = QDir::current().absoluteFilePath(QString::fromStdString(path)).toUtf8();
    if (path.empty())
        line.clear();
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.readLine() == kTaken;
}

void SingleInstance::TakeConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine())
                return;
            const std::string path = QString::fromUtf8(socket->readLine()).trimmed().toStdString();
            const bool taken = m_receiver.ready && m_receiver.ready();
            // Answered before the file is opened: opening it talks to the camera.
            socket->write(taken ? kTaken : kNotYet);
            socket->flush();
            if (taken && !path.empty())
                QMetaObject::invokeMethod(
                    this, [this, path] { m_receiver.open(path); }, Qt::QueuedConnection);
        });
    }
}

} // namespace zr::qt
