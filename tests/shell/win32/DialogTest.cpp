// The Win32 dialogs built from the res/ templates, driven by window messages
// the way a user's clicks and keys arrive.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "BoardPortsTemplate.h"
#include "ProgressTemplate.h"
#include "Prompts.h"
#include "ResTemplates.h"
#include "Utf.h"
#include "Win32Dialog.h"

namespace {

using namespace zr;
using namespace zr::win32;
namespace sc = zr::ids::selectcomm;
namespace pn = zr::ids::panel;

// Drains only what is already queued and returns as soon as the queue is empty; it never waits, so
// a timer that has not yet fired is missed. Win32Dialog::PreTranslate sees each message first, and
// a true result means the message is neither translated nor dispatched.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!Win32Dialog::PreTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// The buffer starts zeroed, so a failed GetClassNameW yields an empty name, and any class name
// longer than 63 characters is cut short.
std::wstring ClassName(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// One recorded callback. What code and position hold depends on the vector: commands keep the
// notification code and 0, scrolls keep the scroll code and the requested position, and upDowns
// keep the delta in code and the old position in position. The defaulted == lets EXPECT_EQ compare
// whole vectors.
struct Event {
    int id;
    int code;
    int position;
    bool operator==(const Event&) const = default;
};

// A dialog on one template whose events are recorded.
class RecordedDialog {
public:
    // Handlers() is built during construction and hands dialog lambdas that capture this, so every
    // later event is written into this object's vectors.
    RecordedDialog(const DialogTemplate& dialog, DialogFrame frame)
        : dialog(dialog, frame, Handlers()) {}

    DialogHandlers Handlers() {
        DialogHandlers h;
        h.command = [this](int id, int code) { commands.push_back({id, code, 0}); };
        h.scroll = [this](int id, ScrollRequest r) { scrolls.push_back({id, r.code, r.position}); };
        // The value returned is the refusal flag. With refuseUpDown true the spin keeps its old
        // position, as TheUpDownAsksItsOwnerBeforeItChanges checks, but the request is still
        // recorded.
        h.upDownDelta = [this](int id, int position, int delta) {
            upDowns.push_back({id, delta, position});
            return refuseUpDown;
        };
        h.timer = [this](unsigned id) { timers.push_back(id); };
        return h;
    }

    Win32Dialog dialog;
    std::vector<Event> commands, scrolls, upDowns;
    std::vector<unsigned> timers;
    // Read at each up-down request, so a test can flip it between clicks.
    bool refuseUpDown = false;
};

class SelectCommDialog : public ::testing::Test {
protected:
    // Creates the selection dialog without an owner, shows it, and pumps so that creation and show
    // messages are handled before any test body runs.
    void SetUp() override {
        ASSERT_TRUE(rec.dialog.Create(nullptr));
        ShowWindow(rec.dialog.Handle(), SW_SHOW);
        Pump();
    }
    RecordedDialog rec{kSelectCommTemplate, DialogFrame::Popup};
    // A reference into rec, so it is valid only while the fixture lives.
    Win32Dialog& dlg = rec.dialog;
};

TEST_F(SelectCommDialog, EveryControlIsBuiltWithTheTemplatesIdTextAndState) {
    for (const ControlTemplate& control : kSelectCommTemplate.controls) {
        // Labels that share IDC_STATIC cannot be told apart by id, so only controls with ids of
        // their own are checked.
        if (control.id == IDC_STATIC)
            continue;
        SCOPED_TRACE(control.id);
        ASSERT_NE(dlg.Control(control.id), nullptr);
        EXPECT_EQ(dlg.Text(control.id), control.text);
        // A control counts as enabled exactly when its template style lacks CS_DISABLED.
        EXPECT_EQ(dlg.IsEnabled(control.id), !(control.style & CS_DISABLED));
    }
    wchar_t title[64] = {};
    GetWindowTextW(dlg.Handle(), title, 64);
    EXPECT_STREQ(title, L"Select Communication System");
}

TEST_F(SelectCommDialog, ControlsStandWhereTheTemplatesDialogUnitsPutThem) {
    for (const ControlTemplate& control : kSelectCommTemplate.controls) {
        if (control.id == IDC_STATIC)
            continue;
        SCOPED_TRACE(control.id);
        // The dialog manager converts the place and the size each on its own.
        RECT expected{control.x, control.y, control.cx, control.cy};
        MapDialogRect(dlg.Handle(), &expected);
        expected.right += expected.left;
        expected.bottom += expected.top;
        RECT actual;
        GetWindowRect(dlg.Control(control.id), &actual);
        // GetWindowRect gives screen coordinates, and mapping the RECT as two POINTs turns it into
        // the dialog's client coordinates to match the template.
        MapWindowPoints(nullptr, dlg.Handle(), reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.right, expected.right);
        EXPECT_EQ(actual.bottom, expected.bottom);
    }
    RECT client;
    GetClientRect(dlg.Handle(), &client);
    // The client area, not the outer window, must equal the template's cx by cy in dialog units.
    RECT expected{0, 0, kSelectCommTemplate.cx, kSelectCommTemplate.cy};
    MapDialogRect(dlg.Handle(), &expected);
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);
}

TEST_F(SelectCommDialog, PortButtonsArePushLikeRadiosOfOneGroupOfThirteen) {
    EXPECT_EQ(ClassName(dlg.Control(sc::IDC_COM1)), L"Button");
    const LONG style = GetWindowLongW(dlg.Control(sc::IDC_COM1), GWL_STYLE);
    // BS_TYPEMASK isolates the button type from the other style bits, so BS_PUSHLIKE has to be
    // tested on its own.
    EXPECT_EQ(style & BS_TYPEMASK, BS_AUTORADIOBUTTON);
    EXPECT_TRUE(style & BS_PUSHLIKE);
    // RadioGroup can be asked from any member. Here it is asked from IDC_MATROX and must yield all
    // thirteen port choices, while the baud group holds just the two ids, in this order.
    EXPECT_EQ(dlg.RadioGroup(sc::IDC_MATROX).size(), 13u);
    EXPECT_EQ(dlg.RadioGroup(sc::IDC_BAUD_115200),
              (std::vector<int>{sc::IDC_BAUD_9600, sc::IDC_BAUD_115200}));
}

TEST_F(SelectCommDialog, AClickChecksOneRadioOfItsGroupAndReachesTheOwner) {
    // One radio of each group is checked first, so the test can show that a click moves the check
    // only within its own group.
    dlg.SetChecked(sc::IDC_COM1, true);
    dlg.SetChecked(sc::IDC_BAUD_9600, true);

    // BM_CLICK goes through the button as a real click would, so the auto-radio logic and the
    // BN_CLICKED notification both run.
    SendMessageW(dlg.Control(sc::IDC_EURESYS), BM_CLICK, 0, 0);
    EXPECT_EQ(dlg.CheckedRadio(sc::IDC_COM1), sc::IDC_EURESYS);
    SendMessageW(dlg.Control(sc::IDC_COM1 + 2), BM_CLICK, 0, 0);
    EXPECT_EQ(dlg.CheckedRadio(sc::IDC_COM1), sc::IDC_COM1 + 2);
    EXPECT_FALSE(dlg.IsChecked(sc::IDC_EURESYS));
    // The baud buttons are a group of their own.
    EXPECT_EQ(dlg.CheckedRadio(sc::IDC_BAUD_115200), sc::IDC_BAUD_9600);

    // Exactly two commands, one for each click. The SetChecked calls above add nothing.
    EXPECT_EQ(rec.commands, (std::vector<Event>{{sc::IDC_EURESYS, BN_CLICKED, 0},
                                                {sc::IDC_COM1 + 2, BN_CLICKED, 0}}));
}

TEST_F(SelectCommDialog, CheckingOrUncheckingByIdKeepsAGroupToOneRadio) {
    // Checking IDC_OTHER_FACTORY after IDC_COM10 must clear IDC_COM10, because both belong to the
    // port group.
    dlg.SetChecked(sc::IDC_COM10, true);
    dlg.SetChecked(sc::IDC_OTHER_FACTORY, true);
    EXPECT_FALSE(dlg.IsChecked(sc::IDC_COM10));
    EXPECT_EQ(dlg.CheckedRadio(sc::IDC_COM1), sc::IDC_OTHER_FACTORY);
    dlg.SetChecked(sc::IDC_OTHER_FACTORY, false);
    // Once the only checked radio is cleared, CheckedRadio reports 0 for the group.
    EXPECT_EQ(dlg.CheckedRadio(sc::IDC_COM1), 0);
    EXPECT_TRUE(rec.commands.empty()); // only a user's click is an event
}

TEST_F(SelectCommDialog, EnableShowAndTextActOnTheRealControl) {
    // Each call is checked against the Win32 window state itself rather than against the wrapper's
    // own queries.
    dlg.Enable(sc::IDC_DLL_PATH, true);
    EXPECT_TRUE(IsWindowEnabled(dlg.Control(sc::IDC_DLL_PATH)));
    dlg.Enable(sc::IDC_BAUD_BOX, false);
    EXPECT_FALSE(IsWindowEnabled(dlg.Control(sc::IDC_BAUD_BOX)));
    dlg.Show(sc::IDC_BROWSE, false);
    EXPECT_FALSE(IsWindowVisible(dlg.Control(sc::IDC_BROWSE)));

    // UTF-8 in and out, through the W functions.
    dlg.SetText(sc::IDC_DLL_PATH, "C:\\カメラ\\clser.dll");
    wchar_t wide[64] = {};
    GetWindowTextW(dlg.Control(sc::IDC_DLL_PATH), wide, 64);
    // The katakana written as UTF-8 must arrive as the UTF-16 code points given here, and Text
    // must return the same UTF-8 bytes.
    EXPECT_STREQ(wide, L"C:\\\u30AB\u30E1\u30E9\\clser.dll");
    EXPECT_EQ(dlg.Text(sc::IDC_DLL_PATH), "C:\\カメラ\\clser.dll");
}

TEST_F(SelectCommDialog, TheSelectionDialogIsInMsShellDlgAndTheAboutBoxInMsSansSerif) {
    // Reads the face name from the font the window answers WM_GETFONT with.
    auto face = [](HWND hwnd) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font,
                   &font);
        return std::wstring(font.lfFaceName);
    };
    EXPECT_EQ(face(dlg.Handle()), L"MS Shell Dlg");
    // Built with empty handlers, since only its font is examined.
    Win32Dialog about(kAboutTemplate, DialogFrame::Popup, {});
    ASSERT_TRUE(about.Create(nullptr));
    EXPECT_EQ(face(about.Handle()), L"MS Sans Serif");
}

