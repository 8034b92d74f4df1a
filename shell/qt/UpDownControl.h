#pragma once

#include <QWidget>

class QToolButton;

namespace zr {

// An up-down control: two arrow buttons that ask for a step. It keeps a
// range for its owner but changes nothing by itself; the owner decides what
// a step does to its buddy field.
class UpDownControl : public QWidget {
    Q_OBJECT
public:
    explicit UpDownControl(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }

signals:
    // +1 for the up arrow, -1 for the down arrow.
    void stepRequested(int delta);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum = 0;
    int m_maximum = 100;
};

} // namespace zr
