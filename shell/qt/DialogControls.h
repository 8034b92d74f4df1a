#pragma once

#include <QHash>
#include <QSize>
#include <QString>
#include <vector>

#include "DialogTemplate.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QListWidget;
class QScrollBar;
class QWidget;

namespace zr {

// The controls of one dialog template, built as children of a window and
// reached by their numeric ids, with the few operations the windows' rules
// are written in: check, enable, show, text.
class DialogControls {
public:
    // Builds every control of the template into `parent`, in tab order, placed
    // in dialog units of the template's font (which the parent takes on).
    // Push-like radios are checkable push buttons; each radio group is an
    // exclusive button group. Returns the template's size in pixels.
    QSize Build(QWidget* parent, const DialogTemplate& dialog);

    QWidget* Control(int id) const { return m_controls.value(id, nullptr); }
    QAbstractButton* Button(int id) const;
    QScrollBar* ScrollBar(int id) const;
    QLabel* Label(int id) const;
    QListWidget* List(int id) const;
    QButtonGroup* RadioGroup(int radioId) const { return m_radioGroups.value(radioId, nullptr); }
    const std::vector<int>& Ids() const { return m_ids; }

    bool IsChecked(int id) const;
    // Checks or unchecks one button; unchecking the checked radio of a group
    // leaves the whole group unchecked.
    void SetChecked(int id, bool checked);
    void Enable(int id, bool enable);
    void Show(int id, bool show);
    void SetText(int id, const QString& text);
    QString Text(int id) const;

private:
    QHash<int, QWidget*> m_controls;
    QHash<int, QButtonGroup*> m_radioGroups;
    std::vector<int> m_ids;
};

} // namespace zr
