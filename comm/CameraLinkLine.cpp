#include "CameraLinkLine.h"

#include <algorithm>

#include "SerialLine.h"

namespace zr {

namespace {

template <typename Fn> Fn EntryPoint(void* module, const char* name) {
    return reinterpret_cast<Fn>(DynamicLibrary::Symbol(module, name));
}

} // namespace

std::optional<CameraLinkLibrary> CameraLinkLibrary::Load(const std::string& path) {
    void* module = DynamicLibrary::Load(path);
    if (!module)
        return std::nullopt;
    CameraLinkLibrary library;
    library.init = EntryPoint<InitFn>(module, "clSerialInit");
    library.read = EntryPoint<TransferFn>(module, "clSerialRead");
    library.write = EntryPoint<TransferFn>(module, "clSerialWrite");
    library.close = EntryPoint<CloseFn>(module, "clSerialClose");
    if (!library.init || !library.read || !library.write || !library.close)
        return std::nullopt;
    return library;
}

std::string BoardOpenDetail(const std::string& library, unsigned serialIndex, int initResult) {
    if (initResult != kCameraLinkPortInUse)
        return {};
    return "port " + std::to_string(serialIndex) + " of " + library + " is in use";
}

bool CameraLinkLine::Open(const CameraLinkLibrary& library, unsigned serialIndex) {
    m_library = library;
    m_initResult = m_library.init(serialIndex, &m_serialRef);
    return m_initResult == 0;
}

void CameraLinkLine::Close() {
    if (m_serialRef)
        m_library.close(m_serialRef);
    m_serialRef = nullptr;
}

SerialIoResult CameraLinkLine::Write(const uint8_t* bytes, std::size_t count,
                                     Clock::time_point deadline) {
    // The library's write takes a non-const buffer; it only reads from it.
    return Transfer(m_library.write, reinterpret_cast<char*>(const_cast<uint8_t*>(bytes)), count,
                    deadline);
}

SerialIoResult CameraLinkLine::Read(uint8_t* buffer, std::size_t count,
                                    Clock::time_point deadline) {
    return Transfer(m_library.read, reinterpret_cast<char*>(buffer), count, deadline);
}

bool CameraLinkLine::Purge(unsigned) {
    return false;
}

// The count goes to the library as it is (the caller has checked none), and
// the time-out is the time left to the deadline, rounded up: for the port's
// transfers, the caller's time-out once for the whole call.
SerialIoResult CameraLinkLine::Transfer(CameraLinkLibrary::TransferFn call, char* buffer,
                                        std::size_t count, Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - m_clock->Now()).count();
    unsigned int n = static_cast<unsigned int>(count);
    call(m_serialRef, buffer, &n, static_cast<unsigned int>(std::max<long long>(left, 0)));
    SerialIoResult r;
    r.count = std::min<std::size_t>(n, count); // never more than the buffer holds
    return r;
}

} // namespace zr
