#pragma once

#include <functional>

namespace zr {

// Decides about one typed byte of the camera's character set (single bytes
// of code page 932). A double-byte character arrives as a lead byte and a
// trail byte: the lead byte is dropped quietly and the trail byte refused.
class CameraCharFilter {
public:
    enum class Verdict { Pass, Drop, Refuse };

    static Verdict Filter(unsigned int byte);

    // Forgets a pending lead byte (the state is shared by every edit).
    static void Reset() { s_afterLeadByte = false; }

    static bool IsLeadByte(unsigned int byte) {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    }

private:
    static bool s_afterLeadByte;
};

// The rule of an edit that takes only characters the camera can store (and
// backspace): each typed character is judged before the edit takes it. A
// refused character is reported to the owner, which may answer -1 to
// silence the beep.
class CameraCharEdit {
public:
    static constexpr int kRefusedNotification = 0x8000;

    // Receives the edit's control id and the notification code.
    using RefusalHandler = std::function<int(int controlId, int code)>;

    explicit CameraCharEdit(std::function<void()> beep = {}) : m_beep(std::move(beep)) {}

    void SetControlId(int id) { m_id = id; }
    void SetRefusalHandler(RefusalHandler handler) { m_refusal = std::move(handler); }

    // True when the edit takes the typed character (a code point).
    bool OnChar(char32_t c);

private:
    void Refuse();

    int m_id = 0;
    RefusalHandler m_refusal;
    std::function<void()> m_beep;
};

} // namespace zr
