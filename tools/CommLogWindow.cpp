#include "CommLogWindow.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "StringIds.h"
#include "StringTable.h"
#include "WireTap.h"

using zr::tools::WireLogLines;
namespace ui = zr::ui;

namespace {
// Exchanges block the window thread; while they do, the log is repainted
// this often so it stays live.
constexpr std::chrono::milliseconds kRepaintWhileBlocked{200};
} // namespace

CCommLogWindow::CCommLogWindow(ui::IShell& shell, zr::tools::WireTap* tap)
    : m_shell(shell), m_tap(tap ? *tap : zr::tools::WireTap::OfCamera()),
      m_pWindow(shell.CreateLogWindow(*this)) {
    m_pWindow->SetTitle("Communication Log");
    m_pWindow->FitWidthTo(WireLogLines::LongestFrameLine());
    m_lastPaint = std::chrono::steady_clock::now();
    // Subscribing last, after m_pWindow exists, means OnWire never runs without a window; the
    // token is kept for the destructor's Unsubscribe.
    m_token =
        m_tap.Subscribe([this](zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                               std::chrono::system_clock::time_point when) {
            OnWire(direction, bytes, count, when);
        });
}

CCommLogWindow::~CCommLogWindow() {
    m_tap.Unsubscribe(m_token);
}

void CCommLogWindow::Show() {
    m_pWindow->ShowWindow(true);
    m_pWindow->Activate();
}

// The camera talks on the window thread only, so the lines are added here directly.
void CCommLogWindow::OnWire(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                            std::chrono::system_clock::time_point when) {
    // WireLogLines decides whether a burst extends the current line or starts a new one and calls
    // ShowLine with the result.
    m_lines.Add(
        direction, bytes, count, when,
        [this](WireLogLines::Change change, const std::string& line) { ShowLine(change, line); });
    const auto now = std::chrono::steady_clock::now();
    // Repaints at most once per 200 ms and only while visible: with bursts at 100, 250 and 400 ms
    // after construction, only the one at 250 paints.
    if (m_pWindow->IsWindowVisible() && now - m_lastPaint >= kRepaintWhileBlocked) {
        m_shell.PaintNow();
        m_lastPaint = now;
    }
}

void CCommLogWindow::ShowLine(WireLogLines::Change change, const std::string& line) {
    // A grow with no line shown, such as the first burst after Clear, falls through and appends
    // instead.
    if (change == WireLogLines::Change::LastLineGrew && m_pWindow->LineCount() > 0) {
        m_pWindow->ReplaceLastLine(line);
        return;
    }
    m_pWindow->AppendLine(line);
    // Keeps the window at kMaxLines by dropping the oldest: at 20001 lines one is removed.
    if (m_pWindow->LineCount() > kMaxLines)
        m_pWindow->RemoveFirstLines(m_pWindow->LineCount() - kMaxLines);
}

void CCommLogWindow::Clear() {
    m_pWindow->Clear();
    // Resetting the builder too keeps the next burst from growing a line that is no longer shown.
    m_lines.Reset();
}

bool CCommLogWindow::SaveTo(const std::string& path) {
    const std::string text = Text();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // errno is saved before fclose can change it, so the message names the open or write failure.
    const int error = errno;
    // A failed close counts as unwritten, since buffered data is flushed there.
    if (file && std::fclose(file) != 0)
        written = false;
    if (!written) {
        m_shell.ShowMessageBox(
            {"Cannot save the communication log to " + path + ":\n" + std::strerror(error),
             std::string(zr::LoadStringRes(zr::ids::IDS_APP_TITLE)), zr::MessageIcon::Exclamation,
             ui::MessageButtons::Ok});
        return false;
    }
    return true;
}

void CCommLogWindow::OnSave() {
    ui::FilePromptRequest request;
    request.mode = ui::FilePromptMode::Save;
    request.title = "Save Communication Log";
    request.filters = {{"Text Files (*.txt)", "*.txt"}, {"All Files (*.*)", "*.*"}};
    request.defaultExtension = "txt";
    request.initialName = "comm-log.txt";
    const std::string path = m_shell.PromptFileName(request);
    if (!path.empty())
        SaveTo(path);
}
