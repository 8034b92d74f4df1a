#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>

#include "Commands.h"
#include "Interrupt.h"
#include "StderrUserInterface.h"

namespace zrctl {
namespace {

const char* const kDescription =
    "Reads and writes the settings of a ZR-VT300DLC camera over its serial line.\n"
    "Exit status: 0 success, 1 camera or communication failure, 2 usage error, 3 file error,\n"
    "130 stopped by Ctrl+C, 143 by SIGTERM (the exchange in progress is finished, nothing is saved).";

struct Arguments {
    ConnectionOptions connection;
    bool json = false;
    std::vector<std::string> refs;
    std::vector<std::string> assignments;
    std::optional<std::string> saveTo;
    std::string file;
    std::string text;
};

// Declares the sub-commands; each records what runs when it is chosen.
class CommandTable {
public:
    CommandTable(CLI::App& app, Arguments& args) : m_app(app), m_args(args) {}

    void Declare() {
        Add("ports", "the serial devices present (/dev/serial/by-id names and the devices they point to)",
            [](const CommandContext& c) { return RunPorts(c); });
        Add("params", "the parameter table (index, key, name, area, address, default, min, max, flags)",
            [](const CommandContext& c) { return RunParams(c); });
        Add("get", "read parameters from the camera, print KEY=VALUE lines",
            [this](const CommandContext& c) { return RunGet(c, m_args.refs); })
            ->add_option("KEY", m_args.refs, "a key (see params) or a row number 0..42")
            ->required();
        Add("set", "write parameters in order, stop at the first failure",
            [this](const CommandContext& c) { return RunSet(c, m_args.assignments); })
            ->add_option("ASSIGNMENT", m_args.assignments, "KEY=VALUE or INDEX=VALUE (decimal or 0x hex)")
            ->required();
        Add("read-all", "read every readable parameter, print all 43, optionally save them",
            [this](const CommandContext& c) {
                return RunReadAll(c, m_args.saveTo);
            })
            ->add_option("-o,--output", m_args.saveTo, "save the values to this .zr file");
        Add("write-all", "load a .zr file and write it to the camera",
            [this](const CommandContext& c) { return RunWriteAll(c, m_args.file); })
            ->add_option("FILE", m_args.file, "a .zr settings file")
            ->required();
        Add("show", "print the 43 values of a .zr file; no camera",
            [this](const CommandContext& c) { return RunShow(c, m_args.file); })
            ->add_option("FILE", m_args.file, "a .zr settings file")
            ->required();
        Add("info", "vendor, model, serial number, version",
            [](const CommandContext& c) { return RunInfo(c); });
        Add("factory-reset", "factory set, wait for the camera, read everything back",
            [](const CommandContext& c) { return RunFactoryReset(c); });
        Add("send", "send a raw command text and wait for the camera's acknowledgement",
            [this](const CommandContext& c) { return RunSend(c, m_args.text); })
            ->add_option("TEXT", m_args.text, "the command text, e.g. 01FF0117800000")
            ->required();
        Add("query", "send a raw command text and print the camera's 6-character reply",
            [this](const CommandContext& c) { return RunQuery(c, m_args.text); })
            ->add_option("TEXT", m_args.text, "the command text, e.g. 01FF8117000000")
            ->required();
    }

    ExitCode RunChosen(std::ostream& out) const {
        for (const auto& [sub, run] : m_commands) {
            if (!sub->parsed())
                continue;
            ResultWriter results(out, m_args.json ? OutputFormat::Json : OutputFormat::Text);
            CommandContext ctx{sub->get_name(), m_args.connection, results};
            return run(ctx);
        }
        throw UsageError("no command given");
    }

private:
    using Runner = std::function<ExitCode(const CommandContext&)>;

    CLI::App* Add(const std::string& name, const std::string& help, Runner run) {
        CLI::App* sub = m_app.add_subcommand(name, help);
        m_commands.emplace_back(sub, std::move(run));
        return sub;
    }

    CLI::App& m_app;
    Arguments& m_args;
    std::vector<std::pair<CLI::App*, Runner>> m_commands;
};

void DeclareGlobalOptions(CLI::App& app, Arguments& args) {
    auto* port = app.add_option("-p,--port", args.connection.device,
                                "serial port: a device such as /dev/ttyUSB0, or COM3 on Windows");
    auto* lib = app.add_option("-L,--cl-lib", args.connection.library,
                               "a Camera Link serial library (path or loader name)");
    auto* sim = app.add_flag("--sim", args.connection.simulated, "a built-in simulated camera");
    port->excludes(lib)->excludes(sim);
    lib->excludes(sim);
    app.add_option("-b,--baud", args.connection.baud, "9600 (default) or 115200")
        ->check(CLI::IsMember(std::vector<int>{9600, 115200}));
    app.add_flag("--trace", args.connection.trace,
                 "every byte on stderr: time, direction, hex and printable text");
    app.add_flag("--json", args.json, "results as JSON on stdout");
}

}  // namespace

CliError Interrupted() {
    int signal = InterruptSignal();
    return {static_cast<ExitCode>(InterruptExitStatus(signal)),
            signal == 0 ? "zrctl: stopped" : "zrctl: stopped by signal " + std::to_string(signal)};
}

int RunCommandLine(int argc, char** argv, std::ostream& out) {
    CLI::App app{kDescription, "zrctl"};
    app.fallthrough();  // global options may also follow the command
    app.allow_windows_style_options(false);  // on Windows too: /path is a file, not an option
    app.require_subcommand(1);
    Arguments args;
    DeclareGlobalOptions(app, args);
    CommandTable commands(app, args);
    commands.Declare();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A mistyped command is left over as an extra word; name it.
        if (app.get_subcommands().empty() && !app.remaining().empty()) {
            std::cerr << "zrctl: unknown command \"" << app.remaining().front() << "\"\n"
                      << "Run with --help for the commands.\n";
            return static_cast<int>(ExitCode::Usage);
        }
        int code = app.exit(e, out, std::cerr);
        return code == 0 ? 0 : static_cast<int>(ExitCode::Usage);
    }

    InterruptHandler interrupts;
    ScopedStderrUserInterface ui;
    try {
        ExitCode code = commands.RunChosen(out);
        out.flush();
        if (InterruptSignal() != 0)
            throw Interrupted();  // the command finished its last exchange first
        return static_cast<int>(code);
    } catch (const CliError& e) {
        out.flush();
        ui.Ui().EndProgress();
        if (*e.what())
            std::cerr << e.what() << '\n';
        return static_cast<int>(e.Code());
    }
}

}  // namespace zrctl
