#pragma once

#include <span>
#include <vector>

#include "DialogTemplate.h"

// The radio groups of a dialog template, formed once for every toolkit. A
// group runs from a control that starts one to the next such control: a radio
// with CS_GROUP starts a group, and so does every control that is not a radio
// (a Win32 dialog gives each of those WS_GROUP). The radios between two
// starts are one group, in template order.
namespace zr::ui {

bool StartsGroup(const ControlTemplate& control);

class RadioGroups {
public:
    explicit RadioGroups(const DialogTemplate& dialog);

    // The radios of the group `id` belongs to, in template order; empty when
    // `id` is no radio of the template.
    std::span<const int> GroupOf(int id) const;
    const std::vector<std::vector<int>>& Groups() const { return m_groups; }

private:
    std::vector<std::vector<int>> m_groups;
};

} // namespace zr::ui
