/*
 * Finds the Camera Link serial libraries on disk and lists their boards' serial ports without
 * opening any port. Files are gathered folder by folder and each file's machine width is read from
 * its header. A library of this program's width is loaded and asked through whichever set of
 * port-listing entry points it exports; a library of the other width becomes one entry.
 * ListCameraLinkPorts chains the folder search, the optional simulated library and the per-library
 * listing, and FindCameraLinkLibrary resolves a bare name against the same folders.
 */
#include "CameraLinkLibraries.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "SerialLine.h"
#include "platform/Conventions.h"

namespace zr {

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kMachineArm64 = 0xAA64;

// A board has a few serial ports; a larger count is taken as the library's
// fault and cut here.
constexpr unsigned kMostPorts = 64;
// Longest maker or port name taken from a library.
constexpr unsigned kLongestName = 1024;

// The code a library's text call returns when the buffer was too small; it has then written the
// size it needs into the size argument.
constexpr int kErrBufferTooSmall = -10001;

using NumPortsFn = int (*)(unsigned int* count);
using PortIdentifierFn = int (*)(unsigned int serialIndex, char* id, unsigned int* size);
using ManufacturerInfoFn = int (*)(char* name, unsigned int* size, unsigned int* version);
using PortInfoFn = int (*)(unsigned int serialIndex, char* maker, unsigned int* makerSize, char* id,
                           unsigned int* idSize, unsigned int* version);

template <typename Fn> Fn EntryPoint(void* module, const char* name) {
    return reinterpret_cast<Fn>(DynamicLibrary::Symbol(module, name));
}

// A text the library writes into a buffer of the size given: asked again
// with the size it wants when the first buffer was too small. Empty when it
// fails.
template <typename Call> std::string LibraryText(Call call) {
    // The first call gets 256 bytes. A library asking for more, up to kLongestName, gets one more
    // call with exactly that size (300 asked gives a 300-byte buffer). A larger request, or a
    // second too-small answer, gives empty text.
    std::string buffer(256, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto size = static_cast<unsigned int>(buffer.size());
        const int rc = call(buffer.data(), &size);
        if (rc == kErrBufferTooSmall && size > buffer.size() && size <= kLongestName) {
            buffer.assign(size, '\0');
            continue;
        }
        if (rc != 0)
            return {};
        // The size written back may or may not count a NUL, so the text is cut to that size and
        // then at the first NUL: "Acme" with size 5 ends as "Acme".
        buffer.resize(std::min<std::size_t>(size, buffer.size()));
        buffer.resize(std::min(buffer.find('\0'), buffer.size()));
        return buffer;
    }
    return {};
}

bool HasLibraryName(const std::string& name) {
    return platform::IsLibraryFileOf(name, "clser");
}

// Called only when clGetNumSerialPorts exists, so `count` is set; the other two may be missing. A
// failed count adds no entries. The maker is asked once and copied into every entry, and the name
// is asked per index.
void SerialPorts(void* module, CameraLinkPort entry, std::vector<CameraLinkPort>& ports) {
    auto count = EntryPoint<NumPortsFn>(module, "clGetNumSerialPorts");
    auto identifier = EntryPoint<PortIdentifierFn>(module, "clGetSerialPortIdentifier");
    auto manufacturer = EntryPoint<ManufacturerInfoFn>(module, "clGetManufacturerInfo");
    unsigned int n = 0;
    if (count(&n) != 0)
        return;
    if (manufacturer)
        entry.maker = LibraryText([&](char* text, unsigned int* size) {
            unsigned int version = 0;
            return manufacturer(text, size, &version);
        });
    // Ports past kMostPorts are dropped: a count of 100 lists indices 0 to 63.
    for (unsigned i = 0; i < std::min(n, kMostPorts); ++i) {
        entry.port = static_cast<int>(i);
        entry.portName.clear();
        if (identifier)
            entry.portName = LibraryText(
                [&](char* text, unsigned int* size) { return identifier(i, text, size); });
        ports.push_back(entry);
    }
}

// Called only when both entry points exist. A port whose info call fails is still listed, with an
// empty maker and name.
void EnumeratedPorts(void* module, CameraLinkPort entry, std::vector<CameraLinkPort>& ports) {
    auto count = EntryPoint<NumPortsFn>(module, "clGetNumPorts");
    auto info = EntryPoint<PortInfoFn>(module, "clGetPortInfo");
    unsigned int n = 0;
    if (count(&n) != 0)
        return;
    for (unsigned i = 0; i < std::min(n, kMostPorts); ++i) {
        std::array<char, 256> maker{};
        std::array<char, 256> id{};
        // The sizes written back are not read. strnlen stops at 256 bytes, so a text with no NUL
        // still ends inside the array.
        unsigned int makerSize = maker.size();
        unsigned int idSize = id.size();
        unsigned int version = 0;
        entry.port = static_cast<int>(i);
        entry.maker.clear();
        entry.portName.clear();
        if (info(i, maker.data(), &makerSize, id.data(), &idSize, &version) == 0) {
            entry.maker.assign(maker.data(), strnlen(maker.data(), maker.size()));
            entry.portName.assign(id.data(), strnlen(id.data(), id.size()));
        }
        ports.push_back(entry);
    }
}

} // namespace

