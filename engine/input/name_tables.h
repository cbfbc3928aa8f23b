#pragma once

#include <cstdint>
#include <map>
#include <string>

// The process-wide name tables: how common each surname and first name is (a share in percent), and the
// nickname list of each first name. Created empty at library load and filled by the runs. A load empties its
// table first, so a table holds the names of the file last loaded into it and no other: a run that reads a
// table (the frequency tables only where it loads them) reads its own, whatever ran before it. Keys are exact
// bytes (no case folding).
namespace corvane {

using NameFrequencyTable = std::map<std::string, double, std::less<>>;
using NicknameTable = std::map<std::string, std::string, std::less<>>;

NameFrequencyTable& SurnameFrequencies();
NameFrequencyTable& FirstNameFrequencies();
NicknameTable& Nicknames();

// The most bytes of a name-frequency or nickname file: many times the largest real one (a census list of
// every surname holds some 90,000 lines, a few MiB), so that a data file put in its place, or a link to a
// file that never ends, is refused in a moment instead of filling the memory.
inline constexpr std::uint64_t kLargestNameTable = std::uint64_t{256} << 20;

// Loads a name-frequency file ("NAME,frequency" a line) into the surname table (selector 0) or the first-name
// table (selector 1), in place of what the table held; any other selector reads the file and stores nothing.
// `path` is a file-system path. Returns 2 when the file cannot be opened, else 0; a file that cannot be
// opened or read whole (a folder, a read error) logs "cannot read name table <path>", and one of more than
// kLargestNameTable bytes stores nothing and logs why: the table is then empty, or holds the lines read
// before the error. A line without `separator` is skipped. The same name on several lines takes the last
// value.
std::int32_t LoadNameFrequencies(const std::string& path, char separator, std::int32_t selector);

// Loads a nickname file ("NAME,NICK1;NICK2;" a line; the list kept verbatim) in place of what the nickname
// table held. When the file cannot be opened, logs "cannot read nickname table <path>" and "<path> not found"
// and returns 2; else 0 (a read error logs the first line only; a file of more than kLargestNameTable bytes
// stores nothing and logs why). A line without `separator` is skipped.
std::int32_t LoadNicknames(const std::string& path, char separator);

} // namespace corvane
