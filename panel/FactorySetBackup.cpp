/*
 * Turns the user's answer to the backup question into whether the factory set may go ahead, and
 * calls the save callback only for Yes.
 */
#include "FactorySetBackup.h"

namespace zr {

FactorySetBackup::FactorySetBackup(ui::IMessageBoxes& boxes, std::string caption,
                                   std::function<bool()> saveBackup)
    : m_boxes(boxes), m_caption(std::move(caption)), m_saveBackup(std::move(saveBackup)) {}

bool FactorySetBackup::AllowsReset() const {
    switch (m_boxes.ShowMessageBox(
        {kQuestion, m_caption, MessageIcon::Exclamation, ui::MessageButtons::YesNoCancel})) {
    case ui::MessageAnswer::Yes:
        return m_saveBackup();
    case ui::MessageAnswer::No:
        return true;
    // Cancel, and any answer other than Yes or No, refuses the reset.
    default:
        return false;
    }
}

} // namespace zr
