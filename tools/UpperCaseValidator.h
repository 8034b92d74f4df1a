#pragma once

#include <QValidator>

class QLineEdit;

namespace zr::tools {

// Turns typed (and pasted) letters into capitals, like an upper-case edit
// control. With FitToWidth it also refuses text wider than the edit shows,
// for an edit that does not scroll: the text ends where the field ends.
class UpperCaseValidator : public QValidator {
public:
    enum class Limit { None, FitToWidth };

    UpperCaseValidator(QLineEdit* edit, Limit limit);

    State validate(QString& input, int& pos) const override;

    // True when the text fits inside the edit's visible text area, with room for the caret.
    static bool FitsInside(const QLineEdit& edit, const QString& text);

private:
    QLineEdit* m_edit;
    Limit m_limit;
};

}  // namespace zr::tools
