#pragma once

#include <QValidator>

class QLineEdit;

namespace zr {

// What an edit control of a dialog template does with typed (and pasted)
// text: an upper-case edit turns letters into capitals, and an edit that does
// not scroll horizontally refuses text wider than it shows, so the text ends
// where the field ends.
class EditTextValidator : public QValidator {
public:
    EditTextValidator(QLineEdit* edit, bool upperCase, bool fitToWidth);

    State validate(QString& input, int& pos) const override;

    // True when the text fits inside the edit's visible text area, with room for the caret.
    static bool FitsInside(const QLineEdit& edit, const QString& text);

private:
    QLineEdit* m_edit;
    bool m_bUpperCase;
    bool m_bFitToWidth;
};

} // namespace zr
