/*
 * Keeps a camera object's last failure code and turns codes into user text from the string table.
 */
#include "CommStatus.h"

#include "StringIds.h"
#include "StringTable.h"

int CCommStatus::SetStatus(int nCode) {
    // Code 1 replaces only an empty store: with 5 stored, `SetStatus(1)` returns -5.
    if (nCode != COMM_SOFTWARE_ERROR || m_nStatus == COMM_OK)
        m_nStatus = nCode;
    return -m_nStatus;
}

std::string CCommStatus::StatusMessage(int nCode) {
    if (nCode < 0 || nCode > COMM_STATUS_MAX)
        nCode = COMM_SOFTWARE_ERROR;
    // Codes 0..25 map to consecutive ids from the status base, and codes 26 and 27 map from
    // `IDS_STATUS_26`.
    int id = nCode <= COMM_CHECKSUM ? zr::ids::IDS_STATUS_BASE + nCode
                                    : zr::ids::IDS_STATUS_26 + (nCode - COMM_TEXT_TOO_LONG);
    return zr::FormatStringRes(id, {""});
}

std::string CCommStatus::FormatErrorText(int nCode) {
    return zr::FormatStringRes(zr::ids::IDS_ERROR_FRAME, {StatusMessage(nCode)});
}
