#pragma once

// Configured missing values against values of a data file, and whether the value counts as missing: it does
// where it shows the missing value's text, in the same bytes or in the other of the two encodings a
// registry's files come in (UTF-8, Windows-1252). The run and the review's colours both take them so.
namespace veltro::test_support {

struct MissingValueCase {
    const char* missing;
    const char* value;
    bool isMissing;
};

inline constexpr MissingValueCase kMissingValueCases[] = {
    // Windows-1252 and UTF-8, both ways
    {"INCONN\xC9", "INCONN\xC9", true},
    {"INCONN\xC9", "INCONN\xC3\x89", true},
    {"INCONN\xC3\x89", "INCONN\xC9", true},
    {"INCONN\xC3\x89", "INCONN\xC3\x89", true},
    {"INCONN\xC9", "INCONN\xE9", false}, // another letter: case counts
    {"INCONN\xC3\x89", "INCONN\xC3\xA9", false},
    {"INCONN\xC9", "INCONNE", false},
    {"FRAN\xC7OIS M\xDCLLER", "FRAN\xC3\x87OIS M\xC3\x9CLLER", true},
    // ASCII, byte for byte as ever
    {"UNKNOWN", "UNKNOWN", true},
    {"UNKNOWN", "unknown", false},
    {"UNKNOWN", "UNKNOWN ", false},
    // Bytes meant as Windows-1252 that are valid UTF-8 show as UTF-8: "\xC3\x89" shows as one letter
    {"\xC3\x89T\xC3\x89", "\xC9T\xC9", true},
    {"\xC3\x89T\xC3\x89", "\xC3\x83\xE2\x80\xB0T\xC3\x83\xE2\x80\xB0", false},
    // "\xC3\x83\xC2\xA9" shows two letters; their Windows-1252 bytes would show one, so they are no form
    {"\xC3\x83\xC2\xA9", "\xC3\xA9", false},
    {"\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9", true},
    // The euro sign at 0x80, and the bytes Windows-1252 leaves undefined, shown as the controls they number
    {"\x80URO", "\xE2\x82\xACURO", true},
    {"\xE2\x82\xACURO", "\x80URO", true},
    {"N\x81\x8D\x8F\x90\x9D", "N\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", true},
    {"N\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "N\x81\x8D\x8F\x90\x9D", true},
    {"N\xC2\x80", "N\x80", false}, // U+0080 is no character of Windows-1252: 0x80 shows the euro
    // A character that Windows-1252 lacks: no form there
    {"N\xC2\xB0 \xE2\x84\x96", "N\xB0 \x84\x96", false},
    {"N\xC2\xB0 \xE2\x84\x96", "N\xC2\xB0 \xE2\x84\x96", true},
    // A byte-order mark at the start is not shown: its text is met in both encodings, without a mark
    {"\xEF\xBB\xBFINCONN\xC3\x89", "INCONN\xC9", true},
    {"\xEF\xBB\xBFINCONN\xC3\x89", "INCONN\xC3\x89", true},
    {"\xEF\xBB\xBFINCONN\xC3\x89", "\xEF\xBB\xBF\xEF\xBB\xBFINCONN\xC3\x89", false},
    {"\xEF\xBB\xBFNA", "NA", true},
};

} // namespace veltro::test_support
