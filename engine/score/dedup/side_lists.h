#pragma once

#include "engine/parallel/worker_pool.h"
#include "engine/settings/engine_settings.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The pairs that the records keep through a blocking field other than the walk's, worked out before the walk
// (hand_out.h), and joined into one list by record. A record's group holds the pairs the walk would keep
// through that field with no pair of the record kept before; the walk then keeps those it has not kept yet,
// in their order.
//
// Part of the translation unit of dedup_scorer.cpp, which alone includes it: the unnamed namespace gives
// the scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::dedup_scoring {
namespace {

// The pairs each record keeps through the blocks of one blocking field other than the walk's, worked out a
// block at a time before the walk (the block's records gathered once, not read from all over the store for
// each walked record), as the walk would keep them with no pair of the record kept before.
struct SideList {
    // Left unset when made without values: the joined list's arrays are written whole by the threads that
    // join them.
    struct Kept {
        std::uint32_t partner;
        double score;
    };
    // A record's pairs: kept[first .. first + count - 1], in block order.
    struct Group {
        std::uint32_t record;
        std::uint32_t first;
        std::uint32_t count;
    };
    // A share's pairs, as WalkSide finds them: its groups in the order of their records' positions.
    std::vector<Kept> kept;
    std::vector<Group> groups;
    // The joined list's: the pairs of all shares, and the groups by record, first touched by the threads
    // that join them rather than zeroed on one thread first.
    std::unique_ptr<Kept[]> allKept;
    std::unique_ptr<Group[]> allGroups;
    std::vector<std::uint64_t> holds;  // bit r: record r has a group
    std::vector<std::uint32_t> before; // by word of holds: the groups of the records of the words before

    // Makes this the joined list of the pairs `shares` found, its groups in record order and their records
    // marked, for a store of n records; the threads of `pool` share the work. A record has a group in one
    // share at most (it lies in one block of the field), so that a group's place is the count of records
    // marked before its own.
    void Join(const std::vector<SideList>& shares, std::uint32_t n, WorkerPool* pool);
    // Of the joined list.
    const Group* Find(std::uint32_t record) const;

private:
    // The place of marked record r's group.
    std::size_t Place(std::uint32_t r) const {
        const std::uint64_t lower = (std::uint64_t{1} << (r % 64)) - 1;
        return before[r / 64] + static_cast<std::size_t>(std::popcount(holds[r / 64] & lower));
    }
};

void SideList::Join(const std::vector<SideList>& shares, std::uint32_t n, WorkerPool* pool) {
    std::vector<std::size_t> keptAt(shares.size() + 1, 0);
    for (std::size_t i = 0; i < shares.size(); ++i) {
        keptAt[i + 1] = keptAt[i] + shares[i].kept.size();
    }
    const std::size_t words = (std::size_t{n} + 63) / 64;
    holds.assign(words, 0);
    allKept = std::make_unique_for_overwrite<Kept[]>(keptAt.back());
    ForEachPart(pool, shares.size(), [&](std::size_t i) {
        const SideList& share = shares[i];
        if (!share.kept.empty()) {
            std::copy(share.kept.begin(), share.kept.end(), allKept.get() + keptAt[i]);
        }
        for (const Group& g : share.groups) {
            std::atomic_ref<std::uint64_t>(holds[g.record / 64])
                .fetch_or(std::uint64_t{1} << (g.record % 64), std::memory_order_relaxed);
        }
    });
    before.resize(words);
    std::uint32_t marked = 0;
    for (std::size_t w = 0; w < words; ++w) {
        before[w] = marked;
        marked += static_cast<std::uint32_t>(std::popcount(holds[w]));
    }
    allGroups = std::make_unique_for_overwrite<Group[]>(marked);
    ForEachPart(pool, shares.size(), [&](std::size_t i) {
        for (Group g : shares[i].groups) {
            g.first += static_cast<std::uint32_t>(keptAt[i]);
            allGroups[Place(g.record)] = g;
        }
    });
}

const SideList::Group* SideList::Find(std::uint32_t record) const {
    if (((holds[record / 64] >> (record % 64)) & 1u) == 0) {
        return nullptr; // most records keep no pair through the field
    }
    return &allGroups[Place(record)];
}

// The blocking fields other than the walk's whose pairs are worked out before the walk, by store field
// (null for the others).
using SideLists = std::array<const SideList*, kMaxFields>;

} // namespace
} // namespace corvane::dedup_scoring
