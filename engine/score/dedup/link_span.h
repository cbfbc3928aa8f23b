#pragma once

#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <algorithm>

namespace corvane::dedup_scoring {

// The store fields of the blocking-only fields (0 .. b - 1) and of the linking fields (b .. b + l - 1).
struct LinkSpan {
    int b = 0;
    int l = 0;
};

inline LinkSpan LinkSpanOf(const RecordStore& store, const EngineSettings& s) {
    const auto numFields = static_cast<int>(store.NumFields());
    LinkSpan span;
    span.b = std::clamp(s.numBlockingOnlyFields, 0, numFields);
    span.l = std::clamp(numFields - std::max(s.numIdFields, 0) - span.b, 0, kMaxLinkFields);
    return span;
}

} // namespace corvane::dedup_scoring
