// zrbench: how fast the camera link runs against zrsim on a pseudo-terminal,
// next to the pseudo-terminal's own cost. Prints one table; see docs/performance.md.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CameraData.h"
#include "Channel.h"
#include "ChannelScan.h"
#include "ChannelWatch.h"
#include "PtyPair.h"

namespace {

using zrbench::PtyPeer;
using zrbench::Stopwatch;
using zrbench::ZrsimChild;

constexpr int kTurnaroundsPerTransaction = 2; // ENQ -> ACK, frame -> ACK (and reply)
constexpr double kBitsPerByte = 10;           // start, 8 data, stop
constexpr int kReadsPerReadAll = 42;          // rows 0..41 are readable

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Open(CCameraData& camera, const std::string& device, int baud) {
    if (camera.OpenDevice(device, baud, 8, zr::ONESTOPBIT, zr::NOPARITY) < 0)
        throw std::runtime_error("cannot open " + device + ": " + camera.GetErrorText());
}

void Check(int result, CCameraData& camera, const char* what) {
    if (result < 0)
        throw std::runtime_error(std::string(what) + " failed: " + camera.GetErrorText());
}

struct TransactionFigures {
    double echo = 0;       // seconds per one-byte round trip
    double write = 0;      // seconds per write transaction
    double read = 0;       // seconds per read transaction
    double writeRatio = 0; // write / (2 x echo), median over the blocks
    double readRatio = 0;
};

// Blocks of echo, writes, reads and echo again, so that both sides see the
// same load on the machine; each block gives its own ratios and the medians
// stand. The camera is zrsim, or the answering peer (no camera model) for the
// host's own share.
TransactionFigures MeasureTransactions(const std::string& device, int perBlock, int blocks) {
    PtyPeer echoPeer(true);
    CCameraData camera;
    Open(camera, device, 115200);
    for (int i = 0; i < 100; ++i) // warm-up
        Check(camera.ReadParam(PI_BLACK_LEVEL), camera, "read");

    std::vector<double> echo, write, read, writeRatio, readRatio;
    for (int b = 0; b < blocks; ++b) {
        double e1 = zrbench::MeasureEcho(echoPeer.DevicePath(), perBlock);
        Stopwatch clock;
        for (int i = 0; i < perBlock; ++i)
            Check(camera.WriteParam(PI_BLACK_LEVEL, i & 0xFF), camera, "write");
        double w = clock.WallSeconds() / perBlock;
        clock.Restart();
        for (int i = 0; i < perBlock; ++i)
            Check(camera.ReadParam(PI_BLACK_LEVEL), camera, "read");
        double r = clock.WallSeconds() / perBlock;
        double e = (e1 + zrbench::MeasureEcho(echoPeer.DevicePath(), perBlock)) / 2;
        echo.push_back(e);
        write.push_back(w);
        read.push_back(r);
        writeRatio.push_back(w / (kTurnaroundsPerTransaction * e));
        readRatio.push_back(r / (kTurnaroundsPerTransaction * e));
    }
    return {Median(echo), Median(write), Median(read), Median(writeRatio), Median(readRatio)};
}

// Only the transactions, for a profiler (valgrind --tool=callgrind) to count
// the instructions of one side: the host's against the answering peer, or
// zrsim's when --zrsim names a wrapper that runs zrsim under the profiler.
void RunTransactionsOnly(const std::string& zrsim, const std::string& peer, int count) {
    std::optional<ZrsimChild> sim;
    std::optional<zrbench::AnsweringPeer> answering;
    std::string device;
    if (peer == "zrsim") {
        sim.emplace(zrsim, std::vector<std::string>{});
        device = sim->DevicePath();
    } else {
        answering.emplace();
        device = answering->DevicePath();
    }
    CCameraData camera;
    Open(camera, device, 115200);
    for (int i = 0; i < count; ++i) {
        Check(camera.WriteParam(PI_BLACK_LEVEL, i & 0xFF), camera, "write");
        Check(camera.ReadParam(PI_BLACK_LEVEL), camera, "read");
    }
    std::printf("%d write and %d read transactions against %s\n", count, count, peer.c_str());
}

struct ReadAllFigures {
    double wall = 0; // seconds per read-all
    double cpu = 0;
};

ReadAllFigures MeasureReadAll(const std::string& zrsim, int rounds) {
    ZrsimChild sim(zrsim, {});
    CCameraData camera;
    Open(camera, sim.DevicePath(), 115200);
    Check(camera.ReadAllParams(), camera, "read-all"); // warm-up
    Stopwatch clock;
    for (int i = 0; i < rounds; ++i)
        Check(camera.ReadAllParams(), camera, "read-all");
    return {clock.WallSeconds() / rounds, clock.CpuSeconds() / rounds};
}

struct SilentFigures {
    double wall = 0;
    double cpu = 0;
};

// A frame send to a camera that never answers: four ENQs, a second each.
SilentFigures MeasureSilentWait() {
    PtyPeer nobody(false);
    CCameraData camera;
    Open(camera, nobody.DevicePath(), 9600);
    Stopwatch clock;
    if (camera.SendCommand("01FF0117800000") >= 0)
        throw std::runtime_error("a silent camera acknowledged a frame");
    return {clock.WallSeconds(), clock.CpuSeconds()};
}

// zrsim paces the line both ways: the host's bytes reach the camera, and the
// camera's answers the host, at 10 bit times a byte, so a read-all takes at
// least the wire time of all bytes exchanged.
struct PacedFigures {
    int baud = 0;
    double wall = 0;     // seconds per read-all (median)
    long long bytes = 0; // bytes per read-all, both ways
    double echo = 0;     // the pty's round trip, measured around the read-alls
    double lateness = 0; // how late a sleep of one byte time ends, at zrsim's timer slack (1 ns)
    double WireSeconds() const { return static_cast<double>(bytes) * kBitsPerByte / baud; }
};

PacedFigures MeasurePacedReadAll(const std::string& zrsim, int baud, int rounds) {
    ZrsimChild sim(zrsim, {"--baud", std::to_string(baud)});
    CCameraData camera;
    Open(camera, sim.DevicePath(), baud);
    long long bytes = 0;
    camera.SetWireObserver([&](zr::WireDirection, const uint8_t*, std::size_t n, auto) {
        bytes += static_cast<long long>(n);
    });
    Check(camera.ReadAllParams(), camera,
          "read-all"); // warm-up, and the byte count of one read-all
    PacedFigures figures{baud, 0, bytes};
    camera.SetWireObserver(nullptr);
    PtyPeer echoPeer(true);
    const long byteNs = static_cast<long>(kBitsPerByte * 1e9 / baud);
    double echoBefore = zrbench::MeasureEcho(echoPeer.DevicePath(), 500);
    double lateBefore = zrbench::MeasureSleepLateness(byteNs, 500, 1);
    std::vector<double> walls;
    for (int i = 0; i < rounds; ++i) {
        Stopwatch clock;
        Check(camera.ReadAllParams(), camera, "read-all");
        walls.push_back(clock.WallSeconds());
    }
    figures.wall = Median(walls);
    figures.echo = (echoBefore + zrbench::MeasureEcho(echoPeer.DevicePath(), 500)) / 2;
    figures.lateness = (lateBefore + zrbench::MeasureSleepLateness(byteNs, 500, 1)) / 2;
    return figures;
}

struct ReplugFigures {
    double wall = 0;     // seconds from the operation to the camera known again (median)
    long long bytes = 0; // bytes of the serial-number check, both ways
    double WireSeconds(int baud) const { return static_cast<double>(bytes) * kBitsPerByte / baud; }
};

// A USB adapter pulled and plugged in again under another kernel name: the
// check before the next operation reopens it through its by-id link and
// reads the serial number. zrsim at 9600 baud plays the adapter's camera in a
// device folder of the benchmark's own (ZR_DEV_DIR). The re-plug itself (the
// new zrsim) is not timed.
ReplugFigures MeasureReplug(const std::string& zrsim, int rounds) {
    namespace fs = std::filesystem;
    const fs::path dev = fs::temp_directory_path() / ("zrbench-dev-" + std::to_string(getpid()));
    const fs::path byId = dev / "serial" / "by-id";
    fs::create_directories(byId);
    ::setenv("ZR_DEV_DIR", dev.c_str(), 1);
    const fs::path alias = byId / "usb-ZR_Adapter_BENCH-if00-port0";
    auto plugIn = [&](int n) {
        fs::remove(alias);
        fs::create_symlink("../../ttyUSB" + std::to_string(n), alias);
        return std::make_unique<ZrsimChild>(
            zrsim, std::vector<std::string>{"--baud", "9600", "--link",
                                            (dev / ("ttyUSB" + std::to_string(n))).string()});
    };
    ReplugFigures figures;
    std::vector<double> walls;
    {
        auto sim = plugIn(0);
        CCameraData camera;
        const zr::ChannelOpenResult opened =
            zr::OpenChannel(camera, zr::Channel::Serial((dev / "ttyUSB0").string(), 9600));
        if (!opened.Opened())
            throw std::runtime_error(opened.Message());
        zr::ChannelWatch watch(camera);
        watch.Opened(opened);
        for (int row = PI_SERIAL_FIRST; row < PI_SERIAL_FIRST + 4; ++row)
            Check(camera.ReadParam(row), camera, "serial-number read");
        watch.RememberCamera();
        for (int i = 0; i < rounds; ++i) {
            sim.reset(); // pulled
            camera.ReadParam(PI_BLACK_LEVEL);
            if (!camera.IsDeviceLost())
                throw std::runtime_error("the pulled adapter was not seen as lost");
            sim = plugIn((i + 1) % 2);
            long long bytes = 0;
            camera.SetWireObserver([&](zr::WireDirection, const uint8_t*, std::size_t n, auto) {
                bytes += static_cast<long long>(n);
            });
            Stopwatch clock;
            const zr::ChannelCheck check = watch.Check();
            walls.push_back(clock.WallSeconds());
            camera.SetWireObserver(nullptr);
            if (check.outcome != zr::ChannelCheck::Outcome::SameCamera)
                throw std::runtime_error("the re-plugged camera was not found: " + check.message);
            figures.bytes = bytes;
        }
    }
    ::unsetenv("ZR_DEV_DIR");
    fs::remove_all(dev);
    figures.wall = Median(walls);
    return figures;
}

// A scan of a device folder of the bench's own: `silent` lines where nothing
// answers (pseudo-terminals nobody reads), `cameras` zrsim --baud 9600, and
// one zrsim --baud 115200 --strict-baud when `fast`.
struct ScanFigures {
    int silent = 0;
    int cameras = 0;
    bool fast = false;
    double wall = 0;         // median
    double identityWire = 0; // wire time of one camera's probe and identity reads at 9600
};

ScanFigures MeasureScan(const std::string& zrsim, int silent, int cameras, bool fast, int rounds) {
    namespace fs = std::filesystem;
    const fs::path dev = fs::temp_directory_path() / ("zrbench-scan-" + std::to_string(getpid()));
    fs::create_directories(dev);
    std::vector<std::unique_ptr<zrsim::PtyPair>> silentLines;
    std::vector<std::unique_ptr<ZrsimChild>> sims;
    int n = 0;
    auto link = [&dev, &n](const std::string& target) {
        fs::create_symlink(target, dev / ("ttyUSB" + std::to_string(n++)));
    };
    for (int i = 0; i < silent; ++i) {
        silentLines.push_back(std::make_unique<zrsim::PtyPair>());
        link(silentLines.back()->SlavePath());
    }
    for (int i = 0; i < cameras + (fast ? 1 : 0); ++i) {
        const bool isFast = i == cameras;
        std::vector<std::string> options{"--baud", isFast ? "115200" : "9600", "--serial",
                                         std::to_string(2000000 + i)};
        if (isFast)
            options.push_back("--strict-baud");
        sims.push_back(std::make_unique<ZrsimChild>(zrsim, options));
        link(sims.back()->DevicePath());
    }
    zr::ScanRequest request;
    request.devDir = dev.string();
    request.cameraLinkFolders = std::vector<std::string>{};
    ScanFigures figures{silent, cameras, fast};
    std::vector<double> walls;
    for (int i = 0; i < rounds; ++i) {
        Stopwatch clock;
        const std::vector<zr::ScanRecord> records = zr::ScanChannels(request);
        walls.push_back(clock.WallSeconds());
        const auto found = std::count_if(records.begin(), records.end(),
                                         [](const zr::ScanRecord& r) { return r.IsCamera(); });
        if (found != cameras + (fast ? 1 : 0))
            throw std::runtime_error("the scan found " + std::to_string(found) + " cameras");
    }
    fs::remove_all(dev);
    figures.wall = Median(walls);
    // The probe and 22 identification reads, 32 bytes each (see the read-all).
    figures.identityWire = 22 * 32 * kBitsPerByte / 9600;
    return figures;
}

std::string FindZrsim(const std::string& given) {
    if (!given.empty())
        return given;
    namespace fs = std::filesystem;
    fs::path here = zrbench::ExecutableDirectory();
    for (const fs::path& candidate :
         {here / "zrsim", here / ".." / "sim" / "zrsim", fs::path(ZRSIM_BUILD_PATH)}) {
        std::error_code ec;
        if (fs::exists(candidate, ec))
            return candidate.lexically_normal().string();
    }
    throw std::runtime_error("zrsim not found; give --zrsim PATH");
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv) {
    std::string zrsimPath;
    int perBlock = 1000;
    int blocks = 5;
    int readAllRounds = 50;
    CLI::App app{"Camera link benchmark against zrsim on a pseudo-terminal", "zrbench"};
    app.add_option("--zrsim", zrsimPath, "the zrsim executable (default: found in the build tree)");
    app.add_option("--transactions", perBlock, "transactions (and echoes) per block")
        ->check(CLI::PositiveNumber);
    app.add_option("--blocks", blocks, "blocks of transactions; the median block is reported")
        ->check(CLI::PositiveNumber);
    app.add_option("--read-alls", readAllRounds, "unpaced read-alls to time")
        ->check(CLI::PositiveNumber);
    std::string profilePeer;
    app.add_option(
           "--only-transactions", profilePeer,
           "only run --transactions write and read transactions against this peer, for a profiler")
        ->check(CLI::IsMember({"zrsim", "answering"}));
    bool onlyScan = false;
    app.add_flag("--only-scan", onlyScan, "only time scans of silent lines and cameras");
    CLI11_PARSE(app, argc, argv);

    try {
        std::string zrsim = FindZrsim(zrsimPath);
        if (!profilePeer.empty()) {
            RunTransactionsOnly(zrsim, profilePeer, perBlock);
            return 0;
        }
        std::vector<ScanFigures> scans{
            MeasureScan(zrsim, 8, 0, false, 3), MeasureScan(zrsim, 0, 1, false, 3),
            MeasureScan(zrsim, 8, 1, false, 3), MeasureScan(zrsim, 8, 4, false, 3),
            MeasureScan(zrsim, 0, 0, true, 3)};
        auto printScans = [&scans] {
            for (const ScanFigures& f : scans) {
                char label[80], reference[64];
                std::snprintf(label, sizeof label, "scan: %d silent, %d at 9600%s", f.silent,
                              f.cameras, f.fast ? ", 1 at 115200" : "");
                // Silent lines wait out one ENQ at each of the two rates; a
                // camera at 9600 adds its reads; one at 115200 answers after
                // the 9600 ENQ's wait.
                const double expected =
                    std::max({f.silent > 0 ? 2.0 : 0.0, f.cameras > 0 ? f.identityWire : 0.0,
                              f.fast ? 1.0 : 0.0});
                std::snprintf(reference, sizeof reference, "%.2f s (waits, reads' wire)", expected);
                std::printf("%-50s %9.2f s  %30s %8.3f\n", label, f.wall, reference,
                            f.wall / expected);
            }
        };
        if (onlyScan) {
            printScans();
            return 0;
        }
        std::printf("zrbench: zrsim %s, %d blocks of %d transactions\n\n", zrsim.c_str(), blocks,
                    perBlock);

        TransactionFigures t = [&] {
            ZrsimChild sim(zrsim, {});
            return MeasureTransactions(sim.DevicePath(), perBlock, blocks);
        }();
        TransactionFigures host = [&] {
            zrbench::AnsweringPeer answering;
            return MeasureTransactions(answering.DevicePath(), perBlock, blocks);
        }();
        ReadAllFigures ra = MeasureReadAll(zrsim, readAllRounds);
        SilentFigures silent = MeasureSilentWait();
        std::vector<PacedFigures> paced{MeasurePacedReadAll(zrsim, 9600, 5),
                                        MeasurePacedReadAll(zrsim, 115200, 30)};
        ReplugFigures replug = MeasureReplug(zrsim, 5);

        const long byteNsAt115200 = 10L * 1000000000L / 115200;
        double lateDefault = zrbench::MeasureSleepLateness(byteNsAt115200, 2000, 0);
        double lateSlack1 = zrbench::MeasureSleepLateness(byteNsAt115200, 2000, 1);
        double turnarounds = kTurnaroundsPerTransaction * t.echo;
        double silentShare = silent.cpu / silent.wall;

        std::printf("%-50s %12s %30s %8s  %s\n", "measurement", "value", "reference", "ratio",
                    "target");
        std::printf("%-50s %9.1f us\n", "pty one-byte echo (round trip)", t.echo * 1e6);
        std::printf("%-50s %9.1f us %24.1f us (2x) %8.2f  <= 1.5 %s\n", "write transaction",
                    t.write * 1e6, turnarounds * 1e6, t.writeRatio, Verdict(t.writeRatio <= 1.5));
        std::printf("%-50s %9.1f us %24.1f us (2x) %8.2f  <= 1.5 %s\n", "read transaction",
                    t.read * 1e6, turnarounds * 1e6, t.readRatio, Verdict(t.readRatio <= 1.5));
        std::printf("%-50s %9.1f us\n", "pty one-byte echo, around the answering peer",
                    host.echo * 1e6);
        std::printf("%-50s %9.1f us %24.1f us (2x) %8.2f  <= 1.5 %s\n",
                    "write transaction, answering peer", host.write * 1e6,
                    kTurnaroundsPerTransaction * host.echo * 1e6, host.writeRatio,
                    Verdict(host.writeRatio <= 1.5));
        std::printf("%-50s %9.1f us %24.1f us (2x) %8.2f  <= 1.5 %s\n",
                    "read transaction, answering peer", host.read * 1e6,
                    kTurnaroundsPerTransaction * host.echo * 1e6, host.readRatio,
                    Verdict(host.readRatio <= 1.5));
        std::printf("%-50s %9.2f ms\n", "read-all (42 reads), wall", ra.wall * 1e3);
        std::printf("%-50s %9.2f ms %27.2f ms %7.0f%%\n", "read-all, CPU", ra.cpu * 1e3,
                    ra.wall * 1e3, 100 * ra.cpu / ra.wall);
        std::printf("%-50s %9.1f us\n", "sleep of one byte time (86.8 us) ends late by",
                    lateDefault * 1e6);
        std::printf("%-50s %9.1f us\n", "  the same with timer slack 1 ns", lateSlack1 * 1e6);
        std::printf("%-50s %9.2f ms %27.0f ms %7.3f%%  < 1%% %s\n",
                    "silent camera (4 ENQs unanswered), CPU", silent.cpu * 1e3, silent.wall * 1e3,
                    100 * silentShare, Verdict(silentShare < 0.01));
        for (const PacedFigures& p : paced) {
            double ratio = p.wall / p.WireSeconds();
            char label[80], reference[64];
            std::snprintf(label, sizeof label, "read-all paced at %d baud", p.baud);
            std::snprintf(reference, sizeof reference, "%.2f ms (%lld B both ways)",
                          p.WireSeconds() * 1e3, p.bytes);
            std::printf("%-50s %9.2f ms %30s %8.3f  <= 1.05 %s\n", label, p.wall * 1e3, reference,
                        ratio, Verdict(ratio <= 1.05));
            // Each read waits twice for the camera (ENQ -> ACK, frame -> ACK and
            // reply), and each wait crosses the pseudo-terminal both ways, which a
            // real line would not; this is the least a paced read-all can take.
            double floor = p.WireSeconds() + kReadsPerReadAll * kTurnaroundsPerTransaction * p.echo;
            std::snprintf(reference, sizeof reference, "%.2f ms (+ 2 x %.0f us/read)", floor * 1e3,
                          p.echo * 1e6);
            std::printf("%-50s %12s %30s %8.3f\n", "  the same against wire + pty turn-arounds", "",
                        reference, p.wall / floor);
            // zrsim sends each answer's last byte after a sleep; how late such a
            // sleep ends is the machine's, and every read has two answers.
            double floorWithWakeups =
                floor + kReadsPerReadAll * kTurnaroundsPerTransaction * p.lateness;
            std::snprintf(reference, sizeof reference, "%.2f ms (+ 2 x %.0f us/read)",
                          floorWithWakeups * 1e3, p.lateness * 1e6);
            std::printf("%-50s %12s %30s %8.3f\n", "  ... + zrsim's wake-up lateness", "",
                        reference, p.wall / floorWithWakeups);
        }
        printScans();
        {
            const double wire = replug.WireSeconds(9600);
            char reference[64];
            std::snprintf(reference, sizeof reference, "%.2f ms wire (%lld B)", wire * 1e3,
                          replug.bytes);
            std::printf("%-50s %9.2f ms %30s %8.3f  <= 0.3 s + wire %s\n",
                        "re-plug: reopen by-id + serial check, 9600 baud", replug.wall * 1e3,
                        reference, replug.wall / wire, Verdict(replug.wall <= 0.3 + wire));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zrbench: %s\n", e.what());
        return 1;
    }
    return 0;
}
