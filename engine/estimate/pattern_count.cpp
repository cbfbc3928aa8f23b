#include "engine/estimate/pattern_count.h"

#include "engine/compare/missing_values.h"
#include "engine/parallel/worker_pool.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>

namespace corvane {
namespace {

// The rank of a missing value, and that of a file-2 value no file-1 record of its block holds: neither equals
// the rank of any value of a block.
constexpr std::uint32_t kMissingRank = 0xFFFFFFFFu;
constexpr std::uint32_t kAbsentRank = 0xFFFFFFFEu;

// The missing test of a field of the given role and missing values, the first `n` of `missing` counted.
bool IsMissingIn(std::string_view value, bool birthDate, const std::string* missing, int n) {
    if (value.empty()) {
        return true;
    }
    if (birthDate) {
        return value.substr(0, 2) == std::string_view(missing[0]).substr(0, 2);
    }
    return std::find(missing, missing + n, value) != missing + n;
}

bool IsMissingInPattern(int k, std::string_view value, const std::string* missing, int numMissing) {
    return IsMissingIn(value, Settings().LinkField(k).role == kRoleBirthDate, missing,
                       std::clamp(numMissing, 0, kMaxMissing));
}

int BlockFirst(const BlockEntry& block) {
    return block.end - block.count;
}

// The threaded deduplication count shares out its work a window of blocks at a time: first each block's
// values are ranked, a block to a thread, then the pairs are counted in pieces of about piecePairs pairs, a
// piece to whichever thread is free (a block of no more than one piece by the thread that ranked it, at
// once); the streamed count shares out its batches in such pieces too. A window ends once it holds windowRows
// records (ranks of 4 bytes a linking field), so its memory stays small whatever the file.
constexpr std::size_t kWindowRows = std::size_t{1} << 16;
constexpr std::uint64_t kPiecePairs = std::uint64_t{1} << 20;
std::size_t windowRows = kWindowRows;
std::uint64_t piecePairs = kPiecePairs;

// A large block's pairs counted by groups of rows. Most fields of a block agree on few pairs (first names,
// dates); a few agree on many (a surname within its phonetic code, sex). Rows with the same ranks in the
// latter and the same missing values in the former give every partner of theirs one pattern, unless the
// two agree on one of the former: so the pairs are counted a group of partners at a time at the pattern of
// the two groups, and the few pairs that agree on a field of the former are taken out of their group's
// count and counted one by one.
struct RowGroups {
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t rows = 0;
    std::uint32_t groups = 0;
    std::vector<std::uint32_t> group;    // per row
    std::vector<std::uint32_t> patterns; // groups x groups: the pattern of a pair of rows of two groups
    std::vector<int> rare;               // the fields counted pair by pair where they agree
    std::vector<std::uint32_t> next;     // per rare field, per row: the next row of equal rank, or kNone
};

// What one thread reuses from block to block.
struct Scratch {
    std::vector<std::string_view> values; // a block's rows one after the other, a value per linking field
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys; // a column's key prefixes and rows
    std::vector<std::uint32_t> ranks;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> slots; // NumberBlock's: a value's prefix and row + 1
    std::vector<std::uint32_t> patterns;
    // For a dense table of few fields, four counters a pattern that take the rows in turn, so that a run of
    // one pattern does not wait on its own increments; `pending` pairs counted there and not yet in the
    // table.
    std::vector<std::uint32_t> lanes;
    std::uint64_t pending = 0;
    // A file-1 block grouped for many file-2 records (GroupedBlock).
    std::vector<std::pair<std::uint64_t, std::uint32_t>> classKeys;
    std::vector<std::uint32_t> classOf;       // per position of the block
    std::vector<std::uint32_t> classSize;     // per class
    std::vector<std::uint32_t> classRanks;    // per field, per class
    std::vector<std::uint32_t> classLeft;     // per class, of one file-2 record
    std::vector<std::uint32_t> listStarts;    // per listed field, per rank + 1
    std::vector<std::uint32_t> listPositions; // per listed field, the block's positions by rank
    std::vector<std::uint32_t> delta;         // per position, of one file-2 record
    std::vector<std::uint32_t> touched;
    RowGroups grouped;               // a deduplication block counted by groups on the calling thread
    std::vector<std::int64_t> later; // CountGroupedRows' counts
};

// The fields up to which the patterns are counted in lanes first (3^7 patterns take 35 KB of lanes).
constexpr int kLaneFields = 7;

// Adds the pairs counted in scratch.lanes into `table`.
void FlushLanes(PatternTable& table, Scratch& scratch) {
    if (scratch.pending == 0) {
        return;
    }
    const std::uint32_t* lanes = scratch.lanes.data();
    for (std::size_t pattern = 0; pattern * 4 < scratch.lanes.size(); ++pattern) {
        const std::int64_t count = std::int64_t{lanes[4 * pattern]} + lanes[4 * pattern + 1] +
                                   lanes[4 * pattern + 2] + lanes[4 * pattern + 3];
        if (count > 0) {
            table.Add(static_cast<std::uint32_t>(pattern), count);
        }
    }
    std::fill(scratch.lanes.begin(), scratch.lanes.end(), 0u);
    scratch.pending = 0;
}

// Appends to scratch.values the linking values of the `rows` records of `store` at field-0 sort positions
// from `first` on.
void GatherValues(const RecordStore& store, std::int32_t first, std::uint32_t rows, int numFields,
                  Scratch& scratch) {
    const auto nb = static_cast<std::uint32_t>(Settings().numBlockingOnlyFields);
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

// Replaces the values of scratch.values (`rows` rows) by numbers equal for equal bytes, so that the pairs of
// a block, whose count grows with its square, compare numbers rather than strings: ranks[k * stride + i] is
// the rank of row i's value k among the distinct values of column k that are not missing, or kMissingRank
// when isMissing(i, k, value). onDistinct(k, rank, row, prefix) is called for each distinct value of a
// column in ascending order, with a row holding it and its key prefix.
template <typename IsMissing, typename OnDistinct>
void RankBlock(std::uint32_t rows, int numFields, const IsMissing& isMissing, std::uint32_t* ranks,
               std::size_t stride, Scratch& scratch, const OnDistinct& onDistinct) {
    const auto width = static_cast<std::size_t>(numFields);
    const std::string_view* values = scratch.values.data();
    std::vector<std::pair<std::uint64_t, std::uint32_t>>& keys = scratch.keys;
    for (int k = 0; k < numFields; ++k) {
        std::uint32_t* column = ranks + static_cast<std::size_t>(k) * stride;
        const auto value = [&](std::uint32_t row) {
            return values[row * width + static_cast<std::size_t>(k)];
        };
        keys.clear();
        std::size_t longest = 0;
        for (std::uint32_t i = 0; i < rows; ++i) {
            if (isMissing(i, k, value(i))) {
                column[i] = kMissingRank;
            } else {
                keys.emplace_back(KeyPrefix(value(i)), i);
                longest = std::max(longest, value(i).size());
            }
        }
        // Key prefixes order as the values do; equal ones leave it to the bytes after them, and belong to
        // equal values when those end within them (values hold no NUL) or no value is longer than them.
        const bool prefixDecides = longest <= 8;
        const auto longEqual = [prefixDecides](std::uint64_t prefix) {
            return !prefixDecides && (prefix & 0xff) != 0;
        };
        std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first
                                      : longEqual(a.first) && value(a.second) < value(b.second);
        });
        std::uint32_t rank = 0;
        for (std::size_t x = 0; x < keys.size(); ++x) {
            if (x == 0 || keys[x].first != keys[x - 1].first ||
                (longEqual(keys[x].first) && value(keys[x].second) != value(keys[x - 1].second))) {
                rank = x == 0 ? 0 : rank + 1;
                onDistinct(k, rank, keys[x].second, keys[x].first);
            }
            column[keys[x].second] = rank;
        }
    }
}

const auto kNoDistinct = [](int, std::uint32_t, std::uint32_t, std::uint64_t) {};

// A hash of a value whose KeyPrefix is `prefix`: the bytes after the eighth count too, so that long values
// sharing their first 8 bytes spread.
std::uint64_t HashOfValue(std::uint64_t prefix, std::string_view value) {
    std::uint64_t h = (prefix ^ (value.size() * 0x9e3779b97f4a7c15ULL)) * 0xbf58476d1ce4e5b9ULL;
    for (std::size_t i = 8; i < value.size(); ++i) {
        h = (h ^ static_cast<unsigned char>(value[i])) * 0x100000001b3ULL;
    }
    h ^= h >> 31;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 29);
}

