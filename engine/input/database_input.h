#pragma once

#include "engine/input/database_queries.h"
#include "engine/input/odbc_source.h"
#include "engine/interface/sink.h"
#include "engine/store/record_store.h"

#include <cstdint>
#include <optional>

// The database steps of the runs: counting file 1 in the database and reading it into the run's store, with
// the events, log lines and outcome codes of the linkage and deduplication runs.
namespace corvane {

// Which run the steps belong to; the two log different lines and end differently on a count of 0.
enum class DatabaseRunKind { Linkage, Deduplication };

// What counting came to.
struct DatabaseCount {
    std::int32_t count = 0;
    // The code the run sends next, if any: kStatusConnectionFailed when the settings were refused or the
    // connection failed (the run then ends at once, leaving the log open), or, in a deduplication, for a
    // count of 0, kStatusEmptyInput (already disconnected; the run goes on to its own empty-input end).
    std::optional<RunStatusCode> status;
};

// File 1 from the database, in two steps around the construction of the run's store. Uses the settings
// record; `source` and the sink's callback object must outlive it.
class DatabaseInput {
public:
    DatabaseInput(OdbcSource& source, DatabaseRunKind kind, const Sink& sink);

    // Sends 101, checks the settings (RefusalReason), connects with dataSource, userId and password, logs the
    // connection (a failed one with the driver's reason), and runs the count query; the count goes into the
    // settings' rows. A count query that fails counts 0 (the table is taken as empty) and logs the driver's
    // reason, so that a missing table can be told from an empty one. The password is logged only as
    // kPasswordMask.
    DatabaseCount Count();

    // Builds and logs the data query, runs it with one column binding per field, sends 102 and fetches every
    // row into `store` (which has DatabaseFieldCount fields); a deduplication then disconnects. Only after a
    // Count that returned no status. Returns false when the data query, a binding of a column it selects or a
    // fetch failed, after logging "database read failed at record <n> of <records>" with the table, the step
    // and the driver's reason: the store then holds part of the table at most, and must not be scored.
    bool Read(RecordStore& store);

private:
    // The query as the driver receives it, and its parameters: the dates bound where the driver allows it.
    const std::string& Statement(const DatabaseQuery& query) const;
    const std::vector<std::string>& Parameters(const DatabaseQuery& query) const;
    // Logs the failure of the data query or of its reading into `store`; returns false.
    bool ReadFailed(const RecordStore& store) const;

    OdbcSource& source_;
    DatabaseRunKind kind_;
    Sink sink_;
    bool bindDates_ = false;
};

} // namespace corvane
