#pragma once

#include "engine/interface/corvane_interfaces.h"

#include <atomic>

namespace corvane {

// The engine's one class. An object holds its reference count and at most one sink; every setting goes
// into the process-wide settings record. The object can be aggregated: with an outer object, its IUnknown
// methods delegate to the outer one and only the inner unknown (Inner()) controls its lifetime.
class CallbackServer final : public ICallbackServer {
public:
    // Creates an object with a reference count of 1 on the returned unknown (the inner unknown when
    // aggregated). Returns null when out of memory.
    static IUnknown* Create(IUnknown* outer);

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT KepAdvise(ICallbackEntry* pEntry) override;
    HRESULT SimulateCallback(INT i) override;
    HRESULT SimulateCallback0(INT i) override;
    HRESULT SimulateCallback1(INT i) override;
    HRESULT SimulateCallback2(INT i) override;
    HRESULT getAppPath(BSTR str) override;
    HRESULT getreportName(BSTR str) override;
    HRESULT getNonmatchReportName(BSTR str) override;
    HRESULT getconfigFile(BSTR str) override;
    HRESULT getDataSource(BSTR str) override;
    HRESULT isSubsetting(INT bvalue) override;
    HRESULT getLowDxdate(BSTR str) override;
    HRESULT getHighDxdate(BSTR str) override;
    HRESULT getFileName(BSTR str) override;
    HRESULT getFileName0(BSTR str) override;
    HRESULT getfldname(INT num, BSTR str) override;
    HRESULT getfldname0(INT num, BSTR str) override;
    HRESULT getfldSeqNum(INT num, INT val) override;
    HRESULT getfldSeqNum0(INT num, INT val) override;
    HRESULT getDateFormat(INT num, INT val) override;
    HRESULT getDateFormat0(INT num, INT val) override;
    HRESULT initSetting() override;
    HRESULT getNumLinkFlds(INT num) override;
    HRESULT getNameFreq(INT num) override;
    HRESULT getPhoneticFldNum(INT num, INT val) override;
    HRESULT getFldTypeCode(INT num, INT val) override;
    HRESULT getFldLen0(INT num, INT val) override;
    HRESULT getFldLen(INT num, INT val) override;
    HRESULT getFldPos0(INT num, INT val) override;
    HRESULT getFldPos(INT num, INT val) override;
    HRESULT isBlocking(INT num, INT val) override;
    HRESULT getNumBlkFldsOnly(INT num) override;
    HRESULT getNumIDFlds(INT num) override;
    HRESULT getNumIDFlds0(INT num) override;
    HRESULT isFldVmatch(INT num, INT val) override;
    HRESULT getRows0(INT val) override;
    HRESULT getRows(INT val) override;
    HRESULT isCompMprob(INT bvalue) override;
    HRESULT isNonmatchrpt(INT bvalue) override;
    HRESULT isDeduplicating(INT bvalue) override;
    HRESULT isTABARD(INT bvalue) override;
    HRESULT isNAACCR(INT bvalue) override;
    HRESULT isNAACCRDelimited(INT bvalue) override;
    HRESULT isDelimited0(INT bvalue) override;
    HRESULT isRowNum(INT bval) override;
    HRESULT isRowNum0(INT bval) override;
    HRESULT getUserID(BSTR str) override;
    HRESULT getPassword(BSTR str) override;
    HRESULT getTblName(BSTR str) override;
    HRESULT getwgts(INT fldnum, R8 linkwgt, R8 unlinkwgt, I2 cmpno) override;
    HRESULT getDelimiter(I2 delimiterCode) override;
    HRESULT getDelimiter0(I2 delimiterCode) override;
    HRESULT getCutoffVal(R8 val) override;
    HRESULT getFldBaseNum(INT num, INT val) override;
    HRESULT getMissingvals0(INT fldnum, INT j, BSTR str) override;
    HRESULT getMissingvals(INT fldnum, INT j, BSTR str) override;
    HRESULT getStartRow0(INT num) override;
    HRESULT getStartRow(INT num) override;
    HRESULT getDatasourceType(INT num) override;
    HRESULT getDatasourceType0(INT num) override;
    HRESULT getNumMiss(INT num, INT val) override;
    HRESULT getNumMiss0(INT num, INT val) override;
    HRESULT getSizeArray1Match(INT num) override;
    HRESULT getArray1(INT num, INT val) override;
    HRESULT SimulateCallback3(INT i) override;
    HRESULT getSizeArray2Match(INT num) override;
    HRESULT getArray2(INT num, INT val) override;
    HRESULT getSizeArray3Match(INT num) override;
    HRESULT getArray3(INT num, INT val) override;

private:
    // The non-delegating unknown that owns the object.
    struct InnerUnknown final : IUnknown {
        CallbackServer* self = nullptr;
        HRESULT QueryInterface(const IID& iid, void** out) override;
        ULONG AddRef() override;
        ULONG Release() override;
    };

    explicit CallbackServer(IUnknown* outer);
    ~CallbackServer();

    InnerUnknown inner_;
    IUnknown* outer_; // the outer object, or &inner_
    std::atomic<ULONG> refs_{1};
    ICallbackEntry* sink_ = nullptr;
};

} // namespace corvane
