#pragma once

#include "engine/compare/packed_text.h"
#include "engine/compare/quick_keys.h"
#include "engine/score/link/quick_score.h"
#include "engine/score/link/record_scorer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// The walk over a block with the table of outcomes: a few dozen candidates at a time, each field, in the
// table's order, compared for the candidates whose states found so far leave their outcome open, from the
// field's compact keys in the block's order where the tables hold them (numbers of folded values, digit
// codes), else from the records. A candidate leaves the walk only when its states prove its quick score
// below the low cutoff: the table's outcome for them is 0 (field_states.h), or it hangs on the swapped-name
// test alone and the names' keys show that test failing. The candidates left are scored in block order, as
// the walk without the table scores them.
//
// Part of the translation unit of link_scorer.cpp, which alone includes it: the unnamed namespace gives the
// scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::link_scoring {
namespace {

template <typename T> T Load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <ScorerKind Kind> inline void LinkScorer<Kind>::PrepareStep(int k, QuickStep& step) const {
    const QuickField& q = quick_[k];
    // Set member by member: the step is prepared for every scored record.
    step.kind = QuickStep::Other;
    step.k = k;
    step.shift = static_cast<std::uint32_t>(2 * k);
    step.lengthAt = static_cast<std::uint32_t>(nb_ + k);
    step.offset = q.offset;
    step.keyKind = tables_->QuickKeyKind(k);
    step.keyBytes = static_cast<std::uint8_t>(tables_->QuickKeyBytes(k));
    if (step.keyKind == LinkScoringTables::KeyKind::Ids) {
        step.id = 0; // looked up when first needed
    } else if (step.keyKind == LinkScoringTables::KeyKind::Digits) {
        step.digits = quick::DigitProbe(x_[k], step.keyBytes == 4 ? 8 : 16);
    }
    bool fast =
        !wideLengths_ && q.missingPacked && (q.kind == QuickKind::Equal || q.kind == QuickKind::Count);
    fast = fast && q.numMissing <= QuickStep::kMissing;
    for (int i = 0; i < QuickStep::kMissing; ++i) {
        step.missing[i] = 0;
        step.missingSize[i] = ~0u;
    }
    for (int i = 0; i < q.numMissing && fast; ++i) {
        fast = q.missing[i].size <= 8;
        step.missing[i] = q.missing[i].w[0];
        step.missingSize[i] = static_cast<std::uint32_t>(q.missing[i].size);
    }
    if (!fast) {
        return; // QuickStateFast compares it
    }
    step.kind = q.kind == QuickKind::Equal ? QuickStep::Equal : QuickStep::Count;
    step.hasMissing = q.numMissing > 0;
    step.fold = step.kind == QuickStep::Equal ? ~std::uint64_t{0} : 0;
    step.words = static_cast<std::uint8_t>(q.x.words);
    step.size = static_cast<std::uint32_t>(q.x.size);
    for (int j = 0; j < packed::kMaxWords; ++j) {
        step.x[j] = q.x.w[j];
        step.keep[j] = packed::PrefixMask(q.x.size, j);
    }
}

// The state of a step's field in the record at `record`: as QuickStateOf finds it.
template <ScorerKind Kind>
inline std::uint32_t LinkScorer<Kind>::StepState(const QuickStep& step, const char* record) const {
    if (step.kind == QuickStep::Other) {
        return QuickStateFast(step.k, record);
    }
    const std::uint32_t n = static_cast<unsigned char>(record[step.lengthAt]);
    const char* v = record + step.offset;
    const std::uint64_t first = packed::Word(v);
    bool missing = n == 0;
    if (step.hasMissing) {
        const std::uint64_t head = first & packed::kKeep[n > 8 ? 8 : n];
        missing = missing || (n == step.missingSize[0] && head == step.missing[0]) ||
                  (n == step.missingSize[1] && head == step.missing[1]);
    }
    // The first word settles most values: Equal compares it folded, Count counts its mismatching bytes up
    // to the end of the shorter value (packed::SameAsFolded and packed::Mismatches).
    const std::uint32_t shared = std::min(step.size, n);
    const std::uint64_t y = (packed::FoldWord(first) & step.fold) | (first & ~step.fold);
    const std::uint64_t differ = (y ^ step.x[0]) & packed::kKeep[shared < 8 ? shared : 8];
    const int count = static_cast<int>(step.size - shared) + packed::NonzeroBytes(differ);
    bool agrees = step.kind == QuickStep::Equal ? n == step.size && differ == 0 : count < 3;
    if (agrees && step.words > 1) {
        agrees = RestAgrees(step, v, shared, count);
    }
    return missing ? std::uint32_t{kFieldMissing} : kFieldDisagrees - (agrees ? 1u : 0u);
}

// StepState's test of the words after the first, when the first agreed.
template <ScorerKind Kind>
inline bool LinkScorer<Kind>::RestAgrees(const QuickStep& step, const char* v, std::uint32_t shared,
                                         int count) {
    if (step.kind == QuickStep::Equal) {
        std::uint64_t differ = 0;
        for (int j = 1; j < step.words; ++j) {
            differ |= (packed::FoldWord(packed::Word(v + 8 * j)) & step.keep[j]) ^ step.x[j];
        }
        return differ == 0;
    }
    for (int j = 1; j < step.words && count < 3; ++j) {
        count += packed::NonzeroBytes((packed::Word(v + 8 * j) ^ step.x[j]) & packed::PrefixMask(shared, j));
    }
    return count < 3;
}

// Walks sort positions start .. end - 1 of field f with the table of outcomes, a few dozen records at a
// time: each field in the table's order is compared for the records whose states found so far leave an
// outcome open, from the field's keys when the tables hold them, else from the records; the records left
// are scored in order.
template <ScorerKind Kind>
inline void LinkScorer<Kind>::WalkBlock(std::uint32_t f, std::int32_t start, std::int32_t end) {
    clustered_ = store1_.ClusteredRecords(f);
    swapKeys_ = false;
    if (swapKeysOwn_ && tables_->QuickKeyKind(last_) == LinkScoringTables::KeyKind::Ids &&
        tables_->QuickKeyKind(first_) == LinkScoringTables::KeyKind::Ids) {
        lastKeys_ = tables_->QuickKeys(f, last_);
        firstKeys_ = tables_->QuickKeys(f, first_);
        lastKeyBytes_ = tables_->QuickKeyBytes(last_);
        firstKeyBytes_ = tables_->QuickKeyBytes(first_);
        swapKeys_ = lastKeys_ && firstKeys_;
        lastIds_ = &tables_->FoldedValues(last_);
        firstIds_ = &tables_->FoldedValues(first_);
    }
    for (int i = 0; i < numQuickOrder_; ++i) {
        steps_[i].keys = tables_->QuickKeys(f, steps_[i].k);
    }
    numNameOrders_ = 0;
    for (const int k : {last_, first_}) {
        if (k >= 0 && tables_->InBlockOrder(f, k) != nullptr) {
            nameOrders_[numNameOrders_++] = k;
        }
    }
    // Three chunks in flight, so that what a chunk's records are read for has been asked for while
    // the next chunks were filtered: chunk c is filtered (and the names' values of its records left
    // asked for) while chunk c - 1 is tested by those values (and its records left asked for) and
    // chunk c - 2 is scored. The chunks are scored in order; filtering depends on no score.
    Chunk chunks[3];
    int c = 0;
    AskKeys(start, end);
    AskKeys(start + kChunk, end);
    for (std::int64_t base = start; base < end + std::int64_t{2 * kChunk};
         base += kChunk, c = c == 2 ? 0 : c + 1) {
        if (base < end) {
            if (base + 2 * kChunk < end) {
                AskKeys(static_cast<std::int32_t>(base + 2 * kChunk), end);
            }
            FilterChunk(static_cast<std::int32_t>(base),
                        static_cast<int>(std::min<std::int64_t>(kChunk, end - base)), chunks[c]);
        }
        const std::int64_t tested = base - kChunk;
        if (tested >= start && tested < end) {
            TestChunk(chunks[c == 0 ? 2 : c - 1]);
        }
        const std::int64_t scored = base - 2 * kChunk;
        if (scored >= start && scored < end) {
            ScoreChunk(f, chunks[c == 2 ? 0 : c + 1]);
        }
    }
}

// Asks for the keys of the chunk from sort position base (below end) of every field compared by its
// keys: each walk starts on keys that no walk read lately.
template <ScorerKind Kind> inline void LinkScorer<Kind>::AskKeys(std::int32_t base, std::int32_t end) const {
    if (base >= end) {
        return;
    }
    const auto n = static_cast<std::size_t>(std::min<std::int32_t>(kChunk, end - base));
    for (int i = 0; i < numQuickOrder_; ++i) {
        const QuickStep& step = steps_[i];
        if (step.keys) {
            const std::uint8_t* from = step.keys + static_cast<std::size_t>(base) * step.keyBytes;
            const std::size_t bytes = n * step.keyBytes;
            for (std::size_t line = 0; line < bytes; line += 64) {
                __builtin_prefetch(from + line);
            }
            __builtin_prefetch(from + bytes - 1);
        }
    }
}

// Compares the fields of the `count` records from sort position base, keeping those whose outcome
// stays open.
template <ScorerKind Kind>
inline void LinkScorer<Kind>::FilterChunk(std::int32_t base, int count, Chunk& chunk) {
    std::uint8_t* live = chunk.live;
    std::uint32_t* patterns = chunk.patterns;
    chunk.base = base;
    if (numQuickOrder_ == 0) {
        for (int j = 0; j < count; ++j) {
            live[j] = static_cast<std::uint8_t>(j);
            patterns[j] = quickStart_;
        }
        chunk.count = count;
        return;
    }
    // The first field for every record. While a step rules out many records the next is compared only
    // for those left; when most are left, the remaining fields are compared for every record, in loops
    // without a list of records, and the outcome looked up once, on the whole pattern (which is 0
    // exactly when one of the patterns on the way there is).
    const int n = count;
    for (int j = 0; j < n; ++j) {
        patterns[j] = quickStart_;
    }
    AddStates(steps_[0], base, n, patterns);
    int open = 0;
    for (int j = 0; j < n; ++j) {
        open += outcomes_[patterns[j]] != 0 ? 1 : 0;
    }
    int i = 1;
    if (4 * open < 3 * n) {
        count = 0;
        for (int j = 0; j < n; ++j) {
            live[count] = static_cast<std::uint8_t>(j);
            patterns[count] = patterns[j];
            count += outcomes_[patterns[j]] != 0 ? 1 : 0;
        }
        int before = n; // the records the last step compared
        for (; i < numQuickOrder_ && count > 0 && 4 * count < 3 * before; ++i) {
            before = count;
            count = Filter<Pass::Keep>(steps_[i], base, live, patterns, count);
        }
        if (i < numQuickOrder_ && count > 0) {
            for (; i < numQuickOrder_; ++i) {
                Filter<Pass::Add>(steps_[i], base, live, patterns, count);
            }
            int kept = 0;
            for (int j = 0; j < count; ++j) {
                live[kept] = live[j];
                patterns[kept] = patterns[j];
                kept += outcomes_[patterns[j]] != 0 ? 1 : 0;
            }
            count = kept;
        }
    } else {
        for (; i < numQuickOrder_; ++i) {
            AddStates(steps_[i], base, n, patterns);
        }
        count = 0;
        for (int j = 0; j < n; ++j) {
            live[count] = static_cast<std::uint8_t>(j);
            patterns[count] = patterns[j];
            count += outcomes_[patterns[j]] != 0 ? 1 : 0;
        }
    }
    chunk.count = count;
    if (swapKeys_) {
        AskNames(chunk);
    }
}

// Drops the records of the chunk that the swapped-name test rules out by their names' keys, then asks
// for the records left.
template <ScorerKind Kind> inline void LinkScorer<Kind>::TestChunk(Chunk& chunk) const {
    if (swapKeys_) {
        KeepReachingByKeys(chunk);
    }
    if (!clustered_) {
        return;
    }
    const std::size_t size = store1_.RecordSize();
    for (int j = 0; j < chunk.count; ++j) {
        const std::int32_t p = chunk.base + chunk.live[j];
        const char* record = clustered_ + static_cast<std::size_t>(p) * size;
        for (std::size_t line = 0; line < size; line += 64) {
            __builtin_prefetch(record + line);
        }
        __builtin_prefetch(record + size - 1);
        // and the name weights that the bound of the full score reads
        for (int i = 0; i < numNameOrders_; ++i) {
            tables_->PrefetchNameWeight(blockField_, nameOrders_[i], p);
        }
    }
}

// Scores the records left in the chunk, in order.
template <ScorerKind Kind> inline void LinkScorer<Kind>::ScoreChunk(std::uint32_t f, const Chunk& chunk) {
    for (int j = 0; j < chunk.count; ++j) {
        const std::int32_t p = chunk.base + chunk.live[j];
        const char* record = RecordAt(p);
        position_ = p;
        pattern_ = chunk.patterns[j];
        if (PatternReaches(record)) {
            QuickScoreOfPattern(record); // the values, states and weights the full score starts from
            Score([&] { return static_cast<std::uint32_t>(store1_.SortedRecord(f, p)); });
        }
    }
}

// Reads the numbers of the names' values of the records whose outcome the swapped-name test alone
// decides (Best, neither name agreeing), and asks for the values, so that the waits overlap.
template <ScorerKind Kind> inline void LinkScorer<Kind>::AskNames(Chunk& chunk) const {
    for (int j = 0; j < chunk.count; ++j) {
        const std::uint8_t outcome = outcomes_[chunk.patterns[j]];
        const std::int32_t p = chunk.base + chunk.live[j];
        const bool test = outcome == 1 || outcome == 2;
        chunk.ids[j][0] = test ? KeyAt(lastKeys_, lastKeyBytes_, p) : 0;
        chunk.ids[j][1] = test ? KeyAt(firstKeys_, firstKeyBytes_, p) : 0;
        if (chunk.ids[j][0] != 0 && chunk.ids[j][1] != 0) {
            lastIds_->Prefetch(chunk.ids[j][0]);
            firstIds_->Prefetch(chunk.ids[j][1]);
        }
    }
}

// Keeps, in order, the records of the chunk that may reach the quick floor: drops those whose names'
// folded values prove that the swapped-name test fails. Folding the file-1 name changes no comparison
// with an own name that holds no byte 0x21 to 0x3a or 0x81 to 0x9a (swapKeys_ is set only then): such a
// byte is the only one that is 32 apart from a letter of one case and not of the other.
template <ScorerKind Kind> inline void LinkScorer<Kind>::KeepReachingByKeys(Chunk& chunk) const {
    int kept = 0;
    for (int j = 0; j < chunk.count; ++j) {
        chunk.live[kept] = chunk.live[j];
        chunk.patterns[kept] = chunk.patterns[j];
        const std::uint32_t lastId = chunk.ids[j][0];
        const std::uint32_t firstId = chunk.ids[j][1];
        // Missing, unread or not decided by the test: PatternReaches reads the record
        bool reaches = true;
        if (lastId != 0 && firstId != 0) {
            const std::uint64_t* yLast = lastIds_->Words(lastId);
            const std::uint64_t* yFirst = firstIds_->Words(firstId);
            const bool swapped = MismatchesNoCase(ownLast_, yFirst, firstIds_->SizeOf(yFirst)) < 3 &&
                                 MismatchesNoCase(ownFirst_, yLast, lastIds_->SizeOf(yLast)) < 3;
            reaches = ((outcomes_[chunk.patterns[j]] >> (swapped ? 1 : 0)) & 1) != 0;
        }
        kept += reaches ? 1 : 0;
    }
    chunk.count = kept;
}

// packed::MismatchesNoCase of words read in place.
template <ScorerKind Kind>
inline int LinkScorer<Kind>::MismatchesNoCase(const packed::PackedValue& x, const std::uint64_t* y,
                                              std::size_t ySize) {
    const std::size_t shared = std::min(x.size, ySize);
    int count = 0;
    for (int j = 0; j < x.words; ++j) {
        count += packed::HighBits(packed::CaseMismatchBytes(x.w[j], y[j]) & packed::PrefixMask(shared, j));
    }
    return count;
}

template <ScorerKind Kind>
inline std::uint32_t LinkScorer<Kind>::KeyAt(const std::uint8_t* keys, int bytes, std::int32_t p) {
    const std::uint8_t* at = keys + static_cast<std::size_t>(p) * static_cast<std::size_t>(bytes);
    return bytes == 1 ? *at : bytes == 2 ? Load<std::uint16_t>(at) : Load<std::uint32_t>(at);
}

// Whether an own name holds a byte that the folding of the other name's letters could make 32 apart
// from it or no longer so.
template <ScorerKind Kind> inline bool LinkScorer<Kind>::FoldSensitive(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 0x21 && u <= 0x3a) || (u >= 0x81 && u <= 0x9a);
    });
}

