// What one round of the keeper on a station came to: its word in the report,
// the log and the journal, the exit status it stands for, and how urgent it
// is to the plant.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zr {

enum class KeepResult {
    Kept,          // the camera held its settings
    Restored,      // rows that had drifted were written back
    Replaced,      // a new camera was adopted and given the settings
    Differs,       // on-drift = report: rows differ, nothing was written
    OtherCamera,   // not the station's camera: nothing was written
    Busy,          // another program holds the port: nothing was sent
    Lost,          // the camera is gone
    CameraFailure, // an exchange failed
    NotTaken,      // a row written did not take
};

// kept, restored, replaced, differs, other camera, busy, lost, camera
// failure, not taken.
const char* KeepResultWord(KeepResult result);
// 0 for kept, restored and replaced; 4 for differs and not taken; else 1.
int KeepResultExit(KeepResult result);
// The journal's priority (syslog levels): info 6, warning 4, error 3.
int KeepResultPriority(KeepResult result);

// The fields of a result's journal entry, in order: MESSAGE, PRIORITY,
// SYSLOG_IDENTIFIER, ZR_STATION, ZR_CAMERA_SERIAL (when a camera answered),
// ZR_RESULT.
std::vector<std::pair<std::string, std::string>> KeepJournalFields(const std::string& message,
                                                                   KeepResult result,
                                                                   const std::string& station,
                                                                   const std::string& serial);

} // namespace zr
