/*
 * Takes file 1 from a database in two steps. Count checks the settings, connects, runs the count
 * query and puts the result into the settings' rows; Read then fetches the selected fields into a
 * store over the same connection. Count has to come first, since it opens that connection and sets
 * bindDates_, by which both steps choose how the dates reach the driver. Linkage and deduplication
 * share the queries but differ in their log lines and in when they disconnect.
 */
#include "engine/input/database_input.h"

#include "engine/input/database_queries.h"
#include "engine/settings/engine_log.h"
#include "platform/text/secret_text.h"

namespace corvane {

DatabaseInput::DatabaseInput(OdbcSource& source, DatabaseRunKind kind, const Sink& sink)
    : source_(source), kind_(kind), sink_(sink) {}

// Goes by the same flag as Parameters, so the number of ? markers sent matches the number of
// values.
const std::string& DatabaseInput::Statement(const DatabaseQuery& query) const {
    return bindDates_ ? query.statement : query.text;
}

const std::vector<std::string>& DatabaseInput::Parameters(const DatabaseQuery& query) const {
    // A reference is returned, so the empty list has to outlive the call.
    static const std::vector<std::string> kNone;
    return bindDates_ ? query.dates : kNone;
}

DatabaseCount DatabaseInput::Count() {
    EngineSettings& s = Settings();
    const bool dedup = kind_ == DatabaseRunKind::Deduplication;
    sink_.Event6(kStatusQuerying);
    if (const std::string reason = RefusalReason(s); !reason.empty()) {
        Log().Line("Database read refused: ", reason);
        return {0, kStatusConnectionFailed};
    }
    // A connection string typed as the data source may carry a password of its own, and a user name
    // may have been typed with one.
    const std::string dataSource = veltro::text::WithoutPassword(s.dataSource, s.password);
    if (dedup) {
        Log().Line("data source:", dataSource);
    }
    source_.Connect(s.dataSource, s.userId, s.password);
    Log().Line("Connection=", source_.LastCode());
    if (!source_.Connected()) {
        Log().Line("Connection failed: ", source_.ConnectFailure());
        return {0, kStatusConnectionFailed};
    }
    if (!dedup) {
        Log().Line("");
        Log().Line("data source:", dataSource);
        Log().Line(veltro::text::WithoutPassword(s.userId, s.password, s.dataSource));
        // A given password is never logged; an empty one is logged as it is.
        Log().Line(s.password.empty() ? "" : kPasswordMask);
    }
    Log().Line(s.tableName);

    // The dates are checked already; binding them keeps them out of the statement text all the same.
    bindDates_ = source_.SupportsParameters();
    const DatabaseQuery query = CountQuery(s);
    DatabaseCount result;
    source_.QueryCount(Statement(query), result.count, Parameters(query));
    if (const OdbcFailure& failure = source_.QueryFailure()) {
        Log().Line("the count query failed (", failure.step,
                   "), so the table is taken as empty: ", failure.reason);
    }
    s.rows = result.count;
    if (dedup) {
        Log().Line("# of records=", result.count);
        // A count query that failed with a count of 0 ends here too. Linkage returns no status for
        // a count of 0 and stays connected.
        if (result.count == 0) {
            source_.Disconnect();
            result.status = kStatusEmptyInput;
        }
    }
    return result;
}

bool DatabaseInput::ReadFailed(const RecordStore& store) const {
    const OdbcFailure& failure = source_.QueryFailure();
    Log().Line("database read failed at record ", source_.RowsFetched() + 1, " of ", store.NumRecords(),
               " (table ", Settings().tableName, ", ", failure.step, "): ", failure.reason);
    return false;
}

bool DatabaseInput::Read(RecordStore& store) {
    const EngineSettings& s = Settings();
    const bool dedup = kind_ == DatabaseRunKind::Deduplication;
    const std::int32_t n = DatabaseFieldCount(s);
    const DatabaseQuery query = DataQuery(s, n);
    if (dedup) {
        Log().Line(query.text);
        // Names every field but the last, including phonetic ones that the query leaves out: with
        // n = 3, fields 0 and 1.
        for (std::int32_t k = 0; k + 1 < n; ++k) {
            Log().Line(s.fields[k].name);
        }
        Log().Line("rc=", source_.PrepareAndExecute(Statement(query)));
    } else {
        Log().Line("SQL: ", query.text);
    }
    // There is a binding for each field, but the query may select fewer columns: 5 fields, 2 of
    // them phonetic and not last, give 5 bindings and 3 columns.
    std::vector<ColumnBinding> bindings(static_cast<size_t>(n));
    source_.QueryWithColumns(Statement(query), bindings, Parameters(query),
                             static_cast<std::size_t>(query.columns));
    if (source_.QueryFailure()) {
        return ReadFailed(store);
    }
    sink_.Event6(kStatusReadingDatabase);
    if (source_.ReadQueryResult(bindings, store) != 0) {
        return ReadFailed(store);
    }
    if (!dedup) {
        Log().Line("get results done");
        return true;
    }
    Log().Line("finish reading");
    // The code is only logged: the rows are already in the store, so Read returns true whatever
    // the disconnect gives.
    const std::int16_t code = source_.Disconnect();
    Log().Line("disconnect=", code);
    if (code == kOdbcSuccess) {
        Log().Line("Disconnecting Tabard database done!");
    }
    return true;
}

} // namespace corvane
