// What every toolkit does the same (uikit/common), played on the recording
// fake: the radio groups of a template, the dialog keyboard and the
// recent-file items of the File menu.
#include <gtest/gtest.h>

#include "MainMenu.h"
#include "uikit/common/RadioGroups.h"
#include "uikit/contract/SeamContract.h"
#include "uikit/fake/FakeShell.h"

namespace {

using namespace zr;
using namespace zr::ui;
using contract::EventRecorder;
using contract::RecordedEvent;
using K = ControlKind;

enum Id : int {
    kBox = 100,
    kFlipOff,
    kFlipH,
    kFlipV,
    kFlipHV,
    kBaud1,
    kBaud2,
    kLabel,
    kAfterLabel1,
    kAfterLabel2,
    kEdit,
    kBar,
    kApply,
    kDefault,
    kLonely,
    kMissing = 999,
};

// A push-like group of four, a plain group of two, a group started by a label
// rather than by CS_GROUP, the usual tab stops, and a radio right after a push
// button.
constexpr ControlTemplate kControls[] = {
    {kBox, K::GroupBox, "FLIP", 0, 0, 80, 40, CS_NONE},
    {kFlipOff, K::RadioButton, "OFF", 4, 10, 20, 12, CS_GROUP | CS_PUSHLIKE},
    {kFlipH, K::RadioButton, "H", 24, 10, 20, 12, CS_PUSHLIKE},
    {kFlipV, K::RadioButton, "V", 4, 24, 20, 12, CS_PUSHLIKE},
    {kFlipHV, K::RadioButton, "HV", 24, 24, 20, 12, CS_PUSHLIKE},
    {kBaud1, K::RadioButton, "9600", 4, 44, 30, 10, CS_GROUP},
    {kBaud2, K::RadioButton, "115200", 40, 44, 30, 10, CS_NONE},
    {kLabel, K::Label, "Digits", 4, 58, 30, 8, CS_NONE},
    {kAfterLabel1, K::RadioButton, "7", 4, 68, 20, 10, CS_NONE},
    {kAfterLabel2, K::RadioButton, "8", 30, 68, 20, 10, CS_NONE},
    {kEdit, K::Edit, "", 4, 80, 60, 12, CS_NONE},
    {kBar, K::HScrollBar, "", 4, 96, 60, 10, CS_NONE},
    {kApply, K::PushButton, "Apply", 4, 110, 40, 14, CS_NONE},
    {kDefault, K::PushButton, "OK", 50, 110, 40, 14, CS_DEFAULT},
    {kLonely, K::RadioButton, "Alone", 4, 128, 40, 10, CS_NONE},
};
constexpr DialogTemplate kDialog{500, "Keys", 120, 140, 8, kControls};

TEST(RadioGroups, RunFromOneGroupStartToTheNext) {
    const RadioGroups groups(kDialog);
    const std::vector<std::vector<int>> expected = {{kFlipOff, kFlipH, kFlipV, kFlipHV},
                                                    {kBaud1, kBaud2},
                                                    {kAfterLabel1, kAfterLabel2},
                                                    {kLonely}};
    EXPECT_EQ(groups.Groups(), expected);
    const std::span<const int> flip = groups.GroupOf(kFlipV);
    EXPECT_EQ(std::vector<int>(flip.begin(), flip.end()), expected[0]);
    EXPECT_TRUE(groups.GroupOf(kApply).empty());
    EXPECT_TRUE(groups.GroupOf(kMissing).empty());
}

class Keyboard : public testing::Test {
protected:
    Keyboard() : dialog(shell, kDialog, DialogRole::Modeless, events) { dialog.ShowWindow(true); }

    RecordedEvent Clicked(int id) const {
        return {RecordedEvent::Command, id, static_cast<int>(Notify::Clicked), 0};
    }