// Every template of the program builds, with every control it names.
TEST(EveryTemplate, BuildsWithAllItsControlsTextsAndStates) {
    // The program's templates; the panel alone is built as a child form, all the others as popups.
    const DialogTemplate* templates[] = {&kAboutTemplate,       &kPanelTemplate,
                                         &kSelectCommTemplate,  &kManualCmdTemplate,
                                         &kCommandMenuTemplate, &kBoardPortsTemplate};
    for (const DialogTemplate* t : templates) {
        SCOPED_TRACE(t->id);
        Win32Dialog dialog(*t, t == &kPanelTemplate ? DialogFrame::Child : DialogFrame::Popup, {});
        // A small hidden STATIC window stands in as parent or owner, because a child form cannot
        // be created without one.
        HWND frame = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr);
        ASSERT_TRUE(dialog.Create(frame));
        // Counts only direct children, including IDC_STATIC labels, so the count proves every
        // template entry got exactly one window.
        int children = 0;
        for (HWND c = GetWindow(dialog.Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            ++children;
        EXPECT_EQ(children, static_cast<int>(t->controls.size()));
        for (const ControlTemplate& control : t->controls) {
            if (control.id == IDC_STATIC)
                continue;
            SCOPED_TRACE(control.id);
            ASSERT_NE(dialog.Control(control.id), nullptr);
            // Icon controls are skipped for the text check.
            if (control.kind != ControlKind::Icon) {
                EXPECT_EQ(dialog.Text(control.id), control.text);
            }
            EXPECT_EQ(dialog.IsEnabled(control.id), !(control.style & CS_DISABLED));
            EXPECT_EQ(dialog.IsVisible(control.id), !(control.style & CS_HIDDEN));
        }
        // The dialog is destroyed before the window it was created on.
        dialog.Destroy();
        DestroyWindow(frame);
    }
}

TEST(CommandMenuTemplate, RowEditsTurnTypedLettersIntoCapitals) {
    Win32Dialog dialog(kCommandMenuTemplate, DialogFrame::Popup, {});
    ASSERT_TRUE(dialog.Create(nullptr));
    for (const ControlTemplate& control : kCommandMenuTemplate.controls) {
        // Only edits flagged CS_UPPERCASE are tried, and just the first of them, since the
        // function returns after it.
        if (control.kind != ControlKind::Edit || !(control.style & CS_UPPERCASE))
            continue;
        HWND edit = dialog.Control(control.id);
        // WM_CHAR is sent straight to the edit, so the lower-case letters must be turned into
        // capitals by the control's own style.
        SendMessageW(edit, WM_CHAR, L'a', 1);
        SendMessageW(edit, WM_CHAR, L'f', 1);
        EXPECT_EQ(dialog.Text(control.id), "AF");
        return;
    }
    // Reached only if the template has no upper-case edit at all.
    FAIL() << "no upper-case edit in the Command Menu template";
}

TEST(AboutBox, ShowsTheProgramsIcon) {
    Win32Dialog about(kAboutTemplate, DialogFrame::Popup, {});
    ASSERT_TRUE(about.Create(nullptr));
    // Takes the first child in z-order, which therefore has to be the icon control.
    HWND icon = GetWindow(about.Handle(), GW_CHILD);
    EXPECT_TRUE(GetWindowLongW(icon, GWL_STYLE) & SS_ICON);
    // A zero result from STM_GETICON would mean the static has the icon style but no icon loaded.
    EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0);
}

