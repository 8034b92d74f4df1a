#pragma once

#include <functional>
#include <memory>

#include "CommandDispatcher.h"
#include "PanelDocument.h"
#include "uikit/Shell.h"

namespace zr {

// A window the document opens and keeps: the modeless register editor.
class IToolWindow {
public:
    virtual ~IToolWindow() = default;
    virtual bool IsWindowVisible() const = 0;
    // Brings it to the front with the keyboard focus.
    virtual void Activate() = 0;
};

// The windows whose rules live in panel/ and tools/, as the application and
// the document build them. Filled once where the program is put together.
struct WindowParts {
    // The control panel, as the form view of the shell's main frame.
    std::function<std::unique_ptr<IDocumentView>(IPanelDocument&, ui::IShell&)> createView;
    // Manual Command, modal: returns when it has closed. Each exchange it
    // starts runs the channel check first (false: nothing may be sent).
    std::function<void(ui::IShell&, std::function<bool()> checkChannel)> runManualCommand;
    // The register editor, built, opened and shown; each exchange as above.
    std::function<std::unique_ptr<IToolWindow>(ui::IShell&, std::function<bool()> checkChannel)>
        createCommandMenu;
    // "Communication Log": recording from now on, its item in the Help menu
    // (and in the developer mode's Interface menu) with its command among the
    // frame's. The flag is the developer mode.
    std::function<void(ui::IShell&, CommandDispatcher&, bool)> addCommunicationLog;
};

} // namespace zr
