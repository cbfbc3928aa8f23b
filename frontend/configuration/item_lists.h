#pragma once

#include "frontend/core/config_kind.h"
#include "frontend/core/data_items.h"
#include "frontend/core/match_setting.h"

#include <string>
#include <vector>

// The data items a configuration window offers: its File 1 pick list and the data-item table behind it,
// read from an item list in the program folder, a record layout file or the settings' item lists; and the
// File 2 pick list of the linkage window. One reader serves both windows; where they differ, the window
// is named.
namespace veltro {

// The item lists in the program folder, one data item a line: item name, database column name, shown
// name, default method letter, length, start column, role number, default missing values. Their names
// differ from the default record layouts of the fixed-width import only in case, so they are looked up
// by their exact names.
inline constexpr const char* kVariableList = "\\VeclarV9.csv";
inline constexpr const char* kNaaccr9ItemList = "\\naaccr9default.txt";
inline constexpr const char* kNaaccr10ItemList = "\\naaccr10default.txt";

// The entries of a drop-down pick list kept as a sorted list keeps them: an entry added at a position
// stays there, one added without a position goes before the first entry that sorts after it (case does
// not count).
class PickList {
public:
    void Clear() { entries_.clear(); }
    // A position past the end appends.
    void AddAt(size_t position, std::string entry);
    void AddSorted(std::string entry);
    const std::vector<std::string>& Entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
};

// What a load leaves to report: the text the window shows in red after its load prompt, empty when all
// was read. Whatever was read before a failure stays in the table and the list.
struct ItemListLoad {
    std::string message;
    bool ok() const { return message.empty(); }
};

// Reads an item list (stored path) into the table from record 0 and, when `list` is given, each shown
// name into it at its record's position. Blank lines are skipped; fields a line lacks are empty (an empty
// number is 0) and fields past the eighth are ignored. Reading stops at a 52nd item or at a length, start
// or role that is not a number, reporting that line; a file that is not there reports line 1 (the NAACCR
// lists, which are not shipped, say where they belong instead).
ItemListLoad ReadDataItemList(const std::string& storedPath, DataItemTableArray& table, PickList* list);

// The deduplication window's load: the table is emptied, then filled with the pick list by the
// settings' data type: 3 from the variable list with the names of `dataItems` sorted into the list
// (LoadDelimitedDataItems); 4, 0, 1 from the variable list or the NAACCR lists, shown names in file order;
// 2 from the record layout file `recLayout` (name, start, length, "Date" marking a date item, default
// missing values in the eighth field), names in file order, nothing when `recLayout` is empty
// (LoadDataItems).
ItemListLoad LoadDataItems(const MatchSetting& settings, PickList& list,
                           DataItemTableArray& table = DataItemTable);

// The linkage window's File 1 list (FillItemList): emptied, then for data types 0, 1 and 4 filled with
// the table (emptied first) from the NAACCR lists or the variable list; for other types from the first
// field of each line of `recLayout`, which a leading "\" puts under the program folder (and the settings
// keep that full path); a layout that cannot be opened leaves the list empty without a message. The table
// is not touched by a layout.
ItemListLoad FillItemList(MatchSetting& settings, PickList& list, DataItemTableArray& table = DataItemTable);
// The linkage window's load with a delimited File 1 (FillItemListFromSettings): the table (emptied first)
// from the variable list, the names of `dataItems` sorted into the list.
ItemListLoad FillItemListFromSettings(const MatchSetting& settings, PickList& list,
                                      DataItemTableArray& table = DataItemTable);
// The File 2 list: the names of `dataItems0` sorted in (FillItemList0).
void FillItemList0(const MatchSetting& settings, PickList& list);

// The whole File 1 load of a window at its load, by the settings' data type.
ItemListLoad LoadItemPickList(ConfigKind window, MatchSetting& settings, PickList& list,
                              DataItemTableArray& table = DataItemTable);

} // namespace veltro
