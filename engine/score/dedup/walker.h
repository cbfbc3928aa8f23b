#pragma once

#include "engine/compare/packed_text.h"
#include "engine/interface/sink.h"
#include "engine/score/dedup/gathered_block.h"
#include "engine/score/dedup/name_letters.h"
#include "engine/score/dedup/scoring_tables.h"
#include "engine/score/dedup/screen_bits.h"
#include "engine/score/dedup/side_lists.h"
#include "engine/score/record_cache.h"
#include "engine/score/scored_pair.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The walker of the deduplication scorer: all that changes while a range of walked records is walked, so
// that each thread walks with its own. Its member functions are defined by what they do:
//   dedup_scorer.cpp        the walk: each walked record, each block, each partner screened, scored, kept
//   dedup/screening.h       the screening pass
//   dedup/full_score.h      the full score of a pair that passed the screening
//   dedup/score_bound.h     the bound that proves a pair's full score below the cutoff
//   dedup/hand_out.h        the side lists of the other blocking fields and the hand-out to threads
//
// Part of the translation unit of dedup_scorer.cpp, which alone includes it: the unnamed namespace gives
// the scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::dedup_scoring {
namespace {

// What a name weight holds until its field is weighed by a name rule: positive, so that no correction for
// swapped names applies to a field that was not compared.
constexpr double kNameWeightUnset = 0.001;

// How a pair came up: through a blocking-only field the crosswise name comparison replaces the straight
// one only when it is better; through a linking field used for blocking it always does.
enum class CrosswiseRule { Better, Always };

class SharedBlocks;

// Walks a range of sort positions of the walk's field and appends the pairs of each walked record. Holds all
// that changes during a walk, so that each thread walks with its own.
class DedupWalker {
public:
    DedupWalker(const RecordStore& store, const EngineSettings& settings, const ScoringTables& tables)
        : store_(store), s_(settings), t_(tables), walk_(static_cast<std::uint32_t>(tables.walkField)),
          walkBlocks_(store.Field(walk_).blocks), kept_((tables.n + 63) / 64, 0) {}

    // Walks the records at sort positions from .. to - 1 in order, appending their pairs to `pairs`; sends
    // KepEvent3 before each record when `progress` is given. The pairs of the fields in `sides` are taken
    // from their lists.
    void Walk(std::int32_t from, std::int32_t to, PairList& pairs, const Sink* progress);
    // Works out into `out` the pairs of blocks from .. to - 1 of field f (store field b + k for linking field
    // k, or -1) for each of their records, as Walk keeps them through that field with no pair kept before.
    void WalkSide(std::uint32_t f, int k, CrosswiseRule rule, std::int32_t from, std::int32_t to,
                  SideList& out);
    void UseSides(const SideLists& sides) { sides_ = sides; }
    // Walks take the blocks `shared` holds from it, each walk a slice (kSliceRecords positions from a
    // multiple of them).
    void UseShared(SharedBlocks* shared) { shared_ = shared; }

private:
    void Begin(std::uint32_t r);
    void GatherBlockOf(std::int32_t position);
    void EnterBlock(std::int32_t b);
    void LeaveBlock();
    void NewNameStamp();
    void ClearKept();
    template <typename Partner> double NameWeightOf(int k, const Partner& q);
    void WalkOther(std::uint32_t field, std::string_view key, CrosswiseRule rule);
    void WalkBlock(std::uint32_t field, std::string_view key, CrosswiseRule rule);
    void WalkStored(std::uint32_t field, std::int32_t start, std::int32_t end, CrosswiseRule rule);
    void WalkGatheredBlock(const GatheredBlock& block, CrosswiseRule rule);
    template <typename Partner> void Consider(const Partner& q, CrosswiseRule rule);
    template <typename Partner> void ScoreScreened(const Partner& q, CrosswiseRule rule);
    void ScreenGatheredBlock(const GatheredBlock& block, std::int32_t first);
    bool GatheredReaches(const GatheredBlock& block, std::int32_t m, std::uint32_t screened);
    template <typename Partner> double Screen(const Partner& q) const;
    void StartScreen();
    template <typename Partner> bool ScreenReaches(const Partner& q) const;
    template <typename Partner> bool SwappedNamesAgree(const Partner& q) const;
    template <typename Partner> bool Agrees(const ScreenStep& step, const Partner& q) const;
    void PackOnce(const ScreenStep& step) const;
    template <typename Partner> double Score(const Partner& q, CrosswiseRule rule);
    void StartBound();
    double NameCap(int k, std::string_view w, const NameLetters& letters) const;
    double CrosswiseCap(int k, std::string_view w, const NameLetters& letters) const;
    double SwappedRareness();
    template <typename Partner> bool ScoreCannotReach(const Partner& q);
    // NameWeight of r's name in name field k and the name w.
    double NameWeight(int k, std::string_view w);
    // The frequency weight of r's value of linking field k, and the weight of agreeing on it as the full
    // score weighs a value-specific or exact field: worked out once for each walked record.
    double OwnFrequencyWeight(int k);
    double OwnValueWeight(int k);
    double UpperMethodWeight(std::string_view v, std::string_view w, int k) const;
    double MiddleNameWeight(int k, std::string_view v, std::string_view w) const;
    bool SurelyDisagrees(int k, std::string_view v, std::string_view w) const;
    // ln(N div count) x C; 0 for a value not counted.
    double Rareness(std::int32_t count) const;
    // The count of r's value of linking field k in the value counts of store field f (0 when not counted).
    std::int32_t Count(std::uint32_t field, int k);

