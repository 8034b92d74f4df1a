#include "FactorySet.h"

#include "CameraData.h"

namespace zr {

FactorySetResult RunFactorySet(const FactorySetSteps& steps, int maxPolls) {
    if (steps.sendParam(PI_FACTORY_SET, 1) < 0)
        return FactorySetResult::WriteFailed;
    for (int poll = 0; poll < maxPolls; ++poll) {
        if (steps.uploadParam(PI_FACTORY_SET) < 0)
            return FactorySetResult::PollFailed;
        if (steps.value(PI_FACTORY_SET) != 1)
            return steps.uploadAll() > 0 ? FactorySetResult::Done : FactorySetResult::ReloadFailed;
    }
    return FactorySetResult::StillBusy;
}

FactorySetResult RunFactorySet(CCameraData& camera, int maxPolls) {
    FactorySetSteps steps{
        [&](int i, int v) { return camera.SendParam(i, v); },
        [&](int i) { return camera.UploadParam(i); },
        [&] { return camera.UploadAllParams(); },
        [&](int i) { return camera.GetValue(i, false); },
    };
    return RunFactorySet(steps, maxPolls);
}

}  // namespace zr
