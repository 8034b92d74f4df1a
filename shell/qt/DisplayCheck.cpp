#include "DisplayCheck.h"

#include <dlfcn.h>

#include <cstdlib>
#include <optional>

namespace zr::qt {
namespace {
constexpr const char* kAdvice =
    ": the desktop program needs a graphical session; use zrctl (man zrctl)";

bool NamesPlatform(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "-platform" || argument == "--platform" ||
            argument.rfind("-platform=", 0) == 0 || argument.rfind("--platform=", 0) == 0)
            return true;
    }
    return false;
}

// Qt's own -display NAME, which goes before DISPLAY.
std::optional<std::string> DisplayArgument(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-display" || arguments[i] == "--display")
            return arguments[i + 1];
    }
    return std::nullopt;
}

// libxcb is what Qt's X11 platform opens the display with; it is loaded here
// only to ask, so that the program does not link against it.
bool CanOpenX11Display(const std::string& name) {
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return true; // let Qt say what is missing
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool opened = true;
    if (connect && hasError && disconnect) {
        void* connection = connect(name.c_str(), nullptr);
        opened = hasError(connection) == 0;
        disconnect(connection);
    }
    dlclose(xcb);
    return opened;
}
} // namespace

std::string MissingDisplayMessage(const std::vector<std::string>& arguments,
                                  const DisplayEnvironment& environment) {
    const std::string platform = environment.variable("QT_QPA_PLATFORM");
    if (NamesPlatform(arguments) || (!platform.empty() && platform.rfind("xcb", 0) != 0))
        return {};
    const std::string x11 = DisplayArgument(arguments).value_or(environment.variable("DISPLAY"));
    // Qt goes to a Wayland compositor when one is named and no platform is.
    if (platform.empty() && !environment.variable("WAYLAND_DISPLAY").empty())
        return {};
    if (x11.empty())
        return std::string("zr-vt300dlc: no display") + kAdvice + "\n";
    if (!environment.canOpenX11(x11))
        return "zr-vt300dlc: cannot open display " + x11 + kAdvice + "\n";
    return {};
}

DisplayEnvironment ProcessDisplayEnvironment() {
    return {[](const char* name) {
                const char* value = std::getenv(name);
                return std::string(value ? value : "");
            },
            CanOpenX11Display};
}

} // namespace zr::qt
