#pragma once

#include <QString>
#include <QStringList>

#include <string>

// The description of a delimited file taken from the header row of its preview: which columns are named and
// under which data item names. Needs no window.
namespace veltro {

// At most this many named columns describe a delimited file.
constexpr int kMaxNamedColumns = 50;
// The naming list's entry that leaves a column unnamed.
inline const QString kNotSelected = QStringLiteral("[NOT SELECTED]");

// A header names its column unless it reads "[NOT SELECTED]", begins with "Column" or is blank (letter case
// counts).
bool IsNamedColumn(const QString& header);

struct ColumnDescription {
    std::string dataItems;  // the named headers, as they stand, joined by ","
    std::string fldSeqNums; // their 1-based column numbers, joined by ","
    int named = 0;
    // The first named column (0-based) whose header holds a ",", or -1. Stored, its name would read back as
    // two items, and every later item would pair with the column number of the one before it.
    int withComma = -1;
};
ColumnDescription DescribeColumns(const QStringList& headers);

} // namespace veltro
