#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The process-wide settings of one linkage or deduplication run. The interface setters and the settings-file
// reader write it; every engine component reads it. One instance per process, shared by every engine object.
namespace corvane {

constexpr int kMaxFields = 50;
constexpr int kMaxLinkFields = 15;
constexpr int kMaxMissing = 5;
constexpr int kMaxPhoneticFields = 5;
constexpr int kMaxGroupEntries = 12;

// Matching method codes of a linking field.
enum MethodCode : std::int16_t {
    kMethodValueSpecificOrExact = 0,
    kMethodExact = 1,
    kMethodLastName = 2,
    kMethodFirstName = 3,
    kMethodSsn = 4,
    kMethodDate = 5,
    kMethodMiddleName = 6,
    kMethodGenericString = 7,
    kMethodZipCode = 8,
    kMethodConfirmation = 9,
};

// Role codes of a field; any other value gives the field no role.
enum RoleCode : std::int32_t {
    kRoleNone = 0,
    kRoleSsn = 1,
    kRoleLastName = 2,
    kRoleFirstName = 3,
    kRoleBirthDate = 4,
    kRoleMiddleName = 5,
};

// Phonetic types of a field.
enum PhoneticType : std::int32_t {
    kPhoneticNone = 0,
    kPhoneticSoundex = 1,
    kPhoneticNysiis = 2,
};

// One data field of the settings record's field table.
struct FieldDesc {
    std::uint8_t valueSpecific = 0;
    std::uint8_t blocking = 0;
    std::int32_t phoneticType = 0;
    std::int32_t pos = 0;
    std::int32_t pos0 = 0;
    std::int32_t len = 0;
    std::int32_t len0 = 0;
    std::int32_t role = 0;
    std::int32_t seqNum = 0;
    std::int32_t seqNum0 = 0;
    // 1: the file holds the date as MMDDYYYY and the readers swap its two 4-character halves.
    std::int32_t dateFormat = 0;
    std::int32_t dateFormat0 = 0;
    std::string name;
    std::string name0;
    // The width of the field's report cells when the width scan cut a value longer than a store keeps: the
    // widest value it did not cut; else -1 (len, len0). One absurd value must not widen every report line.
    std::int32_t cellLen = -1;
    std::int32_t cellLen0 = -1;
};

// The parameters of one linking field.
struct MatchFieldParams {
    std::int16_t paramNumber = 0;
    std::string paramLabel; // settings-file reader only
    double m = 0.0;
    double u = 0.0;
    std::int16_t method = 0;
    std::string missing[kMaxMissing];
    std::int32_t numMissing = 0;
    std::string missing0[kMaxMissing];
    std::int32_t numMissing0 = 0;
    std::int32_t paramExtra = 0;
    std::int32_t dateFormat = 0;
    std::int32_t dateFormat0 = 0;
};

// Byte strings besides a linking field's missing values that count as missing because they show the same
// text: a missing value in the other of the two encodings a registry's files come in (UTF-8, Windows-1252).
constexpr int kMaxOtherForms = 2 * kMaxMissing;
constexpr int kMaxMissingForms = kMaxMissing + kMaxOtherForms; // the values and their other forms
struct OtherMissingForms {
    std::string value[kMaxOtherForms];
    std::int32_t count = 0;
};

// Flags are one byte holding 0 or 1; a flag counts as set only when it holds 1.
// The texts that were fixed-width character arrays are growable strings here, so no text can overflow.
struct EngineSettings {
    std::uint8_t deduplicating = 0;
    std::uint8_t tabardDatabase = 0;
    std::uint8_t naaccr = 0;
    std::uint8_t naaccrDelimited = 0;
    std::uint8_t delimited0 = 0;
    std::uint8_t rowNum = 0;
    std::uint8_t rowNum0 = 0;
    std::uint8_t compMprob = 0;
    std::uint8_t subsetting = 0;
    std::uint8_t nonmatchReport = 0;
    std::int32_t dataSourceType = 0;  // 4 database, 3 delimited, 0..2 fixed width
    std::int32_t dataSourceType0 = 0; // 3 delimited, anything else fixed width
    std::int32_t spare0 = 0;
    std::int32_t spare1 = 0;
    std::int32_t spare2 = 0;
    std::int32_t spare3 = 0;
    std::int32_t numIdFields = 0;
    std::int32_t numIdFields0 = 0;
    std::int32_t numLinkFields = 0;
    std::int32_t numBlockingOnlyFields = 0;
    std::int32_t phoneticFields[kMaxPhoneticFields] = {};
    std::int32_t array1Count = 0;
    std::int32_t array1[kMaxGroupEntries] = {};
    std::int32_t array2Count = 0;
    std::int32_t array2[kMaxGroupEntries] = {};
    std::int32_t array3Count = 0;
    std::int32_t array3[kMaxGroupEntries] = {};
    std::int32_t rows = 0;
    std::int32_t rows0 = 0;
    std::int32_t nameFreqSource = 0;
    std::string dataSource;
    std::string lowDxdate;
    std::string highDxdate;
    std::string configFile;
    std::string appPath;
    std::string reportName;
    std::string nonmatchReportName;
    std::string fileName;
    std::string fileName0;
    std::string userId;
    std::string password; // memory only: never logged, never written
    std::string tableName;
    double lowCutoff = 0.0;
    double cutoff = 0.0;
    std::int32_t startRow = 0;
    std::int32_t startRow0 = 0;
    FieldDesc fields[kMaxFields];
    std::string dateMissingValue;
    std::string dateMissingValue0;
    MatchFieldParams matchParams[kMaxLinkFields];
    // Per linking field, the other forms of its first numMissing (numMissing0) missing values: worked out
    // from them by every run before it tests a value (SetMissingValueForms), so that no comparison decodes.
    OtherMissingForms missingForms[kMaxLinkFields];
    OtherMissingForms missingForms0[kMaxLinkFields];

    // Linking field i is entry numBlockingOnlyFields + i of `fields`.
    FieldDesc& LinkField(int i) { return fields[numBlockingOnlyFields + i]; }
    const FieldDesc& LinkField(int i) const { return fields[numBlockingOnlyFields + i]; }
};

// Which linking field has each role: of several with one role, the last; -1 for none.
struct LinkRoles {
    int ssn = -1;
    int lastName = -1;
    int firstName = -1;
    int birthDate = -1;
    int middleName = -1;
};
// The roles of linking fields 0 .. numLink - 1, the first of them being `fields[firstField]`.
LinkRoles FindLinkRoles(const EngineSettings& s, int firstField, int numLink);

// The one settings record of the process.
EngineSettings& Settings();

// The field delimiter of a delimited file 1 and file 2; zero until set.
extern char delimiter;
extern char delimiter0;

// 0 at the start of every two-file run; 201 when a file-1 record store or sort index cannot be allocated,
// 202 when the file-2 record store cannot be allocated.
extern std::int32_t RunErrorCode;

// Starts a hand-over (initSetting): the record and both delimiters return to their state at library load,
// but for the two things a hand-over sends before it: a linkage's shared-item list (array1Count, array1) and
// a database's diagnosis-date subset (subsetting, lowDxdate, highDxdate). So no run reads a value that an
// earlier configuration sent and its own left unsent. A run reads those two only where its own hand-over
// sends them: every linkage sends its list, and only a database run reads the subset.
void ResetSettingsForHandOver();

// Resets the whole record, both delimiters and RunErrorCode to their state at library load. For tests.
void ResetSettingsForTesting();

} // namespace corvane
