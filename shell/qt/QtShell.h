#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "uikit/Shell.h"

class QWidget;

namespace zr::qt {

class QtFrame;

// The per-user settings store on QSettings: "section/key" under the
// program's company and application names.
class QtSettingsStore : public ui::ISettingsStore {
public:
    std::optional<std::string> GetString(std::string_view section,
                                         std::string_view key) const override;
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    std::optional<int> GetInt(std::string_view section, std::string_view key) const override;
    void WriteInt(std::string_view section, std::string_view key, int value) override;
    void Remove(std::string_view section, std::string_view key) override;
};

// The seam on Qt Widgets, built once in main() after the QApplication.
class QtShell : public QObject, public ui::IShell {
    Q_OBJECT
public:
    explicit QtShell(QStringList arguments);
    ~QtShell() override;

    ui::MessageAnswer ShowMessageBox(const ui::MessageRequest& request) override;
    void Beep() override;
    std::string PromptFileName(const ui::FilePromptRequest& request) override;
    int Run() override;
    void Quit(int exitCode) override;
    void SetIdleHandler(std::function<void()> handler) override;
    // Paints every window, and lets a window shown a moment ago reach the
    // screen first (up to kFirstExposureWaitMs).
    void PaintNow() override;
    void BlockInput(bool block) override;
    bool IsInputBlocked() const override { return m_inputBlocks > 0; }
    void LetInputThrough(const ui::IDialog* dialog) override;
    std::unique_ptr<ui::IFrame> CreateFrame(ui::IFrameEvents& events) override;
    ui::IFrame* MainFrame() const override;
    std::unique_ptr<ui::IDialog> CreateDialog(const DialogTemplate& dialog, ui::DialogRole role,
                                              ui::IDialogEvents& events) override;
    std::unique_ptr<ui::ILogWindow> CreateLogWindow(ui::ILogWindowEvents& events) override;
    ui::ISettingsStore& Settings() override { return m_settings; }
    std::string ProgramPath() const override;
    std::string ToolkitVersion() const override;

    // The main window as a widget, for what still hosts Qt widgets directly.
    QtFrame* Frame() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAboutToBlock();
    QWidget* Owner() const;
    bool IsForInputThrough(const QObject* receiver) const;

    QStringList m_arguments;
    QtSettingsStore m_settings;
    QPointer<QtFrame> m_frame;
    std::function<void()> m_idle;
    QMetaObject::Connection m_idleConnection;
    int m_inputBlocks = 0;
    QPointer<QWidget> m_inputThrough;
    static constexpr qint64 kFirstExposureWaitMs = 200;
    static QList<QWidget*> WindowsAwaitingFirstExposure();
};

} // namespace zr::qt
