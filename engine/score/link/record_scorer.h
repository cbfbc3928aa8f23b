#pragma once

#include "engine/compare/method_weight.h"
#include "engine/compare/missing_values.h"
#include "engine/compare/packed_text.h"
#include "engine/compare/quick_keys.h"
#include "engine/score/jaro_ceiling.h"
#include "engine/score/link/name_caches.h"
#include "engine/score/link/quick_fields.h"
#include "engine/score/link/quick_outcomes.h"
#include "engine/score/link/quick_total.h"
#include "engine/score/link_scoring_tables.h"
#include "engine/score/scored_pair.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The scorer of one file-2 record against its file-1 candidates, for the three linkage scorers. Its member
// functions are defined by what they do, each in a header of its own, all of them in the translation unit
// of link_scorer.cpp, so that the pair loop inlines them as one class:
//   link_scorer.cpp       the walk over the record's blocks, and the keeping of the best pair or of each pair
//   link/quick_score.h    the quick score of a pair: its fields' states and their total
//   link/block_walk.h     the walk over a block with the table of outcomes, 64 candidates at a time
//   link/full_score.h     the full score of a pair that passes the quick score
//   link/score_bound.h    the upper bound that proves a pair's full score changes nothing
// Everything it works out lives for one scored record; the thread-local arrays are reused, not shared.
//
// Part of the translation unit of link_scorer.cpp, which alone includes it: the unnamed namespace gives the
// scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::link_scoring {
namespace {

template <ScorerKind Kind> class LinkScorer {
    static constexpr bool Alt = Kind == ScorerKind::Alt;
    static constexpr bool InMemory = Kind == ScorerKind::InMemory;

public:
    // `holderRecord` is the record of `holder` that is scored; `file2Record` names it in the pairs.
    LinkScorer(std::uint32_t file2Record, const RecordStore& holder, std::uint32_t holderRecord,
               const RecordStore& store1, const EngineSettings& s, PairList& pairs,
               const LinkScoringTables* tables)
        : file2Record_(file2Record), holderRecord_(holderRecord), holder_(holder), store1_(store1), s_(s),
          pairs_(pairs), tables_(tables) {}

    // Scores the record against the candidates of each of its blocks and keeps what reaches the cutoff.
    void Run();

private:
    // ---- The walk over the record's blocks (link_scorer.cpp)
    bool Prepare();
    void EvaluateBlock(int field, std::string_view key);
    // Candidates lie scattered over the store, so reading their values waits on memory; asking for a later
    // candidate's record early overlaps those waits. A hint only: an address past the store is never read.
    static constexpr std::int32_t kPrefetchDistance = 8;
    void Prefetch(std::int32_t r) const;
    void Evaluate(std::uint32_t r, const char* record);
    template <typename RecordOf> void Score(const RecordOf& recordOf);

    // ---- The quick score (link/quick_score.h)
    void PrepareQuick();
    bool PatternReaches(const char* record);
    std::uint8_t QuickStateOf(int k, const char* record, std::string_view& y) const;
    bool Agrees(const QuickField& q, int k, const char* v, std::size_t n) const;
    std::uint32_t QuickStateFast(int k, const char* record) const;
    double QuickScoreOfPattern(const char* record);
    double QuickScore(const char* record);
    bool SwappedNamesAgree() const;

    // ---- The walk over a block with the table of outcomes (link/block_walk.h)
    static constexpr int kChunk = 64;
    // The records of a chunk still open: at sort positions base + live[j], with the states patterns[j],
    // and the numbers of their names' values when the swapped-name test is to be read from them.
    struct Chunk {
        std::int32_t base = 0;
        int count = 0;
        std::uint8_t live[kChunk];
        std::uint32_t patterns[kChunk];
        std::uint32_t ids[kChunk][2];
    };
    // How Filter passes over the records left after the first step: keeping those whose outcome stays
    // open, or only adding the field's states to the patterns of all `count` records.
    enum class Pass { Keep, Add };
    void PrepareStep(int k, QuickStep& step) const;
    std::uint32_t StepState(const QuickStep& step, const char* record) const;
    static bool RestAgrees(const QuickStep& step, const char* v, std::uint32_t shared, int count);
    void WalkBlock(std::uint32_t f, std::int32_t start, std::int32_t end);
    void AskKeys(std::int32_t base, std::int32_t end) const;
    void FilterChunk(std::int32_t base, int count, Chunk& chunk);
    void TestChunk(Chunk& chunk) const;
    void ScoreChunk(std::uint32_t f, const Chunk& chunk);
    void AskNames(Chunk& chunk) const;
    void KeepReachingByKeys(Chunk& chunk) const;
    [[gnu::always_inline]] static int MismatchesNoCase(const packed::PackedValue& x, const std::uint64_t* y,
                                                       std::size_t ySize);
    static std::uint32_t KeyAt(const std::uint8_t* keys, int bytes, std::int32_t p);
    static bool FoldSensitive(std::string_view name);
    const char* RecordAt(std::int32_t p) const;
    void AddStates(QuickStep& step, std::int32_t base, int n, std::uint32_t* patterns) const;
    void PrepareId(QuickStep& step) const;
    template <typename T>
    static void AddIdStates(const QuickStep& step, const std::uint8_t* __restrict keys, int n,
                            std::uint32_t* __restrict patterns);
    template <typename T>
    void AddDigitStates(const QuickStep& step, std::int32_t base, int n, std::uint32_t* patterns) const;
    template <Pass P>
    int Filter(QuickStep& step, std::int32_t base, std::uint8_t* live, std::uint32_t* patterns,
               int count) const;
    template <Pass P, typename StateOf>
    int FilterBy(const QuickStep& step, std::uint8_t* live, std::uint32_t* patterns, int count,
                 const StateOf& stateOf) const;
    template <Pass P, typename T>
    int FilterIds(const QuickStep& step, std::int32_t base, std::uint8_t* live, std::uint32_t* patterns,
                  int count) const;
    template <Pass P, typename T>
    int FilterDigits(const QuickStep& step, std::int32_t base, std::uint8_t* live, std::uint32_t* patterns,
                     int count) const;

    // ---- The full score (link/full_score.h)
    double FullScore();
    double MiddleWeight(int k) const;
    double MethodWeight(int k);
    double ExactWeight(int k) const;
    double NameWeight(int k, int role);
    double CapBySsn(double weight) const { return ssn_ >= 0 ? std::min(weight, 0.8 * a_[ssn_]) : weight; }
    double ByMethodNoCase(int k, std::string_view y, int method);
    double CachedByMethod(int k, std::string_view y, int method, std::size_t c);
    bool EqualByQuick(int k) const;
    std::size_t CrossLastCache() const { return static_cast<std::size_t>(L_); }
    std::size_t CrossFirstCache() const { return static_cast<std::size_t>(L_) + 1; }
    double SpecificWeight(int k, std::string_view name) const;
    OwnName& Own(int k);
    double OwnRawWeight(int k);
    double NameRule(int k, int role, bool& has);
    double SwappedNames();
    double SwappedNamesInMemory();
    std::optional<double> FirstMiddleGain() const;
    double ListCorrection(double score) const { return ListCorrected(s_, L_, w_, score); }

    // ---- The upper bound of the full score (link/score_bound.h)
    enum class FieldClass : std::uint8_t { Exact0, ByQuick, Middle, Cheap, Costly, Name };
    static constexpr double kMargin = 1e-9;
    static constexpr double kJaroGap = 1e-9; // room for rounding between a Jaro ceiling and Jaro itself
    // What the name group's bound reads, and whether the cross weights of swapped names entered it.
    struct NameGroup {
        bool lastName = false, firstName = false, hasMiddle = false;
        double middle = 0.0;
        double crossLast = 0.0, crossFirst = 0.0;
        bool crossWeighed = false;
        int same = -1;       // last and first names given the other way round, when worked out
        int sameMiddle = -1; // first and middle names alike
    };
    bool BoundApplies();
    void PrepareBound();
    bool CannotMatter();
    double ListBound(double middle, double& size) const;
    bool Decides(double top) const;
    double Group(NameGroup& g);
    void CoarseName(int k);
    void FineName(int k, const jaro_ceiling::Letters& y, std::uint32_t yInX);
    double CheapWeight(int k);
    double ZipBound(int k, bool& exact) const;
    double CrossBound(int k, const jaro_ceiling::Letters& letters, std::uint32_t yInX,
                      std::string_view y) const;

    // ---- The scored record and the walk (in this order: the pair loop reads them together)
    std::uint32_t file2Record_;
    std::uint32_t holderRecord_;
    const RecordStore& holder_;
    const RecordStore& store1_;
    const EngineSettings& s_;
    PairList& pairs_;
    const LinkScoringTables* tables_;
    std::uint32_t blockField_ = 0; // the field whose block is walked
    std::int32_t position_ = 0;    // the sort position in it of the file-1 record being scored

    int nb_ = 0;
    int L_ = 0;
    int mode_ = 0;
    int ssn_ = -1, last_ = -1, first_ = -1, birth_ = -1, middle_ = -1;
    double a_[kMaxLinkFields] = {};
    double d_[kMaxLinkFields] = {};
    std::string_view x_[kMaxLinkFields];
    std::string_view y_[kMaxLinkFields];
    bool missing2_[kMaxLinkFields] = {};
    MethodWeights methodWeights_[kMaxLinkFields];
    double nameDisagree_[kMaxLinkFields] = {};
    bool wideLengths_ = false;
    // ---- The quick score and the walk over a block
    double quickFloor_ = 0.0; // the least quick score that goes on to the full score
    LinkRoles roles_;
    const QuickField* quickFields_ = nullptr; // this thread's quick_
    const std::uint8_t* outcomes_ = nullptr;  // the quick score's outcomes by pattern, when made
    std::uint32_t quickStart_ = 0;            // the pattern before any field is compared
    std::uint32_t pattern_ = 0;               // the states WalkBlock found
    const char* clustered_ = nullptr;         // the records of the walked field in its sort order, if any
    static thread_local QuickStep steps_[kMaxLinkFields]; // the fields compared, in the order compared
    int numQuickOrder_ = 0;
    bool crossPacked_ = false; // ownLast_ and ownFirst_ hold the own names
    bool swapKeysOwn_ = false; // the own names allow the swapped-name test from the names' keys
    bool swapKeys_ = false;    // and the block walked has them
    const std::uint8_t* lastKeys_ = nullptr;
    const std::uint8_t* firstKeys_ = nullptr;
    int lastKeyBytes_ = 0, firstKeyBytes_ = 0;
    int nameOrders_[2] = {}; // the name fields whose weights the tables hold in the walked block's order
    int numNameOrders_ = 0;
    const quick::FoldedIds* lastIds_ = nullptr;
    const quick::FoldedIds* firstIds_ = nullptr;
    packed::PackedValue ownLast_, ownFirst_; // as they are, for the swapped-name test
    // ---- The pair: the quick score's findings and the full score's weights
    bool skip_[kMaxLinkFields] = {};
    bool quickAgrees_[kMaxLinkFields] = {}; // the quick score's state of each field not skipped
    bool agree_[kMaxLinkFields] = {};
    double w_[kMaxLinkFields] = {};
    double lastWeight_ = 0.001, firstWeight_ = 0.001, middleWeight_ = 0.001;

    // ---- What is kept
    ScoredPair best_;
    double bestScore_ = -1.0;
    bool haveBest_ = false;

    // ---- The upper bound of the full score
    double passFloor_ = 0.0;         // the least score that reaches the cutoff
    bool boundPrepared_ = false;     // PrepareBound ran for this record
    bool boundRecord_ = false;       // the bound serves this record
    bool boundBlock_ = false;        // and the block of boundField_
    std::uint32_t boundField_ = ~0u; // the block field boundBlock_ was worked out for
    bool nicknames_ = false;
    bool cheapKnown_ = false; // known_ and nameKnown_ hold this pair's weights
    FieldClass class_[kMaxLinkFields] = {};
    double methodHi_[kMaxLinkFields] = {};
    double methodLo_[kMaxLinkFields] = {};
    double known_[kMaxLinkFields] = {};
    bool nameKnown_[kMaxLinkFields] = {};
    double nameValue_[kMaxLinkFields] = {};
    bool rawLetters_[kMaxLinkFields] = {};   // the own value is letters alone
    double compoundHi_[kMaxLinkFields] = {}; // the most and least of the compound name patterns
    double compoundLo_[kMaxLinkFields] = {};
    bool ownCompound_[kMaxLinkFields] = {};
    double ownSpecific_[kMaxLinkFields] = {};
    double fieldSize_[kMaxLinkFields] = {};
    double sizeConst_ = 0.0;
    int listFields_ = 0;                // linking fields in the duplicate-item list
    bool memoSet_[kMaxLinkFields] = {}; // CheapWeight's weight of file-1 value memoY_
    std::string_view memoY_[kMaxLinkFields];
    double memoW_[kMaxLinkFields] = {};
    double crossLimit_[kMaxLinkFields][5] = {}; // by the length of the common start
    double nameHi_[kMaxLinkFields] = {};
    double nameLo_[kMaxLinkFields] = {};
    double sw_[kMaxLinkFields] = {};
    bool nameFinal_[kMaxLinkFields] = {};   // CoarseName's bounds are as fine as FineName's
    bool costlyKnown_[kMaxLinkFields] = {}; // known_ holds the weight of a field graded by Jaro

    // Reused by every call on this thread, so that no pair allocates.
    static thread_local OwnName own_[kMaxLinkFields];
    static thread_local SplitName other_;
    static thread_local std::string upperOwn_[kMaxLinkFields]; // the own values upper-cased, once used
    static thread_local QuickField quick_[kMaxLinkFields];
    static thread_local jaro_ceiling::Profile profile_[kMaxLinkFields]; // of the own names' letters
    static thread_local MissingValueTest missing1_[kMaxLinkFields];     // made for the fields that need it
    // On the heap, for the fields of the run: only the threads that score take the memory.
    static thread_local std::vector<NameCache> nameCache_;
    static thread_local std::vector<std::uint32_t> listed_;
};

template <ScorerKind Kind> thread_local OwnName LinkScorer<Kind>::own_[kMaxLinkFields];
template <ScorerKind Kind> thread_local SplitName LinkScorer<Kind>::other_;
template <ScorerKind Kind> thread_local std::string LinkScorer<Kind>::upperOwn_[kMaxLinkFields];
template <ScorerKind Kind> thread_local QuickField LinkScorer<Kind>::quick_[kMaxLinkFields];
template <ScorerKind Kind> thread_local jaro_ceiling::Profile LinkScorer<Kind>::profile_[kMaxLinkFields];
template <ScorerKind Kind> thread_local MissingValueTest LinkScorer<Kind>::missing1_[kMaxLinkFields];
template <ScorerKind Kind> thread_local QuickStep LinkScorer<Kind>::steps_[kMaxLinkFields];
template <ScorerKind Kind> thread_local std::vector<NameCache> LinkScorer<Kind>::nameCache_;
template <ScorerKind Kind> thread_local std::vector<std::uint32_t> LinkScorer<Kind>::listed_;

} // namespace
} // namespace corvane::link_scoring
