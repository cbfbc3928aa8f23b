/*
 * Copies the rows of an ODBC query into a RecordStore, and explains failures in words. Connect
 * builds the environment and connection handles; Execute then opens a fresh statement for each
 * query, on which QueryCount fetches one number or QueryWithColumns binds a text buffer per
 * column. ReadQueryResult must follow QueryWithColumns with the same list, since its fetches fill
 * those buffers, and MapColumns tells which column feeds which field. Query steps pass through
 * Check, which leaves the latest code in lastCode_ and the first failure's reason in failure_,
 * with the password taken out.
 */
#include "engine/input/odbc_source.h"

#include "engine/input/value_text.h"
#include "engine/phonetic/nysiis.h"
#include "engine/phonetic/soundex.h"
#include "engine/settings/engine_log.h"
#include "platform/text/secret_text.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace corvane {

// ODBC writes through pointers to these types, so they must be the very same types and not merely
// as wide.
static_assert(std::is_same_v<OdbcLength, SQLLEN> && std::is_same_v<OdbcUnsignedLength, SQLULEN>);
static_assert(std::is_same_v<OdbcHandle, SQLHANDLE> && std::is_same_v<std::int32_t, SQLINTEGER>);
static_assert(kOdbcNullData == SQL_NULL_DATA && kOdbcSuccess == SQL_SUCCESS);
static_assert(std::is_same_v<SQLRETURN, std::int16_t>); // LastCode keeps every code whole

namespace {

// A value cut to its buffer comes with SQL_SUCCESS_WITH_INFO, so that code has to count as
// success. SQL_NO_DATA is neither a success here nor a failure in Failed.
bool Succeeded(SQLRETURN code) {
    return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO;
}

// Any code but success, success with information and no data.
bool Failed(SQLRETURN code) {
    return !Succeeded(code) && code != SQL_NO_DATA;
}

// ODBC declares its input strings non-const although it only reads them, hence the cast. The
// pointer lasts no longer than `text` does.
SQLCHAR* Text(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// The cap keeps a long text from wrapping: 40,000 bytes cast straight to 16 bits would give
// -25,536, and negative lengths have meanings of their own in ODBC.
SQLSMALLINT ShortLength(const std::string& text) {
    return static_cast<SQLSMALLINT>(std::min<size_t>(text.size(), SHRT_MAX));
}

// The text a fetch left in a bound column; empty for NULL and for an empty value.
std::string_view FetchedText(const ColumnBinding& b) {
    // SQL_NO_TOTAL is negative like SQL_NULL_DATA, yet it comes with text in the buffer whose full
    // length the driver does not know. The view returned below points into the binding, so the
    // next fetch overwrites it.
    if (b.indicator <= 0 && b.indicator != SQL_NO_TOTAL) {
        return {};
    }
    // A value longer than the buffer arrives cut to 255 characters, its indicator holding the full length.
    return std::string_view(b.value, strnlen(b.value, sizeof b.value - 1));
}

// The first diagnostic record of `handle` as "SQLSTATE <state>: <message>"; empty when it has none.
std::string FirstDiagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    // The handle is null when its allocation failed; the caller then looks elsewhere for a reason.
    if (handle == nullptr) {
        return {};
    }
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetDiagRec(type, handle, 1, state, &native, message,
                                 static_cast<SQLSMALLINT>(sizeof message), &length))) {
        return {};
    }
    // A longer message arrives cut to the buffer, terminated.
    const auto* stateText = reinterpret_cast<const char*>(state);
    const auto* messageText = reinterpret_cast<const char*>(message);
    return "SQLSTATE " + std::string(stateText, strnlen(stateText, sizeof state - 1)) + ": " +
           std::string(messageText, strnlen(messageText, sizeof message - 1));
}

} // namespace

