#pragma once

#include <functional>
#include <string>

#include "uikit/MessageBox.h"

namespace zr {

// A factory set wipes every setting of the camera; before it starts, the user
// may keep them in a file to undo it later.
class FactorySetBackup {
public:
    static constexpr const char* kQuestion = "Save the current settings before the factory reset?";

    // `saveBackup` saves the camera's settings under a name the user picks;
    // false when the user cancelled or the read or the save failed (any
    // failure has been shown).
    FactorySetBackup(ui::IMessageBoxes& boxes, std::string caption,
                     std::function<bool()> saveBackup);

    // Asks the question. Yes: true only when the backup was saved. No: true,
    // without a backup. Cancel: false. The factory set may start only on true.
    bool AllowsReset() const;

private:
    ui::IMessageBoxes& m_boxes;
    std::string m_caption;
    std::function<bool()> m_saveBackup;
};

} // namespace zr
