#include "engine/input/database_input.h"
#include "engine/input/database_queries.h"
#include "engine/input/odbc_source.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/scratch_files.h"
#include "tests/engine/support/store_dump.h"
#include "tests/support/test_database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::TestDatabase;

// Row 2 has a NULL name and a blank SSN, row 4 a name of 300 characters (the driver cuts it to 255), row 5
// an empty name and a NULL SSN, row 6 a name of blanks only. Rows 1, 3 and 4 have a diagnosis in
// medicalsum, in 2001, 2002 and 2001. The view FailingFrom4 is Patients whose lastname raises an error
// (an integer overflow) from row 4 on, though counting its rows evaluates none.
constexpr const char* kPatients = R"(
create table Patients (patientid integer, lastname text, firstname text, ssn text, dob text, sex text);
insert into Patients values (1, 'Smith', 'John', '123456789', '19600101', 'M');
insert into Patients values (2, NULL, 'Ann', '   ', '19700202', 'F');
insert into Patients values (3, '  Robertson  ', 'Rob', '987654321', '19800303', 'M');
insert into Patients values (4, 'Abcdefghij' || replace(hex(zeroblob(145)), '0', 'x'), 'Al', '111223333', NULL, 'M');
insert into Patients values (5, '', 'Eve', NULL, '19900404', 'F');
insert into Patients values (6, '   ', 'Blank', '444556666', '19910505', 'F');
create table medicalsum (patientid integer, dxdate text);
insert into medicalsum values (1, '20010505');
insert into medicalsum values (3, '20020101');
insert into medicalsum values (4, '20011231');
create view FailingFrom4 as select patientid, case when rowid >= 4 then abs(-9223372036854775808) else lastname
  end as lastname, ssn from Patients;
)";

constexpr const char* kPassword = "s3cret-pw";

class DatabaseInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsForTesting();
        TestDatabase::Get().Create(kPatients);
        // A Soundex field of lastname (blocking only), then lastname and ssn as linking fields.
        EngineSettings& s = Settings();
        s.dataSourceType = 4;
        s.dataSource = TestDatabase::kDataSource;
        s.userId = "registrar";
        s.password = kPassword;
        s.tableName = "Patients";
        s.numBlockingOnlyFields = 1;
        s.numLinkFields = 2;
        s.phoneticFields[0] = 0;
        s.fields[0].name = "soundex on lastname";
        s.fields[0].phoneticType = kPhoneticSoundex;
        s.fields[0].len = 4;
        s.fields[1].name = "lastname";
        s.fields[1].len = 10;
        s.fields[2].name = "ssn";
        s.fields[2].len = 9;
    }

    struct Outcome {
        DatabaseCount count;
        std::vector<std::string> records; // of the store, values joined by '|'
        std::vector<int> codes;           // sent with KepEvent6
        std::int16_t lastCode = 0;        // of the source after the steps
        bool read = false;                // what Read returned
    };

    // The database steps as a run takes them: count, send the status and stop if there is one, else build
    // the store (for `records` records, the count when not given) and read.
    Outcome Run(DatabaseRunKind kind, std::optional<std::uint32_t> records = {}) {
        ::corvane::testing::RecordingSink recording;
        const Sink sink(&recording);
        Outcome outcome;
        {
            OdbcSource source;
            DatabaseInput input(source, kind, sink);
            outcome.count = input.Count();
            if (outcome.count.status) {
                sink.Event6(*outcome.count.status);
            } else {
                const EngineSettings& s = Settings();
                RecordStore store(records.value_or(static_cast<std::uint32_t>(outcome.count.count)),
                                  static_cast<std::uint32_t>(DatabaseFieldCount(s)), s.fields,
                                  StoreSide::File1);
                outcome.read = input.Read(store);
                outcome.records = ::corvane::testing::DumpRecords(store);
            }
            outcome.lastCode = source.LastCode();
        }
        outcome.codes = recording.StatusCodes();
        return outcome;
    }

    // The database's contents, to show that nothing changed it.
    static std::string Contents() {
        return TestDatabase::Get().Query("select * from Patients; select * from medicalsum;");
    }

    ::corvane::testing::ScratchFiles files_;
};

