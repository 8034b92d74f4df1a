/*
 * Turns the parameter table into camera exchanges. Single-row writes and reads convert between
 * kept values and the camera's raw values, and update the kept value only after a successful
 * exchange. The bulk write and bulk read loop over flagged rows with progress reports and a stop
 * check before each row. The Send, Upload and Connect wrappers add user messages. Negative results
 * are failures; STOPPED and VALUE_REFUSED are kept apart from communication errors, which show the
 * error text.
 */
#include "CameraData.h"

#include "Channel.h"
#include "StringIds.h"
#include "StringTable.h"
#include "UserInterface.h"
#include "WireValue.h"

CCameraData theCamera;

namespace {
constexpr int kEepromMode = 0x01;
constexpr int kFixedByte = 0xFF;
} // namespace

// The check is made on the value after ToCamera conversion, using the row's write area and limits.
bool CCameraData::CanSend(int nIndex, int nValue) {
    const CameraParamDef& def = g_ParamDefs[nIndex];
    return zr::ValueTravels(def.writeArea, def.minimum, def.maximum, ToCamera(nIndex, nValue));
}

// The upper bound quoted is the largest value the row's write area can carry for its limits.
std::string CCameraData::RefusedValueText(int nIndex, int nValue) {
    const CameraParamDef& def = g_ParamDefs[nIndex];
    return GetParamName(nIndex) + " (row " + std::to_string(nIndex) + "): the value " +
           std::to_string(nValue) + " cannot be sent to the camera, which takes 0 to " +
           std::to_string(zr::LargestWireValue(def.writeArea, def.minimum, def.maximum)) +
           " there. Nothing was sent.";
}

int CCameraData::BulkWriteValue(int nIndex) const {
    // A settings file saved while the camera was busy would otherwise start
    // a factory set in the middle of the write and wipe what it restores.
    return nIndex == PI_FACTORY_SET ? 0 : GetValue(nIndex, false);
}

// Returns the lowest bulk-write row whose bulk value cannot be sent, or -1 when every row can be.
// Both bulk paths call this first, so a refused value aborts before anything is written.
int CCameraData::FirstUnsendableRow() const {
    for (int i = 0; i < PARAM_COUNT; ++i)
        if ((g_ParamDefs[i].flags & PARAM_WRITE_ALL) && !CanSend(i, BulkWriteValue(i)))
            return i;
    return -1;
}

// Refuses an unsendable value before any exchange. A failed command records a communication error
// status, and only a successful write makes nValue the kept value.
int CCameraData::WriteParam(int nIndex, int nValue) {
    const CameraParamDef& def = g_ParamDefs[nIndex];
    if (!CanSend(nIndex, nValue))
        return VALUE_REFUSED;
    int raw = ToCamera(nIndex, nValue);
    if (WriteCommand(kEepromMode, kFixedByte, def.writeArea, def.address, def.minimum, def.maximum,
                     raw) < 0)
        return SetStatus(COMM_SOFTWARE_ERROR);
    return SetValue(nIndex, nValue, false);
}

// Rows not marked readable return 0 with no exchange, leaving the kept value untouched. A read
// reply is converted back by FromCamera before it is kept.
int CCameraData::ReadParam(int nIndex) {
    const CameraParamDef& def = g_ParamDefs[nIndex];
    if (!(def.flags & PARAM_READABLE))
        return 0;
    int raw = 0;
    if (ReadCommand(kEepromMode, kFixedByte, def.readArea, def.address, def.minimum, def.maximum,
                    raw) < 0)
        return SetStatus(COMM_SOFTWARE_ERROR);
    return SetValue(nIndex, FromCamera(nIndex, raw), false);
}

// Only a reply that decodes under the row's read area and limits updates the kept value. A reply
// that does not decode is reported as Garbled, and any other non-reply answer is returned
// unchanged.
CCameraComm::ProbeAnswer CCameraData::ProbeParam(int nIndex) {
    const CameraParamDef& def = g_ParamDefs[nIndex];
    char text[28];
    BuildCommand(text, kEepromMode, kFixedByte, def.readArea, def.address, def.minimum, def.maximum,
                 0);
    char reply[REPLY_DATA_LENGTH + 1];
    const ProbeAnswer answer = ProbeTransact(text, reply);
    if (answer != ProbeAnswer::Replied)
        return answer;
    int raw = 0;
    if (!DecodeReadReply(reply, def.readArea, def.minimum, def.maximum, raw))
        return ProbeAnswer::Garbled;
    SetValue(nIndex, FromCamera(nIndex, raw), false);
    return answer;
}

namespace {

// Counts the table's rows carrying the flag, for use as a progress total.
int CountRows(unsigned char flag) {
    int n = 0;
    for (const CameraParamDef& def : g_ParamDefs)
        n += (def.flags & flag) ? 1 : 0;
    return n;
}

void ReportStep(zr::IUserInterface* ui, zr::ProgressActivity activity, int stringId, int index,
                int done, int total) {
    std::string name = CCameraParams::GetParamName(index);
    zr::ReportProgress(ui,
                       {activity, zr::FormatStringRes(stringId, {name}), name, index, done, total});
}

} // namespace

