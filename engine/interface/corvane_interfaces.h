#pragma once

// The engine's public interface: the class CallbackServer with ICallbackServer, and the callback interface
// ICallbackEntry that a caller implements to receive progress and the outcome of a run. This header is all
// a client needs; it creates the object by ProgID through the COM-style runtime.

#include "platform/com/com.h"

#include <cstdint>

using INT = std::int32_t;
using I2 = std::int16_t;
using R8 = double;

// {343C8A72-9110-4AC5-AB0E-AEADD9E4D11F}
constexpr CLSID CLSID_CallbackServer = {
    0x343C8A72, 0x9110, 0x4AC5, {0xAB, 0x0E, 0xAE, 0xAD, 0xD9, 0xE4, 0xD1, 0x1F}};
// {F73886CA-1871-423D-9611-565095314BCF}
constexpr IID IID_ICallbackServer = {
    0xF73886CA, 0x1871, 0x423D, {0x96, 0x11, 0x56, 0x50, 0x95, 0x31, 0x4B, 0xCF}};
// {D072EB42-D7BD-46F2-85C0-A7B285061859}
constexpr IID IID_ICallbackEntry = {
    0xD072EB42, 0xD7BD, 0x46F2, {0x85, 0xC0, 0xA7, 0xB2, 0x85, 0x06, 0x18, 0x59}};
// {1EFC074E-0DD0-4E25-9330-A608B2753031}
constexpr GUID LIBID_CORVANELib = {
    0x1EFC074E, 0x0DD0, 0x4E25, {0x93, 0x30, 0xA6, 0x08, 0xB2, 0x75, 0x30, 0x31}};

inline constexpr const char* kCorvaneProgId = "Corvane.CallbackServer.1";
inline constexpr const char* kCorvaneVersionIndependentProgId = "Corvane.CallbackServer";

// The codes a run sends with KepEvent6.
enum RunStatusCode : INT {
    kStatusNoMatches = -2,
    kStatusConnectionFailed = -1,
    kStatusFinished = 0,
    kStatusEmptyInput = 1,
    kStatusFileUnreadable = 2,
    kStatusQuerying = 101,
    kStatusReadingDatabase = 102,
    kStatusReadingDelimited = 103,
    kStatusReadingFixedWidth = 104,
    kStatusReadingFile2 = 105,
    kStatusEstimatingM = 106,
    kStatusScoring = 107,
    kStatusCountingFile1 = 108,
    kStatusCountingFile2 = 109,
    kStatusWritingNonmatch = 110,
    kStatusWritingReport = 111,
    kStatusStoreFailed = 201,
    kStatusStore2Failed = 202,
};

// The caller's progress sink. The engine calls it synchronously on the thread of the run and ignores the
// results. KepEvent2 and KepEvent4 are never called.
struct ICallbackEntry : IUnknown {
    virtual HRESULT KepEvent1(INT i, INT j) = 0; // slot 3: progress i of j (pattern counter, report writers)
    virtual HRESULT KepEvent2(BSTR str) = 0;     // slot 4
    virtual HRESULT KepEvent3(INT i, INT j) = 0; // slot 5: progress i of j (readers, scorers)
    virtual HRESULT KepEvent4(BSTR str) = 0;     // slot 6
    virtual HRESULT KepEvent5(INT i) = 0;        // slot 7: a running record count
    virtual HRESULT KepEvent6(INT i) = 0;        // slot 8: a RunStatusCode

protected:
    ~ICallbackEntry() = default;
};

