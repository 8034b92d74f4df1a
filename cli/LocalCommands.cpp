// Commands that need no camera.
#include <filesystem>

#include "CameraIdentity.h"
#include "CameraLinkLibraries.h"
#include "CameraParams.h"
#include "Commands.h"
#include "Message.h"
#include "ParamKeys.h"
#include "PortList.h"
#include "ZrCompare.h"
#include "ZrFileIo.h"

namespace zrctl {

// An empty serial list is told on stderr, but the Camera Link ports are still listed. The
// simulated library is included with --sim-cl or when zr::SimulatedCameraLinkRequested() is true.
ExitCode RunPorts(const CommandContext& ctx) {
    std::vector<zr::SerialPortEntry> ports = zr::ListSerialPorts();
    if (ports.empty())
        Tell("no serial devices found");
    ctx.results.Ports(ports, zr::ListCameraLinkPorts(ctx.connection.listSimulatedCameraLink ||
                                                     zr::SimulatedCameraLinkRequested()));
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
    // One entry per parameter index, 0 to PARAM_COUNT-1, in index order.
    std::vector<ParamValue> list;
    for (int i = 0; i < PARAM_COUNT; ++i)
        list.push_back({i, params.GetValue(i, false)});
    ctx.results.Values(list, zr::IdentityOf(params));
    return ExitCode::Ok;
}

ExitCode RunLabels(const CommandContext& ctx, const std::vector<std::string>& refs) {
    for (const std::string& ref : refs) {
        // Each label of each referenced parameter is written as one word with its spaces removed,
        // so "Low Gain" gives "LowGain".
        for (const zr::ValueLabel& label : zr::DescriptorOf(ParseParamRef(ref)).labels) {
            std::string word;
            for (char c : label.label)
                if (c != ' ')
                    word += c;
            ctx.results.Word(word);
        }
    }
    return ExitCode::Ok;
}

ExitCode RunDiff(const CommandContext& ctx, const std::string& fileA, const std::string& fileB) {
    zr::ZrValues a = LoadZrFile(fileA);
    zr::ZrValues b = LoadZrFile(fileB);
    std::vector<zr::ZrDifference> differences = zr::CompareSettings(a, b);
    ctx.results.Differences(differences, "a", "b");
    // Any difference at all gives the Differ exit status, even when the files otherwise match.
    return differences.empty() ? ExitCode::Ok : ExitCode::Differ;
}

ExitCode RunEdit(const CommandContext& ctx, const std::string& file,
                 const std::vector<std::string>& assignments) {
    if (file.empty())
        throw UsageError("edit needs a file name");
    std::vector<ParamAssignment> parsed;
    for (const std::string& text : assignments)
        parsed.push_back(ParseAssignment(text)); // all checked before the file is touched
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, starts from a default parameter
    // set's values, so edit can create the file.
    bool exists = std::filesystem::exists(file, ec);
    zr::ZrValues values = exists ? LoadZrFile(file) : zr::CollectZrValues(CCameraParams());
    std::vector<ParamValue> changed;
    for (const ParamAssignment& a : parsed) {
        // The file holds camera units, the units the ranges are checked in.
        values[static_cast<std::size_t>(a.index)] = a.value;
        changed.push_back({a.index, a.value});
    }
    SaveZrFile(file, values);
    ctx.results.Values(changed);
    return ExitCode::Ok;
}

} // namespace zrctl
