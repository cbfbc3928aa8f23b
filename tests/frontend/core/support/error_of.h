#pragma once

#include "platform/text/vb_values.h"

#include <optional>

namespace veltro::test_support {

// The run-time error number a call throws, or nothing.
template <class F> std::optional<int> ErrorOf(F&& f) {
    try {
        f();
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return std::nullopt;
}

} // namespace veltro::test_support
