// The simulated camera answering on a pseudo-terminal from its own thread
// (sim/PtyCamera.h), for driving the tools over the real RS-232C path, with
// what the host sent as Qt text, so a test can say exactly which command
// texts reached the camera.
//
//   SimCamera sim;
//   theCamera.OpenDevice(sim.Path(), 9600, 8, 0, 0);
//   ... use a tool ...
//   QCOMPARE(sim.CommandTexts(), QStringList{"00FF03105A0000"});
#pragma once

#include <QStringList>
#include <string>

#include "PtyCamera.h"

class SimCamera : public zrsim::PtyCamera {
public:
    const std::string& Path() const { return DevicePath(); }

    // The text of every frame the host sent, taken or not ("<STX>text<ETX>sum" -> "text").
    QStringList CommandTexts() const {
        QStringList texts;
        for (const std::string& text : FrameTexts())
            texts << QString::fromStdString(text);
        return texts;
    }

    // The camera stops answering anything (not even ENQ).
    void GoSilent() { SetSilent(true); }
};
