/*
 * Turns the settings into the count and data queries, and tells beforehand whether that can be
 * done. Table and column names are pasted into the SQL as they stand, so RefusalReason must have
 * accepted the settings before CountQuery or DataQuery is called. Both builders write their select
 * list and leave the rest to AppendSource, which keeps the logged text and the driver's statement
 * in step. ForEachSelectedField serves the check and the data query alike, so the names checked
 * are the names used.
 */
#include "engine/input/database_queries.h"

#include "engine/input/odbc_source.h"

namespace corvane {

bool IsPlainIdentifier(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        // Explicit ranges keep the result independent of the locale and turn away bytes above
        // 0x7f, along with blanks, quotes and dots: PAT_01 passes, db.PAT does not.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return true;
}

bool IsValidDxdate(std::string_view date) {
    if (date.size() != 8) {
        return false;
    }
    int digits[8];
    for (size_t i = 0; i < 8; ++i) {
        if (date[i] < '0' || date[i] > '9') {
            return false;
        }
        digits[i] = date[i] - '0';
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    // The month has to be in range before it indexes kDays. For 20240229 the leap day raises
    // February's 28 to 29 and the date passes; 19000229 fails, as 1900 is no leap year.
    if (year < 1 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

namespace {

// The subset clause in its two spellings: the count query's and the data query's differ in the case of
// patientID and in the blank before the second comparison.
struct SubsetClause {
    const char* head;   // up to the low date
    const char* middle; // between the two dates
};
constexpr SubsetClause kCountSubset = {
    " where patientid in ( select patientID from medicalsum where dxdate >= ", " and dxdate <= "};
constexpr SubsetClause kDataSubset = {
    " where patientid in ( select patientid from medicalsum where dxdate >= ", " and dxdate<= "};

// Appends " from T" and, with subsetting, the subset clause: the dates quoted into `text`, as markers into
// `statement`.
void AppendSource(const EngineSettings& s, const SubsetClause& clause, DatabaseQuery& query) {
    query.text += " from ";
    query.text += s.tableName;
    // Copied before any date is added: up to here both spellings are the same, and they part only
    // at the dates.
    query.statement = query.text;
    if (s.subsetting != 1) {
        return;
    }
    query.text += clause.head;
    // The dates need no escaping, because RefusalReason lets only 8 digits through when subsetting
    // is 1.
    query.text += "'" + s.lowDxdate + "'";
    query.text += clause.middle;
    query.text += "'" + s.highDxdate + "')";
    query.statement += clause.head;
    query.statement += "?";
    query.statement += clause.middle;
    query.statement += "?)";
    query.dates = {s.lowDxdate, s.highDxdate};
}

// The fields whose names the data query selects: each field but the last that is not phonetic, and the last.
template <typename Visit>
void ForEachSelectedField(const EngineSettings& s, std::int32_t fieldCount, Visit visit) {
    for (std::int32_t k = 0; k < fieldCount; ++k) {
        // With phonetic types 0, 1, 0, 2 the fields visited are 0, 2 and 3.
        if (k == fieldCount - 1 || s.fields[k].phoneticType < 1) {
            visit(k);
        }
    }
}

// Log lines show outside text as it is, but never a line break that would forge a line of their own.
std::string Shown(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        // Without the cast, bytes from 0x80 up could be negative and would become question marks.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return "\"" + shown + "\"";
}

} // namespace

DatabaseQuery CountQuery(const EngineSettings& s) {
    DatabaseQuery query;
    query.text = "select count(*)";
    query.columns = 1;
    AppendSource(s, kCountSubset, query);
    return query;
}

DatabaseQuery DataQuery(const EngineSettings& s, std::int32_t fieldCount) {
    DatabaseQuery query;
    query.text = "select ";
    ForEachSelectedField(s, fieldCount, [&](std::int32_t k) {
        query.text += s.fields[k].name;
        // The field number can decide the comma because the last field is always visited: if field
        // 1 of 3 is phonetic, the list is still name 0, comma, name 2.
        if (k < fieldCount - 1) {
            query.text += ", ";
        }
        ++query.columns;
    });
    AppendSource(s, kDataSubset, query);
    return query;
}

std::int32_t DatabaseFieldCount(const EngineSettings& s) {
    return s.numBlockingOnlyFields + s.numIdFields + s.numLinkFields;
}

std::string RefusalReason(const EngineSettings& s) {
    // Summed in 64 bits so that huge counts cannot wrap into the accepted range.
    const std::int64_t n = std::int64_t{s.numBlockingOnlyFields} + s.numIdFields + s.numLinkFields;
    if (n < 1 || n > kMaxColumnBindings) {
        return "a database read takes 1 to " + std::to_string(kMaxColumnBindings) + " fields, not " +
               std::to_string(n);
    }
    // A sum in range can hide a negative part, such as -1 + 2 + 3 = 4, so each count is tested
    // too.
    if (n > kMaxFields || s.numBlockingOnlyFields < 0 || s.numIdFields < 0 || s.numLinkFields < 0) {
        return "the field counts (" + std::to_string(s.numBlockingOnlyFields) + " blocking only, " +
               std::to_string(s.numIdFields) + " identification, " + std::to_string(s.numLinkFields) +
               " linking) do not fit the field table of " + std::to_string(kMaxFields) + " fields";
    }
    if (!IsPlainIdentifier(s.tableName)) {
        return "the table name " + Shown(s.tableName) + " is not a plain name (letters, digits, underscore)";
    }
    std::string reason;
    ForEachSelectedField(s, static_cast<std::int32_t>(n), [&](std::int32_t k) {
        // The walk cannot be stopped early, so the first bad name is kept and later ones are
        // passed over.
        if (reason.empty() && !IsPlainIdentifier(s.fields[k].name)) {
            reason = "the name " + Shown(s.fields[k].name) + " of field " + std::to_string(k) +
                     " is not a plain name (letters, digits, underscore)";
        }
    });
    if (!reason.empty()) {
        return reason;
    }
    if (s.subsetting == 1) {
        if (!IsValidDxdate(s.lowDxdate)) {
            return "the low diagnosis date " + Shown(s.lowDxdate) + " is not a date YYYYMMDD";
        }
        if (!IsValidDxdate(s.highDxdate)) {
            return "the high diagnosis date " + Shown(s.highDxdate) + " is not a date YYYYMMDD";
        }
    }
    return {};
}

} // namespace corvane
