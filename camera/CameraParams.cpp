/*
 * Keeps one value per parameter row in program units and reads each row's default, limits and name
 * from g_ParamDefs. FromCamera and ToCamera apply a row's optional conversion hooks. The bConvert,
 * bToCamera and bFromCamera flags choose whether a value passes through those hooks.
 */
#include "CameraParams.h"

#include "StringTable.h"

// Every row starts at its table default, converted to program units.
CCameraParams::CCameraParams() {
    for (int i = 0; i < PARAM_COUNT; ++i)
        ResetValue(i);
}

// A row without a hook passes the value through unchanged, in both directions.
int CCameraParams::FromCamera(int nIndex, int nValue) {
    auto hook = g_ParamDefs[nIndex].fromCamera;
    return hook ? hook(nValue) : nValue;
}

int CCameraParams::ToCamera(int nIndex, int nValue) {
    auto hook = g_ParamDefs[nIndex].toCamera;
    return hook ? hook(nValue) : nValue;
}

// Table defaults and limits are read as camera values, and bConvert gives them in program units
// instead.
int CCameraParams::GetDefault(int nIndex, bool bConvert) {
    int v = g_ParamDefs[nIndex].defaultValue;
    return bConvert ? FromCamera(nIndex, v) : v;
}

int CCameraParams::GetMin(int nIndex, bool bConvert) {
    int v = g_ParamDefs[nIndex].minimum;
    return bConvert ? FromCamera(nIndex, v) : v;
}

int CCameraParams::GetMax(int nIndex, bool bConvert) {
    int v = g_ParamDefs[nIndex].maximum;
    return bConvert ? FromCamera(nIndex, v) : v;
}

void CCameraParams::GetParamName(int nIndex, std::string& strName) {
    strName = zr::FormatStringRes(g_ParamDefs[nIndex].nameId, {""});
}

std::string CCameraParams::GetParamName(int nIndex) {
    std::string name;
    GetParamName(nIndex, name);
    return name;
}

int CCameraParams::ResetValue(int nIndex) {
    return m_nValue[nIndex] = GetDefault(nIndex, true);
}

// m_nValue holds program units; bToCamera gives the value as it would be sent.
int CCameraParams::GetValue(int nIndex, bool bToCamera) const {
    int v = m_nValue[nIndex];
    return bToCamera ? ToCamera(nIndex, v) : v;
}

// The comparison is made after conversion. Example: storing 5 over a kept 5 returns 0, and storing
// 6 returns 1.
int CCameraParams::SetValue(int nIndex, int nValue, bool bFromCamera) {
    int v = bFromCamera ? FromCamera(nIndex, nValue) : nValue;
    int changed = m_nValue[nIndex] != v ? 1 : 0;
    m_nValue[nIndex] = v;
    return changed;
}

// Examples: '7' gives 7, 'C' and 'c' both give 12, 0xB1 gives 136, and 0xAE gives 197. The ranges
// are tried before the single characters below.
int CCameraParams::CharToCameraCode(unsigned int nChar) {
    if (nChar >= '0' && nChar <= '9')
        return static_cast<int>(nChar - '0');
    if (nChar >= 'A' && nChar <= 'Z')
        return static_cast<int>(nChar - 'A' + 10);
    if (nChar >= 'a' && nChar <= 'z')
        return static_cast<int>(nChar - 'a' + 10);
    if (nChar >= 0xB1 && nChar <= 0xDD)
        return static_cast<int>(nChar - 41);
    if (nChar >= 0xAC && nChar <= 0xAF)
        return static_cast<int>(nChar - 0xAC + 195);
    // Any character that is neither listed here nor in a range above gives -1, which IsCameraChar
    // reports as not storable.
    switch (nChar) {
    case '!':
        return 203;
    case '?':
        return 204;
    case '/':
        return 205;
    case ' ':
        return 207;
    case '+':
        return 208;
    case '-':
        return 209;
    case '&':
        return 220;
    case '(':
        return 221;
    case ')':
        return 222;
    case ':':
        return 225;
    case ';':
        return 226;
    case '.':
        return 227;
    case '~':
        return 228;
    case 0xDE:
        return 240;
    case 0xDF:
        return 241;
    case ',':
        return 242;
    case 0xA6:
        return 243;
    default:
        return -1;
    }
}
