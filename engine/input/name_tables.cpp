#include "engine/input/name_tables.h"

#include "engine/settings/engine_log.h"
#include "platform/text/line_reader.h"

#include <cerrno>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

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

// Calls store(name, rest) for each line of `path` that holds the separator, once the whole file is read.
// False when it cannot be opened for another reason than being no regular file. A table that cannot be read
// whole (a folder, a device, a named pipe, which are not opened, or a read error) logs "cannot read <what>
// <path>": an empty or partial table changes every name's weight, so the log must tell it from a table that
// is short. One of more than kLargestNameTable bytes (a data file put in its place, a link to a file that
// never ends) stores nothing and says so, as a table that is not there stores nothing.
template <typename Store>
bool ForEachEntry(const std::string& path, char separator, const char* what, Store store) {
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    reader.SetLargestFile(kLargestNameTable);
    if (!reader.Open(path)) {
        const bool notRegular = errno == EISDIR || errno == EINVAL;
        Log().Line("cannot read ", what, " ", path);
        return notRegular;
    }
    std::vector<std::pair<std::string, std::string>> entries;
    std::string_view line;
    while (reader.ReadLine(line)) {
        const size_t at = line.find(separator);
        if (at != std::string_view::npos) {
            entries.emplace_back(line.substr(0, at), line.substr(at + 1));
        }
    }
    if (reader.TooLarge()) {
        Log().Line("cannot read ", what, " ", path, ": it holds more than ", kLargestNameTable >> 20,
                   " MiB, far more than a ", what);
        return true;
    }
    if (reader.Failed()) {
        Log().Line("cannot read ", what, " ", path);
    }
    for (const auto& [name, rest] : entries) {
        store(name, rest);
    }
    return true;
}

void Assign(NameFrequencyTable& table, std::string_view name, double value) {
    auto it = table.find(name);
    if (it == table.end()) {
        table.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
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
    const bool opened =
        ForEachEntry(path, separator, "name table", [table](std::string_view name, std::string_view rest) {
            const double value = LeadingNumber(rest);
            if (table) {
                Assign(*table, name, value);
            }
        });
    return opened ? 0 : 2;
}

std::int32_t LoadNicknames(const std::string& path, char separator) {
    NicknameTable& table = Nicknames();
    const bool opened = ForEachEntry(path, separator, "nickname table",
                                     [&table](std::string_view name, std::string_view rest) {
                                         table.insert_or_assign(std::string(name), std::string(rest));
                                     });
    if (!opened) {
        Log().Line(path, " not found");
        return 2;
    }
    return 0;
}

} // namespace corvane
