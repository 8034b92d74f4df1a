// The control panel on the recording fake of the window seam: the form view
// in a fake frame, a document over theCamera talking to the simulated camera
// on a pseudo-terminal, and every message and progress text recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CameraData.h"
#include "PanelDocument.h"
#include "SerialLineCamera.h"
#include "UserInterface.h"
#include "ZRQ40View.h"
#include "uikit/fake/FakeShell.h"

namespace zrtest {

// The document's part of the panel, as the program's document does it:
// one-parameter transfers through theCamera, the modified flag, the refresh.
class CameraDocument : public zr::IPanelDocument {
public:
    int SendParamToCamera(int nIndex, int nValue) override {
        return Modifying(theCamera.SendParam(nIndex, nValue));
    }
    int UploadParamFromCamera(int nIndex) override {
        return Modifying(theCamera.UploadParam(nIndex));
    }
    int UploadAllFromCamera() override { return Modifying(theCamera.UploadAllParams()); }
    int GetParamValue(int nIndex) const override { return theCamera.GetValue(nIndex, false); }
    void UpdateAllViews() override {
        if (view)
            view->OnUpdate();
    }
    bool IsConnected() const override { return connected; }
    void SetConnected(bool bConnected) override { connected = bConnected; }
    // The backup before a factory set: counted, and saved or not as the test says.
    bool SaveCameraSettingsAs() override {
        ++backups;
        return backupSaved;
    }

    zr::IDocumentView* view = nullptr;
    bool modified = false;
    bool connected = true;
    int backups = 0;
    bool backupSaved = true;

private:
    int Modifying(int result) {
        if (result > 0)
            modified = true;
        return result;
    }
};

// A document that keeps its values in memory, for failures the simulated
// camera cannot stage one write at a time.
class MemoryDocument : public zr::IPanelDocument {
public:
    MemoryDocument() {
        for (int i = 0; i < PARAM_COUNT; ++i)
            values[i] = CCameraParams::GetDefault(i, false);
    }
    int SendParamToCamera(int nIndex, int nValue) override {
        sent.emplace_back(nIndex, nValue);
        if (nIndex == failingParam)
            return -1;
        const int changed = values[nIndex] != nValue;
        values[nIndex] = nValue;
        return changed;
    }
    int UploadParamFromCamera(int) override { return 1; }
    int UploadAllFromCamera() override { return 1; }
    int GetParamValue(int nIndex) const override { return values[nIndex]; }
    void UpdateAllViews() override {
        if (view)
            view->OnUpdate();
    }
    bool SaveCameraSettingsAs() override { return false; }

    int values[PARAM_COUNT];
    int failingParam = -1;
    std::vector<std::pair<int, int>> sent;
    zr::IDocumentView* view = nullptr;
};

struct NoFrameEvents : zr::ui::IFrameEvents {
    void OnCommand(int) override {}
};

// The panel of a started program: the camera read once, the view built and
// refreshed, the camera's record cleared.
class PanelRig : public ::testing::Test, public zr::IUserInterface {
protected:
    explicit PanelRig(int factoryPolls = zrsim::CameraModel::kDefaultFactoryPolls)
        : camera(zrsim::Identity{}, factoryPolls) {
        m_previousUi = zr::InstalledUserInterface();
        zr::InstallUserInterface(this);
    }
    ~PanelRig() override {
        view.reset();
        frame.reset();
        theCamera.Close();
        zr::InstallUserInterface(m_previousUi);
    }

    // Registers set on `camera` before Start() are what the panel shows.
    void Start() {
        ASSERT_EQ(theCamera.OpenDevice(camera.DevicePath(), 9600, 8, 0, 0), 0);
        ASSERT_GT(theCamera.UploadAllParams(), 0);
        StartOn(document);
        document.view = view.get();
        camera.Forget();
        document.modified = false;
    }

    void StartOn(zr::IPanelDocument& doc) {
        frame = shell.CreateFrame(frameEvents);
        view = std::make_unique<CZRQ40View>(doc, shell);
        ASSERT_EQ(view->OnCreate(*frame), 0);
        view->OnInitialUpdate();
    }

    // Puts a kept value into theCamera and refreshes the panel, as after a read.
    void ShowStored(int index, int value) {
        theCamera.SetValue(index, value, false);
        document.UpdateAllViews();
    }

    zr::ui::fake::FakeDialog& Form() { return *shell.Frame()->FormView(); }

    // The camera's errors are message boxes of the program.
    void ShowMessage(const std::string& text, const std::string& caption,
                     zr::MessageIcon icon) override {
        shell.ShowMessageBox({text, caption, icon, zr::ui::MessageButtons::Ok});
    }
    bool HasProgressDisplay() const override { return true; }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void ReportProgress(const zr::Progress& p) override { statusTexts.push_back(p.text); }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const zr::ui::MessageRequest& m : shell.Messages())
            texts.push_back(m.text);
        return texts;
    }

    zrtest::SerialLineCamera camera;
    zr::ui::fake::FakeShell shell;
    NoFrameEvents frameEvents;
    std::unique_ptr<zr::ui::IFrame> frame;
    CameraDocument document;
    std::unique_ptr<CZRQ40View> view;
    std::vector<std::string> statusTexts;

private:
    zr::IUserInterface* m_previousUi = nullptr;
};

} // namespace zrtest
