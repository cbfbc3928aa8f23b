/*
 * Holds the process-wide table of data items and searches it linearly by name or by shown text,
 * both through one template, while the method-letter names come from a separate fixed list.
 */
#include "frontend/core/data_items.h"

#include <utility>

namespace veltro {

DataItemTableArray DataItemTable;

namespace {

// Only records 0 to 49 are searched; record 50 belongs to the table but not to the lookups.
constexpr int kLastSearched = 49;

// `field` is a pointer to member, so one loop serves both lookups. Among duplicates the lowest
// index wins. An empty key matches the first record whose field is empty: with named items in 0 to
// 11 and the rest cleared, it gives 12, not -1.
template <class Field>
std::int16_t FindFirst(const DataItemTableArray& table, std::string_view key, Field field) {
    for (int i = 0; i <= kLastSearched; ++i) {
        if (table[static_cast<size_t>(i)].*field == key) {
            return static_cast<std::int16_t>(i);
        }
    }
    return -1;
}

} // namespace

void ClearDataItemTable(DataItemTableArray& table) {
    // Assigning a fresh record also sets methodLetter back to a blank, not NUL.
    table.fill(DataItemRecord{});
}

std::int16_t FindDataItemByName(std::string_view name, const DataItemTableArray& table) {
    return FindFirst(table, name, &DataItemRecord::itemName);
}

std::int16_t FindDataItemByField(std::string_view text, const DataItemTableArray& table) {
    return FindFirst(table, text, &DataItemRecord::displayText);
}

std::string MatchingMethodName(std::string_view letter) {
    static const std::pair<std::string_view, std::string_view> kNames[] = {
        {"D", "Date"},         {"M", "Middle Name"},    {"S", "SSN"},        {"W", "Last Name"},
        {"J", "First Name"},   {"V", "Value-specific"}, {"E", "Exact"},      {"G", "Generic String"},
        {"C", "Confirmation"}, {"Z", "Zip Code"},       {"I", "Generic ID"},
    };
    for (const auto& [l, name] : kNames) {
        // Compares the whole text, so "DD" does not match "D".
        if (letter == l) {
            return std::string(name);
        }
    }
    return {};
}

} // namespace veltro
