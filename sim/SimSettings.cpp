/*
 * Bridges the camera model and the row-indexed values of a .zr file. RegisterOfRow maps a table
 * row to its register. CollectSettings reads every mapped row, and SaveSettingsFile encodes and
 * writes that result. LoadSettingsFile decodes a file and passes it to ApplySettings.
 * ApplySettings writes into a copy of the model and commits it only when every value reads back
 * unchanged. Each entry point returns an empty string on success and a readable reason otherwise.
 */
#include "SimSettings.h"

#include <vector>

#include "ParamTable.h"

namespace zrsim {

// Returns nothing for a row out of range, a write area the model does not recognise, or a row not
// flagged readable.
std::optional<RowRegister> RegisterOfRow(int row) {
    if (row < 0 || row >= PARAM_COUNT)
        return std::nullopt;
    const CameraParamDef& def = g_ParamDefs[row];
    std::optional<Area> area = CameraModel::AreaFromCode(def.writeArea);
    if (!area || (def.flags & PARAM_READABLE) == 0)
        return std::nullopt;
    return RowRegister{*area, def.address};
}

zr::ZrValues CollectSettings(const CameraModel& model) {
    zr::ZrValues values{};
    for (int row = 0; row < PARAM_COUNT; ++row)
        if (std::optional<RowRegister> reg = RegisterOfRow(row))
            values[static_cast<std::size_t>(row)] = model.Value(reg->area, reg->addr);
    return values;
}

namespace {

// Any nonzero identification row counts as the file carrying an identity.
bool CarriesIdentity(const zr::ZrValues& values) {
    for (int row = PI_INFO_FIRST; row <= PI_INFO_LAST; ++row)
        if (values[static_cast<std::size_t>(row)] != 0)
            return true;
    return false;
}

} // namespace

std::string ApplySettings(CameraModel& model, const zr::ZrValues& values) {
    const bool identity = CarriesIdentity(values);
    // All writes go to this copy, so a refused value leaves the caller's model exactly as it was.
    CameraModel changed = model;
    for (int row = 0; row < PARAM_COUNT; ++row) {
        std::optional<RowRegister> reg = RegisterOfRow(row);
        if (!reg || row == PI_FACTORY_SET)
            continue;
        if (!identity && row >= PI_INFO_FIRST && row <= PI_INFO_LAST)
            continue;
        const std::int32_t value = values[static_cast<std::size_t>(row)];
        changed.SetValue(reg->area, reg->addr, value);
        // Reading the value back catches one its register cannot hold. Any mismatch, or any
        // negative value, refuses the whole set.
        if (value < 0 || changed.Value(reg->area, reg->addr) != value)
            return "row " + std::to_string(row) + ": the value " + std::to_string(value) +
                   " does not fit its register";
    }
    model = changed;
    return {};
}

std::string LoadSettingsFile(CameraModel& model, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (zr::ReadZrFileBytes(path, bytes, why) != zr::ZrFileError::None)
        return "cannot read " + path + ": " + why;
    zr::ZrParseResult parsed = zr::DecodeZr(bytes);
    // Every decode status other than Ok returns its own message, so only a fully decoded file is
    // applied.
    switch (parsed.status) {
    case zr::ZrParseStatus::Ok:
        break;
    case zr::ZrParseStatus::Empty:
        return path + " is empty";
    case zr::ZrParseStatus::HeaderMismatch:
        return path + " is not a ZR-VT300DLC settings file";
    case zr::ZrParseStatus::Truncated:
        return path + " ends before its last value";
    }
    // ApplySettings changes nothing when it refuses, so a failed load leaves the camera as it was.
    if (std::string refused = ApplySettings(model, parsed.values); !refused.empty())
        return path + ": " + refused;
    return {};
}

std::string CheckSettingsTarget(const std::string& path) {
    std::string why;
    if (zr::CheckSaveTarget(path, why) != zr::ZrFileError::None)
        return "cannot save " + path + ": " + why;
    return {};
}

std::string SaveSettingsFile(const CameraModel& model, const std::string& path) {
    std::vector<std::uint8_t> bytes = zr::EncodeZr(CollectSettings(model));
    std::string why;
    if (zr::WriteFileAtomically(path, bytes, why) != zr::ZrFileError::None)
        return "cannot save " + path + ": " + why;
    return {};
}

} // namespace zrsim