// sent counts only rows whose write succeeded, so after a stop or failure m_lastBulkWrite shows
// how many of total reached the camera. For example, failing on the third flagged row leaves {2,
// total}. Progress names sent + 1 as the row in flight.
int CCameraData::WriteAllParams() {
    if (FirstUnsendableRow() >= 0)
        return VALUE_REFUSED;
    const int total = CountRows(PARAM_WRITE_ALL);
    m_lastBulkWrite = {0, total};
    for (int i = 0; i < PARAM_COUNT; ++i) {
        if (!(g_ParamDefs[i].flags & PARAM_WRITE_ALL))
            continue;
        if (zr::StopRequested(UserInterface()))
            return STOPPED;
        ReportStep(UserInterface(), zr::ProgressActivity::WritingAll, zr::ids::IDS_SENDING, i,
                   m_lastBulkWrite.sent + 1, total);
        if (WriteParam(i, BulkWriteValue(i)) < 0)
            return SetStatus(COMM_SOFTWARE_ERROR);
        ++m_lastBulkWrite.sent;
    }
    return 0;
}

// Success returns 1, not 0 as WriteAllParams does. A stop returns STOPPED before the next row, and
// a failed read records COMM_SOFTWARE_ERROR.
int CCameraData::ReadAllParams() {
    const int total = CountRows(PARAM_READABLE);
    int done = 0;
    for (int i = 0; i < PARAM_COUNT; ++i) {
        if (!IsReadableParam(i))
            continue;
        if (zr::StopRequested(UserInterface()))
            return STOPPED;
        ReportStep(UserInterface(), zr::ProgressActivity::ReadingAll, zr::ids::IDS_UPLOADING, i,
                   ++done, total);
        if (ReadParam(i) < 0)
            return SetStatus(COMM_SOFTWARE_ERROR);
    }
    return 1;
}

namespace {
// A stop asked for by the user is no error; a refused value has its own text.
int ShowIfFailed(const CCameraData& camera, int result) {
    if (result < 0 && result != CCameraData::STOPPED && result != CCameraData::VALUE_REFUSED)
        camera.ShowCommError();
    return result;
}

// The channel's one open routine; a failure of the device or the library
// shows the error text, a board that did not open has shown its own.
int Connect(CCameraData& camera, const zr::Channel& channel) {
    const zr::ChannelOpenResult result = zr::OpenChannel(camera, channel);
    // Only PortFailed becomes a result: its status is negated, so ShowIfFailed treats it as a
    // failure. Every other outcome returns 0.
    if (result.outcome != zr::ChannelOpenResult::Outcome::PortFailed)
        return 0;
    return ShowIfFailed(camera, -result.status);
}
} // namespace

int CCameraData::ConnectSerial(unsigned int nPort, int nBaudRate) {
    return Connect(*this, zr::Channel::ComPort(nPort, nBaudRate));
}

int CCameraData::ConnectDevice(const std::string& strDevice, int nBaudRate) {
    return Connect(*this, zr::Channel::Serial(strDevice, nBaudRate));
}

int CCameraData::ConnectCameraLink(const std::string& strLibrary) {
    return Connect(*this, zr::Channel::CameraLink(strLibrary));
}

int CCameraData::SendParam(int nIndex, int nValue) {
    // Checked before any progress text, so a refused value shows only its own message and no
    // exchange takes place.
    if (!CanSend(nIndex, nValue)) {
        ShowValueRefused(nIndex, nValue);
        return VALUE_REFUSED;
    }
    ShowProgress(nIndex, zr::ids::IDS_SENDING);
    return ShowIfFailed(*this, WriteParam(nIndex, nValue));
}

int CCameraData::UploadParam(int nIndex) {
    ShowProgress(nIndex, zr::ids::IDS_UPLOADING);
    return ShowIfFailed(*this, ReadParam(nIndex));
}

int CCameraData::SendAllParams() {
    // Only the first unsendable row is reported, with the value the bulk write would send, which
    // is 0 for the factory-set row.
    if (int row = FirstUnsendableRow(); row >= 0) {
        ShowValueRefused(row, BulkWriteValue(row));
        return VALUE_REFUSED;
    }
    int result = 0;
    {
        // The block bounds the long operation to the write itself, so the operation ends before
        // ShowIfFailed runs.
        zr::LongOperation operation(UserInterface(), kWritingAllTitle);
        result = WriteAllParams();
    }
    return ShowIfFailed(*this, result);
}

// The message of a failure comes after the operation has ended.
int CCameraData::UploadAllParams() {
    int result = 0;
    {
        zr::LongOperation operation(UserInterface(), kReadingAllTitle);
        result = ReadAllParams();
    }
    return ShowIfFailed(*this, result);
}

void CCameraData::ShowCommError() const {
    zr::ShowUserMessage(UserInterface(), GetErrorText(),
                        std::string(zr::LoadStringRes(zr::ids::IDS_APP_TITLE)),
                        zr::MessageIcon::Error);
}

void CCameraData::ShowValueRefused(int nIndex, int nValue) const {
    zr::ShowUserMessage(UserInterface(), RefusedValueText(nIndex, nValue),
                        std::string(zr::LoadStringRes(zr::ids::IDS_APP_TITLE)),
                        zr::MessageIcon::Exclamation);
}

// Without a progress display, no text is formatted or shown.
void CCameraData::ShowProgress(int nIndex, int nStringId) const {
    if (!zr::HasProgressDisplay(UserInterface()))
        return;
    zr::ShowStatusText(UserInterface(), zr::FormatStringRes(nStringId, {GetParamName(nIndex)}));
}
