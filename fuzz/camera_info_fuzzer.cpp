// The identification texts decoded from the camera's information registers.
//
// Even first byte: the 22 registers hold arbitrary 32-bit values (the input,
// four bytes each). The texts never hold a zero character and never grow
// past their registers: 16 characters of a name, 8 of a serial number,
// "a.b.c.d" of a version.
//
// Odd first byte: the input names an identity (vendor and model of 0 to 16
// characters, a 7- or 8-character serial number whose eighth character is a
// digit, a 4-character version, no zero characters). The simulated camera
// packs it into its registers, the registers travel as reply data and are
// decoded as a read decodes them, and the texts come back unchanged.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "CameraComm.h"
#include "CameraInfo.h"
#include "CameraModel.h"
#include "CameraParams.h"
#include "FuzzCheck.h"
#include "ParamTable.h"

namespace {

constexpr int kInfoRows = PI_INFO_LAST - PI_INFO_FIRST + 1;

class InputReader {
public:
    explicit InputReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    uint8_t Byte() { return m_pos < m_bytes.size() ? m_bytes[m_pos++] : 0; }
    // n characters, none of them zero; false when the input has no such text.
    bool Text(std::size_t n, std::string& text) {
        text.clear();
        for (std::size_t i = 0; i < n; ++i) {
            uint8_t c = Byte();
            if (c == 0)
                return false;
            text += static_cast<char>(c);
        }
        return true;
    }

private:
    std::span<const uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

void CheckBounds(const zr::CameraInfo& info) {
    for (const std::string* s : {&info.vendor, &info.model, &info.serial, &info.version})
        FUZZ_CHECK(s->find('\0') == std::string::npos, "texts hold no zero character");
    FUZZ_CHECK(info.vendor.size() <= 16 && info.model.size() <= 16, "names fit their 8 registers");
    FUZZ_CHECK(info.serial.size() <= 8, "a serial number fits its 4 registers");
    FUZZ_CHECK(info.version.size() <= 7, "a version is at most a.b.c.d");
    FUZZ_CHECK(info.serialDigits == 0 || info.serialDigits == 1, "7 or 8 digits");
}

void FromRawRegisters(InputReader& in) {
    CCameraParams params;
    for (int row = PI_INFO_FIRST; row <= PI_INFO_LAST; ++row) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(in.Byte()) << (8 * i);
        params.SetValue(row, static_cast<int>(v), true);
    }
    CheckBounds(zr::DecodeCameraInfo(params));
}

// A register's value as a read delivers it: the reply's six characters,
// least significant byte first, through the row's byte order.
int ValueAsRead(int row, const zrsim::RegBytes& bytes) {
    const CameraParamDef& def = g_ParamDefs[row];
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", bytes[0], bytes[1], bytes[2]);
    int value = CCameraComm::HexToInt(text, 2) + 256 * CCameraComm::HexToInt(text + 2, 2) +
                65536 * CCameraComm::HexToInt(text + 4, 2);
    return CCameraComm::OrderBytes(def.readArea, def.minimum, def.maximum, value);
}

void FromIdentity(InputReader& in) {
    zrsim::Identity id;
    uint8_t shape = in.Byte();
    bool eightDigits = shape & 1;
    if (!in.Text(shape % 17, id.vendor) || !in.Text(in.Byte() % 17, id.model) ||
        !in.Text(7, id.serial) || !in.Text(4, id.version))
        return;
    if (eightDigits)
        id.serial += static_cast<char>('0' + in.Byte() % 10);

    zrsim::CameraModel camera(id);
    CCameraParams params;
    for (int row = PI_INFO_FIRST; row <= PI_INFO_LAST; ++row) {
        const CameraParamDef& def = g_ParamDefs[row];
        zrsim::RegBytes bytes = camera.Get(zrsim::Area::Info, def.address);
        params.SetValue(row, ValueAsRead(row, bytes), true);
    }
    zr::CameraInfo info = zr::DecodeCameraInfo(params);
    CheckBounds(info);
    FUZZ_CHECK(info.vendor == id.vendor, "the vendor name comes back");
    FUZZ_CHECK(info.model == id.model, "the model name comes back");
    FUZZ_CHECK(info.serial == id.serial, "the serial number comes back");
    FUZZ_CHECK(info.serialDigits == (eightDigits ? 1 : 0), "the digit count follows the camera");
    std::string version{id.version[0], '.', id.version[1], '.', id.version[2], '.', id.version[3]};
    FUZZ_CHECK(info.version == version, "the version comes back as a.b.c.d");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static_assert(kInfoRows == 22);
    InputReader in(std::span(data, size));
    if (in.Byte() & 1)
        FromIdentity(in);
    else
        FromRawRegisters(in);
    return 0;
}
