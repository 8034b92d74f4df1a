#include "CameraData.h"

#include "StringIds.h"
#include "StringTable.h"
#include "UserInterface.h"

CCameraData theCamera;

namespace {
constexpr int kEepromMode = 0x01;
constexpr int kFixedByte = 0xFF;
}  // namespace

int CCameraData::WriteParam(int nIndex, int nValue) {
    const CameraParamDef& def = g_ParamDefs[nIndex];
    int raw = ToCamera(nIndex, nValue);
    if (WriteCommand(kEepromMode, kFixedByte, def.writeArea, def.address, def.minimum, def.maximum, raw) < 0)
        return SetStatus(COMM_SOFTWARE_ERROR);
    return SetValue(nIndex, nValue, false);
}

int CCameraData::ReadParam(int nIndex) {
    const CameraParamDef& def = g_ParamDefs[nIndex];
    if (!(def.flags & PARAM_READABLE))
        return 0;
    int raw = 0;
    if (ReadCommand(kEepromMode, kFixedByte, def.readArea, def.address, def.minimum, def.maximum, raw) < 0)
        return SetStatus(COMM_SOFTWARE_ERROR);
    return SetValue(nIndex, FromCamera(nIndex, raw), false);
}

int CCameraData::WriteAllParams() {
    for (int i = 0; i < PARAM_COUNT; ++i) {
        if (!(g_ParamDefs[i].flags & PARAM_WRITE_ALL))
            continue;
        if (WriteParam(i, GetValue(i, false)) < 0)
            return SetStatus(COMM_SOFTWARE_ERROR);
    }
    return 0;
}

int CCameraData::ReadAllParams() {
    for (int i = 0; i < PARAM_COUNT; ++i)
        if (ReadParam(i) < 0)
            return SetStatus(COMM_SOFTWARE_ERROR);
    return 1;
}

namespace {
int ShowIfFailed(const CCameraData& camera, int result) {
    if (result < 0)
        camera.ShowCommError();
    return result;
}
}  // namespace

int CCameraData::ConnectSerial(unsigned int nPort, int nBaudRate) {
    return ShowIfFailed(*this, OpenSerial(nPort, nBaudRate));
}

int CCameraData::ConnectDevice(const std::string& strDevice, int nBaudRate) {
    return ShowIfFailed(*this, OpenDevice(strDevice, nBaudRate, 8, zr::ONESTOPBIT, zr::NOPARITY));
}

int CCameraData::ConnectCameraLink(const std::string& strLibrary) {
    return ShowIfFailed(*this, OpenCameraLink(strLibrary));
}

int CCameraData::SendParam(int nIndex, int nValue) {
    ShowProgress(nIndex, zr::ids::IDS_SENDING);
    return ShowIfFailed(*this, WriteParam(nIndex, nValue));
}

int CCameraData::UploadParam(int nIndex) {
    ShowProgress(nIndex, zr::ids::IDS_UPLOADING);
    return ShowIfFailed(*this, ReadParam(nIndex));
}

int CCameraData::SendAllParams() { return ShowIfFailed(*this, WriteAllParams()); }

int CCameraData::UploadAllParams() { return ShowIfFailed(*this, ReadAllParams()); }

void CCameraData::ShowCommError() const {
    zr::ShowUserMessage(GetErrorText(), std::string(zr::LoadStringRes(zr::ids::IDS_APP_TITLE)),
                        zr::MessageIcon::Error);
}

void CCameraData::ShowProgress(int nIndex, int nStringId) const {
    if (!zr::HasProgressDisplay())
        return;
    zr::ShowStatusText(zr::FormatStringRes(nStringId, {GetParamName(nIndex)}));
}