// RankBlock for counts that only ask which values are equal: numbers the values of each column in the order
// they first appear instead of that of the values, by a hash table rather than a sort. Equal bytes get equal
// numbers, below `rows`; missing values kMissingRank.
template <typename IsMissing>
void NumberBlock(std::uint32_t rows, int numFields, const IsMissing& isMissing, std::uint32_t* ranks,
                 std::size_t stride, Scratch& scratch) {
    const auto width = static_cast<std::size_t>(numFields);
    const std::string_view* values = scratch.values.data();
    std::size_t size = 16;
    while (size < 2 * std::size_t{rows}) {
        size *= 2;
    }
    const std::size_t mask = size - 1;
    std::vector<std::pair<std::uint64_t, std::uint32_t>>& slots = scratch.slots;
    for (int k = 0; k < numFields; ++k) {
        std::uint32_t* column = ranks + static_cast<std::size_t>(k) * stride;
        const auto value = [&](std::uint32_t row) {
            return values[row * width + static_cast<std::size_t>(k)];
        };
        slots.assign(size, {0, 0});
        std::uint32_t next = 0;
        for (std::uint32_t i = 0; i < rows; ++i) {
            const std::string_view v = value(i);
            if (isMissing(i, k, v)) {
                column[i] = kMissingRank;
                continue;
            }
            const std::uint64_t prefix = KeyPrefix(v);
            std::size_t at = HashOfValue(prefix, v) & mask;
            for (;;) {
                const auto [held, row] = slots[at];
                if (row == 0) {
                    slots[at] = {prefix, i + 1};
                    column[i] = next++;
                    break;
                }
                // equal prefixes are equal values when those end within them (values hold no NUL)
                if (held == prefix && ((prefix & 0xff) == 0 || value(row - 1) == v)) {
                    column[i] = column[row - 1];
                    break;
                }
                at = (at + 1) & mask;
            }
        }
    }
}

// Counts into `table` the patterns of `rows` ranked rows with one other record: columns[k] + offset holds the
// rows' ranks of linking field k, other[k] the record's. Missing on either side gives code 0; otherwise
// equal ranks agree. The column loops run over plain arrays and masks, so that the compiler does several rows
// at a time.
void CountAgainst(const std::uint32_t* const* columns, std::size_t offset, const std::uint32_t* other,
                  int numFields, std::uint32_t rows, PatternTable& table, Scratch& scratch) {
    scratch.patterns.assign(rows, 0);
    std::uint32_t* __restrict acc = scratch.patterns.data();
    for (int k = 0; k < numFields; ++k) {
        const std::uint32_t r = other[k];
        if (r == kMissingRank) {
            continue;
        }
        const std::uint32_t w = kPowersOf3[k];
        const std::uint32_t* __restrict column = columns[k] + offset;
        for (std::uint32_t i = 0; i < rows; ++i) {
            const std::uint32_t present = 0u - static_cast<std::uint32_t>(column[i] != kMissingRank);
            const std::uint32_t agree = 0u - static_cast<std::uint32_t>(column[i] == r);
            acc[i] += (present & w) + (agree & w);
        }
    }
    if (numFields > kLaneFields || !table.Dense()) {
        for (std::uint32_t i = 0; i < rows; ++i) {
            table.Add(acc[i]);
        }
        return;
    }
    if (scratch.lanes.empty()) {
        scratch.lanes.assign(4 * std::size_t{numFields == 0 ? 1 : kPowersOf3[numFields - 1] * 3}, 0u);
    }
    std::uint32_t* lanes = scratch.lanes.data();
    for (std::uint32_t i = 0; i < rows; ++i) {
        ++lanes[4 * acc[i] + (i & 3u)];
    }
    scratch.pending += rows;
    if (scratch.pending >= (std::uint64_t{1} << 31)) {
        FlushLanes(table, scratch);
    }
}

// A file-1 block made ready to be counted against many file-2 records. Its positions fall into classes: equal
// ranks in the grouped fields (those of few distinct values) and equal presence in the listed ones. Against a
// file-2 record every position of a class has the class's pattern, save in the listed fields where it agrees;
// those few positions are found through each listed field's positions of the record's rank.
struct GroupedBlock {
    int numFields = 0;
    std::uint32_t rows = 0;
    std::uint32_t classes = 0;
    bool listed[kMaxLinkFields] = {};
    std::uint32_t distinct[kMaxLinkFields] = {};
    std::size_t listStart[kMaxLinkFields] = {}; // into scratch.listStarts
    std::size_t listBase[kMaxLinkFields] = {};  // into scratch.listPositions
};

