/*
 * Takes the engine's place behind ICallbackServer, so a test can check which calls reach it and in
 * which order. Setters turn their arguments into text through T, N and D, and Record joins them
 * into one line of a list held by shared_ptr, so objects linked by Share() add to one sequence.
 * The SimulateCallback methods go through Run, which records the call and then plays the script to
 * the sink. The sink belongs to one object, so KepAdvise must come before a run routine on that
 * same object when the script is not empty.
 */
#pragma once

#include "engine/interface/corvane_interfaces.h"
#include "platform/com/bstr.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace corvane::testing {

// An ICallbackServer that records every call as text, in order: "getfldSeqNum(3,7)",
// "getfldname(3,LASTNAME)", "getwgts(0,0.97,0,2)" (numbers as %.15g). Objects made with Share() write to the
// same list, as every engine object of a process shares one settings record. A run routine records itself
// and then replays `script` on the sink registered on its object: a test scripts what a run reports.
// Lives on the stack of a test; its reference count is tracked only to check that callers release it.
class RecordingServer final : public ICallbackServer {
public:
    // One scripted sink call: event 1 to 6 with its numbers (KepEvent2 and KepEvent4 are never sent).
    struct SinkCall {
        // Selects the sink method in Run. Only events 1 and 3 pass j on, so an entry such as {6,
        // 107} can leave it out.
        int event;
        int i;
        int j = 0;
    };
    // Held by shared_ptr, so the calls stay readable through one object after another that shares
    // them is destroyed.
    struct Shared {
        std::vector<std::string> calls;
        std::vector<SinkCall> script;
    };

    // Starts a new, empty list and script; objects made this way are independent of each other
    // until Share() is used.
    RecordingServer() : shared_(std::make_shared<Shared>()) {}
    // Another object over the same calls and script.
    std::unique_ptr<RecordingServer> Share() const {
        // Uses new because the constructor taking the shared state is private, out of reach of
        // std::make_unique. The new object has its own reference count of 1 and no sink, so it
        // needs its own KepAdvise.
        return std::unique_ptr<RecordingServer>(new RecordingServer(shared_));
    }

    // Returns the live list, not a copy, so a test can clear it between steps; that clears it for
    // the sharing objects too.
    std::vector<std::string>& calls() { return shared_->calls; }
    std::vector<SinkCall>& script() { return shared_->script; }
    ICallbackEntry* sink() const { return sink_; }

