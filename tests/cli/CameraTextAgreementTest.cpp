// One table over every byte the camera may hold in a text: the panel's
// texts and caption, the Python module's info() and zrctl info all show it
// the same way, and zrctl writes no control character to the terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "PanelIds.h"
#include "PanelRig.h"
#include "Subprocess.h"
#ifdef ZR_WITH_ZRCAM
#include "ScriptCamera.h"
#endif

namespace {

using zr::ids::panel::IDC_MODEL_TEXT;
using zr::ids::panel::IDC_VENDOR_TEXT;

enum class ShownAs { Itself, Katakana, Unknown };

// How a camera byte is shown: code page 932 single bytes.
std::string Shown(unsigned char b) {
    const struct {
        unsigned first, last;
        ShownAs as;
    } kTable[] = {
        {0x01, 0x1F, ShownAs::Unknown}, {0x20, 0x7E, ShownAs::Itself},
        {0x7F, 0xA0, ShownAs::Unknown}, {0xA1, 0xDF, ShownAs::Katakana},
        {0xE0, 0xFF, ShownAs::Unknown},
    };
    for (const auto& row : kTable) {
        if (b < row.first || b > row.last)
            continue;
        if (row.as == ShownAs::Itself)
            return std::string(1, static_cast<char>(b));
        if (row.as == ShownAs::Unknown)
            return "\uFFFD";
        const unsigned c = 0xFF61 + (b - 0xA1); // U+FF61..U+FF9F: three UTF-8 bytes
        return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    }
    ADD_FAILURE() << "byte " << int(b) << " is in no row";
    return {};
}

struct Batch {
    std::string vendor, model; // the camera's bytes
    std::string shownVendor, shownModel;
};

// Bytes 1..255 sixteen to a name; a zero byte ends a name where it stands.
std::vector<Batch> Batches() {
    std::vector<Batch> batches{{std::string("A\0Z", 3), "B", "A", "B"}};
    for (int first = 1; first <= 255; first += 32) {
        Batch batch;
        for (int b = first; b < first + 32 && b <= 255; ++b) {
            std::string& bytes = b < first + 16 ? batch.vendor : batch.model;
            std::string& shown = b < first + 16 ? batch.shownVendor : batch.shownModel;
            bytes += static_cast<char>(b);
            shown += Shown(static_cast<unsigned char>(b));
        }
        batches.push_back(batch);
    }
    return batches;
}

class CameraTextAgreement : public zrtest::PanelRig {};

TEST_F(CameraTextAgreement, EveryCameraByteShowsTheSameEverywhere) {
    Start();
    for (const Batch& batch : Batches()) {
        const std::string what =
            "bytes from " + std::to_string(int(static_cast<unsigned char>(batch.vendor[0])));
        camera.WithModel([&](zrsim::CameraModel& model) {
            model.SetVendor(batch.vendor);
            model.SetModelName(batch.model);
        });

        // The panel: the texts and the caption from the values read.
        ASSERT_EQ(theCamera.OpenDevice(camera.DevicePath(), 9600, 8, 0, 0), 0);
        for (int row = PI_INFO_FIRST; row <= PI_INFO_LAST; ++row)
            ASSERT_GE(theCamera.ReadParam(row), 0) << what;
        theCamera.Close();
        document.UpdateAllViews();
        EXPECT_EQ(Form().Text(IDC_VENDOR_TEXT), batch.shownVendor) << what;
        EXPECT_EQ(Form().Text(IDC_MODEL_TEXT), batch.shownModel) << what;
        EXPECT_EQ(frame->Caption(), batch.shownModel) << what;

#ifdef ZR_WITH_ZRCAM
        // The Python module's info().
        {
            auto script = zrcam::ScriptCamera::OpenPort(camera.DevicePath(), 115200);
            const auto info = script->Info();
            ASSERT_EQ(info.size(), 4u);
            EXPECT_EQ(info[0], std::make_pair(std::string("vendor"), batch.shownVendor)) << what;
            EXPECT_EQ(info[1], std::make_pair(std::string("model"), batch.shownModel)) << what;
        }
#endif

        // zrctl info, as a user runs it.
        const clitest::RunResult r =
            clitest::Run(ZRCTL_PATH, {"-p", camera.DevicePath(), "-b", "115200", "info"});
        ASSERT_EQ(r.exitCode, 0) << what << ": " << r.err;
        std::istringstream lines(r.out);
        std::string vendorLine, modelLine;
        std::getline(lines, vendorLine);
        std::getline(lines, modelLine);
        EXPECT_EQ(vendorLine, "vendor=" + batch.shownVendor) << what;
        EXPECT_EQ(modelLine, "model=" + batch.shownModel) << what;
        for (unsigned char c : r.out)
            EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F)) << what << ": byte " << int(c);
    }
}

} // namespace