// Makes `g` and the scratch's class and list tables of a block of `rows` positions, columns[k] holding the
// ranks of linking field k (distinct[k] distinct values, ranks below it or kMissingRank).
void GroupBlock(const std::uint32_t* const* columns, const std::uint32_t* distinct, int numFields,
                std::uint32_t rows, GroupedBlock& g, Scratch& s) {
    g.numFields = numFields;
    g.rows = rows;
    int order[kMaxLinkFields];
    for (int k = 0; k < numFields; ++k) {
        order[k] = k;
        g.distinct[k] = distinct[k];
    }
    for (int x = 1; x < numFields; ++x) { // fewest distinct values first
        for (int y = x; y > 0 && distinct[order[y]] < distinct[order[y - 1]]; --y) {
            std::swap(order[y], order[y - 1]);
        }
    }
    // A field is grouped while the classes it may add cost less than the agreements its lists would hold.
    std::uint64_t radix = 1;
    for (int x = 0; x < numFields; ++x) {
        const int k = order[x];
        const std::uint64_t d = distinct[k];
        const bool grouped = radix * (d + 1) <= rows / std::max<std::uint64_t>(d, 1);
        g.listed[k] = !grouped;
        if (grouped) {
            radix *= d + 1;
        }
    }
    // The keys range below keyRange: a class per key found, numbered through a table of the keys when that
    // is small, else after sorting them.
    std::uint64_t keyRange = radix;
    for (int k = 0; k < numFields; ++k) {
        keyRange *= g.listed[k] ? 2 : 1;
    }
    const auto keyOf = [&](std::uint32_t i) {
        std::uint64_t key = 0;
        for (int k = 0; k < numFields; ++k) {
            const std::uint32_t rank = columns[k][i];
            if (g.listed[k]) {
                key = key * 2 + (rank != kMissingRank ? 1 : 0);
            } else {
                key = key * (std::uint64_t{distinct[k]} + 1) + (rank == kMissingRank ? distinct[k] : rank);
            }
        }
        return key;
    };
    s.classOf.resize(rows);
    s.classSize.clear();
    s.touched.clear(); // a position of each class, for now
    if (keyRange <= 4 * std::uint64_t{rows}) {
        constexpr std::uint32_t kNone = 0xFFFFFFFFu;
        s.classLeft.assign(static_cast<std::size_t>(keyRange), kNone); // the class of each key
        for (std::uint32_t i = 0; i < rows; ++i) {
            std::uint32_t& c = s.classLeft[static_cast<std::size_t>(keyOf(i))];
            if (c == kNone) {
                c = static_cast<std::uint32_t>(s.classSize.size());
                s.classSize.push_back(0);
                s.touched.push_back(i);
            }
            ++s.classSize[c];
            s.classOf[i] = c;
        }
    } else {
        s.classKeys.resize(rows);
        for (std::uint32_t i = 0; i < rows; ++i) {
            s.classKeys[i] = {keyOf(i), i};
        }
        std::sort(s.classKeys.begin(), s.classKeys.end());
        for (std::uint32_t x = 0; x < rows; ++x) {
            if (x == 0 || s.classKeys[x].first != s.classKeys[x - 1].first) {
                s.classSize.push_back(0);
                s.touched.push_back(s.classKeys[x].second);
            }
            ++s.classSize.back();
            s.classOf[s.classKeys[x].second] = static_cast<std::uint32_t>(s.classSize.size() - 1);
        }
    }
    g.classes = static_cast<std::uint32_t>(s.classSize.size());
    s.classRanks.resize(static_cast<std::size_t>(numFields) * g.classes);
    for (int k = 0; k < numFields; ++k) {
        std::uint32_t* column = &s.classRanks[static_cast<std::size_t>(k) * g.classes];
        for (std::uint32_t c = 0; c < g.classes; ++c) {
            const std::uint32_t rank = columns[k][s.touched[c]];
            column[c] = g.listed[k] && rank != kMissingRank ? 0 : rank;
        }
    }
    s.touched.clear();
    // Each listed field's positions by rank (a counting sort), those of rank r at listStarts[r] ..
    // listStarts[r + 1] - 1.
    s.listStarts.clear();
    std::size_t lists = 0;
    for (int k = 0; k < numFields; ++k) {
        if (!g.listed[k]) {
            continue;
        }
        const std::size_t start = s.listStarts.size();
        g.listStart[k] = start;
        g.listBase[k] = lists * rows;
        ++lists;
        s.listStarts.resize(start + distinct[k] + 1, 0);
        std::uint32_t* starts = &s.listStarts[start];
        for (std::uint32_t i = 0; i < rows; ++i) {
            if (columns[k][i] != kMissingRank) {
                ++starts[columns[k][i] + 1];
            }
        }
        for (std::uint32_t r = 0; r < distinct[k]; ++r) {
            starts[r + 1] += starts[r];
        }
    }
    s.listPositions.resize(lists * rows);
    for (int k = 0; k < numFields; ++k) {
        if (!g.listed[k]) {
            continue;
        }
        const std::uint32_t* starts = &s.listStarts[g.listStart[k]];
        std::uint32_t* positions = &s.listPositions[g.listBase[k]];
        s.classLeft.assign(starts, starts + distinct[k]); // the next place of each rank
        for (std::uint32_t i = 0; i < rows; ++i) {
            if (columns[k][i] != kMissingRank) {
                positions[s.classLeft[columns[k][i]]++] = i;
            }
        }
    }
    s.delta.assign(rows, 0);
}

// Counts into `table` the patterns of a grouped block's positions with a file-2 record of ranks other[k].
void CountGrouped(const GroupedBlock& g, const std::uint32_t* other, PatternTable& table, Scratch& s) {
    const std::uint32_t classes = g.classes;
    s.patterns.assign(classes, 0);
    std::uint32_t* __restrict acc = s.patterns.data();
    for (int k = 0; k < g.numFields; ++k) {
        std::uint32_t r = other[k];
        if (r == kMissingRank) {
            continue;
        }
        if (g.listed[k]) {
            r = kAbsentRank; // disagrees with every present class; the agreements are added below
        }
        const std::uint32_t w = kPowersOf3[k];
        const std::uint32_t* __restrict column = &s.classRanks[static_cast<std::size_t>(k) * classes];
        for (std::uint32_t c = 0; c < classes; ++c) {
            const std::uint32_t present = 0u - static_cast<std::uint32_t>(column[c] != kMissingRank);
            const std::uint32_t agree = 0u - static_cast<std::uint32_t>(column[c] == r);
            acc[c] += (present & w) + (agree & w);
        }
    }
    for (int k = 0; k < g.numFields; ++k) {
        const std::uint32_t r = other[k];
        if (!g.listed[k] || r >= g.distinct[k]) {
            continue;
        }
        const std::uint32_t w = kPowersOf3[k];
        const std::uint32_t* starts = &s.listStarts[g.listStart[k]];
        const std::uint32_t* positions = &s.listPositions[g.listBase[k]];
        for (std::uint32_t x = starts[r]; x < starts[r + 1]; ++x) {
            const std::uint32_t i = positions[x];
            if (s.delta[i] == 0) {
                s.touched.push_back(i);
            }
            s.delta[i] += w;
        }
    }
    s.classLeft.assign(s.classSize.begin(), s.classSize.end());
    for (const std::uint32_t i : s.touched) {
        const std::uint32_t c = s.classOf[i];
        --s.classLeft[c];
        table.Add(acc[c] + s.delta[i]);
        s.delta[i] = 0;
    }
    s.touched.clear();
    for (std::uint32_t c = 0; c < classes; ++c) {
        if (s.classLeft[c] > 0) {
            table.Add(acc[c], s.classLeft[c]);
        }
    }
}

// Counts the pairs of rows from .. to - 1 of a ranked block of `rows` rows (column k at ranks + k * rows)
// with each later row.
void CountDedupRows(const std::uint32_t* ranks, std::uint32_t rows, int numFields, std::uint32_t from,
                    std::uint32_t to, PatternTable& table, Scratch& scratch) {
    const std::uint32_t* columns[kMaxLinkFields];
    std::uint32_t other[kMaxLinkFields];
    for (int k = 0; k < numFields; ++k) {
        columns[k] = ranks + static_cast<std::size_t>(k) * rows;
    }
    for (std::uint32_t row = from; row < to; ++row) {
        for (int k = 0; k < numFields; ++k) {
            other[k] = columns[k][row];
        }
        CountAgainst(columns, row + 1, other, numFields, rows - row - 1, table, scratch);
    }
}

// At most this many groups, and no more than a block's rows / kRowsPerGroup, so that the pairs of groups
// stay few beside the pairs of rows.
constexpr std::uint32_t kMaxGroups = 256;
constexpr std::uint32_t kRowsPerGroup = 8;

