#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "SerialNumber.h"

namespace zr {

// The adjustment-data log: one CSV line per serial number written into a
// camera, with the date and time, the model name, the serial number and the
// adjust-gain value read back from the camera. Lines are only ever added at
// the end; the file is locked while a line is added.
class AdjustLog {
public:
    static constexpr const char* kFileName = "./ZR-VT300DLC_AdjustData.csv";
    static constexpr const char* kCaption = "Serial Number";

    // The header line of an empty file: 日時,機種名,シリアルNo.,標準感度 in code page 932.
    static const std::string kHeader;

    struct Camera {
        std::function<int(int param)>
            uploadParam;                     // reads one parameter; failures are reported by it
        std::function<int(int param)> value; // the stored value of a parameter
    };

    struct Outcome {
        bool written = false;
        std::optional<std::string> modelName; // the name read back, when the camera was read
    };

    explicit AdjustLog(std::string path = kFileName);

    // Replaces the clock (local time) for tests.
    void SetClock(std::function<std::tm()> clock);

    // Adds one line for the camera. Failures (file held by another program,
    // no rights, disk full) are shown through `showMessage`; a failed write
    // leaves the file as it was before.
    Outcome Append(const Camera& camera, int serialDigits,
                   const std::function<void(const UserMessage&)>& showMessage) const;

    // "%4d.%2d.%2d %d:%d," of a local time: month and day padded with blanks.
    static std::string FormatDateTime(const std::tm& t);

private:
    std::string m_path;
    std::function<std::tm()> m_clock;
};

} // namespace zr
