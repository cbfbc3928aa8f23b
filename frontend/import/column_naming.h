#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The description of a delimited file taken from the header row of its preview: which columns are named and
// under which data item names. Needs no window.
namespace veltro {

// At most this many named columns describe a delimited file.
constexpr int kMaxNamedColumns = 50;
// The naming list's entry that leaves a column unnamed.
inline const QString kNotSelected = QStringLiteral("[NOT SELECTED]");
inline constexpr std::string_view kNotSelectedBytes = "[NOT SELECTED]";

// A header (the bytes its cell stands for) names its column unless it reads "[NOT SELECTED]", begins with
// "Column" or is blank (letter case counts).
bool IsNamedColumn(std::string_view header);

// The data item name a header gives its column, as the header's own bytes: the header without blanks around
// it and without one pair of enclosing double quotes, as other programs write names ("ID","LASTNAME" or ID,
// LASTNAME).
std::string ColumnName(std::string_view header);
// A value enclosed in double quotes, blanks around them aside ("SMITH"). The run reads the quotes as part of
// the value.
bool IsQuotedValue(const QString& value);

struct ColumnDescription {
    std::string dataItems;    // the names (ColumnName) of the named columns, joined by ","
    std::string fldSeqNums;   // their 1-based column numbers, joined by ","
    std::vector<int> columns; // their 0-based columns
    int named = 0;
    // Why a name cannot be stored: a "," would read back as two items, so that every later item paired with
    // the column number of the one before it; a quote at its start or end could be taken for quotes around
    // a whole list of names when the configuration is read again; the configuration file cannot keep a
    // line break or NUL (Unwritable), nor a list of names longer than `longest` bytes (TooLong).
    enum class Refusal { None, Comma, Quote, Unwritable, TooLong };
    Refusal refusal = Refusal::None;
    // The first named column (0-based) whose name cannot be stored, or -1.
    int refused = -1;
    // For TooLong: the most bytes the names take together.
    std::uint32_t longest = 0;
};
// What a message refusing a data item name with a "," in it says of the name.
inline const QString kCommaInNameReason =
    QStringLiteral("holds a comma, which separates the names of the data items");
// The key of the configuration file that holds the names, in the section of File 1 ("Fields") or File 2
// ("Client Fields").
inline constexpr std::string_view kDataItemsKey = "Data Items";
// The description of the columns `headers` (their cells' bytes) name, checked against what the configuration
// file's section `fieldsSection` keeps under kDataItemsKey: every name it stores, the configuration writer
// stores and reads back equal.
ColumnDescription DescribeColumns(const std::vector<std::string>& headers,
                                  std::string_view fieldsSection = "Fields");

} // namespace veltro
