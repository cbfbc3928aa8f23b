#pragma once

#include "engine/settings/engine_settings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The texts of the two queries that read file 1 from the database, and the checks that keep outside input
// from changing them.
namespace corvane {

// True when `name` is a plain identifier: one or more ASCII letters, digits and underscores.
bool IsPlainIdentifier(std::string_view name);

// True when `date` is exactly 8 digits forming a calendar date YYYYMMDD (years 0001 to 9999).
bool IsValidDxdate(std::string_view date);

// One query. `text` is the query as the log shows it; `statement` is what the driver receives when the
// dates are bound as parameters: `text` with each quoted date replaced by a "?" marker. Without subsetting
// both are the same and `dates` is empty.
struct DatabaseQuery {
    std::string text;
    std::string statement;
    std::vector<std::string> dates; // lowDxdate, highDxdate: the values of the markers, in order
    std::int32_t columns = 0;       // the columns the query selects (1 for the count query)
};

// The count query: "select count(*) from " and tableName, with the diagnosis-date subset when subsetting is
// 1. The settings must have passed RefusalReason.
DatabaseQuery CountQuery(const EngineSettings& s);

// The data query over fields 0..fieldCount-1 of the field table: the name of every field but the last whose
// phoneticType is below 1, then the last field's name, from tableName, with the subset when subsetting is 1.
// fieldCount must be 1..kMaxFields.
DatabaseQuery DataQuery(const EngineSettings& s, std::int32_t fieldCount);

// The number of fields a database read fills: numBlockingOnlyFields + numIdFields + numLinkFields.
std::int32_t DatabaseFieldCount(const EngineSettings& s);

// Why the settings cannot be made into the two queries, or empty when they can: the field count must be 1 to
// 100 and fit the field table, the table name and every field name that the data query selects must be
// plain identifiers, and with subsetting both dates must be valid.
std::string RefusalReason(const EngineSettings& s);

} // namespace corvane
