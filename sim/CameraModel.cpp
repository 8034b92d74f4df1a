/*
 * Simulates the camera's register file as four banks of 256 three-byte registers, driven one
 * seven-byte command at a time through Execute, which dispatches to Read or Write. Common-area
 * values are encoded by a width that comes from each register's shipped range. The constructor
 * writes the shipped defaults, then snapshots the Common, TG and CMOS banks into m_factory, and
 * only after that writes the identity into INFO. Because of this order, a factory set restores the
 * first three banks and leaves INFO alone. m_pollsLeft links Write and Read: a write of 1 to 0x45
 * arms the counter, and reads of 0x45 count it down to a reset.
 */
#include "CameraModel.h"

#include <stdexcept>

namespace zrsim {

namespace {

// Common-area registers as shipped: address, default, minimum, maximum.
constexpr CommonRegister kCommonDefaults[] = {
    {0x04, 0, 0, 4},        // trigger mode
    {0x08, 0, 0, 255},      // shutter speed
    {0x0B, 0, 0, 6},        // gain level
    {0x0C, 0, 0, 255},      // gain level (fine)
    {0x0F, 0, 0, 1},        // trigger polarity
    {0x11, 2044, 0, 65535}, // programmable shutter
    {0x13, 0, 0, 2},        // V-binning
    {0x14, 1, 0, 1},        // data bit
    {0x17, 128, 0, 255},    // black level
    {0x1C, 16, 0, 64},      // adjust gain
    {0x1E, 0, 0, 3},        // partial scan
    {0x1F, 1, 1, 1024},     // virtual start
    {0x20, 1024, 1, 1024},  // virtual width
    {0x23, 1, 1, 1280},     // horizontal start
    {0x24, 1280, 1, 1280},  // horizontal width
    {0x45, 0, 0, 1},        // factory set
    {0x4B, 0, 0, 1},        // defect correction
    {0x50, 0, 0, 3},        // test pattern
    {0x51, 0, 0, 3},        // flip
    {0x60, 0, 0, 65535},    // information-write enable
};

// How many bytes a Common register's value takes, by its range: 1 for a register the
// camera does not list.
int CommonWidth(std::uint8_t addr) {
    // The width comes from the range alone, not the default. For example, 0x11 has max 65535, so
    // its bits are 0xFFFF and it takes 2 bytes. 0x1F spans 1..1024, giving 0x401 and 2 bytes. 0x08
    // has max 255 and takes 1 byte.
    for (const CommonRegister& d : kCommonDefaults) {
        if (d.addr != addr) {
            continue;
        }
        const auto bits = static_cast<std::uint32_t>(d.min) | static_cast<std::uint32_t>(d.max);
        return (bits & 0xFF0000u) != 0 ? 3 : (bits & 0xFF00u) != 0 ? 2 : 1;
    }
    return 1;
}

// The camera keeps Common values of two or three bytes most significant byte first,
// starting at d1; one-byte values (and every other area) least significant first.
RegBytes Encode(int width, std::int32_t value) {
    // A width of 2 stores 2044 (0x07FC) as {0x07, 0xFC, 0}. A width of 1 stores little-endian
    // across all three bytes, so 300 becomes {0x2C, 0x01, 0}. Every non-Common register uses this
    // width-1 form.
    const auto v = static_cast<std::uint32_t>(value);
    if (width == 3) {
        return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                static_cast<std::uint8_t>(v)};
    }
    if (width == 2) {
        return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v), 0};
    }
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16)};
}

// Each byte is promoted to int before shifting, and three bytes fit within 0xFFFFFF, so the result
// cannot overflow.
std::int32_t Decode(int width, const RegBytes& b) {
    if (width == 3) {
        return (b[0] << 16) | (b[1] << 8) | b[2];
    }
    if (width == 2) {
        return (b[0] << 8) | b[1];
    }
    return b[0] | (b[1] << 8) | (b[2] << 16);
}

int WidthOf(Area area, std::uint8_t addr) {
    return area == Area::Common ? CommonWidth(addr) : 1;
}

constexpr std::uint8_t kVendorAddr = 0x00;
constexpr std::uint8_t kModelAddr = 0x08;
constexpr std::uint8_t kSerialAddr = 0x10;
constexpr std::uint8_t kVersionAddr = 0x14;

void CheckLength(std::string_view what, std::string_view text, std::size_t max) {
    if (text.size() > max) {
        throw std::invalid_argument(std::string(what) + " is longer than " + std::to_string(max) +
                                    " characters");
    }
}

void CheckSerial(std::string_view text) {
    if (text.size() != 7 && text.size() != 8) {
        throw std::invalid_argument("serial number must have 7 or 8 characters");
    }
}

} // namespace

std::span<const CommonRegister> CameraModel::CommonRegisters() {
    return kCommonDefaults;
}

// The banks other than Common start value-initialised to zero. If SetIdentity throws, construction
// fails.
CameraModel::CameraModel(const Identity& identity, int factoryPolls) {
    Bank& common = BankOf(Area::Common);
    for (const CommonRegister& d : kCommonDefaults) {
        common[d.addr] = Encode(CommonWidth(d.addr), d.value);
    }
    m_factory = {m_banks[0], m_banks[1], m_banks[2]};
    SetIdentity(identity);
    SetFactoryPolls(factoryPolls);
}

// These indices follow the order of m_banks and m_stuck. The throw catches an Area cast from a
// value that is not an enumerator.
std::size_t CameraModel::Index(Area area) {
    switch (area) {
    case Area::Common:
        return 0;
    case Area::TG:
        return 1;
    case Area::CMOS:
        return 2;
    case Area::Info:
        return 3;
    }
    throw std::invalid_argument("unknown register area");
}

