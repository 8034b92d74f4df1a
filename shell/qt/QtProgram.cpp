#include "QtProgram.h"

#include <QMenu>
#include <QPointer>

#include "CommLogMenu.h"
#include "CommPort.h"
#include "CommandMenuDlg.h"
#include "ManualCmdDlg.h"
#include "QtFrame.h"
#include "QtShell.h"
#include "SimulatedCameraProcess.h"
#include "StringIds.h"
#include "StringTable.h"
#include "ZRQ40App.h"
#include "ZRQ40View.h"

namespace zr::qt {
namespace {

// The panel widget belongs to the frame; this only passes the document's
// refreshes on while the widget lives.
class PanelViewOnQt : public IDocumentView {
public:
    explicit PanelViewOnQt(CZRQ40View* view) : m_view(view) {}
    void OnInitialUpdate() override {
        if (m_view)
            m_view->OnInitialUpdate();
    }
    void OnUpdate() override {
        if (m_view)
            m_view->OnUpdate();
    }
    CZRQ40View* View() const { return m_view.data(); }

private:
    QPointer<CZRQ40View> m_view;
};

class CommandMenuOnQt : public IToolWindow {
public:
    explicit CommandMenuOnQt(QWidget* parent) : m_dialog(new CCommandMenuDlg(parent)) {
        m_dialog->Create();
        m_dialog->show();
    }
    ~CommandMenuOnQt() override { delete m_dialog.data(); }
    bool IsWindowVisible() const override { return m_dialog && m_dialog->isVisible(); }
    void Activate() override {
        if (!m_dialog)
            return;
        m_dialog->raise();
        m_dialog->activateWindow();
    }

private:
    QPointer<CCommandMenuDlg> m_dialog;
};

}  // namespace

WindowParts QtWindowParts(QtShell& shell) {
    WindowParts parts;
    parts.createView = [&shell](IPanelDocument& document, ui::IShell&) -> std::unique_ptr<IDocumentView> {
        QtFrame* frame = shell.Frame();
        auto* view = new CZRQ40View(document, frame);
        frame->setCentralWidget(view);
        return std::make_unique<PanelViewOnQt>(view);
    };
    parts.runManualCommand = [](ui::IShell&) {
        CManualCmdDlg dialog;
        dialog.exec();
    };
    parts.createCommandMenu = [&shell](ui::IShell&) -> std::unique_ptr<IToolWindow> {
        return std::make_unique<CommandMenuOnQt>(shell.Frame());
    };
    parts.addCommunicationLog = [&shell](ui::IShell&) {
        QtFrame* frame = shell.Frame();
        tools::AddCommLogItem(*frame->Popup(1), frame);
    };
    return parts;
}

CZRQ40View* QtPanelView(const CZRQ40App& app) {
    auto* view = dynamic_cast<PanelViewOnQt*>(app.View());
    return view ? view->View() : nullptr;
}

std::vector<std::string> ToStdArguments(const QStringList& arguments) {
    std::vector<std::string> result;
    for (const QString& argument : arguments)
        result.push_back(argument.toStdString());
    return result;
}

void StartSimulatedCamera(std::unique_ptr<SimulatedCameraProcess>& process, ui::IShell& shell) {
    process = std::make_unique<SimulatedCameraProcess>();
    if (!process->Start()) {
        shell.ShowMessageBox({"The simulated camera could not be started.\n" + process->Error().toStdString(),
                              std::string(LoadStringRes(ids::IDS_APP_TITLE)), MessageIcon::Exclamation,
                              ui::MessageButtons::Ok});
        process.reset();
        return;
    }
    CCommPort::SetPortDevice(1, process->DevicePath().toStdString());
}

}  // namespace zr::qt
