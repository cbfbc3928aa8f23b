/*
 * Takes a run's configuration from a COM client one value at a time and starts the run that uses
 * it. Despite their names, the get and is methods receive values and store them, nearly all in the
 * process-wide settings record. Two objects therefore write to the same settings, and one
 * configuration should be finished and run before another begins. The expected order is
 * initSetting, then the setters, then one of the SimulateCallback methods, with KepAdvise called
 * before the run if it is to have a sink. Only the sink and the reference count belong to the
 * object itself.
 */
#include "engine/interface/callback_server.h"

#include "engine/interface/module.h"
#include "engine/run/run_routines.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "platform/com/bstr.h"
#include "platform/text/program_paths.h"

#include <new>

namespace corvane {

namespace {

// Holds on the module, one for each live CallbackServer and one for each other ModuleAddRef not
// yet released. Atomic, so that counts from several threads are not lost.
std::atomic<long> gModuleCount{0};

// Returns a string of its own, so the settings do not depend on the caller's BSTR once the method
// has returned.
std::string Text(BSTR str) {
    return veltro::com::BstrToUtf8(str);
}
// Compares instead of casting: -1, the COM value for true, becomes 1, and 256, which a cast to
// eight bits would turn into 0, becomes 1 as well.
std::uint8_t Flag(INT v) {
    return v != 0 ? 1 : 0;
}

// Index arguments outside the record's limits are ignored, with a log line; nothing is written.
bool InRange(const char* method, INT index, int limit) {
    // INT is signed, so the lower end needs its own test; a negative index would otherwise write
    // in front of the array.
    if (index >= 0 && index < limit) {
        return true;
    }
    Log().Line(method, ": index ", index, " out of range, ignored");
    return false;
}

bool Field(const char* method, INT num) {
    return InRange(method, num, kMaxFields);
}
// Linking fields are numbered on their own, from 0, as the entries of matchParams; this is not
// their number in the field table.
bool LinkField(const char* method, INT num) {
    return InRange(method, num, kMaxLinkFields);
}

} // namespace

void ModuleAddRef() {
    ++gModuleCount;
}
void ModuleRelease() {
    --gModuleCount;
}
bool ModuleInUse() {
    return gModuleCount.load() != 0;
}

// ---- lifetime ----

IUnknown* CallbackServer::Create(IUnknown* outer) {
    // With nothrow, a failed allocation comes back as null and no exception crosses the COM
    // boundary. The count already starts at 1 for the caller, so there is no AddRef here.
    auto* object = new (std::nothrow) CallbackServer(outer);
    return object ? static_cast<IUnknown*>(&object->inner_) : nullptr;
}

// The outer object is kept without AddRef: it owns this one, and a counted reference back would
// keep both alive for good. Without an outer object, outer_ points to the object's own inner
// unknown, so the delegating methods need no null test.
CallbackServer::CallbackServer(IUnknown* outer) : outer_(outer ? outer : &inner_) {
    inner_.self = this;
    ModuleAddRef();
}

CallbackServer::~CallbackServer() {
    if (sink_) {
        sink_->Release();
    }
    // Comes last, so that the module still counts as in use while the sink is being released.
    ModuleRelease();
}

HRESULT CallbackServer::InnerUnknown::QueryInterface(const IID& iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    // Identity matters here: IUnknown has to be the inner unknown itself, because an outer object
    // controls this one's lifetime through that pointer. Any ICallbackServer pointer delegates to
    // the outer object instead.
    if (iid == IID_IUnknown) {
        *out = static_cast<IUnknown*>(this);
    } else if (iid == IID_ICallbackServer) {
        *out = static_cast<ICallbackServer*>(self);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Counts through the pointer just handed out. For IUnknown that raises refs_; for
    // ICallbackServer it goes through CallbackServer::AddRef to outer_, so in an aggregate the
    // outer object's count rises and refs_ stays as it is.
    static_cast<IUnknown*>(*out)->AddRef();
    return S_OK;
}

ULONG CallbackServer::InnerUnknown::AddRef() {
    return ++self->refs_;
}

ULONG CallbackServer::InnerUnknown::Release() {
    // The new count is kept in a local because delete also destroys this inner unknown, which is a
    // member of the object; refs_ must not be read afterwards.
    ULONG left = --self->refs_;
    if (left == 0) {
        delete self;
    }
    return left;
}

// This and the next two methods pass to outer_, so that every interface of an aggregate shows one
// identity and one count. For a standalone object the call ends in InnerUnknown.
HRESULT CallbackServer::QueryInterface(const IID& iid, void** out) {
    return outer_->QueryInterface(iid, out);
}
ULONG CallbackServer::AddRef() {
    return outer_->AddRef();
}
ULONG CallbackServer::Release() {
    return outer_->Release();
}

HRESULT CallbackServer::KepAdvise(ICallbackEntry* pEntry) {
    // One sink for the object's whole life: a second call is refused, even with a null pointer, as
    // this test comes first. The accepted sink is held until the destructor releases it.
    if (sink_) {
        return RPC_E_CALL_REJECTED_ADVISED;
    }
    if (!pEntry) {
        return E_POINTER;
    }
    sink_ = pEntry;
    sink_->AddRef();
    return S_OK;
}

// ---- runs ----

HRESULT CallbackServer::SimulateCallback(INT) {
    // The five run methods differ only in the routine they call. Their INT argument is ignored,
    // the sink pointer is null if KepAdvise was never called, and S_OK says nothing about how the
    // run went.
    RunDeduplication(Sink(sink_));
    return S_OK;
}
HRESULT CallbackServer::SimulateCallback0(INT) {
    RunInMemoryLinkage(Sink(sink_));
    return S_OK;
}
HRESULT CallbackServer::SimulateCallback1(INT) {
    RunLinkage(Sink(sink_));
    return S_OK;
}
HRESULT CallbackServer::SimulateCallback2(INT) {
    RunLinkageHighScore(Sink(sink_));
    return S_OK;
}
HRESULT CallbackServer::SimulateCallback3(INT) {
    RunLinkageWithDumps(Sink(sink_));
    return S_OK;
}

// ---- texts ----

HRESULT CallbackServer::getAppPath(BSTR str) {
    // An empty path is stored too, but leaves the program folder as it was.
    Settings().appPath = Text(str);
    // Stored paths that begin with one "\" (data files, reports) name files in the caller's program folder,
    // which need not be the folder of the program that loaded this library.
    if (!Settings().appPath.empty()) {
        veltro::text::SetProgramFolder(Settings().appPath);
    }
    return S_OK;
}
HRESULT CallbackServer::getreportName(BSTR str) {
    Settings().reportName = Text(str);
    return S_OK;
}
HRESULT CallbackServer::getNonmatchReportName(BSTR str) {
    Settings().nonmatchReportName = Text(str);
    return S_OK;
}
HRESULT CallbackServer::getconfigFile(BSTR str) {
    Settings().configFile = Text(str);
    return S_OK;
}
HRESULT CallbackServer::getDataSource(BSTR str) {
    Settings().dataSource = Text(str);
    return S_OK;
}
HRESULT CallbackServer::getLowDxdate(BSTR str) {
    Settings().lowDxdate = Text(str);
    return S_OK;
}
HRESULT CallbackServer::getHighDxdate(BSTR str) {
    Settings().highDxdate = Text(str);
    return S_OK;
}
HRESULT CallbackServer::getFileName(BSTR str) {
    Settings().fileName = Text(str);
    Log().Line("name=", LoggedFile(Settings().fileName));
    return S_OK;
}
HRESULT CallbackServer::getFileName0(BSTR str) {
    Settings().fileName0 = Text(str);
    Log().Line("name=", LoggedFile(Settings().fileName0));
    return S_OK;
}
HRESULT CallbackServer::getUserID(BSTR str) {
    Settings().userId = Text(str);
    return S_OK;
}
HRESULT CallbackServer::getPassword(BSTR str) {
    // Unlike the file names above, this text is not logged; keep it that way when adding log
    // lines.
    Settings().password = Text(str);
    return S_OK;
}
HRESULT CallbackServer::getTblName(BSTR str) {
    Settings().tableName = Text(str);
    return S_OK;
}

// ---- field table ----

HRESULT CallbackServer::getfldname(INT num, BSTR str) {
    // An index out of range still gives S_OK, here and in the other indexed setters, so the client
    // sees a dropped value only in the log. The number counts through the whole field table: with
    // 2 blocking-only fields, linking field 0 is 2 here but 0 in getwgts.
    if (Field("getfldname", num)) {
        Settings().fields[num].name = Text(str);
    }
    return S_OK;
}
HRESULT CallbackServer::getfldname0(INT num, BSTR str) {
    if (Field("getfldname0", num)) {
        Settings().fields[num].name0 = Text(str);
    }
    return S_OK;
}
HRESULT CallbackServer::getfldSeqNum(INT num, INT val) {
    if (Field("getfldSeqNum", num)) {
        Settings().fields[num].seqNum = val;
        Log().Line("seq num=", val);
    }
    return S_OK;
}
HRESULT CallbackServer::getfldSeqNum0(INT num, INT val) {
    if (Field("getfldSeqNum0", num)) {
        Settings().fields[num].seqNum0 = val;
    }
    return S_OK;
}
HRESULT CallbackServer::getFldTypeCode(INT num, INT val) {
    if (Field("getFldTypeCode", num)) {
        Settings().fields[num].phoneticType = val;
    }
    return S_OK;
}
HRESULT CallbackServer::getFldLen0(INT num, INT val) {
    if (Field("getFldLen0", num)) {
        Settings().fields[num].len0 = val;
    }
    return S_OK;
}
HRESULT CallbackServer::getFldLen(INT num, INT val) {
    if (Field("getFldLen", num)) {
        Settings().fields[num].len = val;
    }
    return S_OK;
}
HRESULT CallbackServer::getFldPos0(INT num, INT val) {
    if (Field("getFldPos0", num)) {
        Settings().fields[num].pos0 = val;
    }
    return S_OK;
}
HRESULT CallbackServer::getFldPos(INT num, INT val) {
    if (Field("getFldPos", num)) {
        Settings().fields[num].pos = val;
    }
    return S_OK;
}
HRESULT CallbackServer::isBlocking(INT num, INT val) {
    if (Field("isBlocking", num)) {
        Settings().fields[num].blocking = Flag(val);
    }
    return S_OK;
}
HRESULT CallbackServer::isFldVmatch(INT num, INT val) {
    if (Field("isFldVmatch", num)) {
        Settings().fields[num].valueSpecific = Flag(val);
    }
    return S_OK;
}
HRESULT CallbackServer::getFldBaseNum(INT num, INT val) {
    if (Field("getFldBaseNum", num)) {
        // The value lands in role, whatever the method's name suggests, and is not reduced to a
        // flag.
        Settings().fields[num].role = val;
        Log().Line(num, " basenum  ", val);
    }
    return S_OK;
}

// Has to precede the setters of a hand-over, since a later call would reset what they sent. The
// sink stays, as it belongs to the object and not to the settings.
HRESULT CallbackServer::initSetting() {
    // Every setting of an earlier configuration goes: what this hand-over leaves unsent stands at its
    // default.
    ResetSettingsForHandOver();
    return S_OK;
}

// ---- linking fields ----

HRESULT CallbackServer::getDateFormat(INT num, INT val) {
    if (LinkField("getDateFormat", num)) {
        // Kept by linking field; the field table gets it only when CopyDateFormats runs, so a
        // format sent after that waits for the next copy.
        Settings().matchParams[num].dateFormat = val;
    }
    return S_OK;
}
HRESULT CallbackServer::getDateFormat0(INT num, INT val) {
    if (LinkField("getDateFormat0", num)) {
        // CopyDateFormats passes this one on only while deduplicating is 0.
        Settings().matchParams[num].dateFormat0 = val;
    }
    return S_OK;
}
HRESULT CallbackServer::getwgts(INT fldnum, R8 linkwgt, R8 unlinkwgt, I2 cmpno) {
    if (LinkField("getwgts", fldnum)) {
        MatchFieldParams& p = Settings().matchParams[fldnum];
        p.m = linkwgt;
        p.u = unlinkwgt;
        p.method = cmpno;
        Log().Line(fldnum, "  ", cmpno);
    }
    return S_OK;
}
HRESULT CallbackServer::getMissingvals0(INT fldnum, INT j, BSTR str) {
    // A bad field number ends the test before j is looked at, so one call logs at most one line.
    if (LinkField("getMissingvals0", fldnum) && InRange("getMissingvals0", j, kMaxMissing)) {
        Settings().matchParams[fldnum].missing0[j] = Text(str);
    }
    return S_OK;
}
HRESULT CallbackServer::getMissingvals(INT fldnum, INT j, BSTR str) {
    if (LinkField("getMissingvals", fldnum) && InRange("getMissingvals", j, kMaxMissing)) {
        Settings().matchParams[fldnum].missing[j] = Text(str);
    }
    return S_OK;
}
HRESULT CallbackServer::getNumMiss(INT num, INT val) {
    if (LinkField("getNumMiss", num)) {
        // The count is sent on its own: storing a text with getMissingvals does not raise it, so
        // the client has to send both.
        Settings().matchParams[num].numMissing = val;
    }
    return S_OK;
}
HRESULT CallbackServer::getNumMiss0(INT num, INT val) {
    if (LinkField("getNumMiss0", num)) {
        Settings().matchParams[num].numMissing0 = val;
    }
    return S_OK;
}

// ---- lists ----

HRESULT CallbackServer::getPhoneticFldNum(INT num, INT val) {
    if (InRange("getPhoneticFldNum", num, kMaxPhoneticFields)) {
        // The value is a linking field's number, from which MapColumns finds the column to code.
        // With 3 blocking-only fields, 1 of them phonetic, the value 2 means column 2 + 3 - 1 = 4,
        // the same one that linking field 2 reads as table entry 5.
        Settings().phoneticFields[num] = val;
    }
    return S_OK;
}
HRESULT CallbackServer::getSizeArray1Match(INT num) {
    // As with the missing values, the size and the entries of each of the three arrays arrive
    // separately, and neither call adjusts the other.
    Settings().array1Count = num;
    return S_OK;
}
HRESULT CallbackServer::getArray1(INT num, INT val) {
    if (InRange("getArray1", num, kMaxGroupEntries)) {
        Settings().array1[num] = val;
    }
    return S_OK;
}
HRESULT CallbackServer::getSizeArray2Match(INT num) {
    Settings().array2Count = num;
    return S_OK;
}
HRESULT CallbackServer::getArray2(INT num, INT val) {
    if (InRange("getArray2", num, kMaxGroupEntries)) {
        Settings().array2[num] = val;
    }
    return S_OK;
}
HRESULT CallbackServer::getSizeArray3Match(INT num) {
    Settings().array3Count = num;
    return S_OK;
}
HRESULT CallbackServer::getArray3(INT num, INT val) {
    if (InRange("getArray3", num, kMaxGroupEntries)) {
        Settings().array3[num] = val;
    }
    return S_OK;
}

// ---- numbers and flags ----

HRESULT CallbackServer::getNumLinkFlds(INT num) {
    Settings().numLinkFields = num;
    return S_OK;
}
HRESULT CallbackServer::getNameFreq(INT num) {
    Settings().nameFreqSource = num;
    return S_OK;
}
HRESULT CallbackServer::getNumBlkFldsOnly(INT num) {
    // Also fixes where the linking fields begin in the field table: with 3 here, linking field 0
    // is entry 3.
    Settings().numBlockingOnlyFields = num;
    return S_OK;
}
HRESULT CallbackServer::getNumIDFlds(INT num) {
    Settings().numIdFields = num;
    return S_OK;
}
HRESULT CallbackServer::getNumIDFlds0(INT num) {
    Settings().numIdFields0 = num;
    return S_OK;
}
HRESULT CallbackServer::getRows0(INT val) {
    Settings().rows0 = val;
    return S_OK;
}
HRESULT CallbackServer::getRows(INT val) {
    Settings().rows = val;
    return S_OK;
}
HRESULT CallbackServer::isSubsetting(INT bvalue) {
    Settings().subsetting = Flag(bvalue);
    return S_OK;
}
HRESULT CallbackServer::isCompMprob(INT bvalue) {
    Settings().compMprob = Flag(bvalue);
    return S_OK;
}
HRESULT CallbackServer::isNonmatchrpt(INT bvalue) {
    Settings().nonmatchReport = Flag(bvalue);
    return S_OK;
}
HRESULT CallbackServer::isDeduplicating(INT bvalue) {
    Settings().deduplicating = Flag(bvalue);
    return S_OK;
}
HRESULT CallbackServer::isTABARD(INT bvalue) {
    Settings().tabardDatabase = Flag(bvalue);
    return S_OK;
}
HRESULT CallbackServer::isNAACCR(INT bvalue) {
    Settings().naaccr = Flag(bvalue);
    return S_OK;
}
HRESULT CallbackServer::isNAACCRDelimited(INT bvalue) {
    Settings().naaccrDelimited = Flag(bvalue);
    return S_OK;
}
HRESULT CallbackServer::isDelimited0(INT bvalue) {
    Settings().delimited0 = Flag(bvalue);
    return S_OK;
}
HRESULT CallbackServer::isRowNum(INT bval) {
    Settings().rowNum = Flag(bval);
    return S_OK;
}
HRESULT CallbackServer::isRowNum0(INT bval) {
    Settings().rowNum0 = Flag(bval);
    return S_OK;
}
HRESULT CallbackServer::getDelimiter(I2 delimiterCode) {
    // Keeps the low byte of the character code, so 9 gives a tab and 44 a comma. Both delimiters
    // are variables of their own, not reached through Settings().
    delimiter = static_cast<char>(delimiterCode & 0xFF);
    return S_OK;
}
HRESULT CallbackServer::getDelimiter0(I2 delimiterCode) {
    delimiter0 = static_cast<char>(delimiterCode & 0xFF);
    return S_OK;
}
HRESULT CallbackServer::getCutoffVal(R8 val) {
    Settings().cutoff = val;
    // A new cutoff also clears the low one, so that no earlier lowCutoff stays paired with it.
    Settings().lowCutoff = 0.0;
    return S_OK;
}
HRESULT CallbackServer::getStartRow0(INT num) {
    Settings().startRow0 = num;
    return S_OK;
}
HRESULT CallbackServer::getStartRow(INT num) {
    Settings().startRow = num;
    return S_OK;
}
HRESULT CallbackServer::getDatasourceType(INT num) {
    // Stored as sent; S_OK does not mean that a run can handle this type.
    Settings().dataSourceType = num;
    return S_OK;
}
HRESULT CallbackServer::getDatasourceType0(INT num) {
    Settings().dataSourceType0 = num;
    return S_OK;
}

} // namespace corvane