// Finds the result column of each field. Phonetic fields among the first b have no column of their
// own: they encode that of a later field, which phoneticFields counts from field b. With n = 5, b
// = 2 and only field 0 phonetic, fields 1 to 4 read columns 0 to 3; phoneticFields[0] = 1 gives 1
// + 2 - 1 = column 2, the one field 3 reads.
std::vector<ColumnSource> MapColumns(const EngineSettings& s, std::int32_t fieldCount) {
    // The clamps keep every index into s.fields below kMaxFields, and a negative count gives an
    // empty map.
    const std::int32_t n = std::clamp(fieldCount, 0, kMaxFields);
    const std::int32_t b = std::clamp(s.numBlockingOnlyFields, 0, n);
    std::int32_t phonetic = 0;
    for (std::int32_t k = 0; k < b; ++k) {
        phonetic += s.fields[k].phoneticType > 0 ? 1 : 0;
    }
    std::int32_t selected = n > 0 ? 1 : 0; // the last field, whatever its type
    for (std::int32_t k = 0; k + 1 < n; ++k) {
        selected += s.fields[k].phoneticType < 1 ? 1 : 0;
    }
    std::vector<ColumnSource> sources(static_cast<size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        ColumnSource& source = sources[static_cast<size_t>(k)];
        if (k < b && s.fields[k].phoneticType > 0) {
            source.phoneticType = s.fields[k].phoneticType;
            source.column = k < kMaxPhoneticFields ? s.phoneticFields[k] + b - phonetic : -1;
        } else {
            // Subtracting the count of all phonetic fields fits a field that stands after the last
            // of them.
            source.column = k - phonetic;
        }
        // A column the query does not select becomes -1, which ReadQueryResult skips, leaving the
        // field empty.
        if (source.column < 0 || source.column >= selected) {
            source.column = -1;
        }
    }
    return sources;
}

OdbcSource::OdbcSource(bool allocate) {
    if (allocate) {
        AllocateHandles();
    }
}

OdbcSource::~OdbcSource() {
    FreeHandles();
}

// Stops at the first code other than SQL_SUCCESS and leaves it in lastCode_, which Connect tests.
// The order is ODBC's: the version must be set on the environment before a connection can be
// allocated from it.
void OdbcSource::AllocateHandles() {
    Record(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_));
    if (lastCode_ != SQL_SUCCESS) {
        environment_ = nullptr;
        return;
    }
    // The attribute is an integer, so the version travels in the pointer argument itself, not
    // behind it.
    Record(SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                         SQL_IS_INTEGER));
    // The environment is kept here, so that Connect can still read its diagnostics; FreeHandles
    // releases it later.
    if (lastCode_ != SQL_SUCCESS) {
        return;
    }
    Record(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_));
    if (lastCode_ != SQL_SUCCESS) {
        connection_ = nullptr;
    }
}

// Also ends the statement's open cursor and its bindings. Setting the handle to null makes a
// second call do nothing.
void OdbcSource::FreeStatement() {
    if (statement_ != nullptr) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement_);
        statement_ = nullptr;
    }
}

// Children go before parents: the statement, then the connection, which must be disconnected
// before it can be freed, then the environment. The codes are not recorded, so lastCode_ keeps
// what it held.
void OdbcSource::FreeHandles() {
    FreeStatement();
    if (connection_ != nullptr) {
        if (connected_) {
            SQLDisconnect(connection_);
            connected_ = false;
        }
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        connection_ = nullptr;
    }
    if (environment_ != nullptr) {
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        environment_ = nullptr;
    }
}

void OdbcSource::Connect(const std::string& dataSource, const std::string& userId,
                         const std::string& password) {
    FreeHandles(); // allocating afresh over live handles would leak them
    connectFailure_.clear();
    // Kept for Check, which needs both to take the password out of the messages of later failures.
    password_ = password;
    dataSource_ = dataSource;
    AllocateHandles();
    if (lastCode_ == SQL_SUCCESS) {
        Record(SQLConnect(connection_, Text(dataSource), ShortLength(dataSource), Text(userId),
                          ShortLength(userId), Text(password), ShortLength(password)));
        connected_ = Succeeded(lastCode_);
    }
    if (connected_) {
        Log().Write("Connection established");
        return;
    }
    // Reading the diagnostics changes no return code: LastCode stays the failed call's.
    std::string reason = FirstDiagnostic(SQL_HANDLE_DBC, connection_);
    // When the connection handle could not be allocated, the record of that failure is on the
    // environment.
    if (reason.empty()) {
        reason = FirstDiagnostic(SQL_HANDLE_ENV, environment_);
    }
    if (reason.empty()) {
        reason = "the driver manager gave no reason (code " + std::to_string(lastCode_) + ")";
    }
    // A driver may quote the connection string, or only its password.
    connectFailure_ = veltro::text::WithoutPassword(reason, password, dataSource);
}

