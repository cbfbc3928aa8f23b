/*
 * Checks how the settings turn into SQL text, column positions and refusal messages, by comparing
 * returned values without running a query. Tests that depend on settings write to the shared
 * Settings() object, directly or through Describe and Subset, and then pass it to the function
 * under test. SetUp resets that object before each test. Within a test the changes pile up until
 * the next reset, so the order of the statements matters.
 */
#include "engine/input/database_queries.h"
#include "engine/input/odbc_source.h"
#include "engine/settings/engine_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

class DatabaseQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsForTesting();
        // The table name is set again after each reset because the expected queries and the first
        // refusal checks rely on a plain name here.
        Settings().tableName = "Patients";
    }

    // Fields 0.. of the field table: a name and a phonetic type each; the first `blockingOnly` are
    // blocking-only fields, the rest linking fields.
    void Describe(int blockingOnly, const std::vector<std::pair<std::string, int>>& fields) {
        EngineSettings& s = Settings();
        s.numBlockingOnlyFields = blockingOnly;
        // Three fields with one blocking-only leave two linking fields. The identification count
        // keeps its reset value of 0, so linking fields directly follow the blocking-only ones.
        s.numLinkFields = static_cast<int>(fields.size()) - blockingOnly;
        for (size_t k = 0; k < fields.size(); ++k) {
            s.fields[k].name = fields[k].first;
            s.fields[k].phoneticType = fields[k].second;
        }
    }

    // Turns subsetting on until the next reset, so every query built later in the same test
    // carries the date condition.
    void Subset(const char* low, const char* high) {
        Settings().subsetting = 1;
        Settings().lowDxdate = low;
        Settings().highDxdate = high;
    }
};

TEST_F(DatabaseQueriesTest, CountQueryWithAndWithoutSubsetting) {
    DatabaseQuery plain = CountQuery(Settings());
    EXPECT_EQ(plain.text, "select count(*) from Patients");
    // Without dates there is nothing to bind, so the text to show and the statement to run are the
    // same.
    EXPECT_EQ(plain.statement, plain.text);
    EXPECT_TRUE(plain.dates.empty());

    Subset("20010101", "20011231");
    const DatabaseQuery subset = CountQuery(Settings());
    EXPECT_EQ(subset.text,
              "select count(*) from Patients where patientid in ( select patientID from medicalsum "
              "where dxdate >= '20010101' and dxdate <= '20011231')");
    // The statement has a ? where the text has a quoted date; the dates travel separately as
    // parameters.
    EXPECT_EQ(subset.statement, "select count(*) from Patients where patientid in ( select patientID from "
                                "medicalsum where dxdate >= ? and dxdate <= ?)");
    // The order must match the ? marks: low date first, then high.
    EXPECT_EQ(subset.dates, (std::vector<std::string>{"20010101", "20011231"}));
}

TEST_F(DatabaseQueriesTest, DataQuerySelectsThePlainFields) {
    // A Soundex field of lastname, then lastname and ssn: only the two plain fields are selected.
    Describe(1, {{"soundex on lastname", 1}, {"lastname", 0}, {"ssn", 0}});
    // The second argument is the number of fields to go through, here all three.
    EXPECT_EQ(DataQuery(Settings(), 3).text, "select lastname, ssn from Patients");

    Subset("20010101", "20011231");
    const DatabaseQuery subset = DataQuery(Settings(), 3);
    EXPECT_EQ(subset.text, "select lastname, ssn from Patients where patientid in ( select patientid from "
                           "medicalsum where dxdate >= '20010101' and dxdate<= '20011231')");
    EXPECT_EQ(subset.statement,
              "select lastname, ssn from Patients where patientid in ( select patientid from "
              "medicalsum where dxdate >= ? and dxdate<= ?)");
    // The last field is selected whatever its type.
    EXPECT_EQ(DataQuery(Settings(), 1).text.rfind("select soundex on lastname from Patients where", 0), 0u);
}

