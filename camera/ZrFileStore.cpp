// Reading and saving ".zr" files on the disk: only regular files are read or
// replaced, reads stop where the format ends, and a save replaces the file
// in one step.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ZrFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#endif

namespace zr {

#ifndef _WIN32
namespace {

// Turns an errno value into the system's message, used as the `why` of every POSIX failure below.
std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Names the kind of a file that is not regular; anything that is not a directory, FIFO or device,
// a socket for instance, gets the last text.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "is a directory";
    if (S_ISFIFO(mode))
        return "is a FIFO, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a file";
    return "is not a regular file";
}

// Splits at the last slash: "a/b.zr" gives "a", "/b.zr" gives "/", and a bare "b.zr" gives "." so
// the temporary is made in the working directory.
std::string FolderOf(const std::string& file) {
    std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// The part after the last slash, or the whole string when there is none: "a/b.zr" gives "b.zr".
std::string NameOf(const std::string& file) {
    std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Follows symbolic links to the file a save replaces, which need not exist
// yet (a link may point to a file still to be made).
bool ResolveLinks(const std::string& path, std::string& target, std::string& why) {
    std::string current = path;
    // At most 40 hops; a longer chain or a loop of links ends with ELOOP as the reason.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path that cannot be lstat'ed (not there yet) or that is no link ends the walk as the
        // target, so a link to a file still to be made resolves to that file's name.
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = current;
            return true;
        }
        // readlink writes no terminating zero, so the returned length n is what builds the string;
        // one byte of the buffer is kept spare.
        std::vector<char> buffer(PATH_MAX + 1);
        ssize_t n = readlink(current.c_str(), buffer.data(), buffer.size() - 1);
        if (n < 0) {
            why = ErrnoText(errno);
            return false;
        }
        std::string next(buffer.data(), static_cast<std::size_t>(n));
        // A relative link is read against the link's own folder: link "dir/a.zr" pointing to
        // "b.zr" gives "dir/b.zr"; a link with no slash in its path keeps the text unchanged.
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
    // The status line reads like "Umask:\t0022"; the text after the six-character label is parsed
    // as octal, and stoul skips the leading tab.
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    // Without that line the umask is set to 022 and restored at once; for that moment other
    // threads creating files see 022.
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// Loops because write may accept fewer bytes than asked; an interrupted call is retried, and a
// zero or failing write returns false with errno left for the caller.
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

// Syncs the folder itself so the rename reaches the disk, not only the file's data; a folder that
// cannot be opened is passed over and the save still succeeds.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// Reads at most kZrReadLimit bytes, so a huge regular file costs no more than a valid one; on
// success `bytes` may be shorter than the limit and DecodeZr judges it, and on any failure it is
// left empty.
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
    // Checked again on the open descriptor, because the path may have been replaced between stat
    // and open; only what was really opened counts.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = KindOf(st.st_mode);
        ::close(fd);
        return ZrFileError::NotRegularFile;
    }
    // Sized to the limit first and shrunk to what was read; the loop stops at end of file or when
    // the limit is reached.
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

// Follows links first, then checks in order: an existing target must be a regular file, and its
// folder must exist, be a directory and let the effective user add entries.
ZrFileError CheckSaveTarget(const std::string& path, std::string& why) {
    if (path.empty()) {
        why = "no file name given";
        return ZrFileError::CannotWrite;
    }
    std::string target;
    if (!ResolveLinks(path, target, why))
        return ZrFileError::CannotWrite;
    struct stat st {};
    // A target that does not exist yet makes stat fail and passes here; only an existing target
    // that is not a regular file is refused.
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

// Repeats CheckSaveTarget so a caller that skipped it still gets its refusals, then resolves links
// again to know which file the rename replaces, so a link itself is never renamed over.
ZrFileError WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                std::string& why) {
    if (ZrFileError e = CheckSaveTarget(path, why); e != ZrFileError::None)
        return e;
    std::string target;
    if (!ResolveLinks(path, target, why))
        return ZrFileError::CannotWrite;
    struct stat old {};
    // A target that cannot be stat'ed is treated as a new file.
    bool replacing = ::stat(target.c_str(), &old) == 0;

    std::string folder = FolderOf(target);
    // The temporary sits in the target's folder so the rename stays within one file system;
    // mkostemp overwrites the six X's in place, so `temp` then holds the real name.
    std::string temp = folder + "/." + NameOf(target) + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = ErrnoText(errno);
        return ZrFileError::CannotWrite;
    }
    // Every failure after the temporary exists goes through here: the descriptor is closed if
    // still open and the temporary removed, so the target is never touched.
    auto fail = [&](int error) {
        why = ErrnoText(error);
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        return ZrFileError::CannotWrite;
    };
    // An old file lends its own permission bits; a new one gets 0666 less the umask, so umask 022
    // gives 0644.
    mode_t mode = replacing ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    if (replacing && (old.st_uid != geteuid() || old.st_gid != getegid()))
        (void)!::fchown(fd, old.st_uid, old.st_gid); // only a privileged user may; the mode stays
    if (!WriteAll(fd, bytes))
        return fail(errno ? errno : EIO);
    // Synced before the rename, so a crash cannot leave the target's name on a file whose data
    // never reached the disk.
    if (::fsync(fd) != 0)
        return fail(errno);
    // fd is set to -1 before the check so that `fail` does not close it twice; a failing close can
    // report a late write error, and then the temporary is removed.
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    // rename replaces the target in one step: a reader sees the old file or the new one, never a
    // mix.
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return fail(errno);
    SyncFolder(folder);
    return ZrFileError::None;
}

#else // _WIN32

namespace {

// Turns a Windows error code into its system message through the standard system category.
std::string WindowsErrorText(DWORD error) {
    return std::system_category().message(static_cast<int>(error));
}

} // namespace

// Same contract as the POSIX reader: the status is looked at first so a missing file or a
// directory is refused unopened, then at most kZrReadLimit bytes are read.
ZrFileError ReadZrFileBytes(const std::string& path, std::vector<uint8_t>& bytes,
                            std::string& why) {
    namespace fs = std::filesystem;
    bytes.clear();
    std::error_code ec;
    fs::file_status status = fs::status(fs::path(path), ec);
    if (ec || !fs::exists(status)) {
        why = ec ? ec.message() : "No such file or directory";
        return ZrFileError::CannotRead;
    }
    if (!fs::is_regular_file(status)) {
        why = fs::is_directory(status) ? "is a directory" : "is not a regular file";
        return ZrFileError::NotRegularFile;
    }
    // Opened with read and write sharing, so a file that another program holds open for writing
    // can still be read.
    HANDLE file =
        CreateFileW(fs::path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = WindowsErrorText(GetLastError());
        return ZrFileError::CannotRead;
    }
    // Tells a disk file from a pipe or a character device opened under the same name.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        why = "is not a regular file";
        return ZrFileError::NotRegularFile;
    }
    bytes.resize(kZrReadLimit);
    std::size_t total = 0;
    DWORD error = ERROR_SUCCESS;
    while (total < bytes.size()) {
        DWORD got = 0;
        // A failed read keeps its error and leaves the loop; the bytes read so far are then
        // dropped.
        if (!ReadFile(file, bytes.data() + total, static_cast<DWORD>(bytes.size() - total), &got,
                      nullptr)) {
            error = GetLastError();
            break;
        }
        if (got == 0)
            break; // end of the file
        total += got;
    }
    CloseHandle(file);
    if (error != ERROR_SUCCESS) {
        why = WindowsErrorText(error);
        bytes.clear();
        return ZrFileError::CannotRead;
    }
    bytes.resize(total);
    return ZrFileError::None;
}