TEST_F(DatabaseInputTest, LinkageReadsEveryRow) {
    const Outcome out = Run(DatabaseRunKind::Linkage);
    EXPECT_FALSE(out.count.status);
    EXPECT_EQ(out.count.count, 6);
    EXPECT_EQ(Settings().rows, 6);
    EXPECT_THAT(out.codes, ElementsAre(kStatusQuerying, kStatusReadingDatabase));
    // The Soundex field comes from lastname; NULL, empty and blank values leave a field empty, except that
    // a blank name still has a code (of the empty text); values are trimmed and cut to the field's width.
    EXPECT_THAT(out.records, ElementsAre("S530|Smith|123456789", "||", "R163|Robertson|987654321",
                                         "A123|Abcdefghij|111223333", "||", "0000||444556666"));
    EXPECT_THAT(files_.LogLines(),
                ElementsAre("Connection establishedConnection=0", "", "data source:VeltroTest", "registrar",
                            kPasswordMask, "Patients", "SQL: select lastname, ssn from Patients",
                            "finish creating record descriptor? 0", "start to read data",
                            "get results done"));
}

// No password given: the log's password line is empty, as the run was given it.
TEST_F(DatabaseInputTest, AnEmptyPasswordIsLoggedEmpty) {
    Settings().password.clear();
    EXPECT_FALSE(Run(DatabaseRunKind::Linkage).count.status);
    const std::vector<std::string> lines = files_.LogLines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 6),
                ElementsAre("Connection establishedConnection=0", "", "data source:VeltroTest", "registrar",
                            "", "Patients"));
}

TEST_F(DatabaseInputTest, DeduplicationLogsAndDisconnects) {
    const Outcome out = Run(DatabaseRunKind::Deduplication);
    EXPECT_EQ(out.count.count, 6);
    EXPECT_THAT(out.codes, ElementsAre(kStatusQuerying, kStatusReadingDatabase));
    EXPECT_EQ(out.records.size(), 6u);
    EXPECT_EQ(out.records[0], "S530|Smith|123456789");
    // The prepared re-execution on the count's statement fails while its cursor is open; it is only logged.
    EXPECT_THAT(files_.LogLines(),
                ElementsAre("data source:VeltroTest", "Connection establishedConnection=0", "Patients",
                            "# of records=6", "select lastname, ssn from Patients", "soundex on lastname",
                            "lastname", "rc=-1", "finish creating record descriptor? 0", "start to read data",
                            "finish reading", "disconnect=0", "Disconnecting Tabard database done!"));
}

TEST_F(DatabaseInputTest, SubsettingReadsTheDateRange) {
    Settings().subsetting = 1;
    Settings().lowDxdate = "20010101";
    Settings().highDxdate = "20011231";
    for (const DatabaseRunKind kind : {DatabaseRunKind::Linkage, DatabaseRunKind::Deduplication}) {
        const Outcome out = Run(kind);
        EXPECT_EQ(out.count.count, 2);
        EXPECT_THAT(out.records, ElementsAre("S530|Smith|123456789", "A123|Abcdefghij|111223333"));
    }
    // The log shows the query with its dates, though the driver received them as parameters.
    EXPECT_THAT(files_.LogLines(),
                ::testing::Contains("SQL: select lastname, ssn from Patients where patientid in ( select "
                                    "patientid from medicalsum where dxdate >= '20010101' and dxdate<= "
                                    "'20011231')"));
}