// Fewer than 64 readable bytes give 0, even for an ELF file. For ELF, byte 4 is the class: 1 for
// 32-bit, 2 for 64-bit. For PE, the little-endian offset at 0x3C points to the "PE\0\0" signature,
// which is followed by the 16-bit machine field.
int LibraryFileWidth(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 0x40> head{};
    if (!file.read(reinterpret_cast<char*>(head.data()), head.size()))
        return 0;
    if (head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
        return head[4] == 1 ? 32 : head[4] == 2 ? 64 : 0;
    if (head[0] != 'M' || head[1] != 'Z')
        return 0;
    // The top byte is widened to uint32_t before the 24-bit shift so it cannot reach int's sign
    // bit.
    const uint32_t peOffset =
        head[0x3C] | head[0x3D] << 8 | head[0x3E] << 16 | uint32_t{head[0x3F]} << 24;
    std::array<unsigned char, 6> pe{};
    if (!file.seekg(peOffset) || !file.read(reinterpret_cast<char*>(pe.data()), pe.size()) ||
        pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0)
        return 0;
    // Any machine but the three named gives 0, and the library is then left out.
    switch (pe[4] | pe[5] << 8) {
    case kMachineI386:
        return 32;
    case kMachineAmd64:
    case kMachineArm64:
        return 64;
    default:
        return 0;
    }
}

bool SimulatedCameraLinkRequested() {
    const char* v = std::getenv("ZRSIM_CL");
    return v != nullptr && std::string(v) == "1";
}

// A folder that cannot be read, or whose iteration fails, quietly ends that folder's listing.
// Files are deduplicated by weakly canonical path, or by the path as found when that fails, so the
// first folder holding a file wins. Each file is returned absolute and normalised.
std::vector<std::string> CameraLinkLibraryFiles(const std::vector<std::string>& folders) {
    std::vector<std::string> files;
    std::set<fs::path> seen;
    for (const std::string& folder : folders) {
        std::error_code ec;
        std::vector<fs::path> here;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (HasLibraryName(it->path().filename().string()) && it->is_regular_file(ec))
                here.push_back(it->path());
        }
        std::sort(here.begin(), here.end());
        for (const fs::path& file : here) {
            fs::path canonical = fs::weakly_canonical(file, ec);
            if (seen.insert(ec ? file : canonical).second)
                files.push_back(fs::absolute(file, ec).lexically_normal().string());
        }
    }
    return files;
}

std::vector<CameraLinkPort> ListLibraryPorts(const std::string& path) {
    std::vector<CameraLinkPort> ports;
    CameraLinkPort entry;
    entry.library = path;
    entry.width = LibraryFileWidth(path);
    // Width 0: not an ELF or PE file of a known machine, so nothing is listed.
    if (entry.width == 0)
        return ports;
    // An entry for the other width keeps port -1 and is never loaded.
    if (entry.OtherWidth()) {
        ports.push_back(entry);
        return ports;
    }
    void* module = DynamicLibrary::Load(path);
    if (!module) {
        DynamicLibrary::LastError(); // told by nobody: the library is left out
        return ports;
    }
    // A library exporting both sets of entry points is asked by serial port count.
    if (DynamicLibrary::Symbol(module, "clGetNumSerialPorts")) {
        SerialPorts(module, entry, ports);
    } else if (DynamicLibrary::Symbol(module, "clGetNumPorts") &&
               DynamicLibrary::Symbol(module, "clGetPortInfo")) {
        EnumeratedPorts(module, entry, ports);
    } else {
        // A library with neither set is taken to have port 0.
        entry.port = 0;
        ports.push_back(entry);
    }
    DynamicLibrary::LastError(); // the look-ups that failed are no error here
    return ports;
}

std::vector<CameraLinkPort> ListCameraLinkPorts(const std::vector<std::string>& folders,
                                                const std::string& simulatedLibrary) {
    std::vector<std::string> files = CameraLinkLibraryFiles(folders);
    std::error_code ec;
    // The simulated library is added last, and only when it is a regular file, so its ports come
    // after the folders' ports.
    if (!simulatedLibrary.empty() && fs::is_regular_file(simulatedLibrary, ec))
        files.push_back(simulatedLibrary);
    std::vector<CameraLinkPort> ports;
    for (const std::string& file : files) {
        std::vector<CameraLinkPort> some = ListLibraryPorts(file);
        ports.insert(ports.end(), some.begin(), some.end());
    }
    return ports;
}

std::vector<CameraLinkPort> ListCameraLinkPorts(bool simulated) {
    return ListCameraLinkPorts(CameraLinkLibraryFolders(),
                               simulated ? SimulatedCameraLinkLibrary() : std::string());
}

std::string FindCameraLinkLibrary(const std::string& name) {
    // An empty name, or one with a directory part, is returned untouched.
    if (name.empty() || fs::path(name).has_parent_path())
        return name;
    std::error_code ec;
    // The first folder holding the file wins; its path is made absolute and normalised.
    for (const std::string& folder : CameraLinkLibraryFolders()) {
        const fs::path file = fs::path(folder) / name;
        if (fs::is_regular_file(file, ec))
            return fs::absolute(file, ec).lexically_normal().string();
    }
    const std::string simulated = SimulatedCameraLinkLibrary();
    // The simulated library matches by file name only.
    if (!simulated.empty() && fs::path(simulated).filename() == fs::path(name) &&
        fs::is_regular_file(simulated, ec))
        return simulated;
    return name;
}

} // namespace zr
