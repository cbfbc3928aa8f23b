#pragma once

#include "frontend/writers/export_review.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veltro::test_support {

// A review held in memory for the export tests, with the review's sorts on its pairs. Grid column c > 0
// shows review column c - 1. Its text form: the column names joined by TAB on the first line, then three
// lines a pair: the status, the File 1 record line, the File 2 record line.
class FixtureReview : public exports::ExportReview {
public:
    FixtureReview() = default;
    FixtureReview(std::vector<std::string> names, std::vector<std::int16_t> statuses,
                  std::vector<std::string> lines);
    static FixtureReview FromText(const std::string& text);
    std::string ToText() const;

    std::int32_t numPairs() const override { return static_cast<std::int32_t>(statuses_.size()); }
    std::int16_t numCols() const override { return static_cast<std::int16_t>(names_.size()); }
    std::int16_t pairStatus(std::int32_t pair) const override {
        return statuses_.at(static_cast<size_t>(pair));
    }
    const std::string& pairLine(std::int32_t line) const override {
        return lines_.at(static_cast<size_t>(line));
    }
    void setPairLine(std::int32_t line, std::string text) override {
        lines_.at(static_cast<size_t>(line)) = std::move(text);
    }
    std::string colName(std::int16_t col) const override { return names_.at(static_cast<size_t>(col)); }
    bool uncertainOnly() const override { return uncertainOnly_; }
    void sortByKey(std::int16_t dir) override;
    void sortAndRedraw(std::int16_t dir) override;
    void sortPairs(std::int16_t key, std::int16_t dir) override;
    void sortColumn(std::int32_t col) override;
    std::int16_t sortedCol() const override { return sortedCol_; }
    void setSortedCol(std::int16_t col) override { sortedCol_ = col; }
    std::int16_t colSort(std::int32_t col) const override { return colSort_.at(static_cast<size_t>(col)); }
    void setColSort(std::int32_t col, std::int16_t state) override {
        colSort_.at(static_cast<size_t>(col)) = state;
    }
    void markStatusSortedAscending() override;
    void redrawVisible() override { calls_.push_back("redraw"); }

    // Shows only the uncertain pairs: sorts them to the front, as the review's display switch does.
    void ShowUncertainOnly();
    // Value k of every pair's File 2 line, in pair order.
    std::vector<std::string> Column(int k) const;
    // The record line of the pair whose linkage ID is `id` (File 2 line when `second`).
    const std::string& LineOf(std::int32_t id, bool second) const;
    const std::vector<std::string>& calls() const { return calls_; }
    std::int32_t numDisplayed() const { return numDisplayed_; }

private:
    // Reorders the first numDisplayed pairs by key (dir 1 ascending), ties by ascending linkage ID.
    void Sort(const std::vector<std::int64_t>& keys, std::int16_t dir);
    void ResetColumns();

    std::vector<std::string> names_;
    std::vector<std::int16_t> statuses_;
    std::vector<std::string> lines_;
    std::vector<std::int16_t> colSort_;
    std::int16_t sortedCol_ = 1;
    std::int32_t numDisplayed_ = 0;
    bool uncertainOnly_ = false;
    std::vector<std::string> calls_;
};

} // namespace veltro::test_support
