/*
 * Routes message boxes through two process-wide hooks kept in function-local statics. The handler,
 * when set, receives each request in place of a modal QMessageBox. While the handler is set, the
 * answerer supplies AskMessageBox's result. With no handler, a real modal box is built with the
 * mapped icon and a font with Japanese fallback, and its result is mapped back. The setters swap
 * in the new hook and return the old one, so a caller can put it back afterwards.
 */
#include "QtMessageBox.h"

#include <QMessageBox>

#include "DialogUnits.h"
#include "StringIds.h"
#include "StringTable.h"

namespace zr {
namespace {

MessageBoxHandler& Handler() {
    // Empty until SetMessageBoxHandler installs one; a single instance is shared by every caller.
    static MessageBoxHandler handler;
    return handler;
}

MessageBoxAnswerer& Answerer() {
    static MessageBoxAnswerer answerer;
    return answerer;
}

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    // None, and any value outside the listed enumerators, gives a box without an icon.
    return QMessageBox::NoIcon;
}

} // namespace

void ShowMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                    QWidget* parent) {
    if (Handler()) {
        // The request keeps its default Ok buttons and default button 0.
        Handler()({parent, text, caption, icon});
        return;
    }
    QMessageBox box(ToQtIcon(icon), caption, text, QMessageBox::Ok, parent);
    box.setFont(WithJapaneseFallback(box.font()));
    box.exec();
}

MessageAnswer AskMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                            QWidget* parent, MessageButtons buttons, int defaultButton) {
    const MessageBoxRequest request{parent, text, caption, icon, buttons, defaultButton};
    if (Handler()) {
        Handler()(request);
        // The handler is only told about the question; with no answerer the result is No, not
        // Cancel.
        return Answerer() ? Answerer()(request) : MessageAnswer::No;
    }
    // Both Ok and YesNo show Yes and No; only YesNoCancel adds Cancel.
    QMessageBox::StandardButtons shown = QMessageBox::Yes | QMessageBox::No;
    if (buttons == MessageButtons::YesNoCancel)
        shown |= QMessageBox::Cancel;
    QMessageBox box(ToQtIcon(icon), caption, text, shown, parent);
    const QMessageBox::StandardButton order[] = {QMessageBox::Yes, QMessageBox::No,
                                                 QMessageBox::Cancel};
    // Index 0, 1 or 2 picks Yes, No or Cancel; any other index, such as -1 or 5, picks Yes.
    box.setDefaultButton(order[defaultButton >= 0 && defaultButton < 3 ? defaultButton : 0]);
    box.setFont(WithJapaneseFallback(box.font()));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    // Any other result from exec, Cancel included, is reported as Cancel.
    default:
        return MessageAnswer::Cancel;
    }
}

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
    // Moving out of the static leaves it moved-from, and the next line overwrites it.
    MessageBoxAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

QString AppTitle() {
    std::string_view t = LoadStringRes(ids::IDS_APP_TITLE);
    // The title resource is read as Latin-1, not UTF-8.
    return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
}

} // namespace zr
