#pragma once

#include "frontend/core/config_file.h"

#include <span>
#include <string>
#include <string_view>

// What a dialog says when its OK would put a value into the settings that the configuration file could not
// keep (StoresConfigValue): Save and Run would refuse it later, where no box of the configuration window can
// mend it, so the dialog refuses it first, naming its box or its cell.
namespace veltro {

// Why StoresConfigValue refused `value` (`refused` as it filled it in): its length when it names one, else a
// line break or NUL in the value, else blanks, tabs or quotes around it.
enum class UnstoredReason { TooLong, LineBreak, Around };
UnstoredReason ReasonUnstored(std::string_view value, const RefusedValue& refused);

// The items of a list that the settings hold joined by ",": the index of the item to mend when the joined
// list is no value StoresConfigValue takes as [section] key, or -1 when it takes it. That item holds the
// first line break or NUL, or is the one with which the list grows too long, or stands at the end of the
// list that has blanks or quotes around it. `refused`, when given, says why, as StoresConfigValue says it.
int FirstUnstoredItem(std::string_view section, std::string_view key, std::span<const std::string> items,
                      RefusedValue* refused = nullptr);

// The message for one value refused as `refused` says: `subject` names it ("The name of the data file") and
// `where` says where to mend it ("in the File 1 box"), as in "<subject> begins or ends with a blank or a
// tab, or is enclosed in quotes, which the configuration file cannot keep: please remove them <where>."
std::string UnstoredValueText(std::string_view subject, std::string_view value, const RefusedValue& refused,
                              std::string_view where);

// The message for the item FirstUnstoredItem named: `item` ("the name in row 2") and `list` ("the names of
// the data items") name them, `fixLength` and `fix` say what to do (whole sentences) when the list is too
// long and otherwise.
std::string UnstoredItemText(std::string_view item, std::string_view list, std::string_view value,
                             const RefusedValue& refused, std::string_view fixLength, std::string_view fix);

} // namespace veltro
