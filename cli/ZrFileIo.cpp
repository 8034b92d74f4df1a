#include "ZrFileIo.h"

#include "CliError.h"
#include "ZrLoadSave.h"

namespace zrctl {

zr::ZrValues LoadZrFile(const std::string& path) {
    zr::ZrLoadResult loaded = zr::LoadZrFile(path);
    if (loaded.ok)
        return loaded.values;
    // The camera program's own messages are printed as they are.
    if (loaded.programMessage)
        throw CliError(ExitCode::FileError, loaded.error);
    throw FileError(loaded.error);
}

void CheckZrSaveTarget(const std::string& path) {
    if (std::string problem = zr::ZrSaveTargetProblem(path); !problem.empty())
        throw FileError(problem);
}

void SaveZrFile(const std::string& path, const zr::ZrValues& values) {
    if (std::string problem = zr::SaveZrFile(path, values); !problem.empty())
        throw FileError(problem);
}

} // namespace zrctl
