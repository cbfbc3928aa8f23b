#pragma once

#include "engine/interface/corvane_interfaces.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace veltro::bench {

// The processor time of the whole process (all its threads) in seconds.
inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A run's sink for the whole-run benchmarks: records the wall time and the process's processor time of every
// status code and ignores the rest. Processor time gives the rate of one core even on a machine busy with
// other work, when the run uses one thread.
class TimingSink final : public ICallbackEntry {
public:
    using Clock = std::chrono::steady_clock;

    std::vector<std::pair<int, Clock::time_point>> codes;
    std::vector<double> cpu; // processor seconds at each entry of `codes`
    // The first progress event after `loopCode`: where a phase's per-record loop begins, after its set-up.
    int loopCode = -1;
    Clock::time_point loopStart{};
    double loopStartCpu = 0;

    HRESULT QueryInterface(const IID&, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT KepEvent1(INT, INT) override { return S_OK; }
    HRESULT KepEvent2(BSTR) override { return S_OK; }
    HRESULT KepEvent3(INT, INT) override {
        if (loopStart == Clock::time_point{} && !codes.empty() && codes.back().first == loopCode) {
            loopStart = Clock::now();
            loopStartCpu = ProcessCpuSeconds();
        }
        return S_OK;
    }
    HRESULT KepEvent4(BSTR) override { return S_OK; }
    HRESULT KepEvent5(INT) override { return S_OK; }
    HRESULT KepEvent6(INT i) override {
        codes.emplace_back(i, Clock::now());
        cpu.push_back(ProcessCpuSeconds());
        return S_OK;
    }

    void Clear() {
        codes.clear();
        cpu.clear();
        loopStart = Clock::time_point{};
        loopStartCpu = 0;
    }

    // Wall and processor seconds from the loop's first progress event to the first `to`.
    double LoopTo(int to) const { return std::chrono::duration<double>(At(to) - loopStart).count(); }
    double LoopCpuTo(int to) const {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (codes[i].first == to) {
                return cpu[i] - loopStartCpu;
            }
        }
        return 0;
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

    // Processor seconds from the first `from` to the first `to` (0 when either was not sent).
    double CpuBetween(int from, int to) const {
        double a = -1;
        double b = -1;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            a = a < 0 && codes[i].first == from ? cpu[i] : a;
            b = b < 0 && codes[i].first == to ? cpu[i] : b;
        }
        return a < 0 || b < 0 ? 0 : b - a;
    }
};

// A line of /proc/self/status given in kB ("VmHWM:", "VmRSS:"), in MiB; 0 when it is not there.
inline double StatusMiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::stod(line.substr(key.size())) / 1024.0;
        }
    }
    return 0;
}

// Peak resident memory since ResetPeakMemory, in MiB. The reset sets the peak to what the process holds at
// that moment, so the peak counts the process's resident memory before the run too (ResidentMemoryMiB).
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
inline double PeakMemoryMiB() {
    return StatusMiB("VmHWM:");
}
// The resident memory now, in MiB.
inline double ResidentMemoryMiB() {
    return StatusMiB("VmRSS:");
}

} // namespace veltro::bench
