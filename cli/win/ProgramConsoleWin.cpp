#include "ProgramConsole.h"

#include <windows.h>

#include <shellapi.h>

#include <iostream>
#include <streambuf>

#include "Utf.h"

namespace zrctl {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(zr::win32::Narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

namespace {

// The bytes of the last UTF-8 sequence when it is not whole yet.
std::size_t UnfinishedTail(const std::string& text) {
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) != 0x80) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? back : 0;
        }
    }
    return 0;
}

// A console gets UTF-16 through WriteConsoleW; a file or a pipe the UTF-8
// bytes.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(DWORD which) : m_handle(GetStdHandle(which)) {
        DWORD mode = 0;
        m_console = m_handle != INVALID_HANDLE_VALUE && m_handle && GetConsoleMode(m_handle, &mode);
    }

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof())
            m_pending.push_back(traits_type::to_char_type(c));
        return Flush(false) ? traits_type::not_eof(c) : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        m_pending.append(text, static_cast<std::size_t>(count));
        return Flush(false) ? count : 0;
    }
    int sync() override { return Flush(true) ? 0 : -1; }

private:
    // A sequence cut between two writes waits for its rest, unless this is
    // the last word.
    bool Flush(bool whole) {
        if (!m_handle || m_handle == INVALID_HANDLE_VALUE) {
            m_pending.clear();
            return true;
        }
        const std::size_t keep = whole || !m_console ? 0 : UnfinishedTail(m_pending);
        const std::string out = m_pending.substr(0, m_pending.size() - keep);
        m_pending.erase(0, out.size());
        if (out.empty())
            return true;
        DWORD written = 0;
        if (!m_console) {
            // Lines end in CR LF, as the C library's text mode wrote them.
            std::string bytes;
            for (char c : out) {
                if (c == '\n')
                    bytes += '\r';
                bytes += c;
            }
            return WriteFile(m_handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                             nullptr) != 0;
        }
        const std::wstring wide = zr::win32::Widen(out);
        return WriteConsoleW(m_handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                             nullptr) != 0;
    }

    HANDLE m_handle;
    bool m_console = false;
    std::string m_pending;
};

} // namespace

// The buffers outlive the streams' last flush at exit: they are never freed.
void UseConsoleText() {
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(new ConsoleBuffer(STD_OUTPUT_HANDLE));
    std::cerr.rdbuf(new ConsoleBuffer(STD_ERROR_HANDLE));
}

} // namespace zrctl
