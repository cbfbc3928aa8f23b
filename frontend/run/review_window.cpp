/*
 * Holds the installed getter in one process-wide pointer and shows the form it returns, if one is
 * set.
 */
#include "frontend/run/review_window.h"

namespace veltro {

namespace {

ReviewWindowGetter gReviewGetter = nullptr;

} // namespace

void SetReviewWindowGetter(ReviewWindowGetter getter) {
    gReviewGetter = getter;
}

void ShowManualReview() {
    if (!gReviewGetter) {
        return;
    }
    gReviewGetter().Show();
}

} // namespace veltro
