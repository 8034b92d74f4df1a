/*
 * Defines one test dialog, a recorder for the events it reports, a rig interface through which
 * each toolkit plays the user's input, and the ordered list of cases run against them. A case
 * drives the dialog through IDialog for the rule's side and through ContractRig for the user's
 * side. It then compares the dialog's state and the recorded events, using the detail helpers to
 * build expected events and print mismatches. The cases compare whole event lists, so a rig must
 * start each case with an empty recorder.
 */
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "uikit/Dialog.h"

// One table of cases that every implementation of the dialog seam must pass:
// the recording fake, the Qt layer and the Win32 layer. Each test program
// builds kContractDialog in its toolkit, wraps it in a ContractRig that also
// plays the user's part (a real click, a real scroll message), and runs every
// case; a case returns "" when it holds, else what went wrong. No test
// framework here, so GoogleTest and Qt Test can both run the table.
namespace zr::ui::contract {

// Ids of the contract dialog. kProgress comes after kList in the template although its value is
// lower; kMissing lets cases check that each call ignores an id with no control.
enum Id : int {
    kPortA = 1001, // push-like radio group A: kPortA..kPortC
    kPortB,
    kPortC,
    kBaud1 = 1011, // plain radio group B
    kBaud2,
    kPush = 1020,
    kEdit = 1021,
    kLabel = 1022,
    kValue = 1023,
    kHBar = 1030,
    kVBar = 1031,
    kSpin = 1032,
    kFrame = 1040,
    kBox = 1041,
    kDisabledPush = 1042,
    kHiddenLabel = 1043,
    kList = 1050,
    kProgress = 1044,
    kMissing = 4242, // in no template
};

// Template order matters: kBox is not a radio, so kPortA..kPortC form one group, and kBaud1's
// CS_GROUP starts a second. Tab walks the controls in this same order.
inline constexpr ControlTemplate kContractControls[] = {
    {kBox, ControlKind::GroupBox, "Box", 2, 2, 150, 60, CS_NONE},
    {kPortA, ControlKind::RadioButton, "A", 6, 12, 30, 12, CS_GROUP | CS_PUSHLIKE},
    {kPortB, ControlKind::RadioButton, "B", 40, 12, 30, 12, CS_PUSHLIKE},
    {kPortC, ControlKind::RadioButton, "C", 74, 12, 30, 12, CS_PUSHLIKE},
    {kBaud1, ControlKind::RadioButton, "9600", 6, 30, 40, 10, CS_GROUP},
    {kBaud2, ControlKind::RadioButton, "115200", 50, 30, 40, 10, CS_NONE},
    {kPush, ControlKind::PushButton, "Push", 6, 70, 40, 14, CS_NONE},
    {kEdit, ControlKind::Edit, "", 50, 70, 60, 12, CS_NONE},
    {kLabel, ControlKind::Label, "Label", 6, 90, 40, 8, CS_NONE},
    {kValue, ControlKind::ValueText, "0", 50, 90, 40, 10, CS_RIGHT},
    {kHBar, ControlKind::HScrollBar, "", 6, 104, 100, 10, CS_NONE},
    {kVBar, ControlKind::VScrollBar, "", 160, 10, 10, 80, CS_NONE},
    {kSpin, ControlKind::UpDown, "", 112, 70, 10, 12, CS_NONE},
    {kFrame, ControlKind::BlackFrame, "", 120, 100, 40, 30, CS_NONE},
    {kDisabledPush, ControlKind::PushButton, "Off", 6, 120, 40, 14, CS_DISABLED},
    {kHiddenLabel, ControlKind::Label, "Hidden", 50, 120, 40, 8, CS_HIDDEN},
    {kList, ControlKind::ListBox, "", 6, 138, 100, 40, CS_NONE},
    {kProgress, ControlKind::ProgressBar, "", 6, 182, 100, 8, CS_NONE},
};

// The dialog every rig builds; its control list is kContractControls.
inline constexpr DialogTemplate kContractDialog{999, "Seam contract",  180, 196,
                                                8,   kContractControls};

// What the dialog told its owner.
struct RecordedEvent {
    // The enumerator values appear in EventsText's output: Command 0, Scroll 1, UpDown 2, Timer 3.
    enum Kind { Command, Scroll, UpDown, Timer } kind;
    int id;
    // Stored as an int so that events of every kind compare with one operator== and print as plain
    // numbers.
    int detail; // Notify, ScrollCode or delta as int; 0 for a timer
    int position;
    bool operator==(const RecordedEvent&) const = default;
};

class EventRecorder : public IDialogEvents {
public:
    // Each callback appends in arrival order and nothing is filtered, so any extra event a toolkit
    // sends shows up in comparisons.
    void OnCommand(int id, Notify notify) override {
        // A command has no position, so 0 is stored.
        events.push_back({RecordedEvent::Command, id, static_cast<int>(notify), 0});
    }
    void OnScroll(int id, ScrollCode code, int position) override {
        events.push_back({RecordedEvent::Scroll, id, static_cast<int>(code), position});
    }
    void OnUpDown(int id, int delta) override {
        events.push_back({RecordedEvent::UpDown, id, delta, 0});
    }
    void OnTimer(int timerId) override { events.push_back({RecordedEvent::Timer, timerId, 0, 0}); }

