#pragma once

#include "engine/interface/corvane_interfaces.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

namespace veltro {

// The engine's progress sink: shows what a run reports in the progress dialog (dlgProgress), which it
// never loads. While the dialog is not loaded a call changes nothing there and still succeeds. A step the
// dialog refuses (a progress value above its maximum) ends the call with a failure result; nothing is
// thrown to the engine. KepEvent4 and KepEvent6 let pending window events run, KepEvent6 then pauses 1000 ms
// through the sleep seam. The progress calls (1, 3, 5) come once a record: their values reach the dialog,
// and events run, only when 20 ms have passed since events last ran, or before the next phase code; a value
// the bar refuses is written, and fails, at once.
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

    // The clock of the progress calls' event passes; tests set their own.
    static inline std::function<std::chrono::steady_clock::time_point()> clock = [] {
        return std::chrono::steady_clock::now();
    };

private:
    Class1() = default;
    // Progress values not yet written to the dialog.
    struct Pending {
        bool count = false;
        QString countText;
        bool bar = false;
        INT max = 0, value = 0;
    };
    // True when 20 ms have passed since events last ran (and marks them run now).
    bool Due();
    // Writes the pending progress values to the dialog.
    HRESULT Flush();
    // A progress step: `count` for lblcount (nullptr leaves it), the bar's value i of j when `bar`.
    HRESULT Progress(const QString* count, bool bar, INT i, INT j);
    // After a successful step: pending events run.
    HRESULT Step(HRESULT hr);

    Pending pending_;
    std::chrono::steady_clock::time_point lastPump_{};
    bool pumped_ = false;
    ~Class1() = default;
    std::atomic<ULONG> refs_{1};
};

} // namespace veltro
