#include "DialogUnits.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>

namespace zr {

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics fm(font);
    // The average width of the 52 Latin letters, as dialog templates measure it.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseX = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    m_baseY = fm.height();
}

int DialogUnits::X(int units) const {
    return (units * m_baseX + 2) / 4;
}
int DialogUnits::Y(int units) const {
    return (units * m_baseY + 4) / 8;
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}

QFont WithJapaneseFallback(QFont font) {
    // Without a Japanese family behind the Latin one, the register editor's
    // half-width katakana captions would show as empty boxes.
    static const QStringList kJapaneseFamilies = {QStringLiteral("IPAGothic"),
                                                  QStringLiteral("IPAPGothic"),
                                                  QStringLiteral("Noto Sans CJK JP")};
    // The family the font really resolves to stays first: a generic name
    // such as "Sans Serif" would otherwise give way to the Japanese family,
    // whose Latin letters are fixed-width.
    QStringList families{QFontInfo(font).family()};
    for (const QString& family : kJapaneseFamilies)
        if (!families.contains(family))
            families.append(family);
    font.setFamilies(families);
    return font;
}

QFont TemplateFont(int points) {
    QFont font = WithJapaneseFallback(QApplication::font());
    font.setPointSize(points);
    return font;
}

} // namespace zr
