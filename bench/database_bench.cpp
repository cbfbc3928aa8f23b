// Reading 100,000 patients from a SQLite database through the SQLite ODBC driver into a record store, with a
// Soundex field coded on the way. The database and the driver manager's configuration are generated into a
// temporary folder on first use; the driver is the one of the libsqliteodbc package.
#include "engine/input/database_input.h"
#include "engine/input/database_queries.h"
#include "engine/input/odbc_source.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace corvane;
namespace fs = std::filesystem;

// Times the reading path from an ODBC data source into a RecordStore. FindDriver supplies the
// driver path for the configuration that Prepare writes; Prepare also builds the SQLite file and
// sets the environment, so it has to succeed before the first connection. ReadDatabase then fills
// the settings once and, in each iteration, counts the rows, makes a store of that size and reads
// into it.
constexpr int kPatients = 100'000;

std::string FindDriver() {
    std::error_code ec;
    // With the error code given, a missing /usr/lib yields an empty loop instead of an exception,
    // and the fixed path below is returned.
    for (const auto& entry : fs::directory_iterator("/usr/lib", ec)) {
        const fs::path p = entry.path() / "odbc" / "libsqlite3odbc.so";
        if (fs::exists(p, ec)) {
            return p.string();
        }
    }
    return "/usr/lib/odbc/libsqlite3odbc.so";
}

// Builds the database once and points the driver manager at it.
bool Prepare() {
    // The static initializer runs once per process and keeps its result, so a failed build is not
    // tried again.
    static const bool ready = [] {
        const fs::path dir = fs::temp_directory_path() / "veltro_database_bench";
        fs::create_directories(dir);
        std::ofstream(dir / "odbcinst.ini") << "[SQLite3]\nDriver=" << FindDriver() << "\n";
        std::ofstream(dir / "odbc.ini")
            << "[VeltroBench]\nDriver=SQLite3\nDatabase=" << (dir / "bench.db").string() << "\n";
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
        // A database left by an earlier process would make the create table statement fail.
        fs::remove(dir / "bench.db");
        // Every value follows from i, so each build gives the same rows: i = 1 becomes Name2916,
        // First1, 000104729 and 19110202. Days stay within 1 to 28, valid in every month.
        std::ofstream(dir / "make.sql")
            << "create table Patients (patientid integer, lastname text, firstname text, ssn text, dob "
               "text);\n"
               "with recursive n(i) as (select 1 union all select i + 1 from n where i < "
            << kPatients
            << ")\ninsert into Patients select i, 'Name' || (i * 7919 % 5003), 'First' || (i % 997),"
               " printf('%09d', i * 104729 % 1000000000), printf('19%02d%02d%02d', i % 90 + 10, i % 12 + 1,"
               " i % 28 + 1) from n;\n";
        const std::string command =
            "sqlite3 -batch '" + (dir / "bench.db").string() + "' < '" + (dir / "make.sql").string() + "'";
        return std::system(command.c_str()) == 0;
    }();
    return ready;
}

void ReadDatabase(benchmark::State& state) {
    if (!Prepare()) {
        state.SkipWithError("the benchmark database could not be built");
        return;
    }
    Log().ReopenForTesting((fs::temp_directory_path() / "veltro_database_bench" / "log.txt").string());
    ResetSettingsForTesting();
    EngineSettings& s = Settings();
    s.dataSource = "VeltroBench";
    s.tableName = "Patients";
    s.numBlockingOnlyFields = 1;
    s.numLinkFields = 4;
    const char* names[] = {"soundex on lastname", "lastname", "firstname", "ssn", "dob"};
    const int widths[] = {4, 20, 15, 9, 8};
    // Field 0 is the blocking-only field and 1 to 4 are the linking fields, which gives the 5 the
    // store is made with.
    for (int k = 0; k < 5; ++k) {
        s.fields[k].name = names[k];
        s.fields[k].len = widths[k];
    }
    s.fields[0].phoneticType = kPhoneticSoundex;
    for (auto _ : state) {
        OdbcSource source;
        DatabaseInput input(source, DatabaseRunKind::Linkage, Sink());
        const DatabaseCount count = input.Count();
        RecordStore store(static_cast<std::uint32_t>(count.count), 5, s.fields, StoreSide::File1);
        input.Read(store);
        benchmark::DoNotOptimize(store.FieldValue(store.NumRecords() - 1, 0).data());
    }
    state.SetItemsProcessed(state.iterations() * kPatients);
}
BENCHMARK(ReadDatabase)->Unit(benchmark::kMillisecond);

} // namespace
