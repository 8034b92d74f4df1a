/*
 * Groups items by turn key into units and lets a pool of threads claim whole units from a shared
 * atomic counter. The items of one unit run in order on one thread, while different units may run
 * at the same time. The caller's thread only starts the threads, calls whileWaiting if it is
 * given, and joins them. The result shows which items began before stop said to end.
 */
#include "TurnRunner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace zr {

std::vector<bool> RunInTurns(const std::vector<std::string>& turnKeys,
                             const std::function<void(std::size_t)>& work,
                             const TurnOptions& options) {
    std::vector<std::vector<std::size_t>> units;
    std::map<std::string, std::size_t> unitOfKey;
    // Keys {"a", "", "a", "b"} give units {0, 2}, {1} and {3}; a unit's place is set by its key's
    // first item.
    for (std::size_t i = 0; i < turnKeys.size(); ++i) {
        if (turnKeys[i].empty()) {
            units.push_back({i});
            continue;
        }
        const auto [it, added] = unitOfKey.emplace(turnKeys[i], units.size());
        if (added)
            units.emplace_back();
        units[it->second].push_back(i);
    }

    // Each item is written by one thread only; char, not vector<bool>'s bits.
    std::vector<char> started(turnKeys.size(), 0);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> running{0};
    auto worker = [&] {
        // Threads take units through next++, so each unit runs on exactly one thread. After stop,
        // break leaves only the current unit: later units are still claimed, but stop is asked
        // again before their first item, so it starts nothing.
        for (std::size_t u = next++; u < units.size(); u = next++)
            for (std::size_t i : units[u]) {
                if (options.stop && options.stop())
                    break;
                started[i] = 1;
                work(i);
            }
        // Counts down as threads end, for the polling loop only; join below still waits for each
        // thread.
        --running;
    };
    const std::size_t count =
        options.jobs > 0 ? std::min(options.jobs, units.size()) : units.size();
    running = count;
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t j = 0; j < count; ++j)
        threads.emplace_back(worker);
    if (options.whileWaiting)
        while (running > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            options.whileWaiting();
        }
    for (std::thread& t : threads)
        t.join();
    return {started.begin(), started.end()};
}

} // namespace zr
