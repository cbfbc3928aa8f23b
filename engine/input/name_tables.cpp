#include "engine/input/name_tables.h"

#include "engine/settings/engine_log.h"
#include "platform/text/line_reader.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

namespace corvane {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The leading decimal number of `text` after white space: sign, digits, point, exponent; 0 when none.
double LeadingNumber(std::string_view text) {
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string_view::npos) {
        return 0.0;
    }
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars would also take "inf", "nan" and a sign of its own; only digits or a point and digits start
    // a number here.
    const bool startsNumber =
        i < text.size() &&
        (IsDigit(text[i]) || (text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1])));
    if (!startsNumber) {
        return 0.0;
    }
    double value = 0.0;
    std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    return negative ? -value : value;
}

// Puts `value` as the value of `name`, a name already there taking the new value.
template <typename Table, typename Value> void Assign(Table& table, std::string_view name, Value&& value) {
    auto it = table.find(name);
    if (it == table.end()) {
        table.emplace(std::string(name), std::forward<Value>(value));
    } else {
        it->second = std::forward<Value>(value);
    }
}

// Loads the table at `path` into `table` (none: read and stored nowhere), in place of what it held: each line
// that holds the separator gives store(entries, name, rest) into a table of the file's own, which becomes
// `table` once the file was read. A file far too large then costs no more than the table it would give, and
// stores nothing. False when it cannot be opened for another reason than being no regular file. A table that
// cannot be read whole (a folder, a device, a named pipe, which are not opened, or a read error, after which
// the entries before it are stored) logs "cannot read <what> <path>": an empty or partial table changes every
// name's weight, so the log must tell it from a table that is short. One of more than kLargestNameTable bytes
// (a data file put in its place, a link to a file that never ends) stores nothing and says so, as a table
// that is not there stores nothing.
template <typename Table, typename Store>
bool LoadTable(Table* table, const std::string& path, char separator, const char* what, Store store) {
    using veltro::text::WholeRead;
    Table entries;
    // No bound on the lines: a table keeps one entry a name, however often the file repeats it.
    const WholeRead how = veltro::text::ForEachLine(
        path, veltro::text::LineEnds::Data, {kLargestNameTable, UINT64_MAX}, [&](std::string_view line) {
            const size_t at = line.find(separator);
            if (table && at != std::string_view::npos) {
                store(entries, line.substr(0, at), line.substr(at + 1));
            }
        });
    const int error = errno;
    if (how == WholeRead::TooLarge) {
        entries.clear();
    }
    if (table) {
        table->swap(entries);
    }
    if (how == WholeRead::NotOpened) {
        const bool notRegular = error == EISDIR || error == EINVAL;
        Log().Line("cannot read ", what, " ", path);
        return notRegular;
    }
    if (how == WholeRead::TooLarge) {
        Log().Line("cannot read ", what, " ", path, ": it holds more than ", kLargestNameTable >> 20,
                   " MiB, far more than a ", what);
        return true;
    }
    if (how == WholeRead::Failed) {
        Log().Line("cannot read ", what, " ", path);
    }
    return true;
}

} // namespace

NameFrequencyTable& SurnameFrequencies() {
    static NameFrequencyTable table;
    return table;
}

NameFrequencyTable& FirstNameFrequencies() {
    static NameFrequencyTable table;
    return table;
}

NicknameTable& Nicknames() {
    static NicknameTable table;
    return table;
}

std::int32_t LoadNameFrequencies(const std::string& path, char separator, std::int32_t selector) {
    NameFrequencyTable* table = selector == 0   ? &SurnameFrequencies()
                                : selector == 1 ? &FirstNameFrequencies()
                                                : nullptr;
    const bool opened = LoadTable(table, path, separator, "name table",
                                  [](NameFrequencyTable& entries, std::string_view name,
                                     std::string_view rest) { Assign(entries, name, LeadingNumber(rest)); });
    return opened ? 0 : 2;
}

std::int32_t LoadNicknames(const std::string& path, char separator) {
    const bool opened = LoadTable(&Nicknames(), path, separator, "nickname table",
                                  [](NicknameTable& entries, std::string_view name, std::string_view rest) {
                                      Assign(entries, name, rest);
                                  });
    if (!opened) {
        Log().Line(path, " not found");
        return 2;
    }
    return 0;
}

} // namespace corvane
