/*
 * Shows message boxes through Qt unless a replacement handler is installed, and converts the
 * program title and camera byte strings into QString.
 */
#include "MessageBox.h"

#include <QMessageBox>

#include "StringIds.h"
#include "StringTable.h"

namespace zr {
namespace {

MessageBoxHandler& Handler() {
    // A function-local static, built on first use; while it is empty, Qt boxes are shown.
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void ShowMessageBox(const QString& text, const QString& caption, MessageIcon icon, QWidget* parent) {
    if (Handler()) {
        Handler()({parent, text, caption, icon});
        return;
    }
    QMessageBox box(ToQtIcon(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    // Returns the handler it replaced, so a caller can put it back later.
    MessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

QString AppTitle() {
    std::string_view t = LoadStringRes(ids::IDS_APP_TITLE);
    // The title string is read as Latin-1.
    return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
}

QString FromCameraBytes(const std::string& bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (unsigned char c : bytes) {
        // Bytes 0xA1 to 0xDF map to consecutive code points from U+FF61, so 0xB0 gives U+FF70;
        // every other byte keeps its own value as its code point.
        if (c >= 0xA1 && c <= 0xDF)
            out += QChar(0xFF61 + (c - 0xA1));
        else
            out += QChar(c);
    }
    return out;
}

}  // namespace zr
