#pragma once

#include <string>

#include "CameraComm.h"
#include "CameraParams.h"

// The connected camera: its kept parameter values, its channel and its one
// status store.
class CCameraData : public CCameraParams, public CCameraComm {
public:
    CCameraData() = default;
    ~CCameraData() override = default;

    int WriteParam(int nIndex, int nValue);
    int ReadParam(int nIndex);
    int WriteAllParams();
    int ReadAllParams();

    // The operations below also talk to the user: a failure shows the error text.
    int ConnectSerial(unsigned int nPort, int nBaudRate);
    int ConnectDevice(const std::string& strDevice, int nBaudRate);
    int ConnectCameraLink(const std::string& strLibrary);
    int SendParam(int nIndex, int nValue);
    int UploadParam(int nIndex);
    int SendAllParams();
    int UploadAllParams();

    void ShowCommError() const;
    void ShowProgress(int nIndex, int nStringId) const;
};

// The one camera object of the program.
extern CCameraData theCamera;
