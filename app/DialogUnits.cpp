/*
 * Converts dialog-template units into pixels for a given font, and gives the template's point size
 * on the application font.
 */
#include "DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>

namespace zr {

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics fm(font);
    // The average width of the 52 Latin letters, as dialog templates measure it.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The width of the 52 letters divided by 26 is twice the average width; adding 1 and halving
    // rounds it. For example, 364 px gives (14+1)/2 = 7.
    m_baseX = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    m_baseY = fm.height();
}

int DialogUnits::X(int units) const { return (units * m_baseX + 2) / 4; }
int DialogUnits::Y(int units) const { return (units * m_baseY + 4) / 8; }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}

QFont TemplateFont(int points) {
    QFont font = QApplication::font();
    font.setPointSize(points);
    return font;
}

}  // namespace zr
