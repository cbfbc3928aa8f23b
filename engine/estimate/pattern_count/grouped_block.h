#pragma once

#include "engine/estimate/pattern_count/block_ranks.h"
#include "engine/estimate/pattern_count/scratch.h"
#include "engine/estimate/pattern_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

// A file-1 block grouped for the streamed two-file count: made once for the many file-2 records of a batch
// that fall into it, and counted against each of them by classes of positions rather than position by
// position, with the counts CountAgainst would give.
//
// Part of the translation unit of link_counts.cpp, which alone includes it: the unnamed namespace keeps it
// internal, so that the compiler inlines it into the count of a batch.
namespace corvane::pattern_counting {
namespace {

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

} // namespace
} // namespace corvane::pattern_counting
