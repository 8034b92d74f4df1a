#include "MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>

#include "CameraData.h"
#include "CommLogMenu.h"
#include "MainMenu.h"
#include "MessageBox.h"
#include "StringTable.h"

using namespace zr::ids;

namespace {

constexpr int kInterfacePopup = 1;
constexpr int kInterfaceSeparatorPosition = 2;

QString StringRes(int id) {
    std::string_view text = zr::LoadStringRes(id);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The status-bar prompt of a command: its string's first line.
QString PromptOf(int id) { return StringRes(id).section(QLatin1Char('\n'), 0, 0); }

}  // namespace

CMainFrame::CMainFrame(bool bDeveloperMode, QWidget* parent) : QMainWindow(parent) {
    resize(kWidth, kHeight);
    setWindowTitle(zr::AppTitle());
    setAcceptDrops(true);
    BuildMenu();
    BuildStatusBar();
    if (!bDeveloperMode)
        RemoveDeveloperItems();
    else
        zr::tools::AddCommLogItem(*Popup(kInterfacePopup), this);
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() { qApp->removeEventFilter(this); }

QAction* CMainFrame::AddCommandAction(QMenu* menu, const QString& text, int id) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    action->setStatusTip(PromptOf(id));
    connect(action, &QAction::triggered, this, [this, id] { m_commands.Dispatch(id); });
    return action;
}

void CMainFrame::BuildMenu() {
    for (const zr::MenuPopupTemplate& popup : zr::kMainMenu) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(popup.text));
        for (const zr::MenuItemTemplate& item : popup.items) {
            if (item.flags & zr::MF_SEPARATOR) {
                QAction* separator = menu->addSeparator();
                if (m_recentAnchor == nullptr && !m_recentActions.isEmpty())
                    m_recentAnchor = separator;
                continue;
            }
            QAction* action = AddCommandAction(menu, QString::fromLatin1(item.text), item.command);
            action->setEnabled(!(item.flags & zr::MF_GRAYED));
            if (item.command == ID_FILE_MRU_FIRST)
                m_recentActions.append(action);
        }
    }
}

void CMainFrame::BuildStatusBar() {
    m_wndStatusBar = statusBar();
    m_wndStatusBar->setSizeGripEnabled(false);
    m_messagePane = new QLabel(m_wndStatusBar);
    m_comPortPane = new QLabel(m_wndStatusBar);
    m_messagePane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_comPortPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_comPortPane->setAlignment(Qt::AlignCenter);
    const int margin = 2 * m_comPortPane->frameWidth() + 6;
    m_comPortPane->setMinimumWidth(m_comPortPane->fontMetrics().horizontalAdvance(StringRes(ID_INDICATOR_COMPORT)) +
                                   margin);
    m_wndStatusBar->addWidget(m_messagePane, 1);
    m_wndStatusBar->addPermanentWidget(m_comPortPane);
    OnUpdateComPort();
}

// Without the developer mode the Interface menu keeps Read and Write only:
// both engineering items go, then the separator that is left third.
void CMainFrame::RemoveDeveloperItems() {
    for (int id : {ID_MANUAL_COMMAND, ID_COMMAND_MENU})
        delete MenuAction(id);
    QMenu* interfaceMenu = Popup(kInterfacePopup);
    const QList<QAction*> items = interfaceMenu->actions();
    if (items.size() > kInterfaceSeparatorPosition)
        delete items.at(kInterfaceSeparatorPosition);
}

QMenu* CMainFrame::Popup(int index) const {
    const QList<QAction*> popups = menuBar()->actions();
    return index >= 0 && index < popups.size() ? popups.at(index)->menu() : nullptr;
}

QAction* CMainFrame::MenuAction(int id) const {
    for (QAction* popup : menuBar()->actions())
        for (QAction* action : popup->menu()->actions())
            if (!action->isSeparator() && action->data().toInt() == id)
                return action;
    return nullptr;
}

void CMainFrame::SetRecentFiles(const QStringList& files) {
    QMenu* fileMenu = Popup(0);
    qDeleteAll(m_recentActions);
    m_recentActions.clear();
    if (files.isEmpty()) {
        auto* placeholder = new QAction(QStringLiteral("Recent File"), fileMenu);
        placeholder->setData(ID_FILE_MRU_FIRST);
        placeholder->setEnabled(false);
        fileMenu->insertAction(m_recentAnchor, placeholder);
        m_recentActions.append(placeholder);
        return;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        const int id = ID_FILE_MRU_FIRST + static_cast<int>(i);
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files.at(i))),
                                   fileMenu);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { m_commands.Dispatch(id); });
        fileMenu->insertAction(m_recentAnchor, action);
        m_recentActions.append(action);
    }
}

void CMainFrame::SetStatusText(const QString& text) {
    m_messagePane->setText(text);
    m_wndStatusBar->repaint();
}

QString CMainFrame::StatusText() const { return m_messagePane->text(); }

void CMainFrame::OnUpdateComPort() {
    const QString text = theCamera.IsPortOpen() ? QStringLiteral("COM%1").arg(theCamera.m_nPort) : QStringLiteral(" ?");
    if (m_comPortPane->text() != text)
        m_comPortPane->setText(text);
}

QString CMainFrame::ComPortText() const { return m_comPortPane->text(); }

// A highlighted menu item puts its prompt into the first pane.
bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        SetStatusText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && TranslateAccelerator(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// Keys of the accelerator table, pressed anywhere in this window (edit fields
// included), run their command; a command nothing handles swallows its key.
bool CMainFrame::TranslateAccelerator(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    for (const zr::AcceleratorTemplate& accel : zr::kMainAccelerators) {
        const QKeySequence sequence(QString::fromLatin1(accel.keys));
        if (sequence.count() == 1 && sequence[0] == pressed) {
            m_commands.Dispatch(accel.command);
            return true;
        }
    }
    return false;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    activateWindow();
    emit fileDropped(urls.constFirst().toLocalFile());
}
