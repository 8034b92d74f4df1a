/*
 * Reads back each written row and sorts the outcome. A user stop gives false silently, and an
 * unfinished read shows the camera's own communication error. Rows that differ are listed in one
 * box.
 */
#include "WriteReadBack.h"

#include "CameraData.h"
#include "ReadBack.h"
#include "StringIds.h"
#include "StringTable.h"

namespace zr {

WriteReadBack::WriteReadBack(ui::IMessageBoxes& boxes, CCameraData& camera)
    : m_boxes(boxes), m_camera(camera) {}

bool WriteReadBack::Check(const ZrValues& sent) const {
    const ReadBackResult readBack = ReadBackWritten(m_camera, sent);
    if (readBack.result == CCameraData::STOPPED)
        return false;
    if (!readBack.Completed()) {
        m_camera.ShowCommError();
        return false;
    }
    if (readBack.differences.empty())
        return true;
    m_boxes.ShowMessageBox({NotTakenText(readBack.differences),
                            std::string(LoadStringRes(ids::IDS_APP_TITLE)),
                            MessageIcon::Exclamation, ui::MessageButtons::Ok});
    return false;
}

std::string WriteReadBack::NotTakenText(const std::vector<ZrDifference>& differences) {
    // Each difference follows the heading on its own line, so two rows give three lines.
    std::string text = "The camera did not take every setting:";
    for (const ZrDifference& difference : differences) {
        text += '\n';
        text += DescribeReadBackDifference(difference);
    }
    return text;
}

} // namespace zr
