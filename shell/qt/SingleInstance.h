#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

namespace zr::qt {

// One program per user: a .zr opened while the program runs goes to the
// running program over a local socket, as a second program would only
// compete for the camera's port.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Whether a file handed over can be taken now (false while there is no
    // main window, so the sender can say so), and what opens it.
    struct Receiver {
        std::function<bool()> ready;
        std::function<void(const std::string& path)> open;
    };

    explicit SingleInstance(QString serverName = DefaultServerName());

    // True when no other program answers on the server name; this one then
    // listens for hand-overs.
    bool BecomeFirst();
    void SetReceiver(Receiver receiver) { m_receiver = std::move(receiver); }

    // Hands a file (empty: none, just be there) to the running program.
    // True when it took it.
    bool HandOver(const std::string& path, int timeoutMs = 5000) const;

    static QString DefaultServerName();

private:
    void TakeConnection();

    QString m_serverName;
    QLocalServer m_server;
    Receiver m_receiver;
};

} // namespace zr::qt