TEST_F(DatabaseInputTest, OdbcCallsInOrder) {
    Settings().subsetting = 1;
    Settings().lowDxdate = "20010101";
    Settings().highDxdate = "20011231";
    const auto start = TestDatabase::Get().TraceSize();
    Run(DatabaseRunKind::Linkage);
    std::vector<std::string> expected;
    const auto then = [&](std::initializer_list<const char*> calls) {
        expected.insert(expected.end(), calls.begin(), calls.end());
    };
    then({"SQLSetEnvAttr", "SQLAllocHandle"});                                                 // constructor
    then({"SQLFreeHandle", "SQLFreeHandle", "SQLSetEnvAttr", "SQLAllocHandle", "SQLConnect"}); // Connect
    then({"SQLGetFunctions"}); // may the dates be bound?
    then({"SQLAllocHandle", "SQLBindParameter", "SQLBindParameter", "SQLExecDirect", "SQLNumResultCols",
          "SQLBindCol", "SQLFetch"}); // QueryCount
    then({"SQLFreeHandle", "SQLAllocHandle", "SQLBindParameter", "SQLBindParameter", "SQLExecDirect"});
    for (int column = 0; column < 3; ++column) {
        then({"SQLDescribeCol", "SQLBindCol"}); // QueryWithColumns
    }
    then({"SQLFetch", "SQLFetch", "SQLFetch"}); // ReadQueryResult: two rows, then no data
    then({"SQLFreeHandle", "SQLDisconnect", "SQLFreeHandle", "SQLFreeHandle"}); // destructor
    EXPECT_EQ(TestDatabase::Get().CallsSince(start), expected);
}

TEST_F(DatabaseInputTest, BadDataSourceSendsMinusOneAndNothingMore) {
    Settings().dataSource = "NoSuchSource";
    for (const DatabaseRunKind kind : {DatabaseRunKind::Linkage, DatabaseRunKind::Deduplication}) {
        const Outcome out = Run(kind);
        EXPECT_EQ(out.count.status, kStatusConnectionFailed);
        EXPECT_THAT(out.codes, ElementsAre(kStatusQuerying, kStatusConnectionFailed));
        EXPECT_EQ(Settings().rows, 0);
    }
    // The driver manager's reason follows each failed connection.
    const std::string reason =
        "Connection failed: SQLSTATE IM002: [unixODBC][Driver Manager]Data source name not found and no "
        "default driver specified";
    EXPECT_THAT(files_.LogLines(),
                ElementsAre("Connection=-1", reason, "data source:NoSuchSource", "Connection=-1", reason));
    ASSERT_TRUE(Log().IsOpen());
    Log().Line("the next run");
    EXPECT_EQ(files_.LogLines().back(), "the next run");
}

TEST_F(DatabaseInputTest, UnsafeSettingsAreRefusedBeforeAnyQuery) {
    struct Case {
        const char* what;
        std::function<void(EngineSettings&)> change;
    };
    const Case cases[] = {
        {"the low diagnosis date \"2001'01\" is not a date YYYYMMDD",
         [](EngineSettings& s) {
             s.subsetting = 1;
             s.lowDxdate = "2001'01";
             s.highDxdate = "20011231";
         }},
        {"the high diagnosis date \"20011231') or ('1'='1\" is not a date YYYYMMDD",
         [](EngineSettings& s) {
             s.subsetting = 1;
             s.lowDxdate = "20010101";
             s.highDxdate = "20011231') or ('1'='1";
         }},
        {"the table name \"Patients;drop\" is not a plain name (letters, digits, underscore)",
         [](EngineSettings& s) { s.tableName = "Patients;drop"; }},
        {"the table name \"Patients;drop table medicalsum\" is not a plain name (letters, digits, "
         "underscore)",
         [](EngineSettings& s) { s.tableName = "Patients;drop table medicalsum"; }},
        {"the name \"ssn from Patients; delete from Patients; --\" of field 2 is not a plain name (letters, "
         "digits, underscore)",
         [](EngineSettings& s) { s.fields[2].name = "ssn from Patients; delete from Patients; --"; }},
        {"a database read takes 1 to 100 fields, not 0",
         [](EngineSettings& s) { s.numBlockingOnlyFields = s.numLinkFields = 0; }},
        {"a database read takes 1 to 100 fields, not 101", [](EngineSettings& s) { s.numIdFields = 98; }},
    };
    const std::string before = Contents();
    for (const Case& c : cases) {
        SetUp();
        c.change(Settings());
        const size_t logged = files_.LogLines().size();
        for (const DatabaseRunKind kind : {DatabaseRunKind::Linkage, DatabaseRunKind::Deduplication}) {
            const Outcome out = Run(kind);
            EXPECT_EQ(out.count.status, kStatusConnectionFailed) << c.what;
            EXPECT_THAT(out.codes, ElementsAre(kStatusQuerying, kStatusConnectionFailed)) << c.what;
        }
        const std::string line = std::string("Database read refused: ") + c.what;
        const auto lines = files_.LogLines();
        EXPECT_THAT(
            std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(logged), lines.end()),
            ElementsAre(line, line))
            << "nothing connected, nothing queried";
        EXPECT_EQ(Contents(), before) << c.what;
    }
}

