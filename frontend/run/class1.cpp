#include "frontend/run/class1.h"

#include "frontend/run/dlg_progress.h"
#include "frontend/run/exit_status.h"
#include "platform/com/bstr.h"

#include <exception>

namespace veltro {

namespace {

// Runs `step` on the progress dialog when it is loaded; touching it otherwise would load it again.
template <class Step> HRESULT OnDialog(Step&& step) {
    if (!forms::forms::isLoaded<dlgProgress>()) {
        return S_OK;
    }
    try {
        step(forms::forms::get<dlgProgress>());
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

// The step's result; on success pending window events run first.
HRESULT ThenPump(HRESULT hr) {
    if (SUCCEEDED(hr)) {
        forms::DoEvents();
    }
    return hr;
}

void ResetBar(dlgProgress& d) {
    d.ProgressBar1.setValue(0);
    d.lblcount.setCaption(QStringLiteral("0"));
}

void ShowCode(dlgProgress& d, INT code) {
    if (IsFailureCode(code)) {
        d.engineFailure = code;
    }
    const QString readingFile = QStringLiteral("Reading file %1...                  Record ");
    switch (code) {
    case kStatusNoMatches:
        d.lblMsg.setCaption(QStringLiteral("No matches are found and no reports are produced"));
        d.cmdcancel.setCaption(QStringLiteral("Exit"));
        d.setTag(QStringLiteral("1"));
        d.runStatus = -2;
        break;
    case kStatusConnectionFailed:
        d.lblreaddata.setCaption(QStringLiteral("Connection failed! No reports are produced"));
        break;
    case kStatusFinished:
        d.runStatus = 0;
        break;
    case kStatusEmptyInput:
        d.lblreaddata.setCaption(QStringLiteral("At least one data file is empty. No reports are produced."));
        break;
    case kStatusReadingDatabase:
        d.lblreaddata.setCaption(QStringLiteral("Reading data... "));
        break;
    case kStatusReadingDelimited:
    case kStatusReadingFixedWidth:
        d.lblreaddata.setCaption(QStringLiteral("Reading data"));
        d.lblMsg.setCaption(readingFile.arg(1));
        ResetBar(d);
        break;
    case kStatusReadingFile2:
        d.lblMsg.setCaption(readingFile.arg(2));
        ResetBar(d);
        break;
    case kStatusEstimatingM:
        d.lblMsg.setCaption(QStringLiteral("Computing parameters."));
        break;
    case kStatusScoring:
        d.lblcompscore.setCaption(QStringLiteral("Computing scores for pairs of records in each block"));
        d.lblMsg.setCaption(QStringLiteral("Computing score for each block...   Block "));
        ResetBar(d);
        break;
    case kStatusCountingFile1:
        d.lblMsg.setCaption(QStringLiteral("Count records in File 1: "));
        break;
    case kStatusCountingFile2:
        d.lblMsg.setCaption(QStringLiteral("Count records in File 2: "));
        d.ProgressBar1.setValue(0);
        break;
    case kStatusWritingNonmatch:
        d.lblMsg.setCaption(QStringLiteral("Generating non-match report ..."));
        ResetBar(d);
        break;
    case kStatusWritingReport:
        d.lblMsg.setCaption(QStringLiteral("Generating Linkage report ..."));
        ResetBar(d);
        break;
    case kStatusStoreFailed:
    case kStatusStore2Failed:
        d.lblreport.setCaption(QStringLiteral("Linkage process terminated due to insufficient memory! Please "
                                              "increase your computer's virtual memory."));
        break;
    default:
        break;
    }
}

} // namespace

Class1* Class1::Create() {
    return new Class1;
}

HRESULT Class1::QueryInterface(const IID& iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_ICallbackEntry) {
        *out = static_cast<ICallbackEntry*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG Class1::AddRef() {
    return ++refs_;
}

ULONG Class1::Release() {
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT Class1::KepEvent1(INT i, INT j) {
    return ThenPump(OnDialog([&](dlgProgress& d) {
        d.lblcount.setCaption(QString());
        d.ProgressBar1.setMax(j);
        d.ProgressBar1.setValue(i);
    }));
}

HRESULT Class1::KepEvent2(BSTR) {
    return S_OK;
}

HRESULT Class1::KepEvent3(INT i, INT j) {
    return ThenPump(OnDialog([&](dlgProgress& d) {
        d.lblcount.setCaption(QString::number(i));
        d.ProgressBar1.setMax(j);
        d.ProgressBar1.setValue(i);
    }));
}

HRESULT Class1::KepEvent4(BSTR str) {
    return ThenPump(
        OnDialog([&](dlgProgress& d) { d.lblMsg.setCaption(QString::fromUtf8(com::BstrToUtf8(str))); }));
}

HRESULT Class1::KepEvent5(INT i) {
    return ThenPump(OnDialog([&](dlgProgress& d) { d.lblcount.setCaption(QString::number(i)); }));
}

HRESULT Class1::KepEvent6(INT i) {
    const HRESULT hr = ThenPump(OnDialog([&](dlgProgress& d) { ShowCode(d, i); }));
    if (SUCCEEDED(hr)) {
        forms::Sleep(1000);
    }
    return hr;
}

} // namespace veltro