// Japanese captions in a dialog whose face has no Japanese glyphs (the
// register editor's "MS Sans Serif"): each such control gets a face that has
// them, at the dialog font's height; the others keep the dialog's font, and
// so the dialog-unit layout.
HFONT FontOf(HWND hwnd) {
    // A null result means the control draws with the system font.
    return reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
}

std::wstring WindowText(HWND hwnd) {
    // Text longer than 255 characters is cut off.
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// Line breaks have no glyph.
int MissingGlyphs(HFONT font, std::wstring text) {
    // The text is taken by value, so stripping CR and LF does not touch the caller's string.
    std::erase_if(text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(text.size());
    // With GGI_MARK_NONEXISTING_GLYPHS, each character the font cannot draw comes back as 0xFFFF,
    // and that value is what gets counted.
    GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    // The old font goes back into the screen DC before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(std::count(glyphs.begin(), glyphs.end(), WORD{0xFFFF}));
}

LONG FontHeight(HFONT font) {
    LOGFONTW log{};
    GetObjectW(font, sizeof log, &log);
    // The LOGFONT height is compared as is, so two fonts match only if their heights were given
    // the same way.
    return log.lfHeight;
}

bool IsAscii(const std::wstring& text) {
    // Any character from 0x80 up counts as not plain text, so the kana and kanji captions fail
    // this test.
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
}

TEST(JapaneseCaptions, EveryCaptionHasItsGlyphsAndOnlyJapaneseOnesLeaveTheDialogFont) {
    Win32Dialog dialog(kCommandMenuTemplate, DialogFrame::Popup, {});
    ASSERT_TRUE(dialog.Create(nullptr));
    HFONT dialogFont = FontOf(dialog.Handle());
    int japanese = 0;
    // Walks the real child windows, not the template, so every caption actually shown is checked.
    for (HWND c = GetWindow(dialog.Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const std::wstring text = WindowText(c);
        if (text.empty())
            continue;
        SCOPED_TRACE(dialog.Text(GetDlgCtrlID(c)));
        // Every caption, whatever its script, must draw fully in the font it has now.
        EXPECT_EQ(MissingGlyphs(FontOf(c), text), 0);
        if (IsAscii(text)) {
            EXPECT_EQ(FontOf(c), dialogFont);
            continue;
        }
        ++japanese;
        // The dialog's face lacks them here, or this proves nothing.
        EXPECT_GT(MissingGlyphs(dialogFont, text), 0);
        EXPECT_NE(FontOf(c), dialogFont);
        // The replacement face keeps the dialog font's height, so text sizes stay consistent
        // across the dialog.
        EXPECT_EQ(FontHeight(FontOf(c)), FontHeight(dialogFont));
    }
    // Its group boxes, labels and "all data" buttons, in half-width kana and kanji.
    const auto inTemplate = std::count_if(
        kCommandMenuTemplate.controls.begin(), kCommandMenuTemplate.controls.end(),
        [](const ControlTemplate& c) { return !IsAscii(Widen(c.text ? c.text : "")); });
    EXPECT_GT(japanese, 0);
    // Every non-ASCII caption in the template must have been found on a live control and given its
    // own font, no more and no fewer.
    EXPECT_EQ(japanese, inTemplate);
}

TEST(JapaneseCaptions, TextSetLaterGetsItsFontAndGivesItBackAndFontsGoWithTheDialog) {
    Win32Dialog dialog(kSelectCommTemplate, DialogFrame::Popup, {});
    ASSERT_TRUE(dialog.Create(nullptr));
    HWND path = dialog.Control(sc::IDC_DLL_PATH);
    HFONT dialogFont = FontOf(dialog.Handle());

    // Japanese text set after creation must also get a face with the needed glyphs.
    dialog.SetText(sc::IDC_DLL_PATH, "C:\\カメラ\\clser.dll");
    HFONT own = FontOf(path);
    EXPECT_NE(own, dialogFont);
    EXPECT_EQ(MissingGlyphs(own, WindowText(path)), 0);
    dialog.SetText(sc::IDC_DLL_PATH, "C:\\camera\\clser.dll");
    EXPECT_EQ(FontOf(path), dialogFont);
    // GetObjectType returns 0 for a handle that no longer names a GDI object, so this checks that
    // the font was freed when ASCII text restored the dialog font.
    EXPECT_EQ(GetObjectType(own), 0u) << "the font given back is not deleted";

    dialog.SetText(sc::IDC_DLL_PATH, "C:\\カメラ\\clser.dll");
    dialog.SetText(sc::IDC_OPEN, "開く");
    // Two control fonts are captured here, and each must be freed by Destroy.
    const HFONT fonts[] = {FontOf(path), FontOf(dialog.Control(sc::IDC_OPEN))};
    dialog.Destroy();
    for (HFONT font : fonts)
        EXPECT_EQ(GetObjectType(font), 0u) << "a control's font outlives its dialog";
}

// A message box's text in the system's message font, or, when that lacks
// some of its glyphs, in a face that has them, with the room it needs.
struct BoxSeen {
    // Starts false and is set once the box and its label are found, so a box that never appeared
    // fails the test.
    bool found = false;
    // -1 marks that nothing was measured.
    int missingGlyphs = -1;
    bool textFits = false;
    bool buttonsBelowText = false;
    int buttonOffCentre = -1; // the one button's middle from the box's, in pixels
    // systemFont holds the label's font only when that font's face is the system message font, and
    // stays null otherwise.
    HFONT font = nullptr, systemFont = nullptr;
};
// Global because a timer procedure gets no context pointer.
BoxSeen g_boxSeen;

void CALLBACK InspectMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
    // The timer keeps firing until the message box exists. It is found by the standard dialog
    // class name and the caption "glyphs" the test gives it.
    HWND box = FindWindowW(L"#32770", L"glyphs");
    if (!box)
        return;
    // The timer is stopped only after the box is found, so the box is inspected just once.
    KillTimer(nullptr, timer);
    BoxSeen& seen = g_boxSeen;
    // The control with id 0xFFFF is taken as the box's text label.
    HWND label = GetDlgItem(box, 0xFFFF);
    seen.found = label != nullptr;
    const std::wstring text = WindowText(label);
    seen.font = FontOf(label);
    seen.missingGlyphs = MissingGlyphs(seen.font, text);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font{};
    GetObjectW(seen.font, sizeof font, &font);
    // Face names are compared without regard to case; a match means the box kept the system
    // message font.
    seen.systemFont =
        _wcsicmp(font.lfFaceName, metrics.lfMessageFont.lfFaceName) == 0 ? seen.font : nullptr;
    RECT room{}, need{};
    GetClientRect(label, &room);
    // need gets the label's width and a zero height, so DT_CALCRECT with DT_WORDBREAK works out
    // the wrapped height the text needs at that width.
    need.right = room.right;
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, seen.font);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    seen.textFits = need.right <= room.right && need.bottom <= room.bottom;
    RECT labelRect{}, buttonRect{}, boxClient{};
    GetWindowRect(label, &labelRect);
    GetWindowRect(GetDlgItem(box, IDOK), &buttonRect);
    GetClientRect(box, &boxClient);
    // The box's client rectangle is mapped to screen coordinates so it can be compared with the
    // two window rectangles.
    MapWindowPoints(box, nullptr, reinterpret_cast<POINT*>(&boxClient), 2);
    seen.buttonsBelowText =
        buttonRect.top >= labelRect.bottom && buttonRect.bottom <= boxClient.bottom;
    seen.buttonOffCentre =
        std::abs((buttonRect.left + buttonRect.right) - (boxClient.left + boxClient.right)) / 2;
    // Posting IDOK closes the box, so ShowMessageBox returns IDOK once the measuring is done.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

struct BoxCase {
    const char* name;
    const char* text;
    bool systemFont;
};

class MessageBoxText : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxText, ShowsEveryGlyphWithRoomForTheText) {
    // Cleared for each case, since the global outlives the test.
    g_boxSeen = {};
    // A thread timer with no window, so its id is chosen by the system; the callback kills it
    // using the id it receives. It fires while the message box's modal loop runs.
    SetTimer(nullptr, 0, 50, InspectMessageBox);
    EXPECT_EQ(ShowMessageBox(nullptr, GetParam().text, "glyphs", MB_OK | MB_ICONEXCLAMATION), IDOK);
    const BoxSeen& seen = g_boxSeen;
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.missingGlyphs, 0);
    EXPECT_TRUE(seen.textFits);
    EXPECT_TRUE(seen.buttonsBelowText);
    EXPECT_LE(seen.buttonOffCentre, 5); // the system's own layout is a few pixels off
    EXPECT_EQ(seen.systemFont != nullptr, GetParam().systemFont);
    // When a replacement face was used, that font must be gone once the box has closed.
    if (!GetParam().systemFont) {
        EXPECT_EQ(GetObjectType(seen.font), 0u) << "the box's font outlives it";
    }
}

