/*
 * Finds cameras on serial devices and on Camera Link library ports. ScanChannels takes the devices
 * and libraries the request names, or, when it names none, the listed serial ports and library
 * ports, and probes each candidate through RunInTurns into one ScanRecord at a fixed position. A
 * serial probe first applies the skip rules and looks for holders of the device. It then opens the
 * device with a silent user interface and asks for the first information row at each probe rate
 * until an answer settles what is there. When the camera replied, the probe reads the rest of the
 * identity. ScanRecordFields and ScanStatusText turn records into named fields, and
 * FindCameraBySerial picks the one camera with a given serial number.
 */
#include "ChannelScan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "CameraData.h"
#include "CameraLinkLibraries.h"
#include "CameraLinkLine.h"
#include "PortList.h"
#include "TurnRunner.h"
#include "UserInterface.h"

namespace zr {
namespace {

namespace fs = std::filesystem;

// The device is opened at the first rate. The second rate is tried only when the first leaves the
// question open, through silence or noise.
constexpr int kProbeBauds[] = {9600, 115200};
constexpr int kCameraLinkBaud = 9600; // the Camera Link serial default, the library's rate

// A scan shows nothing: what a failed open or a board would say goes into the record.
class SilentUserInterface : public IUserInterface {
public:
    void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
    bool HasProgressDisplay() const override { return false; }
    void SetStatusText(const std::string&) override {}
};

// One shared instance serves every probe; it holds no state.
SilentUserInterface& Silent() {
    static SilentUserInterface ui;
    return ui;
}

// Shell globs: * any run of characters, ? one character, [...] one of a set
// ([!...] none of it).
bool GlobMatch(const char* pattern, const char* text) {
    // Walks the pattern and the text together. A '*' tries the rest of the pattern at each later
    // text position, the end included, so "tty*" matches both "tty" and "ttyUSB0". A run of '*'
    // counts as one.
    for (; *pattern; ++pattern, ++text) {
        if (*pattern == '*') {
            while (pattern[1] == '*')
                ++pattern;
            for (const char* rest = text;; ++rest) {
                if (GlobMatch(pattern + 1, rest))
                    return true;
                if (!*rest)
                    return false;
            }
        }
        // The text ran out while the pattern still needs a character, so there is no match.
        if (!*text)
            return false;
        if (*pattern == '?')
            continue;
        if (*pattern == '[') {
            const char* p = pattern + 1;
            const bool negate = *p == '!' || *p == '^';
            if (negate)
                ++p;
            bool found = false;
            const char* first = p;
            // A ']' right after the '[' (or after "[!") is a member, not the end, so "[]a]"
            // matches ']' or 'a'.
            while (*p && (*p != ']' || p == first)) {
                // A range needs something after the '-' other than ']', so "[a-]" matches 'a' or
                // '-'.
                if (p[1] == '-' && p[2] && p[2] != ']') {
                    found = found || (*text >= p[0] && *text <= p[2]);
                    p += 3;
                } else {
                    found = found || *text == *p;
                    ++p;
                }
            }
            if (*p != ']') { // no closing bracket: a plain '['
                if (*text != '[')
                    return false;
                continue;
            }
            if (found == negate)
                return false;
            // pattern now points at the ']', and the loop's step moves past it and one text
            // character.
            pattern = p;
            continue;
        }
        if (*pattern != *text)
            return false;
    }
    // The pattern is used up, so it matches only if the text is used up too.
    return !*text;
}

std::string FileName(const std::string& path) {
    return fs::path(path).filename().string();
}

bool IsTtyS(const std::string& device) {
    // "ttyS0" and "ttyS12" count; "ttyS", "ttyS0a" and "ttyUSB0" do not.
    const std::string name = FileName(device);
    return name.size() > 4 && name.starts_with("ttyS") &&
           name.find_first_not_of("0123456789", 4) == std::string::npos;
}

// The names in console/active ("tty0 ttyS0").
std::vector<std::string> ConsoleNames(const std::string& sysTtyDir) {
    // When the file cannot be read, the stream fails, the list is empty and no device counts as
    // the console.
    std::ifstream in(sysTtyDir + "/console/active");
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

struct SerialCandidate {
    std::string device;
    std::vector<std::string> byId;
    bool named = false; // given by the user
};

// Why a device is not to be opened at all; empty when it may be.
std::string SkipReason(const SerialCandidate& candidate, const ScanRequest& request,
                       const std::vector<std::string>& console) {
    // Both the given name and the name of the resolved target are checked, so a link to the
    // console device is refused too. When canonical fails, only the given name is checked.
    std::vector<std::string> names{FileName(candidate.device)};
    std::error_code ec;
    const fs::path real = fs::canonical(candidate.device, ec);
    if (!ec)
        names.push_back(real.filename().string());
    for (const std::string& name : names)
        if (std::find(console.begin(), console.end(), name) != console.end())
            return "the console";
    // Each exclude glob is tried against the full path, its file name, each by-id link and that
    // link's file name. The first pattern that matches is named in the reason.
    std::vector<std::string> matched{candidate.device, FileName(candidate.device)};
    matched.insert(matched.end(), candidate.byId.begin(), candidate.byId.end());
    for (const std::string& link : candidate.byId)
        matched.push_back(FileName(link));
    for (const std::string& pattern : request.exclude)
        for (const std::string& text : matched)
            if (GlobMatch(pattern.c_str(), text.c_str()))
                return "excluded by " + pattern;
    // The ttyS rule applies only to listed devices; a device the user names is probed whatever its
    // name.
    if (!candidate.named && !request.includeTtyS && IsTtyS(candidate.device))
        return "a ttyS device: probed only when named, or with --include-ttyS";
    return {};
}

void AddNote(ScanRecord& record, const std::string& note) {
    // Notes are joined in order: "a" and then "b" give "a; b".
    record.note += (record.note.empty() ? "" : "; ") + note;
}

// Reads the identification rows after the first, which the probe has read.
void ReadIdentity(CCameraData& camera, ScanRecord& record) {
    const IdentityReading reading = ReadCameraIdentity(
        camera, [&camera](int row) { return row == PI_INFO_FIRST ? 0 : camera.ReadParam(row); });
    if (!reading.Ok()) {
        // A failing read means the line answered the probe but cannot give an identity, so the
        // record is NotACamera and names the row that failed.
        record.status = ScanRecord::Status::NotACamera;
        AddNote(record,
                "the identification read stopped at row " + std::to_string(reading.failedRow));
        return;
    }
    record.status = ScanRecord::Status::Camera;
    record.identity = reading.identity;
}

// One ask at the rate the channel is open at: true when the answer settles
// what is on the channel.
bool ProbeOnce(CCameraData& camera, ScanRecord& record, bool& heard) {
    // Only Replied and Garbled settle the question. Noise sets heard, so that an unsettled probe
    // can later be reported as NotACamera instead of NoCamera.
    switch (camera.ProbeParam(PI_INFO_FIRST)) {
    case CCameraComm::ProbeAnswer::Silent:
        return false;
    case CCameraComm::ProbeAnswer::Noise:
        heard = true; // perhaps a camera at the other rate
        return false;
    case CCameraComm::ProbeAnswer::Garbled:
        record.status = ScanRecord::Status::NotACamera;
        AddNote(record, "it acknowledged the enquiry, but gave no good reply");
        return true;
    case CCameraComm::ProbeAnswer::Replied:
        ReadIdentity(camera, record);
        return true;
    }
    // Reached only for a value outside the four listed answers, which then counts as unsettled.
    return false;
}

ScanRecord ProbeSerial(const SerialCandidate& candidate, const ScanRequest& request,
                       const std::vector<std::string>& console) {
    ScanRecord record;
    // The channel is built at the first rate and its baud is cleared, so skipped and in-use
    // records show no rate (ScanRecordFields prints baud only when it is positive).
    record.channel = Channel::Serial(candidate.device, kProbeBauds[0]);
    record.channel.baud = 0;
    if (std::string why = SkipReason(candidate, request, console); !why.empty()) {
        record.status = ScanRecord::Status::Skipped;
        record.note = std::move(why);
        return record;
    }
    // Stale lock files are recorded whenever the device is not skipped, whether or not it is then
    // probed.
    record.staleLocks = FindStaleLockFiles(candidate.device, request.holders);
    std::vector<DeviceHolder> holders = FindDeviceHolders(candidate.device, request.holders);
    // Holders for which HoldsFarEnd is true do not block the probe; the first holder that remains
    // is the one reported.
    std::erase_if(holders, [&](const DeviceHolder& h) {
        return HoldsFarEnd(h.pid, candidate.device, request.holders.procRoot);
    });
    if (!holders.empty()) {
        record.status = ScanRecord::Status::InUse;
        record.inUseBy = holders.front();
        return record;
    }

    CCameraData camera;
    camera.SetUserInterface(&Silent());
    const ChannelOpenResult opened =
        OpenChannel(camera, Channel::Serial(candidate.device, kProbeBauds[0]));
    if (!opened.Opened()) {
        // A Busy open error makes the record InUse; any other open failure makes it NoCamera, with
        // the open's reason as its note.
        record.status = camera.LastOpenError() == SerialOpenError::Busy
                            ? ScanRecord::Status::InUse
                            : ScanRecord::Status::NoCamera;
        AddNote(record, opened.reason);
        return record;
    }
    bool heard = false;
    for (const int baud : kProbeBauds) {
        // OpenChannel has already set the first rate. A failing rate change ends the probing and
        // keeps the baud last tried.
        if (baud != kProbeBauds[0] && camera.SetBaudRate(baud) < 0)
            break;
        // The record keeps the rate of the ask that settled it, e.g. a camera answering only at
        // 115200 is recorded with 115200.
        record.channel.baud = baud;
        if (ProbeOnce(camera, record, heard))
            break;
    }
    camera.Close();
    // A status that is still NoCamera after every rate means no answer settled it. If noise was
    // heard the record becomes NotACamera and keeps the last rate; otherwise the baud is cleared
    // below.
    if (record.status == ScanRecord::Status::NoCamera && heard) {
        record.status = ScanRecord::Status::NotACamera;
        AddNote(record, "something other than an ACK answered the enquiry");
    }
    if (record.status == ScanRecord::Status::NoCamera)
        record.channel.baud = 0; // nothing answered at any rate
    return record;
}

ScanRecord ProbeCameraLink(const std::string& library, int port) {
    ScanRecord record;
    record.channel = Channel::CameraLink(library, port);
    // The Camera Link probe uses one fixed rate and one ask, with no rate change.
    record.channel.baud = kCameraLinkBaud;
    CCameraData camera;
    camera.SetUserInterface(&Silent());
    const ChannelOpenResult opened = OpenChannel(camera, record.channel);
    if (!opened.Opened()) {
        // The port counts as in use only when the board failed with the port-in-use result. Close
        // is called even though the open failed.
        const bool inUse = opened.outcome == ChannelOpenResult::Outcome::BoardFailed &&
                           camera.CameraLinkInitResult() == kCameraLinkPortInUse;
        record.status = inUse ? ScanRecord::Status::InUse : ScanRecord::Status::NoCamera;
        AddNote(record, opened.reason);
        camera.Close();
        return record;
    }
    bool heard = false;
    ProbeOnce(camera, record, heard);
    camera.Close();
    if (record.status == ScanRecord::Status::NoCamera && heard) {
        record.status = ScanRecord::Status::NotACamera;
        AddNote(record, "something other than an ACK answered the enquiry");
    }
    return record;
}

struct CameraLinkCandidate {
    std::string library;
    int port = 0;
    std::string skip; // not opened, and why
};

std::vector<SerialCandidate> SerialCandidates(const ScanRequest& request) {
    // Named devices come first and are marked as named. Naming any device or any Camera Link
    // target turns off automatic listing for both kinds.
    std::vector<SerialCandidate> candidates;
    for (const std::string& device : request.devices)
        candidates.push_back({device, {}, true});
    if (!request.devices.empty() || !request.cameraLink.empty())
        return candidates;
#ifdef _WIN32
    const std::vector<SerialPortEntry> ports = ListSerialPorts();
#else
    const std::vector<SerialPortEntry> ports =
        ListSerialPorts(request.devDir.empty() ? DeviceDir() : request.devDir, request.sysTtyDir);
#endif
    for (const SerialPortEntry& port : ports)
        candidates.push_back({port.device, port.byId, false});
    return candidates;
}

void AddLibraryPorts(const std::vector<CameraLinkPort>& ports,
                     std::vector<CameraLinkCandidate>& candidates) {
    // Negative ports become 0. A library of another width stays in the list as a skipped candidate
    // that carries the reason.
    for (const CameraLinkPort& port : ports)
        candidates.push_back({port.library, std::max(port.port, 0),
                              port.OtherWidth() ? "a " + std::to_string(port.width) +
                                                      "-bit library, which this program cannot load"
                                                : std::string()});
}

std::vector<CameraLinkCandidate> CameraLinkCandidates(const ScanRequest& request) {
    std::vector<CameraLinkCandidate> candidates;
    for (const CameraLinkTarget& target : request.cameraLink) {
        const std::string library = FindCameraLinkLibrary(target.library);
        // A target with a port is used as given. Otherwise every port the library lists is used,
        // and a library that lists none gives one skipped entry at port 0.
        if (target.port >= 0) {
            candidates.push_back({library, target.port, {}});
            continue;
        }
        const std::vector<CameraLinkPort> ports = ListLibraryPorts(library);
        if (ports.empty())
            candidates.push_back({library, 0, "not a serial library this program can use"});
        AddLibraryPorts(ports, candidates);
    }
    if (!request.devices.empty() || !request.cameraLink.empty())
        return candidates;
    // The simulated library joins the automatic listing when the request or
    // SimulatedCameraLinkRequested asks for it.
    const bool simulated = request.simulatedCameraLink || SimulatedCameraLinkRequested();
    AddLibraryPorts(request.cameraLinkFolders
                        ? ListCameraLinkPorts(*request.cameraLinkFolders,
                                              simulated ? SimulatedCameraLinkLibrary() : "")
                        : ListCameraLinkPorts(simulated),
                    candidates);
    return candidates;
}

} // namespace

// 0 means no rate applies: the device was skipped, was in use, or nothing answered.
int ScanRecord::Baud() const {
    return channel.baud;
}

const char* ScanStatusText(ScanRecord::Status status) {
    switch (status) {
    case ScanRecord::Status::Camera:
        return "camera";
    case ScanRecord::Status::NoCamera:
        return "no camera";
    case ScanRecord::Status::NotACamera:
        return "not a camera";
    case ScanRecord::Status::InUse:
        return "in use";
    case ScanRecord::Status::Skipped:
        return "skipped";
    }
    // Returned only for a value outside the five statuses.
    return "";
}

std::vector<std::pair<std::string, ScanField>> ScanRecordFields(const ScanRecord& r) {
    const bool cameraLink = r.channel.kind == Channel::Kind::CameraLink;
    // Empty strings become empty fields, and the identity fields stay empty unless the record is a
    // camera.
    auto text = [](const std::string& s) { return s.empty() ? ScanField() : ScanField(s); };
    auto identity = [&r, &text](const std::string& s) {
        return r.IsCamera() ? text(s) : ScanField();
    };
    return {
        {"channel", ChannelName(r.channel)},
        {"device", cameraLink ? ScanField() : text(r.channel.device)},
        {"library", cameraLink ? text(r.channel.library) : ScanField()},
        {"cl_port", cameraLink ? ScanField(r.channel.serialIndex) : ScanField()},
        {"baud", r.Baud() > 0 ? ScanField(r.Baud()) : ScanField()},
        {"vendor", identity(r.identity.vendor)},
        {"model", identity(r.identity.model)},
        {"serial", identity(r.identity.serial)},
        {"version", identity(r.identity.version)},
        {"in_use_by", r.inUseBy ? ScanField(*r.inUseBy) : ScanField()},
        {"status", std::string(ScanStatusText(r.status))},
    };
}

bool ScanRecordShown(const ScanRecord& record, bool all) {
    // Cameras are always shown; with all set, every record except a skipped one is shown.
    return record.IsCamera() || (all && record.status != ScanRecord::Status::Skipped);
}

std::vector<ScanRecord> ScanChannels(const ScanRequest& request) {
    const std::vector<SerialCandidate> serial = SerialCandidates(request);
    const std::vector<CameraLinkCandidate> cameraLink = CameraLinkCandidates(request);
    const std::vector<std::string> console = ConsoleNames(request.sysTtyDir);

    // Records are sized up front, and call i writes only records[i]: serial devices at 0..n-1,
    // then Camera Link candidates, in candidate order. The result order therefore does not depend
    // on the order in which probes finish.
    std::vector<ScanRecord> records(serial.size() + cameraLink.size());
    // Every serial device at once; the ports of one library in turn.
    std::vector<std::string> turnKeys(serial.size());
    for (const CameraLinkCandidate& c : cameraLink)
        turnKeys.push_back(c.library);
    RunInTurns(turnKeys, [&](std::size_t i) {
        if (i < serial.size()) {
            records[i] = ProbeSerial(serial[i], request, console);
            return;
        }
        const CameraLinkCandidate& c = cameraLink[i - serial.size()];
        ScanRecord& record = records[i];
        if (c.skip.empty()) {
            record = ProbeCameraLink(c.library, c.port);
        } else {
            // A skipped Camera Link candidate gets its record without the library being opened.
            record.channel = Channel::CameraLink(c.library, c.port);
            record.channel.baud = 0;
            record.status = ScanRecord::Status::Skipped;
            record.note = c.skip;
        }
    });
    return records;
}

ScanRecord FindCameraBySerial(const std::vector<ScanRecord>& records, const std::string& serial) {
    std::vector<const ScanRecord*> found;
    for (const ScanRecord& record : records)
        if (record.IsCamera() && record.identity.serial == serial)
            found.push_back(&record);
    // Exactly one match is returned as a copy.
    if (found.size() == 1)
        return *found.front();
    if (found.empty()) {
        // With no match the error counts the cameras that did answer, e.g. "no camera with serial
        // number 123 was found (1 camera answered)".
        std::size_t cameras = static_cast<std::size_t>(
            std::count_if(records.begin(), records.end(), std::mem_fn(&ScanRecord::IsCamera)));
        throw ScanError("no camera with serial number " + serial + " was found (" +
                        std::to_string(cameras) + (cameras == 1 ? " camera" : " cameras") +
                        " answered)");
    }
    // With several matches the error lists their channels, e.g. "2 cameras have serial number 123:
    // A, B; name the channel instead".
    std::string channels;
    for (const ScanRecord* record : found)
        channels += (channels.empty() ? "" : ", ") + ChannelName(record->channel);
    throw ScanError(std::to_string(found.size()) + " cameras have serial number " + serial + ": " +
                    channels + "; name the channel instead");
}

ScanRecord FindCameraBySerial(const ScanRequest& request, const std::string& serial) {
    // Each call runs a whole new scan.
    return FindCameraBySerial(ScanChannels(request), serial);
}

} // namespace zr
