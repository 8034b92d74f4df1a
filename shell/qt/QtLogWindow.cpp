/*
 * Implements the log window as a top-level widget with a read-only, unwrapped monospace text view
 * above a right-aligned Clear and Save row. Button clicks go to the events object given at
 * construction, and Esc hides the window. The text methods treat the view's document as one block
 * per line: AppendLine adds a block, ReplaceLastLine rewrites the final block in place, and
 * RemoveFirstLines trims blocks from the top. Text and LineCount treat an empty document as
 * holding no lines at all.
 */
#include "QtLogWindow.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

namespace zr::qt {
namespace {
// The explicit length means the view need not be null-terminated.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

// The lambdas capture events by reference, so the events object must outlive this window.
// Qt::Window makes the widget a separate top-level window even though it has a parent.
QtLogWindow::QtLogWindow(ui::ILogWindowEvents& events, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    resize(720, 420);
    m_view = new QPlainTextEdit(this);
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setFont(QFont(QStringLiteral("Monospace")));
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    auto* save = new QPushButton(QStringLiteral("Save..."), this);
    connect(clear, &QPushButton::clicked, this, [&events] { events.OnClearClicked(); });
    connect(save, &QPushButton::clicked, this, [&events] { events.OnSaveClicked(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    // Esc hides the log, as its close box does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::hide);
}

void QtLogWindow::FitWidthTo(std::string_view utf8) {
    // Measured in the view's own font, so the window gets as wide as this one line needs, plus the
    // chrome added below.
    const int text = QFontMetrics(m_view->font()).horizontalAdvance(FromUtf8(utf8));
    // The view's frame, its document margins and cursor, the vertical
    // scroll bar, and the layout's margins around the view.
    const int view = 2 * m_view->frameWidth() +
                     2 * static_cast<int>(m_view->document()->documentMargin()) +
                     m_view->cursorWidth() + m_view->verticalScrollBar()->sizeHint().width();
    // The window's outer layout adds its margins on both sides of the view.
    const QMargins margins = layout()->contentsMargins();
    int width = text + view + margins.left() + margins.right();
    // The width is clamped to the screen's available width, so a very long line never makes the
    // window wider than the screen; with no screen it stays unclamped. The height is left as it
    // is.
    if (const QScreen* screen = this->screen())
        width = std::min(width, screen->availableGeometry().width());
    resize(width, height());
}

void QtLogWindow::SetTitle(std::string_view utf8) {
    setWindowTitle(FromUtf8(utf8));
}

void QtLogWindow::AppendLine(std::string_view utf8) {
    m_view->appendPlainText(FromUtf8(utf8));
}

void QtLogWindow::ReplaceLastLine(std::string_view utf8) {
    // With nothing shown yet, the line is appended instead.
    if (m_view->document()->isEmpty()) {
        AppendLine(utf8);
        return;
    }
    QScrollBar* bar = m_view->verticalScrollBar();
    // Remembers whether the view sits at the bottom, so a reader following new text keeps
    // following it, while one who scrolled up is not pulled back down.
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(m_view->document()->lastBlock());
    cursor.select(QTextCursor::BlockUnderCursor);
    // These two moves leave a selection running from the start to the end of the last block,
    // without the separator before it. The inserted text therefore takes the line's place, and the
    // line count stays the same.
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(FromUtf8(utf8));
    // The new text can change the scroll range, so the bottom is set again from the new maximum.
    if (atEnd)
        bar->setValue(bar->maximum());
}

void QtLogWindow::RemoveFirstLines(int count) {
    // Stops once the document is empty, so a count above LineCount is harmless; zero or a negative
    // count removes nothing.
    for (int i = 0; i < count && !m_view->document()->isEmpty(); ++i) {
        QTextCursor cursor(m_view->document()->firstBlock());
        cursor.select(QTextCursor::BlockUnderCursor);
        // Extending to the start of the next block takes the line together with its separator, so
        // no empty line is left at the top.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

void QtLogWindow::Clear() {
    m_view->clear();
}

std::string QtLogWindow::Text() const {
    // An empty log gives an empty string rather than a lone newline.
    if (m_view->document()->isEmpty())
        return {};
    // Each line ends in a newline. Example: lines "a" and "b" give "a\nb\n", converted to UTF-8.
    return (m_view->toPlainText() + QLatin1Char('\n')).toStdString();
}

int QtLogWindow::LineCount() const {
    // A document always has at least one block, so this check makes a fresh or cleared log report
    // 0 lines instead of 1.
    return m_view->document()->isEmpty() ? 0 : m_view->document()->blockCount();
}

void QtLogWindow::Activate() {
    // Brings a window that is already shown to the front; it does not show a hidden one.
    raise();
    activateWindow();
}

} // namespace zr::qt
