/*
 * Makes synthetic persons and damaged second records of them. MakePerson fills a whole record from
 * a random stream of its own, and ChangeCopy then alters such a record in place, field by field,
 * with errors like those of real data entry. Both build on the same helpers for names, dates and
 * addresses. Draws are taken one after another from one generator, so adding, removing or
 * reordering one changes the values that follow it.
 */
#include "bench/tools/person.h"

#include "bench/tools/name_lists.h"

#include <algorithm>
#include <utility>

namespace veltro::datagen {

namespace {

constexpr double kMissingSsnShare = 0.10;
constexpr double kHyphenatedShare = 0.015; // of women's surnames
constexpr int kFirstDiagnosisYear = 1995;
constexpr int kLastDiagnosisYear = 2024;

struct RaceCode {
    const char* code;
    double share;
};
// The shares add up to 1; AssignRace relies on that.
constexpr RaceCode kRaces[] = {{"01", 0.74},  {"02", 0.13}, {"03", 0.01},  {"04", 0.01},
                               {"05", 0.005}, {"06", 0.01}, {"08", 0.005}, {"10", 0.005},
                               {"96", 0.015}, {"98", 0.02}, {"99", 0.05}};

void AssignRace(Rng& rng, std::string& out) {
    double u = rng.Unit();
    for (const RaceCode& race : kRaces) {
        if (u < race.share) {
            out.assign(race.code);
            return;
        }
        u -= race.share;
    }
    out.assign("99");
}

// The century rule matters here: a diagnosis in 1995 at age 99 means a birth in 1896, so 1900,
// which has no leap day, can occur.
bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int month, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Writes YYYYMMDD, so 7 March 1958 becomes "19580307". With this fixed width, comparing two dates
// as text compares them in time, which the callers use.
void AssignDate(Rng& rng, int year, std::string& out) {
    const int month = rng.Between(1, 12);
    const int day = rng.Between(1, DaysIn(month, year));
    AssignNumber(out, "", static_cast<uint64_t>(year) * 10000 + month * 100 + day, 8);
}

void AppendSyllables(Rng& rng, const RankedList& syllables, const RankedList& endings, std::string& out) {
    const int count = rng.Chance(0.2) ? 3 : 2;
    // Starts at an index no pick can return, so the first syllable never counts as a repeat.
    size_t last = syllables.Size();
    for (int i = 0; i < count; ++i) {
        size_t next = syllables.PickIndex(rng);
        if (next == last) { // no stammering names
            next = (next + 1) % syllables.Size();
        }
        out.append(syllables.Word(next));
        last = next;
    }
    out.append(endings.Pick(rng));
}

void AssignSurname(Rng& rng, std::string& out) {
    const NameLists& names = Names();
    out.clear();
    if (rng.Chance(kListedSurnameShare)) {
        out.append(names.surnames.Pick(rng));
    } else {
        AppendSyllables(rng, names.surnameSyllables, names.surnameEndings, out);
    }
}

void AssignGivenName(Rng& rng, bool male, std::string& out) {
    const NameLists& names = Names();
    out.clear();
    if (rng.Chance(kListedGivenShare)) {
        out.append((male ? names.maleNames : names.femaleNames).Pick(rng));
    } else {
        AppendSyllables(rng, names.givenSyllables, male ? names.maleEndings : names.femaleEndings, out);
    }
}

void AssignAddress(Rng& rng, PersonRecord& out) {
    const NameLists& names = Names();
    AssignNumber(out.street, "", rng.Between(1, 9999), 1);
    out.street.push_back(' ');
    out.street.append(names.streets.Pick(rng));
    out.street.push_back(' ');
    out.street.append(names.streetSuffixes.Pick(rng));
    // The index is kept, not just the word, because the zip code is computed from it: town 3 gets
    // 40061 to 40070. Steps of 20 keep the towns' ranges apart.
    const size_t town = names.cities.PickIndex(rng);
    out.city.assign(names.cities.Word(town));
    // Each town has ten zip codes of its own.
    AssignNumber(out.zip, "", 40001 + 20 * town + rng.Below(10), 5);
}

// Avoids numbers that are never issued: area 666 and above 899, and parts that are all zeros. Area
// 12, group 3 and serial 45 give "012030045".
void AssignSsn(Rng& rng, std::string& out) {
    int area = rng.Between(1, 899);
    if (area == 666) {
        area = 667;
    }
    const uint64_t group = rng.Between(1, 99);
    const uint64_t serial = rng.Between(1, 9999);
    AssignNumber(out, "", static_cast<uint64_t>(area) * 1000000 + group * 10000 + serial, 9);
}

// Needs pos + 1 to be inside the string.
void SwapNeighbours(std::string& s, size_t pos) {
    std::swap(s[pos], s[pos + 1]);
}

// Never returns `old`: on a match it takes the next letter, with A after Z.
char OtherLetter(Rng& rng, char old) {
    char c = static_cast<char>('A' + rng.Below(26));
    return c == old ? (c == 'Z' ? 'A' : static_cast<char>(c + 1)) : c;
}

// A keying error in s[from..]: a wrong, missing or extra letter, or two neighbours exchanged.
void Typo(Rng& rng, std::string& s, size_t from, size_t width) {
    if (s.size() <= from) {
        return;
    }
    const size_t n = s.size() - from;
    const uint32_t op = rng.Below(4);
    const size_t pos = from + rng.Below(static_cast<uint32_t>(n));
    // Deleting needs a second character, so the damaged part never becomes empty. An operation
    // whose condition fails ends up as a replaced letter below.
    if (op == 1 && n > 1) {
        s.erase(pos, 1);
    } else if (op == 2 && s.size() < width) {
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(pos), OtherLetter(rng, ' '));
    } else if (op == 3 && n > 1 && s[std::min(pos, s.size() - 2)] != s[std::min(pos, s.size() - 2) + 1]) {
        // The last position has no right neighbour, so it moves one back: position 4 of "SMITH"
        // gives "SMIHT". Equal neighbours were ruled out, as exchanging them changes nothing.
        SwapNeighbours(s, std::min(pos, s.size() - 2));
    } else {
        s[pos] = OtherLetter(rng, s[pos]);
    }
}

// Adds 1 to 9 modulo 10, so the digit always changes: 7 with a draw of 4 becomes 2.
void ChangeDigit(Rng& rng, std::string& s, size_t pos) {
    s[pos] = static_cast<char>('0' + (s[pos] - '0' + 1 + static_cast<int>(rng.Below(9))) % 10);
}

} // namespace

