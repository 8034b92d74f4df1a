// The simulated camera as the far end of a serial line: bytes from the host in,
// the camera's answer out. One lock covers the register model and the protocol
// engine, so the camera can be looked at or changed from one thread between
// exchanges while another serves the line.
//
// It also keeps a record of what the host sent (the frames, the byte count) and
// has two switches for a camera that misbehaves as a whole: one that refuses
// every exchange, one that answers nothing at all.
//
// Header-only: the tests that play the camera on a COM port under Windows use
// it as well as PtyCamera (PtyCamera.h) on Linux.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CameraModel.h"
#include "ProtocolEngine.h"

namespace zrsim {

class SerialCamera {
public:
    explicit SerialCamera(const Identity& identity = Identity{},
                          int factoryPolls = CameraModel::kDefaultFactoryPolls)
        : m_model(identity, factoryPolls), m_engine(m_model) {
        m_engine.SetLogger(
            [this](Direction dir, const std::string& event) { OnEvent(dir, event); });
    }
    SerialCamera(const SerialCamera&) = delete;
    SerialCamera& operator=(const SerialCamera&) = delete;

    // What the camera sends in answer to bytes from the host (often nothing).
    std::vector<std::uint8_t> Answer(std::span<const std::uint8_t> fromHost) {
        std::lock_guard lock(m_mutex);
        m_received += fromHost.size();
        m_fed.notify_all();
        std::vector<std::uint8_t> answer;
        if (m_silent) {
            return answer;
        }
        for (std::uint8_t byte : fromHost) {
            if (m_refusing && byte == ENQ) {
                m_engine.Reset();
                answer.push_back(NAK);
                continue;
            }
            const std::vector<std::uint8_t> more = m_engine.Feed(byte);
            answer.insert(answer.end(), more.begin(), more.end());
        }
        return answer;
    }

    // Back to waiting for an ENQ, forgetting any frame or reply in progress.
    void Reset() {
        std::lock_guard lock(m_mutex);
        m_engine.Reset();
    }

    // Runs fn(CameraModel&) while the camera is not handling a byte; returns what fn returns.
    template <typename Fn> auto WithModel(Fn&& fn) {
        std::lock_guard lock(m_mutex);
        return std::forward<Fn>(fn)(m_model);
    }
    void SetRegister(Area area, std::uint8_t address, const RegBytes& bytes) {
        WithModel([&](CameraModel& model) { model.Set(area, address, bytes); });
    }
    // Replaces the faults still to come (see Faults).
    void SetFaults(const Faults& faults) {
        std::lock_guard lock(m_mutex);
        m_engine.faults() = faults;
    }

    // While set, every ENQ is answered with NAK, so each exchange fails at once;
    // other bytes reach the protocol engine as usual.
    void SetRefusing(bool refusing) {
        std::lock_guard lock(m_mutex);
        m_refusing = refusing;
    }
    // While set, the camera answers nothing at all, not even an ENQ, as if it
    // were switched off. It still counts what the host sends. Wins over refusing.
    void SetSilent(bool silent) {
        std::lock_guard lock(m_mutex);
        m_silent = silent;
    }

    // The text of every frame the host sent ("<STX>text<ETX>sum" gives "text"),
    // whether the camera took it or not.
    std::vector<std::string> FrameTexts() const { return Texts(false); }
    // The text of every frame the camera took and ran as a command.
    std::vector<std::string> Commands() const { return Texts(true); }
    // Every byte the host sent, answered or not.
    std::size_t BytesReceived() const {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // Starts the record of frames and bytes afresh. The host's ACK that ends a
    // read may still be on its way when the host's call has returned; it belongs
    // to the exchange before, so it is waited for (a while) and forgotten too.
    void Forget() {
        std::unique_lock lock(m_mutex);
        m_fed.wait_for(lock, std::chrono::seconds(1),
                       [this] { return !m_engine.AwaitingReplyAck(); });
        m_frames.clear();
        m_received = 0;
    }

    // Sees every event on the line as the protocol engine logs it. Called on the
    // thread that answers, with the camera locked: it must not call back into it.
    void SetLogger(FrameLogger logger) {
        std::lock_guard lock(m_mutex);
        m_logger = std::move(logger);
    }

private:
    struct Frame {
        std::string text;
        bool ran = false; // acknowledged, and its text was a command
    };

    // Runs inside m_engine.Feed, under m_mutex. A frame the camera refused or did
    // not run carries a note in parentheses after its checksum characters.
    void OnEvent(Direction dir, const std::string& event) {
        static constexpr std::string_view kStx = "<STX>", kEtx = "<ETX>";
        if (dir == Direction::HostToCamera && event.starts_with(kStx)) {
            const std::size_t etx = event.find(kEtx);
            const std::size_t end = etx == std::string::npos ? event.size() : etx;
            m_frames.push_back({event.substr(kStx.size(), end - kStx.size()),
                                etx != std::string::npos && event.size() == etx + kEtx.size() + 2});
        }
        if (m_logger) {
            m_logger(dir, event);
        }
    }

    std::vector<std::string> Texts(bool ranOnly) const {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> texts;
        for (const Frame& frame : m_frames) {
            if (frame.ran || !ranOnly) {
                texts.push_back(frame.text);
            }
        }
        return texts;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_fed; // bytes from the host were taken in
    CameraModel m_model;
    ProtocolEngine m_engine;
    FrameLogger m_logger;
    std::vector<Frame> m_frames;
    std::size_t m_received = 0;
    bool m_refusing = false;
    bool m_silent = false;
};

} // namespace zrsim
