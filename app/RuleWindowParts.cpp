/*
 * Builds the WindowParts factories the rest of the program calls to make the control panel and the
 * engineering tools. Each part is a lambda taking the shell, so nothing is built until it is
 * called: the view is made and attached to the main frame, Manual Command runs modally on each
 * call, the command menu is a modeless window, and the communication log's menu answers two
 * command ids.
 */
#include "RuleWindowParts.h"

#include "CommLogMenu.h"
#include "CommandMenuDlg.h"
#include "ManualCmdDlg.h"
#include "StringIds.h"
#include "ToolIds.h"
#include "ZRQ40View.h"

namespace zr {
namespace {

constexpr int kInterfacePopup = 1;
constexpr int kHelpPopup = 2;

// The dialog is created and shown in the constructor, so the window is already visible when the
// factory returns it.
class CommandMenuWindow : public IToolWindow {
public:
    CommandMenuWindow(ui::IShell& shell, std::function<bool()> checkChannel)
        : m_dialog(shell, std::move(checkChannel)) {
        m_dialog.Create();
        m_dialog.ShowWindow(true);
    }
    bool IsWindowVisible() const override { return m_dialog.IsWindowVisible(); }
    void Activate() override { m_dialog.Activate(); }

private:
    CCommandMenuDlg m_dialog;
};

} // namespace

WindowParts RuleWindowParts() {
    WindowParts parts;
    parts.createView = [](IPanelDocument& document,
                          ui::IShell& shell) -> std::unique_ptr<IDocumentView> {
        auto view = std::make_unique<CZRQ40View>(document, shell);
        // OnCreate attaches the view to the shell's main frame before it is handed back.
        view->OnCreate(*shell.MainFrame());
        return view;
    };
    parts.runManualCommand = [](ui::IShell& shell, std::function<bool()> checkChannel) {
        // A fresh dialog on each call, running until closed; nothing of it outlives the call.
        CManualCmdDlg(shell, std::move(checkChannel)).DoModal();
    };
    parts.createCommandMenu =
        [](ui::IShell& shell, std::function<bool()> checkChannel) -> std::unique_ptr<IToolWindow> {
        return std::make_unique<CommandMenuWindow>(shell, std::move(checkChannel));
    };
    parts.addCommunicationLog = [](ui::IShell& shell, CommandDispatcher& commands,
                                   bool developerMode) {
        // Shared, so both command handlers keep the same menu alive after this lambda returns.
        auto menu = std::make_shared<tools::CommLogMenu>(shell, *shell.MainFrame(), kHelpPopup,
                                                         kInterfacePopup, developerMode);
        for (int id : {ids::ID_COMM_LOG, ids::ID_HELP_COMM_LOG})
            commands.Add(id, [menu, id] { menu->OnCommand(id); });
    };
    return parts;
}

} // namespace zr
