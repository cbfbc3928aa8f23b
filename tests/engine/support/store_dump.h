#pragma once

#include "engine/store/record_store.h"

#include <string>
#include <vector>

namespace corvane::testing {

// Every record of `store` as one text, its field values joined by '|'.
inline std::vector<std::string> DumpRecords(const RecordStore& store) {
    std::vector<std::string> out;
    for (std::uint32_t r = 0; r < store.NumRecords(); ++r) {
        std::string line;
        for (std::uint32_t f = 0; f < store.NumFields(); ++f) {
            if (f) {
                line += '|';
            }
            line += store.FieldValue(r, f);
        }
        out.push_back(line);
    }
    return out;
}

} // namespace corvane::testing
