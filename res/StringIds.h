#pragma once

// Numeric ids of the program's texts. The ids are part of the program's
// identity: menus, status-bar prompts and the error display address texts by
// these numbers.
namespace zr::ids {

// Application
constexpr int IDR_MAINFRAME = 128;          // document template strings
constexpr int IDS_APP_TITLE = 57344;        // "ZR-VT300DLC"
constexpr int IDS_COMPANY = 57346;          // settings-store company key
constexpr int ID_INDICATOR_COMPORT = 59142; // status-bar pane width text

// Menu prompts
constexpr int ID_READ_FROM_CAMERA = 32773;
constexpr int ID_READ_FROM_CAMERA_ACCEL = 32774;
constexpr int ID_WRITE_TO_CAMERA = 32775;
constexpr int ID_WRITE_TO_CAMERA_ACCEL = 32776;
constexpr int ID_MANUAL_COMMAND = 32777;
constexpr int ID_COMMAND_MENU = 32779;
// Interface > Connect...: choose the camera's channel again (after the
// Communication Log's 32780 and 32781).
constexpr int ID_CONNECT = 32782;

// Progress and idle texts
constexpr int IDS_UPLOADING = 62000;
constexpr int IDS_SENDING = 62001;
constexpr int IDS_READY = 62002;

// Document
constexpr int IDS_FILE_MISMATCH = 62100;

// Communication status messages: code 0..25 -> 62101..62126, 26 -> 62128, 27 -> 62129
constexpr int IDS_STATUS_BASE = 62101;
constexpr int IDS_ERROR_FRAME = 62127; // "ERROR - %1"
constexpr int IDS_STATUS_26 = 62128;
constexpr int IDS_STATUS_27 = 62129;

// Parameter names
constexpr int IDS_SHUTTER_SPEED = 62201;
constexpr int IDS_TRIGGER_MODE = 62202;
constexpr int IDS_TRIGGER_POLARITY = 62204;
constexpr int IDS_GAIN_LEVEL = 62207;
constexpr int IDS_BLACK_LEVEL = 62208;
constexpr int IDS_RESERVED = 62231;
constexpr int IDS_DATA_BIT = 62238;
constexpr int IDS_PROGRAMABLE_SHUTTER = 62240;
constexpr int IDS_ADJUST_GAIN = 62242;
constexpr int IDS_PARTIAL_SCAN = 62246;
constexpr int IDS_CAMERA_INFORMATION = 62265;
constexpr int IDS_FACTORY_SET = 62269;
constexpr int IDS_TEST_PATTERN = 62273;
constexpr int IDS_V_BINNING = 62275;
constexpr int IDS_FLIP = 62279;
constexpr int IDS_VIRTUAL_START = 62280;
constexpr int IDS_VIRTUAL_WIDTH = 62281;
constexpr int IDS_HORIZONTAL_START = 62282;
constexpr int IDS_HORIZONTAL_WIDTH = 62283;
constexpr int IDS_DEFECT_CORRECTION = 62285;

} // namespace zr::ids
