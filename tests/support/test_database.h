#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::testing {

// A SQLite database file reached through the SQLite ODBC driver as the data source kDataSource, with the
// driver manager's configuration (odbcinst.ini with call tracing on, odbc.ini) in a folder of this process.
// The first use sets ODBCSYSINI and ODBCINI, so it must come before any ODBC call of the process; the folder
// is removed when the process ends.
class TestDatabase {
public:
    static constexpr const char* kDataSource = "VeltroTest";

    // The database of this process.
    static TestDatabase& Get();

    // Replaces the database with a new one built by the SQL `script` (run by the sqlite3 program).
    void Create(const std::string& script) const;
    // Adds a further data source of that name on the same database to odbc.ini (kDataSource comes first),
    // with the driver's `options` ("StepAPI=1\n": one line each) after the database.
    void AddDataSource(const std::string& name, const std::string& options = "") const;
    // Adds a further data source of that name to odbc.ini on a database of its own, built by the SQL
    // `script`, which Create leaves as it is.
    void AddDatabase(const std::string& name, const std::string& script) const;
    // The SQLite driver runs a query whole when it is executed, so that a row that fails fails the
    // execution, unless the data source's StepAPI=1 has it step through the result as the rows are fetched,
    // so that a row that fails fails its fetch. kDataSource runs a query whole; the data source this
    // returns (added to odbc.ini on the first call) steps through it, on the same database.
    const char* SteppingDataSource() const;
    // The output of the sqlite3 program for `sql` on the database, one line a row, columns joined by '|'.
    std::string Query(const std::string& sql) const;

    // The size of the driver manager's call trace so far; pass it to CallsSince.
    std::uintmax_t TraceSize() const;
    // The ODBC functions entered since `offset` of the trace, in order ("SQLConnect", "SQLFetch", ...). The
    // driver manager traces an environment's allocation without an entry, so it does not appear.
    std::vector<std::string> CallsSince(std::uintmax_t offset) const;

private:
    TestDatabase();
    // Builds the database file `file` of the folder anew by the SQL `script`.
    void build(const std::string& file, const std::string& script) const;
    // Adds the data source `name` on the database file `file` of the folder to odbc.ini.
    void addDataSource(const std::string& name, const std::string& file, const std::string& options) const;
    std::string dir_;
    mutable int databases_ = 0;
};

} // namespace corvane::testing
