#pragma once

#include "engine/settings/engine_settings.h"

#include <string>
#include <string_view>

namespace corvane {

// Sets the other forms of every linking field's missing values (missingForms, missingForms0): each byte
// string that shows the same text as one of the first numMissing (numMissing0) values by the display rule
// though its bytes differ, the value in the other encoding. Every run calls it before it tests a value, so
// that the tests below compare bytes and decode nothing. ASCII values have no other form.
void SetMissingValueForms(EngineSettings& s);

// Whether a file-1 value of linking field k (0-based among the linking fields) counts as missing: an empty
// value always; for a birth-date field (role 4) a value equal to `dateMissingValue`; for any other field a
// value equal, byte for byte, to one of the field's first `numMissing` file-1 missing values (at most 5) or
// to one of their other forms.
bool IsMissingValue1(int k, std::string_view value);

// The same for a file-2 value, with `dateMissingValue0` and the file-2 missing values.
bool IsMissingValue2(int k, std::string_view value);

// The test of IsMissingValue1 (File1) or IsMissingValue2 (File2) for one linking field, read from the
// settings once, for loops that test many values. Valid while the settings' missing values stay unchanged.
class MissingValueTest {
public:
    enum class Side { File1, File2 };
    MissingValueTest() = default;
    MissingValueTest(int k, Side side);

    bool operator()(std::string_view value) const {
        if (value.empty()) {
            return true;
        }
        if (birthDate_) {
            return value == *dateMissing_;
        }
        for (int i = 0; i < numMissing_; ++i) {
            if (value == missing_[i]) {
                return true;
            }
        }
        for (int i = 0; i < forms_->count; ++i) {
            if (value == forms_->value[i]) {
                return true;
            }
        }
        return false;
    }

private:
    static const OtherMissingForms kNoForms;

    bool birthDate_ = false;
    const std::string* dateMissing_ = nullptr;
    const std::string* missing_ = nullptr;
    int numMissing_ = 0;
    const OtherMissingForms* forms_ = &kNoForms;
};

} // namespace corvane
