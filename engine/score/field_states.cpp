/*
 * Starts from field order and sorts stably by falling swing, so that swings 3, 5, 5 give order 1,
 * 2, 0.
 */
#include "engine/score/field_states.h"

#include <algorithm>

namespace corvane {

void OrderBySwing(const double* agree, const double* disagree, int fields, int* order) {
    for (int k = 0; k < fields; ++k) {
        order[k] = k;
    }
    std::stable_sort(order, order + fields,
                     [&](int i, int j) { return agree[i] - disagree[i] > agree[j] - disagree[j]; });
}

} // namespace corvane
