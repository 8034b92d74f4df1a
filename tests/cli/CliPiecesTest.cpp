// The pieces of zrctl that can be checked without a camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "CameraParams.h"
#include "CliError.h"
#include "ParamDescriptor.h"
#include "ParamKeys.h"
#include "ParamTable.h"
#include "PortList.h"
#include "ResultWriter.h"

namespace {

using zrctl::CliError;
using zrctl::ExitCode;

// Each case is a key or a decimal row number, and ParseParamRef must turn both into the same row
// index; for example "flip" and "18" both name row 18.
TEST(ParamKeys, KeysAndRowNumbersNameTheSameRows) {
    struct Case {
        const char* text;
        int index;
    } cases[] = {
        {"trigger_mode", 0}, {"variable_shutter", 5}, {"adjust_gain", 9},
        {"flip", 18},        {"info_00", 19},         {"info_21", 40},
        {"info_enable", 41}, {"reserved", 42},        {"0", 0},
        {"42", 42},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zrctl::ParseParamRef(c.text), c.index) << c.text;
        // Texts that begin with a digit are row numbers, not keys, so there is no round trip to
        // check for them: ParamKey(42) gives "reserved", not "42".
        if (!std::isdigit(static_cast<unsigned char>(c.text[0]))) {
            EXPECT_EQ(zrctl::ParamKey(c.index), c.text);
        }
    }
}

// Every row, from 0 to PARAM_COUNT - 1, must parse back from its own key; if two rows shared a
// key, one of them would parse to the other's index and fail here.
TEST(ParamKeys, EveryRowHasItsOwnKey) {
    for (int i = 0; i < PARAM_COUNT; ++i)
        EXPECT_EQ(zrctl::ParseParamRef(zrctl::ParamKey(i)), i) << zrctl::ParamKey(i);
}

TEST(ParamKeys, MalformedInputIsAUsageError) {
    // Rejected refs: the empty text, 43 (one past the last row, 42), a negative number, the wrong
    // case, info_22 (past info_21), info_1 (not two digits) and a leading space.
    const char* refs[] = {"", "43", "-1", "Flip", "info_22", "info_1", " flip"};
    for (const char* r : refs) {
        try {
            zrctl::ParseParamRef(r);
            ADD_FAILURE() << "accepted \"" << r << "\"";
        } catch (const CliError& e) {
            EXPECT_EQ(e.Code(), ExitCode::Usage) << r;
        }
    }
    // Rejected assignments: no '=' or no value, trailing text, a bare 0x, a doubled or plus sign,
    // a decimal point, and values outside a row's range. flip=4 is past HV=3, and v_start=0 is
    // refused although v_start=1 is taken. The reserved row is also refused, whether it is named
    // by key or by its number 42.
    const char* assignments[] = {"flip",
                                 "flip=",
                                 "flip=1x",
                                 "flip=0x",
                                 "flip=--1",
                                 "flip=+1",
                                 "flip=1.0",
                                 "flip=4",
                                 "v_start=0",
                                 "black_level=-1",
                                 "info_00=65536",
                                 "nope=1",
                                 "black_level=99999999999",
                                 "reserved=0",
                                 "42=0",
                                 "flip=UP",
                                 "trigger_mode=POSI"};
    for (const char* a : assignments) {
        try {
            zrctl::ParseAssignment(a);
            ADD_FAILURE() << "accepted \"" << a << "\"";
        } catch (const CliError& e) {
            EXPECT_EQ(e.Code(), ExitCode::Usage) << a;
        }
    }
}

