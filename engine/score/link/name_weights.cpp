#include "engine/compare/field_weights.h"
#include "engine/phonetic/name_text.h"
#include "engine/score/link/table_setup.h"
#include "engine/score/link_scoring_tables.h"

#include <bit>
#include <cstring>
#include <new>
#include <string>

// The value-specific weights of the file-1 names, for each last-name and first-name linking field weighed by
// the name rules: each record's weight as a number into the field's distinct weights, kept in the sort order
// of each blocking field. The numbers read back the very same doubles the scorers would work out.
namespace corvane {

void LinkScoringTables::Setup::NamesFirst(Round& round) {
    for (auto& field : t.ordered_) {
        for (auto& weights : field) {
            weights.clear();
        }
    }
    for (auto& weights : t.nameWeights_) {
        weights.clear();
    }
    mode = s.nameFreqSource == 3 ? 2 : s.nameFreqSource;
    if (mode != 0 && mode != 2) {
        return; // file 2's counts: they belong to each scored record's holder
    }
    const int l = std::clamp(std::min(s.numLinkFields, kMaxFields - nb), 0, kMaxLinkFields);
    for (int k = 0; k < l; ++k) {
        const int f = nb + k;
        const int role = s.fields[f].role;
        if (s.matchParams[k].method != 0 && (role == kRoleLastName || role == kRoleFirstName) &&
            static_cast<std::uint32_t>(f) < store1.NumFields()) {
            names.push_back(k);
        }
    }
    try {
        ofShare.resize(names.size() * shares);
        toField.resize(names.size() * shares);
    } catch (const std::bad_alloc&) {
        namesFailed = true;
        return;
    }
    round.Add(names.size() * shares, namesFailed, [this](std::size_t part) {
        const int k = names[part / shares];
        const int f = nb + k;
        const double a = AgreementWeight(s.matchParams[k]);
        auto& number = numbers[part / shares];
        link_scoring::DistinctBits& distinct = ofShare[part];
        std::string normalized;
        for (std::uint32_t r = From(part % shares), end = From(part % shares + 1); r < end; ++r) {
            const std::string_view name = store1.FieldValue(r, static_cast<std::uint32_t>(f));
            normalized.resize(name.size());
            normalized.resize(NormalizeNameDigitsInto(name, normalized.data()));
            // In mode 0 the weight comes from file 1's counts: the first store argument is not read.
            const double weight = ValueSpecificWeight(store1, store1, normalized, f, a, mode);
            number[r] = distinct.Add(std::bit_cast<std::uint64_t>(weight));
        }
    });
}

void LinkScoringTables::Setup::NamesSecond(Round& round) {
    if (names.empty() || namesFailed) {
        return;
    }
    try {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int k = names[i];
            link_scoring::DistinctBits field;
            for (std::size_t share = 0; share < shares; ++share) {
                for (const std::uint64_t w : ofShare[i * shares + share].Bits()) {
                    toField[i * shares + share].push_back(field.Add(w));
                }
            }
            t.nameWeights_[k].resize(field.Bits().size());
            for (std::size_t id = 0; id < field.Bits().size(); ++id) {
                t.nameWeights_[k][id] = std::bit_cast<double>(field.Bits()[id]);
            }
            t.numberBytes_[k] = t.nameWeights_[k].size() <= 0x10000 ? 2 : 4;
            for (const std::uint32_t b : orders) {
                t.ordered_[b][k].resize(std::size_t{n} * t.numberBytes_[k]);
            }
        }
    } catch (const std::bad_alloc&) {
        namesFailed = true;
        return;
    }
    ofShare.clear();
    const std::uint64_t scale = Scale();
    round.Add(names.size() * orders.size() * shares, namesFailed, [this, scale](std::size_t part) {
        const std::size_t i = part / (orders.size() * shares);
        const std::uint32_t b = orders[part / shares % orders.size()];
        const int k = names[i];
        const std::size_t bytes = t.numberBytes_[k];
        std::uint8_t* ordered = t.ordered_[b][k].data();
        const std::uint32_t* number = numbers[i].data();
        const std::vector<std::uint32_t>* map = toField.data() + i * shares;
        const std::uint32_t to = From(part % shares + 1);
        for (std::uint32_t p = From(part % shares); p < to; ++p) {
            const std::uint32_t r = SortedAt(b, p);
            // The low bytes of the number
            const std::uint32_t field = map[ShareOf(r, scale)][number[r]];
            std::memcpy(ordered + std::size_t{p} * bytes, &field, bytes);
        }
    });
}

// The buffers of numbers by record, for the name fields and then the text fields.
void LinkScoringTables::Setup::Buffers() {
    try {
        numbers.resize(std::max(names.size(), textFields.empty() ? std::size_t{0} : std::size_t{2}));
        for (auto& v : numbers) {
            v.resize(n);
        }
    } catch (const std::bad_alloc&) {
        numbers.clear();
        namesFailed = true;
        keysFailed = true;
    }
}

void LinkScoringTables::Setup::NamesLast() {
    toField.clear();
    if (!namesFailed) {
        return;
    }
    for (auto& field : t.ordered_) {
        for (auto& weights : field) {
            weights.clear(); // the scorers weigh each pair themselves
        }
    }
    for (auto& weights : t.nameWeights_) {
        weights.clear();
    }
}

} // namespace corvane
