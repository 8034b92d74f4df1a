#include "Progress.h"

namespace zrctl {
namespace {
bool g_shown = false;
}

void Progress::SetShown(bool shown) {
    g_shown = shown;
}

Progress::Progress(std::FILE* stream) : m_stream(stream), m_inPlace(CanRewriteLine(stream)) {}

Progress::~Progress() {
    Finish();
}

// Looked at on every step: the progress line of the installed user
// interface exists before the options are parsed.
void Progress::Step(int done, int total, const std::string& text) {
    if (!g_shown)
        return;
    if (m_inPlace) {
        std::fprintf(m_stream, "\r\033[K[%2d/%d] %s", done, total, text.c_str());
        m_lineOpen = true;
    } else {
        std::fprintf(m_stream, "[%2d/%d] %s\n", done, total, text.c_str());
    }
    std::fflush(m_stream);
}

void Progress::Finish() {
    if (m_lineOpen) {
        std::fputs("\r\033[K", m_stream);
        std::fflush(m_stream);
        m_lineOpen = false;
    }
}

} // namespace zrctl
