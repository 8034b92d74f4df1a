#pragma once

#include <string>

#include "CameraComm.h"
#include "CameraParams.h"

// The connected camera: its kept parameter values, its channel and its one
// status store.
class CCameraData : public CCameraParams, public CCameraComm {
public:
    // Failure results besides minus a status code; neither stores a status.
    static constexpr int VALUE_REFUSED = -1000; // a value that cannot travel: nothing was sent
    static constexpr int STOPPED = -1001;       // the user asked to stop between two transactions

    // What the whole-camera read and write say they are doing.
    static constexpr const char* kReadingAllTitle = "Reading the settings from the camera";
    static constexpr const char* kWritingAllTitle = "Writing the settings to the camera";

    CCameraData() = default;
    ~CCameraData() override = default;

    // Whether a value (program units) of a row reaches the camera unchanged.
    static bool CanSend(int nIndex, int nValue);
    // "Black Level (row 8): the value -5 cannot be sent to the camera ..."
    static std::string RefusedValueText(int nIndex, int nValue);
    // What the bulk write sends for a row: the kept value, but never a
    // factory set (row 15 goes as 0).
    int BulkWriteValue(int nIndex) const;
    // The first row the bulk write would send whose value cannot travel, or -1.
    int FirstUnsendableRow() const;

    int WriteParam(int nIndex, int nValue);
    int ReadParam(int nIndex);
    // The read of one row as a probe of an unknown line does it (ProbeTransact);
    // the value is kept when the camera replied with one.
    ProbeAnswer ProbeParam(int nIndex);
    // Both report every step through zr::ReportProgress and end early, with
    // STOPPED, when zr::StopRequested says so between two transactions. The
    // bulk write checks every value first: one that cannot travel refuses
    // the whole write (VALUE_REFUSED) before anything is sent.
    int WriteAllParams();
    int ReadAllParams();
    // How far the last bulk write got: the rows the camera took, of those
    // it was to send (what a stopped write tells the user).
    struct BulkWriteCount {
        int sent = 0;
        int total = 0;
    };
    BulkWriteCount LastBulkWrite() const { return m_lastBulkWrite; }

    // The operations below also talk to the user: a failure shows the error
    // text. The whole-camera ones run as one zr::LongOperation each.
    int ConnectSerial(unsigned int nPort, int nBaudRate);
    int ConnectDevice(const std::string& strDevice, int nBaudRate);
    int ConnectCameraLink(const std::string& strLibrary);
    int SendParam(int nIndex, int nValue);
    int UploadParam(int nIndex);
    int SendAllParams();
    int UploadAllParams();

    void ShowCommError() const;
    void ShowProgress(int nIndex, int nStringId) const;
    // Shows RefusedValueText in the application's box with the exclamation icon.
    void ShowValueRefused(int nIndex, int nValue) const;

private:
    BulkWriteCount m_lastBulkWrite;
};

// The one camera object of the program.
extern CCameraData theCamera;