// The record at sort position p of the field walked.
template <ScorerKind Kind> inline const char* LinkScorer<Kind>::RecordAt(std::int32_t p) const {
    if (clustered_) {
        return clustered_ + static_cast<std::size_t>(p) * store1_.RecordSize();
    }
    return store1_.RecordData(static_cast<std::uint32_t>(store1_.SortedRecord(blockField_, p)));
}

// Adds one step's field states of the n records from sort position base to their patterns.
template <ScorerKind Kind>
inline void LinkScorer<Kind>::AddStates(QuickStep& step, std::int32_t base, int n,
                                        std::uint32_t* patterns) const {
    using Keys = LinkScoringTables::KeyKind;
    if (step.keys && step.keyKind == Keys::Ids) {
        PrepareId(step);
        const std::uint8_t* keys = step.keys + static_cast<std::size_t>(base) * step.keyBytes;
        switch (step.keyBytes) {
        case 1:
            AddIdStates<std::uint8_t>(step, keys, n, patterns);
            return;
        case 2:
            AddIdStates<std::uint16_t>(step, keys, n, patterns);
            return;
        default:
            AddIdStates<std::uint32_t>(step, keys, n, patterns);
            return;
        }
    }
    if (step.keys && step.keyKind == Keys::Digits) {
        if (step.keyBytes == 4) {
            AddDigitStates<std::uint32_t>(step, base, n, patterns);
        } else {
            AddDigitStates<std::uint64_t>(step, base, n, patterns);
        }
        return;
    }
    for (int j = 0; j < n; ++j) {
        patterns[j] -= (kFieldOpen - StepState(step, RecordAt(base + j))) << step.shift;
    }
}