// An empty table and one that is not there both count 0; the log tells them apart by the driver's reason.
TEST_F(DatabaseInputTest, CountOfZeroOrOfATableThatIsNotThere) {
    for (const char* table : {"Patients", "NoSuchTable"}) {
        SCOPED_TRACE(table);
        TestDatabase::Get().Create("create table Patients (patientid integer, lastname text, ssn text);");
        Settings().tableName = table;
        const size_t logged = files_.LogLines().size();
        const Outcome linkage = Run(DatabaseRunKind::Linkage);
        EXPECT_FALSE(linkage.count.status) << "the linkage sends 1 itself once file 2 is counted";
        EXPECT_EQ(linkage.count.count, 0);
        EXPECT_TRUE(linkage.records.empty());

        const Outcome dedup = Run(DatabaseRunKind::Deduplication);
        EXPECT_EQ(dedup.count.status, kStatusEmptyInput);
        EXPECT_THAT(dedup.codes, ElementsAre(kStatusQuerying, kStatusEmptyInput));
        EXPECT_EQ(dedup.lastCode, 0) << "disconnected after the count";
        const std::vector<std::string> lines = files_.LogLines();
        EXPECT_EQ(lines.back(), "# of records=0");
        const std::string reason =
            "the count query failed (running the query), so the table is taken as empty: "
            "SQLSTATE HY000: [SQLite]no such table: NoSuchTable (1)";
        EXPECT_EQ(std::count(lines.begin() + static_cast<std::ptrdiff_t>(logged), lines.end(), reason),
                  std::string(table) == "NoSuchTable" ? 2 : 0);
    }
}

// Rows added after the count are not stored; rows deleted after it leave the records after the last row
// empty. Either way the table is read as it is, as a table that changed between two queries may be.
TEST_F(DatabaseInputTest, ATableThatChangedAfterItsCountIsReadAsItIs) {
    const Outcome more = Run(DatabaseRunKind::Linkage, 2); // as if rows were added after the count
    EXPECT_TRUE(more.read);
    EXPECT_THAT(more.records, ElementsAre("S530|Smith|123456789", "||"));
    EXPECT_THAT(files_.LogLines(),
                ::testing::Contains("4 rows beyond the 2 counted records were not stored"));

    const Outcome fewer = Run(DatabaseRunKind::Linkage, 7); // as if a row was deleted
    EXPECT_TRUE(fewer.read);
    EXPECT_EQ(fewer.records.size(), 7u);
    EXPECT_EQ(fewer.records[5], "0000||444556666");
    EXPECT_EQ(fewer.records[6], "||");
    EXPECT_EQ(files_.LogLines().back(), "get results done");
}

