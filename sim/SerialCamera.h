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
        : model_(identity, factoryPolls), engine_(model_) {
        engine_.SetLogger([this](Direction dir, const std::string& event) { OnEvent(dir, event); });
    }
    SerialCamera(const SerialCamera&) = delete;
    SerialCamera& operator=(const SerialCamera&) = delete;

    // What the camera sends in answer to bytes from the host (often nothing).
    std::vector<std::uint8_t> Answer(std::span<const std::uint8_t> fromHost) {
        std::lock_guard lock(mutex_);
        received_ += fromHost.size();
        fed_.notify_all();
        std::vector<std::uint8_t> answer;
        if (silent_) {
            return answer;
        }
        for (std::uint8_t byte : fromHost) {
            if (refusing_ && byte == ENQ) {
                engine_.Reset();
                answer.push_back(NAK);
                continue;
            }
            const std::vector<std::uint8_t> more = engine_.Feed(byte);
            answer.insert(answer.end(), more.begin(), more.end());
        }
        return answer;
    }

    // Back to waiting for an ENQ, forgetting any frame or reply in progress.
    void Reset() {
        std::lock_guard lock(mutex_);
        engine_.Reset();
    }

    // Runs fn(CameraModel&) while the camera is not handling a byte; returns what fn returns.
    template <typename Fn> auto WithModel(Fn&& fn) {
        std::lock_guard lock(mutex_);
        return std::forward<Fn>(fn)(model_);
    }
    void SetRegister(Area area, std::uint8_t address, const RegBytes& bytes) {
        WithModel([&](CameraModel& model) { model.Set(area, address, bytes); });
    }
    // Replaces the faults still to come (see Faults).
    void SetFaults(const Faults& faults) {
        std::lock_guard lock(mutex_);
        engine_.faults() = faults;
    }

    // While set, every ENQ is answered with NAK, so each exchange fails at once;
    // other bytes reach the protocol engine as usual.
    void SetRefusing(bool refusing) {
        std::lock_guard lock(mutex_);
        refusing_ = refusing;
    }
    // While set, the camera answers nothing at all, not even an ENQ, as if it
    // were switched off. It still counts what the host sends. Wins over refusing.
    void SetSilent(bool silent) {
        std::lock_guard lock(mutex_);
        silent_ = silent;
    }

    // The text of every frame the host sent ("<STX>text<ETX>sum" gives "text"),
    // whether the camera took it or not.
    std::vector<std::string> FrameTexts() const { return Texts(false); }
    // The text of every frame the camera took and ran as a command.
    std::vector<std::string> Commands() const { return Texts(true); }
    // Every byte the host sent, answered or not.
    std::size_t BytesReceived() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Starts the record of frames and bytes afresh. The host's ACK that ends a
    // read may still be on its way when the host's call has returned; it belongs
    // to the exchange before, so it is waited for (a while) and forgotten too.
    void Forget() {
        std::unique_lock lock(mutex_);
        fed_.wait_for(lock, std::chrono::seconds(1),
                      [this] { return !engine_.AwaitingReplyAck(); });
        frames_.clear();
        received_ = 0;
    }

    // Sees every event on the line as the protocol engine logs it. Called on the
    // thread that answers, with the camera locked: it must not call back into it.
    void SetLogger(FrameLogger logger) {
        std::lock_guard lock(mutex_);
        logger_ = std::move(logger);
    }

private:
    struct Frame {
        std::string text;
        bool ran = false; // acknowledged, and its text was a command
    };

    // Runs inside engine_.Feed, under mutex_. A frame the camera refused or did
    // not run carries a note in parentheses after its checksum characters.
    void OnEvent(Direction dir, const std::string& event) {
        static constexpr std::string_view kStx = "<STX>", kEtx = "<ETX>";
        if (dir == Direction::HostToCamera && event.starts_with(kStx)) {
            const std::size_t etx = event.find(kEtx);
            const std::size_t end = etx == std::string::npos ? event.size() : etx;
            frames_.push_back({event.substr(kStx.size(), end - kStx.size()),
                               etx != std::string::npos && event.size() == etx + kEtx.size() + 2});
        }
        if (logger_) {
            logger_(dir, event);
        }
    }

    std::vector<std::string> Texts(bool ranOnly) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> texts;
        for (const Frame& frame : frames_) {
            if (frame.ran || !ranOnly) {
                texts.push_back(frame.text);
            }
        }
        return texts;
    }

    mutable std::mutex mutex_;
    std::condition_variable fed_; // bytes from the host were taken in
    CameraModel model_;
    ProtocolEngine engine_;
    FrameLogger logger_;
    std::vector<Frame> frames_;
    std::size_t received_ = 0;
    bool refusing_ = false;
    bool silent_ = false;
};

} // namespace zrsim
