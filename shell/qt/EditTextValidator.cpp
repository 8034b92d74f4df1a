/*
 * Attached to a line edit, this validator upper-cases typed and pasted text in place. When asked,
 * it also refuses text wider than the edit's visible text area. validate works on the edit it was
 * built with, calling the static FitsInside. FitsInside asks the style for the line-edit contents
 * rectangle and subtracts text margins, the inner padding and the caret.
 */
#include "EditTextValidator.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace zr {
namespace {
// QLineEdit keeps this many pixels free on each side of its text.
constexpr int kLineEditInnerMargin = 2;
constexpr int kCaretWidth = 1;
} // namespace

EditTextValidator::EditTextValidator(QLineEdit* edit, bool upperCase, bool fitToWidth)
    : QValidator(edit), m_edit(edit), m_bUpperCase(upperCase), m_bFitToWidth(fitToWidth) {}

QValidator::State EditTextValidator::validate(QString& input, int& /*pos*/) const {
    // Upper-casing comes before the width test, so it is the capitals, which can be wider, that
    // must fit.
    if (m_bUpperCase)
        input = input.toUpper();
    if (m_bFitToWidth && !FitsInside(*m_edit, input))
        return Invalid;
    return Acceptable;
}

bool EditTextValidator::FitsInside(const QLineEdit& edit, const QString& text) {
    // The style option is filled as for a sunken line-edit frame, so subElementRect gives the area
    // text is drawn in.
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.contentsRect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    QRect area = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    const int available =
        area.width() - margins.left() - margins.right() - 2 * kLineEditInnerMargin;
    // A 100 pixel area with no text margins leaves 96; text 95 wide plus the 1 pixel caret fits,
    // text 96 wide does not.
    return edit.fontMetrics().horizontalAdvance(text) + kCaretWidth <= available;
}

} // namespace zr
