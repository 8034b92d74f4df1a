/*
 * Runs the shared seam contract and the shared log-window contract against the fake window
 * implementation, as one parameterised test per table entry. Each case returns an empty string
 * when it holds, and otherwise a description that is printed with its name. FakeRig adapts the
 * fake to the contract's rig: each simulated user action becomes the matching fake call. Three
 * more tests cover behaviour only the fake promises: a blocked shell dropping clicks and keys, one
 * dialog being let through the block, and a modal dialog with no script ending as cancelled.
 */
#include <gtest/gtest.h>

#include "uikit/contract/LogWindowContract.h"
#include "uikit/contract/SeamContract.h"
#include "uikit/fake/FakeShell.h"

namespace {

using namespace zr::ui;
using namespace zr::ui::contract;

class FakeRig : public ContractRig {
public:
    // The members are built in declaration order, so the shell and the event recorder exist before
    // the dialog that takes references to them.
    FakeRig() : m_dialog(m_shell, kContractDialog, DialogRole::Modeless, m_events) {
        m_dialog.ShowWindow(true);
    }

    IDialog& Dialog() override { return m_dialog; }
    EventRecorder& Events() override { return m_events; }
    void UserClick(int id) override { m_dialog.Click(id); }
    void UserScroll(int id, zr::ScrollCode code, int position) override {
        m_dialog.Scroll(id, code, position);
    }
    void UserType(int id, const std::string& text) override { m_dialog.Type(id, text); }
    void UserUpDown(int id, int delta) override { m_dialog.UpDown(id, delta); }
    void UserSelectRow(int id, int row) override { m_dialog.SelectRow(id, row); }
    // Nothing waits for real time: the fake fires the timer directly.
    void WaitForTimer(int timerId) override { m_dialog.Tick(timerId); }

private:
    fake::FakeShell m_shell;
    EventRecorder m_events;
    fake::FakeDialog m_dialog;
};

class SeamContractOnFake : public testing::TestWithParam<std::size_t> {};

TEST_P(SeamContractOnFake, Holds) {
    // The Range below yields indexes 0 to size-1, so at() always finds its case.
    const ContractCase c = SeamContractCases().at(GetParam());
    FakeRig rig;
    EXPECT_EQ(c.run(rig), "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SeamContractOnFake,
                         testing::Range<std::size_t>(0, SeamContractCases().size()));

class LogWindowContractOnFake : public testing::TestWithParam<std::size_t> {};

TEST_P(LogWindowContractOnFake, Holds) {
    // The log-window cases need an events sink but record no clicks, so both handlers do nothing.
    struct NoEvents : ILogWindowEvents {
        void OnClearClicked() override {}
        void OnSaveClicked() override {}
    } events;
    const LogWindowCase c = LogWindowContractCases().at(GetParam());
    fake::FakeLogWindow window(events);
    EXPECT_EQ(c.run(window), "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LogWindowContractOnFake,
                         testing::Range<std::size_t>(0, LogWindowContractCases().size()));

// The fake's own promises beyond the table: what a blocked program and a
// modal dialog without a script do.
TEST(FakeShell, BlockedInputDropsTheUsersActions) {
    fake::FakeShell shell;
    EventRecorder events;
    fake::FakeDialog dialog(shell, kContractDialog, DialogRole::Modeless, events);
    dialog.ShowWindow(true);
    {
        // While the block is in scope, the click and the Escape return false and record nothing.
        // After the block ends, the click goes through, which leaves exactly one event.
        ScopedInputBlock block(shell);
        EXPECT_FALSE(dialog.Click(kPush));
        EXPECT_FALSE(dialog.PressEscape());
    }
    EXPECT_TRUE(dialog.Click(kPush));
    EXPECT_EQ(events.events.size(), 1u);
}

// A progress window's Cancel still works while a transfer blocks the rest.
TEST(FakeShell, BlockedInputLetsOneDialogThrough) {
    fake::FakeShell shell;
    EventRecorder progressEvents, otherEvents;
    auto progress = shell.CreateDialog(kContractDialog, DialogRole::Modeless, progressEvents);
    fake::FakeDialog other(shell, kContractDialog, DialogRole::Modeless, otherEvents);
    progress->ShowWindow(true);
    other.ShowWindow(true);
    auto& window = static_cast<fake::FakeDialog&>(*progress);
    // Exempts only this dialog from the block. The other dialog's actions are still dropped.
    shell.LetInputThrough(progress.get());
    {
        ScopedInputBlock block(shell);
        EXPECT_TRUE(window.Click(kPush));
        EXPECT_TRUE(window.PressEscape());
        EXPECT_FALSE(other.Click(kPush));
        EXPECT_FALSE(other.PressEscape());
    }
    EXPECT_EQ(progressEvents.events.size(), 2u);
    EXPECT_TRUE(otherEvents.events.empty());
    // Destroying the exempted dialog ends its exemption, so a dialog made later is blocked like
    // any other.
    progress.reset(); // a dialog that goes is let through no more
    fake::FakeDialog later(shell, kContractDialog, DialogRole::Modeless, otherEvents);
    later.ShowWindow(true);
    ScopedInputBlock block(shell);
    EXPECT_FALSE(later.Click(kPush));
}

TEST(FakeShell, ModalDialogWithoutScriptIsCancelledByEscape) {
    // Ender ends the dialog with the id of whatever command arrives. With no script, the fake
    // presses Escape, so RunModal returns kIdCancel and ModalRuns lists the dialog's id once.
    struct Ender : IDialogEvents {
        IDialog* dialog = nullptr;
        void OnCommand(int id, Notify) override { dialog->EndDialog(id); }
    } ender;
    fake::FakeShell shell;
    auto dialog = shell.CreateDialog(kContractDialog, DialogRole::Modal, ender);
    ender.dialog = dialog.get();
    EXPECT_EQ(dialog->RunModal(), kIdCancel);
    EXPECT_EQ(shell.ModalRuns(), std::vector<int>{kContractDialog.id});
}

} // namespace
