#pragma once

#include "platform/forms/forms.h"

#include <cstdint>

namespace veltro {

// What the options dialog uses of the review window ("Report"), which implements this besides being a
// forms::Form: the pair grid, the legend strip and the repaint of the visible page.
class ReviewGrids {
public:
    // The pair grid (`MSHFlexGrid1`), two rows a pair.
    virtual forms::FlexGrid& PairGrid() = 0;
    // The one-row legend strip (`MSHFlexGrid2`): column 17 the swatch of unmatched values, 19 of missing
    // ones.
    virtual forms::FlexGrid& LegendGrid() = 0;
    virtual std::int16_t numCols() const = 0;
    virtual std::int32_t numPairs() const = 0;
    // Repaints `rowCount` grid rows from `startRow` with the colours gOptions holds now.
    virtual void updateGrid(std::int32_t startRow, std::int32_t rowCount, std::int16_t numCols,
                            std::int32_t numPairs) = 0;

protected:
    ~ReviewGrids() = default;
};

// The loaded review window, or nullptr when none is loaded (or the form named "Report" is not one).
ReviewGrids* LoadedReviewGrids();

} // namespace veltro
