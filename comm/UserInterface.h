#pragma once

#include <string>

namespace zr {

enum class MessageIcon { None, Error, Exclamation, Information };

// What the core needs from whoever shows things to the user: the desktop
// program shows message boxes and status-bar text, zrctl prints to stderr,
// tests record. With none installed, messages go nowhere.
class IUserInterface {
public:
    virtual ~IUserInterface() = default;

    // A modal message with an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;

    // True once there is somewhere to show progress (the main window's status bar).
    virtual bool HasProgressDisplay() const = 0;

    // Puts a progress text where the user sees it at once, before the caller blocks.
    virtual void SetStatusText(const std::string& text) = 0;
};

void InstallUserInterface(IUserInterface* ui);
IUserInterface* InstalledUserInterface();

// Convenience wrappers that do nothing when no interface is installed.
void ShowUserMessage(const std::string& text, const std::string& caption, MessageIcon icon);
bool HasProgressDisplay();
void ShowStatusText(const std::string& text);

}  // namespace zr
