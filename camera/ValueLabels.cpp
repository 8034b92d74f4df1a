/*
 * Turns parameter values into the texts the control panel shows, and back. Radio-button rows take
 * their labels from the panel's radio bindings and the captions of the template's controls, while
 * the three scroll-bar rows are formatted from the value by fixed formulas. ValueOfLabel reads
 * back only radio captions, compared after Folded removes case and spaces.
 */
#include "ValueLabels.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "PanelRadios.h"
#include "PanelTemplate.h"

namespace zr {
namespace {

// Returns the text of the template control with this id, or empty when no control has it.
std::string Caption(int controlId) {
    for (const ControlTemplate& control : kPanelTemplate.controls)
        if (control.id == controlId)
            return control.text;
    return {};
}

// Drops every whitespace character, not only those at the ends, so "x 1.5" and "X1.5" fold alike.
std::string Folded(std::string_view text) {
    std::string folded;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

// Any length: the digital gain of a value from a file may run to hundreds of digits.
template <typename... Args> std::string Printf(const char* format, Args... args) {
    // A first call with no buffer measures the length; size() + 1 lets snprintf write its closing
    // NUL into the string's own terminator slot.
    int length = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

} // namespace

std::vector<ValueLabel> RadioLabels(int index) {
    std::vector<ValueLabel> labels;
    for (const panel_radios::RadioBinding& radio : panel_radios::kRadios)
        if (radio.param == index)
            labels.push_back({radio.value, Caption(radio.radioId)});
    return labels;
}

std::string ShownUnit(int index) {
    switch (index) {
    case PI_BLACK_LEVEL:
        return "1/1023";
    case PI_DIGITAL_GAIN:
        return "x";
    case PI_VARIABLE_SHUTTER:
        return "us";
    default:
        return {};
    }
}

// The panel's value texts of its scroll bars (black level, digital gain,
// variable shutter), computed as the panel computes them.
std::optional<std::string> LabelOf(int index, int value) {
    switch (index) {
    case PI_BLACK_LEVEL:
        // The value is offset by 128: 128 shows "0/1023" and 100 shows "-28/1023". long long keeps
        // the subtraction from overflowing.
        return Printf("%lld/1023", static_cast<long long>(value) - 128);
    case PI_DIGITAL_GAIN:
        // Every 64 steps double the gain, and the remainder adds 64ths: 96 gives 2^1 * (1 + 32/64)
        // = "x3.000000".
        return Printf("x%.6f", std::pow(2.0, value / 64) * (1.0 + (value % 64) / 64.0));
    case PI_VARIABLE_SHUTTER:
        // Eight microseconds per step above a base of 10, so 5 shows "50 us".
        return Printf("%lld us", 8LL * value + 10);
    default:
        break;
    }
    // For any other row, the first radio button bound to exactly this value gives the label.
    for (const ValueLabel& label : RadioLabels(index))
        if (label.value == value)
            return label.label;
    return std::nullopt;
}

std::optional<int> ValueOfLabel(int index, std::string_view label) {
    std::string wanted = Folded(label);
    for (const ValueLabel& candidate : RadioLabels(index))
        if (Folded(candidate.label) == wanted)
            return candidate.value;
    return std::nullopt;
}

} // namespace zr
