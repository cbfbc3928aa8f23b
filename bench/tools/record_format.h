#pragma once

#include "bench/tools/person.h"

#include <array>
#include <string>
#include <string_view>

namespace veltro::datagen {

// One column of the generated files: its name (header line and record layout) and its fixed width.
struct FieldSpec {
    std::string_view name;
    int width;
};

inline constexpr std::array<FieldSpec, 14> kFields = {{
    {"ID", 10},
    {"LASTNAME", kLastWidth},
    {"FIRSTNAME", kGivenWidth},
    {"MIDDLENAME", kGivenWidth},
    {"SEX", 1},
    {"BIRTHDATE", 8},     // YYYYMMDD
    {"BIRTHDATE_MDY", 8}, // the same date as MMDDYYYY
    {"SSN", 9},
    {"STREET", kStreetWidth},
    {"CITY", kCityWidth},
    {"ZIP", 5},
    {"RACE", 2},
    {"DXDATE", 8},
    {"TRUEKEY", 10},
}};

// How a data file is written. Fixed-width files have no header line; every line holds every field,
// blank-padded to its width.
struct FileFormat {
    bool fixedWidth = false;
    char delimiter = ',';
    bool header = false;
    bool crlf = false;
};

// The field values of a record in column order, each cut to its width and without leading or trailing
// blanks, so that a delimited file and a fixed-width file hold the same values. `mdy` is scratch for the
// MMDDYYYY date and must outlive the views.
std::array<std::string_view, kFields.size()> FieldValues(const PersonRecord& rec, char (&mdy)[8]);

// Appends the header line (delimited files with a header only) or one record, with its line end.
void AppendHeader(const FileFormat& format, std::string& out);
void AppendRecord(const PersonRecord& rec, const FileFormat& format, std::string& out);

// The record layout file of the fixed-width format: one line "name,start,length" a field, CR LF ends.
std::string LayoutText();

} // namespace veltro::datagen
