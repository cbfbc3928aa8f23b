#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Weights worked out against one scored record and kept for its other candidates: for one scored record a
// name's weight depends on the candidate's value alone, and a block holds the same values many times. Both
// scorers keep them here, each placing its entries by a hash of its own and telling values apart in its
// own way.
namespace corvane {

// Tables x Slots entries of type Entry, which holds a member `stamp`. An entry counts only while its stamp
// is Stamp(); Renew gives each scored record a new one, so that nothing is cleared between records.
template <typename Entry, std::size_t Slots, std::size_t Tables = 1> class RecordCache {
public:
    static constexpr std::size_t kSlots = Slots;

    // Starts the entries of a new scored record.
    void Renew() {
        if (++stamp_ == 0) [[unlikely]] {
            Clear(); // after 2^32 records the old stamps could match again
        }
    }
    std::uint32_t Stamp() const { return stamp_; }
    // Slot `slot` (below Slots) of table `table` (below Tables).
    Entry& At(std::size_t table, std::size_t slot) { return entries_[table * Slots + slot]; }

private:
    void Clear() {
        entries_.fill(Entry());
        stamp_ = 1;
    }

    std::array<Entry, Slots * Tables> entries_;
    std::uint32_t stamp_ = 0;
};

} // namespace corvane
