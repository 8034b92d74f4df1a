#pragma once

#include <map>

#include "CommPort.h"

namespace zr::tools {

// Shares the one wire observer a port offers among several listeners. While
// a tap exists it is the port's observer; it removes itself when destroyed.
class WireTap {
public:
    explicit WireTap(CCommPort& port);
    ~WireTap();
    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;

    // Returns a token for Unsubscribe.
    int Subscribe(zr::WireObserver observer);
    void Unsubscribe(int token);

    // The tap on theCamera's port, installed on first use.
    static WireTap& OfCamera();

private:
    void Dispatch(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                  std::chrono::system_clock::time_point when) const;

    CCommPort& m_port;
    std::map<int, zr::WireObserver> m_observers;
    int m_nextToken = 1;
};

} // namespace zr::tools
