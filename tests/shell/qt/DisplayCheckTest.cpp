// What the desktop program says before Qt starts when it has no display.
#include <gtest/gtest.h>

#include <map>

#include "DisplayCheck.h"

namespace {

struct Case {
    const char* what;
    std::map<std::string, std::string> variables;
    std::vector<std::string> arguments;
    std::string expected; // "" when Qt may start
};

// Appended to every refusal, after the reason.
const std::string kAdvice =
    ": the desktop program needs a graphical session; use zrctl (man zrctl)\n";

TEST(DisplayCheck, SaysWhyTheWindowCannotOpen) {
    // -display in the arguments wins over DISPLAY, xcb refuses even when WAYLAND_DISPLAY is set,
    // and offscreen, by variable or by -platform, needs no display.
    const Case cases[] = {
        {"nothing set", {}, {}, "zr-vt300dlc: no display" + kAdvice},
        {"empty variables count as unset",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}},
         {},
         "zr-vt300dlc: no display" + kAdvice},
        {"X server answers", {{"DISPLAY", ":0"}}, {}, ""},
        {"X server gone",
         {{"DISPLAY", ":4711"}},
         {},
         "zr-vt300dlc: cannot open display :4711" + kAdvice},
        {"xcb named, no DISPLAY",
         {{"QT_QPA_PLATFORM", "xcb"}},
         {},
         "zr-vt300dlc: no display" + kAdvice},
        {"xcb named, X server gone",
         {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4711"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         {},
         "zr-vt300dlc: cannot open display :4711" + kAdvice},
        {"Wayland session", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, ""},
        {"offscreen by variable", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, ""},
        {"offscreen by argument", {}, {"zr-vt300dlc", "-platform", "offscreen"}, ""},
        {"-display goes before DISPLAY",
         {{"DISPLAY", ":0"}},
         {"zr-vt300dlc", "-display", ":4711"},
         "zr-vt300dlc: cannot open display :4711" + kAdvice},
    };
    for (const Case& c : cases) {
        // Variables come from the case's map, and a missing one reads as an empty string, which
        // counts as unset. Only :0 opens, so :4711 stands for an X server that is gone.
        const zr::qt::DisplayEnvironment environment{
            [&c](const char* name) {
                auto it = c.variables.find(name);
                return it == c.variables.end() ? std::string() : it->second;
            },
            [](const std::string& name) { return name == ":0"; }};
        // Streaming c.what names the failing case.
        EXPECT_EQ(zr::qt::MissingDisplayMessage(c.arguments, environment), c.expected) << c.what;
    }
}

} // namespace
