/*
 * Parses zrctl's command line with CLI11 and runs the one sub-command chosen. DeclareGlobalOptions
 * registers the connection and output options and the rules on which of them exclude or need each
 * other. CommandTable declares every sub-command; each binds its options into one shared Arguments
 * object and wraps its runner so that it runs with a record of the run. RunCommandLine looks for
 * --stations before declaring the commands, parses, and then takes one of three paths: keep, the
 * stations file, or a single run after the environment is applied. Failures arrive as CliError and
 * the local fail lambda turns them into the exit status, with --json also printing a JSON error on
 * stdout when nothing was printed yet.
 */
#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CameraComm.h"
#include "CameraLinkLibraries.h"
#include "Commands.h"
#include "Interrupt.h"
#include "KeepCommand.h"
#include "Message.h"
#include "ParamTable.h"
#include "Progress.h"
#include "RunRecord.h"
#include "ScanCommand.h"
#include "Stations.h"
#include "StationsPlan.h"
#include "StderrUserInterface.h"
#include "ZrVersion.h"

namespace zrctl {
namespace {

// Passed to the CLI::App constructor as the text at the head of --help.
const char* const kDescription =
    "Reads and writes the settings of a ZR-VT300DLC camera over its serial line.";

// Printed by CLI11 after the option and command lists of --help.
const char* const kFooter =
    "The camera is the one given by -p, -L, --serial or --sim; without any of\n"
    "them, the environment's ZRCTL_PORT (a serial device) at ZRCTL_BAUD (9600 or\n"
    "115200; -b still wins). Options come first, then the environment.\n"
    "\n"
    "A scan (scan, --serial) opens every ttyUSB and ttyACM device that is not in\n"
    "use, excluded or the console; opening one pulses its DTR line, which resets\n"
    "some controllers: --exclude those.\n"
    "\n"
    "Exit status: 0 success (verify, diff: the settings are equal),\n"
    "1 camera or communication failure, 2 usage error, 3 file error,\n"
    "4 verify, diff: the settings differ; write-all --verify, set --verify: a row\n"
    "did not take, 5 the camera's work was done but the --log or --report file\n"
    "could not be written, 130 stopped by Ctrl+C, 143 by SIGTERM (the exchange in\n"
    "progress is finished, nothing is saved).";

// Shared by the --verify flags of set and write-all, so both describe the check the same way.
const char* const kVerifyHelp =
    "read every written row back afterwards; print those the camera did not take (sent and camera\n"
    "values, as verify does) and exit 4 when there are any";

// Shared by the --raw flags of send and query.
const char* const kRawHelp =
    "send the text exactly as given; without it the text may hold only hex digits (0-9, A-F,\n"
    "a-f) and lower case is sent upper-cased";

// Every option of every sub-command writes into this one object, so the options of commands not
// chosen keep their defaults. RunOnStations copies it once per station before changing paths.
struct Arguments {
    ConnectionOptions connection;
    ScanOptions scan;
    bool json = false;
    bool quiet = false;
    bool progress = false;
    bool verify = false;
    bool raw = false;
    bool force = false;
    bool check = false;
    std::vector<std::string> applyWords; // apply's FILE and KEY=VALUE pairs, split before it runs
    KeepRequest keep;
    // Optional rather than empty-string so that "not given" differs from any path; RunOnStations
    // rewrites these per station only when they are set.
    std::optional<std::string> backup;
    std::vector<std::string> refs;
    std::vector<std::string> assignments;
    std::optional<std::string> saveTo;
    std::string file;
    std::string otherFile;
    std::string text;
    // --stations: the command runs on each station of the file.
    std::string stationsFile;
    std::string relativeTo;
    std::vector<std::string> stationNames;
    int jobs = 0;
};

// A command text longer than the frame the camera link builds is refused
// before any port is opened.
CLI::Validator CommandTextLength() {
    // A CLI11 validator accepts a value when its function returns an empty string and shows any
    // other string as the error.
    return CLI::Validator(
        [](const std::string& text) {
            constexpr auto kLongest = static_cast<std::size_t>(CCameraComm::MAX_TEXT_LENGTH);
            return text.size() <= kLongest
                       ? std::string{}
                       : "a command text has at most " + std::to_string(kLongest) +
                             " characters, \"" + text + "\" has " + std::to_string(text.size());
        },
        "TEXT");
}

// What the commands are.
constexpr CommandTraits kLocal{.camera = false};
// The commands declared with kLocal need no camera, and CheckChannels refuses --serial for them.
// onStations decides whether RunOnStations accepts a command. takesFile lets a station's golden
// file stand in for a FILE left out.
constexpr CommandTraits kOnStations{.onStations = true};
constexpr CommandTraits kWrites{.writes = true, .onStations = true};
constexpr CommandTraits kReadsFile{.takesFile = true, .onStations = true};
constexpr CommandTraits kWritesFile{.writes = true, .takesFile = true, .onStations = true};

// Declares the sub-commands; each records what runs when it is chosen.
class CommandTable {
    using Runner = std::function<ExitCode(const CommandContext&, const Arguments&)>;
    // sub is the sub-app that m_app creates; run is the runner already wrapped by Add.
    struct Command {
        CLI::App* sub;
        CommandTraits traits;
        Runner run;
    };

public:
    // With stations, a command's FILE may be left to each station's golden file.
    CommandTable(CLI::App& app, Arguments& args, bool stations)
        : m_app(app), m_args(args), m_stations(stations) {}

