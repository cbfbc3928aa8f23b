#pragma once

#include "engine/interface/corvane_interfaces.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane::testing {

// One engine field as the front end describes it. Unused members keep 0 / "".
struct FieldSpec {
    std::string name;   // file 1 (the column name for a database source)
    std::string name0;  // file 2
    int seqNum = 0;     // column in a delimited file 1 (1-based)
    int seqNum0 = 0;
    int pos = 0;        // start column in a fixed-width file 1 (1-based)
    int pos0 = 0;
    int len = 0;
    int len0 = 0;
    int role = 0;
    bool blocking = false;
};

// A derived phonetic-code blocking field: the code of linking field `source`.
struct PhoneticSpec {
    FieldSpec field;    // names "soundex on X" / "NYSIIS on X", lengths 4 or 6 are filled in by HandOver
    int type = 1;       // 1 Soundex, 2 NYSIIS
    int source = 0;     // linking-field number
};

struct LinkFieldSpec {
    FieldSpec field;
    double m = 0.95;
    double u = 0.0;
    int method = 1;
    bool valueSpecific = false;
    std::vector<std::string> missing;
    std::vector<std::string> missing0;
    int dateFormat = 0;
    int dateFormat0 = 0;
};

struct FileSpec {
    std::string path;
    int dataSourceType = 3; // 3 delimited, 0..2 fixed width, 4 database (file 1 only)
    char delimiter = ',';
    int startRow = 1;
};

struct DatabaseSpec {
    std::string dataSource;
    std::string userId;
    std::string password;
    std::string tableName = "Patients";
    bool subsetting = false;
    std::string lowDxdate;
    std::string highDxdate;
};

// A whole run configuration at the engine's level.
struct EngineConfig {
    std::vector<int> array1;
    std::vector<PhoneticSpec> phonetic;
    std::vector<FieldSpec> blockingOnly;
    std::vector<LinkFieldSpec> link;
    std::vector<FieldSpec> ids;  // file 1 and file 2 ID entries share fields
    int numIds = -1;             // -1: ids.size()
    int numIds0 = -1;
    double cutoffPerField = 0.0;
    bool compMprob = false;
    bool rowNum = false;
    int nameFreq = 0;
    FileSpec file1;
    std::optional<DatabaseSpec> database; // file 1 from the database (file1.dataSourceType 4)
    FileSpec file2;
    bool deduplicating = false;
    bool nonmatchReport = false;
    std::string appPath;
    std::string configFile;
    std::string reportName;
    std::string nonmatchReportName;
};

// Hands the configuration to the engine in the front end's order: duplicate-item list, initSetting, number
// of linking fields, field descriptors (phonetic, blocking-only, linking, ID), ID counts, cutoff, value-specific
// flags, m estimation flag, row-number flag, name-frequency source, data-source type, weights with methods,
// missing values and date formats, file 1 source, file 2 source, program folder, deduplication flag,
// configuration file name, report names, non-match flag.
void HandOver(ICallbackServer* engine, const EngineConfig& config);

} // namespace corvane::testing
