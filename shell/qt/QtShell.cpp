/*
 * Implements the program's shell on Qt. Settings go to a QSettings store named by the company and
 * title string resources. Message boxes and file prompts are converted for the zr helpers, and
 * windows are created as QtFrame, QtDialog and QtLogWindow, with dialogs and logs parented to the
 * last frame created. The shell also drives the event loop: an idle handler runs whenever the
 * dispatcher is about to block, PaintNow pumps window-system events until newly shown windows are
 * exposed, and BlockInput installs an application-wide filter that drops user input, except for
 * one dialog chosen by LetInputThrough, while its nesting count is above zero.
 */
#include "QtShell.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>
#include <QWindow>

#include "FileNamePrompt.h"
#include "QtDialog.h"
#include "QtFrame.h"
#include "QtLogWindow.h"
#include "QtMessageBox.h"
#include "StringIds.h"
#include "StringTable.h"

namespace zr::qt {
namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString StringRes(int id) {
    std::string_view text = LoadStringRes(id);
    return FromUtf8(text);
}

// A new QSettings is built for every access, so no store stays open between calls.
QSettings ProgramSettings() {
    return QSettings(StringRes(ids::IDS_COMPANY), StringRes(ids::IDS_APP_TITLE));
}

// Example: section "Comm" and key "Port" become "Comm/Port", a QSettings group and key.
QString SettingsKey(std::string_view section, std::string_view key) {
    return FromUtf8(section) + QLatin1Char('/') + FromUtf8(key);
}

// "Name (*.a)" with its pattern, as a Qt name filter: Qt reads the patterns
// between the parentheses, so a name without them gets the pattern added.
QString QtFilters(const std::vector<ui::FileFilter>& filters) {
    QStringList list;
    for (const ui::FileFilter& f : filters) {
        QString name = FromUtf8(f.name);
        // Example: name "Logs" with pattern "*.log;*.txt" gives "Logs (*.log *.txt)". A name that
        // already holds '(' is used as it is.
        if (!name.contains(QLatin1Char('(')))
            name += QStringLiteral(" (%1)").arg(
                FromUtf8(f.pattern).replace(QLatin1Char(';'), QLatin1Char(' ')));
        list << name;
    }
    // ";;" is the separator Qt expects between filters.
    return list.join(QStringLiteral(";;"));
}

// Dynamic property set on a window that PaintNow has already waited for once.
constexpr const char* kExposureWaited = "zrFirstExposureWaited";

// These are the event types the input filter drops; paint, resize, timer and window events still
// pass.
bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<std::string> QtSettingsStore::GetString(std::string_view section,
                                                      std::string_view key) const {
    const QVariant value = ProgramSettings().value(SettingsKey(section, key));
    // A missing key gives nullopt; a value that is present is converted to a string.
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

void QtSettingsStore::WriteString(std::string_view section, std::string_view key,
                                  std::string_view value) {
    QSettings settings = ProgramSettings();
    settings.setValue(SettingsKey(section, key), FromUtf8(value));
    // Each write syncs at once, so the value is stored before this short-lived object goes away.
    settings.sync();
}

std::optional<int> QtSettingsStore::GetInt(std::string_view section, std::string_view key) const {
    bool ok = false;
    // toInt fails for a missing key or for a value that is not a number, such as "abc", which
    // gives nullopt.
    const int value = ProgramSettings().value(SettingsKey(section, key)).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void QtSettingsStore::WriteInt(std::string_view section, std::string_view key, int value) {
    QSettings settings = ProgramSettings();
    settings.setValue(SettingsKey(section, key), value);
    settings.sync();
}

void QtSettingsStore::Remove(std::string_view section, std::string_view key) {
    QSettings settings = ProgramSettings();
    settings.remove(SettingsKey(section, key));
    settings.sync();
}

QtShell::QtShell(QStringList arguments) : m_arguments(std::move(arguments)) {}

QtShell::~QtShell() {
    // The filter is installed only while blocks are counted, so a shell destroyed while blocked
    // removes it here.
    if (m_inputBlocks > 0)
        qApp->removeEventFilter(this);
}

QWidget* QtShell::Owner() const {
    // A modal dialog that is up becomes the owner, so new boxes stack over it instead of behind
    // it; otherwise the frame is used, which may be null.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return m_frame.data();
}

// The boxes go through MessageBox.h, so tests of the Qt program can put a
// recorder in place of the modal box.
ui::MessageAnswer QtShell::ShowMessageBox(const ui::MessageRequest& request) {
    const QString text = FromUtf8(request.text);
    const QString caption = FromUtf8(request.caption);
    // A box with only OK always answers Ok, however it was closed.
    if (request.buttons == ui::MessageButtons::Ok) {
        zr::ShowMessageBox(text, caption, request.icon, Owner());
        return ui::MessageAnswer::Ok;
    }
    // Any button set other than Ok and YesNo is shown as YesNoCancel.
    const MessageButtons buttons = request.buttons == ui::MessageButtons::YesNo
                                       ? MessageButtons::YesNo
                                       : MessageButtons::YesNoCancel;
    switch (AskMessageBox(text, caption, request.icon, Owner(), buttons, request.defaultButton)) {
    case MessageAnswer::Yes:
        return ui::MessageAnswer::Yes;
    case MessageAnswer::No:
        return ui::MessageAnswer::No;
    case MessageAnswer::Ok:
        return ui::MessageAnswer::Ok;
    case MessageAnswer::Cancel:
        break;
    }
    return ui::MessageAnswer::Cancel;
}

void QtShell::Beep() {
    QApplication::beep();
}

std::string QtShell::PromptFileName(const ui::FilePromptRequest& request) {
    FileNameRequest r;
    // Without ownedByMainWindow the file dialog has no parent.
    r.parent = request.ownedByMainWindow ? m_frame.data() : nullptr;
    r.mode = request.mode == ui::FilePromptMode::Open ? FileDialogMode::Open : FileDialogMode::Save;
    r.title = FromUtf8(request.title);
    r.filters = QtFilters(request.filters);
    r.defaultSuffix = FromUtf8(request.defaultExtension);
    r.initialName = FromUtf8(request.initialName);
    r.initialFolder = FromUtf8(request.initialFolder);
    return zr::PromptFileName(r).toStdString();
}

int QtShell::Run() {
    return QApplication::exec();
}

void QtShell::Quit(int exitCode) {
    QApplication::exit(exitCode);
}

void QtShell::SetIdleHandler(std::function<void()> handler) {
    m_idle = std::move(handler);
    // Connects only once. A later handler replaces m_idle but reuses the connection, and an empty
    // handler stays connected while OnAboutToBlock returns at once.
    if (m_idle && !m_idleConnection)
        m_idleConnection =
            connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                    this, &QtShell::OnAboutToBlock);
}

// While a menu or a modal box is up the loop is theirs; the idle step waits.
void QtShell::OnAboutToBlock() {
    if (!m_idle || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return;
    // Runs every time the loop is about to wait, so the handler must return promptly.
    m_idle();
}

// The window system's events come in too: a window shown a moment ago, or
// uncovered, is drawn only once they have been taken in. Timers and sockets
// wait; input is dropped by the filter while blocked, else left queued.
void QtShell::PaintNow() {
    QEventLoop::ProcessEventsFlags flags =
        QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers;
    if (m_inputBlocks == 0)
        flags |= QEventLoop::ExcludeUserInputEvents;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents(flags);
        const QList<QWidget*> pending = WindowsAwaitingFirstExposure();
        if (pending.isEmpty())
            break;
        // After kFirstExposureWaitMs, windows still unexposed are marked, so later calls skip them
        // instead of waiting again; a minimised frame costs the wait only once.
        if (waited.elapsed() >= kFirstExposureWaitMs) {
            for (QWidget* w : pending)
                w->setProperty(kExposureWaited, true);
            break;
        }
        // The short sleep between polls keeps the loop from spinning.
        QThread::msleep(2);
    }
    // Posted update requests are delivered now, so pending repaints happen before PaintNow returns
    // rather than on a later pass of the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

// Shown but not yet on screen, and not waited for before: one that stays
// hidden (a minimised frame) must not hold up every later paint.
QList<QWidget*> QtShell::WindowsAwaitingFirstExposure() {
    QList<QWidget*> pending;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QWindow* window = w->windowHandle();
        if (w->isVisible() && window && !window->isExposed() &&
            !w->property(kExposureWaited).toBool())
            pending.push_back(w);
    }
    return pending;
}

// When the last block ends, what the user pressed meanwhile is taken in and
// dropped, as the filter still stands.
void QtShell::BlockInput(bool block) {
    // Blocks nest. Example: block, block, unblock, unblock installs the filter on the first call
    // and removes it on the fourth; a fifth unblock leaves the count at 0 and does nothing.
    const int before = m_inputBlocks;
    if (before == 1 && !block)
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers |
                                        QEventLoop::ExcludeSocketNotifiers);
    m_inputBlocks = std::max(0, m_inputBlocks + (block ? 1 : -1));
    if (before == 0 && m_inputBlocks > 0)
        qApp->installEventFilter(this);
    else if (before > 0 && m_inputBlocks == 0)
        qApp->removeEventFilter(this);
}

void QtShell::LetInputThrough(const ui::IDialog* dialog) {
    const auto* qtDialog = dynamic_cast<const QtDialog*>(dialog);
    // A dialog that is not a QtDialog, or null, clears the exception, so all input is dropped.
    m_inputThrough = qtDialog ? qtDialog->Widget() : nullptr;
}

// The window system's event reaches the window first, then the widget under
// the pointer or with the focus.
bool QtShell::IsForInputThrough(const QObject* receiver) const {
    if (!m_inputThrough)
        return false;
    // A window-type receiver passes only when it is the dialog's own QWindow.
    if (receiver->isWindowType())
        return receiver == m_inputThrough->windowHandle();
    if (!receiver->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(receiver);
    // The dialog widget itself or any widget inside it passes.
    return widget == m_inputThrough || m_inputThrough->isAncestorOf(widget);
}

bool QtShell::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows the event before it reaches its receiver.
    if (m_inputBlocks > 0 && IsInput(event->type()) && !IsForInputThrough(watched))
        return true;
    return QObject::eventFilter(watched, event);
}

std::unique_ptr<ui::IFrame> QtShell::CreateFrame(ui::IFrameEvents& events) {
    auto frame = std::make_unique<QtFrame>(events);
    // Only the latest frame is remembered; the caller's unique_ptr decides how long it lives.
    m_frame = frame.get();
    return frame;
}

ui::IFrame* QtShell::MainFrame() const {
    return m_frame.data();
}

QtFrame* QtShell::Frame() const {
    return m_frame.data();
}

std::unique_ptr<ui::IDialog> QtShell::CreateDialog(const DialogTemplate& dialog,
                                                   ui::DialogRole role, ui::IDialogEvents& events) {
    // The frame becomes the Qt parent, which is null if no frame has been created yet.
    return std::make_unique<QtDialog>(dialog, role, events, m_frame.data());
}

std::unique_ptr<ui::ILogWindow> QtShell::CreateLogWindow(ui::ILogWindowEvents& events) {
    return std::make_unique<QtLogWindow>(events, m_frame.data());
}

std::string QtShell::ProgramPath() const {
    // value(0) gives an empty string when there are no arguments.
    return m_arguments.value(0).toStdString();
}

std::string QtShell::ToolkitVersion() const {
    return std::string("Qt ") + qVersion();
}

} // namespace zr::qt