// The message names the row by its key even when the input gave a number: "8=0x" is reported as
// black_level.
TEST(ParamKeys, ErrorsNameTheKey) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"black_level=abc", "black_level: bad number \"abc\""},
        {"8=0x", "black_level: bad number \"0x\""},
        {"flip=UP", "flip: no value is called \"UP\"; one of OFF, H, V, HV"},
        {"reserved=0", "reserved is not a camera setting and cannot be set"},
    };
    for (const Case& c : cases) {
        try {
            zrctl::ParseAssignment(c.text);
            ADD_FAILURE() << "accepted \"" << c.text << "\"";
        } catch (const CliError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Both 0x and 0X prefixes are taken. Captions match regardless of case and spacing, so "X 8.0"
// gives analog_gain value 6 and "variable" gives shutter_speed 255.
TEST(ParamKeys, AssignmentTakesDecimalOrHexWithinTheRowsRange) {
    struct Case {
        const char* text;
        int index;
        int value;
    } cases[] = {
        {"info_enable=0x3B71", 41, 0x3B71},
        {"5=65535", 5, 65535},
        {"v_start=1", 11, 1},
        {"h_width=1280", 14, 1280},
        {"flip=0X3", 18, 3},
        {"black_level=0", 8, 0},
        // A button's caption, in any case and spacing.
        {"trigger_mode=FIXED", 0, 1},
        {"shutter_speed=variable", 1, 255},
        {"shutter_speed=1/50000", 1, 8},
        {"analog_gain=x1.5", 2, 1},
        {"analog_gain=X 8.0", 2, 6},
        {"flip=hv", 18, 3},
        {"scan_area=OFF(SXGA)", 10, 0},
        {"data_bit=8BIT", 7, 0},
        {"trigger_polarity=NEGA", 4, 1},
    };
    for (const Case& c : cases) {
        zrctl::ParamAssignment a = zrctl::ParseAssignment(c.text);
        EXPECT_EQ(a.index, c.index) << c.text;
        EXPECT_EQ(a.value, c.value) << c.text;
    }
}

// LabelOf gives the panel's text for a value, or nullopt for a value with no caption (trigger_mode
// 4) or for a row shown as a plain number (v_start). The cases show black_level 128 as "0/1023"
// and 0 as "-128/1023", and digital gain 0 as x1 and 96 as x3.
TEST(ValueLabels, ValuesReadAsThePanelShowsThem) {
    struct Case {
        int index;
        int value;
        std::optional<std::string> label;
    } cases[] = {
        {PI_TRIGGER_MODE, 1, "FIXED"},
        {PI_TRIGGER_MODE, 4, std::nullopt},
        {PI_SHUTTER_SPEED, 255, "VARIABLE"},
        {PI_SHUTTER_SPEED, 8, "1/50000"},
        {PI_SHUTTER_SPEED, 9, std::nullopt},
        {PI_FLIP, 3, "HV"},
        {PI_BINNING, 1, "ON"},
        {PI_BINNING, 2, std::nullopt},
        {PI_SCAN_AREA, 3, "VGA"},
        {PI_BLACK_LEVEL, 128, "0/1023"},
        {PI_BLACK_LEVEL, 0, "-128/1023"},
        {PI_DIGITAL_GAIN, 0, "x1.000000"},
        {PI_DIGITAL_GAIN, 96, "x3.000000"},
        {PI_VARIABLE_SHUTTER, 2044, "16362 us"},
        {PI_V_START, 5, std::nullopt},
        {PI_INFO_ENABLE, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zr::LabelOf(c.index, c.value), c.label)
            << zrctl::ParamKey(c.index) << '=' << c.value;
}

// CCameraParams gives both gain rows one name, so the descriptors must differ for zrctl's keys to
// tell the two rows apart.
TEST(ValueLabels, TheTwoGainLevelsAreToldApart) {
    EXPECT_EQ(CCameraParams::GetParamName(PI_ANALOG_GAIN),
              CCameraParams::GetParamName(PI_DIGITAL_GAIN));
    EXPECT_NE(zr::DescriptorOf(PI_ANALOG_GAIN).name, zr::DescriptorOf(PI_DIGITAL_GAIN).name);
}

class PortListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root folder is named by pid and test name, so parallel runs and tests each get their
        // own tree.
        m_root = std::filesystem::temp_directory_path() /
                 ("zrctl-ports-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dev() / "serial" / "by-id");
        std::filesystem::create_directories(Sys());
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::filesystem::path Dev() const { return m_root / "dev"; }
    std::filesystem::path Sys() const { return m_root / "sys"; }
    // Writes one zero byte, so the device file exists and is not empty.
    void Touch(const std::filesystem::path& p) { std::ofstream(p).put('\0'); }
    // The sys/<name>/type file is what ListSerialPorts consults: ttyS1 with type 0 is left out,
    // and type 4 keeps a port.
    void SysTtyType(const std::string& name, const char* type) {
        std::filesystem::create_directories(Sys() / name);
        std::ofstream(Sys() / name / "type") << type << '\n';
    }

    std::filesystem::path m_root;
};

TEST_F(PortListTest, ListsPortsWithHardwareAndTheirByIdNames) {
    for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB0", "ttyACM3", "tty0",
                             "ttyprintk", "console"})
        Touch(Dev() / name);
    SysTtyType("ttyS0", "4");
    SysTtyType("ttyS1", "0"); // no UART behind it
    SysTtyType("ttyS2", "4");
    SysTtyType("ttyS10", "4");
    // The by-id link is relative, resolved from serial/by-id two folders up into dev, as udev
    // makes it.
    std::filesystem::create_symlink("../../ttyUSB0",
                                    Dev() / "serial" / "by-id" / "usb-Maker_Cable_A1-if00-port0");
    // A stale link of an unplugged cable.
    std::filesystem::create_symlink("../../ttyUSB1",
                                    Dev() / "serial" / "by-id" / "usb-Maker_Cable_B2-if00-port0");

    auto ports = zr::ListSerialPorts(Dev().string(), Sys().string());

    std::vector<std::string> devices;
    for (const auto& p : ports)
        devices.push_back(std::filesystem::path(p.device).filename().string());
    // The expected list shows ports grouped by name with numbers in numeric order (S2 before S10).
    // tty0, ttyprintk and console are not listed, and the stale link adds no ttyUSB1.
    EXPECT_EQ(devices,
              (std::vector<std::string>{"ttyACM3", "ttyS0", "ttyS2", "ttyS10", "ttyUSB0"}));
    auto usb0 = std::find_if(ports.begin(), ports.end(), [&](const auto& p) {
        return p.device == (Dev() / "ttyUSB0").string();
    });
    ASSERT_NE(usb0, ports.end());
    // byId holds only the live link's full path; the stale link is not attached to any port.
    EXPECT_EQ(usb0->byId, std::vector<std::string>{
                              (Dev() / "serial/by-id/usb-Maker_Cable_A1-if00-port0").string()});
}

TEST_F(PortListTest, NoDevicesGivesAnEmptyList) {
    // A lone tty1 is a virtual terminal, not a serial port, so the list is empty.
    Touch(Dev() / "tty1");
    EXPECT_TRUE(zr::ListSerialPorts(Dev().string(), Sys().string()).empty());
}

// A raw reply holds whatever the camera sent: the text output shows it as
// the camera's text, never a control character; JSON escapes it.
TEST(ResultWriter, ReplyWritesNoControlCharacterToTheTerminal) {
    // The reply holds "4D", 0x01, ESC, 0xB1 and DEL. The text form maps bytes as the camera text
    // does: each control byte and DEL becomes U+FFFD, and 0xB1 becomes U+FF61 + (0xB1 - 0xA1) =
    // U+FF71.
    const std::string reply("4D\x01\x1B\xB1\x7F", 6);
    std::ostringstream text, json;
    zrctl::ResultWriter(text, zrctl::OutputFormat::Text).Reply("01FF9000000000", reply);
    zrctl::ResultWriter(json, zrctl::OutputFormat::Json).Reply("01FF9000000000", reply);
    EXPECT_EQ(text.str(), "4D\uFFFD\uFFFD\uFF71\uFFFD\n");
    EXPECT_NE(json.str().find("\"reply\": \"4D\\u0001\\u001b"), std::string::npos) << json.str();
}

} // namespace
