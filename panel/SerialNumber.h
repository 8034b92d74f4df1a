#pragma once

#include <array>
#include <functional>
#include <string>

#include "UserInterface.h"

namespace zr {

// Serial numbers come in two forms: seven decimal digits, or eight where the
// third character may also be 'X', 'Y' or 'Z' (serialDigits 0 and 1).
constexpr int kSevenDigits = 0;
constexpr int kEightDigits = 1;

// One step of the up-down beside the serial-number edit: the running number
// (all seven digits, or the last five after a three-character prefix) goes
// up or down by one and wraps to zeros when it leaves its range.
std::string StepSerialNumber(const std::string& text, int serialDigits, bool up);

enum class SerialCheck { Ok, WrongLength, NotDecimal };

SerialCheck CheckSerialNumber(const std::string& text, int serialDigits);

// The four register values of a serial number: two characters each, the
// first in the low byte; missing characters are zero.
std::array<int, 4> SerialRegisterValues(const std::string& text);

struct UserMessage {
    std::string text;
    std::string caption; // empty: the application's title
    MessageIcon icon = MessageIcon::None;
};

// What writing a serial number needs from the panel.
struct SerialWriteSteps {
    std::function<int(int param, int value)> sendParam; // negative on failure, error already shown
    std::function<std::string()> takeText;              // the edit's current text
    std::function<void(const UserMessage&)> showMessage;
    std::function<void()> appendLog;
};

enum class SerialWriteResult { EnableRefused, WrongLength, NotDecimal, WriteFailed, Written };

// Sends the information-write enable code, checks the number, writes the four
// serial registers (stopping at the first failure) and logs the adjustment
// data. The enable code goes first, so it is sent even for a refused number.
SerialWriteResult WriteSerialNumber(const SerialWriteSteps& steps, int serialDigits);

} // namespace zr
