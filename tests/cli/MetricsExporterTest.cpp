// The metrics file as the plant's monitoring reads it: Debian's promtool
// accepts it, and node_exporter's textfile collector, on a loopback port,
// serves the stations' series with their values, through a link from its own
// textfile folder as the README shows.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "FileText.h"
#include "KeeperProcess.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "ZrsimProcess.h"

namespace {

namespace fs = std::filesystem;
using clitest::RunResult;
using clitest::Zrctl;
using clitest::ZrsimProcess;
using zrtest::ReadFile;
using zrtest::WriteFile;

// These are fixed paths of the Debian packages; the test asserts that both exist rather than
// skipping when they are missing.
constexpr const char* kPromtool = "/usr/bin/promtool";
constexpr const char* kNodeExporter = "/usr/bin/prometheus-node-exporter";

// A loopback port nobody listens on now.
int FreePort() {
    // The address is zeroed, so sin_port is 0 and bind lets the kernel pick a free loopback port,
    // which getsockname reads back. The socket is closed so that node_exporter can take the port.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// GET /metrics over HTTP/1.0; empty when nothing answers.
std::string FetchMetrics(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // HTTP/1.0 makes the server close the connection after its reply, and that end of file is
        // what stops the read loop below.
        const std::string request = "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[65536];
            // The reply keeps the status line and headers; the callers only search it for series
            // lines, so those parts do no harm.
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
                reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // The socket is closed on every path, a refused connection included, which then gives an empty
    // reply.
    close(fd);
    return reply;
}

TEST(Metrics, PromtoolAndNodeExporterReadTheStationsCameras) {
    ASSERT_TRUE(fs::exists(kPromtool) && fs::exists(kNodeExporter))
        << "promtool and node_exporter come with Debian's prometheus and "
           "prometheus-node-exporter (scripts/packages-extra.txt)";
    zrtest::TempDir dir("zr-metrics");
    const fs::path d = dir.Path();
    // The two golden files differ only in black_level. st1's is expected to differ from its camera
    // by that one row and st2's to match.
    ASSERT_EQ(Zrctl({"edit", (d / "golden.zr").string(), "black_level=77"}).exitCode, 0);
    ASSERT_EQ(Zrctl({"edit", (d / "same.zr").string(), "black_level=128"}).exitCode, 0);
    // The quotes in the model name test label escaping: it must come out as model="ZR \"A\"" in
    // the served text.
    ZrsimProcess one((d / "cam1").string(), {"--serial", "1000001", "--model", "ZR \"A\""});
    ZrsimProcess two((d / "cam2").string(), {"--serial", "1000002"});
    WriteFile(d / "stations.ini",
              "[st1]\nport = " + (d / "cam1").string() +
                  "\nserial = 1000001\ngolden = golden.zr\n[st2]\nport = " + (d / "cam2").string() +
                  "\nserial = 1000002\ngolden = same.zr\n");
    fs::create_directories(d / "metrics");
    const fs::path prom = d / "metrics" / "zr-vt300dlc.prom";
    const RunResult verify =
        Zrctl({"--stations", (d / "stations.ini").string(), "verify", "--metrics", prom.string()});
    // Exit 4 is verify's status when a station differs; a verify run writes no keeper series into
    // the file.
    EXPECT_EQ(verify.exitCode, 4) << verify.out << verify.err;
    const std::string text = ReadFile(prom);
    EXPECT_EQ(text.find("zr_keeper_"), std::string::npos) << text;

    // promtool reads the metrics from stdin, so it runs through sh to get the redirection.
    const RunResult check = clitest::Run(
        "/bin/sh", {"-c", std::string(kPromtool) + " check metrics < " + prom.string()});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err << text;

    // node_exporter's own textfile folder holds a link to the file.
    fs::create_directories(d / "textfile");
    // The collector reads the file through this link, as it would from its own folder.
    fs::create_symlink(prom, d / "textfile" / "zr-vt300dlc.prom");
    const int port = FreePort();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    clitest::KeeperProcess exporter(
        kNodeExporter,
        {"--web.listen-address=" + listen, "--collector.disable-defaults", "--collector.textfile",
         "--collector.textfile.directory=" + (d / "textfile").string()});
    std::string served;
    // Polls every 50 ms for up to 100 tries, about five seconds, because the exporter may not be
    // listening yet and FetchMetrics then returns an empty string.
    for (int i = 0; i < 100 && served.find("zr_camera_present") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        served = FetchMetrics(port);
    }
    // st1 differs by its one black_level row and st2 matches. For the info series, the channel
    // value (a port path) is skipped, and the other labels must follow it in this order.
    for (const char* line :
         {"zr_camera_settings_match{station=\"st1\"} 0\n",
          "zr_camera_settings_match{station=\"st2\"} 1\n",
          "zr_camera_rows_differing{station=\"st1\"} 1\n", "zr_camera_present{station=\"st2\"} 1\n",
          "zr_camera_info{channel=\"", "model=\"ZR \\\"A\\\"\",serial=\"1000001\",station=\"st1\""})
        EXPECT_NE(served.find(line), std::string::npos) << line << "\nin\n" << served;
    // The collector read the file without an error.
    EXPECT_NE(served.find("node_textfile_scrape_error 0"), std::string::npos) << served;
}

} // namespace