// A data query that fails, or a fetch that fails at any row, fails the read: neither is taken for a row or
// for the end of the table, and the log says at which record, in which step and the driver's reason. The
// driver runs a query whole on kDataSource (a row that fails fails the query) and row by row on the stepping
// data source (it fails that row's fetch).
TEST_F(DatabaseInputTest, AFailedDataQueryOrFetchFailsTheRead) {
    const char* stepping = TestDatabase::Get().SteppingDataSource();
    const std::string noColumn = "SQLSTATE HY000: [SQLite]no such column: nosuchcolumn (1)";
    const std::string overflow = "SQLSTATE HY000: [SQLite]integer overflow (1)";
    const struct Case {
        const char* dataSource;
        const char* table;
        const char* column;
        std::vector<int> codes;
        std::string line;
    } cases[] = {
        {TestDatabase::kDataSource,
         "Patients",
         "nosuchcolumn",
         {kStatusQuerying},
         "database read failed at record 1 of 6 (table Patients, running the query): " + noColumn},
        {stepping,
         "Patients",
         "nosuchcolumn",
         {kStatusQuerying},
         "database read failed at record 1 of 6 (table Patients, running the query): " + noColumn},
        {TestDatabase::kDataSource,
         "FailingFrom4",
         "ssn",
         {kStatusQuerying},
         "database read failed at record 1 of 6 (table FailingFrom4, running the query): " + overflow},
        {stepping,
         "FailingFrom4",
         "ssn",
         {kStatusQuerying, kStatusReadingDatabase},
         "database read failed at record 4 of 6 (table FailingFrom4, fetching the row): " + overflow},
    };
    for (const Case& c : cases) {
        for (const DatabaseRunKind kind : {DatabaseRunKind::Linkage, DatabaseRunKind::Deduplication}) {
            SCOPED_TRACE(std::string(c.dataSource) + " " + c.table +
                         (kind == DatabaseRunKind::Linkage ? "" : " dedup"));
            SetUp();
            Settings().dataSource = c.dataSource;
            Settings().tableName = c.table;
            Settings().fields[2].name = c.column;
            const size_t logged = files_.LogLines().size();
            const Outcome out = Run(kind);
            EXPECT_EQ(out.count.count, 6);
            EXPECT_FALSE(out.read);
            EXPECT_EQ(out.codes, c.codes);
            const std::vector<std::string> lines = files_.LogLines();
            ASSERT_GT(lines.size(), logged);
            EXPECT_EQ(lines.back(), c.line);
        }
    }
}

TEST_F(DatabaseInputTest, PasswordNeverLogged) {
    Run(DatabaseRunKind::Linkage);
    Run(DatabaseRunKind::Deduplication);
    Settings().dataSource = "NoSuchSource";
    Run(DatabaseRunKind::Linkage);
    EXPECT_THAT(files_.LogLines(), ::testing::Each(Not(HasSubstr(kPassword))));

    // A driver's reason for a failed query that quotes the password (a column named as it, which the log's
    // query shows: the settings' names are no secret).
    SetUp();
    Settings().password = "secretcolumn";
    Settings().fields[2].name = "secretcolumn";
    EXPECT_FALSE(Run(DatabaseRunKind::Linkage).read);
    EXPECT_EQ(files_.LogLines().back(), "database read failed at record 1 of 6 (table Patients, running the "
                                        "query): SQLSTATE HY000: [SQLite]no such column: ******** (1)");
}

// A connection string typed as the data source carries a password of its own: no line of the log holds it,
// neither where the data source is logged nor in the reason of a failed connection. A data source of that
// very name connects, so that the linkage's lines after the connection are written too.
TEST_F(DatabaseInputTest, ConnectionStringAsTheDataSourceIsLoggedWithoutItsPassword) {
    TestDatabase::Get().AddDataSource("vt;PWD=zz9");
    Settings().dataSource = "vt;PWD=zz9";
    Settings().userId = "u;PWD={zz9}";
    EXPECT_FALSE(Run(DatabaseRunKind::Linkage).count.status);
    EXPECT_FALSE(Run(DatabaseRunKind::Deduplication).count.status);
    Settings().dataSource = "nowhere;PWD=zz9";
    EXPECT_EQ(Run(DatabaseRunKind::Deduplication).count.status, kStatusConnectionFailed);
    const std::vector<std::string> lines = files_.LogLines();
    EXPECT_THAT(lines, ::testing::Each(Not(HasSubstr("zz9"))));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "data source:vt;PWD=********"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "u;PWD=********"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "data source:nowhere;PWD=********"), 1);
}

} // namespace
} // namespace corvane
