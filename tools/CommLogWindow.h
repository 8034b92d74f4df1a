#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include "WireLogLines.h"

class QPlainTextEdit;

namespace zr::tools {
class WireTap;
}

// "Communication Log": every byte exchanged with the camera, live, one line
// per burst in one direction (time, direction, hex, text). Developer mode.
// Logs from construction until destruction, also while hidden, so the wire
// of an exchange that went wrong can be looked at afterwards.
class CCommLogWindow : public QWidget {
    Q_OBJECT
public:
    // Listens on `tap`, by default the tap on theCamera's port.
    explicit CCommLogWindow(QWidget* parent = nullptr, zr::tools::WireTap* tap = nullptr);
    ~CCommLogWindow() override;

    void Clear();
    // Writes the shown lines as a text file; false (and a message) when it cannot.
    bool SaveTo(const QString& path);
    void OnSave();

    QString Text() const;
    int LineCount() const;

    // The lines shown; older lines are dropped beyond this.
    static constexpr int kMaxLines = 20000;

private:
    void OnWire(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                std::chrono::system_clock::time_point when);
    void ShowLine(zr::tools::WireLogLines::Change change, const QString& line);

    zr::tools::WireTap& m_tap;
    int m_token = 0;
    zr::tools::WireLogLines m_lines;
    QPlainTextEdit* m_pView = nullptr;
    QElapsedTimer m_sinceRepaint;
};
