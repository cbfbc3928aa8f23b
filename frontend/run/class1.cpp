/*
 * Passes an engine's callback events to the progress dialog and keeps that dialog responsive
 * during the run. Counts and bar positions go through Progress, which holds the newest values in
 * pending_ and draws them only when enough time has passed. Messages and status codes first flush
 * those held values, then draw at once and finish in Step. Both paths share the time of the last
 * event pump, and both reach the dialog through OnDialog, which turns its exceptions into a failed
 * HRESULT.
 */
#include "frontend/run/class1.h"

#include "frontend/core/display_text.h"
#include "frontend/run/dlg_progress.h"
#include "frontend/run/exit_status.h"
#include "platform/com/bstr.h"

#include <exception>

namespace veltro {

namespace {

// Runs `step` on the progress dialog when it is loaded; touching it otherwise would load it again.
template <class Step> HRESULT OnDialog(Step&& step) {
    if (!forms::forms::isLoaded<dlgProgress>()) {
        // With no dialog loaded the step counts as done, so callers carry on as after a successful
        // draw.
        return S_OK;
    }
    try {
        step(forms::forms::get<dlgProgress>());
        return S_OK;
    } catch (const std::exception&) {
        // A standard exception stops here as an error code, since C++ exceptions must not cross a
        // COM call.
        return E_FAIL;
    }
}

void ResetBar(dlgProgress& d) {
    d.ProgressBar1.setValue(0);
    d.lblcount.setCaption(QStringLiteral("0"));
}

void ShowCode(dlgProgress& d, INT code) {
    // Recorded ahead of the switch, so a failure code with no case of its own is still kept.
    if (IsFailureCode(code)) {
        d.engineFailure = code;
    }
    // arg(1) or arg(2) puts the file number in place of %1.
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
        // Both input layouts begin with File 1; the code for File 2 changes the number and starts
        // the count again from 0.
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

// Answering true also restarts the interval, so ask once per update. With the last pump at 100 ms,
// a call at 115 ms gets false and one at 120 ms gets true.
bool Class1::Due() {
    const auto now = clock();
    if (pumped_ && now - lastPump_ < std::chrono::milliseconds(20)) {
        return false;
    }
    lastPump_ = now;
    pumped_ = true;
    return true;
}

HRESULT Class1::Flush() {
    if (!pending_.count && !pending_.bar) {
        return S_OK;
    }
    const Pending p = pending_;
    // Cleared before drawing, so values whose drawing fails are not tried again by a later flush.
    pending_ = Pending();
    return OnDialog([&](dlgProgress& d) {
        if (p.count) {
            d.lblcount.setCaption(p.countText);
        }
        if (p.bar) {
            // The maximum goes first so that the value is set against its own range: 50 of 100
            // would not fit a bar still ending at 10.
            d.ProgressBar1.setMax(p.max);
            d.ProgressBar1.setValue(p.value);
        }
    });
}

// A null count or a false bar leaves that half of pending_ as it was. Newer values replace older
// ones, so of counts 1, 2 and 3 arriving within one interval only 3 is drawn, by the next due call
// or flush.
HRESULT Class1::Progress(const QString* count, bool bar, INT i, INT j) {
    if (count) {
        pending_.count = true;
        pending_.countText = *count;
    }
    if (bar) {
        pending_.bar = true;
        pending_.max = j;
        pending_.value = i;
    }
    // A value the bar refuses fails this call, not a later one.
    const bool refused = bar && (j <= 0 || i < 0 || i > j);
    // Values not yet due stay in pending_ and the call succeeds. A refused value, such as 5 of 0,
    // skips the timer and is drawn at once, so its error belongs to this call.
    if (!refused && !Due()) {
        return S_OK;
    }
    const HRESULT hr = Flush();
    if (SUCCEEDED(hr)) {
        // Lets the dialog repaint and take input while the engine is running.
        forms::DoEvents();
    }
    return hr;
}

// Passes a failure through untouched. After a success it pumps events and then restarts the
// interval, so the time spent pumping does not count towards the next progress draw.
HRESULT Class1::Step(HRESULT hr) {
    if (SUCCEEDED(hr)) {
        forms::DoEvents();
        lastPump_ = clock();
        pumped_ = true;
    }
    return hr;
}

Class1* Class1::Create() {
    // Must be allocated with new, because the last Release deletes the object.
    return new Class1;
}

HRESULT Class1::QueryInterface(const IID& iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_ICallbackEntry) {
        *out = static_cast<ICallbackEntry*>(this);
        // The pointer handed out carries its own reference, which the caller has to release.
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
    // Kept in a local because refs_ no longer exists once the object is deleted.
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT Class1::KepEvent1(INT i, INT j) {
    // An empty text, unlike a null pointer, blanks the count label while the bar moves.
    const QString empty;
    return Progress(&empty, true, i, j);
}

HRESULT Class1::KepEvent2(BSTR) {
    // The event is accepted and ignored.
    return S_OK;
}

HRESULT Class1::KepEvent3(INT i, INT j) {
    const QString count = QString::number(i);
    // The same number serves as the count's text and the bar's position, with j as the bar's
    // maximum.
    return Progress(&count, true, i, j);
}

HRESULT Class1::KepEvent4(BSTR str) {
    // Held counts belong to the message before this one, so they are drawn first.
    HRESULT hr = Flush();
    if (SUCCEEDED(hr)) {
        hr = OnDialog([&](dlgProgress& d) { d.lblMsg.setCaption(DisplayText(com::BstrToUtf8(str))); });
    }
    return Step(hr);
}

HRESULT Class1::KepEvent5(INT i) {
    const QString count = QString::number(i);
    // The zeros are placeholders: with bar false they are neither stored nor checked.
    return Progress(&count, false, 0, 0);
}

HRESULT Class1::KepEvent6(INT i) {
    // The last progress values are shown before the phase changes.
    HRESULT hr = Flush();
    if (SUCCEEDED(hr)) {
        hr = OnDialog([&](dlgProgress& d) { ShowCode(d, i); });
    }
    // Events are pumped before the pause so that the new phase's text is painted while the thread
    // waits. After a failure there is no pause.
    hr = Step(hr);
    if (SUCCEEDED(hr)) {
        forms::Sleep(1000);
    }
    return hr;
}

} // namespace veltro
