// Reading and saving ".zr" files on the disk: only regular files are read or
// replaced, reads stop where the format ends, and a save replaces the file
// in one step.
#include "ZrFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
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

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ZrFileError ReadZrFileBytes(const std::string& path, std::vector<uint8_t>& bytes,
                            std::string& why) {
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
    bytes.resize(kZrReadLimit);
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
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = KindOf(st.st_mode);
        return ZrFileError::NotRegularFile;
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
    std::string temp = folder + "/." + NameOf(target) + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = ErrnoText(errno);
        return ZrFileError::CannotWrite;
    }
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
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return fail(errno);
    SyncFolder(folder);
    return ZrFileError::None;
}

} // namespace zr
