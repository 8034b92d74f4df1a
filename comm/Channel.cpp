/*
 * Describes a camera channel (a serial device, a COM number, a Camera Link library and serial
 * index, or the simulated camera) and opens it on a CCommPort. OpenChannel chooses the open by the
 * channel's kind; for the simulated camera it first starts the simulator and then opens whatever
 * the simulator reaches. Each failure fills ChannelOpenResult with an outcome, a status, the
 * status's formatted text and a readable reason, which Message joins.
 */
#include "Channel.h"

#include <thread>
#include <utility>

#include "CommPort.h"
#include "DeviceAdvice.h"
#include "DeviceHolders.h"
#include "PortList.h"
#include "SimulatedCamera.h"

namespace zr {

Channel Channel::Serial(std::string device, int baud) {
    Channel c;
    c.kind = Kind::Serial;
    c.device = std::move(device);
    c.baud = baud;
    return c;
}

// Leaves the device empty; ChannelName and OpenSerial use the COM number whenever it is not 0.
Channel Channel::ComPort(unsigned port, int baud) {
    Channel c;
    c.kind = Kind::Serial;
    c.comPort = port;
    c.baud = baud;
    return c;
}

Channel Channel::CameraLink(std::string library, int serialIndex) {
    Channel c;
    c.kind = Kind::CameraLink;
    c.library = std::move(library);
    c.serialIndex = serialIndex;
    return c;
}

Channel Channel::Simulated(int baud) {
    Channel c;
    c.kind = Kind::Simulated;
    c.baud = baud;
    return c;
}

// ComPort(3) is named "COM3", and CameraLink("clser.so", 1) is named "clser.so:1".
std::string ChannelName(const Channel& channel) {
    switch (channel.kind) {
    case Channel::Kind::CameraLink:
        return channel.library + ":" + std::to_string(channel.serialIndex);
    case Channel::Kind::Simulated:
        return "sim";
    case Channel::Kind::Serial:
        break;
    }
    return channel.comPort ? "COM" + std::to_string(channel.comPort) : channel.device;
}

std::string ChannelOpenResult::Message() const {
    // The status text comes first and the reason on the next line; when either is empty, the other
    // stands alone.
    if (statusText.empty())
        return reason;
    return reason.empty() ? statusText : statusText + "\n" + reason;
}

namespace {

// Takes the port's status as it stands at the call, so this runs straight after the failed open.
void PortFailed(ChannelOpenResult& result, const CCommPort& port, std::string reason) {
    result.outcome = ChannelOpenResult::Outcome::PortFailed;
    result.status = port.GetStatus();
    result.statusText = CCommStatus::FormatErrorText(result.status);
    result.reason = std::move(reason);
}

// A failure without a device error of its own: the line settings were
// refused (the port stays open), or there was no device to open.
std::string SerialFailureReason(const CCommPort& port, const std::string& device) {
    // Checked in this order: an empty name, then a port left open, which means its settings were
    // refused.
    if (device.empty())
        return "no serial device was named.";
    if (port.IsPortOpen())
        return device + " did not take the line settings.";
    return "cannot open " + device + ".";
}

constexpr unsigned kLastComPort = 10;

bool HeldByZrctl(const std::string& device) {
    for (const DeviceHolder& holder : FindDeviceHolders(device))
        if (holder.name == "zrctl")
            return true;
    return false;
}

void OpenSerial(ChannelOpenResult& result, CCommPort& port, const ChannelOpenOptions& options) {
    Channel& channel = result.channel;
    // COM numbers above kLastComPort are refused at once, with no waiting for zrctl.
    if (channel.comPort > kLastComPort) {
        port.Open(channel.comPort, channel.baud, 8, ONESTOPBIT, NOPARITY); // stores status 2
        result.where = "COM" + std::to_string(channel.comPort);
        PortFailed(result, port, result.where + " is not one of COM1 to COM10.");
        return;
    }
    auto open = [&] {
        return channel.comPort != 0
                   ? port.Open(channel.comPort, channel.baud, 8, ONESTOPBIT, NOPARITY)
                   : port.OpenDevice(PortDevicePath(channel.device), channel.baud, 8, ONESTOPBIT,
                                     NOPARITY);
    };
    int opened = open();
    // zrctl holds a port only for one run (the keeper for one round): it is
    // waited for a little before the port is said to be in use.
    const auto until = std::chrono::steady_clock::now() + options.waitForZrctl;
    // Retries only while the open reports Busy, the wait has not run out and zrctl holds the
    // device. A wait of 1 s gives about ten tries 100 ms apart, and a zero wait gives none.
    while (opened < 0 && port.LastOpenError() == SerialOpenError::Busy &&
           std::chrono::steady_clock::now() < until && HeldByZrctl(port.LastDevice())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        opened = open();
    }
    // The device actually tried, which becomes `where` in every later message.
    result.where = port.LastDevice();
    if (opened < 0) {
        // Advice built from the open's error and errno wins; without any, the generic reason is
        // used.
        std::string advice = DeviceOpenAdvice(result.where, port.LastOpenError(),
                                              port.LastOpenErrno(), options.notFoundHint);
        PortFailed(result, port,
                   advice.empty() ? SerialFailureReason(port, result.where) : std::move(advice));
        return;
    }
    // Set only after a successful open.
    channel.stableAlias = StableSerialAlias(result.where, options.serialByIdDir);
}

void OpenCameraLink(ChannelOpenResult& result, CCommPort& port) {
    const Channel& channel = result.channel;
    result.where = channel.library;
    // A negative result means the library itself could not be used. The loader's text is added
    // with one closing period, so "file not found" becomes ": file not found.".
    if (port.OpenCameraLink(channel.library, static_cast<unsigned>(channel.serialIndex)) < 0) {
        const std::string why = DynamicLibrary::LastError();
        PortFailed(result, port,
                   "cannot use the serial library \"" + channel.library + "\"" +
                       (why.empty() ? "." : ": " + why + (why.ends_with('.') ? "" : ".")));
        return;
    }
    // The library loaded but the board did not open: the outcome is BoardFailed and the status is
    // COMM_NOT_OPEN, not the port's own status.
    if (!port.IsCameraLinkOpen()) {
        result.outcome = ChannelOpenResult::Outcome::BoardFailed;
        result.status = COMM_NOT_OPEN;
        result.statusText = CCommStatus::FormatErrorText(COMM_NOT_OPEN);
        const auto index = static_cast<unsigned>(channel.serialIndex);
        std::string reason = BoardOpenDetail(channel.library, index, port.CameraLinkInitResult());
        if (!reason.empty()) {
            result.reason = std::move(reason);
            return;
        }
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on the
        // one expression.
        reason = channel.library + ": the board's serial port";
        // Index 0 is left out of the message: "clser.so: the board's serial port did not open."
        if (channel.serialIndex != 0) {
            reason += ' ';
            reason += std::to_string(channel.serialIndex);
        }
        reason += " did not open.";
        result.reason = std::move(reason);
    }
}

} // namespace

ChannelOpenResult OpenChannel(CCommPort& port, const Channel& channel,
                              const ChannelOpenOptions& options) {
    ChannelOpenResult result;
    result.channel = channel;
    if (channel.kind == Channel::Kind::Simulated) {
        try {
            // Only SimulatedCameraError is caught here; any other exception leaves OpenChannel.
            result.simulated = StartSimulatedCamera();
        } catch (const SimulatedCameraError& e) {
            result.outcome = ChannelOpenResult::Outcome::SimulatorFailed;
            result.status = COMM_CANNOT_OPEN;
            result.statusText = CCommStatus::FormatErrorText(COMM_CANNOT_OPEN);
            result.reason =
                std::string("the simulated camera could not be started: ") + e.what() + ".";
            return result;
        }
        // result.channel keeps its Simulated kind and its baud; only the device and library come
        // from the simulator's reach, so the opens below reach the simulator.
        const Channel reach = result.simulated->Reach(channel.baud);
        result.channel.device = reach.device;
        result.channel.library = reach.library;
        if (reach.kind == Channel::Kind::CameraLink)
            OpenCameraLink(result, port);
        else
            OpenSerial(result, port, options);
        return result;
    }
    if (channel.kind == Channel::Kind::CameraLink)
        OpenCameraLink(result, port);
    else
        OpenSerial(result, port, options);
    return result;
}

} // namespace zr