bool OdbcSource::SupportsParameters() const {
    if (!connected_) {
        return false;
    }
    // The driver manager fills this as a bitmap with one bit a function, which SQL_FUNC_EXISTS
    // tests below.
    SQLUSMALLINT functions[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE] = {};
    if (!Succeeded(SQLGetFunctions(connection_, SQL_API_ODBC3_ALL_FUNCTIONS, functions))) {
        return false;
    }
    return SQL_FUNC_EXISTS(functions, SQL_API_SQLBINDPARAMETER) == SQL_TRUE;
}

// Records the code and hands it back unchanged. Only the first failure since Execute reset
// failure_ is described, because the steps after it often fail merely as its consequence.
std::int16_t OdbcSource::Check(std::int16_t code, const std::string& step) {
    Record(code);
    if (!Failed(code) || failure_) {
        return code;
    }
    // Read at once: the next call on the handle clears its diagnostics.
    std::string reason = statement_ != nullptr ? FirstDiagnostic(SQL_HANDLE_STMT, statement_)
                                               : FirstDiagnostic(SQL_HANDLE_DBC, connection_);
    if (reason.empty()) {
        reason = "the driver gave no reason (code " + std::to_string(code) + ")";
    }
    failure_ = {step, veltro::text::WithoutPassword(reason, password_, dataSource_)};
    return code;
}

// Does not stop at a failed step: the calls after it still run, on a null statement if none was
// allocated, and return errors of their own. The cause stays in failure_, while lastCode_ ends as
// the code of the last call.
void OdbcSource::Execute(const std::string& query, const std::vector<std::string>& parameters) {
    FreeStatement();
    failure_ = {};
    rowsFetched_ = 0;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement_), "allocating a statement");
    if (!Succeeded(lastCode_)) {
        statement_ = nullptr;
    }
    // SQLBindParameter stores addresses that are read only when the query runs, so the values and
    // lengths live in members and both vectors have their final size before the first bind.
    parameters_ = parameters;
    parameterLengths_.assign(parameters_.size(), 0);
    for (size_t i = 0; i < parameters_.size(); ++i) {
        std::string& value = parameters_[i];
        parameterLengths_[i] = static_cast<SQLLEN>(value.size());
        // Parameters are numbered from 1. For "Smith" the column size and the length are 5, and
        // the buffer is 6 with its terminator.
        Check(SQLBindParameter(statement_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                               SQL_VARCHAR, value.size(), 0, value.data(),
                               static_cast<SQLLEN>(value.size() + 1), &parameterLengths_[i]),
              "binding parameter " + std::to_string(i + 1));
    }
    Check(SQLExecDirect(statement_, Text(query), SQL_NTS), "running the query");
}

// Returns the fetch's code; `count` stays 0 when there is no row, the value is NULL or a step
// failed.
std::int16_t OdbcSource::QueryCount(const std::string& query, std::int32_t& count,
                                    const std::vector<std::string>& parameters) {
    count = 0;
    Execute(query, parameters);
    SQLSMALLINT columns = 0;
    Check(SQLNumResultCols(statement_, &columns), "counting the result's columns");
    countValue_ = 0;
    countIndicator_ = SQL_NULL_DATA;
    // Binds the last column of the result, as its number equals the column count. The target is a
    // member because the binding outlives this call, along with the statement.
    Check(SQLBindCol(statement_, static_cast<SQLUSMALLINT>(columns), SQL_C_SLONG, &countValue_, 0,
                     &countIndicator_),
          "binding the count");
    const std::int16_t fetched = Check(SQLFetch(statement_), "fetching the count");
    if (Succeeded(fetched) && countIndicator_ != SQL_NULL_DATA) {
        count = countValue_;
    }
    return fetched;
}

