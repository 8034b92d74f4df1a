// Reading and saving ".zr" files on the disk: only regular files are read or
// replaced, reads stop where the format ends, and a save replaces the file
// in one step.
#include "ZrFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr {

namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "is a directory";
    if (S_ISFIFO(mode))
        return "is a FIFO, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a file";
    return "is not a regular file";
}

std::string FolderOf(const std::string& file) {
    std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::string NameOf(const std::string& file) {
    std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Follows symbolic links to the file a save replaces, which need not exist
// yet (a link may point to a file still to be made).
bool ResolveLinks(const std::string& path, std::string& target, std::string& why) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = current;
            return true;
        }
        std::vector<char> buffer(PATH_MAX + 1);
        ssize_t n = readlink(current.c_str(), buffer.data(), buffer.size() - 1);
        if (n < 0) {
            why = ErrnoText(errno);
            return false;
        }
        std::string next(buffer.data(), static_cast<std::size_t>(n));
        if (next.empty() || next[0] != '/') {
            std::size_t slash = current.rfind('/');
            next =
                (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + next;
        }
        current = next;
    }
    why = ErrnoText(ELOOP);
    return false;
}

// The process's umask without changing it for other threads where the
// system tells it (Linux); otherwise read by setting and restoring it.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether `entry` has the form mkostemp gives the temporaries of `name`:
// ".NAME." and six letters or digits.
bool IsTemporaryOf(const std::string& name, const std::string& entry) {
    const std::string prefix = "." + name + ".";
    constexpr std::size_t kRandomPart = 6;
    if (entry.size() != prefix.size() + kRandomPart || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(entry[i]);
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Removes the temporaries that saves of `name` killed part-way have left in
// `folder`: regular files of `owner` that no save holds locked. One a running
// save holds is left; so is anything the lock cannot be taken on at once.
void SweepLeftTemporaries(const std::string& folder, const std::string& name,
                          const std::string& own, uid_t owner) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (!IsTemporaryOf(name, entryName) || entryName == own)
            continue;
        const std::string path = folder + "/" + entryName;
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == owner &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd); // also lets the lock go
    }
    ::closedir(dir);
}

// Makes ".NAME.XXXXXX" in `folder` and locks it exclusively; held until the
// temporary has become the target, so that a later save that finds it
// meanwhile leaves it alone. Another save's sweep may remove a new temporary
// before it is locked; then a fresh one is made.
int CreateLockedTemporary(const std::string& folder, const std::string& name, std::string& temp,
                          std::string& why) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder + "/." + name + ".XXXXXX";
        int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) {
            why = ErrnoText(errno);
            return -1;
        }
        struct stat st {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0) {
            why = ErrnoText(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return -1;
        }
        if (st.st_nlink > 0)
            return fd;
        ::close(fd); // swept before it was locked
    }
    why = ErrnoText(EEXIST);
    return -1;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ZrFileError ReadRegularFileStart(const std::string& path, std::size_t limit,
                                 std::vector<uint8_t>& bytes, std::string& why) {
    bytes.clear();
    // Looked at before it is opened, so a device is never opened at all.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = ErrnoText(errno);
        return ZrFileError::CannotRead;
    }
    if (!S_ISREG(st.st_mode)) {
        why = KindOf(st.st_mode);
        return ZrFileError::NotRegularFile;
    }
    // Without blocking: a FIFO swapped in meanwhile must not hang the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = ErrnoText(errno);
        return ZrFileError::CannotRead;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = KindOf(st.st_mode);
        ::close(fd);
        return ZrFileError::NotRegularFile;
    }
    bytes.resize(limit);
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = ErrnoText(errno);
            ::close(fd);
            bytes.clear();
            return ZrFileError::CannotRead;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return ZrFileError::None;
}

ZrFileError CheckSaveTarget(const std::string& path, std::string& why) {
    if (path.empty()) {
        why = "no file name given";
        return ZrFileError::CannotWrite;
    }
    std::string target;
    if (!ResolveLinks(path, target, why))
        return ZrFileError::CannotWrite;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            why = KindOf(st.st_mode);
            return ZrFileError::NotRegularFile;
        }
        // The write bits, not access(): root may write anything, but a file
        // made read-only is meant to stay as it is.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            why = "is read-only";
            return ZrFileError::ReadOnly;
        }
    }
    std::string folder = FolderOf(target);
    if (::stat(folder.c_str(), &st) != 0) {
        why = ErrnoText(errno);
        return ZrFileError::CannotWrite;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = ErrnoText(ENOTDIR);
        return ZrFileError::CannotWrite;
    }
    // The temporary file is made in the folder, so the folder must take one.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        why = ErrnoText(errno);
        return ZrFileError::CannotWrite;
    }
    return ZrFileError::None;
}

ZrFileError WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                std::string& why) {
    if (ZrFileError e = CheckSaveTarget(path, why); e != ZrFileError::None)
        return e;
    std::string target;
    if (!ResolveLinks(path, target, why))
        return ZrFileError::CannotWrite;
    struct stat old {};
    bool replacing = ::stat(target.c_str(), &old) == 0;

    std::string folder = FolderOf(target);
    std::string temp;
    int fd = CreateLockedTemporary(folder, NameOf(target), temp, why);
    if (fd < 0)
        return ZrFileError::CannotWrite;
    auto fail = [&](int error) {
        why = ErrnoText(error);
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        return ZrFileError::CannotWrite;
    };
    mode_t mode = replacing ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    if (replacing && (old.st_uid != geteuid() || old.st_gid != getegid()))
        (void)!::fchown(fd, old.st_uid, old.st_gid); // only a privileged user may; the mode stays
    if (!WriteAll(fd, bytes))
        return fail(errno ? errno : EIO);
    if (::fsync(fd) != 0)
        return fail(errno);
    struct stat own {};
    const uid_t owner = ::fstat(fd, &own) == 0 ? own.st_uid : geteuid();
    SweepLeftTemporaries(folder, NameOf(target), NameOf(temp), owner);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return fail(errno);
    ::close(fd); // written and synced: what close could report has been reported
    SyncFolder(folder);
    return ZrFileError::None;
}

} // namespace zr
