/*
 * Tells missing values from present ones and lays out a block's linking values row after row, the
 * layout in which RankBlock and NumberBlock read them.
 */
#include "engine/estimate/pattern_count/block_ranks.h"

#include "engine/settings/engine_settings.h"

namespace corvane::pattern_counting {

bool IsMissingIn(std::string_view value, bool birthDate, const std::string* missing, int n,
                 const OtherMissingForms& forms) {
    if (value.empty()) {
        return true;
    }
    // Only the first two characters count here, against missing[0] alone: if that is "9999",
    // "9912" is missing too. An empty missing[0] matches nothing, as value is not empty by now.
    if (birthDate) {
        return value.substr(0, 2) == std::string_view(missing[0]).substr(0, 2);
    }
    return std::find(missing, missing + n, value) != missing + n ||
           std::find(forms.value, forms.value + forms.count, value) != forms.value + forms.count;
}

void GatherValues(const RecordStore& store, std::int32_t first, std::uint32_t rows, int numFields,
                  Scratch& scratch) {
    const auto nb = static_cast<std::uint32_t>(Settings().numBlockingOnlyFields);
    // Appends after what is there, so a caller wanting one block clears first. With 2 fields, row
    // 2's field 1 lands at old size + 5.
    std::size_t at = scratch.values.size();
    scratch.values.resize(at + std::size_t{rows} * static_cast<std::size_t>(numFields));
    for (std::uint32_t i = 0; i < rows; ++i) {
        const auto r =
            static_cast<std::uint32_t>(store.SortedRecord(0, first + static_cast<std::int32_t>(i)));
        for (int k = 0; k < numFields; ++k) {
            scratch.values[at++] = store.FieldValue(r, nb + static_cast<std::uint32_t>(k));
        }
    }
}

} // namespace corvane::pattern_counting