// Plain text keeps the system font, while Japanese text needs another face. The long third case
// must wrap over several lines and still fit above the button.
INSTANTIATE_TEST_SUITE_P(
    Texts, MessageBoxText,
    ::testing::Values(
        BoxCase{"Plain", "The camera did not answer.", true},
        BoxCase{"Japanese", "アドレスの入力が不正です。", false},
        BoxCase{"JapaneseOnLines",
                "データの入力が不正です。\nアドレスの入力が不正です。アドレスの入力が不正です。"
                "アドレスの入力が不正です。アドレスの入力が不正です。アドレスの入力が不正です。",
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own windows open in the middle of the window that owns them,
// as message boxes do.
class OwnedPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        // The work area is the screen minus taskbars. Every position here is measured from it, so
        // the test does not depend on the desktop layout.
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // A visible owner, 600 by 420, set in from the work area's top-left corner.
        owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                work.left + 40, work.top + 60, 600, 420, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(owner, nullptr);
        Pump();
    }
    void TearDown() override { DestroyWindow(owner); }

    static POINT Centre(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        // Integer halves, which is why the checks allow 1 pixel of difference.
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void ExpectCentredOnOwner(HWND window) {
        const POINT got = Centre(window), want = Centre(owner);
        EXPECT_NEAR(got.x, want.x, 1);
        EXPECT_NEAR(got.y, want.y, 1);
    }
    void MoveOwner(int x, int y) {
        SetWindowPos(owner, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    RECT work{};
    HWND owner = nullptr;
};

TEST_F(OwnedPlacement, AboutProgressManualCommandAndCommandMenuOpenCentredOnTheOwner) {
    // Each is created already owned, then shown and pumped before its centre is compared with the
    // owner's.
    for (const DialogTemplate* t :
         {&kAboutTemplate, &kProgressTemplate, &kManualCmdTemplate, &kCommandMenuTemplate}) {
        SCOPED_TRACE(t->id);
        Win32Dialog dialog(*t, DialogFrame::Popup, {});
        ASSERT_TRUE(dialog.Create(owner));
        ShowWindow(dialog.Handle(), SW_SHOW);
        Pump();
        ExpectCentredOnOwner(dialog.Handle());
    }
}

TEST_F(OwnedPlacement, AModalDialogIsCentredWhileItRuns) {
    Win32Dialog* self = nullptr;
    POINT seen{}, want{};
    DialogHandlers h;
    // The measurement has to happen inside the modal loop, so init starts a timer and the tick
    // measures, then ends the dialog.
    h.init = [&] { self->SetTimer(1, 50); };
    h.timer = [&](unsigned) {
        seen = Centre(self->Handle());
        want = Centre(owner);
        self->EndModal(IDOK);
    };
    Win32Dialog about(kAboutTemplate, DialogFrame::Popup, h);
    self = &about;
    // The owner is moved first, so it sits away from its starting place and a dialog placed for
    // the old position would fail.
    MoveOwner(work.left + 300, work.top + 200);
    ASSERT_EQ(about.RunModal(owner), IDOK);
    EXPECT_NEAR(seen.x, want.x, 1);
    EXPECT_NEAR(seen.y, want.y, 1);
}

TEST_F(OwnedPlacement, ShownAgainItFollowsTheOwnerUntilTheUserMovesIt) {
    Win32Dialog dialog(kCommandMenuTemplate, DialogFrame::Popup, {});
    ASSERT_TRUE(dialog.Create(owner));
    ShowWindow(dialog.Handle(), SW_SHOW);
    // Hiding and then showing again after the owner moves must recentre the dialog on the owner's
    // new place.
    ShowWindow(dialog.Handle(), SW_HIDE);
    MoveOwner(work.left + 200, work.top + 100);
    ShowWindow(dialog.Handle(), SW_SHOW);
    Pump();
    ExpectCentredOnOwner(dialog.Handle());

    // A move of the user's (the system's move loop) is kept.
    SendMessageW(dialog.Handle(), WM_ENTERSIZEMOVE, 0, 0);
    SetWindowPos(dialog.Handle(), nullptr, work.left, work.top, 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(dialog.Handle(), WM_EXITSIZEMOVE, 0, 0);
    ShowWindow(dialog.Handle(), SW_HIDE);
    ShowWindow(dialog.Handle(), SW_SHOW);
    RECT r{};
    GetWindowRect(dialog.Handle(), &r);
    EXPECT_EQ(r.left, work.left);
    EXPECT_EQ(r.top, work.top);
}

TEST_F(OwnedPlacement, StaysInTheWorkAreaAndWithoutAnOwnerIsInItsMiddle) {
    // An owner mostly off the bottom right corner.
    MoveOwner(work.right - 100, work.bottom - 50);
    Win32Dialog cornered(kCommandMenuTemplate, DialogFrame::Popup, {});
    ASSERT_TRUE(cornered.Create(owner));
    ShowWindow(cornered.Handle(), SW_SHOW);
    RECT r{};
    GetWindowRect(cornered.Handle(), &r);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
    EXPECT_GE(r.left, work.left);
    EXPECT_GE(r.top, work.top);

    Win32Dialog alone(kProgressTemplate, DialogFrame::Popup, {});
    // With no owner, the dialog's centre must be the work area's centre.
    ASSERT_TRUE(alone.Create(nullptr));
    ShowWindow(alone.Handle(), SW_SHOW);
    const POINT got = Centre(alone.Handle());
    EXPECT_NEAR(got.x, (work.left + work.right) / 2, 1);
    EXPECT_NEAR(got.y, (work.top + work.bottom) / 2, 1);
}

// The dialog keyboard comes from the dialog manager in the modal loop.
struct KeyCase {
    const char* name;
    int focus;
    WPARAM key;
    int expectedCommand;
};

class SelectCommKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SelectCommKeys, AKeyInTheModalDialogBecomesItsCommand) {
    const KeyCase& c = GetParam();
    int command = 0;
    Win32Dialog* self = nullptr;
    DialogHandlers h;
    h.init = [&] {
        // A port is checked first so that the keys act on a dialog with a selection.
        self->SetChecked(sc::IDC_COM1, true);
        self->SetFocus(c.focus);
        HWND target = self->Control(c.focus);
        PostMessageW(target, WM_KEYDOWN, c.key, 0);
        // The key-up lParam sets the previous-state and transition bits, as a real release does.
        PostMessageW(target, WM_KEYUP, c.key, 0xC0000000);
        // If no command arrives within three seconds, the dialog ends with -1 and command stays 0,
        // so the case fails instead of hanging.
        self->SetTimer(1, 3000); // the key went nowhere
    };
    h.timer = [&](unsigned) { self->EndModal(-1); };
    h.command = [&](int id, int code) {
        // Only the first command that is a click, IDOK or IDCANCEL is kept; other notifications
        // are ignored.
        if (!command && (code == BN_CLICKED || id == IDOK || id == IDCANCEL))
            command = id;
        if (command)
            self->EndModal(0);
    };
    Win32Dialog dialog(kSelectCommTemplate, DialogFrame::Popup, h);
    self = &dialog;
    dialog.RunModal(nullptr);
    EXPECT_EQ(command, c.expectedCommand);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SelectCommKeys,
    ::testing::Values(
        KeyCase{"EnterOnARadioIsOk", sc::IDC_COM1, VK_RETURN, IDOK},
        KeyCase{"EscIsCancel", sc::IDC_DLL_PATH, VK_ESCAPE, IDCANCEL},
        KeyCase{"SpaceOnAButtonClicksIt", sc::IDC_CANCEL, VK_SPACE, sc::IDC_CANCEL},
        KeyCase{"DownArrowMovesToTheNextRadio", sc::IDC_COM1, VK_DOWN, sc::IDC_COM1 + 1},
        KeyCase{"UpArrowGoesRoundThePushLikeGroup", sc::IDC_COM1, VK_UP, sc::IDC_OTHER_FACTORY}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectCommClose, TheCloseBoxIsCancel) {
    int command = 0;
    Win32Dialog* self = nullptr;
    DialogHandlers h;
    h.init = [&] {
        // Posted during init, so the close arrives inside the modal loop just as a click on the
        // close box would.
        PostMessageW(self->Handle(), WM_CLOSE, 0, 0);
        self->SetTimer(1, 3000);
    };
    h.timer = [&](unsigned) { self->EndModal(-1); };
    h.command = [&](int id, int) {
        command = id;
        // Ending with the command's id makes RunModal return IDCANCEL, which shows the close
        // became that command.
        self->EndModal(id);
    };
    Win32Dialog dialog(kSelectCommTemplate, DialogFrame::Popup, h);
    self = &dialog;
    EXPECT_EQ(dialog.RunModal(nullptr), IDCANCEL);
    EXPECT_EQ(command, IDCANCEL);
}

// The control panel, a form inside the main window.
class PanelDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // A visible 800 by 800 frame gives the panel, a child form, a parent that is on screen.
        frame = CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                                800, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(rec.dialog.Create(frame));
        ShowWindow(rec.dialog.Handle(), SW_SHOW);
        Pump();
    }
    void TearDown() override {
        rec.dialog.Destroy();
        DestroyWindow(frame);
    }
    HWND frame = nullptr;
    RecordedDialog rec{kPanelTemplate, DialogFrame::Child};
    Win32Dialog& dlg = rec.dialog;
};

TEST_F(PanelDialog, IsAChildFormWithTheStandardControlsOfEachKind) {
    EXPECT_EQ(GetParent(dlg.Handle()), frame);
    EXPECT_TRUE(GetWindowLongW(dlg.Handle(), GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(ClassName(dlg.Control(pn::IDC_H_START_BAR)), L"ScrollBar");
    EXPECT_EQ(GetWindowLongW(dlg.Control(pn::IDC_V_START_BAR), GWL_STYLE) & SBS_VERT, SBS_VERT);
    EXPECT_EQ(ClassName(dlg.Control(pn::IDC_SERIAL_SPIN)), UPDOWN_CLASSW);
    EXPECT_EQ(ClassName(dlg.Control(pn::IDC_BLACK_TEXT)), L"Static");
    EXPECT_TRUE(GetWindowLongW(dlg.Control(pn::IDC_BLACK_TEXT), GWL_STYLE) & SS_SUNKEN);
    EXPECT_EQ(GetWindowLongW(dlg.Control(pn::IDC_SCAN_AREA_BOX), GWL_STYLE) & BS_TYPEMASK,
              BS_GROUPBOX);
    // Hidden in the template: the adjust-gain row.
    EXPECT_FALSE(IsWindowVisible(dlg.Control(pn::IDC_ADJUST_GAIN_BAR)));
    // A plain radio group ends at the label after it.
    EXPECT_EQ(dlg.RadioGroup(pn::IDC_SCAN_ON).size(), 4u);
}

// Each scroll code reaches the owner with the position the user asked for,
// and the thumb stays where the owner last put it.
struct ScrollCase {
    const char* name;
    UINT message;
    int id;
    int code;
    int thumb;
    int expectedPosition;
};

class PanelScroll : public PanelDialog, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(PanelScroll, TheCodeAndRequestedPositionReachTheOwnerAndTheThumbStays) {
    const ScrollCase& c = GetParam();
    // Each case starts from a range of 0 to 1000 with the thumb at 300.
    dlg.SetScrollRange(c.id, 0, 1000);
    dlg.SetScrollPos(c.id, 300);
    // The scroll code goes in the low word and the thumb in the high word, with the bar's handle
    // as lParam, as a real scroll bar sends it.
    SendMessageW(dlg.Handle(), c.message, MAKEWPARAM(c.code, c.thumb),
                 reinterpret_cast<LPARAM>(dlg.Control(c.id)));
    // The thumb codes report the thumb value they carried, and every other code reports the
    // current position of 300. Either way, the thumb is not moved.
    EXPECT_EQ(rec.scrolls, (std::vector<Event>{{c.id, c.code, c.expectedPosition}}));
    EXPECT_EQ(dlg.ScrollPos(c.id), 300);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PanelScroll,
    ::testing::Values(
        ScrollCase{"LineLeft", WM_HSCROLL, pn::IDC_BLACK_BAR, SB_LINELEFT, 0, 300},
        ScrollCase{"LineRight", WM_HSCROLL, pn::IDC_BLACK_BAR, SB_LINERIGHT, 0, 300},
        ScrollCase{"PageLeft", WM_HSCROLL, pn::IDC_H_START_BAR, SB_PAGELEFT, 0, 300},
        ScrollCase{"PageRight", WM_HSCROLL, pn::IDC_H_START_BAR, SB_PAGERIGHT, 0, 300},
        ScrollCase{"ThumbTrack", WM_HSCROLL, pn::IDC_VARIABLE_BAR, SB_THUMBTRACK, 777, 777},
        ScrollCase{"ThumbPosition", WM_HSCROLL, pn::IDC_VARIABLE_BAR, SB_THUMBPOSITION, 5, 5},
        ScrollCase{"Left", WM_HSCROLL, pn::IDC_DIGITAL_GAIN_BAR, SB_LEFT, 0, 300},
        ScrollCase{"Right", WM_HSCROLL, pn::IDC_DIGITAL_GAIN_BAR, SB_RIGHT, 0, 300},
        ScrollCase{"EndScroll", WM_HSCROLL, pn::IDC_BLACK_BAR, SB_ENDSCROLL, 0, 300},
        ScrollCase{"VLineDown", WM_VSCROLL, pn::IDC_V_START_BAR, SB_LINEDOWN, 0, 300},
        ScrollCase{"VPageUp", WM_VSCROLL, pn::IDC_V_WIDTH_BAR, SB_PAGEUP, 0, 300},
        ScrollCase{"VThumbTrack", WM_VSCROLL, pn::IDC_V_WIDTH_BAR, SB_THUMBTRACK, 12, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelDialog, AClickOnAScrollBarArrowIsReportedAndLeavesTheThumbToTheOwner) {
    HWND bar = dlg.Control(pn::IDC_BLACK_BAR);
    dlg.SetScrollRange(pn::IDC_BLACK_BAR, 0, 100);
    dlg.SetScrollPos(pn::IDC_BLACK_BAR, 50);
    RECT r;
    GetClientRect(bar, &r);
    // Two pixels in from the right edge at half the height is inside the right arrow.
    const LPARAM rightArrow = MAKELPARAM(r.right - 2, r.bottom / 2);
    // The bar tracks the mouse in a loop of its own until the button is up.
    PostMessageW(bar, WM_LBUTTONUP, 0, rightArrow);
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, rightArrow);
    Pump();
    ASSERT_FALSE(rec.scrolls.empty());
    // The first event is one line to the right, reported at the current position of 50.
    EXPECT_EQ(rec.scrolls.front(), (Event{pn::IDC_BLACK_BAR, SB_LINERIGHT, 50}));
    EXPECT_EQ(dlg.ScrollPos(pn::IDC_BLACK_BAR), 50);
}

// Tab reaches every scroll bar, and a focused bar turns keys, through the
// dialog manager, into its own scroll codes: arrows a line, Page Up and Page
// Down a page, Home and End the ends (which the panel's rule ignores).
TEST_F(PanelDialog, TabReachesEachScrollBarAndItsKeysAreScrollCodes) {
    for (int id :
         {pn::IDC_V_START_BAR, pn::IDC_V_WIDTH_BAR, pn::IDC_H_START_BAR, pn::IDC_H_WIDTH_BAR,
          pn::IDC_VARIABLE_BAR, pn::IDC_DIGITAL_GAIN_BAR, pn::IDC_BLACK_BAR}) {
        HWND bar = dlg.Control(id);
        // Walks the tab order from its first item, giving up after 200 steps or when the walk
        // comes back round to the start.
        HWND item = GetNextDlgTabItem(dlg.Handle(), nullptr, FALSE);
        const HWND first = item;
        bool reached = false;
        for (int step = 0; step < 200 && item && !reached; ++step) {
            reached = item == bar;
            item = GetNextDlgTabItem(dlg.Handle(), item, FALSE);
            if (item == first)
                break;
        }
        EXPECT_TRUE(reached) << id;
    }

    HWND bar = dlg.Control(pn::IDC_BLACK_BAR);
    dlg.SetScrollRange(pn::IDC_BLACK_BAR, 0, 255);
    dlg.SetScrollPos(pn::IDC_BLACK_BAR, 128);
    // The frame goes to the foreground and the bar gets focus so that the posted keys are handled
    // as keyboard input to the bar.
    SetForegroundWindow(frame);
    SetFocus(bar);
    const struct {
        WPARAM key;
        int code;
    } keys[] = {{VK_RIGHT, SB_LINERIGHT}, {VK_LEFT, SB_LINELEFT}, {VK_NEXT, SB_PAGERIGHT},
                {VK_PRIOR, SB_PAGELEFT},  {VK_HOME, SB_LEFT},     {VK_END, SB_RIGHT}};
    for (const auto& k : keys) {
        rec.scrolls.clear();
        PostMessageW(bar, WM_KEYDOWN, k.key, 1);
        PostMessageW(bar, WM_KEYUP, k.key, 0xC0000001);
        // Pumping lets PreTranslate run the dialog manager on each key, which turns it into a
        // scroll code.
        Pump();
        ASSERT_FALSE(rec.scrolls.empty()) << k.key;
        // Every key must report the current position of 128 and leave the thumb there.
        EXPECT_EQ(rec.scrolls.front(), (Event{pn::IDC_BLACK_BAR, k.code, 128})) << k.key;
        EXPECT_EQ(dlg.ScrollPos(pn::IDC_BLACK_BAR), 128);
    }
}

TEST_F(PanelDialog, TheUpDownAsksItsOwnerBeforeItChanges) {
    HWND spin = dlg.Control(pn::IDC_SERIAL_SPIN);
    SendMessageW(spin, UDM_SETRANGE32, 0, 100);
    SendMessageW(spin, UDM_SETPOS32, 0, 10);
    RECT r;
    GetClientRect(spin, &r);
    auto clickUpper = [&] {
        // Clicking the middle column one pixel from the top hits the upper arrow.
        SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, 1));
        SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, 1));
        Pump();
    };
    clickUpper();
    ASSERT_EQ(rec.upDowns.size(), 1u);
    // The first click reports a delta of 1 from position 10, and because it is not refused the
    // spin moves to 11.
    EXPECT_EQ(rec.upDowns[0], (Event{pn::IDC_SERIAL_SPIN, 1, 10}));
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 11);

    rec.refuseUpDown = true;
    clickUpper();
    EXPECT_EQ(rec.upDowns.size(), 2u);
    // The refused click is still reported, but the position stays at 11.
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 11);
}

TEST_F(PanelDialog, ATimerTicksIntoTheOwner) {
    dlg.SetTimer(7, 10);
    const DWORD until = GetTickCount() + 2000;
    while (rec.timers.empty() && GetTickCount() < until) {
        // Sleeps until input arrives or 50 ms pass, then pumps, for at most two seconds.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    // The timer is killed before the asserts, so it cannot keep ticking after a failure.
    dlg.KillTimer(7);
    ASSERT_FALSE(rec.timers.empty());
    EXPECT_EQ(rec.timers.front(), 7u);
}

} // namespace
