#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Line.h"

namespace zr {

// The four entry points of a frame grabber's Camera Link serial library.
struct CameraLinkLibrary {
    using InitFn = int (*)(unsigned int serialIndex, void** serialRef);
    using TransferFn = int (*)(void* serialRef, char* buffer, unsigned int* count,
                               unsigned int timeoutMs);
    using CloseFn = void (*)(void* serialRef);

    InitFn init = nullptr;
    TransferFn read = nullptr;
    TransferFn write = nullptr;
    CloseFn close = nullptr;

    // Loads the library at `path` (a bare name is searched for as the
    // platform searches) and finds its entry points. Nothing when it does not
    // load or lacks one of them: such a library is never called. The library
    // is never unloaded.
    static std::optional<CameraLinkLibrary> Load(const std::string& path);
};

// clSerialInit's code for a port that is open already, in this or another
// program.
constexpr int kCameraLinkPortInUse = -10003;

// What to say after "Board Open Error" when clSerialInit of `serialIndex`
// returned `initResult`: empty unless the port is in use.
std::string BoardOpenDetail(const std::string& library, unsigned serialIndex, int initResult);

// The serial channel of a Camera Link frame grabber as a line. Each read and
// write is one library call, handed the time left to the deadline as its
// time-out; the library's own result codes differ from maker to maker and
// are not looked at: what counts is the byte count it writes back. The
// library has no purge and reports no line errors, so neither does the line.
class CameraLinkLine : public ILine {
public:
    explicit CameraLinkLine(const IClock& clock = IClock::System()) : m_clock(&clock) {}
    ~CameraLinkLine() override { Close(); }
    CameraLinkLine(const CameraLinkLine&) = delete;
    CameraLinkLine& operator=(const CameraLinkLine&) = delete;

    // The clock the deadlines are read against.
    void SetClock(const IClock& clock) { m_clock = &clock; }

    LineRules Rules() const override { return LineRules::BoardLibrary(); }

    // Takes the library's entry points and opens the board's serial port
    // `serialIndex` (0: the first). False when the board did not open. A
    // reference held before stays held (clSerialInit may keep it) until Close.
    bool Open(const CameraLinkLibrary& library, unsigned serialIndex = 0);
    // What the last Open's clSerialInit returned.
    int InitResult() const { return m_initResult; }
    // True while a serial reference is held.
    bool IsOpen() const override { return m_serialRef != nullptr; }
    // Closes the serial reference, if one is held.
    void Close();

    SerialIoResult Write(const uint8_t* bytes, std::size_t count,
                         Clock::time_point deadline) override;
    SerialIoResult Read(uint8_t* buffer, std::size_t count, Clock::time_point deadline) override;

    // The library has no purge: nothing is called, and nothing purged.
    bool Purge(unsigned flags) override;
    void ResetLineErrors() override {}
    uint32_t TakeLineErrors() override { return 0; }

private:
    SerialIoResult Transfer(CameraLinkLibrary::TransferFn call, char* buffer, std::size_t count,
                            Clock::time_point deadline);

    const IClock* m_clock;
    CameraLinkLibrary m_library;
    void* m_serialRef = nullptr;
    int m_initResult = 0;
};

// Another line driven as a board's library is (a program or a test that
// plays the board itself): everything is passed on to it, and the port
// drives it by the board's rules.
class BoardDrivenLine : public ILine {
public:
    explicit BoardDrivenLine(ILine& line) : m_line(line) {}

    LineRules Rules() const override { return LineRules::BoardLibrary(); }
    bool IsOpen() const override { return m_line.IsOpen(); }
    SerialIoResult Write(const uint8_t* bytes, std::size_t count,
                         Clock::time_point deadline) override {
        return m_line.Write(bytes, count, deadline);
    }
    SerialIoResult Read(uint8_t* buffer, std::size_t count, Clock::time_point deadline) override {
        return m_line.Read(buffer, count, deadline);
    }
    bool Purge(unsigned flags) override { return m_line.Purge(flags); }
    void ResetLineErrors() override { m_line.ResetLineErrors(); }
    uint32_t TakeLineErrors() override { return m_line.TakeLineErrors(); }

private:
    ILine& m_line;
};

} // namespace zr
