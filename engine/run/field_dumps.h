#pragma once

#include "engine/store/record_store.h"

#include <cstdint>
#include <string>

namespace corvane {

// Writes the value of field f of every record of `store` to the file at `path` (a file-system path), one
// value a line ending in CR LF, in the order SortIndexByText gives (ascending bytes); an empty value gives an
// empty line. A file that cannot be written is logged ("cannot create " or "cannot write " and the path) and
// otherwise ignored; an older file of that name stays.
void WriteSortedFieldValues(const RecordStore& store, std::uint32_t f, const std::string& path);

// Writes one such dump per linking field i of `store` to appPath + "/temp/field_<c>_<i>.txt", c and i named
// by the characters of "0123456789abcdefghijklmnopqrstuvxwyz" (field 10 is "a"). The temp folder is not
// created. Dumps whose c or i is 36 or more are not written.
void WriteFieldDumps(const RecordStore& store, int fileNumber);

// The file-system path of the dump of linking field i of file `fileNumber`, or "" when it has no name.
std::string FieldDumpPath(int fileNumber, int i);

} // namespace corvane
