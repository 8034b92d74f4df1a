/*
 * Maps each keeper result to its word in the report, its process exit status, its journal
 * priority, and the ordered field list of its journal entry. The three switches are separate: for
 * a value it does not name, KeepResultWord returns "?", and the other two fall to their default
 * branch.
 */
#include "KeepResult.h"

namespace zr {

const char* KeepResultWord(KeepResult result) {
    switch (result) {
    case KeepResult::Kept:
        return "kept";
    case KeepResult::Restored:
        return "restored";
    case KeepResult::Replaced:
        return "replaced";
    case KeepResult::Differs:
        return "differs";
    case KeepResult::OtherCamera:
        return "other camera";
    case KeepResult::Busy:
        return "busy";
    case KeepResult::Lost:
        return "lost";
    case KeepResult::CameraFailure:
        return "camera failure";
    case KeepResult::NotTaken:
        return "not taken";
    }
    return "?";
}

// Other camera, busy, lost and camera failure all fall to the default, 1.
int KeepResultExit(KeepResult result) {
    switch (result) {
    case KeepResult::Kept:
    case KeepResult::Restored:
    case KeepResult::Replaced:
        return 0;
    case KeepResult::Differs:
    case KeepResult::NotTaken:
        return 4;
    default:
        return 1;
    }
}

// The numbers are syslog levels. Other camera, differs, busy and lost fall to the default and are
// warnings.
int KeepResultPriority(KeepResult result) {
    constexpr int kError = 3, kWarning = 4, kInfo = 6;
    switch (result) {
    case KeepResult::Kept:
    case KeepResult::Restored:
    case KeepResult::Replaced:
        return kInfo;
    case KeepResult::CameraFailure:
    case KeepResult::NotTaken:
        return kError;
    default:
        return kWarning;
    }
}

// ZR_CAMERA_SERIAL is added only for a non-empty serial, so an entry without a camera has one
// field fewer. ZR_RESULT always comes last and uses the same word as the report.
std::vector<std::pair<std::string, std::string>> KeepJournalFields(const std::string& message,
                                                                   KeepResult result,
                                                                   const std::string& station,
                                                                   const std::string& serial) {
    std::vector<std::pair<std::string, std::string>> fields{
        {"MESSAGE", message},
        {"PRIORITY", std::to_string(KeepResultPriority(result))},
        {"SYSLOG_IDENTIFIER", "zrctl"},
        {"ZR_STATION", station}};
    if (!serial.empty())
        fields.emplace_back("ZR_CAMERA_SERIAL", serial);
    fields.emplace_back("ZR_RESULT", KeepResultWord(result));
    return fields;
}

} // namespace zr
