#pragma once

#include <cstdio>
#include <string>

namespace zrctl {

// Progress of a long operation on stderr: on a terminal one line that is
// rewritten in place and cleared at the end, elsewhere (asked for) one line
// per step.
class Progress {
public:
    explicit Progress(std::FILE* stream = stderr);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Step(int done, int total, const std::string& text);
    void Finish();

    // True when the stream is a terminal that takes "\r" and the erase-line
    // sequence (the platform's part: posix/, win/).
    static bool CanRewriteLine(std::FILE* stream);
    // True when the stream is a terminal (or a console) at all.
    static bool IsTerminal(std::FILE* stream);

    // Whether there is any progress, for the whole run (none before it is said).
    static void SetShown(bool shown);

private:
    std::FILE* m_stream;
    bool m_inPlace;
    bool m_lineOpen = false;
};

} // namespace zrctl
