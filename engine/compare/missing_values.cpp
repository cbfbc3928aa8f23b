/*
 * Precomputes, for each linking field and each file, the other byte forms of its missing values,
 * and sets up the tests that use them. SetMissingValueForms writes the tables into the settings,
 * and a MissingValueTest then keeps only pointers into Settings(). The tables must therefore be
 * filled before a test is used, and again whenever the missing values change.
 */
#include "engine/compare/missing_values.h"

#include "platform/text/shown_text.h"

#include <algorithm>

namespace corvane {

namespace {

// The forms of the first `n` of `missing` that are none of those values, each once.
void SetOtherForms(const std::string* missing, int n, OtherMissingForms& forms) {
    forms = OtherMissingForms{};
    const std::string* values = missing + std::clamp(n, 0, kMaxMissing);
    for (const std::string* v = missing; v != values; ++v) {
        const std::vector<std::string> same = veltro::text::SameTextForms(*v);
        // Starts at the second form, which relies on SameTextForms returning at least one.
        for (auto form = same.begin() + 1; form != same.end(); ++form) {
            const std::string* kept = forms.value;
            const std::string* taken = kept + forms.count;
            // Two missing values can share a form, and a form can itself be listed as a missing
            // value; neither case adds an entry.
            if (std::find(missing, values, *form) == values && std::find(kept, taken, *form) == taken) {
                forms.value[forms.count++] = *form;
            }
        }
    }
}

} // namespace

// Default-made tests point here, so operator() needs no null check.
const OtherMissingForms MissingValueTest::kNoForms;

void SetMissingValueForms(EngineSettings& s) {
    for (int k = 0; k < kMaxLinkFields; ++k) {
        const MatchFieldParams& p = s.matchParams[k];
        SetOtherForms(p.missing, p.numMissing, s.missingForms[k]);
        SetOtherForms(p.missing0, p.numMissing0, s.missingForms0[k]);
    }
}

// An empty value is missing for every role: an empty birth date must not agree with anything.
MissingValueTest::MissingValueTest(int k, Side side) {
    const EngineSettings& s = Settings();
    const MatchFieldParams& p = s.matchParams[k];
    const bool file1 = side == Side::File1;
    // With this set, operator() looks at the date value alone and ignores the field's own list.
    birthDate_ = s.LinkField(k).role == kRoleBirthDate;
    dateMissing_ = file1 ? &s.dateMissingValue : &s.dateMissingValue0;
    missing_ = file1 ? p.missing : p.missing0;
    numMissing_ = std::clamp(file1 ? p.numMissing : p.numMissing0, 0, kMaxMissing);
    forms_ = file1 ? &s.missingForms[k] : &s.missingForms0[k];
}

bool IsMissingValue1(int k, std::string_view value) {
    return MissingValueTest(k, MissingValueTest::Side::File1)(value);
}

bool IsMissingValue2(int k, std::string_view value) {
    return MissingValueTest(k, MissingValueTest::Side::File2)(value);
}

} // namespace corvane
