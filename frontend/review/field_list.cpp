/*
 * Turns the settings of one data file into the fields a user can pick and into the place of each
 * field in a record. The constructor takes the settings of the chosen file, and read() builds the
 * rows to show from a standard list, a record layout file or the item names in the settings.
 * buildPositions() separately fills four parallel vectors of names, display names, positions and
 * lengths. findindex() searches those vectors, so it needs buildPositions() first, and its result
 * is an index into all four.
 */
#include "frontend/review/field_list.h"

#include "frontend/core/match_setting.h"
#include "frontend/review/review_text.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <algorithm>

namespace veltro {

namespace {

using review_text::ListItems;

bool Has(const std::vector<std::string>& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Drops the first character of the stored path for display, so the path must hold at least one
// character.
std::string Absent(const char* storedPath) {
    return std::string(storedPath + 1) + " is not in " + text::ProgramFolder() +
           ". It comes from the NAACCR data standard; a registry puts it there.";
}

// Clears ok on failure but never sets it, so one flag can cover several calls in a row. The 0
// returned then is only a filler.
std::int16_t Number(const std::string& text, bool& ok) {
    try {
        return vb::CInt(text);
    } catch (const vb::VbError&) {
        ok = false;
        return 0;
    }
}

} // namespace

// A file option other than 1 selects the second file's settings.
FieldList::FieldList(FieldListOptions options, const MatchSetting& settings)
    : options_(options), settings_(settings) {
    const bool one = options_.file == 1;
    dataType_ = one ? settings_.datatype() : settings_.dataType0();
    dataItems_ = one ? settings_.dataItems() : settings_.dataItems0();
    fldSeqNums_ = one ? settings_.fldSeqNums() : settings_.fldSeqNums0();
    recLayout_ = one ? settings_.recLayout() : settings_.RecLayout0();
    idItems_ = ListItems(one ? settings_.IDDataItems() : settings_.IDDataItems0());
    matchItems_ = ListItems(one ? settings_.MatchDataItems() : settings_.MatchDataItems0());
    dataItemCount_ = static_cast<std::int32_t>(ListItems(dataItems_).size());
    idItemCount_ = static_cast<std::int32_t>(idItems_.size());
    matchItemCount_ = static_cast<std::int32_t>(ListItems(settings_.MatchDataItems()).size());
}

// With additionalOnly, a name found among the ID or matching items is left out. Names must agree
// exactly, case included.
bool FieldList::isAdditional(std::string_view name) const {
    return !options_.additionalOnly || (!Has(idItems_, name) && !Has(matchItems_, name));
}

// Counts fields from 1, so n must be at least 1. A short line gives empty text: asking a line of
// two fields for field 3 is no error.
std::string FieldList::field(const std::vector<std::string>& line, int n) const {
    return n <= static_cast<int>(line.size()) ? line[static_cast<size_t>(n) - 1] : std::string();
}

// Splits each line that is not empty and cuts it to maxLineFields; with a limit of 4, a line of
// six fields loses its fifth and sixth. A read that ends as Failed still returns true, with
// whatever lines it delivered.
bool FieldList::readLines(const std::string& storedPath, std::vector<std::vector<std::string>>& lines) {
    lines.clear();
    std::vector<std::string> read;
    const text::WholeRead how = text::ReadAllLines(text::ReadablePath(storedPath), read, text::LineEnds::Any);
    for (const std::string& line : read) {
        if (line.empty()) {
            continue;
        }
        auto fields = ListItems(line);
        if (static_cast<int>(fields.size()) > options_.maxLineFields) {
            fields.resize(static_cast<size_t>(options_.maxLineFields));
        }
        lines.push_back(std::move(fields));
    }
    // No list from a file that is not there, nor from a data file or a file that never ends.
    return how == text::WholeRead::Whole || how == text::WholeRead::Failed;
}

// Returns false, with message_ set, only when a needed list cannot be read. True may still mean no
// rows, as when NAACCR lists are not wanted or no layout file is named.
bool FieldList::read() {
    pickNames_.clear();
    checkRows_.clear();
    itemRows_.clear();
    message_.clear();
    layoutLines_ = 0;
    int type = dataType_;
    if (type == 0 && options_.naaccr10ForBoth) {
        type = 1;
    }
    if ((type == 0 || type == 1) && !options_.naaccrLists) {
        return true;
    }
    std::vector<std::vector<std::string>> lines;
    switch (type) {
    case 0:
        listPath_ = kNaaccr9List;
        if (!readLines(listPath_, lines)) {
            message_ = Absent(kNaaccr9List);
            return false;
        }
        for (const auto& line : lines) {
            // The filter tests field 1, while the name offered is field 2 and the row holds name,
            // start and length. Both vectors grow together, so one index serves both.
            if (isAdditional(field(line, 1))) {
                pickNames_.push_back(field(line, 2));
                checkRows_.push_back({field(line, 3), field(line, 6), field(line, 5)});
            }
        }
        break;
    case 1:
        listPath_ = kNaaccr10List;
        if (!readLines(listPath_, lines)) {
            message_ = Absent(kNaaccr10List);
            return false;
        }
        // These rows are not filtered by isAdditional, and the pick names and check rows stay
        // empty for this type.
        for (const auto& line : lines) {
            itemRows_.push_back({field(line, 1), field(line, 2), field(line, 3), field(line, 4)});
        }
        break;
    case 2:
        if (recLayout_.empty()) {
            return true;
        }
        listPath_ = recLayout_;
        if (!readLines(listPath_, lines)) {
            message_ = listPath_ + " is not found!";
            return false;
        }
        for (const auto& line : lines) {
            if (isAdditional(field(line, 1))) {
                pickNames_.push_back(field(line, 1));
                // A layout line with the fields Sex, 20 and 1 gives the pick name Sex and the row
                // Sex, 20, 1.
                checkRows_.push_back({field(line, 1), field(line, 2), field(line, 3)});
            }
        }
        break;
    case 3:
        listPath_.clear();
        for (const std::string& item : ListItems(dataItems_)) {
            if (isAdditional(item)) {
                pickNames_.push_back(item);
                checkRows_.push_back({item, item, {}});
            }
        }
        break;
    default:
        break;
    }
    // Counts the lines isAdditional turned away as well; it stays 0 for type 3, which reads no
    // file.
    layoutLines_ = static_cast<std::int32_t>(lines.size());
    return true;
}

void FieldList::buildPositions() {
    if (dataType_ == 3) {
        getSeqNum();
    } else {
        getRecLayout();
    }
}

// Clears the vectors first, so when no list can be read they stay empty and findindex() returns
// -1.
void FieldList::getRecLayout() {
    fieldNames.clear();
    displayNames.clear();
    fieldPos.clear();
    fieldLen.clear();
    int type = dataType_;
    if (type == 0 && options_.naaccr10ForBoth) {
        type = 1;
    }
    const std::string path = type == 0 ? kNaaccr9List : type == 1 ? kNaaccr10List : recLayout_;
    std::vector<std::vector<std::string>> lines;
    if (type > 2 || path.empty() || !readLines(path, lines)) {
        return;
    }
    // Field numbers of name, display name, start and length in a line of the file's list.
    const int name = type == 0 ? 3 : type == 1 ? 2 : 1;
    const int display = type == 0 ? 2 : name;
    const int start = type == 0 ? 6 : type == 1 ? 3 : 2;
    const int length = type == 0 ? 5 : type == 1 ? 4 : 3;
    for (const auto& line : lines) {
        bool ok = true;
        // Both conversions share ok, so a bad start or a bad length drops the line from all four
        // vectors and keeps them aligned.
        const std::int16_t pos = Number(field(line, start), ok);
        const std::int16_t len = Number(field(line, length), ok);
        if (!ok) {
            continue; // a line without a position places nothing
        }
        fieldNames.push_back(field(line, name));
        displayNames.push_back(field(line, display));
        fieldPos.push_back(pos);
        fieldLen.push_back(len);
    }
}

// Pairs names and column numbers by place: items A, B, C with numbers 2, 5 give positions 2, 5, 0.
// A missing or unreadable number leaves 0 and the field keeps its index; lengths are all 0.
void FieldList::getSeqNum() {
    fieldNames = ListItems(dataItems_);
    displayNames = fieldNames;
    const auto numbers = ListItems(fldSeqNums_);
    fieldPos.assign(fieldNames.size(), 0);
    fieldLen.assign(fieldNames.size(), 0);
    for (size_t i = 0; i < fieldNames.size() && i < numbers.size(); ++i) {
        bool ok = true;
        fieldPos[i] = Number(numbers[i], ok);
    }
}

// Searches all field names before any display name, so a field name at index 9 wins over a display
// name at index 2. The first of several equal names is returned.
std::int16_t FieldList::findindex(std::string_view name) const {
    const std::string wanted = options_.trimInFind ? vb::Trim(name) : std::string(name);
    for (const auto* names : {&fieldNames, &displayNames}) {
        for (size_t i = 0; i < names->size(); ++i) {
            const std::string& have = (*names)[i];
            if ((options_.trimInFind ? vb::Trim(have) : have) == wanted) {
                return static_cast<std::int16_t>(i);
            }
        }
    }
    return -1;
}

void FieldList::findname(const std::string& path, const std::vector<std::string>& keys,
                         std::vector<std::string>& names) {
    // Only ever lengthens names; an entry whose key is not in the file keeps its earlier value.
    names.resize(std::max(names.size(), keys.size()));
    std::vector<std::string> lines; // none from a data file or a file that never ends
    text::ReadAllLines(text::ReadablePath(path), lines, text::LineEnds::Any);
    for (const std::string& line : lines) {
        const auto fields = ListItems(line);
        if (fields.empty()) {
            continue;
        }
        for (size_t j = 0; j < keys.size(); ++j) {
            if (keys[j] == fields[0]) {
                names[j] = fields.size() > 1 ? fields[1] : std::string();
                // Only the first of two equal keys gets the name. Where the file repeats a key,
                // its later line overwrites the earlier one.
                break;
            }
        }
    }
}

// Compares whole entries without trimming, even where findindex() trims.
bool FieldList::isonlist(const std::vector<std::string>& list, std::string_view text) {
    return Has(list, text);
}

} // namespace veltro