// Writes the digits from the back of the buffer, then pads with zeros. `digits` is a minimum, so
// longer numbers are not cut; 24 characters hold any 64-bit value. Prefix "K", 42 and 9 digits
// give "K000000042".
std::string& AssignNumber(std::string& out, std::string_view prefix, uint64_t n, int digits) {
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (end - p < digits && p > buf) {
        *--p = '0';
    }
    out.assign(prefix);
    out.append(p, static_cast<size_t>(end - p));
    return out;
}

void PersonGenerator::MakePerson(uint64_t person, PersonRecord& out) const {
    // The stream depends on the seed and the person's number alone, so a person comes out the same
    // in whatever order persons are made.
    Rng rng(seed_, Stream::Person, person);
    const NameLists& names = Names();

    const double sexDraw = rng.Unit();
    bool male = sexDraw < kMaleShare;
    out.sex.assign(1, male ? '1' : sexDraw < 1.0 - kUnknownSexShare ? '2' : '9');
    // An unknown sex is still recorded as 9; the coin toss only decides which name lists are used.
    if (out.sex == "9") {
        male = rng.Chance(0.5);
    }

    AssignSurname(rng, out.last);
    if (!male && rng.Chance(kHyphenatedShare)) {
        std::string second;
        AssignSurname(rng, second);
        // A double name that would not fit the field is dropped and the first surname stays.
        if (out.last.size() + 1 + second.size() <= kLastWidth) {
            out.last.append("-").append(second);
        }
    }
    AssignGivenName(rng, male, out.first);
    const double middleDraw = rng.Unit();
    out.middle.assign((male ? names.maleNames : names.femaleNames).Pick(rng));
    // A name is picked in every case, then removed for 35 in 100 and cut to its initial for
    // another 35.
    if (middleDraw < 0.35) {
        out.middle.clear();
    } else if (middleDraw < 0.70) {
        out.middle.resize(1);
    }

    // Cancer patients: diagnosed in the registry's years, mostly in their fifties to eighties.
    const int dxYear = rng.Between(kFirstDiagnosisYear, kLastDiagnosisYear);
    // Three uniform draws add up to a bell-like spread around 0, at most 1.5 either way. A spread
    // of 0.5 gives 66 + 13 = 79 years.
    const double spread = rng.Unit() + rng.Unit() + rng.Unit() - 1.5;
    const int age = std::clamp(66 + static_cast<int>(spread * 26.0), 1, 99);
    AssignDate(rng, dxYear - age, out.birthDate);
    AssignDate(rng, dxYear, out.dxDate);
    if (out.dxDate < out.birthDate) {
        out.dxDate = out.birthDate;
    }

    AssignSsn(rng, out.ssn);
    if (rng.Chance(kMissingSsnShare)) {
        out.ssn.clear();
    }
    AssignAddress(rng, out);
    AssignRace(rng, out.race);
    AssignNumber(out.key, "K", person + 1, 9);
}