// The scored value's number, looked up when first needed; a value longer than any key's cannot be one
// of them.
template <ScorerKind Kind> inline void LinkScorer<Kind>::PrepareId(QuickStep& step) const {
    if (step.id == 0) {
        const QuickField& q = quick_[step.k];
        step.id = q.kind == QuickKind::Equal ? tables_->FoldedId(step.k, q.x) : 0;
        step.id = step.id == 0 ? ~std::uint32_t{0} : step.id;
    }
}

// Loops of few operations a record, which the compiler may carry out for several records at once.
// A number that no value has narrows to one that no key holds: keys of 1 and 2 bytes number fewer
// values than their largest number.
template <ScorerKind Kind>
template <typename T>
inline void LinkScorer<Kind>::AddIdStates(const QuickStep& step, const std::uint8_t* __restrict keys, int n,
                                          std::uint32_t* __restrict patterns) {
    const auto id = static_cast<T>(step.id);
    const std::uint32_t shift = step.shift;
    for (int j = 0; j < n; ++j) {
        const T key = Load<T>(keys + static_cast<std::size_t>(j) * sizeof(T));
        // kFieldOpen - state: 3 missing, 2 agreeing, 1 disagreeing
        const std::uint32_t less = 1u + (key == id ? 1u : 0u) + (key == 0 ? 2u : 0u);
        patterns[j] -= less << shift;
    }
}