// The driver keeps the addresses of the buffers in `list`, so the vector must not grow or move its
// elements until ReadQueryResult is done. The code returned is that of the last bind, or of
// running the query when `list` is empty.
std::int16_t OdbcSource::QueryWithColumns(const std::string& query, std::vector<ColumnBinding>& list,
                                          const std::vector<std::string>& parameters, std::size_t columns) {
    Execute(query, parameters);
    for (size_t i = 0; i < list.size(); ++i) {
        ColumnBinding& b = list[i];
        const auto column = static_cast<SQLUSMALLINT>(i + 1);
        const std::string number = std::to_string(i + 1);
        // A column the query does not select may be refused; only what it leaves in LastCode shows it.
        const auto checked = [&](SQLRETURN code, const char* step) {
            return i < columns ? Check(code, step + number) : Record(code);
        };
        checked(SQLDescribeCol(statement_, column, reinterpret_cast<SQLCHAR*>(b.columnName),
                               static_cast<SQLSMALLINT>(sizeof b.columnName), &b.nameLength, &b.dataType,
                               &b.columnSize, &b.decimalDigits, &b.nullable),
                "describing column ");
        b.number = column;
        // A column whose binding is refused is never written by a fetch; preset like this it reads
        // as NULL in FetchedText.
        b.value[0] = '\0';
        b.indicator = SQL_NULL_DATA;
        checked(SQLBindCol(statement_, column, SQL_C_CHAR, b.value, static_cast<SQLLEN>(sizeof b.value),
                           &b.indicator),
                "binding column ");
    }
    Log().Line("finish creating record descriptor? ", lastCode_);
    return lastCode_;
}

// Returns 0 once the rows run out, else the code of the fetch that failed; the records stored
// before it stay in `store`.
std::int16_t OdbcSource::ReadQueryResult(std::vector<ColumnBinding>& list, RecordStore& store) {
    Log().Line("start to read data");
    const std::vector<ColumnSource> sources =
        MapColumns(Settings(), static_cast<std::int32_t>(store.NumFields()));
    std::uint32_t stored = 0;
    std::uint64_t dropped = 0;
    std::int16_t result = 0;
    for (;;) {
        const std::int16_t code = Check(SQLFetch(statement_), "fetching the row");
        if (code == SQL_NO_DATA) {
            break;
        }
        if (!Succeeded(code)) {
            // The rows after it are unknown: what was stored is not the table.
            result = code;
            break;
        }
        ++rowsFetched_;
        // Later rows are still fetched, only to be counted: with 100 records and 103 rows,
        // rowsFetched_ ends at 103 and `dropped` at 3.
        if (stored >= store.NumRecords()) {
            ++dropped; // the table grew after it was counted
            continue;
        }
        for (std::uint32_t k = 0; k < sources.size(); ++k) {
            const ColumnSource& source = sources[k];
            if (source.column < 0 || static_cast<size_t>(source.column) >= list.size()) {
                continue;
            }
            const std::string_view fetched = FetchedText(list[static_cast<size_t>(source.column)]);
            if (fetched.empty()) {
                continue; // NULL or empty: the field stays empty
            }
            // A value that trims to nothing is still given to Soundex or Nysiis in a phonetic
            // field, while a plain field is left empty.
            const std::string_view text = Trimmed(fetched);
            if (source.phoneticType == kPhoneticSoundex) {
                char soundex[5];
                store.StoreFieldValue(stored, k, Soundex(text, soundex));
            } else if (source.phoneticType > 0) {
                store.StoreFieldValue(stored, k, Nysiis(text));
            } else if (!text.empty()) {
                store.StoreFieldValue(stored, k, text);
            }
        }
        // A row takes up a record even when all its fields were empty, so records keep the order
        // of the rows.
        ++stored;
    }
    if (dropped > 0) {
        Log().Line(dropped, " rows beyond the ", store.NumRecords(), " counted records were not stored");
    }
    return result;
}

// Runs on the statement already open. Both codes go to Record and not to Check, so failure_ is not
// set, and the execute's code replaces that of the prepare.
std::int16_t OdbcSource::PrepareAndExecute(const std::string& query) {
    Record(SQLPrepare(statement_, Text(query), SQL_NTS));
    return Record(SQLExecute(statement_));
}

// The connection and environment handles stay allocated until the next Connect or the destructor.
// If disconnecting fails, connected_ stays true and FreeHandles tries again.
std::int16_t OdbcSource::Disconnect() {
    FreeStatement(); // a connection with a statement still open refuses to disconnect
    if (connection_ == nullptr) {
        return Record(SQL_INVALID_HANDLE);
    }
    Record(SQLDisconnect(connection_));
    if (Succeeded(lastCode_)) {
        connected_ = false;
    }
    return lastCode_;
}

} // namespace corvane
