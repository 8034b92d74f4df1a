#pragma once

namespace zr {

// What the control panel needs of its document: one-parameter transfers
// (negative on failure, after the failure has been shown; 1 when the kept
// value changed, 0 when it was equal already), the kept values, and the
// refresh of every view.
class IPanelDocument {
public:
    virtual ~IPanelDocument() = default;

    virtual int SendParamToCamera(int nIndex, int nValue) = 0;
    virtual int UploadParamFromCamera(int nIndex) = 0;
    virtual int UploadAllFromCamera() = 0;
    virtual int GetParamValue(int nIndex) const = 0;
    virtual void UpdateAllViews() = 0;
    // False while the values kept are not the camera's: the channel did not
    // open, or a whole-camera read or write failed part-way.
    virtual bool IsConnected() const { return true; }
    // Says so when the kept values stopped being the camera's some other way
    // (a factory set left to finish on its own).
    virtual void SetConnected(bool /*bConnected*/) {}
    // Before a camera operation of the panel's own (the factory set): whether
    // the channel may be used; false when not (the user has been told).
    virtual bool CheckChannel() { return true; }

    // Asks for a file name (the document's Save As) and saves what the camera
    // holds, read from it now, into that file; the document keeps its own
    // name and values. False when the user cancelled, or the read or the
    // save failed (which has been shown).
    virtual bool SaveCameraSettingsAs() = 0;
};

// A view of the document: set up when a document is put into it, refreshed
// whenever the document asks.
class IDocumentView {
public:
    virtual ~IDocumentView() = default;

    virtual void OnInitialUpdate() = 0;
    virtual void OnUpdate() = 0;
    // The document's IsConnected changed; the values shown did not.
    virtual void OnConnectionChanged() {}
};

} // namespace zr