template <ScorerKind Kind>
template <typename T>
inline void LinkScorer<Kind>::AddDigitStates(const QuickStep& step, std::int32_t base, int n,
                                             std::uint32_t* patterns) const {
    const std::uint8_t* __restrict keys = step.keys + static_cast<std::size_t>(base) * sizeof(T);
    std::uint32_t* __restrict out = patterns;
    const std::uint32_t shift = step.shift;
    const auto key = [keys](int j) { return Load<T>(keys + static_cast<std::size_t>(j) * sizeof(T)); };
    const quick::DigitProbe probe = step.digits;
    // The codes as keyed: of 4 bytes, the low half of the code, whose high half is all ones.
    constexpr auto kNone = static_cast<T>(quick::kNoDigits);
    constexpr auto kUnread = static_cast<T>(quick::kUnread);
    T unread = 0;
    if constexpr (sizeof(T) == 8) {
        // The halves of each code, in 32-bit operations
        constexpr auto kUnreadLow = static_cast<std::uint32_t>(quick::kUnread);
        constexpr auto kUnreadHigh = static_cast<std::uint32_t>(quick::kUnread >> 32);
        std::uint32_t unreadHalves = 0;
        for (int j = 0; j < n; ++j) {
            const auto lo = Load<std::uint32_t>(keys + 8 * static_cast<std::size_t>(j));
            const auto hi = Load<std::uint32_t>(keys + 8 * static_cast<std::size_t>(j) + 4);
            unreadHalves |= lo == kUnreadLow && hi == kUnreadHigh ? 1u : 0u;
            const std::uint32_t compared = probe.FewerThan3Halves(lo, hi) ? 2u : 1u;
            const bool none = (lo & hi) == ~std::uint32_t{0};
            out[j] -= (none ? 3u : compared) << shift; // kFieldOpen - state
        }
        unread = unreadHalves;
    } else {
        for (int j = 0; j < n; ++j) {
            const T code = key(j);
            unread |= code == kUnread ? 1 : 0;
            const std::uint32_t compared = probe.FewerThan3Of<T>(code) ? 2u : 1u;
            const std::uint32_t less = code == kNone ? 3u : compared; // kFieldOpen - state
            out[j] -= less << shift;
        }
    }
    if (unread == 0) [[likely]] {
        return;
    }
    // A value that its code does not hold: its state from the record, in place of the one counted
    for (int j = 0; j < n; ++j) {
        if (key(j) == kUnread) {
            const bool fewer = sizeof(T) == 8
                                   ? probe.FewerThan3Halves(static_cast<std::uint32_t>(quick::kUnread),
                                                            static_cast<std::uint32_t>(quick::kUnread >> 32))
                                   : probe.FewerThan3Of<T>(kUnread);
            const std::uint32_t counted = fewer ? 2u : 1u;
            patterns[j] += counted << shift;
            patterns[j] -= (kFieldOpen - StepState(step, RecordAt(base + j))) << shift;
        }
    }
}

