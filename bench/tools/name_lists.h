#pragma once

#include "bench/tools/random.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veltro::datagen {

// Words in rank order, the word of rank r weighted 1/sqrt(r): a heavy head and a long tail, as real name
// counts have. Square root and division are exact in IEEE arithmetic, so every platform picks alike.
class RankedList {
public:
    // `words` holds the entries separated by blanks; an underscore inside an entry stands for a blank.
    explicit RankedList(std::string_view words);

    std::string_view Pick(Rng& rng) const { return words_[PickIndex(rng)]; }
    size_t PickIndex(Rng& rng) const;
    size_t Size() const { return words_.size(); }
    std::string_view Word(size_t i) const { return words_[i]; }
    // The probability that Pick returns entry i.
    double Share(size_t i) const;

private:
    std::vector<std::string> words_;
    std::vector<double> weights_;
    double total_ = 0;
    // Walker's alias table: entry i is kept with probability keep_[i], else alias_[i] is taken.
    std::vector<double> keep_;
    std::vector<uint32_t> alias_;
};

// The generator's own lists: common surnames and first names, syllables for rare names, nicknames,
// streets and towns. Built once, read-only afterwards.
struct NameLists {
    RankedList surnames;
    RankedList maleNames;
    RankedList femaleNames;
    RankedList surnameSyllables;
    RankedList surnameEndings;
    RankedList givenSyllables;
    RankedList maleEndings;
    RankedList femaleEndings;
    RankedList streets;
    RankedList streetSuffixes;
    RankedList cities;
    // Formal first name and its nicknames, in the order written.
    std::vector<std::pair<std::string_view, std::vector<std::string_view>>> nicknames;
    std::unordered_map<std::string_view, size_t> nicknameIndex;

    // The nicknames of a first name, or nullptr when it has none.
    const std::vector<std::string_view>* NicknamesOf(std::string_view first) const;
};

const NameLists& Names();

} // namespace veltro::datagen
