/*
 * Lists, as named cases, the behaviours every ILogWindow must show. Each case drives the window's
 * line methods and then checks Text and LineCount together. A test program runs each case on its
 * own fresh window and reports any non-empty result.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "uikit/LogWindow.h"

// The cases every communication-log window passes (the fake, the Qt layer,
// the Win32 layer). Each case gets a fresh, empty window and returns "" when
// it holds, else what went wrong.
namespace zr::ui::contract {

struct LogWindowCase {
    const char* name;
    std::function<std::string(ILogWindow&)> run;
};

inline std::vector<LogWindowCase> LogWindowContractCases() {
    // Compares the joined text and the line count together, and reports both the actual and the
    // expected values when either differs.
    auto expectText = [](ILogWindow& w, const std::string& text, int lines) -> std::string {
        if (w.Text() == text && w.LineCount() == lines)
            return {};
        return "text \"" + w.Text() + "\" in " + std::to_string(w.LineCount()) +
               " lines, expected \"" + text + "\" in " + std::to_string(lines);
    };
    return {
        {"an empty window has no lines",
         [expectText](ILogWindow& w) { return expectText(w, "", 0); }},
        {"lines are appended in order, UTF-8 kept",
         [expectText](ILogWindow& w) {
             w.AppendLine("12:00:00.000 > 05");
             // The non-ASCII bytes must come back unchanged in Text.
             w.AppendLine("12:00:00.010 < 06 \xef\xbd\xb6");
             return expectText(w, "12:00:00.000 > 05\n12:00:00.010 < 06 \xef\xbd\xb6\n", 2);
         }},
        {"the last line grows in place",
         [expectText](ILogWindow& w) {
             w.AppendLine("a");
             w.AppendLine("b");
             w.ReplaceLastLine("b c");
             return expectText(w, "a\nb c\n", 2);
         }},
        {"replacing in an empty window appends",
         [expectText](ILogWindow& w) {
             w.ReplaceLastLine("first");
             return expectText(w, "first\n", 1);
         }},
        {"the oldest lines go first, never more than there are",
         [expectText](ILogWindow& w) {
             for (const char* line : {"1", "2", "3"})
                 w.AppendLine(line);
             // Removes 2 of 3 lines, then asks for 5 when only 1 is left: the window must stop at
             // empty rather than fail.
             w.RemoveFirstLines(2);
             std::string e = expectText(w, "3\n", 1);
             w.RemoveFirstLines(5);
             // Only the first failure is reported; the second check runs only after the first has
             // passed.
             return e.empty() ? expectText(w, "", 0) : e;
         }},
        {"clear empties the window",
         [expectText](ILogWindow& w) {
             w.AppendLine("x");
             // Appending after Clear shows the window is still usable and counts lines from zero
             // again.
             w.Clear();
             w.AppendLine("y");
             return expectText(w, "y\n", 1);
         }},
    };
}

} // namespace zr::ui::contract
