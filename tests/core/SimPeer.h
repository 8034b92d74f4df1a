// The simulated camera (sim/CameraModel, sim/ProtocolEngine) answering on a
// pseudo-terminal, for tests of the RS-232C path against a whole camera.
//
//   zrtest::SimPeer sim;                     // default identity, 3 factory polls
//   camera.OpenDevice(sim.Path(), 9600, 8, 0, 0);
//   camera.ReadAllParams();
//   sim.WithModel([](zrsim::CameraModel& m) { ... });   // between exchanges
#pragma once

#include <functional>
#include <mutex>

#include "CameraModel.h"
#include "ProtocolEngine.h"
#include "PtyPeer.h"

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
        : m_model(identity, factoryPolls), m_engine(m_model), m_intercept(std::move(intercept)),
          m_peer([this](std::uint8_t b) { return OnByte(b); }) {}

    ~SimPeer() { m_peer.Stop(); }

    const std::string& Path() const { return m_peer.Path(); }
    PtyPeer& Peer() { return m_peer; }

    // Runs fn on the model while the camera is not handling a byte.
    template <typename Fn> auto WithModel(Fn&& fn) {
        std::lock_guard lock(m_mutex);
        return fn(m_model);
    }

    void SetFaults(const zrsim::Faults& faults) {
        std::lock_guard lock(m_mutex);
        m_engine.faults() = faults;
    }

private:
    Bytes OnByte(std::uint8_t b) {
        std::lock_guard lock(m_mutex);
        if (m_intercept) {
            m_pending.push_back(b);
            std::optional<HostEvent> e = m_parser.Feed(b);
            if (!e)
                return {}; // inside a frame: decide when it is complete
            Bytes event;
            event.swap(m_pending);
            if (std::optional<Bytes> answer = m_intercept(*e)) {
                m_engine.Reset();
                return *answer;
            }
            return m_engine.Feed(event);
        }
        return m_engine.Feed(b);
    }

    std::mutex m_mutex;
    zrsim::CameraModel m_model;
    zrsim::ProtocolEngine m_engine;
    Intercept m_intercept;
    HostEventParser m_parser;
    Bytes m_pending;
    PtyPeer m_peer; // last: its thread starts when everything else is ready
};

} // namespace zrtest