// The engine. Settings go into the one process-wide settings record, so every object of a process shares
// them. Setters and runs return S_OK; a run reports its outcome only through KepEvent6 of the sink
// registered on the object it was called on. Methods in slot order (3 to 71).
struct ICallbackServer : IUnknown {
    virtual HRESULT KepAdvise(ICallbackEntry* pEntry) = 0;
    virtual HRESULT SimulateCallback(INT i) = 0;
    virtual HRESULT SimulateCallback0(INT i) = 0;
    virtual HRESULT SimulateCallback1(INT i) = 0;
    virtual HRESULT SimulateCallback2(INT i) = 0;
    virtual HRESULT getAppPath(BSTR str) = 0;
    virtual HRESULT getreportName(BSTR str) = 0;
    virtual HRESULT getNonmatchReportName(BSTR str) = 0;
    virtual HRESULT getconfigFile(BSTR str) = 0;
    virtual HRESULT getDataSource(BSTR str) = 0;
    virtual HRESULT isSubsetting(INT bvalue) = 0;
    virtual HRESULT getLowDxdate(BSTR str) = 0;
    virtual HRESULT getHighDxdate(BSTR str) = 0;
    virtual HRESULT getFileName(BSTR str) = 0;
    virtual HRESULT getFileName0(BSTR str) = 0;
    virtual HRESULT getfldname(INT num, BSTR str) = 0;
    virtual HRESULT getfldname0(INT num, BSTR str) = 0;
    virtual HRESULT getfldSeqNum(INT num, INT val) = 0;
    virtual HRESULT getfldSeqNum0(INT num, INT val) = 0;
    virtual HRESULT getDateFormat(INT num, INT val) = 0;
    virtual HRESULT getDateFormat0(INT num, INT val) = 0;
    // Starts a hand-over: every setting returns to its default, but for a shared-item list (getArray1) and a
    // database's subset (isSubsetting, getLowDxdate, getHighDxdate), which a hand-over sends before it.
    virtual HRESULT initSetting() = 0;
    virtual HRESULT getNumLinkFlds(INT num) = 0;
    virtual HRESULT getNameFreq(INT num) = 0;
    virtual HRESULT getPhoneticFldNum(INT num, INT val) = 0;
    virtual HRESULT getFldTypeCode(INT num, INT val) = 0;
    virtual HRESULT getFldLen0(INT num, INT val) = 0;
    virtual HRESULT getFldLen(INT num, INT val) = 0;
    virtual HRESULT getFldPos0(INT num, INT val) = 0;
    virtual HRESULT getFldPos(INT num, INT val) = 0;
    virtual HRESULT isBlocking(INT num, INT val) = 0;
    virtual HRESULT getNumBlkFldsOnly(INT num) = 0;
    virtual HRESULT getNumIDFlds(INT num) = 0;
    virtual HRESULT getNumIDFlds0(INT num) = 0;
    virtual HRESULT isFldVmatch(INT num, INT val) = 0;
    virtual HRESULT getRows0(INT val) = 0;
    virtual HRESULT getRows(INT val) = 0;
    virtual HRESULT isCompMprob(INT bvalue) = 0;
    virtual HRESULT isNonmatchrpt(INT bvalue) = 0;
    virtual HRESULT isDeduplicating(INT bvalue) = 0;
    virtual HRESULT isTABARD(INT bvalue) = 0;
    virtual HRESULT isNAACCR(INT bvalue) = 0;
    virtual HRESULT isNAACCRDelimited(INT bvalue) = 0;
    virtual HRESULT isDelimited0(INT bvalue) = 0;
    virtual HRESULT isRowNum(INT bval) = 0;
    virtual HRESULT isRowNum0(INT bval) = 0;
    virtual HRESULT getUserID(BSTR str) = 0;
    virtual HRESULT getPassword(BSTR str) = 0;
    virtual HRESULT getTblName(BSTR str) = 0;
    virtual HRESULT getwgts(INT fldnum, R8 linkwgt, R8 unlinkwgt, I2 cmpno) = 0;
    virtual HRESULT getDelimiter(I2 delimiterCode) = 0;
    virtual HRESULT getDelimiter0(I2 delimiterCode) = 0;
    virtual HRESULT getCutoffVal(R8 val) = 0;
    virtual HRESULT getFldBaseNum(INT num, INT val) = 0;
    virtual HRESULT getMissingvals0(INT fldnum, INT j, BSTR str) = 0;
    virtual HRESULT getMissingvals(INT fldnum, INT j, BSTR str) = 0;
    virtual HRESULT getStartRow0(INT num) = 0;
    virtual HRESULT getStartRow(INT num) = 0;
    virtual HRESULT getDatasourceType(INT num) = 0;
    virtual HRESULT getDatasourceType0(INT num) = 0;
    virtual HRESULT getNumMiss(INT num, INT val) = 0;
    virtual HRESULT getNumMiss0(INT num, INT val) = 0;
    virtual HRESULT getSizeArray1Match(INT num) = 0;
    virtual HRESULT getArray1(INT num, INT val) = 0;
    // Slots 67 to 71 are not in the type library.
    virtual HRESULT SimulateCallback3(INT i) = 0;
    virtual HRESULT getSizeArray2Match(INT num) = 0;
    virtual HRESULT getArray2(INT num, INT val) = 0;
    virtual HRESULT getSizeArray3Match(INT num) = 0;
    virtual HRESULT getArray3(INT num, INT val) = 0;

protected:
    ~ICallbackServer() = default;
};
