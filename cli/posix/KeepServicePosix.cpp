#include "KeepCommand.h"

namespace zrctl {

// systemd runs the keeper itself (zr-keeper.service): --service is Windows'.
int RunKeepService(const KeepRequest&, std::ostream&) {
    throw UsageError("keep --service is the Windows service's; under systemd the keeper runs as "
                     "zr-keeper.service (zrctl --stations FILE keep)");
}

} // namespace zrctl