    // Must run before app.parse, because the options bind by reference into m_args. A FILE marked
    // required(!m_stations) becomes optional only when --stations was seen on the command line.
    void Declare() {
        Add("ports",
            "the serial devices present (/dev/serial/by-id names and the devices they point to),\n"
            "then each serial port of the Camera Link boards installed: cl LIBRARY PORT MAKER "
            "NAME",
            kLocal, [](const CommandContext& c, const Arguments&) { return RunPorts(c); });
        // Declared with default traits and not with kOnStations, so scan is refused with
        // --stations.
        CLI::App* scan =
            Add("scan",
                "which camera answers on each channel: the serial devices and Camera Link ports\n"
                "that ports lists, or only those given with -p and -L; one line each, or --json",
                CommandTraits{},
                [](const CommandContext& c, const Arguments& a) { return RunScan(c, a.scan); });
        scan->add_option("--exclude", m_args.scan.exclude,
                         "never open a device whose path, name or by-id link matches GLOB\n"
                         "(repeatable)")
            ->type_name("GLOB");
        scan->add_flag("--include-ttyS", m_args.scan.includeTtyS,
                       "probe the ttyS devices too (without it only those named with -p)");
        scan->add_flag("--all", m_args.scan.all,
                       "list the channels without a camera too (in the text, also those not "
                       "opened, and why)");
        Add("params",
            "the parameter table (index, key, description, area, address, default, min, max, "
            "flags,\n"
            "what the values mean)",
            kLocal, [](const CommandContext& c, const Arguments&) { return RunParams(c); });
        // get takes one or more KEY words and refuses to run with none.
        Add("get", "read parameters from the camera, print KEY=VALUE lines", kOnStations,
            [](const CommandContext& c, const Arguments& a) { return RunGet(c, a.refs); })
            ->add_option("KEY", m_args.refs,
                         "a key (see params) or a row number 0.." + std::to_string(PARAM_COUNT - 1))
            ->required();
        CLI::App* set = Add("set", "write parameters in order, stop at the first failure", kWrites,
                            [](const CommandContext& c, const Arguments& a) {
                                return RunSet(c, a.assignments, a.verify);
                            });
        set->add_option("ASSIGNMENT", m_args.assignments,
                        "KEY=VALUE or INDEX=VALUE (decimal or 0x hex)")
            ->required();
        set->add_flag("--verify", m_args.verify, kVerifyHelp);
        Add("read-all",
            "read every readable parameter, print all " + std::to_string(PARAM_COUNT) +
                ", optionally save them",
            kOnStations,
            [](const CommandContext& c, const Arguments& a) { return RunReadAll(c, a.saveTo); })
            ->add_option("-o,--output", m_args.saveTo, "save the values to this .zr file");
        CLI::App* writeAll = Add("write-all", "load a .zr file and write it to the camera",
                                 kWritesFile, [](const CommandContext& c, const Arguments& a) {
                                     return RunWriteAll(c, a.file, a.verify, a.force);
                                 });
        // With --stations a missing FILE is filled per station from its golden file in
        // RunOnStations.
        writeAll
            ->add_option("FILE", m_args.file,
                         "a .zr settings file (with --stations: each station's golden file when "
                         "left out)")
            ->required(!m_stations);
        writeAll->add_flag("--verify", m_args.verify, kVerifyHelp);
        writeAll->add_flag("--force", m_args.force,
                           "send values outside their rows' ranges as the file holds them; "
                           "without it such a file\nis refused (exit 3) before anything is sent");
        CLI::App* apply = Add(
            "apply",
            "hold the camera at a .zr file's settings (KEY=VALUE pairs override its rows; without "
            "a file\nonly the pairs): read them, write only the rows that differ, read those back",
            kWritesFile, [](const CommandContext& c, const Arguments& a) {
                return RunApply(c, a.file, a.assignments, a.check, a.force);
            });
        // All of apply's words are collected here, because whether the first word is a file is
        // only decided later in SplitApplyWords.
        apply->add_option("WORDS", m_args.applyWords,
                          "[FILE] [KEY=VALUE]...: a .zr file (with --stations: each station's "
                          "golden file when left out),\nthen bulk-write settings");
        apply->add_flag("--check", m_args.check,
                        "write nothing; exit 4 when rows differ, as verify");
        apply->add_flag("--force", m_args.force,
                        "send a file's values outside their rows' ranges (without it the file is "
                        "refused, exit 3)");
        // Declared with kLocal, so show runs with no channel opened.
        Add("show", "print the " + std::to_string(PARAM_COUNT) + " values of a .zr file; no camera",
            kLocal, [](const CommandContext& c, const Arguments& a) { return RunShow(c, a.file); })
            ->add_option("FILE", m_args.file, "a .zr settings file")
            ->required();
        Add("verify", "read the camera and compare it with a .zr file; exit 4 when they differ",
            kReadsFile,
            [](const CommandContext& c, const Arguments& a) { return RunVerify(c, a.file); })
            ->add_option("FILE", m_args.file,
                         "the .zr file the camera should match (with --stations: each station's "
                         "golden file when left out)")
            ->required(!m_stations);
        CLI::App* diff = Add("diff", "compare two .zr files; exit 4 when they differ; no camera",
                             kLocal, [](const CommandContext& c, const Arguments& a) {
                                 return RunDiff(c, a.file, a.otherFile);
                             });
        diff->add_option("A", m_args.file, "a .zr settings file")->required();
        diff->add_option("B", m_args.otherFile, "a .zr settings file")->required();
        CLI::App* edit =
            Add("edit", "change values in a .zr file, or make one from the defaults; no camera",
                kLocal, [](const CommandContext& c, const Arguments& a) {
                    return RunEdit(c, a.file, a.assignments);
                });
        edit->add_option("FILE", m_args.file, "the .zr file to change or make")->required();
        edit->add_option("ASSIGNMENT", m_args.assignments, "KEY=VALUE or INDEX=VALUE, as for set")
            ->required();
        Add("info", "vendor, model, serial number, version", kOnStations,
            [](const CommandContext& c, const Arguments&) { return RunInfo(c); });
        Add("factory-reset", "factory set, wait for the camera, read everything back", kWrites,
            [](const CommandContext& c, const Arguments& a) {
                return RunFactoryReset(c, a.backup);
            })
            ->add_option("--backup", m_args.backup,
                         "first read every setting into this .zr file; if that fails, no factory "
                         "set is started")
            ->type_name("FILE");
        // For the shell's completion: the labels a KEY=... may take, spaces dropped.
        Add("__labels", "", kLocal,
            [](const CommandContext& c, const Arguments& a) { return RunLabels(c, a.refs); })
            ->group("")
            ->add_option("KEY", m_args.refs, "a key")
            ->required();
        CLI::App* send = Add(
            "send", "send a raw command text and wait for the camera's acknowledgement", kWrites,
            [](const CommandContext& c, const Arguments& a) { return RunSend(c, a.text, a.raw); });
        send->add_option("TEXT", m_args.text, "the command text, e.g. 01FF0117800000")
            ->required()
            ->check(CommandTextLength());
        send->add_flag("--raw", m_args.raw, kRawHelp);
        CLI::App* query =
            Add("query", "send a raw command text and print the camera's 6-character reply",
                kOnStations, [](const CommandContext& c, const Arguments& a) {
                    return RunQuery(c, a.text, a.raw);
                });
        query->add_option("TEXT", m_args.text, "the command text, e.g. 01FF8117000000")
            ->required()
            ->check(CommandTextLength());
        query->add_flag("--raw", m_args.raw, kRawHelp);
        // The runner never decides anything: RunChosen refuses plan before running it, and
        // RunOnStations sends it to PrintStationsPlan.
        Add("plan",
            "with --stations: check the stations file and its plan as a command that writes "
            "would\n(golden files included), opening no device; one line per station",
            kLocal, [](const CommandContext&, const Arguments&) { return ExitCode::Ok; });
        // Added directly rather than through Add, so keep is not in m_commands and is not wrapped
        // in RunRecorded. RunCommandLine reaches it through KeepChosen and RunKeepCommand.
        m_keep = m_app.add_subcommand(
            "keep",
            "with --stations: hold every station's camera at its golden settings until stopped\n"
            "(SIGINT, SIGTERM; SIGHUP reads the stations file again); a line on stderr and in\n"
            "--report when a station's result changes");
        m_keep
            ->add_option("--every", m_args.keep.every,
                         "ask a present camera and a Camera Link port this often (s, m, h; at "
                         "least 1s; default 10m)")
            ->type_name("DURATION");
        m_keep
            ->add_option("--state", m_args.keep.stateDir,
                         "keep DIR/state.json (each station's camera and last result), locked "
                         "by DIR/.lock")
            ->type_name("DIR");
        m_keep
            ->add_option("--metrics", m_args.keep.metricsPath,
                         "write the stations' cameras to FILE.prom after every round, for "
                         "node_exporter's textfile\ncollector")
            ->type_name("FILE");
        m_keep->add_flag("--status", m_args.keep.status,
                         "print --state DIR's state and exit (--json: the file's own form)");
    }

