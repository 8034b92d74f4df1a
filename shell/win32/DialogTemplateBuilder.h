#pragma once

#include <string>
#include <vector>

#include "DialogTemplate.h"

// Turns a dialog template of res/ into the in-memory DLGTEMPLATEEX that
// CreateDialogIndirectParamW builds a dialog from: one layout, kept as data,
// for both toolkits.
namespace zr::win32 {

enum class DialogFrame {
    Popup, // a dialog window of its own: caption, close box, modal frame
    Child, // a form inside another window (the control panel)
};

// The window class and styles of one control, as the dialog manager wants them.
struct ControlClass {
    unsigned short atom; // predefined class ordinal (0x0080 Button ...), 0 when named
    const wchar_t* name; // class name when atom is 0
    unsigned long style;
};
ControlClass ClassOf(const ControlTemplate& control, bool startsGroup);

// The template as DLGTEMPLATEEX words, DWORD-aligned from the first word.
std::vector<unsigned short> BuildDialogTemplate(const DialogTemplate& dialog, DialogFrame frame);

} // namespace zr::win32
