#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// What a parameter's values mean, as the control panel shows them: the
// caption of the radio button that writes a value (trigger_mode 1 "FIXED"),
// or the panel's own display of a scroll bar's value (black_level 128
// "0/1023").

struct ValueLabel {
    int value = 0;
    std::string label;
};

// The labelled values of a row in the order the panel lists its buttons;
// empty for rows that have no buttons.
std::vector<ValueLabel> RadioLabels(int index);

// The unit of the value the panel shows for a scroll-bar row ("1/1023",
// "x", "us"); empty for other rows.
std::string ShownUnit(int index);

// The label of one value: its button's caption, or the panel's display of
// it; nothing for values without a meaning of their own.
std::optional<std::string> LabelOf(int index, int value);

// A value named by its button's caption, ignoring case and spaces
// ("fixed", "x1.5"); nothing when no button of the row has that caption.
std::optional<int> ValueOfLabel(int index, std::string_view label);

} // namespace zr
