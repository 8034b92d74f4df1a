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
    int Master() const { return master_; }
    // The pair's own descriptor of the slave; non-blocking, closed on exec.
    int Keeper() const { return keeper_; }
    // What the program under test opens, e.g. /dev/pts/5.
    const std::string& SlavePath() const { return slavePath_; }

    // The device goes away for whoever has the slave open.
    void CloseMaster();

private:
    int master_ = -1;
    int keeper_ = -1;
    std::string slavePath_;
};

} // namespace zrsim
