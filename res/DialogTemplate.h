#pragma once

#include <cstdint>
#include <span>

// Dialog templates as plain data: every control with its numeric id, kind,
// text and place in dialog units. The windows build their widgets from these
// tables and look controls up by id, so the ids stay the program's handles.
// Texts are UTF-8.
namespace zr {

constexpr int IDC_STATIC = -1; // a control nothing refers to

enum class ControlKind : std::uint8_t {
    GroupBox,
    PushButton,
    RadioButton, // automatic radio; CS_GROUP starts a new group
    Label,       // static text
    ValueText,   // static text with a sunken edge
    Edit,
    UpDown,
    HScrollBar,
    VScrollBar,
    BlackFrame,
    Icon,        // the application icon
    ListBox,     // rows of text, one of them selected at most
    ProgressBar, // range and position through SetScrollRange / SetScrollPos
};

enum ControlStyle : unsigned {
    CS_NONE = 0,
    CS_GROUP = 1u << 0,    // first radio of a group
    CS_PUSHLIKE = 1u << 1, // radio drawn as a push button
    CS_HIDDEN = 1u << 2,
    CS_DISABLED = 1u << 3,
    CS_RIGHT = 1u << 4,     // right-aligned text
    CS_DEFAULT = 1u << 5,   // default push button
    CS_HSCROLL = 1u << 6,   // edit that scrolls horizontally
    CS_CENTER = 1u << 7,    // centred text
    CS_UPPERCASE = 1u << 8, // edit that turns typed letters into capitals
    CS_READONLY = 1u << 9,  // edit the user cannot change
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, cx, cy; // dialog units
    unsigned style;
};

struct DialogTemplate {
    int id;
    const char* title;
    int cx, cy; // dialog units
    int fontPoints;
    std::span<const ControlTemplate> controls;
    const char* fontFace = "MS Sans Serif"; // the dialog units follow from the font
};

} // namespace zr