// Expects a complete record from MakePerson. Each change works on the result of those before it,
// and the key is left alone, so the copy still counts as the same person.
void PersonGenerator::ChangeCopy(Rng& rng, double scale, PersonRecord& rec) const {
    const ChangeRates& r = rates_;
    auto happens = [&](double rate) { return rng.Chance(rate * scale); };

    if (happens(r.swapNames)) {
        std::swap(rec.first, rec.last);
    }
    if (happens(r.lastTypo)) {
        Typo(rng, rec.last, 0, kLastWidth);
    }
    // Reads the sex, so it must run before the step that may clear it.
    if (happens(r.lastChange) && rec.sex == "2") {
        std::string married;
        AssignSurname(rng, married);
        if (rng.Chance(0.3) && rec.last.size() + 1 + married.size() <= kLastWidth) {
            rec.last.append("-").append(married);
        } else {
            rec.last = married;
        }
    }
    // Looked up after the possible exchange of names, so it applies to what now stands in the
    // first-name field.
    const auto* nicknames = Names().NicknamesOf(rec.first);
    if (happens(r.nickname) && nicknames != nullptr) {
        rec.first.assign((*nicknames)[rng.Below(static_cast<uint32_t>(nicknames->size()))]);
    } else if (happens(r.firstTypo)) {
        Typo(rng, rec.first, 0, kGivenWidth);
    }
    if (happens(r.middleDrop)) {
        rec.middle.clear();
    } else if (happens(r.middleInitial) && rec.middle.size() > 1) {
        rec.middle.resize(1);
    }

    if (happens(r.otherDiagnosis)) {
        // Needs the intact birth date, so this block comes before those that garble or clear it.
        const int birthYear = std::stoi(rec.birthDate.substr(0, 4));
        AssignDate(rng, rng.Between(std::max(birthYear, kFirstDiagnosisYear), kLastDiagnosisYear),
                   rec.dxDate);
        // A date drawn in the year of birth could fall before the birth itself.
        rec.dxDate = std::max(rec.dxDate, rec.birthDate);
    }
    if (happens(r.birthTranspose)) {
        // Positions 2 to 7: the decade and year digits, the month and the day.
        size_t pos = 2 + rng.Below(5);
        // Equal digits would make the exchange invisible, so the next pair is tried, going from
        // the last back to the first. The result need not be a real date.
        if (rec.birthDate[pos] == rec.birthDate[pos + 1]) {
            pos = pos == 6 ? 2 : pos + 1;
        }
        SwapNeighbours(rec.birthDate, pos);
    }
    // Only days up to 12 can pass as a month: "19580307" becomes "19580703".
    if (happens(r.birthDayMonth) && rec.birthDate.compare(6, 2, "12") <= 0) {
        std::swap_ranges(rec.birthDate.begin() + 4, rec.birthDate.begin() + 6, rec.birthDate.begin() + 6);
    }
    if (happens(r.birthMissing)) {
        rec.birthDate.clear();
    }

    if (happens(r.ssnMissing)) {
        rec.ssn.clear();
    }
    // The number may be empty from the step above or from MakePerson, and the digit changes need
    // all nine digits.
    if (happens(r.ssnTypo) && !rec.ssn.empty()) {
        ChangeDigit(rng, rec.ssn, rng.Below(9));
    }
    if (happens(r.ssnTranspose) && !rec.ssn.empty()) {
        SwapNeighbours(rec.ssn, rng.Below(8));
    }
    if (happens(r.sexMissing)) {
        rec.sex.clear();
    }

    // A new address replaces street, city and zip together, so typos are applied only to an
    // address that was kept.
    if (happens(r.moved)) {
        AssignAddress(rng, rec);
    } else {
        if (happens(r.zipTypo)) {
            ChangeDigit(rng, rec.zip, 2 + rng.Below(3));
        }
        if (happens(r.streetTypo)) {
            // Not in the house number, so that the value never starts with a blank.
            Typo(rng, rec.street, rec.street.find(' ') + 1, kStreetWidth);
        }
    }
    if (happens(r.raceChange)) {
        AssignRace(rng, rec.race);
    }
}

} // namespace veltro::datagen