    // Only meaningful after Declare, which sets m_keep, and after app.parse.
    bool KeepChosen() const { return m_keep->parsed(); }

    // Copies the keep options and adds the global stations, JSON and connection options, which
    // CLI11 stored in other parts of Arguments.
    int RunKeepCommand(std::ostream& out) {
        KeepRequest request = m_args.keep;
        request.stationsFile = m_args.stationsFile;
        request.relativeTo = m_args.relativeTo;
        request.only = m_args.stationNames;
        request.json = m_args.json;
        request.connection = m_args.connection;
        return RunKeep(request, out);
    }

    // CLI11 marks one sub-command as parsed, so the first parsed entry is the chosen command.
    // Apply's words are split first, then the channel is checked, which for --serial may scan for
    // the camera, and only then the runner runs.
    ExitCode RunChosen(ResultWriter& results) {
        for (const Command& command : m_commands) {
            if (!command.sub->parsed())
                continue;
            if (command.sub->get_name() == "plan")
                throw UsageError("plan checks a stations file: zrctl --stations FILE plan");
            SplitApplyWords(command.sub->get_name());
            CheckChannels(command);
            CommandContext ctx{command.sub->get_name(), m_args.connection, results, m_args.quiet};
            return command.run(ctx, m_args);
        }
        throw UsageError("no command given");
    }

