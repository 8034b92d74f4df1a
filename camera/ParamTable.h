#pragma once

#include <cstdint>

// A new row needs its descriptor (ParamDescriptor.cpp) and a new version of
// the .zr file, which holds exactly ZR_VALUE_COUNT values (ZrFile.h).
constexpr int PARAM_COUNT = 43;

enum ParamFlags : uint8_t {
    PARAM_WRITE_ALL = 0x01, // sent by WriteAllParams
    PARAM_READABLE = 0x02,  // read by ReadParam and ReadAllParams
};

using ParamConvertFn = int32_t (*)(int32_t);

// One camera parameter: where it lives in the camera, its default and range
// (camera units), how it converts, and the id of its display name.
struct CameraParamDef {
    uint8_t flags;
    uint8_t readArea;
    uint8_t writeArea;
    uint8_t address;
    int32_t defaultValue;
    int32_t minimum;
    int32_t maximum;
    ParamConvertFn fromCamera; // null: unchanged
    ParamConvertFn toCamera;   // null: unchanged
    int32_t nameId;
};

extern const CameraParamDef g_ParamDefs[PARAM_COUNT];

inline bool IsReadableParam(int index) {
    return index >= 0 && index < PARAM_COUNT && (g_ParamDefs[index].flags & PARAM_READABLE) != 0;
}

// Indices of the parameters other code refers to by name.
enum ParamIndex {
    PI_TRIGGER_MODE = 0,
    PI_SHUTTER_SPEED = 1,
    PI_ANALOG_GAIN = 2,
    PI_DIGITAL_GAIN = 3,
    PI_TRIGGER_POLARITY = 4,
    PI_VARIABLE_SHUTTER = 5,
    PI_BINNING = 6,
    PI_DATA_BIT = 7,
    PI_BLACK_LEVEL = 8,
    PI_ADJUST_GAIN = 9,
    PI_SCAN_AREA = 10,
    PI_V_START = 11,
    PI_V_WIDTH = 12,
    PI_H_START = 13,
    PI_H_WIDTH = 14,
    PI_FACTORY_SET = 15,
    PI_DEFECT_CORRECTION = 16,
    PI_TEST_PATTERN = 17,
    PI_FLIP = 18,
    PI_INFO_FIRST = 19,
    PI_VENDOR_FIRST = 19,
    PI_MODEL_FIRST = 27,
    PI_SERIAL_FIRST = 35,
    PI_VERSION_FIRST = 39,
    PI_INFO_LAST = 40,
    PI_INFO_ENABLE = 41,
    PI_RESERVED = 42,
};

// The 16-bit code written to the information-write enable register before
// the camera accepts identification data.
constexpr int SERVICE_ENABLE_CODE = 0x3B71;
