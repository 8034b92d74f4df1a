#pragma once

#include <string>
#include <string_view>

// The communication-log window: a top-level, read-only text of lines with
// two buttons, "Clear" and "Save...". It shows lines the rule gives it; the
// toolkit keeps the view scrolled to the last line while it was there. Esc
// hides it, as its close box does.
namespace zr::ui {

class ILogWindowEvents {
public:
    virtual ~ILogWindowEvents() = default;

    virtual void OnClearClicked() = 0;
    virtual void OnSaveClicked() = 0;
};

class ILogWindow {
public:
    virtual ~ILogWindow() = default;

    virtual void SetTitle(std::string_view utf8) = 0;
    // Makes the window wide enough to show this line whole in its font, but
    // no wider than the screen.
    virtual void FitWidthTo(std::string_view utf8) = 0;
    virtual void AppendLine(std::string_view utf8) = 0;
    // The last line grew: replaces it (appends when there is none).
    virtual void ReplaceLastLine(std::string_view utf8) = 0;
    virtual void RemoveFirstLines(int count) = 0;
    virtual void Clear() = 0;
    // Every line, '\n' after each.
    virtual std::string Text() const = 0;
    virtual int LineCount() const = 0;

    virtual void ShowWindow(bool show) = 0;
    virtual bool IsWindowVisible() const = 0;
    virtual void Activate() = 0;
};

} // namespace zr::ui
