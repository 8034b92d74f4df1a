#pragma once

#include <string>

class CCameraParams;

namespace zr {

// Identification texts the camera keeps in its information registers: two
// single-byte characters per register, the first in the low byte. The texts
// hold the camera's bytes unchanged (code page 932 single-byte characters).
struct CameraInfo {
    std::string vendor;
    std::string model;
    std::string serial;
    std::string version;
    int serialDigits = 0; // 0: seven-digit serial number, 1: eight-digit
};

// Appends one register of a name (vendor, model). Returns false when this
// register ended the name: a zero low byte adds nothing, a zero high byte
// adds the low byte only.
bool AppendNameRegister(std::string& name, int value);

// Appends one of the first three serial-number registers: low then high
// byte, where a zero byte ends that register's piece.
void AppendSerialRegister(std::string& serial, int value);

// Appends the last serial-number register: its low byte, and its high byte
// when eightDigits is set.
void AppendLastSerialRegister(std::string& serial, int value, bool eightDigits);

// True when the last serial-number register marks an eight-digit number
// (a decimal digit in its high byte).
bool IsEightDigitSerial(int lastSerialValue);

CameraInfo DecodeCameraInfo(const CCameraParams& params);

} // namespace zr