// Plans the grouped count of a ranked block of `rows` rows (column k at ranks + k * rows), or returns false
// when its fields do not group well.
bool GroupBlock(const std::uint32_t* ranks, std::uint32_t rows, int numFields, RowGroups& out) {
    const std::uint64_t pairs = std::uint64_t{rows} * (rows - 1) / 2;
    if (rows < 2 * kRowsPerGroup) {
        return false;
    }
    const auto column = [&](int k) { return ranks + static_cast<std::size_t>(k) * rows; };
    std::vector<std::uint32_t> seen(rows);
    std::vector<int> common;
    out.rare.clear();
    std::uint64_t rarePairs = 0;
    for (int k = 0; k < numFields; ++k) {
        std::fill(seen.begin(), seen.end(), 0u);
        std::uint64_t agreeing = 0;
        for (std::uint32_t i = 0; i < rows; ++i) {
            const std::uint32_t r = column(k)[i];
            if (r != kMissingRank) {
                agreeing += seen[r]++; // ranks of a block are below its rows
            }
        }
        if (agreeing * 16 > pairs) {
            common.push_back(k);
        } else {
            out.rare.push_back(k);
            rarePairs += agreeing;
        }
    }
    if (rarePairs * 4 > pairs) {
        return false;
    }
    const std::uint32_t limit = std::min(kMaxGroups, rows / kRowsPerGroup);
    // Each row's key: the common fields' ranks and the rare fields' presence, numbered in order of first
    // appearance.
    out.rows = rows;
    out.group.assign(rows, 0);
    std::vector<std::uint32_t> rep(1, 0); // a row of each group
    // The groups are numbered in the order their first rows come: the counts ask only which rows share one.
    std::size_t size = 16;
    while (size < 2 * std::size_t{rows}) {
        size *= 2;
    }
    const std::size_t mask = size - 1;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> slots; // a key and its group + 1
    const auto renumber = [&](const auto& key) {
        slots.assign(size, {0, 0});
        rep.clear();
        for (std::uint32_t i = 0; i < rows; ++i) {
            const std::uint64_t k = key(i);
            std::size_t at = static_cast<std::size_t>((k * 0x9e3779b97f4a7c15ULL) >> 20) & mask;
            while (slots[at].second != 0 && slots[at].first != k) {
                at = (at + 1) & mask;
            }
            if (slots[at].second == 0) {
                if (rep.size() >= limit) {
                    return false;
                }
                rep.push_back(i);
                slots[at] = {k, static_cast<std::uint32_t>(rep.size())};
            }
            out.group[i] = slots[at].second - 1;
        }
        out.groups = static_cast<std::uint32_t>(rep.size());
        return true;
    };
    for (const int k : common) {
        const std::uint32_t* c = column(k);
        // ranks below rows, missing as rows
        if (!renumber([&](std::uint32_t i) {
                return std::uint64_t{out.group[i]} * (std::uint64_t{rows} + 1) +
                       (c[i] == kMissingRank ? rows : c[i]);
            })) {
            return false;
        }
    }
    for (const int k : out.rare) {
        const std::uint32_t* c = column(k);
        if (!renumber([&](std::uint32_t i) {
                return std::uint64_t{out.group[i]} * 2 + (c[i] == kMissingRank ? 1u : 0u);
            })) {
            return false;
        }
    }
    if (common.empty() && out.rare.empty()) {
        return false;
    }
    const std::uint32_t G = out.groups;
    out.patterns.assign(std::size_t{G} * G, 0);
    for (std::uint32_t g = 0; g < G; ++g) {
        for (std::uint32_t h = 0; h < G; ++h) {
            std::uint32_t pattern = 0;
            for (int k = 0; k < numFields; ++k) {
                const std::uint32_t a = column(k)[rep[g]];
                const std::uint32_t b = column(k)[rep[h]];
                if (a == kMissingRank || b == kMissingRank) {
                    continue;
                }
                // a rare field's agreement is added pair by pair
                const bool agree = a == b && std::find(common.begin(), common.end(), k) != common.end();
                pattern += kPowersOf3[k] * (agree ? 2u : 1u);
            }
            out.patterns[std::size_t{g} * G + h] = pattern;
        }
    }
    out.next.assign(out.rare.size() * rows, RowGroups::kNone);
    for (std::size_t x = 0; x < out.rare.size(); ++x) {
        const std::uint32_t* c = column(out.rare[x]);
        std::uint32_t* next = &out.next[x * rows];
        std::fill(seen.begin(), seen.end(), RowGroups::kNone); // the last row seen of each rank
        for (std::uint32_t i = rows; i-- > 0;) {
            if (c[i] != kMissingRank) {
                next[i] = seen[c[i]];
                seen[c[i]] = i;
            }
        }
    }
    return true;
}

// Counts the pairs of rows from .. to - 1 of a grouped block with each later row, as CountDedupRows does.
void CountGroupedRows(const RowGroups& plan, const std::uint32_t* ranks, std::uint32_t from, std::uint32_t to,
                      PatternTable& table, std::vector<std::int64_t>& later) {
    const std::uint32_t G = plan.groups;
    const std::uint32_t rows = plan.rows;
    const std::size_t numRare = plan.rare.size();
    const auto column = [&](int k) { return ranks + static_cast<std::size_t>(k) * rows; };
    // later[h]: the rows of group h after the current row, less those counted one by one for it
    later.assign(2 * std::size_t{G}, 0);
    std::int64_t* count = later.data();
    std::int64_t* taken = later.data() + G;
    for (std::uint32_t j = to; j < rows; ++j) {
        ++count[plan.group[j]];
    }
    for (std::uint32_t i = to; i-- > from;) {
        const std::uint32_t g = plan.group[i];
        const std::uint32_t* row = &plan.patterns[std::size_t{g} * G];
        for (std::size_t x = 0; x < numRare; ++x) {
            for (std::uint32_t j = plan.next[x * rows + i]; j != RowGroups::kNone;
                 j = plan.next[x * rows + j]) {
                bool earlier = false; // counted under an earlier rare field
                std::uint32_t pattern = row[plan.group[j]];
                for (std::size_t y = 0; y < numRare; ++y) {
                    const std::uint32_t* d = column(plan.rare[y]);
                    if (d[i] == d[j] && d[i] != kMissingRank) {
                        earlier = earlier || y < x;
                        pattern += kPowersOf3[plan.rare[y]];
                    }
                }
                if (!earlier) {
                    table.Add(pattern);
                    ++taken[plan.group[j]];
                }
            }
        }
        for (std::uint32_t h = 0; h < G; ++h) {
            const std::int64_t n = count[h] - taken[h];
            if (n > 0) {
                table.Add(row[h], n);
            }
            taken[h] = 0;
        }
        ++count[g];
    }
}

// Whether a block of `rows` rows is large enough to rank a field at a time.
bool LargeBlock(std::uint32_t rows) {
    return std::uint64_t{rows} * (rows - 1) / 2 >= 8 * piecePairs; // about 4,100 rows
}

// Whether a block of `rows` rows is worth counting by groups.
bool GroupedSize(std::uint32_t rows) {
    return rows >= 2 && std::uint64_t{rows} * (rows - 1) / 2 >= piecePairs / 32; // about 260 rows
}

// A block of a window.
struct WindowBlock {
    std::size_t first;  // its first row in the window
    std::uint32_t rows; // records
    std::int32_t block; // of field 0
};

// Rows from .. to - 1 of window block `block`, with the pairs each makes (`pairs` in all).
struct Piece {
    std::uint32_t block;
    std::uint32_t from;
    std::uint32_t to;
    std::uint64_t pairs = 0;
};

// Whether the pairs of a block of `rows` rows make a single piece: such a block is counted by the thread that
// ranks it, as soon as it is ranked, with no round of its own.
bool OnePiece(std::uint32_t rows) {
    return std::uint64_t{rows} * (rows - 1) / 2 < piecePairs;
}

// A window block to rank: all its linking fields (field -1), or one.
struct RankItem {
    std::size_t block;
    int field;
};

// Calls job(part, item) for every item 0 .. count - 1, each on whichever thread of `pool` is free.
template <typename Job> void ShareOut(WorkerPool& pool, std::size_t count, const Job& job) {
    std::atomic<std::size_t> next{0};
    pool.Run([&](unsigned part) {
        try {
            for (std::size_t item = next++; item < count; item = next++) {
                job(part, item);
            }
        } catch (...) {
            next = count; // the others stop after their current item
            throw;
        }
    });
}

} // namespace

// The pool of a threaded count, each thread's own table of counts and scratch, and the window they share.
class PatternCountThreads {
public:
    PatternCountThreads(unsigned threads, int numFields) : pool_(threads), scratch_(pool_.size()) {
        for (unsigned part = 0; part < pool_.size(); ++part) {
            tables_.push_back(std::make_unique<PatternTable>(numFields));
        }
    }

    WorkerPool& Pool() { return pool_; }
    Scratch& ScratchOf(unsigned part) { return scratch_[part]; }
    PatternTable& TableOf(unsigned part) { return *tables_[part]; }
    std::vector<WindowBlock>& Window() { return window_; }

