// The simulated camera's settings as a .zr file holds them: the 43 parameter rows
// of the camera program's table, each in its register. So a simulated camera can
// start with the settings of a real camera's dump and leave its own behind.
#pragma once

#include <optional>
#include <string>

#include "CameraModel.h"
#include "ZrFile.h"

namespace zrsim {

// The register of a parameter row, or nothing for the reserved row.
struct RowRegister {
    Area area;
    std::uint8_t addr;
};
std::optional<RowRegister> RegisterOfRow(int row);

// What a host reading every row would find (the reserved row reads as 0).
zr::ZrValues CollectSettings(const CameraModel& model);

// Puts the values into their registers, as a bulk write followed by single writes of
// the other rows would. The factory-set row is a command and stays 0. Identification
// rows that are all 0 (a file made without a camera) leave the camera's identity as it
// is. A value that its register cannot hold changes nothing and returns the reason.
std::string ApplySettings(CameraModel& model, const zr::ZrValues& values);

// Reads a .zr file and applies it; the reason on failure (nothing changed then).
std::string LoadSettingsFile(CameraModel& model, const std::string& path);

// Whether a save to path can work; the reason when not.
std::string CheckSettingsTarget(const std::string& path);

// Saves the camera's settings atomically; the reason on failure.
std::string SaveSettingsFile(const CameraModel& model, const std::string& path);

} // namespace zrsim
