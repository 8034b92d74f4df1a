// The system's words on Linux: strerror, and what the user can do about a
// device they may not open: its group and whether this session is in it.
#include "platform/DeviceAdvice.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace zr::platform {
namespace {

// Falls back to the numeric id when the group database has no entry for it, so the advice still
// names a group, e.g. "1001".
std::string GroupName(gid_t gid) {
    if (const group* g = getgrgid(gid))
        return g->gr_name;
    return std::to_string(gid);
}

// The effective group is checked first, then the supplementary list. getgroups(0, nullptr) only
// asks for the count, and a count of zero or an error means there is nothing further to search.
bool ProcessHasGroup(gid_t gid) {
    if (getegid() == gid)
        return true;
    int n = getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    // The second call returns how many entries it filled, and the loop uses that count rather than
    // the first one.
    n = getgroups(n, groups.data());
    for (int i = 0; i < n; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    return false;
}

} // namespace

// When stat fails, the advice names only the device. Otherwise it names the owning group. A member
// of the group gets a note only if the group lacks the read or write bit. A non-member is shown
// the usermod line only when the group may both read and write, since joining would not help
// otherwise.
std::string PermissionAdvice(const std::string& device) {
    struct stat st {};
    if (stat(device.c_str(), &st) != 0)
        return "no permission to open " + device + ".";
    std::string group = GroupName(st.st_gid);
    std::string advice =
        "no permission to open " + device + ": the device belongs to group \"" + group + "\"";
    // Both bits must be set for the group to count as able to use the device.
    bool groupMayUse = (st.st_mode & S_IRGRP) && (st.st_mode & S_IWGRP);
    if (ProcessHasGroup(st.st_gid)) {
        if (!groupMayUse)
            advice += ", which may not read and write it";
        return advice + ".";
    }
    advice += ", and you are not in that group in this session.";
    if (groupMayUse)
        advice +=
            "\nAdd yourself with: sudo usermod -aG " + group + " $USER, then log out and in again.";
    return advice;
}

std::string SystemErrorText(int errnoValue) {
    return std::strerror(errnoValue);
}

} // namespace zr::platform
