#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zrctl {

// What every message of zrctl on stderr starts with.
inline constexpr const char* kMessagePrefix = "zrctl: ";

// Prints a message on stderr as "zrctl: TEXT", on a line of its own (an open
// progress line is ended first). The progress lines and the byte trace are
// the only other things zrctl writes there.
void Tell(const std::string& text);

// Where the lines meant for stderr go on this thread instead: whole lines,
// without their newline (a station's lines, which get its name before them).
using LineSink = std::function<void(const std::string& line)>;

// Sends this thread's stderr lines to the sink while it lives.
class ScopedThreadStderr {
public:
    explicit ScopedThreadStderr(LineSink sink);
    ~ScopedThreadStderr();
    ScopedThreadStderr(const ScopedThreadStderr&) = delete;
    ScopedThreadStderr& operator=(const ScopedThreadStderr&) = delete;

private:
    LineSink m_sink;
    LineSink* m_previous;
};

// What a run on this thread produced beside its results, as data: the
// messages told (without "zrctl: "), the first of which is its error, and
// the serial number of the camera once read.
struct RunOutcome {
    std::vector<std::string> messages;
    std::string cameraSerial;
};

// Keeps this thread's outcome while it lives.
class ScopedRunOutcome {
public:
    explicit ScopedRunOutcome(RunOutcome& outcome);
    ~ScopedRunOutcome();
    ScopedRunOutcome(const ScopedRunOutcome&) = delete;
    ScopedRunOutcome& operator=(const ScopedRunOutcome&) = delete;

private:
    RunOutcome* m_previous;
};

// The outcome this thread's run fills in, null when none.
RunOutcome* CurrentOutcome();

// Whether this thread's stderr lines go to a sink.
bool HasThreadStderr();
// Writes the text's lines (no newline at its end) to the thread's sink, or
// to stderr.
void WriteStderrLines(const std::string& text);

} // namespace zrctl
