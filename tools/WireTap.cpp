/*
 * Shares one port's wire observer among several listeners. The constructor installs a lambda that
 * forwards each read or write to Dispatch, which calls the subscribed listeners in token order.
 * The destructor clears the port's observer. OfCamera keeps a single tap on theCamera's port for
 * the rest of the program.
 */
#include "WireTap.h"

#include <vector>

#include "CameraData.h"

namespace zr::tools {

WireTap::WireTap(CCommPort& port) : m_port(port) {
    m_port.SetWireObserver([this](zr::WireDirection direction, const uint8_t* bytes,
                                  std::size_t count, std::chrono::system_clock::time_point when) {
        Dispatch(direction, bytes, count, when);
    });
}

WireTap::~WireTap() {
    m_port.SetWireObserver({});
}

int WireTap::Subscribe(zr::WireObserver observer) {
    // Each Subscribe takes the next token, counting up from 1, so a token is not handed out twice.
    const int token = m_nextToken++;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void WireTap::Unsubscribe(int token) {
    m_observers.erase(token);
}

void WireTap::Dispatch(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                       std::chrono::system_clock::time_point when) const {
    // A listener may unsubscribe while it is being told; work on a copy.
    std::vector<zr::WireObserver> observers;
    observers.reserve(m_observers.size());
    for (const auto& [token, observer] : m_observers)
        observers.push_back(observer);
    for (const zr::WireObserver& observer : observers)
        observer(direction, bytes, count, when);
}

WireTap& WireTap::OfCamera() {
    static WireTap tap(theCamera);
    return tap;
}

} // namespace zr::tools
