/*
 * Looks the form up by name and cross-casts it; null stays null.
 */
#include "frontend/review/review_grids.h"

namespace veltro {

ReviewGrids* LoadedReviewGrids() {
    return dynamic_cast<ReviewGrids*>(forms::FindForm(QStringLiteral("Report")));
}

} // namespace veltro
