// Which camera answers where: the scan command, and --serial, which picks a
// camera's channel as the scan finds it.
#include "ScanCommand.h"

#include <algorithm>

#include "CameraLinkLibraries.h"
#include "ChannelScan.h"
#include "DeviceHolders.h"
#include "Message.h"

namespace zrctl {
namespace {

zr::ScanRequest MakeRequest(const ScanOptions& scan, const ConnectionOptions& connection) {
    zr::ScanRequest request;
    request.devices = scan.ports;
    if (!connection.library.empty())
        request.cameraLink.push_back(
            {connection.library, scan.clPortGiven ? connection.clPort : -1});
    request.exclude = scan.exclude;
    request.includeTtyS = scan.includeTtyS;
    request.simulatedCameraLink = connection.listSimulatedCameraLink;
    return request;
}

// The lock files a scan found of processes that have ended: left where they
// are, but said, since the next program may take them for live ones.
void TellStaleLocks(const std::vector<zr::ScanRecord>& records) {
    for (const zr::ScanRecord& record : records)
        for (const std::string& lock : record.staleLocks)
            Tell(zr::ChannelName(record.channel) + ": the lock file " + lock +
                 " is stale (its process has ended); it was left in place");
}

} // namespace

ExitCode RunScan(const CommandContext& ctx, const ScanOptions& scan) {
    if (ctx.connection.simulated)
        throw UsageError("scan asks the serial devices and Camera Link ports; --sim is neither");
    std::vector<zr::ScanRecord> records = zr::ScanChannels(MakeRequest(scan, ctx.connection));
    TellStaleLocks(records);
    if (!ctx.connection.serial.empty()) {
        try {
            records = {zr::FindCameraBySerial(records, ctx.connection.serial)};
        } catch (const zr::ScanError& e) {
            throw CameraError(e.what());
        }
    }
    ctx.results.Scan(records, scan.all);
    // A channel that did not open is no answer either way: say why, unless
    // the list itself does.
    if (!scan.all)
        for (const zr::ScanRecord& r : records)
            if (r.status == zr::ScanRecord::Status::NoCamera && !r.note.empty())
                Tell(zr::ChannelName(r.channel) + ": " + r.note);
    if (!ctx.quiet && std::none_of(records.begin(), records.end(),
                                   [](const zr::ScanRecord& r) { return r.IsCamera(); }))
        Tell("no camera answered");
    return ExitCode::Ok;
}

void CheckNamedPort(const ConnectionOptions& connection, const ScanOptions& scan) {
    if (connection.device.empty())
        return;
    const zr::ScanRecord record =
        zr::SerialDeviceCheck(connection.device, MakeRequest(scan, connection), true);
    TellStaleLocks({record});
    switch (record.refusal) {
    case zr::ScanRecord::Refusal::Console:
        throw CameraError(connection.device + " is the console, which zrctl never opens");
    case zr::ScanRecord::Refusal::Excluded:
        throw UsageError(connection.device + " is excluded by " + record.excludedBy +
                         " (--exclude, ZRCTL_EXCLUDE)");
    case zr::ScanRecord::Refusal::TtyS:
    case zr::ScanRecord::Refusal::None:
        break;
    }
    // A port another zrctl holds (one run, or a keeper's round) is left to
    // the open, which waits a little for it before it says "in use".
    const bool heldByZrctl = record.inUseBy && record.inUseBy->name == "zrctl";
    if (record.status == zr::ScanRecord::Status::InUse && !scan.forceOpen && !heldByZrctl) {
        std::string busy = zr::DeviceBusyText(connection.device, {*record.inUseBy});
        throw CameraError(busy + (busy.ends_with('.') ? "" : ".") +
                          " --force-open opens it anyway");
    }
}

void ResolveSerial(ConnectionOptions& connection, const ScanOptions& scan) {
    if (connection.serial.empty())
        return;
    ScanOptions everywhere = scan;
    everywhere.ports.clear();
    ConnectionOptions noChannel = connection;
    noChannel.library.clear();
    const std::vector<zr::ScanRecord> records =
        zr::ScanChannels(MakeRequest(everywhere, noChannel));
    TellStaleLocks(records);
    zr::ScanRecord found;
    try {
        found = zr::FindCameraBySerial(records, connection.serial);
    } catch (const zr::ScanError& e) {
        throw CameraError(e.what());
    }
    if (found.channel.kind == zr::Channel::Kind::CameraLink) {
        connection.library = found.channel.library;
        connection.clPort = found.channel.serialIndex;
    } else {
        connection.device = found.channel.device;
        connection.baud = found.channel.baud;
    }
}

} // namespace zrctl
