// Who holds a serial device on Linux: the kernel's lock table, UUCP lock
// files and the open files of the processes this user may look into.
#include "DeviceHolders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace zr {
namespace {

std::optional<int> ParsePid(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t\n");
    if (start == std::string::npos)
        return std::nullopt;
    std::size_t end = text.find_first_not_of("0123456789", start);
    std::string digits =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    int pid = std::stoi(digits);
    return pid > 0 ? std::optional<int>(pid) : std::nullopt;
}

std::vector<int> ProcessIds(const std::string& procRoot) {
    std::vector<int> pids;
    DIR* dir = opendir(procRoot.c_str());
    if (!dir)
        return pids;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
            if (std::optional<int> pid = ParsePid(name))
                pids.push_back(*pid);
    }
    closedir(dir);
    return pids;
}

bool ProcessExists(const std::string& procRoot, int pid) {
    struct stat st {};
    return stat((procRoot + "/" + std::to_string(pid)).c_str(), &st) == 0;
}

std::string ProcessName(const std::string& procRoot, int pid) {
    std::ifstream in(procRoot + "/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return true;
    // The same character device reached through another node.
    return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

// Lines such as "1: FLOCK  ADVISORY  WRITE 4711 00:05:3 0 EOF"; a waiter's
// line ("1: -> FLOCK ...") names a process that does not hold the lock.
void FromLockTable(const std::string& procRoot, const struct stat& device, std::vector<int>& pids) {
    std::ifstream in(procRoot + "/locks");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, kind, mode, access, pidText, where;
        fields >> id >> kind;
        if (kind == "->")
            continue;
        fields >> mode >> access >> pidText >> where;
        unsigned major = 0, minor = 0;
        unsigned long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%lu", &major, &minor, &inode) != 3)
            continue;
        if (makedev(major, minor) != device.st_dev || inode != device.st_ino)
            continue;
        if (std::optional<int> pid = ParsePid(pidText)) // -1 for a lock of an open file description
            pids.push_back(*pid);
    }
}

// LCK..ttyUSB0 for /dev/ttyUSB0; LCK..pts_3 (and LCK..3) for /dev/pts/3.
std::vector<std::string> LockFileNames(const std::string& device) {
    std::string path = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
    std::string flat = path;
    std::replace(flat.begin(), flat.end(), '/', '_');
    std::string base = device.substr(device.find_last_of('/') + 1);
    std::vector<std::string> names{"LCK.." + base};
    if (flat != base)
        names.push_back("LCK.." + flat);
    return names;
}

// A lock file holds the process id as text (or, from old programs, as a
// binary int); one whose process has ended is stale and says nothing.
// Calls found(path, pid, alive) for each lock file of the device.
void ForEachLockFile(const DeviceHolderSources& sources, const std::string& device,
                     const std::function<void(const std::string&, int, bool)>& found) {
    std::vector<std::string> seen; // each file once, however many linked folders reach it
    for (const std::string& dir : sources.lockDirs) {
        for (const std::string& name : LockFileNames(device)) {
            const std::string path = dir + "/" + name;
            std::ifstream in(path, std::ios::binary);
            if (!in)
                continue;
            char resolved[PATH_MAX];
            const std::string real = realpath(path.c_str(), resolved) ? resolved : path;
            if (std::find(seen.begin(), seen.end(), real) != seen.end())
                continue;
            seen.push_back(real);
            std::string content((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
            std::optional<int> pid = ParsePid(content);
            if (!pid && content.size() == sizeof(int)) {
                int binary = 0;
                std::copy(content.begin(), content.end(), reinterpret_cast<char*>(&binary));
                if (binary > 0)
                    pid = binary;
            }
            found(path, pid.value_or(0), pid && ProcessExists(sources.procRoot, *pid));
        }
    }
}

void FromLockFiles(const DeviceHolderSources& sources, const std::string& device,
                   std::vector<int>& pids) {
    ForEachLockFile(sources, device, [&pids](const std::string&, int pid, bool alive) {
        if (alive)
            pids.push_back(pid);
    });
}

void FromOpenFiles(const std::string& procRoot, const struct stat& device, std::vector<int>& pids) {
    for (int pid : ProcessIds(procRoot)) {
        std::string fdDir = procRoot + "/" + std::to_string(pid) + "/fd";
        DIR* dir = opendir(fdDir.c_str());
        if (!dir)
            continue; // another user's process
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            struct stat st {};
            if (stat((fdDir + "/" + entry->d_name).c_str(), &st) == 0 && SameFile(st, device)) {
                pids.push_back(pid);
                break;
            }
        }
        closedir(dir);
    }
}

} // namespace

std::vector<DeviceHolder> FindDeviceHolders(const std::string& device,
                                            const DeviceHolderSources& sources) {
    struct stat target {};
    if (stat(device.c_str(), &target) != 0)
        return {};
    // A lock is what keeps others out, so its holders are the answer. Without
    // one (a holder that set exclusive use on the terminal, or took no lock),
    // every process that has the device open is named.
    std::vector<int> pids;
    FromLockTable(sources.procRoot, target, pids);
    FromLockFiles(sources, device, pids);
    if (pids.empty())
        FromOpenFiles(sources.procRoot, target, pids);
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    std::vector<DeviceHolder> holders;
    for (int pid : pids)
        holders.push_back({pid, ProcessName(sources.procRoot, pid)});
    return holders;
}

std::vector<std::string> FindStaleLockFiles(const std::string& device,
                                            const DeviceHolderSources& sources) {
    std::vector<std::string> stale;
    ForEachLockFile(sources, device, [&stale](const std::string& path, int, bool alive) {
        if (!alive)
            stale.push_back(path);
    });
    return stale;
}

// The kernel names the pseudo-terminal a master descriptor serves in the
// descriptor's fdinfo ("tty-index:\t5" for /dev/pts/5).
bool HoldsFarEnd(int pid, const std::string& device, const std::string& procRoot) {
    char resolved[PATH_MAX];
    if (!realpath(device.c_str(), resolved))
        return false;
    const std::string path = resolved;
    const std::string ptsDir = "/dev/pts/";
    if (path.rfind(ptsDir, 0) != 0)
        return false;
    const std::string index = path.substr(ptsDir.size());
    const std::string base = procRoot + "/" + std::to_string(pid);
    DIR* dir = opendir((base + "/fd").c_str());
    if (!dir)
        return false;
    bool holds = false;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[PATH_MAX];
        const std::string link = base + "/fd/" + entry->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        const std::string name(target, static_cast<std::size_t>(n));
        if (name != "/dev/ptmx" && name != "/dev/pts/ptmx")
            continue;
        std::ifstream info(base + "/fdinfo/" + entry->d_name);
        std::string line;
        while (std::getline(info, line)) {
            if (line.rfind("tty-index:", 0) != 0)
                continue;
            const std::size_t digits = line.find_first_not_of(" \t", 10);
            holds = digits != std::string::npos && line.substr(digits) == index;
            break;
        }
        if (holds)
            break;
    }
    closedir(dir);
    return holds;
}

std::string HolderNotFoundText() {
    return "; which one could not be found (it may belong to another user).";
}

} // namespace zr