    // The chosen command on each station of the stations file.
    int RunOnStations(std::ostream& out) {
        // Same choice of command as in RunChosen. The request carries the traits, so the stations
        // runner knows whether the command writes or takes a file.
        for (const Command& command : m_commands) {
            if (!command.sub->parsed())
                continue;
            SplitApplyWords(command.sub->get_name());
            StationsRequest request;
            request.file = m_args.stationsFile;
            request.relativeTo = m_args.relativeTo;
            request.only = m_args.stationNames;
            request.jobs = m_args.jobs;
            request.command = command.sub->get_name();
            request.traits = command.traits;
            request.json = m_args.json;
            if (request.command == "plan")
                return PrintStationsPlan(request, out);
            if (!command.traits.onStations)
                throw UsageError(request.command +
                                 " does not run on stations; these do: " + StationCommands());
            // Each output option is passed along with its option name, so later messages can name
            // the flag the path came from.
            if (m_args.saveTo)
                request.outputPaths.emplace_back("-o", *m_args.saveTo);
            if (m_args.backup)
                request.outputPaths.emplace_back("--backup", *m_args.backup);
            // FILE as typed, before any per-station substitution.
            request.fileGiven = m_args.file;
            request.connection = m_args.connection;
            // The lambda below captures the runner by reference into m_commands and reads m_args
            // through this, so the table must outlive RunStations.
            const Runner& run = command.run;
            const bool takesFile = command.traits.takesFile;
            return RunStations(
                request,
                [this, &run, takesFile](const CommandContext& c, const zr::Station& station) {
                    // A fresh copy for each station, so one station's rewritten paths never reach
                    // the next one.
                    Arguments a = m_args;
                    if (a.saveTo)
                        a.saveTo = StationPath(*a.saveTo, station);
                    if (a.backup)
                        a.backup = StationPath(*a.backup, station);
                    // With FILE left out the station's golden file is used; with FILE given it
                    // goes through StationPath just as -o and --backup do.
                    if (takesFile)
                        a.file = a.file.empty() ? station.golden : StationPath(a.file, station);
                    return run(c, a);
                },
                out);
        }
        throw UsageError("no command given");
    }

private:
    // Only apply uses it. Its words become a FILE and a list of KEY=VALUE assignments, in the
    // fields that the other commands fill directly.
    void SplitApplyWords(const std::string& command) {
        if (command != "apply")
            return;
        ApplyWords words = zrctl::SplitApplyWords(m_args.applyWords);
        m_args.file = words.file;
        m_args.assignments = words.assignments;
    }

