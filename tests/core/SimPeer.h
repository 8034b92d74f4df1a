// The simulated camera (sim/SerialCamera.h) answering through the scripted
// peer (PtyPeer.h), for tests of the RS-232C path against a whole camera. The
// peer records what the host sent, and plays the camera on a COM port under
// Windows as well.
//
//   zrtest::SimPeer sim;                     // default identity, 3 factory polls
//   camera.OpenDevice(sim.Path(), 9600, 8, 0, 0);
//   camera.ReadAllParams();
//   sim.WithModel([](zrsim::CameraModel& m) { ... });   // between exchanges
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "PtyPeer.h"
#include "SerialCamera.h"

namespace zrtest {

class SimPeer {
public:
    // `intercept`, when set, sees every host event first; returning a value
    // answers instead of the simulated camera (and the camera never sees the
    // bytes of that event).
    using Intercept = std::function<std::optional<Bytes>(const HostEvent&)>;

    explicit SimPeer(const zrsim::Identity& identity = zrsim::Identity{},
                     int factoryPolls = zrsim::CameraModel::kDefaultFactoryPolls,
                     Intercept intercept = {})
        : m_camera(identity, factoryPolls), m_intercept(std::move(intercept)),
          m_peer([this](std::uint8_t b) { return OnByte(b); }) {}

    ~SimPeer() { m_peer.Stop(); }

    const std::string& Path() const { return m_peer.Path(); }
    PtyPeer& Peer() { return m_peer; }

    // Runs fn on the model while the camera is not handling a byte.
    template <typename Fn> auto WithModel(Fn&& fn) {
        return m_camera.WithModel(std::forward<Fn>(fn));
    }

    void SetFaults(const zrsim::Faults& faults) { m_camera.SetFaults(faults); }

private:
    // On the peer thread.
    Bytes OnByte(std::uint8_t b) {
        if (!m_intercept)
            return m_camera.Answer(std::span(&b, 1));
        m_pending.push_back(b);
        std::optional<HostEvent> e = m_parser.Feed(b);
        if (!e)
            return {}; // inside a frame: decide when it is complete
        Bytes event;
        event.swap(m_pending);
        if (std::optional<Bytes> answer = m_intercept(*e)) {
            m_camera.Reset();
            return *answer;
        }
        return m_camera.Answer(event);
    }

    zrsim::SerialCamera m_camera;
    Intercept m_intercept;
    HostEventParser m_parser;
    Bytes m_pending;
    PtyPeer m_peer; // last: its thread starts when everything else is ready
};

} // namespace zrtest
