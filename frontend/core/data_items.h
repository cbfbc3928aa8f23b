#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The data items that the configuration windows offer for the current data source, and the lookups in
// them.
namespace veltro {

// One data item, in the field order of the item-list files.
struct DataItemRecord {
    std::string itemName;    // key of FindDataItemByName
    std::string columnName;  // column in the database
    std::string displayText; // shown in the pick lists and grids; key of FindDataItemByField
    char methodLetter = ' '; // default matching-method letter; one character, a blank until filled
    std::int16_t startPos = 0;
    std::int16_t itemLength = 0;
    std::int16_t baseNumber = 0; // 1 SSN, 2 last name, 3 first name, 4 date, 5 middle name, 0 none
    std::string defaultMissing;  // default missing values, joined by ";"
};

// Records 0 to 50. The configuration windows empty all 51 records (ClearDataItemTable) before each fill
// from index 0, so no item of an earlier source is left behind a shorter list.
using DataItemTableArray = std::array<DataItemRecord, 51>;

// The process-wide table.
extern DataItemTableArray DataItemTable;

// Puts every record back to a fresh DataItemRecord.
void ClearDataItemTable(DataItemTableArray& table = DataItemTable);

// Index of the first record among 0 to 49 whose itemName equals `name` byte for byte (case counts);
// -1 when none does. Record 50 is never examined.
std::int16_t FindDataItemByName(std::string_view name, const DataItemTableArray& table = DataItemTable);
// The same, comparing displayText.
std::int16_t FindDataItemByField(std::string_view text, const DataItemTableArray& table = DataItemTable);

// Display name of a matching-method letter ("W" gives "Last Name", "I" "Generic ID"); letters compare
// exactly, and any other text ("w" included) gives an empty text.
std::string MatchingMethodName(std::string_view letter);

} // namespace veltro
