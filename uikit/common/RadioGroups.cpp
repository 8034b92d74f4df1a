/*
 * Scans the template once: after any group start, a radio opens a new group; otherwise it joins
 * the last one. For a group box, then A (CS_GROUP), B, C, then 9600 (CS_GROUP) and 115200, the
 * groups are {A, B, C} and {9600, 115200}.
 */
#include "uikit/common/RadioGroups.h"

#include <algorithm>

namespace zr::ui {

bool StartsGroup(const ControlTemplate& control) {
    return control.kind != ControlKind::RadioButton || (control.style & CS_GROUP);
}

RadioGroups::RadioGroups(const DialogTemplate& dialog) {
    bool inGroupWithRadios = false;
    for (const ControlTemplate& control : dialog.controls) {
        if (StartsGroup(control))
            inGroupWithRadios = false;
        if (control.kind != ControlKind::RadioButton)
            continue;
        if (!inGroupWithRadios)
            m_groups.emplace_back();
        inGroupWithRadios = true;
        m_groups.back().push_back(control.id);
    }
}

// The span views m_groups, so it stays valid only as long as this object.
std::span<const int> RadioGroups::GroupOf(int id) const {
    for (const std::vector<int>& group : m_groups)
        if (std::ranges::find(group, id) != group.end())
            return group;
    return {};
}

} // namespace zr::ui
