#include "CommLogMenu.h"

#include <QAction>
#include <QMenu>

#include "CommLogWindow.h"
#include "StringTable.h"
#include "ToolIds.h"

namespace zr::tools {

QAction* AddCommLogItem(QMenu& menu, QWidget* owner) {
    auto* window = new CCommLogWindow(owner);
    QAction* action = menu.addAction(QStringLiteral("Communication Log"));
    action->setData(zr::ids::ID_COMM_LOG);
    const std::string_view prompt = zr::LoadStringRes(zr::ids::ID_COMM_LOG);
    action->setStatusTip(QString::fromLatin1(prompt.data(), static_cast<qsizetype>(prompt.size()))
                             .section(QLatin1Char('\n'), 0, 0));
    QObject::connect(action, &QAction::triggered, window, [window] {
        window->show();
        window->raise();
        window->activateWindow();
    });
    return action;
}

}  // namespace zr::tools
