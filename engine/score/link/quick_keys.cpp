#include "engine/compare/quick_keys.h"
#include "engine/compare/packed_text.h"
#include "engine/score/link/quick_outcomes.h"
#include "engine/score/link/table_setup.h"
#include "engine/score/link_scoring_tables.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

// The quick keys of file 1: what the walk over a block compares in place of the values of a linking field,
// in the sort order of each blocking field: digit codes for SSN and birth date, numbers of the folded values
// for the other fields. Equal values, case aside, get equal numbers, and the numbers do not depend on the
// number of threads beyond one. Should memory run out, no field keeps keys and the walk reads the records.
namespace corvane {

namespace {

// The byte positions of `word` that hold `byte`, as the high bit of each such byte.
std::uint64_t BytesEqual(std::uint64_t word, std::uint8_t byte) {
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
    const std::uint64_t x = word ^ (0x0101010101010101ULL * byte);
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

} // namespace

void LinkScoringTables::Setup::QuickKeysFirst(Round& round) {
    for (int k = 0; k < kMaxLinkFields; ++k) {
        t.keyKind_[k] = KeyKind::None;
        t.keyBytes_[k] = 0;
        t.ids_[k].Reset(packed::kMaxWords);
        for (auto& field : t.keys_) {
            field[k].clear();
        }
    }
    if (t.quickFields_ == 0) {
        return; // the keys serve the walk with the table of outcomes only
    }
    const LinkRoles roles = FindLinkRoles(s, nb, t.quickFields_);
    try {
        for (int k = 0; k < t.quickFields_; ++k) {
            const auto f = static_cast<std::uint32_t>(nb + k);
            const bool digits = k == roles.ssn || k == roles.birthDate;
            if (f >= store1.NumFields() || store1.FieldWidth(f) > (digits ? 16 : packed::kMaxBytes)) {
                continue; // compared from the records
            }
            if (digits) {
                DigitField& d = digitFields.emplace_back();
                d.k = k;
                d.f = f;
                d.bytes = store1.FieldWidth(f) <= 8 ? 4 : 8;
                d.numMissing = link_scoring::QuickMissingValues(s, nb + k, k, d.missing);
                for (const std::uint32_t b : orders) {
                    t.keys_[b][k].resize(std::size_t{n} * d.bytes);
                }
            } else {
                TextField& text = textFields.emplace_back();
                text.k = k;
                text.f = f;
                text.words = static_cast<int>((store1.FieldWidth(f) + 7) / 8);
                text.numMissing = link_scoring::QuickMissingValues(s, nb + k, k, text.missing);
            }
        }
    } catch (const std::bad_alloc&) {
        keysFailed = true;
        return;
    }
    // The codes go straight into the keys, the values read in each order, from its copy when there is
    // one.
    EachPosition(round, keysFailed, [this](std::uint32_t b, std::uint32_t from, std::uint32_t to) {
        const char* clustered = store1.ClusteredRecords(b);
        for (std::uint32_t p = from; p < to; ++p) {
            const char* record;
            if (clustered) {
                record = clustered + std::size_t{p} * store1.RecordSize();
            } else {
                if (p + kAhead < to) {
                    __builtin_prefetch(store1.RecordData(SortedAt(b, p + kAhead)));
                }
                record = store1.RecordData(SortedAt(b, p));
            }
            for (const DigitField& d : digitFields) {
                const std::string_view v = store1.ValueIn(record, d.f);
                const bool none = v.empty() || std::find(d.missing, d.missing + d.numMissing, v) !=
                                                   d.missing + d.numMissing;
                // The low bytes of the code: all of it, or its first 8 digits
                const std::uint64_t key =
                    none ? quick::kNoDigits : quick::DigitCodeOfSlot(v.data(), v.size(), 2 * d.bytes);
                std::memcpy(t.keys_[b][d.k].data() + std::size_t{p} * d.bytes, &key, d.bytes);
            }
        }
    });
}

// Each record's group and, while its share holds few distinct values, the share's number of its value,
// into buffers `slot`: the field before's are still read meanwhile.
void LinkScoringTables::Setup::TextGroups(Round& round, TextField& text, std::size_t slot) {
    if (keysFailed) {
        return;
    }
    try {
        text.firstId.assign(groups + 1, 0);
        if (groups > 1) {
            groupsOf[slot].resize(n);
            text.ofShare.assign(shares, quick::FoldedIds(text.words));
        }
    } catch (const std::bad_alloc&) {
        keysFailed = true;
        return;
    }
    text.groupOf = groupsOf[slot].data();
    text.localId = numbers[slot].data();
    quick::FoldedIds& ids = t.ids_[text.k];
    ids.Reset(text.words);
    if (groups == 1) {
        return;
    }
    // Past this many distinct values in a share the groups number the field: they spread a few
    // values' records over few threads only.
    const std::size_t few = std::clamp<std::size_t>(n / shares / 4, 16, 2048);
    round.Add(shares, keysFailed, [this, &text, &ids, few](std::size_t share) {
        quick::FoldedIds& own = text.ofShare[share];
        bool numbering = true;
        for (std::uint32_t r = From(share), end = From(share + 1); r < end; ++r) {
            const std::string_view v = store1.FieldValue(r, text.f);
            packed::PackedValue folded;
            const bool none = text.Missing(v) || !folded.Pack(v, true);
            text.groupOf[r] = none ? kNoGroup : static_cast<std::uint8_t>(ids.GroupOf(folded, groupBits));
            if (numbering) {
                text.localId[r] = none ? 0 : own.Add(folded);
                numbering = own.size() <= few && !text.many.load(std::memory_order_relaxed);
            }
        }
        if (!numbering) {
            text.many = true;
        }
    });
}

// Each group numbered by one thread, in record order, so that the numbers do not depend on the number
// of threads beyond one.
void LinkScoringTables::Setup::TextNumbers(Round& round, TextField& text) {
    if (keysFailed) {
        return;
    }
    if (groups == 1) {
        round.Add(1, keysFailed, [this, &text](std::size_t) {
            quick::FoldedIds& ids = t.ids_[text.k];
            for (std::uint32_t r = 0; r < n; ++r) {
                const std::string_view v = store1.FieldValue(r, text.f);
                packed::PackedValue folded;
                const bool none = text.Missing(v) || !folded.Pack(v, true);
                text.localId[r] = none ? 0 : ids.Add(folded);
            }
            ids.ShrinkToFit();
        });
        return;
    }
    if (!text.many) {
        // The shares' values numbered in turn, then each record's number mapped
        std::vector<std::vector<std::uint32_t>> shareToField(shares);
        try {
            quick::FoldedIds& ids = t.ids_[text.k];
            for (std::size_t share = 0; share < shares; ++share) {
                const quick::FoldedIds& own = text.ofShare[share];
                shareToField[share].push_back(0);
                for (std::uint32_t id = 1; id <= own.size(); ++id) {
                    packed::PackedValue folded;
                    std::memcpy(folded.w, own.Words(id),
                                sizeof(std::uint64_t) * static_cast<std::size_t>(text.words));
                    folded.words = text.words;
                    shareToField[share].push_back(ids.Add(folded));
                }
            }
            ids.ShrinkToFit();
        } catch (const std::bad_alloc&) {
            keysFailed = true;
            return;
        }
        text.ofShare = {};
        // The keys map each record's number as they are made: no round of its own.
        text.toField = std::move(shareToField);
        return;
    }
    try {
        text.ofShare = {};
        text.grouped.assign(groups, quick::FoldedIds(text.words, groupBits));
        text.rest.resize(groups);
    } catch (const std::bad_alloc&) {
        keysFailed = true;
        return;
    }
    round.Add(groups, keysFailed, [this, &text](std::size_t g) {
        constexpr std::uint32_t kBatch = 32;
        std::uint32_t batch[kBatch];
        std::uint32_t count = 0;
        quick::FoldedIds& ids = text.grouped[g];
        // The records gathered a few at a time, their values asked for ahead of reading them
        const auto number = [&] {
            for (std::uint32_t i = 0; i < count; ++i) {
                __builtin_prefetch(store1.RecordData(batch[i])); // the lengths
                __builtin_prefetch(store1.RecordData(batch[i]) + store1.SlotOffset(text.f));
            }
            for (std::uint32_t i = 0; i < count; ++i) {
                packed::PackedValue folded;
                folded.Pack(store1.FieldValue(batch[i], text.f), true);
                text.localId[batch[i]] = ids.Add(folded);
            }
            count = 0;
        };
        const auto byte = static_cast<std::uint8_t>(g);
        std::uint32_t r = 0;
        for (; r + 8 <= n; r += 8) {
            std::uint64_t word;
            std::memcpy(&word, text.groupOf + r, sizeof word);
            for (std::uint64_t hits = BytesEqual(word, byte); hits != 0; hits &= hits - 1) {
                batch[count++] = r + static_cast<std::uint32_t>(std::countr_zero(hits) / 8);
            }
            if (count > kBatch - 8) {
                number();
            }
        }
        for (; r < n; ++r) {
            if (text.groupOf[r] == byte) {
                batch[count++] = r;
            }
        }
        number();
    });
}

// The groups' numbers follow one another in the field's table.
void LinkScoringTables::Setup::TextJoin(Round& round, TextField& text) {
    if (groups == 1 || !text.many || keysFailed) {
        return;
    }
    for (std::size_t g = 0; g < groups; ++g) {
        text.firstId[g + 1] = text.firstId[g] + static_cast<std::uint32_t>(text.grouped[g].size());
    }
    quick::FoldedIds& ids = t.ids_[text.k];
    try {
        ids.Prepare(text.firstId[groups]);
    } catch (const std::bad_alloc&) {
        keysFailed = true;
        return;
    }
    round.Add(groups, keysFailed, [this, &text, &ids](std::size_t g) {
        ids.Join(text.grouped[g], text.firstId[g], g, groupBits, text.rest[g]);
        text.grouped[g] = quick::FoldedIds();
    });
}

void LinkScoringTables::Setup::TextKeys(Round& round, TextField& text) {
    if (keysFailed) {
        return;
    }
    quick::FoldedIds& ids = t.ids_[text.k];
    for (const std::vector<std::uint32_t>& left : text.rest) {
        ids.JoinRest(left);
    }
    const int bytes = ids.size() < 0xff ? 1 : ids.size() < 0xffff ? 2 : 4;
    t.keyKind_[text.k] = KeyKind::Ids;
    t.keyBytes_[text.k] = bytes;
    try {
        for (const std::uint32_t b : orders) {
            t.keys_[b][text.k].resize(std::size_t{n} * static_cast<std::size_t>(bytes));
        }
    } catch (const std::bad_alloc&) {
        keysFailed = true;
        return;
    }
    const std::uint64_t scale = Scale();
    EachPosition(round, keysFailed,
                 [this, &text, bytes, scale](std::uint32_t b, std::uint32_t from, std::uint32_t to) {
                     const auto size = static_cast<std::size_t>(bytes);
                     std::uint8_t* keys = t.keys_[b][text.k].data();
                     for (std::uint32_t p = from; p < to; ++p) {
                         const std::uint32_t r = SortedAt(b, p);
                         // The low bytes of the number
                         std::uint64_t key = 0;
                         if (groups == 1) {
                             key = text.localId[r];
                         } else if (!text.many) {
                             key = text.toField[ShareOf(r, scale)][text.localId[r]];
                         } else if (const std::uint8_t g = text.groupOf[r]; g != kNoGroup) {
                             key = text.localId[r] + text.firstId[g];
                         }
                         // The records lie all over: the entries of a later position asked for early
                         if (p + kAhead < to) {
                             const std::uint32_t later = SortedAt(b, p + kAhead);
                             __builtin_prefetch(&text.localId[later]);
                             if (groups > 1) {
                                 __builtin_prefetch(&text.groupOf[later]);
                             }
                         }
                         std::memcpy(keys + std::size_t{p} * size, &key, size);
                     }
                 });
}

void LinkScoringTables::Setup::Free(TextField& text) {
    text.grouped = {};
    text.rest = {};
    text.toField = {};
}

void LinkScoringTables::Setup::QuickKeysLast() {
    if (!keysFailed) {
        for (const DigitField& d : digitFields) {
            t.keyKind_[d.k] = KeyKind::Digits;
            t.keyBytes_[d.k] = static_cast<int>(d.bytes);
        }
        return;
    }
    for (int k = 0; k < kMaxLinkFields; ++k) {
        t.keyKind_[k] = KeyKind::None; // the walk reads the records
        t.ids_[k].Reset(packed::kMaxWords);
        for (auto& field : t.keys_) {
            field[k].clear();
            field[k].shrink_to_fit();
        }
    }
}

} // namespace corvane
