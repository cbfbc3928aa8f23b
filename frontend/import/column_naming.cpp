/*
 * Turns the header cells of a preview into two parallel comma-separated lists, names and column
 * numbers, and finds the first name that could not be stored. DescribeColumns takes the headers
 * from left to right, cleans them with ColumnName, passes over the unnamed ones and checks the
 * rest. Work is done on bytes, so a name is stored exactly as the file spells it.
 */
#include "frontend/import/column_naming.h"

#include "frontend/core/config_file.h"
#include "frontend/core/display_text.h"
#include "frontend/core/typed_text.h"

namespace veltro {

namespace {

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// The name must not be empty, since its first and last bytes are read; DescribeColumns skips blank
// names before it calls this.
ColumnDescription::Refusal RefusalOf(std::string_view name) {
    if (name.find(',') != std::string_view::npos)
        return ColumnDescription::Refusal::Comma;
    if (IsQuote(name.front()) || IsQuote(name.back()))
        return ColumnDescription::Refusal::Quote;
    return ColumnDescription::Refusal::None;
}

// The bytes of `header` that its shown characters [first, last] stand for.
std::string_view BytesOf(std::string_view header, const std::vector<DisplayedChar>& chars, size_t first,
                         size_t last) {
    return header.substr(chars[first].begin, chars[last].end - chars[first].begin);
}

// `header` without the blanks around it, as its text shows them (QString::trimmed).
std::string_view Trimmed(std::string_view header) {
    // Blanks are judged by the characters shown, while the cut is made at their byte positions, so
    // a character of several bytes is not split.
    const std::vector<DisplayedChar> chars = DisplayedChars(header);
    size_t first = 0, last = chars.size();
    while (first < last && chars[first].shown.trimmed().isEmpty())
        ++first;
    while (last > first && chars[last - 1].shown.trimmed().isEmpty())
        --last;
    return first == last ? std::string_view() : BytesOf(header, chars, first, last - 1);
}

} // namespace

bool IsNamedColumn(std::string_view header) {
    if (header == kNotSelectedBytes || header.starts_with("Column"))
        return false;
    return header.find_first_not_of(' ') != std::string_view::npos;
}

std::string ColumnName(std::string_view header) {
    const std::string_view trimmed = Trimmed(header);
    // Two bytes are needed for a pair, so a lone quote stays. Blanks inside the quotes go as well:
    // " ID " in quotes becomes ID.
    if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
        return std::string(Trimmed(trimmed.substr(1, trimmed.size() - 2)));
    return std::string(trimmed);
}

bool IsQuotedValue(const QString& value) {
    return EnclosedInDoubleQuotes(value.trimmed());
}

ColumnDescription DescribeColumns(const std::vector<std::string>& headers, std::string_view fieldsSection) {
    ColumnDescription d;
    for (size_t i = 0; i < headers.size(); ++i) {
        const std::string name = ColumnName(headers[i]);
        // Tested after the quotes are removed, so a quoted "Column 3" also counts as unnamed.
        if (!IsNamedColumn(name))
            continue;
        // The first refusal is kept. Later names are still counted and listed, so that the caller
        // can check the total.
        if (d.refused < 0) {
            d.refusal = RefusalOf(name);
            if (d.refusal != ColumnDescription::Refusal::None)
                d.refused = static_cast<int>(i);
        }
        if (d.named++ > 0) {
            d.dataItems += ',';
            d.fldSeqNums += ',';
        }
        d.dataItems += name;
        // Headers ID, [NOT SELECTED], LASTNAME give the names "ID,LASTNAME", the numbers "1,3" and
        // the columns 0 and 2.
        d.fldSeqNums += std::to_string(i + 1);
        d.columns.push_back(static_cast<int>(i));
        // The names so far, as the configuration file would hold them: the first name that the writer
        // would refuse is refused here.
        RefusedValue refused;
        if (d.refused < 0 && !StoresConfigValue(fieldsSection, kDataItemsKey, d.dataItems, &refused)) {
            d.refused = static_cast<int>(i);
            d.refusal = refused.longest > 0 ? ColumnDescription::Refusal::TooLong
                                            : ColumnDescription::Refusal::Unwritable;
            d.longest = refused.longest;
        }
    }
    return d;
}

} // namespace veltro
