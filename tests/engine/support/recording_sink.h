#pragma once

#include "engine/interface/corvane_interfaces.h"
#include "platform/com/bstr.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace corvane::testing {

// An ICallbackEntry that records every call in order, as "KepEvent6(107)", "KepEvent3(1,10)", ...
// Lives on the stack of a test; its reference count is tracked only to check that the engine releases it.
class RecordingSink final : public ICallbackEntry {
public:
    struct Call {
        int event; // 1..6
        int i;
        int j;
        std::string text;
    };

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_ICallbackEntry) {
            *out = static_cast<ICallbackEntry*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    HRESULT KepEvent1(INT i, INT j) override { return Record(1, i, j); }
    HRESULT KepEvent2(BSTR s) override { return Record(2, 0, 0, veltro::com::BstrToUtf8(s)); }
    HRESULT KepEvent3(INT i, INT j) override { return Record(3, i, j); }
    HRESULT KepEvent4(BSTR s) override { return Record(4, 0, 0, veltro::com::BstrToUtf8(s)); }
    HRESULT KepEvent5(INT i) override { return Record(5, i, 0); }
    HRESULT KepEvent6(INT i) override { return Record(6, i, 0); }

    // The codes sent with KepEvent6, in order.
    std::vector<int> StatusCodes() const {
        std::vector<int> codes;
        for (const Call& c : calls) {
            if (c.event == 6) {
                codes.push_back(c.i);
            }
        }
        return codes;
    }
    // Every call of one event, in order.
    std::vector<Call> Events(int event) const {
        std::vector<Call> out;
        for (const Call& c : calls) {
            if (c.event == event) {
                out.push_back(c);
            }
        }
        return out;
    }
    // Every call as text, in order.
    std::vector<std::string> Trace() const {
        std::vector<std::string> out;
        for (const Call& c : calls) {
            std::string s = "KepEvent" + std::to_string(c.event) + "(";
            if (c.event == 2 || c.event == 4) {
                s += c.text;
            } else if (c.event == 1 || c.event == 3) {
                s += std::to_string(c.i) + "," + std::to_string(c.j);
            } else {
                s += std::to_string(c.i);
            }
            out.push_back(s + ")");
        }
        return out;
    }

    std::vector<Call> calls;
    std::atomic<ULONG> refs{1};
    // Called after each call is recorded: lets a test change the world at a chosen point of a run.
    std::function<void(const Call&)> onCall;

private:
    HRESULT Record(int event, int i, int j, std::string text = {}) {
        calls.push_back({event, i, j, std::move(text)});
        if (onCall) {
            onCall(calls.back());
        }
        return S_OK;
    }
};

} // namespace corvane::testing
