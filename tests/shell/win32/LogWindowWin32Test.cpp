// The communication log's window on Win32: the log-window contract, with the
// window hidden (as it mostly is while the camera talks) and shown, and the
// edit showing exactly the window's lines once it is shown.
#include <gtest/gtest.h>

#include "Win32LogWindow.h"

#include "uikit/contract/LogWindowContract.h"

namespace {

using namespace zr;
using namespace zr::ui::contract;

class NoEvents : public ui::ILogWindowEvents {
public:
    void OnClearClicked() override {}
    void OnSaveClicked() override {}
};

struct Visibility {
    const char* name;
    bool shownFirst; // shown before the case runs, else only after it
};

class LogWindowOnWin32 : public testing::TestWithParam<std::tuple<std::size_t, Visibility>> {};

TEST_P(LogWindowOnWin32, HoldsAndTheEditShowsTheLines) {
    const auto& [index, visibility] = GetParam();
    const LogWindowCase c = LogWindowContractCases().at(index);
    SCOPED_TRACE(std::string(c.name) + ", " + visibility.name);
    NoEvents events;
    win32::Win32LogWindow window(events, nullptr);
    if (visibility.shownFirst)
        window.ShowWindow(true);
    EXPECT_EQ(c.run(window), "");
    window.ShowWindow(true);
    EXPECT_EQ(window.ShownText(), window.Text());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogWindowOnWin32,
    testing::Combine(testing::Range<std::size_t>(0, LogWindowContractCases().size()),
                     testing::Values(Visibility{"shown", true}, Visibility{"hidden", false})));

// A log that runs over its length while shown: lines added, the last one
// growing, the oldest going, each change made in place.
TEST(LogWindowOnWin32Long, KeepsTheEditInStepThroughManyChanges) {
    NoEvents events;
    win32::Win32LogWindow window(events, nullptr);
    window.ShowWindow(true);
    for (int i = 0; i < 120; ++i) {
        window.AppendLine("line " + std::to_string(i));
        if (i % 3 == 0)
            window.ReplaceLastLine("line " + std::to_string(i) + " 06");
        if (window.LineCount() > 40)
            window.RemoveFirstLines(window.LineCount() - 40);
    }
    ASSERT_EQ(window.LineCount(), 40);
    EXPECT_EQ(window.ShownText(), window.Text());
    EXPECT_EQ(window.Text().substr(0, 8), "line 80\n");
    // Hidden, it falls behind; shown again, it catches up.
    window.ShowWindow(false);
    window.AppendLine("while hidden");
    window.ShowWindow(true);
    EXPECT_EQ(window.ShownText(), window.Text());
}

} // namespace
