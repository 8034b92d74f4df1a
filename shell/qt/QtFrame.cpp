/*
 * Implements the main window behind the frame seam: it builds the menu bar from kMainMenu and a
 * status bar with a message pane and a channel pane, and reports menu commands, accelerator keys,
 * close, activation, dropped files and session end to the ui::IFrameEvents it was made with. Each
 * menu action built here carries its command id in its data, which MenuAction and MenuItems read
 * back. The recent-file entries are kept in m_recentActions and rebuilt by SetRecentFiles in front
 * of m_recentAnchor. A form view from CreateFormView becomes the central widget, and its font's
 * dialog units give FormViewPixels.
 */
#include "QtFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>

#include "DialogUnits.h"
#include "MainMenu.h"
#include "QtDialog.h"
#include "uikit/common/RecentFileMenu.h"

namespace zr::qt {
namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QtFrame::QtFrame(ui::IFrameEvents& events) : m_events(events) {
    BuildMenu();
    BuildStatusBar();
    // Installed on the application, so keys meant for any widget reach TranslateAccelerator; the
    // destructor takes the filter off again.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) { OnCommitDataRequest(manager); });
}

// The session manager asks before the session ends. A refusal cancels the
// end while the user may still be asked; without that the rule has let the
// session end, after the exchange in progress.
void QtFrame::OnCommitDataRequest(QSessionManager& manager) {
    // When interaction is allowed the manager grants it here, and release below gives it back.
    const bool mayRefuse = manager.allowsInteraction();
    // Any non-empty answer from the rule counts as a refusal.
    if (!m_events.OnQueryEndSession(mayRefuse).empty())
        manager.cancel();
    if (mayRefuse)
        manager.release();
}

QtFrame::~QtFrame() {
    qApp->removeEventFilter(this);
}

QAction* QtFrame::AddCommandAction(QMenu* menu, const QString& text, int id) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    // The id in the action's data is how MenuAction finds the item; hovering reports the id as
    // well.
    connect(action, &QAction::triggered, this, [this, id] { m_events.OnCommand(id); });
    connect(action, &QAction::hovered, this, [this, id] { m_events.OnMenuSelect(id); });
    return action;
}

void QtFrame::BuildMenu() {
    for (const MenuPopupTemplate& popup : kMainMenu) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.text));
        for (const MenuItemTemplate& item : popup.items) {
            if (item.flags & MF_SEPARATOR) {
                QAction* separator = menu->addSeparator();
                // The anchor is the first separator after the first recent-file item. With File:
                // Open, separator, the ID_FILE_MRU_FIRST item, separator, Exit, the second
                // separator becomes the anchor.
                if (m_recentAnchor == nullptr && !m_recentActions.isEmpty())
                    m_recentAnchor = separator;
                continue;
            }
            QAction* action = AddCommandAction(menu, QString::fromUtf8(item.text), item.command);
            action->setEnabled(!(item.flags & MF_GRAYED));
            // Only the template's items of that id become recent actions, which SetRecentFiles
            // later replaces.
            if (item.command == ids::ID_FILE_MRU_FIRST)
                m_recentActions.append(action);
        }
    }
}

void QtFrame::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    m_messagePane = new QLabel(bar);
    m_channelPane = new QLabel(bar);
    m_messagePane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_channelPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_channelPane->setAlignment(Qt::AlignCenter);
    // The message pane takes the spare width; the channel pane stays at the right.
    bar->addWidget(m_messagePane, 1);
    bar->addPermanentWidget(m_channelPane);
}

QLabel* QtFrame::Pane(int pane) const {
    // Any pane other than the message pane is the channel pane.
    return pane == ui::kMessagePane ? m_messagePane : m_channelPane;
}

void QtFrame::SetCaption(std::string_view utf8) {
    setWindowTitle(FromUtf8(utf8));
}

std::string QtFrame::Caption() const {
    return windowTitle().toStdString();
}

void QtFrame::SetStatusText(int pane, std::string_view utf8) {
    QLabel* label = Pane(pane);
    const QString text = FromUtf8(utf8);
    // Unchanged text does nothing, so no repaint follows.
    if (label->text() == text)
        return;
    label->setText(text);
    // The message pane's bar is repainted at once instead of when the event loop next runs.
    if (pane == ui::kMessagePane)
        statusBar()->repaint();
}

std::string QtFrame::StatusText(int pane) const {
    return Pane(pane)->text().toStdString();
}

void QtFrame::SetPaneToolTip(int pane, std::string_view utf8) {
    if (QLabel* label = Pane(pane))
        label->setToolTip(FromUtf8(utf8));
}

void QtFrame::SetPaneSizingText(int pane, std::string_view utf8) {
    QLabel* label = Pane(pane);
    // Frame on both sides plus 6 pixels: with a frame width of 1 and text 40 pixels wide, the
    // minimum width is 48.
    const int margin = 2 * label->frameWidth() + 6;
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(FromUtf8(utf8)) + margin);
}

QMenu* QtFrame::Popup(int index) const {
    const QList<QAction*> popups = menuBar()->actions();
    // An index out of range gives null, which every caller here treats as nothing to do.
    return index >= 0 && index < popups.size() ? popups.at(index)->menu() : nullptr;
}

QAction* QtFrame::MenuAction(int id) const {
    // The first match over all popups wins; separators are skipped so their empty data cannot
    // match an id.
    for (QAction* popup : menuBar()->actions())
        for (QAction* action : popup->menu()->actions())
            if (!action->isSeparator() && action->data().toInt() == id)
                return action;
    return nullptr;
}

