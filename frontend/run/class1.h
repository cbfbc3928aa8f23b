#pragma once

#include "engine/interface/corvane_interfaces.h"

#include <atomic>

namespace veltro {

// The engine's progress sink: shows what a run reports in the progress dialog (dlgProgress), which it
// never loads. While the dialog is not loaded a call changes nothing there and still succeeds. A step the
// dialog refuses (a progress value above its maximum) ends the call with a failure result; nothing is
// thrown to the engine. Every call but KepEvent2 lets pending window events run; KepEvent6 then pauses
// 1000 ms through the sleep seam.
class Class1 final : public ICallbackEntry {
public:
    // A new sink with one reference, which the caller owns and releases.
    static Class1* Create();

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // The progress bar's maximum j, then its value i; lblcount emptied.
    HRESULT KepEvent1(INT i, INT j) override;
    // Accepted and dropped.
    HRESULT KepEvent2(BSTR str) override;
    // lblcount = i; the progress bar's maximum j, then its value i.
    HRESULT KepEvent3(INT i, INT j) override;
    // lblMsg = str.
    HRESULT KepEvent4(BSTR str) override;
    // lblcount = i.
    HRESULT KepEvent5(INT i) override;
    // A phase or outcome code of the run (RunStatusCode).
    HRESULT KepEvent6(INT i) override;

private:
    Class1() = default;
    ~Class1() = default;
    std::atomic<ULONG> refs_{1};
};

} // namespace veltro
