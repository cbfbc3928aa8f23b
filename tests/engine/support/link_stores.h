#pragma once

#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane::testing {

using Rows = std::vector<std::vector<std::string>>;

// Fresh settings with one blocking-only field (field 0, a blocking field) and `numLinkFields` linking fields
// (fields 1 ..), every field 10 characters wide in both files.
inline EngineSettings& LinkSettings(int numLinkFields) {
    ResetSettingsForTesting();
    EngineSettings& s = Settings();
    s.numBlockingOnlyFields = 1;
    s.numLinkFields = numLinkFields;
    s.fields[0].blocking = 1;
    for (int f = 0; f <= numLinkFields; ++f) {
        s.fields[f].len = 10;
        s.fields[f].len0 = 10;
    }
    return s;
}

// A store of the settings' first 1 + numLinkFields fields holding `rows`, field 0 blocked when it blocks.
inline std::unique_ptr<RecordStore> StoreOfRows(const Rows& rows, StoreSide side) {
    const auto numFields = static_cast<std::uint32_t>(1 + Settings().numLinkFields);
    auto store = std::make_unique<RecordStore>(static_cast<std::uint32_t>(rows.size()), numFields,
                                               Settings().fields, side);
    for (std::uint32_t r = 0; r < rows.size(); ++r) {
        for (std::uint32_t f = 0; f < rows[r].size() && f < numFields; ++f) {
            store->StoreFieldValue(r, f, rows[r][f]);
        }
    }
    store->InitSortIndexes();
    store->BuildBlockIndex(0);
    return store;
}

} // namespace corvane::testing