namespace {

// A symbolic link becomes the file it names as far as that exists (weakly_canonical); otherwise,
// or if resolving fails, the path is only made absolute so that parent_path has a folder to give.
std::filesystem::path SaveTargetOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    if (fs::is_symlink(p, ec)) {
        fs::path resolved = fs::weakly_canonical(p, ec);
        if (!ec)
            return resolved;
    }
    return fs::absolute(p, ec);
}

} // namespace

ZrFileError CheckSaveTarget(const std::string& path, std::string& why) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        why = "no file name given";
        return ZrFileError::CannotWrite;
    }
    fs::path target = SaveTargetOf(path);
    std::error_code ec;
    fs::file_status status = fs::status(target, ec);
    // A missing target passes; an existing directory or other non-file is refused.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        why = fs::is_directory(status) ? "is a directory" : "is not a regular file";
        return ZrFileError::NotRegularFile;
    }
    fs::path folder = target.parent_path();
    if (!fs::is_directory(folder, ec)) {
        why = "the folder does not exist";
        return ZrFileError::CannotWrite;
    }
    // The folder must take a new file: make one and remove it again.
    wchar_t probe[MAX_PATH + 1];
    // With 0 as the unique number GetTempFileNameW creates the file, so success shows that the
    // folder takes new files; the probe is deleted at once.
    if (GetTempFileNameW(folder.c_str(), L"zr~", 0, probe) == 0) {
        why = WindowsErrorText(GetLastError());
        return ZrFileError::CannotWrite;
    }
    DeleteFileW(probe);
    return ZrFileError::None;
}

ZrFileError WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                std::string& why) {
    namespace fs = std::filesystem;
    if (ZrFileError e = CheckSaveTarget(path, why); e != ZrFileError::None)
        return e;
    fs::path target = SaveTargetOf(path);
    wchar_t temp[MAX_PATH + 1];
    // The temporary is a "zr~" file that GetTempFileNameW creates empty in the target's folder;
    // CREATE_ALWAYS below reopens it with no sharing for the write.
    if (GetTempFileNameW(target.parent_path().c_str(), L"zr~", 0, temp) == 0) {
        why = WindowsErrorText(GetLastError());
        return ZrFileError::CannotWrite;
    }
    auto fail = [&](DWORD error) {
        why = WindowsErrorText(error);
        DeleteFileW(temp);
        return ZrFileError::CannotWrite;
    };
    HANDLE file =
        CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(GetLastError());
    DWORD written = 0;
    // One WriteFile call for all the bytes; a short count counts as failure, and FlushFileBuffers
    // puts the data on the disk before any replace.
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    // Taken before CloseHandle so the close cannot overwrite it; a zero code, as after a short
    // write, becomes ERROR_WRITE_FAULT.
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok)
        return fail(error ? error : ERROR_WRITE_FAULT);
    std::error_code ec;
    // ReplaceFileW keeps the old file's attributes and security; a new file
    // is moved into place with the move written through to the disk.
    if (fs::exists(target, ec) && ReplaceFileW(target.c_str(), temp, nullptr,
                                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return ZrFileError::None;
    // Reached for a new target and whenever ReplaceFileW fails; the move then overwrites an
    // existing target as well.
    if (!MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(GetLastError());
    return ZrFileError::None;
}

#endif

} // namespace zr
