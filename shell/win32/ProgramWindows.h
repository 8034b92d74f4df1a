#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How the programs of one session find each other: by their main windows
// (one window class). Each main window carries its program's state in
// window properties, which another process reads without the window's
// thread answering (it may be busy with the camera); a file goes to a
// program as WM_COPYDATA to its main window. Whom a start chooses is the
// application's rule (app/ProgramInstances.h); this is the transport.
namespace zr::win32 {

struct ProgramWindowState {
    bool hasWindow = false; // the main window is up: the program can take a file
    bool closing = false;
    std::int64_t activatedAt = 0;
};

// Puts `state` on the main window `frame`.
void PublishProgramState(HWND frame, const ProgramWindowState& state);
// What a main window carries (all false and 0 before its program published).
ProgramWindowState ReadProgramState(HWND frame);

// The main windows of class `frameClass` there are now, hidden ones
// included (a closing program keeps its window until it ends).
std::vector<HWND> FindProgramWindows(const std::wstring& frameClass);

// Hands `path` (made whole) to the program of `frame`; `ask`: it asks
// before sending the file's settings to its camera. True when it took it.
bool SendFileToProgram(HWND frame, const std::string& path, bool ask, DWORD timeoutMs = 5000);

// Waits until the process of `frame` has ended; true when it has within `timeoutMs`.
bool WaitForProgramEnd(HWND frame, DWORD timeoutMs);

// A handed-over file, as the main window receives it in WM_COPYDATA.
struct HandedOver {
    std::string path;
    bool ask = false;
};
// Nothing when the message is not ours.
std::optional<HandedOver> HandedOverFile(LPARAM copyData);

// The COPYDATASTRUCT tags of a handed-over file: without and with the question.
constexpr ULONG_PTR kOpenFileTag = 0x5A52'4F50;    // "ZROP"
constexpr ULONG_PTR kOpenFileAskTag = 0x5A52'4F51; // "ZROQ"

} // namespace zr::win32
