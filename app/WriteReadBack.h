#pragma once

#include <string>
#include <vector>

#include "ZrCompare.h"
#include "ZrFile.h"
#include "uikit/MessageBox.h"

class CCameraData;

namespace zr {

// What the user is told after a bulk write: every written row read back, and
// those the camera did not take listed in one message box. The camera's kept
// values stay those written, so a later Save writes what was sent, never
// what the camera answered.
class WriteReadBack {
public:
    WriteReadBack(ui::IMessageBoxes& boxes, CCameraData& camera);

    // `sent`: the values just written, as a .zr file holds them. True when
    // every row took. A communication failure is shown as the camera object
    // shows it (its error box), never as rows that did not take; a stop asked
    // for by the user is no error and shows nothing.
    bool Check(const ZrValues& sent) const;

    // The text of the box, one line per row.
    static std::string NotTakenText(const std::vector<ZrDifference>& differences);

private:
    ui::IMessageBoxes& m_boxes;
    CCameraData& m_camera;
};

} // namespace zr
