#pragma once

#include <string>

#include "CommStatus.h"
#include "ParamTable.h"

// The 43 kept parameter values, in program units, and the table accessors.
class CCameraParams : public virtual CCommStatus {
public:
    CCameraParams();

    static int GetDefault(int nIndex, bool bConvert);
    static int GetMin(int nIndex, bool bConvert);
    static int GetMax(int nIndex, bool bConvert);
    static void GetParamName(int nIndex, std::string& strName);
    static std::string GetParamName(int nIndex);
    static int FromCamera(int nIndex, int nValue);
    static int ToCamera(int nIndex, int nValue);
    // The camera's character code of a single-byte character, or -1.
    static int CharToCameraCode(unsigned int nChar);
    static bool IsCameraChar(unsigned int nChar) { return CharToCameraCode(nChar) != -1; }

    int ResetValue(int nIndex);
    int GetValue(int nIndex, bool bToCamera) const;
    // 1 when the stored value changed, else 0.
    int SetValue(int nIndex, int nValue, bool bFromCamera);

    int m_nValue[PARAM_COUNT];
};