    fake::FakeShell shell;
    EventRecorder events;
    fake::FakeDialog dialog;
};

// Down and Right go on, Up and Left back, round the group, past the radios
// that cannot be used; the radio reached is checked and reports as a click.
TEST_F(Keyboard, ArrowsMoveTheCheckRoundTheGroup) {
    dialog.Enable(kFlipV, false);
    const struct {
        DialogKey key;
        int reached;
    } steps[] = {
        {DialogKey::Down, kFlipH},  {DialogKey::Right, kFlipHV}, {DialogKey::Down, kFlipOff},
        {DialogKey::Up, kFlipHV},   {DialogKey::Left, kFlipH},   {DialogKey::Left, kFlipOff},
        {DialogKey::Right, kFlipH},
    };
    ASSERT_TRUE(dialog.Click(kFlipOff));
    events.events.clear();
    std::vector<RecordedEvent> expected;
    for (const auto& step : steps) {
        EXPECT_TRUE(dialog.PressKey(step.key));
        EXPECT_EQ(dialog.CheckedRadio(kFlipOff), step.reached);
        EXPECT_EQ(dialog.FocusedControl(), step.reached);
        expected.push_back(Clicked(step.reached));
    }
    EXPECT_EQ(events.events, expected);
    EXPECT_FALSE(dialog.IsChecked(kBaud1)); // no other group touched

    dialog.Show(kFlipHV, false);
    dialog.Show(kFlipOff, false);
    events.events.clear();
    EXPECT_TRUE(dialog.PressKey(DialogKey::Down)); // H is the group's only usable radio
    EXPECT_EQ(dialog.CheckedRadio(kFlipOff), kFlipH);
    EXPECT_TRUE(events.events.empty());
}

// A group that a label starts is a group like any other.
TEST_F(Keyboard, AnArrowOnAFocusedUncheckedRadioChecksTheNext) {
    dialog.SetFocus(kAfterLabel1);
    EXPECT_TRUE(dialog.PressKey(DialogKey::Up));
    EXPECT_EQ(dialog.CheckedRadio(kAfterLabel1), kAfterLabel2);
    EXPECT_EQ(events.events, std::vector<RecordedEvent>{Clicked(kAfterLabel2)});
}

// On a push button the arrows do nothing; in an edit or on a bar they are
// the control's own, and so is a key with nothing focused.
TEST_F(Keyboard, ArrowsOutsideARadioGroup) {
    const struct {
        int focus;
        bool dialogs;
    } cases[] = {{kApply, true}, {kEdit, false}, {kBar, false}, {kNoControl, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        fake::FakeDialog fresh(shell, kDialog, DialogRole::Modeless, events);
        fresh.ShowWindow(true);
        fresh.SetFocus(c.focus);
        for (DialogKey key : {DialogKey::Up, DialogKey::Down, DialogKey::Left, DialogKey::Right})
            EXPECT_EQ(fresh.PressKey(key), c.dialogs);
        EXPECT_EQ(fresh.FocusedControl(), c.focus);
    }
    EXPECT_TRUE(events.events.empty());
}

TEST_F(Keyboard, EnterPressesTheFocusedButtonElseTheDefaultElseOk) {
    const struct {
        const char* name;
        int focus;
        bool defaultUsable;
        int reported;
    } cases[] = {
        {"focused push button", kApply, true, kApply},
        {"edit focused", kEdit, true, kDefault},
        {"push-like radio is no push button", kFlipH, true, kDefault},
        {"default disabled", kEdit, false, kIdOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventRecorder recorder;
        fake::FakeDialog fresh(shell, kDialog, DialogRole::Modeless, recorder);
        fresh.ShowWindow(true);
        fresh.Enable(kDefault, c.defaultUsable);
        fresh.SetFocus(c.focus);
        EXPECT_TRUE(fresh.PressKey(DialogKey::Enter));
        EXPECT_TRUE(fresh.PressKey(DialogKey::Escape));
        EXPECT_EQ(recorder.events,
                  (std::vector<RecordedEvent>{Clicked(c.reported), Clicked(kIdCancel)}));
        EXPECT_TRUE(fresh.IsWindowVisible());
    }
}

// Tab stops in template order: one radio of each group (the checked one,
// else the first), edits, bars and push buttons, while usable; round again.
TEST_F(Keyboard, TabWalksTheTabStops) {
    dialog.Check(kFlipV, true);
    dialog.Enable(kBaud1, false); // the group's stop when nothing is checked
    dialog.Show(kApply, false);
    const std::vector<int> forward = {kFlipV,   kAfterLabel1, kEdit,  kBar,
                                      kDefault, kLonely,      kFlipV, kAfterLabel1};
    std::vector<int> seen;
    for (std::size_t i = 0; i < forward.size(); ++i) {
        EXPECT_TRUE(dialog.PressKey(DialogKey::Tab));
        seen.push_back(dialog.FocusedControl());
    }
    EXPECT_EQ(seen, forward);
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        dialog.PressKey(DialogKey::BackTab);
        seen.push_back(dialog.FocusedControl());
    }
    EXPECT_EQ(seen, (std::vector<int>{kFlipV, kLonely, kDefault}));
    EXPECT_TRUE(events.events.empty());
}

TEST_F(Keyboard, NoKeyReachesAHiddenOrBlockedDialog) {
    dialog.SetFocus(kApply);
    {
        ScopedInputBlock block(shell);
        EXPECT_FALSE(dialog.PressKey(DialogKey::Enter));
    }
    dialog.ShowWindow(false);
    EXPECT_FALSE(dialog.PressKey(DialogKey::Escape));
    EXPECT_TRUE(events.events.empty());
}

// The recent files stand where the grayed item stood, before the separator
// above Exit; '&' in a path is written "&&", so it is shown and marks nothing.
TEST(RecentFileMenu, ItemsTakeThePlaceOfTheGrayedItem) {
    struct NoFrameEvents : IFrameEvents {
        void OnCommand(int) override {}
    } frameEvents;
    fake::FakeShell shell;
    auto frame = shell.CreateFrame(frameEvents);
    auto texts = [&] {
        std::vector<std::string> file;
        for (const MenuItemState& item : frame->MenuItems(0))
            file.push_back(item.text);
        return file;
    };
    const std::vector<std::string> head = {"&Open...\tCtrl+O", "&Save\tCtrl+S", "Save &As...", ""};
    auto withRecent = [&](std::vector<std::string> recent) {
        std::vector<std::string> file = head;
        file.insert(file.end(), recent.begin(), recent.end());
        file.insert(file.end(), {"", "E&xit"});
        return file;
    };

    frame->SetRecentFiles({"/home/cam/R&D.zr", "/home/cam/a&&b.zr"});
    EXPECT_EQ(texts(), withRecent({"&1 /home/cam/R&&D.zr", "&2 /home/cam/a&&&&b.zr"}));
    EXPECT_EQ(frame->MenuItems(0)[5],
              (MenuItemState{ids::ID_FILE_MRU_FIRST + 1, "&2 /home/cam/a&&&&b.zr", true, false}));

    frame->SetRecentFiles({"/1.zr", "/2.zr", "/3.zr", "/4.zr", "/5.zr"});
    EXPECT_EQ(texts(), withRecent({"&1 /1.zr", "&2 /2.zr", "&3 /3.zr", "&4 /4.zr"}));

    frame->SetRecentFiles({});
    EXPECT_EQ(texts(), withRecent({"Recent File"}));
    EXPECT_EQ(frame->MenuItems(0)[4],
              (MenuItemState{ids::ID_FILE_MRU_FIRST, "Recent File", false, false}));
}

} // namespace
