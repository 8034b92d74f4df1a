// zrctl's value labels against the desktop program's own panel: the radio
// buttons (bindings and captions) and the value texts of the scroll bars.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>

#include "PanelBindings.h"
#include "PanelTemplate.h"
#include "ValueLabels.h"

namespace {

// Returns a marker text for an id that has no control, so a missing control shows up in the
// failing label comparison and not as an exception.
std::string Caption(int controlId) {
    for (const zr::ControlTemplate& control : zr::kPanelTemplate.controls)
        if (control.id == controlId)
            return control.text;
    return "(no control " + std::to_string(controlId) + ")";
}

TEST(PanelAgreement, EveryRadioButtonIsALabel) {
    // Groups the captions by parameter in the order kRadioBindings lists them; RadioLabels must
    // give the same values and captions in that same order.
    std::map<int, std::vector<zr::ValueLabel>> fromPanel;
    for (const zr::RadioBinding& radio : zr::kRadioBindings)
        fromPanel[radio.param].push_back({radio.value, Caption(radio.radioId)});
    for (int i = 0; i < PARAM_COUNT; ++i) {
        std::vector<zr::ValueLabel> labels = zr::RadioLabels(i);
        // operator[] yields an empty vector for a parameter without radio buttons, so RadioLabels
        // must be empty for it as well.
        const std::vector<zr::ValueLabel>& expected = fromPanel[i];
        ASSERT_EQ(labels.size(), expected.size()) << i;
        for (std::size_t n = 0; n < labels.size(); ++n) {
            EXPECT_EQ(labels[n].value, expected[n].value) << i;
            EXPECT_EQ(labels[n].label, expected[n].label) << i;
        }
    }
}

TEST(PanelAgreement, ShownValuesAreThePanelsValueTexts) {
    for (const zr::ScrollBinding& bar : zr::kScrollBindings) {
        if (bar.format == zr::ValueFormat::Plain)
            continue;
        // The values cross the byte edges (63/64, 127/128, 255) and go past them, into negatives
        // and up to INT32_MAX. Every bar that is not Plain must label all of them exactly as the
        // panel's value text does.
        for (int value : {0, 1, 63, 64, 127, 128, 200, 255, 2044, 65535, -1, -65, INT32_MAX}) {
            std::optional<std::string> label = zr::LabelOf(bar.param, value);
            ASSERT_TRUE(label) << bar.param;
            EXPECT_EQ(*label, zr::FormatValueText(bar.format, bar.param, value))
                << bar.param << '=' << value;
        }
    }
}

} // namespace
