#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "CameraIdentity.h"
#include "Channel.h"
#include "DeviceHolders.h"

namespace zr {

// Which camera answers on which channel, found without disturbing anything
// else on the PC's serial lines.
//
// What a scan never opens, decided by the device a name leads to (its
// number), whatever the name or the links on the way: the console (the
// system console, the controlling terminal, the virtual consoles, the
// kernel's console devices), a device whose UUCP lock file names a live
// process (a stale one is reported and left in place), a device another
// process has open (the program that plays the far end of a pseudo-terminal,
// a simulated camera, does not count), a device matching one of the exclude
// patterns, and ttyS devices unless they are named or asked for.
//
// What a probe sends: at each baud rate tried (9600, then 115200) one ENQ,
// with up to 1000 ms for the ACK; only after the ACK one read of the first
// identification row; only after a good reply the other identification
// reads. Never a write. A Camera Link port is asked at the library's rate.
//
// Serial devices are probed in parallel; the ports of one Camera Link
// library one after another (its makers do not promise it may be called
// from several threads at once).

struct CameraLinkTarget {
    std::string library; // a path, or a name FindCameraLinkLibrary finds
    int port = -1;       // the serial index; -1: every port the library lists
};

struct ScanRequest {
    // Channels named by the user. When both are empty: every serial device
    // ListSerialPorts finds and every port of every Camera Link library.
    std::vector<std::string> devices;
    std::vector<CameraLinkTarget> cameraLink;
    // Patterns (shell globs) matched against a device's path, its file name
    // and its /dev/serial/by-id links; a match is never opened.
    std::vector<std::string> exclude;
    // ttyS devices are probed only when named, or with this.
    bool includeTtyS = false;
    // List the simulated camera's Camera Link library among the libraries.
    bool simulatedCameraLink = false;

    // Where to look; tests hand in trees of their own.
    std::string devDir;                       // empty: DeviceDir()
    std::string sysTtyDir = "/sys/class/tty"; // console/active, the ttyS ports' UARTs
    DeviceHolderSources holders;              // who has a device open or locked
    std::optional<std::vector<std::string>> cameraLinkFolders; // unset: the usual folders
};

struct ScanRecord {
    enum class Status {
        Camera,     // a camera answered; identity and baud say which and how
        NoCamera,   // nothing answered, or the channel did not open
        NotACamera, // something answered, but not as the camera does
        InUse,      // another process has it open or locked; it was not opened
        Skipped,    // not opened: the console, excluded, a ttyS not asked for
    };
    // Why a serial device is not opened (SerialDeviceCheck).
    enum class Refusal { None, Console, Excluded, TtyS };

    Channel channel; // Serial at the baud the camera answered at, or CameraLink
    Status status = Status::NoCamera;
    Refusal refusal = Refusal::None; // Skipped serial devices: which rule
    std::string excludedBy;          // Refusal::Excluded: the pattern
    std::string byId;        // a serial device's first /dev/serial/by-id link; empty when none
    CameraIdentity identity; // Camera only
    std::optional<DeviceHolder> inUseBy; // InUse, when the holder is known
    // Why it was skipped, why it did not open, what answered instead of a camera.
    std::string note;
    std::vector<std::string> staleLocks; // lock files of ended processes, left in place

    bool IsCamera() const { return status == Status::Camera; }
    // The baud rate the answer came at (a Camera Link port: the library's);
    // 0 when the channel was not asked, or nothing answered at either rate.
    int Baud() const;
};

// "camera", "no camera", "not a camera", "in use", "not opened".
const char* ScanStatusText(ScanRecord::Status status);

// A record as scripts see it (the JSON of the command-line tool, the Python
// module's dictionaries): channel, device, library, cl_port, baud, vendor,
// model, serial, version, in_use_by, status, reason (why it was not opened,
// did not open or is not a camera), by_id, in this order. Empty: null.
using ScanField = std::variant<std::monostate, int, std::string, DeviceHolder>;
std::vector<std::pair<std::string, ScanField>> ScanRecordFields(const ScanRecord& record);

// Whether scripts see the record: a camera always; any other channel, also
// one not opened, with `all`.
bool ScanRecordShown(const ScanRecord& record, bool all);

// What is known of a serial device before it is opened, by the rules a scan
// keeps (the console, the exclude patterns, ttyS unless `named`, the
// holders): a record Skipped or InUse when it must not be opened, else one
// with status NoCamera, its by-id link and the stale lock files found.
ScanRecord SerialDeviceCheck(const std::string& device, const ScanRequest& request, bool named);

// Whether the device is the console (see above), by its number; the kernel's
// console devices are read from sysTtyDir.
bool IsConsoleDevice(const std::string& device, const std::string& sysTtyDir = "/sys/class/tty");

// Asks every channel of the request; the records come in the order the
// channels were found (serial devices, then Camera Link ports).
std::vector<ScanRecord> ScanChannels(const ScanRequest& request);

// The one record whose camera has `serial`. None, or more than one, throws
// ScanError with a message that says so (and names the channels).
struct ScanError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
ScanRecord FindCameraBySerial(const std::vector<ScanRecord>& records, const std::string& serial);
ScanRecord FindCameraBySerial(const ScanRequest& request, const std::string& serial);

} // namespace zr