// Compares one step's field for the `count` records at positions base + live[j], whose patterns so far
// are patterns[j]; keeps, in order, those whose outcome stays open (except in an Add pass) and returns
// how many.
template <ScorerKind Kind>
template <typename LinkScorer<Kind>::Pass P>
inline int LinkScorer<Kind>::Filter(QuickStep& step, std::int32_t base, std::uint8_t* live,
                                    std::uint32_t* patterns, int count) const {
    using Keys = LinkScoringTables::KeyKind;
    if (step.keys && step.keyKind == Keys::Ids) {
        PrepareId(step);
        switch (step.keyBytes) {
        case 1:
            return FilterIds<P, std::uint8_t>(step, base, live, patterns, count);
        case 2:
            return FilterIds<P, std::uint16_t>(step, base, live, patterns, count);
        default:
            return FilterIds<P, std::uint32_t>(step, base, live, patterns, count);
        }
    }
    if (step.keys && step.keyKind == Keys::Digits) {
        return step.keyBytes == 4 ? FilterDigits<P, std::uint32_t>(step, base, live, patterns, count)
                                  : FilterDigits<P, std::uint64_t>(step, base, live, patterns, count);
    }
    return FilterBy<P>(step, live, patterns, count,
                       [&](int i) { return StepState(step, RecordAt(base + i)); });
}