TEST_F(DatabaseQueriesTest, ColumnMapping) {
    struct Case {
        const char* what;
        int blockingOnly;
        std::vector<std::pair<std::string, int>> fields;
        // Entry k goes into phoneticFields[k] and counts linking fields from 0, not fields of the
        // whole table.
        std::vector<int> phoneticSources;
        std::vector<int> columns; // per field; -1: none
    };
    // In the second case the query selects zip, name and ssn as columns 0, 1 and 2. The phonetic
    // field's source is linking field 0, which is name, so it reads column 1 and shares it with
    // the name field. In the last case source 3 has no linking field behind it, which gives -1.
    const Case cases[] = {
        {"Soundex of name before name and ssn", 1, {{"s", 1}, {"name", 0}, {"ssn", 0}}, {0}, {0, 0, 1}},
        {"plain blocking field after a phonetic one reads the column before its own",
         2,
         {{"s", 1}, {"zip", 0}, {"name", 0}, {"ssn", 0}},
         {0},
         {1, 0, 1, 2}},
        {"NYSIIS of the second linking field", 1, {{"n", 2}, {"first", 0}, {"last", 0}}, {1}, {1, 0, 1}},
        {"two phonetic fields", 2, {{"s", 1}, {"n", 2}, {"last", 0}, {"first", 0}}, {0, 1}, {0, 1, 0, 1}},
        {"a linking field the query does not select", 1, {{"s", 1}, {"name", 0}}, {3}, {-1, 0}},
    };
    for (const Case& c : cases) {
        // Clears the counts, names and phonetic sources of the previous case, which would
        // otherwise leak into this one.
        SetUp();
        Describe(c.blockingOnly, c.fields);
        for (size_t k = 0; k < c.phoneticSources.size(); ++k) {
            Settings().phoneticFields[k] = c.phoneticSources[k];
        }
        const auto sources = MapColumns(Settings(), static_cast<int>(c.fields.size()));
        // Stops the test on a size mismatch, since the loop below indexes the expected values by
        // the result's size.
        ASSERT_EQ(sources.size(), c.fields.size()) << c.what;
        for (size_t k = 0; k < sources.size(); ++k) {
            EXPECT_EQ(sources[k].column, c.columns[k]) << c.what << ", field " << k;
            EXPECT_EQ(sources[k].phoneticType,
                      k < static_cast<size_t>(c.blockingOnly) ? c.fields[k].second : 0)
                << c.what << ", field " << k;
        }
    }
}

TEST_F(DatabaseQueriesTest, Dates) {
    // 2000 is a leap year but 1900 is not, being divisible by 100 and not by 400. Several bad
    // values, such as "2001010a" and "2001-1-1", have the right length of eight, so they show that
    // the characters are checked too.
    const std::pair<const char*, bool> cases[] = {
        {"20010101", true},  {"20011231", true},  {"20000229", true},   {"20040229", true},
        {"19000229", false}, {"20010229", false}, {"20010230", false},  {"20010431", false},
        {"20011301", false}, {"20010001", false}, {"20010100", false},  {"00000101", false},
        {"2001'01", false},  {"2001010", false},  {"200101011", false}, {"2001010a", false},
        {" 2001010", false}, {"", false},         {"2001-1-1", false},
    };
    for (const auto& [date, valid] : cases) {
        EXPECT_EQ(IsValidDxdate(date), valid) << date;
    }
}

TEST_F(DatabaseQueriesTest, Identifiers) {
    // Quoted, dotted and non-ASCII names are refused as well, even where a database might accept
    // them.
    const std::pair<const char*, bool> cases[] = {
        {"Patients", true},
        {"patient_id", true},
        {"dx2", true},
        {"_x", true},
        {"", false},
        {"Patients;drop", false},
        {"a b", false},
        {"ssn--", false},
        {"name'", false},
        {"t.name", false},
        {"\"Patients\"", false},
        {"Pätients", false},
        {"soundex on lastname", false},
    };
    for (const auto& [name, plain] : cases) {
        EXPECT_EQ(IsPlainIdentifier(name), plain) << name;
    }
}

TEST_F(DatabaseQueriesTest, RefusalReasons) {
    Describe(1, {{"soundex on lastname", 1}, {"lastname", 0}, {"ssn", 0}});
    EXPECT_EQ(RefusalReason(Settings()), "") << "a phonetic field's name is never selected, so never checked";
    Settings().lowDxdate = "junk";
    EXPECT_EQ(RefusalReason(Settings()), "") << "the dates are not used without subsetting";
    // The bad high date also has eight characters, so its quote is what fails. It stays set below,
    // which shows that a bad table or field name is reported before a bad date.
    Subset("20010101", "2001123'");
    EXPECT_EQ(RefusalReason(Settings()), "the high diagnosis date \"2001123'\" is not a date YYYYMMDD");
    // The line break comes out as ? in the message, which keeps the reason on one line.
    Settings().tableName = "Patients\n;drop";
    EXPECT_EQ(RefusalReason(Settings()),
              "the table name \"Patients?;drop\" is not a plain name (letters, digits, underscore)");
    Settings().tableName = "Patients";
    Settings().fields[2].name = "ssn from Patients; --";
    EXPECT_EQ(
        RefusalReason(Settings()),
        "the name \"ssn from Patients; --\" of field 2 is not a plain name (letters, digits, underscore)");
    // The bad field name is still set, so this shows the field count being checked before the
    // names.
    Settings().numLinkFields = 0;
    Settings().numBlockingOnlyFields = 0;
    EXPECT_EQ(RefusalReason(Settings()), "a database read takes 1 to 100 fields, not 0");
    Settings().numLinkFields = 101;
    EXPECT_EQ(RefusalReason(Settings()), "a database read takes 1 to 100 fields, not 101");
    // 60 passes the limit of 100 but exceeds the 50 entries of the field table, so the second
    // count check answers.
    Settings().numLinkFields = 60;
    EXPECT_EQ(RefusalReason(Settings()),
              "the field counts (0 blocking only, 0 identification, 60 linking) do not "
              "fit the field table of 50 fields");
}

} // namespace
} // namespace corvane
