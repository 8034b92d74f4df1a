/*
 * Connects the keeper to systemd: readiness, reload and stop notices go through sd_notify, and
 * structured entries go to the journal through sd_journal_sendv. StderrIsJournal tells whether
 * standard error is the journal stream by matching its device and inode with JOURNAL_STREAM.
 * ReloadSignal turns SIGHUP into a store to the caller's atomic flag for as long as it lives,
 * through a file-level pointer that the handler reads.
 */
#include "ServiceGlue.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <systemd/sd-daemon.h>
#include <systemd/sd-journal.h>

#include <cstdio>
#include <cstdlib>

namespace zrctl {
namespace {

std::atomic<bool>* g_reload = nullptr;
struct sigaction g_previousHup {};

extern "C" void OnHangUp(int) {
    if (g_reload)
        g_reload->store(true);
}

} // namespace

void NotifyReady() {
    sd_notify(0, "READY=1");
}

void NotifyReloading() {
    sd_notify(0, "RELOADING=1");
}

void NotifyStopping() {
    sd_notify(0, "STOPPING=1");
}

bool StreamIsJournal(const char* journalStream, int fd) {
    if (!journalStream || !*journalStream)
        return false;
    unsigned long long device = 0, inode = 0;
    char end = 0;
    // JOURNAL_STREAM holds device:inode; the %c catches anything after the inode, so "8:123" gives
    // 2 and is used, while "8:123x" gives 3 and is refused.
    if (std::sscanf(journalStream, "%llu:%llu%c", &device, &inode, &end) != 2)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    return static_cast<unsigned long long>(st.st_dev) == device &&
           static_cast<unsigned long long>(st.st_ino) == inode;
}

bool StderrIsJournal() {
    return StreamIsJournal(std::getenv("JOURNAL_STREAM"), 2);
}

bool SendToJournal(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::vector<std::string> texts;
    texts.reserve(fields.size());
    for (const auto& [name, value] : fields)
        texts.push_back(name + "=" + value);
    std::vector<iovec> parts;
    // Every text is built before any pointer into it is taken, so the iovecs point into strings
    // that no longer grow or move.
    for (std::string& text : texts)
        parts.push_back({text.data(), text.size()});
    return sd_journal_sendv(parts.data(), static_cast<int>(parts.size())) == 0;
}

ReloadSignal::ReloadSignal(std::atomic<bool>& requested) {
    // The pointer is set before the handler is installed, so a SIGHUP that arrives at once already
    // finds the flag.
    g_reload = &requested;
    struct sigaction action {};
    action.sa_handler = OnHangUp;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &action, &g_previousHup);
}

ReloadSignal::~ReloadSignal() {
    sigaction(SIGHUP, &g_previousHup, nullptr);
    // Cleared only after the old action is back, so the handler never stores through a flag that
    // is gone.
    g_reload = nullptr;
}

} // namespace zrctl
