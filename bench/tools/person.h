#pragma once

#include "bench/tools/random.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace veltro::datagen {

// One registry record as the generator writes it. Values hold only A-Z, 0-9, blanks and hyphens, never
// a leading or trailing blank; a missing value is empty.
struct PersonRecord {
    std::string id;        // record ID, unique within its file
    std::string last;      // last name
    std::string first;     // first name
    std::string middle;    // middle name or initial
    std::string sex;       // 1 male, 2 female, 9 unknown
    std::string birthDate; // YYYYMMDD
    std::string ssn;       // nine digits
    std::string street;    // house number and street
    std::string city;
    std::string zip;    // five digits
    std::string race;   // two-digit code
    std::string dxDate; // diagnosis date, YYYYMMDD
    std::string key;    // the true-match key: equal exactly when two records are of the same person
};

// How often each change is made to a second record of a person. The defaults are the "default
// corruption"; a scale multiplies them all (0 gives exact copies).
struct ChangeRates {
    double swapNames = 0.02;  // first and last name exchanged
    double lastTypo = 0.08;   // one letter wrong, missing, added or two letters exchanged
    double lastChange = 0.06; // women only: a new (or hyphenated) surname
    double nickname = 0.10;   // a nickname in place of the first name, where the name has one
    double firstTypo = 0.06;
    double middleDrop = 0.10;    // middle name missing
    double middleInitial = 0.10; // middle name cut to its initial
    double birthMissing = 0.02;
    double birthTranspose = 0.04; // two neighbouring digits of the birth date exchanged
    double birthDayMonth = 0.02;  // day and month exchanged
    double ssnMissing = 0.08;
    double ssnTypo = 0.03;
    double ssnTranspose = 0.02;
    double sexMissing = 0.01;
    double moved = 0.15; // a new street, town and zip
    double zipTypo = 0.03;
    double streetTypo = 0.05;
    double raceChange = 0.04;
    double otherDiagnosis = 0.30; // another diagnosis date
};

// Makes persons and second records of persons. Person n is the same for the same seed, whatever else is
// generated, so records can be made again from their numbers alone.
class PersonGenerator {
public:
    explicit PersonGenerator(uint64_t seed) : seed_(seed) {}

    // Fills `out` (id left empty) with person `person` as first recorded.
    void MakePerson(uint64_t person, PersonRecord& out) const;

    // Changes `rec` the way a second record of the same person differs from the first.
    void ChangeCopy(Rng& rng, double scale, PersonRecord& rec) const;

private:
    uint64_t seed_;
    ChangeRates rates_;
};

// Formats n as `digits` decimal digits with leading zeros, after `prefix`.
std::string& AssignNumber(std::string& out, std::string_view prefix, uint64_t n, int digits);

// Shares of the population that the name tables describe (NameTableTexts) and MakePerson draws.
inline constexpr double kListedSurnameShare = 0.5; // the rest are made-up rare names
inline constexpr double kListedGivenShare = 0.9;
inline constexpr double kMaleShare = 0.49;
inline constexpr double kUnknownSexShare = 0.003; // these get a man's or a woman's name at even odds

// Widths of the fields in a fixed-width file; values are cut to them in every format.
inline constexpr int kLastWidth = 20;
inline constexpr int kGivenWidth = 15;
inline constexpr int kStreetWidth = 30;
inline constexpr int kCityWidth = 20;

} // namespace veltro::datagen
