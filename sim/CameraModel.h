// Register model of the simulated ZR-VT300DLC camera.
//
// The camera has four register areas of 256 registers each. A register holds
// three data bytes exactly as they travel on the wire (d1 d2 d3). Commands are
// seven bytes: mode, fixed byte, area code, address, d1, d2, d3. The mode
// (0x00 FPGA / 0x01 EEPROM) and the fixed byte do not select different banks.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zrsim {

// Register areas, named by their write code; the read code is the same with bit 7 set.
enum class Area : std::uint8_t { Common = 0x01, TG = 0x03, CMOS = 0x04, Info = 0x10 };

// The three data bytes of a register in wire order: d1, d2, d3.
using RegBytes = std::array<std::uint8_t, 3>;

// mode, fixed byte, area code, address, d1, d2, d3
using Command = std::array<std::uint8_t, 7>;

// A Common-area register as the camera ships it: its value, and the range
// that decides how many bytes the value takes on the wire.
struct CommonRegister {
    std::uint8_t addr;
    std::int32_t value;
    std::int32_t min;
    std::int32_t max;
};

// Identification texts kept in the INFO area.
struct Identity {
    std::string vendor = "MORVALE";    // up to 16 characters, INFO 0x00..0x07
    std::string model = "ZR-VT300DLC"; // up to 16 characters, INFO 0x08..0x0F
    std::string serial = "1234567";    // 7 or 8 characters, INFO 0x10..0x13
    std::string version = "1000";      // up to 4 characters, INFO 0x14..0x15
};

class CameraModel {
public:
    static constexpr std::uint8_t kFactorySetAddr = 0x45; // Common area
    static constexpr int kDefaultFactoryPolls = 3;

    // The camera's own register map, kept apart from the host program's
    // parameter table on purpose: the model answers as the camera does.
    static std::span<const CommonRegister> CommonRegisters();

    // Throws std::invalid_argument when an identity text does not fit (see the setters).
    explicit CameraModel(const Identity& identity = Identity{},
                         int factoryPolls = kDefaultFactoryPolls);

    // Runs one command. A read of a known area (0x81, 0x83, 0x84, 0x90) returns the
    // register's three bytes; a write of a known area (0x01, 0x03, 0x04, 0x10) stores
    // d1..d3 and returns nothing; any other area code changes nothing and returns nothing.
    // Writing 1 to Common 0x45 starts a factory set: the register reads 1 for
    // factoryPolls() reads of it, then 0, and at that read Common, TG and CMOS return
    // to their factory contents (the INFO area is kept).
    std::optional<RegBytes> Execute(const Command& cmd);

    // The area of a write or read code, or nothing for an unknown code.
    static std::optional<Area> AreaFromCode(std::uint8_t code);

    // Direct register access; bypasses the factory-set logic and stuck registers.
    RegBytes Get(Area area, std::uint8_t addr) const;
    void Set(Area area, std::uint8_t addr, const RegBytes& bytes);

    // A register's value as the camera means it, and back: Common values of two
    // or three bytes (by the register's range) sit most significant byte first
    // from d1; every other register holds d1 + 256 d2 + 65536 d3.
    std::int32_t Value(Area area, std::uint8_t addr) const;
    void SetValue(Area area, std::uint8_t addr, std::int32_t value);

    // A stuck register acknowledges writes but keeps its value (a factory set
    // still restores it), as a camera whose setting does not take.
    void SetStuck(Area area, std::uint8_t addr, bool stuck = true);
    bool IsStuck(Area area, std::uint8_t addr) const;

    // The identity texts are packed two characters per register, first character in
    // d1 (the low byte), zero-padded to the end of their block. Too long a text (or a
    // serial number that is not 7 or 8 characters) throws std::invalid_argument and
    // changes nothing.
    void SetVendor(std::string_view text);
    void SetModelName(std::string_view text);
    void SetSerial(std::string_view text);
    void SetVersion(std::string_view text);
    void SetIdentity(const Identity& identity);

    int FactoryPolls() const { return m_factoryPolls; }
    void SetFactoryPolls(int polls); // negative counts as 0

    // Common, TG and CMOS back to their factory contents at once; ends a pending factory set.
    void FactoryReset();

private:
    using Bank = std::array<RegBytes, 256>;

    static std::size_t Index(Area area);
    Bank& BankOf(Area area) { return m_banks[Index(area)]; }
    const Bank& BankOf(Area area) const { return m_banks[Index(area)]; }
    void PutText(std::uint8_t firstAddr, std::size_t regs, std::string_view text);
    RegBytes Read(Area area, std::uint8_t addr);
    void Write(Area area, std::uint8_t addr, const RegBytes& bytes);

    std::array<Bank, 4> m_banks{};   // Common, TG, CMOS, INFO
    std::array<Bank, 3> m_factory{}; // Common, TG, CMOS as shipped
    std::array<std::bitset<256>, 4> m_stuck{};
    int m_factoryPolls = kDefaultFactoryPolls;
    int m_pollsLeft = -1; // reads of 0x45 still answered with 1; -1: no factory set running
};

} // namespace zrsim
