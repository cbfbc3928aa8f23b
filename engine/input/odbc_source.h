#pragma once

#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File 1 from the database over ODBC 3 (unixODBC): the connection, the count and data queries, and the row
// reader that fills a record store, coding the phonetic fields on the way.
namespace corvane {

// The ODBC types these declarations need, without the driver manager's headers, whose Windows type names
// clash with the COM-style runtime's; odbc_source.cpp checks that they match.
using OdbcLength = long;                  // SQLLEN
using OdbcUnsignedLength = unsigned long; // SQLULEN
using OdbcHandle = void*;                 // SQLHANDLE
constexpr OdbcLength kOdbcNullData = -1;  // SQL_NULL_DATA
constexpr std::int16_t kOdbcSuccess = 0;  // SQL_SUCCESS

// The most columns one data query binds.
constexpr std::int32_t kMaxColumnBindings = 100;
// The size of a column's name and value buffers: 255 characters and a terminator.
constexpr std::size_t kColumnBufferSize = 256;

// One column of the data query: what the driver describes of it, and the buffer that each fetched row fills.
// Bound by address, so a list must not grow, shrink or move between QueryWithColumns and the last fetch.
struct ColumnBinding {
    std::uint16_t number = 0; // 1-based column number
    char columnName[kColumnBufferSize] = {};
    std::int16_t nameLength = 0;
    std::int16_t dataType = 0;
    OdbcUnsignedLength columnSize = 0;
    std::int16_t decimalDigits = 0;
    std::int16_t nullable = 0;
    char value[kColumnBufferSize] = {};
    // The fetched length, 0 for an empty text, SQL_NULL_DATA for NULL. An SQLLEN, as the driver manager
    // writes it (64 bits here); a column that no fetch fills stays SQL_NULL_DATA.
    OdbcLength indicator = kOdbcNullData;
};

// Where a field of the store takes its text: result column `column` (counted from 0; -1: none, the field
// stays empty), stored as its Soundex (phoneticType 1) or NYSIIS code (other positive types) when
// phoneticType is above 0, else as it is.
struct ColumnSource {
    std::int32_t column = -1;
    std::int32_t phoneticType = 0;
};

// The sources of fields 0..fieldCount-1 (at most kMaxFields) of the settings' field table for the data query
// over them. With B numBlockingOnlyFields and P the phonetic fields among them: a phonetic field k below B
// reads the column of the linking field phoneticFields[k] (phoneticFields[k] + B - P); every other field
// k reads column k - P. A column that the query does not select gives -1.
std::vector<ColumnSource> MapColumns(const EngineSettings& s, std::int32_t fieldCount);

// The first call of a query that failed: what it did and the driver's reason.
struct OdbcFailure {
    std::string step;   // "running the query", "binding column 3", "fetching the row", ...
    std::string reason; // "SQLSTATE <state>: <message>", or the code when the driver gave no reason
    explicit operator bool() const { return !step.empty(); }
};

// One connection to the database and the statement of its last query. Every call's return code goes into
// LastCode(). Owns its handles and frees them when destroyed; neither copyable nor movable.
class OdbcSource {
public:
    // Allocates the environment, sets it to ODBC version 3 and allocates the connection, each step only when
    // the one before returned SQL_SUCCESS; without `allocate`, none of that until Connect (for a run that may
    // never connect: setting up the driver manager takes a millisecond or more).
    explicit OdbcSource(bool allocate = true);
    // Frees the statement, disconnects when connected, then frees the connection and the environment.
    ~OdbcSource();
    OdbcSource(const OdbcSource&) = delete;
    OdbcSource& operator=(const OdbcSource&) = delete;

    // Frees the handles held, allocates them afresh as the constructor does and, when that succeeded,
    // connects with the three texts. Logs "Connection established" without a line end when connected.
    void Connect(const std::string& dataSource, const std::string& userId, const std::string& password);
    // True when the last Connect returned SQL_SUCCESS or SQL_SUCCESS_WITH_INFO; every other code is a
    // failure.
    bool Connected() const { return connected_; }
    // Why the last Connect failed: the driver's first diagnostic record as "SQLSTATE <state>: <message>",
    // with the password and the data source's password keys masked
    // (veltro::text::WithoutPassword); empty after a connection.
    const std::string& ConnectFailure() const { return connectFailure_; }
    // True when the connection's driver provides SQLBindParameter. Does not change LastCode().
    bool SupportsParameters() const;

