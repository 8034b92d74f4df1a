// The panel's bindings against template 101 and the parameters' descriptors:
// zrctl and the Python module read a row's labels from its descriptor, so
// each bound radio must show the descriptor's caption for the value it
// writes, and each caption must have its radio.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "PanelBindings.h"
#include "PanelTemplate.h"
#include "ParamDescriptor.h"

namespace {

const zr::ControlTemplate* FindControl(int id) {
    for (const zr::ControlTemplate& control : zr::kPanelTemplate.controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

TEST(PanelBindings, EveryBoundRadioShowsItsValuesLabel) {
    std::set<std::pair<int, int>> bound;
    for (const zr::RadioBinding& radio : zr::kRadioBindings) {
        SCOPED_TRACE("radio " + std::to_string(radio.radioId));
        const zr::ControlTemplate* control = FindControl(radio.radioId);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->kind, zr::ControlKind::RadioButton);
        EXPECT_EQ(zr::LabelOf(radio.param, radio.value), std::string(control->text))
            << zr::ParamKey(radio.param) << '=' << radio.value;
        EXPECT_TRUE(bound.insert({radio.param, radio.value}).second) << "bound twice";
    }
    for (int i = 0; i < PARAM_COUNT; ++i)
        for (const zr::ValueLabel& label : zr::DescriptorOf(i).labels)
            EXPECT_TRUE(bound.count({i, label.value})) << zr::ParamKey(i) << '=' << label.value
                                                       << " \"" << label.label << "\" has no radio";
}

} // namespace