void QtFrame::EnableMenuItem(int id, bool enable) {
    if (QAction* action = MenuAction(id))
        action->setEnabled(enable);
}

void QtFrame::CheckMenuItem(int id, bool check) {
    if (QAction* action = MenuAction(id)) {
        // An item becomes checkable the first time it is checked or unchecked.
        action->setCheckable(true);
        action->setChecked(check);
    }
}

void QtFrame::DeleteMenuItem(int id) {
    QAction* action = MenuAction(id);
    // Taken out of the recent list first, so SetRecentFiles never deletes it again; an unknown id
    // deletes null.
    m_recentActions.removeAll(action);
    delete action;
}

void QtFrame::DeleteMenuItemAt(int popup, int position) {
    QMenu* menu = Popup(popup);
    if (!menu)
        return;
    const QList<QAction*> items = menu->actions();
    // A position out of range deletes nothing.
    if (position >= 0 && position < items.size())
        delete items.at(position);
}

void QtFrame::AppendMenuItem(int popup, int id, std::string_view utf8) {
    if (QMenu* menu = Popup(popup))
        AddCommandAction(menu, FromUtf8(utf8), id);
}

void QtFrame::AppendMenuSeparator(int popup) {
    if (QMenu* menu = Popup(popup))
        menu->addSeparator();
}

std::vector<ui::MenuItemState> QtFrame::MenuItems(int popup) const {
    std::vector<ui::MenuItemState> items;
    if (QMenu* menu = Popup(popup)) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                items.push_back({});
            else
                items.push_back({action->data().toInt(), action->text().toStdString(),
                                 action->isEnabled(), action->isChecked()});
        }
    }
    return items;
}

void QtFrame::SetRecentFiles(const std::vector<std::string>& paths) {
    QMenu* fileMenu = Popup(0);
    // The old entries are deleted and new ones made from RecentFileItems; the first popup is used
    // as the file menu.
    qDeleteAll(m_recentActions);
    m_recentActions.clear();
    for (const ui::MenuItemState& item : ui::RecentFileItems(paths)) {
        auto* action = new QAction(FromUtf8(item.text), fileMenu);
        action->setData(item.id);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this,
                [this, id = item.id] { m_events.OnCommand(id); });
        // Each goes in before the anchor; with no anchor Qt appends it at the end of the menu.
        fileMenu->insertAction(m_recentAnchor, action);
        m_recentActions.append(action);
    }
}

std::unique_ptr<ui::IDialog> QtFrame::CreateFormView(const DialogTemplate& form,
                                                     ui::IDialogEvents& events) {
    auto view = std::make_unique<QtDialog>(form, ui::DialogRole::FormView, events, this);
    // The view's widget becomes the central widget, owned by the frame; QtDialog keeps only a
    // guarded pointer to it.
    setCentralWidget(view->Widget());
    return view;
}

// The form view's controls are placed in its font's dialog units.
ui::SurfaceRect QtFrame::FormViewPixels(const ui::SurfaceRect& dialogUnits) const {
    const QWidget* form = centralWidget();
    // With no form view yet the result is an empty rectangle.
    if (!form)
        return {};
    const QRect rect =
        DialogUnits(form->font())
            .Rect(dialogUnits.x, dialogUnits.y, dialogUnits.width, dialogUnits.height);
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// Qt lays out in device-independent pixels, which it scales with the display
// itself. resize() sets the window without its decorations but with the menu
// and status bars.
ui::FrameMetrics QtFrame::Metrics() const {
    ui::FrameMetrics metrics;
    metrics.chromeHeight = menuBar()->sizeHint().height();
    metrics.statusBarHeight = statusBar()->sizeHint().height();
    // The decorations are the size the window frame adds; they are taken off the screen's
    // available area, and with no screen the area is empty.
    const QSize decorations = frameGeometry().size() - size();
    const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize area = display ? display->availableGeometry().size() - decorations : QSize();
    metrics.workAreaWidth = area.width();
    metrics.workAreaHeight = area.height();
    return metrics;
}

void QtFrame::Show() {
    // Drops are accepted only from the time the frame is shown.
    setAcceptDrops(true);
    show();
    repaint();
}

bool QtFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && TranslateAccelerator(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// Keys of the accelerator table, pressed anywhere in this window (edit fields
// included), run their command; a command nothing handles swallows its key.
bool QtFrame::TranslateAccelerator(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only widgets whose window is this frame count, so keys in a separate dialog window pass by.
    if (!widget || widget->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped so a keypad key matches its table entry.
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    for (const AcceleratorTemplate& accel : kMainAccelerators) {
        const QKeySequence sequence(QString::fromLatin1(accel.keys));
        // Only one-key sequences are compared, and each entry is parsed again on every key press.
        if (sequence.count() == 1 && sequence[0] == pressed) {
            m_events.OnCommand(accel.command);
            return true;
        }
    }
    return false;
}

void QtFrame::closeEvent(QCloseEvent* event) {
    // The rule may refuse the close, and the window then stays.
    if (!m_events.OnQueryClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void QtFrame::changeEvent(QEvent* event) {
    // Only becoming the active window is reported, not losing activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_events.OnActivate();
    QMainWindow::changeEvent(event);
}

void QtFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag with URLs is accepted here; dropEvent then keeps only the local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void QtFrame::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    // A drop with no local file is left unaccepted and reports nothing.
    if (paths.empty())
        return;
    event->acceptProposedAction();
    activateWindow();
    m_events.OnDropFiles(paths);
}

void QtFrame::BringToFront() {
    // A minimized window is restored first so that raising it shows it.
    if (isMinimized())
        showNormal();
    activateWindow();
    raise();
}

} // namespace zr::qt
