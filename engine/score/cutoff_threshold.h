#pragma once

#include <cmath>
#include <limits>

namespace corvane {

// The least score whose share per field, score / fields, is not below `cutoff`. A correctly rounded quotient
// never falls as the dividend rises, so for every score, score / fields < cutoff exactly when
// score < LeastScoreReaching(cutoff, fields) (a NaN score is below neither): one comparison in place of a
// division for each pair. `fields` must be above 0.
inline double LeastScoreReaching(double cutoff, int fields) {
    const double n = fields;
    const auto below = [&](double score) { return score / n < cutoff; };
    constexpr double kInf = std::numeric_limits<double>::infinity();
    if (std::isnan(cutoff) || !below(-kInf)) {
        return -kInf; // no score is below
    }
    // Close to the answer; a few steps of one unit in the last place settle it.
    double t = cutoff * n;
    if (std::isnan(t)) {
        t = 0.0;
    }
    if (below(t)) {
        while (below(t)) {
            t = std::nextafter(t, kInf);
        }
        return t;
    }
    for (double lower = std::nextafter(t, -kInf); !below(lower); lower = std::nextafter(t, -kInf)) {
        t = lower;
    }
    return t;
}

} // namespace corvane
