#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CameraSession.h"
#include "CliError.h"
#include "ResultWriter.h"

namespace zrctl {

// What a command is, declared once with the command (CommandTable).
struct CommandTraits {
    bool camera = true;      // it reaches a camera (and so --serial, a record)
    bool writes = false;     // it writes to the camera
    bool takesFile = false;  // its FILE is a .zr for the camera; a station's golden by default
    bool onStations = false; // it runs on the stations of a stations file
};

// What every command gets: how to reach the camera and where results go.
// The commands throw CliError for usage and file errors and return
// ExitCode::CameraFailure after the camera link's message has been shown.
struct CommandContext {
    std::string commandName;
    ConnectionOptions connection;
    ResultWriter& results;
    bool quiet = false; // no progress lines
    // The camera object the command drives: the program's one, or a
    // station's own when several run at once.
    CCameraData* camera = &theCamera;
};

// No camera needed.
ExitCode RunPorts(const CommandContext& ctx);
ExitCode RunParams(const CommandContext& ctx);
ExitCode RunShow(const CommandContext& ctx, const std::string& file);
ExitCode RunLabels(const CommandContext& ctx, const std::vector<std::string>& refs);
ExitCode RunDiff(const CommandContext& ctx, const std::string& fileA, const std::string& fileB);
ExitCode RunEdit(const CommandContext& ctx, const std::string& file,
                 const std::vector<std::string>& assignments);

// On the camera.
ExitCode RunGet(const CommandContext& ctx, const std::vector<std::string>& refs);
// With verify, each row written is read back afterwards; the result is then
// what verify prints: the rows that did not take (exit 4), or nothing.
ExitCode RunSet(const CommandContext& ctx, const std::vector<std::string>& assignments,
                bool verify = false);
ExitCode RunReadAll(const CommandContext& ctx, const std::optional<std::string>& saveTo);
// A file holding a value outside its row's range is refused before anything
// is sent, unless `force` (then it is sent as the desktop program would).
ExitCode RunWriteAll(const CommandContext& ctx, const std::string& file, bool verify = false,
                     bool force = false);
// apply's words: a FILE first (a word that is not KEY=VALUE), then pairs.
struct ApplyWords {
    std::string file;
    std::vector<std::string> assignments;
};
ApplyWords SplitApplyWords(const std::vector<std::string>& words);
// Reads the identity and the file's bulk-write rows (pairs override them;
// without a file only the pairs), writes the rows that differ and reads them
// back. check: writes nothing, exit 4 when rows differ. Exit 4 also when a
// written row did not take.
ExitCode RunApply(const CommandContext& ctx, const std::string& file,
                  const std::vector<std::string>& assignments, bool check, bool force);
ExitCode RunVerify(const CommandContext& ctx, const std::string& file);
ExitCode RunInfo(const CommandContext& ctx);
// With a backup file, every setting is read and saved there first; when that
// fails, no factory set is started.
ExitCode RunFactoryReset(const CommandContext& ctx,
                         const std::optional<std::string>& backup = std::nullopt);
// The text is checked and upper-cased unless raw (CommandTextToSend).
ExitCode RunSend(const CommandContext& ctx, const std::string& text, bool raw = false);
ExitCode RunQuery(const CommandContext& ctx, const std::string& text, bool raw = false);

} // namespace zrctl
