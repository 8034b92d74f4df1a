/*
 * Holds the program's English texts in a constant table sorted by numeric id and serves them by
 * id. LoadStringRes finds a text by binary search, FormatInserts replaces %1 to %9 markers with
 * caller-supplied inserts, and FormatStringRes chains the two. The sort order is checked at
 * compile time, so the search can rely on it.
 */
#include "StringTable.h"

#include <algorithm>
#include <array>
#include <utility>

#include "StringIds.h"

namespace zr {
namespace {

struct StringEntry {
    int id;
    std::string_view text;
};

// Sorted by id so lookups can use a binary search.
constexpr StringEntry kStrings[] = {
    {128, "ZR-VT300DLC\n\nZR-VT300DLC\nZR-VT300DLC Files (*.zr)\n.zr\nZR-VT300DLC.Document\n"
          "ZR-VT300DLC Document"},
    {32773, "Read Every Camera Data From Camera\nRead"},
    {32775, "Write Every Camera Data To Camera\nWrite"},
    {32777, "Send or Receive Message Manually\nManual"},
    {32779, "Adjust Camera Data\nCommand"},
    {32780, "Show Every Byte Exchanged With The Camera\nLog"},
    {32781, "Show Every Byte Exchanged With The Camera\nLog"},
    {32782, "Choose the camera's channel again\nConnect"},
    {57344, "ZR-VT300DLC"},
    {57346, "Morvale Ltd."},
    {59142, "COM8"},
    {62000, "Uploading %1 data from camera..."},
    {62001, "Sending %1 data to camera..."},
    {62002, "Ready"},
    {62100, "File type mismatch.\nFile \"%1\" does not contain data for %2 apprication."},
    {62101, "OK, No error present!"},
    {62102, "This should be a software error."},
    {62103, "Communication port number invalid."},
    {62104, "Communication port not opened."},
    {62105, "Can not open communciation port."},
    {62106, "Communication time out detected.\nCheck the connection."},
    {62107, "Bad chacter size specified in sending/receiving data to the camera unit."},
    {62108, "Missing overlap operation for reading/writing data to the specified port."},
    {62109, "Purge operation failure for communication port."},
    {62110, "Serial line break condition detected."},
    {62111, "Framing error detected on camera communication."},
    {62112, "Serial communication I/O error."},
    {62113, "General software error (?). I do not know the cause."},
    {62114, "Character overrun detected on serial communciation."},
    {62115, "Receiver buffer full."},
    {62116, "Parity error detected in received data."},
    {62117, "Transmit buffer full."},
    {62118, "Unselected parallel device."},
    {62119, "Time out on parallel device."},
    {62120, "Paper empty."},
    {62121, "Unexpected character received from camera unit."},
    {62122, "Bad character size in received packet from camera unit."},
    {62123, "No STX character found in received data from camera unit."},
    {62124, "No ETX character found in received data."},
    {62125, "Invalid character type found in received data from camera unit."},
    {62126, "Check sum code mismatched in received data from camera unit."},
    {62127, "ERROR - %1"},
    {62128, "Illegal message size of transmission data. "},
    {62129, "Too long message received."},
    {62201, "Shutter Speed"},
    {62202, "Trigger Mode"},
    {62204, "Trigger Polarity"},
    {62207, "Gain Level"},
    {62208, "Black Level"},
    {62231, "(Reserved)"},
    {62238, "Data Bit"},
    {62240, "Programable Shutter"},
    {62242, "Adjust Gain"},
    {62246, "Partial Scan ON/OFF"},
    {62265, "Camera Information"},
    {62269, "Factory Set"},
    {62273, "Test Patarn"},
    {62275, "V-binning OFF/x2/x4"},
    {62279, "FLIP OFF/ON"},
    {62280, "Virtual Start"},
    {62281, "Virtual Width"},
    {62282, "Horizontal Start"},
    {62283, "Horizontal Width"},
    {62285, "Defect Correction ON/OFF"},
};

// Requires each id to be strictly greater than the one before, which rejects duplicates as well as
// misordered entries.
constexpr bool IsSortedById() {
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    return true;
}
static_assert(IsSortedById(), "string table must be sorted by id");

} // namespace

std::string_view LoadStringRes(int id) {
    // lower_bound returns the first entry whose id is not below the key. For id 32774, which the
    // table lacks, it lands on 32775.
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const StringEntry& e, int key) { return e.id < key; });
    // A missing id yields an empty view rather than an error, so callers just see an empty text.
    if (it == std::end(kStrings) || it->id != id)
        return {};
    return it->text;
}

std::string FormatInserts(std::string_view pattern,
                          std::initializer_list<std::string_view> inserts) {
    std::string out;
    // Leaves room for inserts beyond the pattern's length to cut reallocations; the string still
    // grows as needed.
    out.reserve(pattern.size() + 32);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Only a digit from 1 to 9 after % marks an insert: %0, a % before any other character and
        // a trailing % are copied as they stand. A marker takes one digit, so %12 is insert 1
        // followed by a literal 2.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
            // A marker with no matching insert is dropped: "ERROR - %1" with no inserts gives
            // "ERROR - ", and with {"Timeout"} gives "ERROR - Timeout".
            if (n < inserts.size())
                out += *(inserts.begin() + n);
            // Skips the digit so it is not copied after the insert.
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

// An unknown id loads an empty pattern and so returns an empty string.
std::string FormatStringRes(int id, std::initializer_list<std::string_view> inserts) {
    return FormatInserts(LoadStringRes(id), inserts);
}

} // namespace zr