    // Public so that cases can read and trim it, as the scroll cases do with EndScroll.
    std::vector<RecordedEvent> events;
};

// One toolkit's dialog built from kContractDialog, its events going to
// Events(), with the user's actions played through the toolkit's own input
// path (a click on the widget, BM_CLICK, WM_HSCROLL).
class ContractRig {
public:
    virtual ~ContractRig() = default;

    virtual IDialog& Dialog() = 0;
    virtual EventRecorder& Events() = 0;

    // Must go through the toolkit's own input path, so that a disabled control drops the click
    // just as it would a real one.
    virtual void UserClick(int id) = 0;
    // `position` is the thumb's position for the thumb codes, ignored otherwise.
    virtual void UserScroll(int id, ScrollCode code, int position) = 0;
    // Replaces the edit's whole text as typing would.
    virtual void UserType(int id, const std::string& text) = 0;
    // The delta is expected back unchanged in OnUpDown.
    virtual void UserUpDown(int id, int delta) = 0;
    // A click on one row of a list box.
    virtual void UserSelectRow(int id, int row) = 0;
    // Lets the toolkit run until `timerId` has ticked at least once (or a
    // generous time has passed).
    virtual void WaitForTimer(int timerId) = 0;
};

struct ContractCase {
    const char* name;
    std::function<std::string(ContractRig&)> run;
};

namespace detail {

// Empty on success and `what` on failure, so checks chain with if (e.empty()).
inline std::string Expect(bool ok, const std::string& what) {
    return ok ? std::string() : what;
}

inline std::string EventsText(const std::vector<RecordedEvent>& events) {
    std::string s;
    for (const RecordedEvent& e : events) {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "[" + std::string.
        s += '[';
        // Four numbers, each followed by a space; the last space is then replaced by ']'. A tick
        // of timer 7 prints as [3 7 0 0].
        for (int value : {static_cast<int>(e.kind), e.id, e.detail, e.position}) {
            s += std::to_string(value);
            s += ' ';
        }
        s.back() = ']';
    }
    // An empty list prints as "none", so a message never ends with a blank.
    return s.empty() ? "none" : s;
}

inline std::string ExpectEvents(ContractRig& rig, const std::vector<RecordedEvent>& expected) {
    // Both order and count must match: one extra or swapped event fails the check.
    if (rig.Events().events == expected)
        return {};
    return "events " + EventsText(rig.Events().events) + ", expected " + EventsText(expected);
}

inline RecordedEvent Click(int id) {
    return {RecordedEvent::Command, id, static_cast<int>(Notify::Clicked), 0};
}
inline RecordedEvent Scrolled(int id, ScrollCode code, int position) {
    return {RecordedEvent::Scroll, id, static_cast<int>(code), position};
}

} // namespace detail

// The cases, in the order they run. Each starts from a freshly built dialog.
inline std::vector<ContractCase> SeamContractCases() {
    using namespace detail;
    // Within a case the checks are chained: the first failed check's message is returned and later
    // checks are skipped, though later actions still run.
    return {
        {"template state: disabled and hidden styles, texts, nothing checked",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             std::string e =
                 Expect(!d.IsEnabled(kDisabledPush) && d.IsEnabled(kPush), "CS_DISABLED");
             if (e.empty())
                 e = Expect(!d.IsShown(kHiddenLabel) && d.IsShown(kLabel), "CS_HIDDEN");
             if (e.empty())
                 e = Expect(d.Text(kLabel) == "Label" && d.Text(kBox) == "Box", "template texts");
             // No radio starts checked, so CheckedRadio of a group member gives kNoControl.
             if (e.empty())
                 e = Expect(d.CheckedRadio(kPortB) == kNoControl, "a radio checked at start");
             return e;
         }},
        {"checking a radio unchecks the rest of its group only",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             d.Check(kBaud1, true);
             d.Check(kPortA, true);
             // These checks are made by code: C replaces A within group A, leaves kBaud1 in group
             // B alone, and reports nothing.
             d.Check(kPortC, true);
             std::string e =
                 Expect(!d.IsChecked(kPortA) && d.IsChecked(kPortC), "group A after checking C");
             if (e.empty())
                 e = Expect(d.CheckedRadio(kPortA) == kPortC, "CheckedRadio of group A");
             if (e.empty())
                 e = Expect(d.IsChecked(kBaud1), "group B touched by group A");
             // Check calls are the rule's own, so none of them may be reported.
             if (e.empty())
                 e = ExpectEvents(r, {});
             return e;
         }},
        {"unchecking the checked radio leaves its group with none checked",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             d.Check(kPortB, true);
             // Unchecking the only checked radio must not move the check to another radio of the
             // group.
             d.Check(kPortB, false);
             std::string e = Expect(d.CheckedRadio(kPortA) == kNoControl, "a radio still checked");
             if (e.empty())
                 e = ExpectEvents(r, {});
             return e;
         }},
        {"a user's click on a radio checks it and reports, also when checked already",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             d.Check(kPortA, true);
             r.UserClick(kPortB);
             // A second click on kPortB, which is already checked, still reports, so the rule
             // hears every click.
             r.UserClick(kPortB);
             r.UserClick(kBaud2);
             std::string e = Expect(d.CheckedRadio(kPortA) == kPortB,
                                    "clicked push-like radio not checked alone");
             if (e.empty())
                 e = Expect(d.IsChecked(kBaud2) && !d.IsChecked(kBaud1), "plain radio");
             if (e.empty())
                 e = ExpectEvents(r, {Click(kPortB), Click(kPortB), Click(kBaud2)});
             return e;
         }},
        {"a disabled control takes no click; enabling it again does",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             d.Enable(kPush, false);
             r.UserClick(kPush);
             // Neither click may report: kPush was disabled by a call, and kDisabledPush by
             // CS_DISABLED.
             r.UserClick(kDisabledPush);
             // Read before re-enabling; the effect of Enable(true) is checked only through the
             // later click.
             std::string e = Expect(!d.IsEnabled(kPush), "still enabled");
             d.Enable(kPush, true);
             // This click is the only one expected to report.
             r.UserClick(kPush);
             if (e.empty())
                 e = ExpectEvents(r, {Click(kPush)});
             return e;
         }},
        {"show and hide one control, whatever the window",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             d.Show(kLabel, false);
             d.Show(kHiddenLabel, true);
             // Show overrides the template's visibility in both directions, CS_HIDDEN included.
             return Expect(!d.IsShown(kLabel) && d.IsShown(kHiddenLabel), "shown flags");
         }},
        {"texts of every kind round-trip as UTF-8 without an event",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             const std::string kana = "\xef\xbd\xb6\xef\xbe\x92\xef\xbe\x97"; // half-width katakana
             for (int id : {kPush, kEdit, kLabel, kValue, kBox, kPortA})
                 d.SetText(id, kana + std::to_string(id));
             // Each kind gets the same non-ASCII prefix with its id appended, so a text swapped
             // between controls shows up. The loop returns at the first mismatch, naming the id
             // and the text that came back.
             for (int id : {kPush, kEdit, kLabel, kValue, kBox, kPortA})
                 if (d.Text(id) != kana + std::to_string(id))
                     return "text of " + std::to_string(id) + " reads back as \"" + d.Text(id) +
                            "\"";
             return ExpectEvents(r, {});
         }},
        {"typing in an edit reports Changed with the text in place",
         [](ContractRig& r) {
             r.UserType(kEdit, "0A1B");
             std::string e = Expect(r.Dialog().Text(kEdit) == "0A1B", "typed text");
             // Only the last event is checked: it must be Changed from kEdit, and earlier events
             // while typing are allowed.
             if (e.empty() &&
                 (r.Events().events.empty() || r.Events().events.back().id != kEdit ||
                  r.Events().events.back().detail != static_cast<int>(Notify::Changed)))
                 e = "no Changed event: " + EventsText(r.Events().events);
             return e;
         }},
        {"scroll position is clamped to the range and set silently",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             d.SetScrollRange(kHBar, 1, 255);
             // 300 lies above 255 and reads back as 255; -5 lies below 1 and reads back as 1.
             // Neither call may report a scroll.
             d.SetScrollPos(kHBar, 300);
             std::string e = Expect(d.ScrollPos(kHBar) == 255, "above the range");
             d.SetScrollPos(kHBar, -5);
             if (e.empty())
                 e = Expect(d.ScrollPos(kHBar) == 1, "below the range");
             if (e.empty())
                 e = Expect(d.GetScrollRange(kHBar) == ScrollRange{1, 255}, "range");
             // Setting the range or position by call must not report a scroll.
             if (e.empty())
                 e = ExpectEvents(r, {});
             return e;
         }},
        {"the rule owns the thumb: a user's scroll reports and moves nothing",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             for (int bar : {kHBar, kVBar}) {
                 d.SetScrollRange(bar, 0, 100);
                 d.SetScrollPos(bar, 40);
             }
             // Line and page codes carry the bar's current position, 40; the thumb code carries
             // the tracked 77.
             r.UserScroll(kHBar, ScrollCode::LineDown, 0);
             r.UserScroll(kHBar, ScrollCode::PageUp, 0);
             r.UserScroll(kVBar, ScrollCode::ThumbPosition, 77);
             // A user's scroll must leave both bars at 40, since only the rule moves the thumb.
             std::string e =
                 Expect(d.ScrollPos(kHBar) == 40 && d.ScrollPos(kVBar) == 40, "a bar moved itself");
             if (e.empty()) {
                 // Toolkits may add EndScroll after an action; only the reported codes count here.
                 std::vector<RecordedEvent> seen;
                 for (const RecordedEvent& ev : r.Events().events)
                     if (ev.detail != static_cast<int>(ScrollCode::EndScroll))
                         seen.push_back(ev);
                 // The trimmed list replaces the recorder's, so ExpectEvents sees only the
                 // reported codes.
                 r.Events().events = seen;
                 e = ExpectEvents(r, {Scrolled(kHBar, ScrollCode::LineDown, 40),
                                      Scrolled(kHBar, ScrollCode::PageUp, 40),
                                      Scrolled(kVBar, ScrollCode::ThumbPosition, 77)});
             }
             return e;
         }},
        {"ending a press reports nothing from inside the call; the bar then works as before",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             d.SetScrollRange(kHBar, 0, 100);
             d.SetScrollPos(kHBar, 40);
             // CancelTracking with no press going on, on the bars, the up-down, a button and a
             // missing id, must report nothing and must not fail.
             for (int id : {kHBar, kVBar, kSpin, kPush, kMissing})
                 d.CancelTracking(id);
             std::string e = ExpectEvents(r, {});
             if (!e.empty())
                 return "from CancelTracking: " + e;
             // After the cancel, the bar must still report a user's action with its unchanged
             // position.
             r.UserScroll(kHBar, ScrollCode::LineDown, 0);
             // The press's release may come before the new action, and an
             // EndScroll after it.
             std::vector<RecordedEvent> seen;
             for (const RecordedEvent& ev : r.Events().events)
                 if (ev.detail != static_cast<int>(ScrollCode::EndScroll))
                     seen.push_back(ev);
             r.Events().events = seen;
             e = ExpectEvents(r, {Scrolled(kHBar, ScrollCode::LineDown, 40)});
             if (e.empty())
                 e = Expect(d.ScrollPos(kHBar) == 40, "the bar moved");
             return e;
         }},
        {"a progress bar takes its range and a clamped position",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             d.SetScrollRange(kProgress, 0, 40);
             d.SetScrollPos(kProgress, 9);
             // 9 lies within 0..40, so it must read back unchanged.
             std::string e = Expect(d.ScrollPos(kProgress) == 9,
                                    "position " + std::to_string(d.ScrollPos(kProgress)));
             if (e.empty())
                 e = Expect(d.GetScrollRange(kProgress) == ScrollRange{0, 40}, "range");
             // 41 lies above 40 and reads back as 40.
             d.SetScrollPos(kProgress, 41);
             if (e.empty())
                 e = Expect(d.ScrollPos(kProgress) == 40, "above the range");
             // The new range 0..10 then brings -1 up to 0.
             d.SetScrollRange(kProgress, 0, 10);
             d.SetScrollPos(kProgress, -1);
             if (e.empty())
                 e = Expect(d.ScrollPos(kProgress) == 0, "below the range");
             if (e.empty())
                 e = ExpectEvents(r, {});
             return e;
         }},
        {"the up-down control asks and changes nothing",
         [](ContractRig& r) {
             // A range is set, but the up-down must only report deltas and keep no value of its
             // own.
             r.Dialog().SetScrollRange(kSpin, 0, 9);
             r.UserUpDown(kSpin, +1);
             r.UserUpDown(kSpin, -1);
             // The deltas keep their sign and order, and the position stays 0.
             return ExpectEvents(
                 r, {{RecordedEvent::UpDown, kSpin, +1, 0}, {RecordedEvent::UpDown, kSpin, -1, 0}});
         }},
        {"a list's rows and selection are set silently; a user's click on a row selects and "
         "reports it",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             // The rows include a long path and non-ASCII bytes, to check that both read back
             // unchanged.
             const std::vector<std::string> rows = {
                 "/dev/ttyS0", "/dev/serial/by-id/usb-\xef\xbd\xb6-if00", "/dev/ttyUSB0"};
             d.SetListItems(kList, rows);
             std::string e = Expect(d.ListItems(kList) == rows, "rows do not read back");
             // -1 means no row is selected.
             if (e.empty())
                 e = Expect(d.ListSelection(kList) == -1, "a row selected after SetListItems");
             d.SetListSelection(kList, 2);
             if (e.empty())
                 e = Expect(d.ListSelection(kList) == 2, "SetListSelection");
             if (e.empty())
                 e = ExpectEvents(r, {});
             if (!e.empty())
                 return e;
             // The user's click on row 1 must select it and report Notify::Selected for the list.
             r.UserSelectRow(kList, 1);
             e = Expect(d.ListSelection(kList) == 1, "the clicked row is not selected");
             if (e.empty())
                 e = ExpectEvents(
                     r, {{RecordedEvent::Command, kList, static_cast<int>(Notify::Selected), 0}});
             // Replacing the rows must drop the selection back to -1.
             d.SetListItems(kList, {"only"});
             if (e.empty())
                 e = Expect(d.ListSelection(kList) == -1, "new rows keep a selection");
             // A missing list reads as having no selection.
             if (e.empty())
                 e = Expect(d.ListSelection(kMissing) == -1, "a missing list has a selection");
             return e;
         }},
        {"an id the template lacks is ignored",
         [](ContractRig& r) {
             IDialog& d = r.Dialog();
             // Setters on an id outside the template change nothing, and the getters then give
             // empty answers: false, "", 0 and kNoControl.
             d.Check(kMissing, true);
             d.SetText(kMissing, "x");
             d.Enable(kMissing, true);
             d.SetScrollPos(kMissing, 3);
             return Expect(!d.IsChecked(kMissing) && d.Text(kMissing).empty() &&
                               !d.IsEnabled(kMissing) && d.ScrollPos(kMissing) == 0 &&
                               d.CheckedRadio(kMissing) == kNoControl,
                           "a missing id answered");
         }},
        {"focus goes to the control asked for",
         [](ContractRig& r) {
             r.Dialog().SetFocus(kEdit);
             return Expect(r.Dialog().FocusedControl() == kEdit,
                           "focused " + std::to_string(r.Dialog().FocusedControl()));
         }},
        {"a timer ticks to its owner",
         [](ContractRig& r) {
             // Starts timer 7 with interval 10; if SetTimer fails, the case ends at once.
             if (!r.Dialog().SetTimer(7, 10))
                 return std::string("SetTimer failed");
             r.WaitForTimer(7);
             // Only the first recorded event is checked, because several ticks may arrive while
             // waiting.
             r.Dialog().KillTimer(7);
             const auto& ev = r.Events().events;
             return Expect(!ev.empty() &&
                               ev.front() == RecordedEvent{RecordedEvent::Timer, 7, 0, 0},
                           "no tick: " + EventsText(ev));
         }},
    };
}

} // namespace zr::ui::contract