    // Only scan takes several -p; --serial stands for a camera command's -p
    // or -L (and narrows scan to that camera). Found, its channel is the one
    // the command uses.
    void CheckChannels(const Command& chosen) {
        // -p fills scan.ports, which is a list, so a repeated -p is only caught here. For example,
        // "get -p a -p b" fails with "-p is given 2 times".
        const std::string command = chosen.sub->get_name();
        const bool isScan = command == "scan";
        if (!isScan && m_args.scan.ports.size() > 1)
            throw UsageError("-p is given " + std::to_string(m_args.scan.ports.size()) +
                             " times; only scan takes several");
        // scan uses --serial itself to narrow what it lists, so the serial is not resolved to a
        // channel here for it.
        if (m_args.connection.serial.empty() || isScan)
            return;
        if (!chosen.traits.camera)
            throw UsageError("--serial picks a camera, and " + command + " needs none");
        // Gives the connection and scan options to ResolveSerial, which finds the channel where a
        // camera with that serial answers.
        ResolveSerial(m_args.connection, m_args.scan);
    }

    // Every command runs with a record of its own: one on a camera leaves a
    // --log and --report entry, one without a camera none.
    CLI::App* Add(const std::string& name, const std::string& help, CommandTraits traits,
                  Runner run) {
        // The sub-command's options are attached by the caller through the returned pointer.
        CLI::App* sub = m_app.add_subcommand(name, help);
        m_commands.push_back(
            {sub, traits, [run = std::move(run)](const CommandContext& ctx, const Arguments& args) {
                 // The runner is moved into the wrapper, which calls it inside RunRecorded with
                 // the command's connection options.
                 return RunRecorded(ctx.connection, [&] { return run(ctx, args); });
             }});
        return sub;
    }

    // The commands that run on stations, for a message.
    std::string StationCommands() const {
        // Joins the names with ", " in declaration order, for example "get, set, read-all".
        std::string names;
        for (const Command& c : m_commands)
            if (c.traits.onStations)
                names += (names.empty() ? "" : ", ") + c.sub->get_name();
        return names;
    }

