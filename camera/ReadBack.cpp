/*
 * Checks a write by reading chosen rows back from the camera and comparing them with what was
 * sent. Progress is reported for each row, and a stop request is checked before each read. Each
 * read restores the camera object's kept value afterwards. The camera's value goes into a copy of
 * the sent values, which CompareRows then checks against the original.
 */
#include "ReadBack.h"

#include <array>

#include "CameraData.h"
#include "StringIds.h"
#include "StringTable.h"
#include "UserInterface.h"

namespace zr {

bool IsReadBackRow(int index) {
    return IsReadableParam(index) && index != PI_FACTORY_SET;
}

ReadBackResult ReadBackWritten(CCameraData& camera, const ZrValues& sent,
                               const std::vector<int>& rows) {
    // Filters and removes repeats while keeping first-seen order, so rows {8, 3, 8} read 8 and
    // then 3.
    std::vector<int> toRead;
    std::array<bool, PARAM_COUNT> listed{};
    for (int row : rows) {
        if (IsReadBackRow(row) && !listed[static_cast<std::size_t>(row)]) {
            listed[static_cast<std::size_t>(row)] = true;
            toRead.push_back(row);
        }
    }

    LongOperation operation(camera.UserInterface(), kReadingBackTitle);
    ReadBackResult outcome;
    // held starts as the sent values, so any row never read keeps its sent value.
    ZrValues held = sent;
    std::vector<int> read;
    const int total = static_cast<int>(toRead.size());
    for (int n = 0; n < total; ++n) {
        const int row = toRead[static_cast<std::size_t>(n)];
        if (StopRequested(camera.UserInterface())) {
            outcome.result = CCameraData::STOPPED;
            outcome.failedRow = row;
            break;
        }
        std::string name = CCameraParams::GetParamName(row);
        ReportProgress(camera.UserInterface(),
                       {ProgressActivity::ReadingAll, FormatStringRes(ids::IDS_UPLOADING, {name}),
                        name, row, n + 1, total});
        // ReadParam keeps what it reads; the kept value is put back at once.
        const int kept = camera.GetValue(row, false);
        int result = camera.ReadParam(row);
        const int cameraValue = camera.GetValue(row, true);
        // Restored before the result is checked, so a failed read also leaves the kept value
        // unchanged.
        camera.SetValue(row, kept, false);
        if (result < 0) {
            outcome.result = result;
            outcome.failedRow = row;
            break;
        }
        held[static_cast<std::size_t>(row)] = cameraValue;
        read.push_back(row);
    }
    // Runs after a stop or a failure too, covering only the rows that were read.
    outcome.differences = CompareRows(sent, held, read);
    return outcome;
}

ReadBackResult ReadBackWritten(CCameraData& camera, const ZrValues& sent) {
    return ReadBackWritten(camera, sent, ComparedRows());
}

std::string DescribeReadBackDifference(const ZrDifference& difference) {
    return CCameraParams::GetParamName(difference.index) + " (row " +
           std::to_string(difference.index) + "): sent " + std::to_string(difference.expected) +
           ", the camera holds " + std::to_string(difference.actual);
}

} // namespace zr