    // Ranks and counts the pairs of the window's blocks (each row with each later row of its block) into the
    // threads' tables. gather(scratch, block, k) puts the block's values into scratch.values: of every
    // linking field when k is -1, else of linking field k alone.
    template <typename Gather> void CountWindow(int numFields, const Gather& gather) {
        for (int k = 0; k < numFields; ++k) {
            missing_[k] = MissingValueTest(k, MissingValueTest::Side::File1);
        }
        const auto width = static_cast<std::size_t>(numFields);
        const std::size_t rows = window_.back().first + window_.back().rows;
        ranks_.Reserve(rows * width);
        // The largest blocks first, and the largest of them a field at a time, so that no thread is left
        // ranking one block while the others wait.
        rankItems_.clear();
        for (std::size_t b = 0; b < window_.size(); ++b) {
            const WindowBlock& w = window_[b];
            if (w.rows < 2) {
                continue;
            }
            if (!LargeBlock(w.rows)) {
                rankItems_.push_back({b, -1});
            } else {
                for (int k = 0; k < numFields; ++k) {
                    rankItems_.push_back({b, k});
                }
            }
        }
        std::stable_sort(rankItems_.begin(), rankItems_.end(), [this](const RankItem& x, const RankItem& y) {
            return window_[x.block].rows > window_[y.block].rows;
        });
        // The blocks worth grouping are grouped by the thread that ranks their last column, while the others
        // still rank, so that no thread waits for the groups of a large block.
        groupedBlocks_.clear();
        planOf_.assign(window_.size(), -1);
        if (tables_[0]->Dense()) {
            for (std::size_t b = 0; b < window_.size(); ++b) {
                if (GroupedSize(window_[b].rows)) {
                    planOf_[b] = static_cast<int>(groupedBlocks_.size());
                    groupedBlocks_.push_back(b);
                }
            }
        }
        if (plans_.size() < groupedBlocks_.size()) {
            plans_.resize(groupedBlocks_.size());
        }
        columnsLeft_ = std::make_unique<std::atomic<int>[]>(window_.size());
        for (std::size_t b = 0; b < window_.size(); ++b) {
            columnsLeft_[b] = LargeBlock(window_[b].rows) ? numFields : 1;
        }
        ShareOut(pool_, rankItems_.size(), [&](unsigned part, std::size_t item) {
            const RankItem& rank = rankItems_[item];
            const WindowBlock& w = window_[rank.block];
            Scratch& mine = scratch_[part];
            mine.values.clear();
            gather(mine, w, rank.field);
            if (rank.field < 0) {
                const auto isMissing = [this](std::uint32_t, int k, std::string_view v) {
                    return missing_[k](v);
                };
                NumberBlock(w.rows, numFields, isMissing, &ranks_[w.first * width], w.rows, mine);
            } else {
                const int k = rank.field;
                const auto isMissing = [this, k](std::uint32_t, int, std::string_view v) {
                    return missing_[k](v);
                };
                NumberBlock(w.rows, 1, isMissing,
                            &ranks_[w.first * width + static_cast<std::size_t>(k) * w.rows], w.rows, mine);
            }
            if (columnsLeft_[rank.block].fetch_sub(1) != 1) {
                return;
            }
            const int plan = planOf_[rank.block];
            if (plan >= 0) {
                RowGroups& grouped = plans_[static_cast<std::size_t>(plan)];
                if (!GroupBlock(&ranks_[w.first * width], w.rows, numFields, grouped)) {
                    grouped.groups = 0; // counted row by row
                }
            }
            if (OnePiece(w.rows)) {
                CountPiece({static_cast<std::uint32_t>(rank.block), 0, w.rows}, width, part);
            }
        });
        pieces_.clear();
        for (std::size_t b = 0; b < window_.size(); ++b) {
            const WindowBlock& w = window_[b];
            if (OnePiece(w.rows)) {
                continue; // counted by the thread that ranked it
            }
            std::uint32_t from = 0;
            std::uint64_t pairs = 0;
            for (std::uint32_t row = 0; row < w.rows; ++row) {
                pairs += w.rows - 1 - row;
                if (pairs >= piecePairs || (row + 1 == w.rows && pairs > 0)) {
                    pieces_.push_back({static_cast<std::uint32_t>(b), from, row + 1, pairs});
                    from = row + 1;
                    pairs = 0;
                }
            }
        }
        // The largest pieces first, so that the last ones to end are small.
        std::stable_sort(pieces_.begin(), pieces_.end(),
                         [](const Piece& x, const Piece& y) { return x.pairs > y.pairs; });
        if (!pieces_.empty()) {
            ShareOut(pool_, pieces_.size(),
                     [&](unsigned part, std::size_t x) { CountPiece(pieces_[x], width, part); });
        }
        FlushAll();
    }

    // Counts the pairs of `piece`, a ranked (and, when worth it, grouped) window block's rows, into the
    // table of thread `part`.
    void CountPiece(const Piece& piece, std::size_t width, unsigned part) {
        const WindowBlock& w = window_[piece.block];
        const int plan = planOf_[piece.block];
        if (plan >= 0 && plans_[static_cast<std::size_t>(plan)].groups > 0) {
            CountGroupedRows(plans_[static_cast<std::size_t>(plan)], &ranks_[w.first * width], piece.from,
                             piece.to, *tables_[part], scratch_[part].later);
        } else {
            CountDedupRows(&ranks_[w.first * width], w.rows, static_cast<int>(width), piece.from, piece.to,
                           *tables_[part], scratch_[part]);
        }
    }

    // Adds what each thread counted in its lanes into its table.
    void FlushAll() {
        for (std::size_t part = 0; part < tables_.size(); ++part) {
            FlushLanes(*tables_[part], scratch_[part]);
        }
    }

    // Adds the threads' counts into `table` in part order and clears them. `table` is unchanged when this
    // throws.
    void MergeInto(PatternTable& table) {
        for (std::size_t part = 1; part < tables_.size(); ++part) {
            tables_[0]->Merge(*tables_[part]);
        }
        table.Merge(*tables_[0]);
        Clear();
    }

    void Clear() {
        for (const auto& t : tables_) {
            t->Clear();
        }
    }

private:
    WorkerPool pool_;
    std::vector<Scratch> scratch_;
    std::vector<std::unique_ptr<PatternTable>> tables_;
    std::vector<WindowBlock> window_;
    // Per block of the window, a column of ranks per linking field; fresh pages, first touched by the
    // threads that rank, every rank written before it is read.
    PageArray<std::uint32_t> ranks_;
    std::vector<Piece> pieces_;
    std::vector<RankItem> rankItems_;
    std::vector<std::size_t> groupedBlocks_; // window blocks to group, the largest first
    std::vector<int> planOf_;                // per window block, its plan in plans_, or -1
    std::vector<RowGroups> plans_;
    std::unique_ptr<std::atomic<int>[]> columnsLeft_; // per window block, rank items not yet done
    MissingValueTest missing_[kMaxLinkFields];        // IsMissingValue1 of each linking field
};

