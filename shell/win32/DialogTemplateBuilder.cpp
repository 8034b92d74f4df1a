/*
 * Serialises a DialogTemplate into the 16-bit words of an extended dialog template.
 * BuildDialogTemplate first writes the header, title and font through TemplateWriter. It then
 * writes one item per control, whose class and styles come from ClassOf. TemplateWriter only
 * appends words, so DWORD alignment counts from the first word of its vector, and AlignDword pads
 * before each item. Group starts come from ui::StartsGroup, so Win32 radio groups match the shared
 * grouping.
 */
#include "DialogTemplateBuilder.h"

#include <windows.h>

#include <commctrl.h>

#include "Utf.h"
#include "uikit/common/RadioGroups.h"

namespace zr::win32 {

namespace {

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kListBoxAtom = 0x0083;
constexpr WORD kScrollBarAtom = 0x0084;

// Builds the template as a flat list of words. 32-bit values are written low word first.
class TemplateWriter {
public:
    void Word(WORD w) { m_words.push_back(w); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    // The value goes through short so a negative coordinate keeps its two's-complement bits: -4 is
    // written as 0xFFFC.
    void Short(int v) { Word(static_cast<WORD>(static_cast<short>(v))); }
    void String(const std::wstring& s) {
        for (wchar_t c : s)
            Word(static_cast<WORD>(c));
        Word(0);
    }
    // A 0xFFFF word marks the next word as a class ordinal rather than the first character of a
    // name.
    void Ordinal(WORD ordinal) {
        Word(0xFFFF);
        Word(ordinal);
    }
    // Pads to an even word count, which is a DWORD boundary measured from the vector's start.
    void AlignDword() {
        if (m_words.size() % 2)
            Word(0);
    }
    std::vector<unsigned short> Take() { return std::move(m_words); }

private:
    std::vector<unsigned short> m_words;
};

unsigned long EditStyle(unsigned style) {
    unsigned long edit = (style & CS_HSCROLL) ? ES_AUTOHSCROLL : 0;
    edit |= (style & CS_RIGHT) ? ES_RIGHT : ES_LEFT;
    if (style & CS_UPPERCASE)
        edit |= ES_UPPERCASE;
    if (style & CS_READONLY)
        edit |= ES_READONLY;
    return edit;
}

// When both CS_RIGHT and CS_CENTER are set, right alignment wins. With neither flag the text is
// left-aligned.
unsigned long TextAlignment(unsigned style) {
    if (style & CS_RIGHT)
        return SS_RIGHT;
    if (style & CS_CENTER)
        return SS_CENTER;
    return SS_LEFT;
}

} // namespace

// Every control starts as a child that is visible unless CS_HIDDEN, disabled on CS_DISABLED, and
// carries WS_GROUP when the caller says it begins a group. The kind then adds its class and its
// own styles.
ControlClass ClassOf(const ControlTemplate& control, bool startsGroup) {
    unsigned long style = WS_CHILD;
    if (!(control.style & CS_HIDDEN))
        style |= WS_VISIBLE;
    if (control.style & CS_DISABLED)
        style |= WS_DISABLED;
    if (startsGroup)
        style |= WS_GROUP;

    switch (control.kind) {
    case ControlKind::GroupBox:
        return {kButtonAtom, nullptr, style | BS_GROUPBOX};
    case ControlKind::PushButton:
        return {kButtonAtom, nullptr,
                style | WS_TABSTOP |
                    ((control.style & CS_DEFAULT) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)};
    case ControlKind::RadioButton:
        // The dialog manager tabs into a radio group at its checked button,
        // so only the group's first radio is a tab stop.
        return {kButtonAtom, nullptr,
                style | BS_AUTORADIOBUTTON | ((control.style & CS_PUSHLIKE) ? BS_PUSHLIKE : 0) |
                    ((control.style & CS_GROUP) ? WS_TABSTOP : 0)};
    case ControlKind::Label:
        return {kStaticAtom, nullptr, style | TextAlignment(control.style)};
    case ControlKind::ValueText:
        return {kStaticAtom, nullptr, style | TextAlignment(control.style) | SS_SUNKEN};
    case ControlKind::Edit:
        return {kEditAtom, nullptr, style | WS_BORDER | WS_TABSTOP | EditStyle(control.style)};
    // A common-control class has no predefined ordinal, so atom 0 tells the writer to emit the
    // class name instead.
    case ControlKind::UpDown:
        return {0, UPDOWN_CLASSW, style | UDS_ARROWKEYS};
    case ControlKind::HScrollBar:
        return {kScrollBarAtom, nullptr, style | WS_TABSTOP | SBS_HORZ};
    case ControlKind::VScrollBar:
        return {kScrollBarAtom, nullptr, style | WS_TABSTOP | SBS_VERT};
    case ControlKind::BlackFrame:
        return {kStaticAtom, nullptr, style | SS_BLACKFRAME};
    case ControlKind::Icon:
        return {kStaticAtom, nullptr, style | SS_ICON | SS_CENTERIMAGE};
    case ControlKind::ListBox:
        return {kListBoxAtom, nullptr,
                style | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT};
    case ControlKind::ProgressBar:
        return {0, PROGRESS_CLASSW, style | PBS_SMOOTH};
    }
    return {kStaticAtom, nullptr, style};
}

std::vector<unsigned short> BuildDialogTemplate(const DialogTemplate& dialog, DialogFrame frame) {
    TemplateWriter out;
    // DS_SETFONT is what makes the template carry the point size, weight, italic, charset and face
    // written after the title.
    DWORD style = DS_SETFONT | DS_3DLOOK;
    if (frame == DialogFrame::Popup)
        style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    else
        style |= WS_CHILD | DS_CONTROL;

    out.Word(1);      // dlgVer
    out.Word(0xFFFF); // signature: the extended form
    out.Dword(0);     // helpID
    // A child form gets WS_EX_CONTROLPARENT so that tabbing from the parent walks into its
    // controls.
    out.Dword(frame == DialogFrame::Child ? WS_EX_CONTROLPARENT : 0);
    out.Dword(style);
    // The item count is a WORD and must match the number of items written by the loop below.
    out.Word(static_cast<WORD>(dialog.controls.size()));
    out.Short(0);
    out.Short(0);
    out.Short(dialog.cx);
    out.Short(dialog.cy);
    out.Word(0); // no menu
    out.Word(0); // the dialog class
    out.String(Widen(dialog.title ? dialog.title : ""));
    out.Word(static_cast<WORD>(dialog.fontPoints));
    out.Word(FW_NORMAL);
    out.Word(MAKEWORD(FALSE, DEFAULT_CHARSET)); // italic, charset
    out.String(Widen(dialog.fontFace ? dialog.fontFace : "MS Sans Serif"));

    // Win32 radio groups run from one WS_GROUP control to the next: the
    // controls that start a group of uikit/common's get it.
    for (const ControlTemplate& control : dialog.controls) {
        const ControlClass cls = ClassOf(control, ui::StartsGroup(control));
        // Each item must start on a DWORD boundary, and the previous item's strings can leave the
        // writer on an odd word.
        out.AlignDword();
        out.Dword(0); // helpID
        out.Dword(0); // exStyle
        out.Dword(cls.style);
        out.Short(control.x);
        out.Short(control.y);
        out.Short(control.cx);
        out.Short(control.cy);
        out.Dword(static_cast<DWORD>(control.id));
        if (cls.atom)
            out.Ordinal(cls.atom);
        else
            out.String(cls.name);
        out.String(Widen(control.text ? control.text : ""));
        out.Word(0); // no creation data
    }
    return out.Take();
}

} // namespace zr::win32
