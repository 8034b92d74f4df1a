// Records every message the program shows, both the boxes of the windows
// (zr::ShowMessageBox) and the camera's error display (the installed user
// interface), in the order they appeared. No modal box ever opens.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "MessageBox.h"
#include "UserInterface.h"

class MessageRecorder : public zr::IUserInterface {
public:
    struct Shown {
        QString text;
        QString caption;
        zr::MessageIcon icon;
    };

    MessageRecorder() {
        m_previousUi = zr::InstalledUserInterface();
        zr::InstallUserInterface(this);
        m_previousHandler = zr::SetMessageBoxHandler(
            [this](const zr::MessageBoxRequest& r) { shown.push_back({r.text, r.caption, r.icon}); });
    }
    ~MessageRecorder() override {
        zr::SetMessageBoxHandler(std::move(m_previousHandler));
        zr::InstallUserInterface(m_previousUi);
    }

    void ShowMessage(const std::string& text, const std::string& caption, zr::MessageIcon icon) override {
        shown.push_back({QString::fromStdString(text), QString::fromStdString(caption), icon});
    }
    bool HasProgressDisplay() const override { return false; }
    void SetStatusText(const std::string&) override {}

    QStringList Texts() const {
        QStringList texts;
        for (const Shown& s : shown)
            texts << s.text;
        return texts;
    }

    std::vector<Shown> shown;

private:
    zr::IUserInterface* m_previousUi = nullptr;
    zr::MessageBoxHandler m_previousHandler;
};
