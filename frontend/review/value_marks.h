#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the pair grid shows values: display formats, and the colours that mark missing and disagreeing
// values of the matching fields. Pure functions of their arguments and of the settings handed in.
namespace veltro {

class MatchSetting;

// The text shown for a stored value in display format `code` (0 as stored, 2 phone, 4 zip+4, 6 social
// security number, 8 mm/dd/yyyy, 9 yyyy/mm/dd; any other code gives "").
std::string FormatValue(std::int16_t code, std::string_view value);
// The value without "/", "-", "(" and ")".
std::string defaultStr(std::string_view value);

// The matching-field tests of one review, over the settings and the report's column names.
class MatchingFields {
public:
    // `rptColName` holds "Score", "Class", then the report's columns; numRptCols entries are used.
    MatchingFields(const MatchSetting& settings, const std::vector<std::string>& rptColName,
                   std::int16_t numRptCols);

    // The rptColName index of the matching field a column header names; below 1 when none.
    int findNameIndex(std::string_view name) const;
    // The value is missing for matching field f of File 1 (File 2): blank, or one of the field's missing
    // values in bytes that show its text (text::SameTextForms, as the run takes them), or for a date field
    // holding one of its missing codes.
    bool ismissing(std::string_view value, int f) const;
    bool ismissing0(std::string_view value, int f) const;
    // The File 1 and File 2 values of matching field f agree.
    bool isExactmatch(std::string_view value1, std::string_view value2, int f) const;

    // The colour both cells of a pair's column take, from the column's header and the two texts shown;
    // none when the column is no matching field or the values are neither missing nor disagreeing (or
    // their colour is white, &HFFFFFF, which marks nothing).
    std::optional<std::int32_t> Mark(std::string_view header, std::string_view shown1,
                                     std::string_view shown2, std::int32_t missingColor,
                                     std::int32_t noMatchColor) const;

private:
    bool missingIn(const std::string& list, std::string_view value, int f) const;

    const MatchSetting& settings_;
    const std::vector<std::string>& rptColName_;
    std::int16_t numRptCols_;
};

} // namespace veltro