std::optional<Area> CameraModel::AreaFromCode(std::uint8_t code) {
    // Masking off bit 7 maps a read code to its write code; for example, 0x90 gives 0x10, which is
    // Info.
    switch (code & 0x7F) {
    case 0x01:
        return Area::Common;
    case 0x03:
        return Area::TG;
    case 0x04:
        return Area::CMOS;
    case 0x10:
        return Area::Info;
    default:
        return std::nullopt;
    }
}

std::optional<RegBytes> CameraModel::Execute(const Command& cmd) {
    const std::uint8_t code = cmd[2];
    const std::uint8_t addr = cmd[3];
    const std::optional<Area> area = AreaFromCode(code);
    if (!area) {
        return std::nullopt;
    }
    // Bit 7 of the area code selects a read. The mode byte cmd[0] and the fixed byte cmd[1] are
    // never consulted.
    if (code & 0x80) {
        return Read(*area, addr);
    }
    Write(*area, addr, RegBytes{cmd[4], cmd[5], cmd[6]});
    return std::nullopt;
}

RegBytes CameraModel::Read(Area area, std::uint8_t addr) {
    // With m_pollsLeft at 3, the first three reads of 0x45 answer {1,0,0}. The fourth read resets
    // the banks and returns 0x45's restored value. A value of -1 means a plain read.
    if (area == Area::Common && addr == kFactorySetAddr && m_pollsLeft >= 0) {
        if (m_pollsLeft > 0) {
            --m_pollsLeft;
            return RegBytes{1, 0, 0};
        }
        FactoryReset();
    }
    return Get(area, addr);
}

void CameraModel::Write(Area area, std::uint8_t addr, const RegBytes& bytes) {
    // A stuck register drops the write entirely, before the factory-set check, so a stuck 0x45
    // cannot start or cancel a factory set.
    if (IsStuck(area, addr)) {
        return;
    }
    Set(area, addr, bytes);
    if (area != Area::Common || addr != kFactorySetAddr) {
        return;
    }
    // Only the exact bytes {1,0,0} arm the counter, and any other value cancels a pending set.
    // With zero polls, the reset happens at once and overwrites the 1 just stored.
    if (bytes == RegBytes{1, 0, 0}) {
        m_pollsLeft = m_factoryPolls;
        if (m_pollsLeft == 0) {
            FactoryReset();
        }
    } else {
        m_pollsLeft = -1;
    }
}

RegBytes CameraModel::Get(Area area, std::uint8_t addr) const {
    return BankOf(area)[addr];
}

void CameraModel::Set(Area area, std::uint8_t addr, const RegBytes& bytes) {
    BankOf(area)[addr] = bytes;
}

std::int32_t CameraModel::Value(Area area, std::uint8_t addr) const {
    return Decode(WidthOf(area, addr), Get(area, addr));
}

void CameraModel::SetValue(Area area, std::uint8_t addr, std::int32_t value) {
    Set(area, addr, Encode(WidthOf(area, addr), value));
}

void CameraModel::SetStuck(Area area, std::uint8_t addr, bool stuck) {
    m_stuck[Index(area)][addr] = stuck;
}

bool CameraModel::IsStuck(Area area, std::uint8_t addr) const {
    return m_stuck[Index(area)][addr];
}

// Text is packed two characters per register, with d3 always 0 and positions past the text padded
// with 0. For example, serial "1234567" fills four registers as "12", "34", "56" and "7\0". The
// callers bound the text to 2 × regs characters.
void CameraModel::PutText(std::uint8_t firstAddr, std::size_t regs, std::string_view text) {
    Bank& info = BankOf(Area::Info);
    for (std::size_t r = 0; r < regs; ++r) {
        const std::size_t i = 2 * r;
        const auto at = [&](std::size_t k) {
            return k < text.size() ? static_cast<std::uint8_t>(text[k]) : std::uint8_t{0};
        };
        info[firstAddr + r] = RegBytes{at(i), at(i + 1), 0};
    }
}

void CameraModel::SetVendor(std::string_view text) {
    CheckLength("vendor name", text, 16);
    PutText(kVendorAddr, 8, text);
}

void CameraModel::SetModelName(std::string_view text) {
    CheckLength("model name", text, 16);
    PutText(kModelAddr, 8, text);
}

void CameraModel::SetSerial(std::string_view text) {
    CheckSerial(text);
    PutText(kSerialAddr, 4, text);
}

void CameraModel::SetVersion(std::string_view text) {
    CheckLength("version", text, 4);
    PutText(kVersionAddr, 2, text);
}

void CameraModel::SetIdentity(const Identity& identity) {
    // Check everything first so that a bad text leaves the model as it was.
    CheckLength("vendor name", identity.vendor, 16);
    CheckLength("model name", identity.model, 16);
    CheckSerial(identity.serial);
    CheckLength("version", identity.version, 4);
    SetVendor(identity.vendor);
    SetModelName(identity.model);
    SetSerial(identity.serial);
    SetVersion(identity.version);
}

void CameraModel::SetFactoryPolls(int polls) {
    // Negative values are clamped to 0, which makes the next write of 1 to 0x45 reset immediately.
    m_factoryPolls = polls < 0 ? 0 : polls;
}

// Only the first m_factory.size() banks, three of them, are copied back, so INFO and the stuck
// bits are untouched.
void CameraModel::FactoryReset() {
    for (std::size_t i = 0; i < m_factory.size(); ++i) {
        m_banks[i] = m_factory[i];
    }
    m_pollsLeft = -1;
}

} // namespace zrsim