    // Identity and lifetime calls (this one, AddRef and Release) leave no entry in the list, so
    // expected sequences hold only the interface's own methods.
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_ICallbackServer) {
            *out = static_cast<ICallbackServer*>(this);
            // The pointer handed out carries a reference of its own, which the caller gives back
            // with Release.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Only counts down and never deletes, since the object is owned by the test's stack or by the
    // unique_ptr from Share(). Reaching 0 has no effect on it.
    ULONG Release() override { return --refs; }

    HRESULT KepAdvise(ICallbackEntry* pEntry) override {
        if (sink_) {
            // A second registration is refused without being recorded; the first sink stays in
            // place, and the refused one gets no AddRef.
            return static_cast<HRESULT>(0x80010047);
        }
        sink_ = pEntry;
        // Keeps the sink referenced until the destructor releases it, so a test that checks the
        // sink's count must let this object go first.
        sink_->AddRef();
        return Record("KepAdvise", {});
    }
    ~RecordingServer() {
        if (sink_) {
            sink_->Release();
        }
    }
    // A copy would hold the same sink without an AddRef of its own, and both destructors would
    // then release it. Share() is the way to get a second object.
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    // The five run routines differ only in the name recorded. Each replays the whole script, so
    // two runs report it twice.
    HRESULT SimulateCallback(INT i) override { return Run("SimulateCallback", i); }
    HRESULT SimulateCallback0(INT i) override { return Run("SimulateCallback0", i); }
    HRESULT SimulateCallback1(INT i) override { return Run("SimulateCallback1", i); }
    HRESULT SimulateCallback2(INT i) override { return Run("SimulateCallback2", i); }
    HRESULT SimulateCallback3(INT i) override { return Run("SimulateCallback3", i); }

    // Despite their names, the get and is methods receive values. They store nothing beyond the
    // recorded text and return S_OK whatever the value, so a test sees a setting only through
    // calls().
    HRESULT getAppPath(BSTR s) override { return Record("getAppPath", {T(s)}); }
    HRESULT getreportName(BSTR s) override { return Record("getreportName", {T(s)}); }
    HRESULT getNonmatchReportName(BSTR s) override { return Record("getNonmatchReportName", {T(s)}); }
    HRESULT getconfigFile(BSTR s) override { return Record("getconfigFile", {T(s)}); }
    HRESULT getDataSource(BSTR s) override { return Record("getDataSource", {T(s)}); }
    HRESULT isSubsetting(INT v) override { return Record("isSubsetting", {N(v)}); }
    HRESULT getLowDxdate(BSTR s) override { return Record("getLowDxdate", {T(s)}); }
    HRESULT getHighDxdate(BSTR s) override { return Record("getHighDxdate", {T(s)}); }
    HRESULT getFileName(BSTR s) override { return Record("getFileName", {T(s)}); }
    HRESULT getFileName0(BSTR s) override { return Record("getFileName0", {T(s)}); }
    HRESULT getfldname(INT n, BSTR s) override { return Record("getfldname", {N(n), T(s)}); }
    HRESULT getfldname0(INT n, BSTR s) override { return Record("getfldname0", {N(n), T(s)}); }
    HRESULT getfldSeqNum(INT n, INT v) override { return Record("getfldSeqNum", {N(n), N(v)}); }
    HRESULT getfldSeqNum0(INT n, INT v) override { return Record("getfldSeqNum0", {N(n), N(v)}); }
    HRESULT getDateFormat(INT n, INT v) override { return Record("getDateFormat", {N(n), N(v)}); }
    HRESULT getDateFormat0(INT n, INT v) override { return Record("getDateFormat0", {N(n), N(v)}); }
    HRESULT initSetting() override { return Record("initSetting", {}); }
    HRESULT getNumLinkFlds(INT n) override { return Record("getNumLinkFlds", {N(n)}); }
    HRESULT getNameFreq(INT n) override { return Record("getNameFreq", {N(n)}); }
    HRESULT getPhoneticFldNum(INT n, INT v) override { return Record("getPhoneticFldNum", {N(n), N(v)}); }
    HRESULT getFldTypeCode(INT n, INT v) override { return Record("getFldTypeCode", {N(n), N(v)}); }
    HRESULT getFldLen0(INT n, INT v) override { return Record("getFldLen0", {N(n), N(v)}); }
    HRESULT getFldLen(INT n, INT v) override { return Record("getFldLen", {N(n), N(v)}); }
    HRESULT getFldPos0(INT n, INT v) override { return Record("getFldPos0", {N(n), N(v)}); }
    HRESULT getFldPos(INT n, INT v) override { return Record("getFldPos", {N(n), N(v)}); }
    HRESULT isBlocking(INT n, INT v) override { return Record("isBlocking", {N(n), N(v)}); }
    HRESULT getNumBlkFldsOnly(INT n) override { return Record("getNumBlkFldsOnly", {N(n)}); }
    HRESULT getNumIDFlds(INT n) override { return Record("getNumIDFlds", {N(n)}); }
    HRESULT getNumIDFlds0(INT n) override { return Record("getNumIDFlds0", {N(n)}); }
    HRESULT isFldVmatch(INT n, INT v) override { return Record("isFldVmatch", {N(n), N(v)}); }
    HRESULT getRows0(INT v) override { return Record("getRows0", {N(v)}); }
    HRESULT getRows(INT v) override { return Record("getRows", {N(v)}); }
    HRESULT isCompMprob(INT v) override { return Record("isCompMprob", {N(v)}); }
    HRESULT isNonmatchrpt(INT v) override { return Record("isNonmatchrpt", {N(v)}); }
    HRESULT isDeduplicating(INT v) override { return Record("isDeduplicating", {N(v)}); }
    HRESULT isTABARD(INT v) override { return Record("isTABARD", {N(v)}); }
    HRESULT isNAACCR(INT v) override { return Record("isNAACCR", {N(v)}); }
    HRESULT isNAACCRDelimited(INT v) override { return Record("isNAACCRDelimited", {N(v)}); }
    HRESULT isDelimited0(INT v) override { return Record("isDelimited0", {N(v)}); }
    HRESULT isRowNum(INT v) override { return Record("isRowNum", {N(v)}); }
    HRESULT isRowNum0(INT v) override { return Record("isRowNum0", {N(v)}); }
    HRESULT getUserID(BSTR s) override { return Record("getUserID", {T(s)}); }
    HRESULT getPassword(BSTR s) override { return Record("getPassword", {T(s)}); }
    HRESULT getTblName(BSTR s) override { return Record("getTblName", {T(s)}); }
    HRESULT getwgts(INT n, R8 m, R8 u, I2 method) override {
        return Record("getwgts", {N(n), D(m), D(u), N(method)});
    }
    // The delimiter is recorded as its character code, not as a character: a comma gives
    // "getDelimiter(44)".
    HRESULT getDelimiter(I2 c) override { return Record("getDelimiter", {N(c)}); }
    HRESULT getDelimiter0(I2 c) override { return Record("getDelimiter0", {N(c)}); }
    HRESULT getCutoffVal(R8 v) override { return Record("getCutoffVal", {D(v)}); }
    HRESULT getFldBaseNum(INT n, INT v) override { return Record("getFldBaseNum", {N(n), N(v)}); }
    HRESULT getMissingvals0(INT n, INT j, BSTR s) override {
        return Record("getMissingvals0", {N(n), N(j), T(s)});
    }
    HRESULT getMissingvals(INT n, INT j, BSTR s) override {
        return Record("getMissingvals", {N(n), N(j), T(s)});
    }
    HRESULT getStartRow0(INT n) override { return Record("getStartRow0", {N(n)}); }
    HRESULT getStartRow(INT n) override { return Record("getStartRow", {N(n)}); }
    HRESULT getDatasourceType(INT n) override { return Record("getDatasourceType", {N(n)}); }
    HRESULT getDatasourceType0(INT n) override { return Record("getDatasourceType0", {N(n)}); }
    HRESULT getNumMiss(INT n, INT v) override { return Record("getNumMiss", {N(n), N(v)}); }
    HRESULT getNumMiss0(INT n, INT v) override { return Record("getNumMiss0", {N(n), N(v)}); }
    HRESULT getSizeArray1Match(INT n) override { return Record("getSizeArray1Match", {N(n)}); }
    HRESULT getArray1(INT n, INT v) override { return Record("getArray1", {N(n), N(v)}); }
    HRESULT getSizeArray2Match(INT n) override { return Record("getSizeArray2Match", {N(n)}); }
    HRESULT getArray2(INT n, INT v) override { return Record("getArray2", {N(n), N(v)}); }
    HRESULT getSizeArray3Match(INT n) override { return Record("getSizeArray3Match", {N(n)}); }
    HRESULT getArray3(INT n, INT v) override { return Record("getArray3", {N(n), N(v)}); }

    // Starts at 1 for the creator's own reference; callers that released everything they took
    // leave it where it was.
    ULONG refs = 1;

private:
    explicit RecordingServer(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    static std::string T(BSTR s) { return veltro::com::BstrToUtf8(s); }
    static std::string N(long long v) { return std::to_string(v); }
    static std::string D(double v) {
        char buf[40];
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 is recorded as 0.3, and a
        // whole number such as 0.0 as 0. The longest result, with sign and exponent, fits well
        // within the buffer.
        std::snprintf(buf, sizeof buf, "%.15g", v);
        return buf;
    }

    HRESULT Record(const char* name, std::vector<std::string> args) {
        std::string call = std::string(name) + "(";
        for (size_t k = 0; k < args.size(); ++k) {
            // The comma goes before each argument but the first: {"3", "7"} becomes "3,7", and an
            // empty list leaves "initSetting()". Text arguments are not quoted or escaped, so a
            // comma inside one looks like a separator.
            call += (k ? "," : "") + args[k];
        }
        shared_->calls.push_back(call + ")");
        return S_OK;
    }

    HRESULT Run(const char* name, INT i) {
        // Recorded before the replay, so the run's own entry precedes calls the sink makes back
        // into the server.
        Record(name, {N(i)});
        // Loops over the shared script itself, so a sink must not add or remove script entries
        // while it is being called; appending to calls is fine. An empty script never touches the
        // sink.
        for (const SinkCall& c : shared_->script) {
            switch (c.event) {
            case 1:
                sink_->KepEvent1(c.i, c.j);
                break;
            case 3:
                sink_->KepEvent3(c.i, c.j);
                break;
            case 5:
                sink_->KepEvent5(c.i);
                break;
            // Event 6 has no case of its own and arrives here.
            default:
                sink_->KepEvent6(c.i);
                break;
            }
        }
        return S_OK;
    }

    std::shared_ptr<Shared> shared_;
    // Null until KepAdvise succeeds, which is also how a second registration is recognised.
    ICallbackEntry* sink_ = nullptr;
};

} // namespace corvane::testing
