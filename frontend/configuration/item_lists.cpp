/*
 * Fills a window's data-item pick list and the table behind it from item list files, record
 * layouts or the comma-joined names in the settings. ReadRecords is the loop shared by the table
 * loads: it skips blank lines, splits the others at commas and hands the fields to a callback that
 * builds one table row. LoadItemPickList picks the route by window and data type. A load that
 * stops at a bad line returns a message, and the rows and entries stored before that line stay.
 */
#include "frontend/configuration/item_lists.h"

#include "frontend/configuration/list_text.h"
#include "frontend/core/input_file.h"
#include "frontend/core/text_helpers.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

namespace veltro {

namespace {

// One load fills records 0 to 50 at most.
constexpr size_t kTableRecords = 51;

bool IsBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A missing or empty field gives 0. Any other text must convert, because the vb::VbError of a
// failed conversion ends the load in ReadRecords.
std::int16_t NumberField(const std::vector<std::string>& fields, int i) {
    const std::string& text = PartAt(fields, i);
    return text.empty() ? std::int16_t{0} : vb::CInt(text);
}

// A missing method field gives a blank, not a zero character.
char FirstCharacter(const std::string& text) {
    return text.empty() ? ' ' : text[0];
}

std::string CannotRead(const std::string& storedPath, int line) {
    return "The data item list " + text::FileSystemPath(storedPath) + " cannot be read (line " +
           std::to_string(line) + ").";
}

bool IsNaaccrList(const std::string& storedPath) {
    return storedPath == kNaaccr9ItemList || storedPath == kNaaccr10ItemList;
}

// The program's own lists, looked up in the program folder without regard to case (the exact name first).
bool IsProgramList(const std::string& storedPath) {
    return IsNaaccrList(storedPath) || storedPath == kVariableList;
}

// Reads the non-blank lines of a file in order, giving each its line number and its record number.
// `onRecord` throws vb::VbError for a line it cannot take; reading stops there and the message names it.
ItemListLoad ReadRecords(const std::string& storedPath, size_t maxRecords,
                         const std::function<void(size_t, const std::vector<std::string>&)>& onRecord) {
    std::error_code ec;
    if (IsProgramList(storedPath) && !std::filesystem::is_regular_file(text::ReadablePath(storedPath), ec)) {
        if (IsNaaccrList(storedPath)) {
            // substr(1) drops the leading backslash of the stored path, so the message shows the
            // bare file name.
            return {storedPath.substr(1) + " is not in " + text::ProgramFolder() +
                    ". It comes from the NAACCR data standard; a registry puts it there."};
        }
        return {CannotRead(storedPath, 1)};
    }
    int lineNumber = 1;
    try {
        InputFile file(storedPath);
        size_t record = 0;
        std::string_view line;
        for (; file.Next(line); ++lineNumber) {
            if (IsBlank(line)) {
                continue;
            }
            // Checked before the callback runs, so that no record number above the limit reaches
            // the table. Blank lines after the last allowed record do no harm.
            if (record == maxRecords) {
                return {CannotRead(storedPath, lineNumber)};
            }
            onRecord(record, SplitList(line, ','));
            ++record;
        }
    } catch (const vb::VbError&) {
        return {CannotRead(storedPath, lineNumber)};
    }
    return {};
}

// A layout has a single name for each item, which serves as item name, column name and shown name
// alike. Start comes before length here, the reverse of the item lists.
ItemListLoad ReadLayoutIntoTable(const std::string& storedPath, DataItemTableArray& table, PickList& list) {
    return ReadRecords(storedPath, kTableRecords, [&](size_t n, const std::vector<std::string>& f) {
        DataItemRecord record;
        record.itemName = PartAt(f, 0);
        record.columnName = PartAt(f, 0);
        record.displayText = PartAt(f, 0);
        record.startPos = NumberField(f, 1);
        record.itemLength = NumberField(f, 2);
        record.methodLetter = FirstCharacter(PartAt(f, 3));
        // The whole field must be "Date" to give role 4; the method letter above keeps just its
        // first character, "D".
        record.baseNumber = PartAt(f, 3) == "Date" ? 4 : 0;
        record.defaultMissing = PartAt(f, 7);
        // Stored after all fields are converted, so a line with a bad number leaves its table row
        // as it was.
        table[n] = std::move(record);
        list.AddAt(n, PartAt(f, 0));
    });
}

// Gives null for the types that have no fixed list, 2 and 3 among them; callers take that as the
// sign to look elsewhere.
const char* ListFileOfType(std::int32_t datatype) {
    switch (datatype) {
    case 0:
        return kNaaccr9ItemList;
    case 1:
        return kNaaccr10ItemList;
    case 4:
        return kVariableList;
    default:
        return nullptr;
    }
}

void AddSettingsNames(const std::string& items, PickList& list) {
    for (std::string& name : SplitList(items, ',')) {
        list.AddSorted(std::move(name));
    }
}

// Negative, zero or positive as `a` sorts before, with or after `b`. When one text begins the
// other, the shorter sorts first: "Name" comes before "NAME2".
int CompareNoCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // std::tolower is defined for unsigned char values and EOF, so a byte above 127 must not
        // reach it as a negative char.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

void PickList::AddAt(size_t position, std::string entry) {
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(std::min(position, entries_.size())),
                    std::move(entry));
}

void PickList::AddSorted(std::string entry) {
    // Looks for the first entry that sorts strictly after the new one, so a name equal but for
    // case goes behind those already there. Duplicates are kept.
    auto at = std::find_if(entries_.begin(), entries_.end(),
                           [&](const std::string& e) { return CompareNoCase(entry, e) < 0; });
    entries_.insert(at, std::move(entry));
}

ItemListLoad ReadDataItemList(const std::string& storedPath, DataItemTableArray& table, PickList* list) {
    return ReadRecords(storedPath, kTableRecords, [&](size_t n, const std::vector<std::string>& f) {
        DataItemRecord record;
        record.itemName = PartAt(f, 0);
        record.columnName = PartAt(f, 1);
        record.displayText = PartAt(f, 2);
        record.methodLetter = FirstCharacter(PartAt(f, 3));
        record.itemLength = NumberField(f, 4);
        record.startPos = NumberField(f, 5);
        record.baseNumber = NumberField(f, 6);
        record.defaultMissing = PartAt(f, 7);
        table[n] = std::move(record);
        // Without a list just the table is filled, as for delimited data, where the names offered
        // come from the settings.
        if (list) {
            list->AddAt(n, PartAt(f, 2));
        }
    });
}

// Adds to `list` without clearing it, unlike FillItemList, so entries already there stay.
ItemListLoad LoadDataItems(const MatchSetting& settings, PickList& list, DataItemTableArray& table) {
    // Records of an earlier source must not answer for items this one lacks.
    ClearDataItemTable(table);
    if (settings.datatype() == 3) {
        ItemListLoad load = ReadDataItemList(kVariableList, table, nullptr);
        // Runs even when the variable list failed to load: the names from the settings are offered
        // beside the message.
        AddSettingsNames(settings.dataItems(), list);
        return load;
    }
    if (settings.datatype() == 2) {
        return settings.recLayout().empty() ? ItemListLoad{}
                                            : ReadLayoutIntoTable(settings.recLayout(), table, list);
    }
    const char* file = ListFileOfType(settings.datatype());
    // A data type that no branch knows loads nothing and gives no message.
    return file ? ReadDataItemList(file, table, &list) : ItemListLoad{};
}

ItemListLoad FillItemList(MatchSetting& settings, PickList& list, DataItemTableArray& table) {
    list.Clear();
    if (const char* file = ListFileOfType(settings.datatype())) {
        ClearDataItemTable(table);
        return ReadDataItemList(file, table, &list);
    }
    std::string layout = settings.recLayout();
    // ResolveFilePath may rewrite `layout`, so it works on a copy; the settings take the new path
    // just for result 1, and result 2 ends with an empty list.
    const std::int16_t resolved = ResolveFilePath(layout);
    if (resolved == 2) {
        return {};
    }
    if (resolved == 1) {
        settings.recLayout(layout);
    }
    // A layout that cannot be read gives the entries read so far; a data file or a file that never ends none.
    std::vector<std::string> lines;
    text::ReadAllLines(text::ReadablePath(layout), lines, text::LineEnds::Any);
    size_t position = 0;
    for (const std::string_view line : lines) {
        if (!IsBlank(line)) {
            // Without a comma find gives npos and substr keeps the whole line, so "AGE,1,3" and
            // "AGE" both give "AGE". The position counts non-blank lines, which keeps the file's
            // order.
            list.AddAt(position++, std::string(line.substr(0, line.find(','))));
        }
    }
    return {};
}

ItemListLoad FillItemListFromSettings(const MatchSetting& settings, PickList& list,
                                      DataItemTableArray& table) {
    ClearDataItemTable(table);
    ItemListLoad load = ReadDataItemList(kVariableList, table, nullptr);
    AddSettingsNames(settings.dataItems(), list);
    return load;
}

void FillItemList0(const MatchSetting& settings, PickList& list) {
    AddSettingsNames(settings.dataItems0(), list);
}

// The windows part ways at data type 2: deduplication reads the layout into table and list,
// linkage takes just the names into the list.
ItemListLoad LoadItemPickList(ConfigKind window, MatchSetting& settings, PickList& list,
                              DataItemTableArray& table) {
    if (window == ConfigKind::Deduplication) {
        return LoadDataItems(settings, list, table);
    }
    return settings.datatype() == 3 ? FillItemListFromSettings(settings, list, table)
                                    : FillItemList(settings, list, table);
}

} // namespace veltro
