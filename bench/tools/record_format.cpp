/*
 * Turns a person record into one line of a data file, delimited or blank-padded, and writes the
 * matching header line and layout text. Values are cut and trimmed the same way before the format
 * is looked at, and columns follow the order of kFields throughout. The append functions add to
 * the caller's string without clearing it.
 */
#include "bench/tools/record_format.h"

#include <algorithm>

namespace veltro::datagen {

namespace {

// Cuts before trimming, so a blank that the cut leaves at the end goes too: "AB CD" at width 3
// becomes "AB".
std::string_view Fit(std::string_view value, int width) {
    value = value.substr(0, static_cast<size_t>(width));
    while (!value.empty() && value.front() == ' ') {
        value.remove_prefix(1);
    }
    while (!value.empty() && value.back() == ' ') {
        value.remove_suffix(1);
    }
    return value;
}

void AppendLineEnd(const FileFormat& format, std::string& out) {
    if (format.crlf) {
        out.push_back('\r');
    }
    out.push_back('\n');
}

} // namespace

std::array<std::string_view, kFields.size()> FieldValues(const PersonRecord& rec, char (&mdy)[8]) {
    std::string_view birthMdy;
    // A date of any other length leaves the MMDDYYYY column empty; 19640305 becomes 03051964.
    if (rec.birthDate.size() == 8) {
        std::copy(rec.birthDate.begin() + 4, rec.birthDate.end(), mdy);
        std::copy(rec.birthDate.begin(), rec.birthDate.begin() + 4, mdy + 4);
        birthMdy = std::string_view(mdy, 8);
    }
    // The order must match kFields, whose widths and names are looked up by the same index.
    std::array<std::string_view, kFields.size()> values = {
        rec.id,  rec.last,   rec.first, rec.middle, rec.sex,  rec.birthDate, birthMdy,
        rec.ssn, rec.street, rec.city,  rec.zip,    rec.race, rec.dxDate,    rec.key,
    };
    for (size_t k = 0; k < values.size(); ++k) {
        values[k] = Fit(values[k], kFields[k].width);
    }
    return values;
}

void AppendHeader(const FileFormat& format, std::string& out) {
    if (format.fixedWidth || !format.header) {
        return;
    }
    for (size_t k = 0; k < kFields.size(); ++k) {
        if (k > 0) {
            out.push_back(format.delimiter);
        }
        out.append(kFields[k].name);
    }
    AppendLineEnd(format, out);
}

void AppendRecord(const PersonRecord& rec, const FileFormat& format, std::string& out) {
    char mdy[8];
    const auto values = FieldValues(rec, mdy);
    for (size_t k = 0; k < values.size(); ++k) {
        if (format.fixedWidth) {
            out.append(values[k]);
            // The subtraction cannot wrap below zero, because FieldValues has cut the value to
            // this width.
            out.append(static_cast<size_t>(kFields[k].width) - values[k].size(), ' ');
        } else {
            if (k > 0) {
                out.push_back(format.delimiter);
            }
            out.append(values[k]);
        }
    }
    AppendLineEnd(format, out);
}

std::string LayoutText() {
    std::string text;
    // Columns count from 1: ID takes 1 to 10, so LASTNAME starts at 11 and FIRSTNAME at 31.
    int start = 1;
    for (const FieldSpec& field : kFields) {
        text.append(field.name)
            .append(",")
            .append(std::to_string(start))
            .append(",")
            .append(std::to_string(field.width))
            .append("\r\n");
        start += field.width;
    }
    return text;
}

} // namespace veltro::datagen
