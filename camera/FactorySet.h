#pragma once

#include <functional>

class CCameraData;

namespace zr {

// The steps of a factory set, so that callers can route them through their
// own bookkeeping (the document marks itself modified, for instance).
struct FactorySetSteps {
    std::function<int(int index, int value)> sendParam;
    std::function<int(int index)> uploadParam;
    std::function<int()> uploadAll;
    std::function<int(int index)> value;
};

enum class FactorySetResult {
    WriteFailed,   // the factory-set write failed
    PollFailed,    // a poll read failed
    StillBusy,     // the camera still reported busy after the last poll
    ReloadFailed,  // the camera finished but the full read failed
    Done,          // finished and every parameter read back
};

constexpr int kFactorySetMaxPolls = 50;

// Writes 1 to the factory-set register, polls it until it is no longer 1
// (at most maxPolls reads, no pause between them), then reads everything.
FactorySetResult RunFactorySet(const FactorySetSteps& steps, int maxPolls = kFactorySetMaxPolls);

// The same on a camera object directly, through its user-facing operations.
FactorySetResult RunFactorySet(CCameraData& camera, int maxPolls = kFactorySetMaxPolls);

}  // namespace zr
