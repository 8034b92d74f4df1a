#include "CommLogWindow.h"

#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QVBoxLayout>

#include "MessageBox.h"
#include "WireTap.h"

using zr::tools::WireLogLines;

namespace {
// Exchanges block the user-interface thread; while they do, the log is
// repainted by hand this often so it stays live.
constexpr int kRepaintWhileBlockedMs = 200;
}  // namespace

CCommLogWindow::CCommLogWindow(QWidget* parent, zr::tools::WireTap* tap)
    : QWidget(parent, Qt::Window), m_tap(tap ? *tap : zr::tools::WireTap::OfCamera()) {
    setWindowTitle(QStringLiteral("Communication Log"));

    m_pView = new QPlainTextEdit(this);
    m_pView->setReadOnly(true);
    m_pView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pView->setMaximumBlockCount(kMaxLines);
    m_pView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    auto* save = new QPushButton(QStringLiteral("Save..."), this);
    connect(clear, &QPushButton::clicked, this, &CCommLogWindow::Clear);
    connect(save, &QPushButton::clicked, this, &CCommLogWindow::OnSave);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addWidget(save);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pView);
    layout->addLayout(buttons);

    const QFontMetrics metrics(m_pView->font());
    resize(metrics.horizontalAdvance(QLatin1Char('0')) * 140, metrics.lineSpacing() * 30);

    m_sinceRepaint.start();
    m_token = m_tap.Subscribe([this](zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                                     std::chrono::system_clock::time_point when) {
        OnWire(direction, bytes, count, when);
    });
}

CCommLogWindow::~CCommLogWindow() { m_tap.Unsubscribe(m_token); }

void CCommLogWindow::OnWire(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                            std::chrono::system_clock::time_point when) {
    if (QThread::currentThread() != thread()) {
        // Only the user-interface thread touches the window.
        QByteArray copy(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
        QMetaObject::invokeMethod(this, [this, direction, copy, when] {
            OnWire(direction, reinterpret_cast<const uint8_t*>(copy.constData()),
                   static_cast<std::size_t>(copy.size()), when);
        });
        return;
    }
    m_lines.Add(direction, bytes, count, when,
                [this](WireLogLines::Change change, const QString& line) { ShowLine(change, line); });
    if (isVisible() && m_sinceRepaint.elapsed() >= kRepaintWhileBlockedMs) {
        m_pView->viewport()->repaint();
        m_sinceRepaint.restart();
    }
}

void CCommLogWindow::ShowLine(WireLogLines::Change change, const QString& line) {
    if (change == WireLogLines::Change::LastLineGrew && !m_pView->document()->isEmpty()) {
        QTextCursor cursor(m_pView->document()->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(line);
        return;
    }
    m_pView->appendPlainText(line);
}

void CCommLogWindow::Clear() {
    m_pView->clear();
    m_lines.Reset();
}

QString CCommLogWindow::Text() const { return m_pView->toPlainText(); }

int CCommLogWindow::LineCount() const { return m_pView->document()->isEmpty() ? 0 : m_pView->blockCount(); }

bool CCommLogWindow::SaveTo(const QString& path) {
    QFile file(path);
    QString text = Text();
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        zr::ShowMessageBox(QStringLiteral("Cannot save the communication log to %1:\n%2").arg(path, file.errorString()),
                           zr::AppTitle(), zr::MessageIcon::Exclamation, this);
        return false;
    }
    return true;
}

void CCommLogWindow::OnSave() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Communication Log"),
                                                      QStringLiteral("comm-log.txt"),
                                                      QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (!path.isEmpty())
        SaveTo(path);
}
