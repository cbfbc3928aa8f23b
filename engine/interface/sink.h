#pragma once

#include "engine/interface/corvane_interfaces.h"

namespace corvane {

// The caller's progress sink as the runs use it. A run whose object holds no sink reports to nobody.
class Sink {
public:
    explicit Sink(ICallbackEntry* entry = nullptr) : entry_(entry) {}

    void Event1(INT i, INT j) const {
        if (entry_) {
            entry_->KepEvent1(i, j);
        }
    }
    void Event3(INT i, INT j) const {
        if (entry_) {
            entry_->KepEvent3(i, j);
        }
    }
    void Event5(INT i) const {
        if (entry_) {
            entry_->KepEvent5(i);
        }
    }
    void Event6(INT code) const {
        if (entry_) {
            entry_->KepEvent6(code);
        }
    }

private:
    ICallbackEntry* entry_;
};

} // namespace corvane
