// One end of a null-modem cable between two Wine COM ports, as the test's
// peer holds it. Kept free of <windows.h>, which must not meet the core's
// headers before they are included.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zrtest {

class ComPort {
public:
    // Opens "\\.\COMn" raw (8N1, no flow control); throws on failure.
    // A read waits up to readWait for a byte; a write gives up after
    // writeTimeout.
    ComPort(const std::string& device, std::chrono::milliseconds readWait,
            std::chrono::milliseconds writeTimeout);
    ~ComPort();
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // False when no byte came within readWait.
    bool ReadByte(std::uint8_t& byte);
    // Returns the bytes written.
    std::size_t Write(const std::uint8_t* bytes, std::size_t size);

    // Empties the input and output queues of a port nobody holds open; for
    // the far end of the cable before a test hands it to the code under test.
    static void PurgeDevice(const std::string& device);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Pulls the cable out of COM n and plugs in a new one to the same far end
// (null-modem.py does it): whoever holds COM n open sees its device go away,
// the next open gets the new cable. Returns once that is done; throws when
// the cables do not do it within a few seconds, or the test has no cables
// (ZR_TEST_CABLE_DIR names the directory of their ports).
void ReplugCable(int port);

// "\\.\COMn" for COM n.
std::string ComDevice(int port);

// The null-modem pair this test process may use, from ZR_TEST_NULL_MODEM
// ("HOST,PEER" COM numbers); throws when the variable is missing.
struct NullModemPair {
    int hostPort = 0;
    int peerPort = 0;
    static NullModemPair FromEnvironment();
};

} // namespace zrtest
