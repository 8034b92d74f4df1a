/*
 * Tells a caller when serial device nodes may have come or gone. LookAtDevice describes what one
 * path leads to now; DeviceWatch waits on inotify events in the device folder and its serial and
 * serial/by-id subfolders. Wait reports any event at all as a change without saying which, so the
 * caller looks again; without inotify it sleeps the timeout and reports a change every time.
 */
#include "DeviceWatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <map>

namespace zr {

DeviceNode LookAtDevice(const std::string& path) {
    DeviceNode node;
    struct stat own {};
    // lstat first, then stat: a missing path and a dangling link both leave present false, and
    // stat follows a link to the device whose rdev is kept.
    if (::lstat(path.c_str(), &own) != 0)
        return node;
    struct stat device {};
    if (::stat(path.c_str(), &device) != 0)
        return node; // a dangling link: nothing there
    node.present = true;
    node.rdev = static_cast<std::uint64_t>(device.st_rdev);
    if (S_ISLNK(own.st_mode)) {
        // The link node's own inode, apart from the rdev of the device it resolves to.
        node.link = static_cast<std::uint64_t>(own.st_ino);
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            node.target = resolved;
    }
    return node;
}

struct DeviceWatch::Impl {
    int fd = -1;
    std::array<std::string, 3> folders;
    std::map<int, std::string> watched; // watch descriptor -> folder

    // Adds the watches of the folders that exist now; adding one already
    // watched changes nothing.
    void AddWatches() {
        for (const std::string& folder : folders) {
            // A folder that is missing or not a folder (IN_ONLYDIR) fails here and is tried again
            // after the next Wait.
            const int wd = ::inotify_add_watch(fd, folder.c_str(),
                                               IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM |
                                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
            if (wd >= 0)
                watched[wd] = folder;
        }
    }
};

DeviceWatch::DeviceWatch(std::string devDir) : m_impl(std::make_unique<Impl>()) {
    // Non-blocking, so the read loop in Wait ends once the queue is drained instead of blocking.
    m_impl->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_impl->folders = {devDir, devDir + "/serial", devDir + "/serial/by-id"};
    if (m_impl->fd >= 0)
        m_impl->AddWatches();
}

DeviceWatch::~DeviceWatch() {
    if (m_impl->fd >= 0)
        ::close(m_impl->fd);
}

bool DeviceWatch::Wait(std::chrono::milliseconds timeout) {
    if (m_impl->fd < 0) { // no inotify: a look at every timeout
        ::poll(nullptr, 0, static_cast<int>(timeout.count()));
        return true;
    }
    pollfd p{m_impl->fd, POLLIN, 0};
    // A timeout or a poll error gives false: nothing seen.
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    // Events vary in length, each the fixed header plus len bytes of name, so the walk steps by
    // that sum; the alignment keeps each header cast aligned.
    alignas(inotify_event) char buffer[8192];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(m_impl->fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_IGNORED)
                m_impl->watched.erase(event->wd); // its folder went away
            changed = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // A folder made since (serial/by-id with the first adapter) is watched
    // from now on.
    m_impl->AddWatches();
    return changed;
}

} // namespace zr
