#pragma once

#include <cstdint>

namespace veltro::datagen {

// Finaliser of SplitMix64: spreads every input bit over the whole word.
inline uint64_t Mix64(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// Names the independent random streams of one generator run, so that adding a stream never shifts another.
enum class Stream : uint64_t {
    Person = 1,        // a person as first recorded, by person number
    CopySelection = 2, // which file-2 records copy a file-1 record
    CopySources = 3,   // which file-1 records are copied
    CopyChanges = 4,   // the changes to a file-2 copy, by file-2 record
    DupSources = 5,    // which persons get extra records in a deduplication file
    DupOrder = 6,      // where those records stand in the file
    DupChanges = 7,    // the changes to an extra record, by record
};

// xoshiro256** seeded from (seed, stream, index). The same triple gives the same numbers on every platform
// (no std:: distributions, whose results differ between libraries), and any record can be made again on
// its own from its index.
class Rng {
public:
    Rng(uint64_t seed, Stream stream, uint64_t index) {
        uint64_t s =
            Mix64(Mix64(Mix64(seed + 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(stream)) ^ index);
        for (uint64_t& word : state_) {
            s += 0x9E3779B97F4A7C15ull;
            word = Mix64(s);
        }
    }

    uint64_t Next() {
        const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = Rotl(state_[3], 45);
        return result;
    }

    // A number in [0, n); n must be at least 1.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
    // A number in [lo, hi].
    int Between(int lo, int hi) { return lo + static_cast<int>(Below(static_cast<uint32_t>(hi - lo + 1))); }
    // A number in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // True with probability p; always draws one number, so later draws do not depend on p.
    bool Chance(double p) { return Unit() < p; }

private:
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    uint64_t state_[4];
};

} // namespace veltro::datagen
