// A pseudo-terminal standing in for a serial line: the program under test opens
// the slave like a serial device, and whoever plays the far end reads and
// writes the master.
//
// The slave starts in raw mode (no echo, no line editing, no signals, no flow
// control). The pair keeps a descriptor of the slave open itself, so the master
// never sees a hang-up while the program closes and reopens the device.
#pragma once

#include <string>

namespace zrsim {

class PtyPair {
public:
    // Throws std::system_error that names the step that failed.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // The far end; non-blocking, closed on exec. -1 once CloseMaster() has run.
    int Master() const { return m_master; }
    // The pair's own descriptor of the slave; non-blocking, closed on exec.
    int Keeper() const { return m_keeper; }
    // What the program under test opens, e.g. /dev/pts/5.
    const std::string& SlavePath() const { return m_slavePath; }

    // The device goes away for whoever has the slave open.
    void CloseMaster();

private:
    int m_master = -1;
    int m_keeper = -1;
    std::string m_slavePath;
};

} // namespace zrsim
