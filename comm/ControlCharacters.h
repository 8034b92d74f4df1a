#pragma once

#include <cstdint>

// Control characters of the camera's serial protocol.
enum : uint8_t { STX = 0x02, ETX = 0x03, ENQ = 0x05, ACK = 0x06, NAK = 0x15 };
