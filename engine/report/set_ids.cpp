#include "engine/report/set_ids.h"

#include "engine/parallel/worker_pool.h"
#include "engine/report/sort_index_number.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace corvane {

namespace {

// Parent links with path halving. Halving only shortens paths below a root, so the roots, and with them the
// IDs, are the ones that plain parent-following gives.
class ParentLinks {
public:
    explicit ParentLinks(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }

    std::int32_t Root(std::int32_t p) {
        while (parent_[static_cast<std::size_t>(p)] != p) {
            auto& up = parent_[static_cast<std::size_t>(p)];
            up = parent_[static_cast<std::size_t>(up)];
            p = up;
        }
        return p;
    }
    void Link(std::int32_t child, std::int32_t root) { parent_[static_cast<std::size_t>(child)] = root; }

    // labelOf(root of p) for every p, on the threads of `pool`: the roots are followed without changing a
    // link, so the threads only read.
    template <typename LabelOf>
    std::vector<std::int32_t> Labels(WorkerPool& pool, const LabelOf& labelOf) const {
        const std::size_t n = parent_.size();
        std::vector<std::int32_t> ids(n);
        ForEachInShares(&pool, n, std::size_t{1} << 14, [&](std::size_t p) {
            auto root = static_cast<std::int32_t>(p);
            while (parent_[static_cast<std::size_t>(root)] != root) {
                root = parent_[static_cast<std::size_t>(root)];
            }
            ids[p] = labelOf(root);
        });
        return ids;
    }

private:
    std::vector<std::int32_t> parent_;
};

} // namespace

std::vector<std::int32_t> PairPositions(const PairList& pairs) {
    WorkerPool pool(ScoringThreadCount());
    return PairPositions(pairs, pool);
}

std::vector<std::int32_t> PairPositions(const PairList& pairs, WorkerPool& pool) {
    const auto n = static_cast<std::int32_t>(pairs.size());
    // copied in shares on the threads: the memory is mostly new, and its first touch costs more than the copy
    const std::unique_ptr<double[]> scores(new double[pairs.size()]);
    ForEachInShares(&pool, pairs.size(), std::size_t{1} << 15,
                    [&](std::size_t k) { scores[k] = pairs[k].score; });
    std::vector<std::int32_t> positions(pairs.size());
    std::iota(positions.begin(), positions.end(), 0);
    SortIndexByNumber(scores.get(), n, positions.data(), pool);
    return positions;
}

std::vector<std::int32_t> LinkageSetIds(const PairList& pairs, const std::vector<std::int32_t>& positions) {
    WorkerPool pool(ScoringThreadCount());
    return LinkageSetIds(pairs, positions, pool);
}

std::vector<std::int32_t> LinkageSetIds(const PairList& pairs, const std::vector<std::int32_t>& positions,
                                        WorkerPool& pool) {
    const std::size_t n = positions.size();
    ParentLinks links(n);
    std::vector<std::int32_t> keys(n);
    std::vector<std::int32_t> runs(n);
    // The scoring keeps the pairs in file-2 record order: when no two share a file-2 record, the pass by
    // file-2 record would find no two positions to merge.
    bool shared2 = false;
    for (std::size_t k = 1; k < pairs.size() && !shared2; ++k) {
        shared2 = pairs[k].file2Record <= pairs[k - 1].file2Record;
    }
    for (int pass = shared2 ? 0 : 1; pass < 2; ++pass) {
        // gathered from the pairs in report order, a share of the positions to each thread
        ForEachInShares(&pool, n, std::size_t{1} << 15, [&](std::size_t p) {
            const ScoredPair& pair = pairs[static_cast<std::size_t>(positions[p])];
            keys[p] = static_cast<std::int32_t>(pass == 0 ? pair.file2Record : pair.file1Record);
        });
        std::iota(runs.begin(), runs.end(), 0);
        SortIndexByNumber(keys.data(), static_cast<std::int32_t>(n), runs.data(), pool);
        std::size_t start = 0;
        while (start < n) {
            const std::int32_t first = runs[start];
            std::size_t next = start + 1;
            for (; next < n &&
                   keys[static_cast<std::size_t>(runs[next])] == keys[static_cast<std::size_t>(first)];
                 ++next) {
                const std::int32_t other = runs[next];
                const std::int32_t rootFirst = links.Root(first);
                const std::int32_t rootOther = links.Root(other);
                if (rootFirst != rootOther) {
                    if (first < other) {
                        links.Link(rootFirst, rootOther);
                    } else {
                        links.Link(rootOther, rootFirst);
                    }
                }
            }
            start = next;
        }
    }
    return links.Labels(pool, [](std::int32_t root) { return root; });
}