    CLI::App& m_app;
    Arguments& m_args;
    bool m_stations;
    CLI::App* m_keep = nullptr;
    std::vector<Command> m_commands;
};

// The option pointers are kept so that count() can tell after parsing whether an option was given
// and not just left at its default.
struct GlobalOptions {
    CLI::Option* port;
    CLI::Option* library;
    CLI::Option* simulated;
    CLI::Option* baud;
    CLI::Option* clPort;
    CLI::Option* serial;
    CLI::Option* stations;
};

GlobalOptions DeclareGlobalOptions(CLI::App& app, Arguments& args) {
    // -p goes into the list scan uses; RunCommandLine copies its first entry into
    // connection.device.
    auto* port = app.add_option(
        "-p,--port", args.scan.ports,
        "serial port: a device such as /dev/ttyUSB0, or COM3 on Windows (scan: repeatable)");
    // When this is empty the help for -L carries no note about the simulated library.
    const std::string simulatedLibrary = zr::SimulatedCameraLinkLibrary();
    auto* lib = app.add_option(
        "-L,--cl-lib", args.connection.library,
        "a Camera Link serial library (path, or a name looked for in the libraries' folders,\n"
        "then by the loader)" +
            (simulatedLibrary.empty()
                 ? std::string()
                 : "; " + std::filesystem::path(simulatedLibrary).filename().string() +
                       ", the simulated camera's, is " + simulatedLibrary));
    auto* clPort = app.add_option("--cl-port", args.connection.clPort,
                                  "the board's serial port for -L: 0 (default) is the first")
                       ->check(CLI::NonNegativeNumber)
                       ->type_name("N");
    // --cl-port is refused without -L.
    clPort->needs(lib);
    auto* serial = app.add_option("--serial", args.connection.serial,
                                  "the camera with this serial number, on the channel where a "
                                  "scan finds it\n(in place of -p and -L)")
                       ->type_name("SERIAL");
    // --serial finds the channel itself, so an explicit -p or -L is refused with it.
    serial->excludes(port)->excludes(lib);
    app.add_flag("--sim-cl", args.connection.listSimulatedCameraLink,
                 "ports: list the simulated camera's Camera Link library too (as ZRSIM_CL=1)");
    auto* sim = app.add_flag("--sim", args.connection.simulated, "a built-in simulated camera");
    port->excludes(lib)->excludes(sim);
    lib->excludes(sim);
    serial->excludes(sim);
    // Only 9600 and 115200 pass the check. -b is refused with -L and with --serial.
    auto* baud = app.add_option("-b,--baud", args.connection.baud,
                                "9600 (default) or 115200; a serial device only")
                     ->check(CLI::IsMember(std::vector<int>{9600, 115200}));
    baud->excludes(lib);
    baud->excludes(serial);
    app.add_flag("--trace", args.connection.trace,
                 "every byte on stderr: time, direction, hex and printable text");
    app.add_option("--log", args.connection.logPath,
                   "append what happened to FILE: a header line (time, host, user, channel,\n"
                   "command), the camera, every byte (as --trace shows it) and the result")
        ->type_name("FILE");
    app.add_option("--report", args.connection.reportPath,
                   "append one JSON line per run on a camera to FILE: who, which camera, the\n"
                   "command, the .zr file and its SHA-256, the result and the rows")
        ->type_name("FILE");
    auto* stations =
        app.add_option("--stations", args.stationsFile,
                       "run the command on every station of FILE ([NAME] sections with port, "
                       "baud, cl-lib,\ncl-port, serial, golden), each line of its output after "
                       "\"NAME: \", then one summary line each")
            ->type_name("FILE");
    // Every station has its own channel in the file, so the options that choose one camera are
    // refused with --stations.
    stations->excludes(port)->excludes(lib)->excludes(sim)->excludes(baud)->excludes(serial);
    app.add_option("--relative-to", args.relativeTo,
                   "with --stations: take relative golden files from DIR, not from the file's "
                   "folder")
        ->type_name("DIR")
        ->needs(stations);
    app.add_option("--station", args.stationNames,
                   "with --stations: only this station (repeatable)")
        ->type_name("NAME")
        ->needs(stations);
    // With --stations only; zero, the default, means no limit is passed.
    app.add_option("--jobs", args.jobs,
                   "with --stations: at most N stations at once (default: all; those on one "
                   "Camera Link\nlibrary always one after another)")
        ->type_name("N")
        ->check(CLI::PositiveNumber)
        ->needs(stations);
    app.add_flag("-q,--quiet", args.quiet, "no progress lines, not even with --progress");
    app.add_flag("--progress", args.progress,
                 "progress lines on stderr also when it is no terminal (a file, a pipe)");
    app.add_flag("--json", args.json, "results as JSON on stdout");
    // CLI11 prints the line and exits through the same ParseError path that help takes, with exit
    // code 0.
    app.set_version_flag("--version", zr::VersionLine("zrctl"),
                         "print the version and the platform, then exit");
    return {port, lib, sim, baud, clPort, serial, stations};
}

// A variable set to the empty string counts as unset.
std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

// Without -p, -L or --sim the camera is the environment's serial device.
void ApplyEnvironment(const GlobalOptions& given, ConnectionOptions& connection) {
    // Any explicit channel choice, including --serial, leaves the environment unread.
    if (given.port->count() || given.library->count() || given.simulated->count() ||
        given.serial->count())
        return;
    std::optional<std::string> port = Environment("ZRCTL_PORT");
    if (!port)
        return;
    connection.device = *port;
    // ZRCTL_BAUD is read only when ZRCTL_PORT supplied the device and -b was not given. For
    // example, ZRCTL_BAUD=19200 is a usage error, while with -b 115200 it is ignored.
    std::optional<std::string> baud = Environment("ZRCTL_BAUD");
    if (!baud || given.baud->count())
        return;
    if (*baud == "9600" || *baud == "115200")
        connection.baud = std::stoi(*baud);
    else
        throw UsageError("ZRCTL_BAUD=" + *baud +
                         " is not a baud rate of the camera (9600 or 115200)");
}

// The arguments for CLI11, last first as it takes them. On Windows "/?" asks
// for help as --help does (no file's name there can hold a "?"); other
// arguments that begin with "/" stay paths.
std::vector<std::string> HelpArguments(int argc, char** argv) {
    // The words are stored from the last to the first, skipping the program name at argv[0].
    std::vector<std::string> arguments;
    for (int i = argc - 1; i > 0; --i) {
        const std::string argument = argv[i];
#ifdef _WIN32
        arguments.push_back(argument == "/?" ? "--help" : argument);
#else
        arguments.push_back(argument);
#endif
    }
    return arguments;
}

// "--all is an option of scan: zrctl scan --all" for an option of a command
// given before the command; empty when that is not what went wrong.
std::string CommandOptionBeforeCommand(CLI::App& app, int argc, char** argv) {
    // The filter accepts every sub-command, so all of them are searched.
    const std::vector<CLI::App*> commands = app.get_subcommands([](CLI::App*) { return true; });
    // Words are examined only up to the first command name. An option before it that the main app
    // does not know, but a sub-command does, produces the hint. An "=VALUE" is cut first, so
    // "--output=a.zr" is looked up as "--output".
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        for (CLI::App* sub : commands)
            if (sub->get_name() == word)
                return {};
        if (!word.starts_with("-"))
            continue;
        const std::string name = word.substr(0, word.find('='));
        if (app.get_option_no_throw(name))
            continue;
        for (CLI::App* sub : commands)
            if (sub->get_option_no_throw(name))
                return name + " is an option of " + sub->get_name() + ": zrctl " + sub->get_name() +
                       " " + name;
    }
    return {};
}

} // namespace

