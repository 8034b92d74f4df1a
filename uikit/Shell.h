#pragma once

#include <memory>
#include <string>

#include "uikit/Dialog.h"
#include "uikit/EventLoop.h"
#include "uikit/FilePrompt.h"
#include "uikit/Frame.h"
#include "uikit/LogWindow.h"
#include "uikit/MessageBox.h"
#include "uikit/SettingsStore.h"

// Everything the window rules ask of a toolkit, in one object that each
// shell (shell/qt, shell/win32) builds in its main and hands to the rules.
namespace zr::ui {

class IShell : public IMessageBoxes, public IFilePrompt, public IEventLoop {
public:
    // The one main frame; events go to `events`, which outlives it.
    virtual std::unique_ptr<IFrame> CreateFrame(IFrameEvents& events) = 0;
    // The frame created last, or null before there is one (message boxes
    // and modal dialogs are owned by it when it exists).
    virtual IFrame* MainFrame() const = 0;

    // A modal or modeless dialog from a template, owned by the main frame
    // when there is one (it then ends with it); hidden until shown (modeless)
    // or run (modal). Not for DialogRole::FormView: that is the frame's.
    virtual std::unique_ptr<IDialog> CreateDialog(const DialogTemplate& dialog, DialogRole role,
                                                  IDialogEvents& events) = 0;

    virtual std::unique_ptr<ILogWindow> CreateLogWindow(ILogWindowEvents& events) = 0;

    virtual ISettingsStore& Settings() = 0;

    // The path this program was started as (argv[0] / the module file name),
    // UTF-8: the developer gate reads its base name.
    virtual std::string ProgramPath() const = 0;

    // The toolkit the windows are drawn with and its version, for the About
    // box ("Qt 6.4.2").
    virtual std::string ToolkitVersion() const = 0;
};

} // namespace zr::ui
