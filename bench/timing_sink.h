#pragma once

#include "engine/interface/corvane_interfaces.h"

#include <chrono>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace veltro::bench {

// A run's sink for the whole-run benchmarks: records the time of every status code and ignores the rest.
class TimingSink final : public ICallbackEntry {
public:
    using Clock = std::chrono::steady_clock;

    std::vector<std::pair<int, Clock::time_point>> codes;

    HRESULT QueryInterface(const IID&, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT KepEvent1(INT, INT) override { return S_OK; }
    HRESULT KepEvent2(BSTR) override { return S_OK; }
    HRESULT KepEvent3(INT, INT) override { return S_OK; }
    HRESULT KepEvent4(BSTR) override { return S_OK; }
    HRESULT KepEvent5(INT) override { return S_OK; }
    HRESULT KepEvent6(INT i) override {
        codes.emplace_back(i, Clock::now());
        return S_OK;
    }

    // The time of the first `code`, or of the clock's epoch when it was not sent.
    Clock::time_point At(int code) const {
        for (const auto& [c, at] : codes) {
            if (c == code) {
                return at;
            }
        }
        return Clock::time_point{};
    }

    // Seconds from the first `from` to the first `to`.
    double Between(int from, int to) const {
        return std::chrono::duration<double>(At(to) - At(from)).count();
    }
};

// Peak resident memory since ResetPeakMemory, in MiB.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
inline double PeakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

} // namespace veltro::bench
