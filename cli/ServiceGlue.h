// What the keeper tells the system's service manager and its journal, and
// what it is told: the platform's part (posix/, win/).
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace zrctl {

// systemd's readiness protocol (NOTIFY_SOCKET); nothing without a manager.
void NotifyReady();
void NotifyReloading();
void NotifyStopping();

// Whether stderr is the journal: JOURNAL_STREAM ("DEVICE:INODE") names the
// file stderr is, not merely set (a child's stderr redirected elsewhere
// inherits the variable).
bool StderrIsJournal();
// The same test for any descriptor and value, for tests.
bool StreamIsJournal(const char* journalStream, int fd);
// One journal entry with these fields; false when it could not be sent.
bool SendToJournal(const std::vector<std::pair<std::string, std::string>>& fields);

// While it lives, SIGHUP sets the flag (the service manager's reload).
class ReloadSignal {
public:
    explicit ReloadSignal(std::atomic<bool>& requested);
    ~ReloadSignal();
    ReloadSignal(const ReloadSignal&) = delete;
    ReloadSignal& operator=(const ReloadSignal&) = delete;
};

} // namespace zrctl
