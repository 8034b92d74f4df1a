/*
 * Decodes the identification texts from the kept information-register values, each register
 * carrying two bytes with the low byte first. A name runs across registers until its first zero
 * byte. Each serial-number register stops at a zero byte within it, and the version stops at its
 * first zero byte.
 */
#include "CameraInfo.h"

#include "CameraParams.h"

namespace zr {
namespace {

char Low(int v) {
    return static_cast<char>(v & 0xFF);
}
char High(int v) {
    return static_cast<char>((v >> 8) & 0xFF);
}

// One formatted piece: a zero character ends it where it stands.
void AppendPiece(std::string& out, std::initializer_list<char> chars) {
    for (char c : chars) {
        if (c == '\0')
            return;
        out += c;
    }
}

// Reads at most eight registers, so at most 16 characters, and stops as soon as AppendNameRegister
// reports that the name ended.
std::string DecodeName(const CCameraParams& params, int first) {
    std::string name;
    for (int i = first; i < first + 8; ++i)
        if (!AppendNameRegister(name, params.GetValue(i, false)))
            break;
    return name;
}

} // namespace

// Example: 0x4241 appends "AB" and returns true, 0x0041 appends "A" and returns false, and 0x4200
// appends nothing.
bool AppendNameRegister(std::string& name, int value) {
    if (Low(value) == '\0')
        return false;
    if (High(value) == '\0') {
        name += Low(value);
        return false;
    }
    name += Low(value);
    name += High(value);
    return true;
}

void AppendSerialRegister(std::string& serial, int value) {
    AppendPiece(serial, {Low(value), High(value)});
}

void AppendLastSerialRegister(std::string& serial, int value, bool eightDigits) {
    AppendPiece(serial, {Low(value)});
    if (eightDigits)
        AppendPiece(serial, {High(value)});
}

bool IsEightDigitSerial(int lastSerialValue) {
    char h = High(lastSerialValue);
    return h >= '0' && h <= '9';
}

CameraInfo DecodeCameraInfo(const CCameraParams& params) {
    CameraInfo info;
    info.vendor = DecodeName(params, PI_VENDOR_FIRST);
    info.model = DecodeName(params, PI_MODEL_FIRST);
    for (int i = PI_SERIAL_FIRST; i < PI_SERIAL_FIRST + 3; ++i)
        AppendSerialRegister(info.serial, params.GetValue(i, false));
    // The fourth register's high byte sets the length: a decimal digit there gives eight
    // characters, and anything else gives seven.
    int last = params.GetValue(PI_SERIAL_FIRST + 3, false);
    info.serialDigits = IsEightDigitSerial(last) ? 1 : 0;
    AppendLastSerialRegister(info.serial, last, info.serialDigits == 1);
    int v0 = params.GetValue(PI_VERSION_FIRST, false);
    int v1 = params.GetValue(PI_VERSION_FIRST + 1, false);
    // Example: v0 = 0x0031 gives "1.", because the zero high byte ends the piece right after the
    // first dot.
    AppendPiece(info.version, {Low(v0), '.', High(v0), '.', Low(v1), '.', High(v1)});
    return info;
}

} // namespace zr
