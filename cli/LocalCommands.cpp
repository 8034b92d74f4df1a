// Commands that need no camera.
#include <iostream>

#include "CameraParams.h"
#include "Commands.h"
#include "PortList.h"
#include "ZrFileIo.h"

namespace zrctl {

ExitCode RunPorts(const CommandContext& ctx) {
    std::vector<SerialPortEntry> ports = ListSerialPorts();
    if (ports.empty())
        std::cerr << "zrctl: no serial devices found\n";
    ctx.results.Ports(ports);
    return ExitCode::Ok;
}

ExitCode RunParams(const CommandContext& ctx) {
    ctx.results.ParamTable();
    return ExitCode::Ok;
}

ExitCode RunShow(const CommandContext& ctx, const std::string& file) {
    // Through a parameter set, so the values read as the camera object would keep them.
    CCameraParams params;
    zr::ApplyZrValues(params, LoadZrFile(file));
    std::vector<ParamValue> list;
    for (int i = 0; i < PARAM_COUNT; ++i)
        list.push_back({i, params.GetValue(i, false)});
    ctx.results.Values(list);
    return ExitCode::Ok;
}

}  // namespace zrctl
