#include "engine/estimate/pattern_count/row_groups.h"

#include "engine/estimate/pattern_count/block_ranks.h"

#include <algorithm>
#include <utility>

namespace corvane::pattern_counting {

namespace {

// At most this many groups, and no more than a block's rows / kRowsPerGroup, so that the pairs of groups
// stay few beside the pairs of rows.
constexpr std::uint32_t kMaxGroups = 256;
constexpr std::uint32_t kRowsPerGroup = 8;

} // namespace

bool GroupRows(const std::uint32_t* ranks, std::uint32_t rows, int numFields, RowGroups& out) {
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

} // namespace corvane::pattern_counting
