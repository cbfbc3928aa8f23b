#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The field list of one data file of a review: the names of its fields and where each lies in a record.
// The review-field dialogs and the export dialogs read it; they differ only in the options below.
//
// Sources by data-source type: 0 the NAACCR 9 item list "\naaccr9default.txt" (field 1 item, 2 display
// name, 3 field name, 5 length, 6 start), 1 the NAACCR 10 item list "\naaccr10_1.txt" (fields 1 to 4:
// item number, item name, start, length), 2 the record layout file of the settings (name, start, length),
// 3 the settings' data items and their column numbers. List files are read as text lines with any line
// end; a line is split at ",".
namespace veltro {

class MatchSetting;

struct FieldListOptions {
    int file = 1;                 // 1: the File 1 properties of the settings; 2: the File 2 properties
    bool additionalOnly = true;   // leave out the file's ID and matching items (compared exactly)
    bool trimInFind = true;       // findindex ignores blanks at both ends of the names
    int maxLineFields = 8;        // fields a list line is cut into; later ones are dropped
    bool naaccr10ForBoth = false; // both NAACCR versions read the NAACCR 10 item list
    bool naaccrLists = true;      // false: a NAACCR file gets no list at all

    static FieldListOptions LinkageFile1() { return {}; }
    static FieldListOptions LinkageFile2() { return {.file = 2, .maxLineFields = 6}; }
    static FieldListOptions Deduplication() { return {.trimInFind = false}; }
    static FieldListOptions DelimitedExport(int file) {
        return {.file = file, .additionalOnly = false, .naaccr10ForBoth = true};
    }
    static FieldListOptions FixedWidthExport(int file) { return {.file = file, .additionalOnly = false}; }
    static FieldListOptions DeduplicationExport() {
        return {.additionalOnly = false, .maxLineFields = 6, .naaccrLists = false};
    }
};

// A row of a checklist grid: the field's name, its start column (or, for a delimited file, the name
// again) and its length.
struct FieldRow {
    std::string name;
    std::string start;
    std::string length;
};

// A line of the NAACCR 10 item list as the pairing grid shows it.
struct ItemRow {
    std::string item;
    std::string name;
    std::string start;
    std::string length;
};

class FieldList {
public:
    FieldList(FieldListOptions options, const MatchSetting& settings);

    // Reads the lists the dialogs show. Returns false when a NAACCR list the file needs is not in the
    // program folder; message() then says so, and the lists stay empty.
    bool read();
    const std::string& message() const { return message_; }

    std::int32_t dataType() const { return dataType_; }
    // The names the pick list offers (field 2 of a NAACCR 9 list, the layout's or the data items' names).
    const std::vector<std::string>& pickNames() const { return pickNames_; }
    // The rows of the checklist grid.
    const std::vector<FieldRow>& checkRows() const { return checkRows_; }
    // The lines of the NAACCR 10 item list (NAACCR 10 files only).
    const std::vector<ItemRow>& itemRows() const { return itemRows_; }
    const std::string& listPath() const { return listPath_; }
    std::int32_t dataItemCount() const { return dataItemCount_; }
    std::int32_t idItemCount() const { return idItemCount_; }
    std::int32_t matchItemCount() const { return matchItemCount_; }
    std::int32_t layoutLines() const { return layoutLines_; }

    // Fills the position tables from the file's description, sized from what it holds: the layout or
    // item list for a fixed-width file (getRecLayout), the settings for a delimited one (getSeqNum).
    void buildPositions();
    void getRecLayout();
    void getSeqNum();
    // Position tables, one entry per field. For a NAACCR 9 file `displayNames` holds each item's display
    // name (field 2 of its line), which the review list shows.
    std::vector<std::string> fieldNames;
    std::vector<std::string> displayNames;
    std::vector<std::int16_t> fieldPos;
    std::vector<std::int16_t> fieldLen;

    // The index of `name` in the position tables (then among the display names), or -1.
    std::int16_t findindex(std::string_view name) const;
    // The name is neither an ID nor a matching item of the file (exact comparison).
    bool isAdditional(std::string_view name) const;

    // names[j] = field 2 of the last line of the list at `path` whose field 1 equals keys[j]; keys that no
    // line names keep their entry.
    static void findname(const std::string& path, const std::vector<std::string>& keys,
                         std::vector<std::string>& names);
    // An entry of `list` equals `text` exactly.
    static bool isonlist(const std::vector<std::string>& list, std::string_view text);
    // The stored paths of the two NAACCR item lists.
    static constexpr const char* kNaaccr9List = "\\naaccr9default.txt";
    static constexpr const char* kNaaccr10List = "\\naaccr10_1.txt";

private:
    bool readLines(const std::string& storedPath, std::vector<std::vector<std::string>>& lines);
    std::string field(const std::vector<std::string>& line, int n) const;

    FieldListOptions options_;
    const MatchSetting& settings_;
    std::int32_t dataType_ = 0;
    std::string dataItems_;
    std::string fldSeqNums_;
    std::string recLayout_;
    std::vector<std::string> idItems_;
    std::vector<std::string> matchItems_;
    std::string listPath_;
    std::string message_;
    std::vector<std::string> pickNames_;
    std::vector<FieldRow> checkRows_;
    std::vector<ItemRow> itemRows_;
    std::int32_t dataItemCount_ = 0;
    std::int32_t idItemCount_ = 0;
    std::int32_t matchItemCount_ = 0;
    std::int32_t layoutLines_ = 0;
};

} // namespace veltro