std::vector<std::int32_t> DedupSetIds(const PairList& pairs, const std::vector<std::int32_t>& positions) {
    // In the all-pairs rule, step i relabels with i's label every set holding a later position that shares a
    // record with i. For a record held at positions p1 < p2 < ... all of them join p1's set at step p1, so at
    // any later step they are already one set: only the step of each record's first position merges
    // anything. Within one step every merge keeps the stepping set's label, so their order does not matter.
    const std::size_t n = positions.size();
    std::uint32_t records = 0;
    for (const ScoredPair& pair : pairs) {
        records = std::max({records, pair.file2Record + 1, pair.file1Record + 1});
    }
    // Each record's first position, and a merge of that step with every later position holding the record,
    // found as the positions ascend.
    struct Merge {
        std::uint32_t step;
        std::uint32_t other;
    };
    std::vector<Merge> merges;
    std::vector<std::uint32_t> first(records, UINT32_MAX);
    constexpr std::size_t kAhead = 8; // the records a few positions on are asked into the cache
    for (std::size_t p = 0; p < n; ++p) {
        if (p + kAhead < n) {
            const ScoredPair& ahead = pairs[static_cast<std::size_t>(positions[p + kAhead])];
            __builtin_prefetch(&first[ahead.file2Record]);
            __builtin_prefetch(&first[ahead.file1Record]);
            if (p + 2 * kAhead < n) {
                __builtin_prefetch(&pairs[static_cast<std::size_t>(positions[p + 2 * kAhead])]);
            }
        }
        const ScoredPair& pair = pairs[static_cast<std::size_t>(positions[p])];
        for (const std::uint32_t record : {pair.file2Record, pair.file1Record}) {
            std::uint32_t& held = first[record];
            if (held == UINT32_MAX) {
                held = static_cast<std::uint32_t>(p);
            } else if (held != p) {
                merges.push_back({held, static_cast<std::uint32_t>(p)});
            }
        }
    }
    // The merges by step, counted out: step s's others are others[stepNext[s] .. stepNext[s + 1] - 1].
    std::vector<std::uint32_t> stepNext(n + 1, 0);
    for (const Merge& m : merges) {
        ++stepNext[m.step + 1];
    }
    for (std::size_t p = 0; p < n; ++p) {
        stepNext[p + 1] += stepNext[p];
    }
    std::vector<std::uint32_t> others(merges.size());
    {
        std::vector<std::uint32_t> fill(stepNext.begin(), stepNext.end() - 1);
        for (const Merge& m : merges) {
            others[fill[m.step]++] = m.other;
        }
    }

    ParentLinks links(n);
    std::vector<std::int32_t> label(n); // valid at roots
    std::vector<std::int32_t> size(n, 1);
    std::iota(label.begin(), label.end(), 0);
    for (std::size_t step = 0; step < n; ++step) {
        for (std::uint32_t m = stepNext[step]; m < stepNext[step + 1]; ++m) {
            const std::int32_t keep = links.Root(static_cast<std::int32_t>(step));
            const std::int32_t join = links.Root(static_cast<std::int32_t>(others[m]));
            if (keep == join) {
                continue;
            }
            const std::int32_t keptLabel = label[static_cast<std::size_t>(keep)];
            // Link the smaller set below the larger; the joined set takes the stepping set's label.
            auto& sizeKeep = size[static_cast<std::size_t>(keep)];
            auto& sizeJoin = size[static_cast<std::size_t>(join)];
            if (sizeKeep < sizeJoin) {
                links.Link(keep, join);
                sizeJoin += sizeKeep;
                label[static_cast<std::size_t>(join)] = keptLabel;
            } else {
                links.Link(join, keep);
                sizeKeep += sizeJoin;
            }
        }
    }
    WorkerPool pool(ScoringThreadCount());
    return links.Labels(pool, [&label](std::int32_t root) { return label[static_cast<std::size_t>(root)]; });
}

} // namespace corvane
