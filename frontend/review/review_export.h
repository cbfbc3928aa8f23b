#pragma once

#include "frontend/writers/export_review.h"

#include <functional>

namespace veltro {
class ReviewState;
}

// The review state seen by the exports: statuses, record lines, column names and sorts of the program's
// review, and the redraw of the pair grid, which only the review window can do.
namespace veltro::exports {

class ReviewExport final : public ExportReview {
public:
    explicit ReviewExport(ReviewState& review) : review_(review) {}

    std::int32_t numPairs() const override;
    std::int16_t numCols() const override;
    std::int16_t pairStatus(std::int32_t pair) const override;
    const std::string& pairLine(std::int32_t line) const override;
    void setPairLine(std::int32_t line, std::string text) override;
    std::string colName(std::int16_t col) const override;
    bool uncertainOnly() const override;
    void sortByKey(std::int16_t dir) override;
    void sortAndRedraw(std::int16_t dir) override;
    void sortPairs(std::int16_t key, std::int16_t dir) override;
    void sortColumn(std::int32_t col) override;
    std::int16_t sortedCol() const override;
    void setSortedCol(std::int16_t col) override;
    std::int16_t colSort(std::int32_t col) const override;
    void setColSort(std::int32_t col, std::int16_t state) override;
    void markStatusSortedAscending() override;
    void redrawVisible() override;

private:
    ReviewState& review_;
};

// The review window sets how the rows in view are drawn again after an export changed Set IDs or the pair
// order; an empty function restores the default, which asks the loaded review window for the rows from
// its top row on.
void SetReviewRedraw(std::function<void()> redraw);

} // namespace veltro::exports