// The exit status is taken from the signal that was caught; signal 0 gives the plain message
// "stopped".
CliError Interrupted() {
    int signal = InterruptSignal();
    return {static_cast<ExitCode>(InterruptExitStatus(signal)),
            signal == 0 ? "stopped" : "stopped by signal " + std::to_string(signal)};
}

// Returns the process exit status: an ExitCode value, CLI11's help or version code, or the code of
// RunKeep, RunStations or an interrupt.
int RunCommandLine(int argc, char** argv, std::ostream& out) {
    CLI::App app{kDescription, "zrctl"};
    app.footer(kFooter);
    app.fallthrough();                      // global options may also follow the command
    app.allow_windows_style_options(false); // on Windows too: /path is a file, not an option
    app.require_subcommand(1);
    // Gives CLI11's own parse errors the same prefix as every other message of zrctl.
    app.failure_message([](const CLI::App* failed, const CLI::Error& e) {
        return kMessagePrefix + CLI::FailureMessage::simple(failed, e);
    });
    Arguments args;
    GlobalOptions given = DeclareGlobalOptions(app, args);
    // Done on the raw argv before parsing, because Declare needs to know whether FILE arguments
    // may be left out.
    bool stations = false;
    for (int i = 1; i < argc; ++i)
        stations = stations || std::string_view(argv[i]) == "--stations" ||
                   std::string_view(argv[i]).starts_with("--stations=");
    CommandTable commands(app, args, stations);
    commands.Declare();

    // With no arguments at all, the help goes to stderr and the exit status is 2.
    if (argc <= 1) {
        std::cerr << app.help();
        return static_cast<int>(ExitCode::Usage);
    }
    std::vector<std::string> arguments = HelpArguments(argc, argv);
    // Read from the raw argv, because a failed parse may never set args.json.
    const bool jsonAsked = std::any_of(
        argv + 1, argv + argc, [](const char* a) { return std::string_view(a) == "--json"; });
    // With --json, stdout carries one JSON value whatever happens: a failure
    // that left no result prints what failed (the text stays on stderr).
    // Every message told on the way, as stderr shows them.
    RunOutcome outcome;
    const ScopedRunOutcome keepOutcome(outcome);
    // printed is true when stdout already holds a result; then no JSON error object is added, so
    // stdout stays a single JSON value.
    auto fail = [&](ExitCode code, const std::string& message, bool printed) {
        if (!message.empty())
            Tell(message);
        if (jsonAsked && !printed) {
            std::string told;
            for (const std::string& text : outcome.messages)
                told += (told.empty() ? "" : "\n") + text;
            out << JsonError(static_cast<int>(code), told).dump(2) << '\n';
        }
        out.flush();
        return static_cast<int>(code);
    };
    try {
        // A ParseError is also how CLI11 reports --help and --version; those have exit code 0.
        app.parse(arguments);
    } catch (const CLI::ParseError& e) {
        // A mistyped command is left over as an extra word; name it.
        if (app.get_subcommands().empty() && !app.remaining().empty())
            return fail(ExitCode::Usage,
                        "unknown command \"" + app.remaining().front() +
                            "\"\nRun with --help for the commands.",
                        false);
        // Checked after the unknown-command case, so a mistyped command name takes precedence over
        // this hint.
        if (const std::string misplaced = CommandOptionBeforeCommand(app, argc, argv);
            !misplaced.empty())
            return fail(ExitCode::Usage, misplaced, false);
        // Help and version are printed by CLI11 itself; any other CLI11 failure code is mapped to
        // 2. With --json a real parse error goes through fail instead.
        if (e.get_exit_code() == 0 || !jsonAsked) {
            int code = app.exit(e, out, std::cerr);
            return code == 0 ? 0 : static_cast<int>(ExitCode::Usage);
        }
        return fail(ExitCode::Usage, e.what(), false);
    }

    // The full argv, program name included, is stored for the --log and --report entries.
    SetRecordedCommand(std::vector<std::string>(argv, argv + argc));
    InterruptHandler interrupts;
    ScopedStderrUserInterface ui;
    // A script's captured stderr holds its errors only.
    Progress::SetShown(!args.quiet && (args.progress || Progress::IsTerminal(stderr)));
    // The format chosen here holds for every result the command prints.
    ResultWriter results(out, args.json ? OutputFormat::Json : OutputFormat::Text);
    try {
        // Both a single run and the checks in CheckChannels see the first -p as the device.
        if (!args.scan.ports.empty())
            args.connection.device = args.scan.ports.front();
        // --cl-port defaults to 0, so only count() tells whether it was given.
        args.scan.clPortGiven = given.clPort->count() > 0;
        // Tested before --stations because keep itself runs with --stations; neither path reads
        // the environment.
        if (commands.KeepChosen()) {
            Progress::SetShown(false);
            return commands.RunKeepCommand(out);
        }
        if (given.stations->count()) {
            Progress::SetShown(false); // stations' lines would run into a rewritten line
            return commands.RunOnStations(out);
        }
        // Applied only on the single-camera path, after keep and stations have already returned.
        ApplyEnvironment(given, args.connection);
        ExitCode code = commands.RunChosen(results);
        out.flush();
        // A command that ended normally after Ctrl+C still exits with the interrupt status.
        if (InterruptSignal() != 0)
            throw Interrupted(); // the command finished its last exchange first
        // A camera failure that came back as a code, not as an exception, has already told its
        // message; fail only adds the JSON error when nothing was printed.
        if (code == ExitCode::CameraFailure)
            return fail(code, "", results.Printed());
        return static_cast<int>(code);
    } catch (const CliError& e) {
        // The progress line is ended before fail tells the message, so the two do not share one
        // stderr line.
        out.flush();
        ui.Ui().EndProgress();
        // Exit 5: the command's result stands as printed.
        return fail(e.Code(), e.what(), results.Printed() || e.Code() == ExitCode::RecordError);
    }
}

} // namespace zrctl