    std::uint32_t Field(int k) const { return static_cast<std::uint32_t>(t_.b + k); }
    std::string_view Value(std::uint32_t record, int k) const { return store_.FieldValue(record, Field(k)); }

    const RecordStore& store_;
    const EngineSettings& s_;
    const ScoringTables& t_;
    const std::uint32_t walk_;
    const BlockList& walkBlocks_;
    PairList* pairs_ = nullptr;
    SideLists sides_ = {};
    // The partners kept with the walked record: a bit by record number, and their numbers, to clear the
    // bits by before the next record (a bit a record rather than a word: each thread's walker has one).
    std::vector<std::uint64_t> kept_;
    std::vector<std::uint32_t> keptNow_;
    bool Kept(std::uint32_t q) const { return ((kept_[q >> 6] >> (q & 63)) & 1) != 0; }
    void Keep(std::uint32_t q) {
        kept_[q >> 6] |= std::uint64_t{1} << (q & 63);
        keptNow_.push_back(q);
    }

    std::uint32_t r_ = 0;                      // the walked record
    std::string_view rValues_[kMaxLinkFields]; // its linking values
    const std::uint32_t* rHashes_ = nullptr;
    // r's last and first names as words, for the swapped-name test, when both are short enough; made when
    // the test first reads them
    enum NamesState : std::uint8_t { kNamesToPack, kNamesPacked, kNamesUnpacked };
    mutable packed::PackedValue rLast_, rFirst_;
    mutable NamesState rNamesState_ = kNamesUnpacked;
    // The screening pattern before any field of a partner is compared, its outcome, and the fields to
    // compare in the table's order (those not missing in r).
    std::uint32_t screenStart_ = 0;
    std::uint8_t startOutcome_ = 0;
    ScreenStep steps_[kMaxLinkFields];
    int numSteps_ = 0;
    int stepOf_[kMaxLinkFields] = {};
    // For the walk over the gathered block, by record of the block: its screening pattern with fields
    // whose hashes or first words agree taken as agreeing, and those fields, still to be confirmed.
    std::vector<std::uint32_t> patterns_;
    std::vector<std::uint32_t> open_;       // places from `first` whose outcome the patterns leave open
    std::vector<std::int32_t> passed_;      // the gathered partners that pass the screening, by block order
    std::vector<std::uint8_t> passedMarks_; // by block order: 1 for a partner in passed_, else 0
    std::string first1_, second1_, first2_, second2_;
    std::int32_t block_ = -1; // the block of the walk's field in walkBlock_
    std::int32_t blockEnd_ = 0;
    GatheredBlock walkBlock_;
    const GatheredBlock* current_ = &walkBlock_; // walkBlock_, or a shared block taken from shared_
    SharedBlocks* shared_ = nullptr;
    std::int32_t slice_ = 0; // the slice walked, when walks take blocks from shared_
    bool holdsShared_ = false;
    GatheredBlock sideBlock_;
    unsigned ownFrequencyMade_ = 0; // bit k: ownFrequency_[k] holds r's
    unsigned ownValueMade_ = 0;
    double ownFrequency_[kMaxLinkFields] = {};
    double ownValue_[kMaxLinkFields] = {};
    // What the bound on the full score takes from r's values alone, made when r's first pair is scored:
    // by name field, the agreement weight its name rules grade with, the most they give against a name with
    // separators, and its letters (NameLetters); by value-specific field, the weight of agreeing on r's
    // value; and, made when first needed, the weight of r's last and first names found in each other's
    // fields (NaN until then).
    bool boundStarted_ = false;
    double rare_[kMaxLinkFields] = {}; // the agreement weight NameWeight grades r's name with
    double splitNameCap_[kMaxLinkFields] = {};
    bool rSplit_[kMaxLinkFields] = {};
    std::uint32_t rLetterCount_[kMaxLinkFields] = {};
    std::uint32_t rLetterSet_[kMaxLinkFields] = {};
    bool rLettersOnly_[kMaxLinkFields] = {};
    NameLetters partnerNames_[kMaxLinkFields]; // the pair's partner's names, read by ScoreCannotReach
    // Value counts of walked records' values by store field, FoldedHash and bytes: the common names come up
    // for many walked records, and each lookup in the store's counts reads from all over memory.
    struct KeptCount {
        static constexpr std::size_t kBytes = 22;
        std::uint32_t hash = 0;
        std::uint8_t field = 0xff; // none yet
        std::uint8_t size = 0;
        char bytes[kBytes] = {};
        std::int32_t count = 0;
    };
    static constexpr int kKeptCountBits = 10;
    std::vector<KeptCount> keptCounts_ = std::vector<KeptCount>(std::size_t{1} << kKeptCountBits);
    double sameValueWeight_[kMaxLinkFields] = {};
    double swappedRareness_ = 0.0;
    // Name weights of partners' names against the walked record's, by field and FoldedHash of the name:
    // for one walked record the weight depends on the partner's name alone, and a block holds the same
    // names many times. An entry counts while its stamp is current, renewed for each walked record, so
    // that its name, a view into the store or the gathered block, is still in place.
    struct KeptName {
        std::uint32_t stamp = 0;
        std::uint32_t hash = 0;
        std::string_view name;
        double weight = 0.0;
    };
    RecordCache<KeptName, 256, kMaxLinkFields> keptNames_; // 256 a field, last: the other members stay close
};

} // namespace
} // namespace corvane::dedup_scoring
