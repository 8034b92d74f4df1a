#include "ServiceGlue.h"

// The Windows service's control handler is the service glue's own; a
// console keeper has no manager to tell and no journal.
namespace zrctl {

void NotifyReady() {}
void NotifyReloading() {}
void NotifyStopping() {}

bool StreamIsJournal(const char*, int) {
    return false;
}

bool StderrIsJournal() {
    return false;
}

bool SendToJournal(const std::vector<std::pair<std::string, std::string>>&) {
    return false;
}

ReloadSignal::ReloadSignal(std::atomic<bool>&) {}
ReloadSignal::~ReloadSignal() = default;

} // namespace zrctl
