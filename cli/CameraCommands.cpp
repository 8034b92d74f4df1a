// Commands that talk to the camera.
#include <iostream>

#include "ApplySettings.h"
#include "BulkWriteRange.h"
#include "CameraIdentity.h"
#include "CommandText.h"
#include "Commands.h"
#include "FactorySet.h"
#include "Interrupt.h"
#include "Message.h"
#include "ParamKeys.h"
#include "ReadBack.h"
#include "ShellWord.h"
#include "StringIds.h"
#include "StringTable.h"
#include "UserInterface.h"
#include "ZrCompare.h"
#include "ZrFileIo.h"

namespace zrctl {
namespace {

// Every Run command calls this first, so a command given no connection option fails before any
// file is loaded or any camera is opened.
void RequireConnection(const CommandContext& ctx) {
    if (!ctx.connection.IsGiven())
        throw UsageError(ctx.commandName +
                         " needs a camera: give -p DEVICE, -L LIBRARY, --serial SERIAL or --sim");
}

// Gives one entry for each row from 0 to PARAM_COUNT-1, taken with GetValue from what the camera
// object already holds; its callers read the camera first (UploadAllParams in RunReadAll,
// RunFactorySet in RunFactoryReset).
std::vector<ParamValue> AllValues(const CCameraParams& camera) {
    std::vector<ParamValue> values;
    for (int i = 0; i < PARAM_COUNT; ++i)
        values.push_back({i, camera.GetValue(i, false)});
    return values;
}

// After Ctrl+C or SIGTERM the exchange in progress has ended; stop here,
// before the next one, and save nothing.
void StopIfInterrupted() {
    if (zr::StopRequested())
        throw Interrupted();
}

// The result of a bulk operation of the camera object: a stop asked for by
// the user ends the command; any other failure has shown its message.
bool Succeeded(int result) {
    // A result of zero or more counts as success; STOPPED is tested first, so a stop throws
    // Interrupted rather than coming back as false.
    if (result == CCameraData::STOPPED)
        throw Interrupted();
    return result >= 0;
}

// Reads the rows written back and reports those that did not take, with
// what was sent and what the camera holds.
ExitCode ReportReadBack(const CommandContext& ctx, CCameraData& camera, const zr::ZrValues& sent,
                        const std::vector<int>& rows) {
    // A failed read-back shows the communication error, names the row it stopped at and gives
    // CameraFailure; otherwise the differences are reported under the headings "sent" and
    // "camera", and any difference gives Differ.
    zr::ReadBackResult readBack = zr::ReadBackWritten(camera, sent, rows);
    if (!Succeeded(readBack.result)) {
        camera.ShowCommError();
        Tell("the read-back stopped at " + ParamKey(readBack.failedRow));
        return ExitCode::CameraFailure;
    }
    ctx.results.Differences(readBack.differences, "sent", "camera");
    return readBack.differences.empty() ? ExitCode::Ok : ExitCode::Differ;
}

// How far a bulk write got that ended early: the first row that did not
// reach the camera, and how many did.
std::string BulkWriteStopText(const CCameraData::BulkWriteCount& count) {
    // Counts only the rows flagged PARAM_WRITE_ALL, and the one whose position among them equals
    // count.sent is the first that was not sent. With write-all rows 3, 5 and 8 and count.sent of
    // 1, row 3 leaves sent at 1 and row 5 matches, giving "row 2 of total". When count.sent
    // reaches the number of such rows, key stays -1 and the text says "the end".
    int key = -1;
    for (int i = 0, sent = 0; i < PARAM_COUNT && key < 0; ++i)
        if ((g_ParamDefs[i].flags & PARAM_WRITE_ALL) && sent++ == count.sent)
            key = i;
    return "write-all stopped at " + (key < 0 ? std::string("the end") : ParamKey(key)) + " (row " +
           std::to_string(count.sent + 1) + " of " + std::to_string(count.total) +
           "): " + std::to_string(count.sent) + (count.sent == 1 ? " row" : " rows") +
           " reached the camera";
}

// The options that reach this camera again, for a command the user runs later.
std::string ConnectionWords(const ConnectionOptions& connection) {
    // Simulation wins over a library, and a library wins over a device; the baud rate is added
    // only when it is not 9600.
    if (connection.simulated)
        return "--sim";
    if (!connection.library.empty())
        return "-L " + ShellWord(connection.library);
    std::string words = "-p " + ShellWord(connection.device);
    if (connection.baud != 9600)
        words += " -b " + std::to_string(connection.baud);
    return words;
}

// Refuses a file holding a value that the rows' ranges do not allow, naming
// every such value; the camera would keep it as sent.
void RefuseValuesOutOfRange(const std::string& file, const zr::ZrValues& values) {
    // Each line but the last ends in a newline followed by kMessagePrefix, so every value gets its
    // own prefixed line, for example "a.zr: ROW=300 is outside 0..255", and the last line points
    // to --force.
    const std::vector<zr::RangeViolation> outside = zr::FindBulkWriteRangeViolations(values);
    if (outside.empty())
        return;
    // One message line for each value; Tell puts "zrctl: " before the first.
    std::string text;
    for (const zr::RangeViolation& v : outside)
        text += file + ": " + ParamKey(v.row) + "=" + std::to_string(v.value) + " is outside " +
                std::to_string(v.min) + ".." + std::to_string(v.max) + "\n" + kMessagePrefix;
    text += "nothing was sent; --force sends the file as it is";
    throw CliError(ExitCode::FileError, text);
}

} // namespace

// All the references are parsed and checked before the session opens, so a bad key opens no
// camera. Rows are read one at a time; a failed upload ends the loop, the values read so far are
// still reported, and the result is CameraFailure.
ExitCode RunGet(const CommandContext& ctx, const std::vector<std::string>& refs) {
    RequireConnection(ctx);
    std::vector<int> indices;
    for (const std::string& ref : refs) {
        int index = ParseParamRef(ref);
        if (!IsReadableParam(index))
            throw UsageError(ParamKey(index) + " cannot be read from the camera");
        indices.push_back(index);
    }
    CameraSession session(*ctx.camera, ctx.connection);
    std::vector<ParamValue> values;
    ExitCode result = ExitCode::Ok;
    for (int index : indices) {
        StopIfInterrupted();
        if (session.Camera().UploadParam(index) < 0) {
            result = ExitCode::CameraFailure;
            break;
        }
        values.push_back({index, session.Camera().GetValue(index, false)});
    }
    ctx.results.Values(values);
    return result;
}

// All the assignments are parsed before the session opens. Values go out in the order given, and
// the first refused send stops the rest. Without verify, or after a failure, only the values that
// were sent are reported, marked as Sent.
ExitCode RunSet(const CommandContext& ctx, const std::vector<std::string>& assignments,
                bool verify) {
    RequireConnection(ctx);
    std::vector<ParamAssignment> parsed;
    for (const std::string& text : assignments)
        parsed.push_back(ParseAssignment(text));
    CameraSession session(*ctx.camera, ctx.connection);
    std::vector<ParamValue> written;
    ExitCode result = ExitCode::Ok;
    for (const ParamAssignment& a : parsed) {
        StopIfInterrupted();
        if (session.Camera().SendParam(a.index, a.value) < 0) {
            Tell("stopped at " + ParamKey(a.index));
            result = ExitCode::CameraFailure;
            break;
        }
        written.push_back({a.index, a.value});
    }
    if (!verify || result != ExitCode::Ok) {
        ctx.results.Values(written, ValueSource::Sent);
        return result;
    }
    // A row set twice is compared with its last value.
    zr::ZrValues sent{};
    std::vector<int> rows;
    for (const ParamValue& w : written) {
        sent[static_cast<std::size_t>(w.index)] = CCameraParams::ToCamera(w.index, w.value);
        rows.push_back(w.index);
    }
    // A stop during the sends is caught here, before the read-back starts.
    StopIfInterrupted();
    return ReportReadBack(ctx, session.Camera(), sent, rows);
}

// With -o, an empty name is refused and the save target is checked before any exchange. The values
// are reported before they are saved, so a failed save still leaves them shown.
ExitCode RunReadAll(const CommandContext& ctx, const std::optional<std::string>& saveTo) {
    RequireConnection(ctx);
    if (saveTo) {
        if (saveTo->empty())
            throw UsageError("-o needs a file name");
        CheckZrSaveTarget(*saveTo); // before the camera is read, not after
    }
    CameraSession session(*ctx.camera, ctx.connection);
    if (!Succeeded(session.Camera().UploadAllParams()))
        return ExitCode::CameraFailure;
    StopIfInterrupted();
    ctx.results.Values(AllValues(session.Camera()));
    if (saveTo)
        SaveZrFile(*saveTo, zr::CollectZrValues(session.Camera()));
    return ExitCode::Ok;
}

// The file is loaded and checked before the session opens. --force skips only the range check;
// values that UnsendableZrValueText rejects are refused in either case.
ExitCode RunWriteAll(const CommandContext& ctx, const std::string& file, bool verify, bool force) {
    RequireConnection(ctx);
    zr::ZrValues values = LoadZrFile(file); // a bad file sends nothing
    if (!force)
        RefuseValuesOutOfRange(file, values);
    if (std::string refused = zr::UnsendableZrValueText(values); !refused.empty())
        throw FileError(file + ": " + refused);
    CameraSession session(*ctx.camera, ctx.connection);
    zr::ApplyZrValues(session.Camera(), values);
    int result = session.Camera().SendAllParams();
    // VALUE_REFUSED gives FileError before the generic negative-result handling, so no stop text
    // is printed for it.
    if (result == CCameraData::VALUE_REFUSED)
        return ExitCode::FileError; // the camera object has said which value
    if (result < 0)                 // said also with --quiet: the camera now holds part of the file
        Tell(BulkWriteStopText(session.Camera().LastBulkWrite()));
    if (!Succeeded(result))
        return ExitCode::CameraFailure;
    if (verify) {
        StopIfInterrupted();
        return ReportReadBack(ctx, session.Camera(), values, zr::ComparedRows());
    }
    // Without verify, the write-all rows are listed with the values the camera object now holds.
    std::vector<ParamValue> sent;
    for (int i = 0; i < PARAM_COUNT; ++i)
        if (g_ParamDefs[i].flags & PARAM_WRITE_ALL)
            sent.push_back({i, session.Camera().GetValue(i, false)});
    ctx.results.Values(sent, ValueSource::Sent);
    return ExitCode::Ok;
}

// Nothing is sent, so the file's values are not checked against ranges; they are only read back
// and compared, under the headings "file" and "camera".
ExitCode RunVerify(const CommandContext& ctx, const std::string& file) {
    RequireConnection(ctx);
    zr::ZrValues expected = LoadZrFile(file); // a bad file reads nothing
    CameraSession session(*ctx.camera, ctx.connection);
    CCameraData& camera = session.Camera();
    zr::ReadBackResult readBack = zr::ReadBackWritten(camera, expected);
    if (!Succeeded(readBack.result)) {
        camera.ShowCommError();
        return ExitCode::CameraFailure;
    }
    ctx.results.Differences(readBack.differences, "file", "camera");
    return readBack.differences.empty() ? ExitCode::Ok : ExitCode::Differ;
}

// A word containing '=' counts as an assignment only when the text before '=' parses as a
// parameter reference; otherwise it is taken as the file name. The file must come first, so a
// second non-assignment word, or one after an assignment, throws. No words at all give an empty
// file and no assignments, which RunApply refuses.
ApplyWords SplitApplyWords(const std::vector<std::string>& words) {
    ApplyWords split;
    for (const std::string& word : words) {
        const std::size_t equals = word.find('=');
        bool assignment = equals != std::string::npos;
        if (assignment) {
            try {
                ParseParamRef(std::string_view(word).substr(0, equals));
            } catch (const CliError&) {
                assignment = false;
            }
        }
        if (assignment)
            split.assignments.push_back(word);
        else if (split.file.empty() && split.assignments.empty())
            split.file = word;
        else
            throw UsageError("apply takes one FILE, then KEY=VALUE pairs: \"" + word +
                             "\" is neither");
    }
    return split;
}

// The file's values fill the compared rows first, and assignments are set afterwards, so a
// KEY=VALUE overrides the file's value for that row. Rows outside ComparedRows are refused before
// any exchange.
ExitCode RunApply(const CommandContext& ctx, const std::string& file,
                  const std::vector<std::string>& assignments, bool check, bool force) {
    RequireConnection(ctx);
    zr::SettingsTarget target;
    if (file.empty() && assignments.empty())
        throw UsageError("apply needs a FILE or KEY=VALUE pairs");
    if (!file.empty()) {
        zr::ZrValues values = LoadZrFile(file); // a bad file sends nothing
        if (!force)
            RefuseValuesOutOfRange(file, values);
        if (std::string refused = zr::UnsendableZrValueText(values); !refused.empty())
            throw FileError(file + ": " + refused);
        for (int row : zr::ComparedRows())
            target.Set(row, values[static_cast<std::size_t>(row)]);
    }
    for (const std::string& text : assignments) {
        const ParamAssignment a = ParseAssignment(text);
        if (!zr::IsComparedRow(a.index))
            throw UsageError(ParamKey(a.index) +
                             " is not one of the settings apply holds (the bulk write's rows "
                             "but factory_set)");
        target.Set(a.index, CCameraParams::ToCamera(a.index, a.value));
    }
    CameraSession session(*ctx.camera, ctx.connection);
    zr::ApplyOutcome outcome;
    const zr::IdentityReading& reading = session.Identity(); // read once, also for the record
    // If the identity could not be read, its result and failed row become the outcome, so that
    // failure is reported like an apply failure.
    if (reading.Ok()) {
        outcome = zr::ApplySettings(session.Camera(), target, check, &reading.identity);
    } else {
        outcome.result = reading.result;
        outcome.failedRow = reading.failedRow;
    }
    if (outcome.result == CCameraData::STOPPED)
        throw Interrupted();
    // The error carries the camera's error text with the failing row's key, and is passed into the
    // report as well as being returned as CameraFailure.
    std::optional<ApplyError> error;
    if (!outcome.Completed()) {
        const std::string text = session.Camera().GetErrorText();
        Tell(text);
        error = ApplyError{static_cast<int>(ExitCode::CameraFailure),
                           text + " (" + ParamKey(outcome.failedRow) + ")"};
    }
    ctx.results.Applied(outcome, check, error);
    if (error)
        return ExitCode::CameraFailure;
    // With check, Differ means some row differs from the target; otherwise it means some sent
    // value was not taken.
    if (check)
        return outcome.differing.empty() ? ExitCode::Ok : ExitCode::Differ;
    return outcome.notTaken.empty() ? ExitCode::Ok : ExitCode::Differ;
}

// Fails with CameraFailure when the identity cannot be read, and reports nothing in that case.
ExitCode RunInfo(const CommandContext& ctx) {
    RequireConnection(ctx);
    CameraSession session(*ctx.camera, ctx.connection);
    const zr::IdentityReading& reading = session.Identity();
    if (!reading.Ok())
        return ExitCode::CameraFailure;
    ctx.results.Info(reading.identity);
    return ExitCode::Ok;
}

// With --backup, an empty name is refused and the target is checked before the session opens. The
// backup is read and saved before the factory set, and a failure of either says that no factory
// set was started.
ExitCode RunFactoryReset(const CommandContext& ctx, const std::optional<std::string>& backup) {
    RequireConnection(ctx);
    if (backup) {
        if (backup->empty())
            throw UsageError("--backup needs a file name");
        CheckZrSaveTarget(*backup); // before anything is read
    }
    CameraSession session(*ctx.camera, ctx.connection);
    if (backup) {
        if (!Succeeded(session.Camera().UploadAllParams()))
            throw CameraError(
                "the settings could not be read for the backup; no factory set was started");
        StopIfInterrupted();
        try {
            SaveZrFile(*backup, zr::CollectZrValues(session.Camera()));
        } catch (const CliError& e) {
            throw CliError(e.Code(), std::string(e.what()) + "; no factory set was started");
        }
        StopIfInterrupted();
    }
    // Once the factory set is written, the camera resets whatever zrctl does.
    const ScopedInterruptAtOnceMessage atOnce("stopped at once; the camera may still be resetting");
    zr::FactorySetResult result = zr::RunFactorySet(session.Camera());
    // Done shows the reloaded values. StillBusy shows them and then falls through to the
    // CameraError below. Write, poll and reload failures go straight to it. Stopped throws a
    // message that gives the command for checking on the reset.
    switch (result) {
    case zr::FactorySetResult::Done:
        ctx.results.Values(AllValues(session.Camera()));
        return ExitCode::Ok;
    case zr::FactorySetResult::Stopped: {
        // Stopped only ever after the factory set was written.
        CliError stopped = Interrupted();
        throw CliError(stopped.Code(),
                       "the factory reset is already running in the camera and ends by itself; "
                       "check with: zrctl " +
                           ConnectionWords(ctx.connection) + " get factory_set (0 when done)");
    }
    case zr::FactorySetResult::StillBusy:
        // Given up, but read back: show what the camera holds now.
        ctx.results.Values(AllValues(session.Camera()));
        break;
    case zr::FactorySetResult::WriteFailed:
    case zr::FactorySetResult::PollFailed:
    case zr::FactorySetResult::ReloadFailed:
        break;
    }
    // A stop noticed here ends the command as an interrupt instead of with the failure text.
    StopIfInterrupted();
    throw CameraError(zr::FactorySetFailureText(result));
}

// The text comes from CommandTextToSend, with raw passed through; only a result of zero or more is
// acknowledged.
ExitCode RunSend(const CommandContext& ctx, const std::string& given, bool raw) {
    RequireConnection(ctx);
    const std::string text = CommandTextToSend(given, raw);
    CameraSession session(*ctx.camera, ctx.connection);
    if (session.Camera().SendCommand(text.c_str()) < 0) {
        session.Camera().ShowCommError();
        return ExitCode::CameraFailure;
    }
    ctx.results.Acknowledged(text);
    return ExitCode::Ok;
}

ExitCode RunQuery(const CommandContext& ctx, const std::string& given, bool raw) {
    RequireConnection(ctx);
    const std::string text = CommandTextToSend(given, raw);
    CameraSession session(*ctx.camera, ctx.connection);
    // The buffer is zeroed and one char longer than REPLY_DATA_LENGTH, so a reply of full length
    // still ends in a terminating zero.
    char reply[CCameraComm::REPLY_DATA_LENGTH + 1] = {};
    if (session.Camera().Transact(text.c_str(), reply) < 0) {
        session.Camera().ShowCommError();
        return ExitCode::CameraFailure;
    }
    ctx.results.Reply(text, reply);
    return ExitCode::Ok;
}

} // namespace zrctl
