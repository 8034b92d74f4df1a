/*
 * Checks RunInTurns, which calls the work callback once per index of keys and returns which
 * indexes were started. Items sharing the key lib, at 0, 2 and 5, must run one after another in
 * index order. The options give the number of parallel jobs, a stop test that keeps further items
 * from starting, and a hook called while the runner waits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "TurnRunner.h"

namespace {

// Items of one key never overlap and keep their order; at most `jobs` units
// run at once; a stop starts no further item.
TEST(TurnRunner, RunsTurnsInOrderWithinTheJobLimitAndStops) {
    const std::vector<std::string> keys{"lib", "", "lib", "", "", "lib"};
    std::mutex lock;
    std::vector<std::size_t> order;
    std::atomic<int> running{0}, most{0}, libRunning{0}, libMost{0};
    auto work = [&](std::size_t i) {
        const int now = ++running;
        // Raises most to now unless another thread already stored more. A failed
        // compare_exchange_weak reloads seen, and the loop ends once most is at least now.
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        if (!keys[i].empty())
            libMost = std::max(libMost.load(), ++libRunning);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            const std::lock_guard guard(lock);
            order.push_back(i);
        }
        if (!keys[i].empty())
            --libRunning;
        --running;
    };
    // With jobs = 2, at most two callbacks run at once. The 20 ms sleep makes items overlap, so
    // that cap is reached.
    std::vector<bool> started = zr::RunInTurns(keys, work, {.jobs = 2});
    EXPECT_EQ(started, std::vector<bool>(6, true));
    EXPECT_EQ(most, 2);
    EXPECT_EQ(libMost, 1);
    std::vector<std::size_t> libOrder;
    for (std::size_t i : order)
        if (!keys[i].empty())
            libOrder.push_back(i);
    EXPECT_EQ(libOrder, (std::vector<std::size_t>{0, 2, 5}));

    // One job: units one after another, in the order of their first item.
    order.clear();
    zr::RunInTurns(keys, work, {.jobs = 1});
    // The lib unit goes first because its first item, 0, is the lowest; 1, 3 and 4 follow.
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 2, 5, 1, 3, 4}));

    std::atomic<bool> stop{false};
    std::atomic<int> polls{0};
    started = zr::RunInTurns(
        keys,
        [&](std::size_t i) {
            if (i == 2)
                stop = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        },
        {.jobs = 1, .stop = [&] { return stop.load(); }, .whileWaiting = [&] { ++polls; }});
    // Item 2 sets the stop flag. Items 0 and 2 had started; 5 and all the rest never start and
    // read false.
    EXPECT_EQ(started, (std::vector<bool>{true, false, true, false, false, false}));
    EXPECT_GT(polls, 0);
}

} // namespace