    // Runs a one-value query on a new statement and fetches its value into `count` (0 unless a row comes).
    // `parameters` are bound, in order, to the query's "?" markers as text. Returns the fetch's code; a
    // failed call shows in QueryFailure().
    std::int16_t QueryCount(const std::string& query, std::int32_t& count,
                            const std::vector<std::string>& parameters = {});
    // Runs the data query on a new statement, describes and binds column i + 1 as text into entry i of
    // `list`, and logs "finish creating record descriptor? " with LastCode(), which it returns. `list` must
    // outlive the last fetch of this statement. The query selects `columns` columns: describing or binding
    // the entries beyond them (those of phonetic fields, which read another field's column) may fail without
    // failing the query. Any other failed call shows in QueryFailure().
    std::int16_t QueryWithColumns(const std::string& query, std::vector<ColumnBinding>& list,
                                  const std::vector<std::string>& parameters = {},
                                  std::size_t columns = SIZE_MAX);
    // Fetches every row of the data query into records 0.. of `store`, mapped by MapColumns over the
    // settings: NULL, empty and blank-only values leave the field empty, others are trimmed (and cut to the
    // field's width by the store). Rows beyond the store's records are not stored and are counted in the log.
    // A failed fetch is never taken for a row, nor for the end of the result: the reading stops there and
    // returns the fetch's code, with the reason in QueryFailure() and the rows before it in RowsFetched().
    // Returns 0 when the result was read to its end.
    std::int16_t ReadQueryResult(std::vector<ColumnBinding>& list, RecordStore& store);

    // The first failed call of the last query (from its statement's allocation to its last fetch), with any
    // password of the last Connect masked (veltro::text::WithoutPassword); empty when none failed.
    const OdbcFailure& QueryFailure() const { return failure_; }
    // The rows of the last query that ReadQueryResult fetched, stored or not.
    std::uint64_t RowsFetched() const { return rowsFetched_; }

    // Prepares `query` on the statement of the last query and executes it; returns the execution's code.
    std::int16_t PrepareAndExecute(const std::string& query);
    // Frees the statement and disconnects; returns SQLDisconnect's code (an error code when not connected).
    std::int16_t Disconnect();

    // The code of the last ODBC call made: SQL_SUCCESS 0, SQL_SUCCESS_WITH_INFO 1, SQL_NO_DATA 100,
    // SQL_ERROR -1, ...
    std::int16_t LastCode() const { return lastCode_; }

private:
    // Allocates the environment (ODBC 3) and the connection, each only after a SQL_SUCCESS.
    void AllocateHandles();
    void FreeHandles();
    void FreeStatement();
    // Frees the last statement, allocates a new one, binds `parameters` to it and executes `query`.
    void Execute(const std::string& query, const std::vector<std::string>& parameters);
    std::int16_t Record(std::int16_t code) { return lastCode_ = code; }
    // Records `code` and, when it is a failure (any code but success, success with information and no
    // data) and none was noted since the query began, notes `step` with the statement's (or, without one, the
    // connection's) first diagnostic record. Returns the code.
    std::int16_t Check(std::int16_t code, const std::string& step);

    OdbcHandle environment_ = nullptr;
    OdbcHandle connection_ = nullptr;
    OdbcHandle statement_ = nullptr;
    std::int16_t lastCode_ = kOdbcSuccess;
    bool connected_ = false;
    std::string connectFailure_;
    std::string password_;   // of the last Connect: masked out of the drivers' reasons
    std::string dataSource_; // likewise: a connection string may carry a password of its own
    OdbcFailure failure_;
    std::uint64_t rowsFetched_ = 0;
    std::int32_t countValue_ = 0;              // bound target of the count query
    OdbcLength countIndicator_ = 0;            // its length indicator
    std::vector<std::string> parameters_;      // bound by address to the last statement's markers
    std::vector<OdbcLength> parameterLengths_; // their length indicators
};

} // namespace corvane
