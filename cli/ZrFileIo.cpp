#include "ZrFileIo.h"

#include "CliError.h"
#include "RunRecord.h"
#include "ZrLoadSave.h"

namespace zrctl {
namespace {

// The core names the file inside its texts ("cannot read PATH: why",
// "PATH is empty"); zrctl names it first, so the text is left without it.
std::string WithoutPath(const std::string& text, const std::string& path) {
    if (text.rfind(path + " ", 0) == 0)
        return text.substr(path.size() + 1);
    std::string::size_type at = text.find(" " + path + ": ");
    if (at != std::string::npos)
        return text.substr(0, at) + text.substr(at + 1 + path.size());
    return text;
}

CliError FileTrouble(const std::string& path, const std::string& text) {
    // A read-only file is said as a sentence: "FILE is read-only".
    if (text == zr::ReadOnlyFileText(path))
        return FileError(text);
    return FileError(path, WithoutPath(text, path));
}

} // namespace

zr::ZrValues LoadZrFile(const std::string& path) {
    zr::ZrLoadResult loaded = zr::LoadZrFile(path);
    if (loaded.ok) {
        if (RunRecord* record = CurrentRecord())
            record->FileUsed(path);
        return loaded.values;
    }
    // The camera program's own messages follow the file's name unchanged.
    if (loaded.programMessage)
        throw FileError(path, loaded.error);
    throw FileTrouble(path, loaded.error);
}

void CheckZrSaveTarget(const std::string& path) {
    if (std::string problem = zr::ZrSaveTargetProblem(path); !problem.empty())
        throw FileTrouble(path, problem);
}

void SaveZrFile(const std::string& path, const zr::ZrValues& values) {
    if (std::string problem = zr::SaveZrFile(path, values); !problem.empty())
        throw FileTrouble(path, problem);
    if (RunRecord* record = CurrentRecord())
        record->FileUsed(path);
}

} // namespace zrctl