namespace {

// The threads of a count, or none when there is one thread or no memory for the threads' tables.
std::unique_ptr<PatternCountThreads> MakeCountThreads(int numFields) {
    const unsigned threads = ScoringThreadCount();
    if (threads == 1) {
        return nullptr;
    }
    try {
        return std::make_unique<PatternCountThreads>(threads, numFields);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Blocks from .. to - 1 of field 0 of `store` counted on the calling thread, KepEvent1 before each.
void CountDedupBlocks(const RecordStore& store, std::int32_t from, std::int32_t to, PatternTable& table,
                      const Sink& sink, Scratch& scratch) {
    const int L = table.NumFields();
    const std::int32_t blocks = store.BlockCount(0);
    MissingValueTest missing[kMaxLinkFields];
    for (int k = 0; k < L; ++k) {
        missing[k] = MissingValueTest(k, MissingValueTest::Side::File1);
    }
    const auto isMissing = [&missing](std::uint32_t, int k, std::string_view v) { return missing[k](v); };
    for (std::int32_t b = from; b < to; ++b) {
        sink.Event1(b + 1, blocks);
        const BlockEntry block = store.Field(0).blocks[b];
        const auto n = static_cast<std::uint32_t>(block.count);
        if (n < 2) {
            continue;
        }
        scratch.values.clear();
        GatherValues(store, BlockFirst(block), n, L, scratch);
        scratch.ranks.resize(std::size_t{n} * static_cast<std::size_t>(L));
        NumberBlock(n, L, isMissing, scratch.ranks.data(), n, scratch);
        if (table.Dense() && GroupedSize(n) && GroupBlock(scratch.ranks.data(), n, L, scratch.grouped)) {
            CountGroupedRows(scratch.grouped, scratch.ranks.data(), 0, n, table, scratch.later);
        } else {
            CountDedupRows(scratch.ranks.data(), n, L, 0, n, table, scratch);
        }
    }
    FlushLanes(table, scratch);
}

} // namespace

bool IsMissingInPattern1(int k, std::string_view value) {
    const MatchFieldParams& p = Settings().matchParams[k];
    return IsMissingInPattern(k, value, p.missing, p.numMissing);
}

bool IsMissingInPattern2(int k, std::string_view value) {
    const MatchFieldParams& p = Settings().matchParams[k];
    return IsMissingInPattern(k, value, p.missing0, p.numMissing0);
}

void SetPatternCountSizesForTesting(std::size_t rows, std::uint64_t pairs) {
    windowRows = rows == 0 ? kWindowRows : rows;
    piecePairs = pairs == 0 ? kPiecePairs : pairs;
}

void CountPatternsDedup(const RecordStore& store, PatternTable& table, const Sink& sink) {
    const int L = table.NumFields();
    const std::int32_t blocks = store.BlockCount(0);
    Scratch scratch;
    const std::unique_ptr<PatternCountThreads> threads = MakeCountThreads(L);
    if (!threads || blocks == 0) {
        CountDedupBlocks(store, 0, blocks, table, sink, scratch);
        Log().Line("computing EM done.");
        return;
    }
    // The progress events of a window follow its count. Should the threads run out of memory, the window is
    // counted again on this thread, which sends its events and fails where a count on one thread would.
    PatternCountThreads& counting = *threads;
    std::vector<WindowBlock>& window = counting.Window();
    const auto gather = [&](Scratch& mine, const WindowBlock& w, int k) {
        const std::int32_t first = BlockFirst(store.Field(0).blocks[w.block]);
        if (k < 0) {
            GatherValues(store, first, w.rows, L, mine);
            return;
        }
        const auto f = static_cast<std::uint32_t>(Settings().numBlockingOnlyFields + k);
        mine.values.resize(w.rows);
        for (std::uint32_t i = 0; i < w.rows; ++i) {
            mine.values[i] = store.FieldValue(
                static_cast<std::uint32_t>(store.SortedRecord(0, first + static_cast<std::int32_t>(i))), f);
        }
    };
    for (std::int32_t from = 0; from < blocks;) {
        window.clear();
        std::size_t rows = 0;
        std::int32_t to = from;
        while (to < blocks && rows < windowRows) {
            const auto n = static_cast<std::uint32_t>(store.Field(0).blocks[to].count);
            window.push_back({rows, n, to});
            rows += n;
            ++to;
        }
        bool counted = true;
        try {
            counting.CountWindow(L, gather);
            counting.MergeInto(table);
        } catch (const std::bad_alloc&) {
            counted = false;
        }
        if (counted) {
            for (std::int32_t b = from; b < to; ++b) {
                sink.Event1(b + 1, blocks);
            }
        } else {
            counting.Clear();
            CountDedupBlocks(store, from, to, table, sink, scratch);
        }
        from = to;
    }
    Log().Line("computing EM done.");
}

void CountPatternsLink(const RecordStore& store1, const RecordStore& store2, PatternTable& table,
                       const Sink& sink) {
    const int L = table.NumFields();
    const std::int32_t blocks = store1.BlockCount(0);
    const BlockList& blocks2 = store2.Field(0).blocks;
    Scratch scratch;
    const std::uint32_t* columns[kMaxLinkFields];
    std::uint32_t other[kMaxLinkFields];
    for (std::int32_t b = 0; b < blocks; ++b) {
        sink.Event3(b + 1, blocks);
        const BlockEntry block1 = store1.Field(0).blocks[b];
        const std::int32_t match = FindBlock(block1.key, blocks2, 0, blocks2.size() - 1);
        if (match < 0) {
            continue;
        }
        const BlockEntry block2 = blocks2[match];
        // The block's file-1 records, then its file-2 records, ranked together.
        const auto n1 = static_cast<std::uint32_t>(block1.count);
        const auto n = n1 + static_cast<std::uint32_t>(block2.count);
        scratch.values.clear();
        GatherValues(store1, BlockFirst(block1), n1, L, scratch);
        GatherValues(store2, BlockFirst(block2), n - n1, L, scratch);
        const auto isMissing = [&](std::uint32_t i, int k, std::string_view v) {
            return i < n1 ? IsMissingInPattern1(k, v) : IsMissingInPattern2(k, v);
        };
        scratch.ranks.resize(std::size_t{n} * static_cast<std::size_t>(L));
        RankBlock(n, L, isMissing, scratch.ranks.data(), n, scratch, kNoDistinct);
        for (int k = 0; k < L; ++k) {
            columns[k] = scratch.ranks.data() + static_cast<std::size_t>(k) * n;
        }
        for (std::uint32_t j = n1; j < n; ++j) {
            for (int k = 0; k < L; ++k) {
                other[k] = columns[k][j];
            }
            CountAgainst(columns, 0, other, L, n1, table, scratch);
        }
    }
    FlushLanes(table, scratch);
}

namespace {

// A batch holds at most this many file-2 records before it is counted.
constexpr std::size_t kBatchRecords = std::size_t{1} << 18;

// Sorted key prefixes up to this many are searched by counting those below a prefix.
constexpr std::size_t kScanPrefixes = 32;

// A block of file 1 is grouped (GroupBlock) when a batch holds at least kGroupRecords records of it and it
// holds at least kGroupRows records.
constexpr std::size_t kGroupRecords = 8;
constexpr std::uint32_t kGroupRows = 64;
// A piece holds at least this share of piecePairs records of a grouped block, where the batch has as many.
constexpr std::uint64_t kGroupPieceShare = 4096;
// A batch's count is split into about this many pieces a thread, each of no fewer pairs than this share of
// piecePairs and no more than piecePairs.
constexpr std::uint64_t kPiecesPerThread = 16;
constexpr std::uint64_t kLeastPieceShare = 64;

// What tells apart values of 8 bytes or more that share their key prefix, short of comparing them: the size
// (up to 255), and the ninth byte.
std::uint16_t Tag(std::string_view value) {
    const auto size = static_cast<std::uint16_t>(std::min<std::size_t>(value.size(), 255));
    const auto ninth =
        static_cast<std::uint16_t>(value.size() > 8 ? static_cast<unsigned char>(value[8]) : 0);
    return static_cast<std::uint16_t>(size | ninth << 8);
}

// The block word of a prepared record without a file-1 block.
constexpr std::uint32_t kNoBlock = 0xFFFFFFFFu;

} // namespace

// Prepared records one after another, numFields + 1 words each (LinkPatternCounter::PrepareWords).
struct PreparedRecords {
    PageArray<std::uint32_t> words;
    std::size_t size = 0;
};

LinkPatternCounter::PreparedBatch::PreparedBatch() = default;
LinkPatternCounter::PreparedBatch::~PreparedBatch() = default;

bool LinkPatternCounter::MissingTest::Test(std::string_view value) const {
    return IsMissingIn(value, birthDate, values, count);
}

LinkPatternCounter::LinkPatternCounter(const RecordStore& store1, PatternTable& table)
    : LinkPatternCounter(store1, table.NumFields()) {
    CountInto(table);
}

LinkPatternCounter::LinkPatternCounter(const RecordStore& store1, int numFields)
    : store1_(store1), numFields_(numFields), positions_(store1.NumRecords()),
      threads_(MakeCountThreads(numFields_)) {
    for (int k = 0; k < numFields_; ++k) {
        // as IsMissingInPattern2
        const MatchFieldParams& p = Settings().matchParams[k];
        missing2_[k] = {Settings().LinkField(k).role == kRoleBirthDate, p.missing0,
                        std::clamp(p.numMissing0, 0, kMaxMissing)};
    }
    const BlockList& blocks = store1_.Field(0).blocks;
    const auto numBlocks = static_cast<std::size_t>(blocks.size());
    if (numBlocks == 0) {
        return;
    }
    const auto width = static_cast<std::size_t>(numFields_);
    blockEnds_.resize(numBlocks);
    for (std::int32_t b = 0; b < blocks.size(); ++b) {
        blockEnds_[static_cast<std::size_t>(b)] = blocks[b].end;
    }
    // Left unset here: the ranking, on the pool's threads, writes every rank and each entry it reads later,
    // so the pages are first touched there rather than zeroed on this thread.
    // In buffers of huge pages where the system has them: fewer pages to fault in.
    ranks_.Reserve(width * positions_);
    distinct_.assign(width * numBlocks, 0);
    prefixes_.Reserve(width * positions_);
    holders_.Reserve(width * positions_);
    tags_.Reserve(width * positions_);
    const auto isMissing = [](std::uint32_t, int k, std::string_view v) { return IsMissingInPattern1(k, v); };
    const auto rankBlock = [&](Scratch& scratch, std::size_t b) {
        const std::int32_t first = First(b);
        const auto n = static_cast<std::uint32_t>(blockEnds_[b] - first);
        scratch.values.clear();
        GatherValues(store1_, first, n, numFields_, scratch);
        const auto onDistinct = [&](int k, std::uint32_t rank, std::uint32_t row, std::uint64_t prefix) {
            const std::size_t at =
                static_cast<std::size_t>(k) * positions_ + static_cast<std::size_t>(first) + rank;
            prefixes_[at] = prefix;
            tags_[at] = Tag(scratch.values[std::size_t{row} * width + static_cast<std::size_t>(k)]);
            holders_[at] = store1_.SortedRecord(0, first + static_cast<std::int32_t>(row));
            distinct_[static_cast<std::size_t>(k) * numBlocks + b] = rank + 1;
        };
        RankBlock(n, numFields_, isMissing, &ranks_[static_cast<std::size_t>(first)], positions_, scratch,
                  onDistinct);
    };
    if (threads_) {
        // The largest blocks first, so that no thread is left with a large one when the others are done.
        // Each block writes only its own entries: the order they are ranked in changes nothing.
        std::vector<std::uint32_t> bySize(numBlocks);
        std::iota(bySize.begin(), bySize.end(), 0u);
        std::stable_sort(bySize.begin(), bySize.end(), [&](std::uint32_t a, std::uint32_t b) {
            return blockEnds_[a] - First(a) > blockEnds_[b] - First(b);
        });
        ShareOut(threads_->Pool(), numBlocks,
                 [&](unsigned part, std::size_t x) { rankBlock(threads_->ScratchOf(part), bySize[x]); });
    } else {
        Scratch scratch;
        for (std::size_t b = 0; b < numBlocks; ++b) {
            rankBlock(scratch, b);
        }
    }
}

LinkPatternCounter::~LinkPatternCounter() = default;

std::int32_t LinkPatternCounter::First(std::size_t b) const {
    return b == 0 ? 0 : blockEnds_[b - 1];
}

void LinkPatternCounter::Add(const RecordStore& store2, std::uint32_t record) {
    std::uint32_t words[kMaxLinkFields + 1];
    PrepareWords(store2, record, words);
    if (words[0] == kNoBlock) {
        return;
    }
    kept_.insert(kept_.end(), words, words + 1 + numFields_);
    if (kept_.size() >= kBatchRecords * static_cast<std::size_t>(numFields_ + 1)) {
        Finish();
    }
}

void LinkPatternCounter::Ready(PreparedBatch& batch, std::size_t records) {
    if (!batch.records_) {
        if (spare_.empty()) {
            batch.records_ = std::make_unique<PreparedRecords>();
        } else {
            batch.records_ = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    batch.records_->words.Reserve(records * static_cast<std::size_t>(numFields_ + 1));
    batch.records_->size = records;
}

void LinkPatternCounter::PrepareAt(const RecordStore& store2, std::uint32_t record, PreparedBatch& batch,
                                   std::size_t i) const {
    PrepareWords(store2, record, &batch.records_->words[i * static_cast<std::size_t>(numFields_ + 1)]);
}

void LinkPatternCounter::Add(PreparedBatch& batch) {
    if (!batch.records_ || batch.records_->size == 0) {
        return;
    }
    taken_.push_back(std::move(batch.records_));
    if (Pending() >= kBatchRecords) {
        Finish();
    }
}

std::size_t LinkPatternCounter::Pending() const {
    std::size_t records = kept_.size() / static_cast<std::size_t>(numFields_ + 1);
    for (const auto& taken : taken_) {
        records += taken->size;
    }
    return records;
}

void LinkPatternCounter::PrepareWords(const RecordStore& store2, std::uint32_t record,
                                      std::uint32_t* words) const {
    const BlockList& blocks1 = store1_.Field(0).blocks;
    const std::int32_t block = FindBlock(store2.FieldValue(record, 0), blocks1, 0, blocks1.size() - 1);
    if (block < 0) {
        words[0] = kNoBlock;
        return;
    }
    words[0] = static_cast<std::uint32_t>(block);
    std::uint32_t* ranks = words + 1;
    const auto b = static_cast<std::size_t>(block);
    const auto first = static_cast<std::size_t>(First(b));
    const auto nb = static_cast<std::uint32_t>(Settings().numBlockingOnlyFields);
    // The distinct values of the block in ascending order, found by their key prefixes: a value shorter than
    // 8 bytes is all in its prefix, a longer one is compared with the values sharing it. First, for every
    // field, the first prefix at or above the value's: halving every field's range a step a round, without
    // branches on what is read, so that the fields' reads from memory overlap, down to a few cache lines,
    // then counting those below it in one pass that the processor reads ahead.
    std::string_view values[kMaxLinkFields];
    std::uint64_t keys[kMaxLinkFields];
    const std::uint64_t* found[kMaxLinkFields]; // nullptr: missing
    const std::uint64_t* ends[kMaxLinkFields];
    std::size_t lens[kMaxLinkFields];
    int searched[kMaxLinkFields];
    int numSearched = 0;
    for (int k = 0; k < numFields_; ++k) {
        values[k] = store2.FieldValue(record, nb + static_cast<std::uint32_t>(k));
        if (missing2_[k].Test(values[k])) {
            found[k] = nullptr;
            continue;
        }
        const std::uint64_t* prefixes = &prefixes_[static_cast<std::size_t>(k) * positions_ + first];
        lens[k] = distinct_[static_cast<std::size_t>(k) * blockEnds_.size() + b];
        keys[k] = KeyPrefix(values[k]);
        found[k] = prefixes; // the first at or above the prefix is in found[k] .. found[k] + lens[k]
        ends[k] = prefixes + lens[k];
        searched[numSearched++] = k;
    }
    for (bool halved = true; halved;) {
        halved = false;
        for (int x = 0; x < numSearched; ++x) {
            const int k = searched[x];
            if (lens[k] > kScanPrefixes) {
                const std::size_t half = lens[k] / 2;
                found[k] = found[k][half] < keys[k] ? found[k] + half : found[k];
                lens[k] -= half;
                halved = true;
            }
        }
    }
    for (int x = 0; x < numSearched; ++x) {
        const int k = searched[x];
        std::size_t below = 0;
        for (std::size_t i = 0; i < lens[k]; ++i) {
            below += found[k][i] < keys[k] ? 1 : 0;
        }
        found[k] += below;
    }
    for (int k = 0; k < numFields_; ++k) {
        if (found[k] == nullptr) {
            ranks[k] = kMissingRank;
            continue;
        }
        const std::string_view value = values[k];
        const std::size_t base = static_cast<std::size_t>(k) * positions_ + first;
        const std::uint64_t* prefixes = &prefixes_[base];
        const std::uint16_t tag = Tag(value);
        ranks[k] = kAbsentRank;
        for (const std::uint64_t* at = found[k]; at != ends[k] && *at == keys[k]; ++at) {
            const auto rank = static_cast<std::uint32_t>(at - prefixes);
            // Of 8 or 9 bytes, equal prefixes and tags make equal values.
            if (value.size() < 8 ||
                (tags_[base + rank] == tag &&
                 (value.size() <= 9 || store1_.FieldValue(static_cast<std::uint32_t>(holders_[base + rank]),
                                                          nb + static_cast<std::uint32_t>(k)) == value))) {
                ranks[k] = rank;
                break;
            }
        }
    }
}

void LinkPatternCounter::Finish() {
    if (kept_.empty() && taken_.empty()) {
        return;
    }
    const auto stride = static_cast<std::size_t>(numFields_ + 1);
    // The records taken: those of kept_, then those of the batches, which hold records of no block too.
    struct Span {
        const std::uint32_t* words;
        std::size_t size;
    };
    std::vector<Span> spans;
    if (!kept_.empty()) {
        spans.push_back({kept_.data(), kept_.size() / stride});
    }
    for (const auto& taken : taken_) {
        spans.push_back({&taken->words[0], taken->size});
    }
    // The kept records in block order (a counting sort), so that the records of a block follow each other
    // and read its ranks from the cache rather than from memory. Each span is counted and placed by one
    // thread, the records of a block in span order.
    const std::size_t numBlocks = blockEnds_.size();
    starts_.assign(spans.size() * numBlocks, 0); // per span, per block
    const auto forEachSpan = [&](const auto& job) {
        if (threads_ && spans.size() > 1) {
            ShareOut(threads_->Pool(), spans.size(), [&](unsigned, std::size_t x) { job(x); });
        } else {
            for (std::size_t x = 0; x < spans.size(); ++x) {
                job(x);
            }
        }
    };
    forEachSpan([&](std::size_t x) {
        std::uint32_t* counts = &starts_[x * numBlocks];
        const std::uint32_t* words = spans[x].words;
        for (std::size_t r = 0; r < spans[x].size; ++r, words += stride) {
            if (words[0] != kNoBlock) {
                ++counts[words[0]];
            }
        }
    });
    blockCounts_.assign(numBlocks, 0);
    std::uint32_t records32 = 0;
    for (std::size_t b = 0; b < numBlocks; ++b) {
        const std::uint32_t before = records32;
        for (std::size_t x = 0; x < spans.size(); ++x) {
            const std::uint32_t n = starts_[x * numBlocks + b];
            starts_[x * numBlocks + b] = records32;
            records32 += n;
        }
        blockCounts_[b] = records32 - before;
    }
    const std::size_t records = records32;
    order_.resize(records);
    forEachSpan([&](std::size_t x) {
        std::uint32_t* next = &starts_[x * numBlocks];
        const std::uint32_t* words = spans[x].words;
        for (std::size_t r = 0; r < spans[x].size; ++r, words += stride) {
            if (words[0] != kNoBlock) {
                order_[next[words[0]]++] = words;
            }
        }
    });
    // Kept records order_[from] .. order_[to - 1], each with the file-1 records of its block; a block with
    // many of them is grouped once for them all.
    const auto count = [&](std::size_t from, std::size_t to, PatternTable& table, Scratch& scratch) {
        const std::uint32_t* columns[kMaxLinkFields];
        std::uint32_t distinct[kMaxLinkFields];
        for (std::size_t x = from; x < to;) {
            const std::uint32_t b = order_[x][0];
            std::size_t end = x + 1;
            while (end < to && order_[end][0] == b) {
                ++end;
            }
            const std::size_t first = static_cast<std::size_t>(First(b));
            for (int k = 0; k < numFields_; ++k) {
                columns[k] = &ranks_[static_cast<std::size_t>(k) * positions_ + first];
                distinct[k] = distinct_[static_cast<std::size_t>(k) * numBlocks + b];
            }
            const auto n = static_cast<std::uint32_t>(static_cast<std::size_t>(blockEnds_[b]) - first);
            if (end - x >= kGroupRecords && n >= kGroupRows) {
                GroupedBlock grouped;
                GroupBlock(columns, distinct, numFields_, n, grouped, scratch);
                for (; x < end; ++x) {
                    CountGrouped(grouped, order_[x] + 1, table, scratch);
                }
            } else {
                for (; x < end; ++x) {
                    CountAgainst(columns, 0, order_[x] + 1, numFields_, n, table, scratch);
                }
            }
        }
    };
    if (!threads_) {
        Scratch scratch;
        count(0, records, *table_, scratch);
        FlushLanes(*table_, scratch);
    } else {
        // Pieces of about piecePairs pairs, the records of a block in order.
        std::vector<std::pair<std::size_t, std::size_t>> pieces;
        std::size_t from = 0;
        std::size_t x = 0;
        std::uint64_t pairs = 0;
        // A small batch in pieces of fewer pairs, so that every thread takes several and none is left
        // counting a large one alone. The counts are whole numbers: how they are split changes no total.
        std::uint64_t total = 0;
        for (std::size_t b = 0; b < numBlocks; ++b) {
            total += std::uint64_t{blockCounts_[b]} * static_cast<std::uint64_t>(blockEnds_[b] - First(b));
        }
        const std::uint64_t target =
            std::clamp<std::uint64_t>(total / (kPiecesPerThread * threads_->Pool().size()),
                                      std::max<std::uint64_t>(piecePairs / kLeastPieceShare, 1), piecePairs);
        for (std::size_t b = 0; b < numBlocks; ++b) {
            const auto size = static_cast<std::uint64_t>(blockEnds_[b] - First(b));
            for (std::size_t left = blockCounts_[b]; left > 0;) {
                // the block's records up to the end of this piece
                std::uint64_t wanted = size == 0 ? left : (target - pairs + size - 1) / size;
                if (size >= kGroupRows) {
                    // A grouped block's records cost far less than their pairs, its grouping more: fewer,
                    // larger pieces of it.
                    wanted = std::max<std::uint64_t>(wanted, piecePairs / kGroupPieceShare);
                }
                const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, wanted));
                x += take;
                left -= take;
                pairs += take * size;
                if (pairs >= target || x == records) {
                    pieces.emplace_back(from, x);
                    from = x;
                    pairs = 0;
                }
            }
        }
        ShareOut(threads_->Pool(), pieces.size(), [&](unsigned part, std::size_t p) {
            count(pieces[p].first, pieces[p].second, threads_->TableOf(part), threads_->ScratchOf(part));
        });
        threads_->FlushAll();
        threads_->MergeInto(*table_);
    }
    kept_.clear();
    for (auto& taken : taken_) {
        spare_.push_back(std::move(taken));
    }
    taken_.clear();
}

} // namespace corvane
