// One way to run many units of work on threads: the stations of a line, the
// channels of a scan. Work that shares a turn key (the ports of one Camera
// Link library, whose makers do not promise it may be called from several
// threads at once) runs one item after another; the rest runs side by side.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zr {

struct TurnOptions {
    // The most units that run at once; 0: every unit at once.
    std::size_t jobs = 0;
    // Asked before each item starts: true starts no further item (those
    // running finish on their own terms).
    std::function<bool()> stop = nullptr;
    // Called on the caller's thread about every 20 ms until every unit has
    // ended, e.g. to look for a signal that only that thread receives.
    std::function<void()> whileWaiting = nullptr;
};

// Runs work(i) for every item i of `turnKeys`. Items with the same non-empty
// key form one unit and run in the order given; an item with an empty key is
// a unit of its own. Units start in the order of their first item, each on a
// thread of its own. Returns, for each item, whether it was started. `work`
// must not throw.
std::vector<bool> RunInTurns(const std::vector<std::string>& turnKeys,
                             const std::function<void(std::size_t)>& work,
                             const TurnOptions& options = {});

} // namespace zr