template <ScorerKind Kind>
template <typename LinkScorer<Kind>::Pass P, typename StateOf>
inline int LinkScorer<Kind>::FilterBy(const QuickStep& step, std::uint8_t* live, std::uint32_t* patterns,
                                      int count, const StateOf& stateOf) const {
    if constexpr (P == Pass::Add) {
        for (int j = 0; j < count; ++j) {
            patterns[j] -= (kFieldOpen - stateOf(live[j])) << step.shift;
        }
        return count;
    }
    int kept = 0;
    for (int j = 0; j < count; ++j) {
        const std::uint8_t i = live[j];
        const std::uint32_t pattern = patterns[j] - ((kFieldOpen - stateOf(i)) << step.shift);
        live[kept] = i;
        patterns[kept] = pattern;
        kept += outcomes_[pattern] != 0 ? 1 : 0;
    }
    return kept;
}

template <ScorerKind Kind>
template <typename LinkScorer<Kind>::Pass P, typename T>
inline int LinkScorer<Kind>::FilterIds(const QuickStep& step, std::int32_t base, std::uint8_t* live,
                                       std::uint32_t* patterns, int count) const {
    const std::uint8_t* keys = step.keys + static_cast<std::size_t>(base) * sizeof(T);
    return FilterBy<P>(step, live, patterns, count, [&](int i) {
        const std::uint32_t id = Load<T>(keys + i * sizeof(T));
        const std::uint32_t disagrees = id != step.id ? 1 : 0;
        return id == 0 ? std::uint32_t{kFieldMissing} : kFieldAgrees + disagrees;
    });
}

template <ScorerKind Kind>
template <typename LinkScorer<Kind>::Pass P, typename T>
inline int LinkScorer<Kind>::FilterDigits(const QuickStep& step, std::int32_t base, std::uint8_t* live,
                                          std::uint32_t* patterns, int count) const {
    const std::uint8_t* keys = step.keys + static_cast<std::size_t>(base) * sizeof(T);
    return FilterBy<P>(step, live, patterns, count, [&](int i) {
        const T key = Load<T>(keys + i * sizeof(T));
        const std::uint64_t code = sizeof(T) == 4 ? quick::WidenDigitCode(static_cast<std::uint32_t>(key))
                                                  : static_cast<std::uint64_t>(key);
        if (code == quick::kUnread) [[unlikely]] {
            return StepState(step, RecordAt(base + i));
        }
        const std::uint32_t disagrees = step.digits.FewerThan3(code) ? 0 : 1;
        return code == quick::kNoDigits ? std::uint32_t{kFieldMissing} : kFieldAgrees + disagrees;
    });
}

} // namespace
} // namespace corvane::link_scoring
