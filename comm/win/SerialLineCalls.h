// The Win32 calls that SerialLine makes on an open port's handle, as one
// table that every SerialLine goes through. It holds the system's functions;
// a test puts its own in an entry to make that call fail the way a driver
// does when its device goes away (a USB adapter pulled, say), and puts the
// system's back with Restore. The calls whose results the line does not use
// (SetupComm, GetCommProperties, CloseHandle) and the open itself are made
// directly.
//
// Brings in <windows.h>: include it after the core's headers, whose names
// (ONESTOPBIT, PURGE_*, CE_*) <windows.h> defines as macros.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace zr {

struct SerialLineCalls {
    decltype(&::ReadFile) readFile = ::ReadFile;
    decltype(&::WriteFile) writeFile = ::WriteFile;
    decltype(&::ClearCommError) clearCommError = ::ClearCommError;
    decltype(&::PurgeComm) purgeComm = ::PurgeComm;
    decltype(&::SetCommTimeouts) setCommTimeouts = ::SetCommTimeouts;
    decltype(&::GetCommState) getCommState = ::GetCommState;
    decltype(&::SetCommState) setCommState = ::SetCommState;

    // The system's functions again, in every entry.
    void Restore() { *this = SerialLineCalls{}; }
};

// The table in use. Not guarded: change it only while no other thread is
// inside a SerialLine.
SerialLineCalls& SerialCalls();

} // namespace zr
