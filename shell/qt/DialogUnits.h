#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace zr {

// Places controls at dialog-template positions: one horizontal dialog unit
// is a quarter of the font's average character width, one vertical unit an
// eighth of its height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;
    QSize Size(int width, int height) const { return {X(width), Y(height)}; }

private:
    int m_baseX;
    int m_baseY;
};

// `font` with Japanese families behind its own, for the texts it lacks.
QFont WithJapaneseFallback(QFont font);

// The platform's dialog font at the template's point size: the application
// font's family at `points`, Japanese texts taken from a Japanese family.
QFont TemplateFont(int points);

} // namespace zr
