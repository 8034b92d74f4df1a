/*
 * Declares the Qt log window, which implements ui::ILogWindow on a QWidget whose only stored state
 * is its text view; showing and visibility map straight onto QWidget's own.
 */
#pragma once

#include <QWidget>

#include "uikit/LogWindow.h"

class QPlainTextEdit;

namespace zr::qt {

// The communication-log window on Qt: a read-only text and two buttons.
class QtLogWindow : public QWidget, public ui::ILogWindow {
    Q_OBJECT
public:
    // The button handlers keep events by reference, so the events object must outlive this window.
    QtLogWindow(ui::ILogWindowEvents& events, QWidget* parent);

    void SetTitle(std::string_view utf8) override;
    void FitWidthTo(std::string_view utf8) override;
    void AppendLine(std::string_view utf8) override;
    void ReplaceLastLine(std::string_view utf8) override;
    void RemoveFirstLines(int count) override;
    void Clear() override;
    std::string Text() const override;
    int LineCount() const override;
    void ShowWindow(bool show) override { setVisible(show); }
    bool IsWindowVisible() const override { return isVisible(); }
    void Activate() override;

private:
    // Created once in the constructor as a child of this widget.
    QPlainTextEdit* m_view = nullptr;
};

} // namespace zr::qt
