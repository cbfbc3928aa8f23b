/*
 * Turns the list of review fields into the entry lists, files and layout of an ExpansionRequest.
 * Each entry is resolved to a field name per file, and each name to its place in that file's
 * FieldList. The results gather in local lists and reach the caller's request after the last entry
 * has resolved, so a name that is not found leaves the request as it was. The request's pair
 * tables are not touched here; getlinkID fills those.
 */
#include "frontend/review/review_handover.h"

#include "frontend/core/match_setting.h"
#include "frontend/review/field_list.h"

#include <algorithm>

namespace veltro {

namespace {

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Appends the place of `name` in `list` to the file's entry lists; false when the name has none.
bool Place(const std::string& name, const FieldList& list, bool fixedWidth, std::vector<std::int16_t>& pos,
           std::vector<std::int16_t>& len) {
    // A negative index is an unknown name, and a position below 1 is a field without a place,
    // since places count from 1. Nothing is appended in either case, so pos and len stay equally
    // long.
    const std::int16_t k = list.findindex(name);
    if (k < 0 || list.fieldPos[static_cast<size_t>(k)] < 1) {
        return false;
    }
    pos.push_back(list.fieldPos[static_cast<size_t>(k)]);
    // A delimited file is cut by cell number, so its length entry is a 0 that merely keeps the two
    // lists parallel.
    len.push_back(fixedWidth ? list.fieldLen[static_cast<size_t>(k)] : std::int16_t{0});
    return true;
}

HandOverResult NotFound(const std::string& name, int file) {
    return {false,
            "The field " + name + " is not found in the description of File " + std::to_string(file) + ".",
            0};
}

void ClearEntries(ExpansionRequest& r) {
    r.entryNames.clear();
    r.entryForFile1.clear();
    r.entryForFile2.clear();
    r.entryPos1.clear();
    r.entryLen1.clear();
    r.entryPos2.clear();
    r.entryLen2.clear();
}

std::string DelimiterOf(std::int32_t code) {
    return std::string(1, static_cast<char>(code));
}

} // namespace

HandOverResult BuildLinkRequest(const ReviewFieldChoice& choice, FieldList& file1, FieldList& file2,
                                const MatchSetting& settings, ExpansionRequest& request) {
    // Place reads fieldPos and fieldLen, so the position tables have to be built before the first
    // entry is resolved.
    file1.buildPositions();
    file2.buildPositions();
    ExpansionRequest r;
    for (const std::string& entry : choice.reviewList) {
        std::string name1;
        std::string name2;
        bool has1 = false;
        bool has2 = false;
        // The pairing rows are tried first, because a field name may itself contain a semicolon.
        // The row with a;b and c gives the entry a;b;c, which a cut at the first semicolon would
        // split into a and b;c.
        const auto pairRow =
            std::find_if(choice.pairRows.begin(), choice.pairRows.end(),
                         [&](const auto& row) { return row.first + ";" + row.second == entry; });
        // Compares against whole checklist names with the suffix added, so a name that itself ends
        // in _File1 is still found as it is.
        auto listed = [&](const std::vector<std::string>& names, const char* suffix, std::string& out) {
            for (const std::string& n : names) {
                if (n + suffix == entry) {
                    out = n;
                    return true;
                }
            }
            return false;
        };
        if (pairRow != choice.pairRows.end()) {
            name1 = pairRow->first;
            name2 = pairRow->second;
            has1 = has2 = true;
        } else if (listed(choice.checkNames1, "_File1", name1)) {
            has1 = true;
        } else if (listed(choice.checkNames2, "_File2", name2)) {
            has2 = true;
        } else if (const auto semicolon = entry.find(';'); semicolon != std::string::npos) {
            // Reached by an entry that no row or checklist name explains; the first semicolon then
            // parts the File 1 name from the File 2 name.
            name1 = entry.substr(0, semicolon);
            name2 = entry.substr(semicolon + 1);
            has1 = has2 = true;
        } else {
            // The last six characters are taken as the suffix, and the final one picks the file:
            // City_File2 gives City for File 2. An entry shorter than six gives an empty name.
            const std::string name = entry.substr(0, entry.size() >= 6 ? entry.size() - 6 : 0);
            (!entry.empty() && entry.back() == '1' ? name1 : name2) = name;
            (!entry.empty() && entry.back() == '1' ? has1 : has2) = true;
        }
        // A data type below 3 is fixed width, so Place records the field's length as well.
        if (has1 && !Place(name1, file1, file1.dataType() < 3, r.entryPos1, r.entryLen1)) {
            return NotFound(name1, 1);
        }
        if (has2 && !Place(name2, file2, file2.dataType() < 3, r.entryPos2, r.entryLen2)) {
            return NotFound(name2, 2);
        }
        r.entryNames.push_back(entry);
        r.entryForFile1.push_back(!EndsWith(entry, "File2"));
        r.entryForFile2.push_back(!EndsWith(entry, "File1"));
    }
    // From here on nothing can be refused, so the request may be changed.
    ClearEntries(request);
    request.entryNames = std::move(r.entryNames);
    request.entryForFile1 = std::move(r.entryForFile1);
    request.entryForFile2 = std::move(r.entryForFile2);
    request.entryPos1 = std::move(r.entryPos1);
    request.entryLen1 = std::move(r.entryLen1);
    request.entryPos2 = std::move(r.entryPos2);
    request.entryLen2 = std::move(r.entryLen2);
    request.layoutMode = LayoutModeOf(file1.dataType(), file2.dataType());
    request.dataFile1 = choice.dataFile1;
    request.dataFile2 = choice.dataFile2;
    // The settings read through Delimiter0 and startrow0 belong to File 2, the ones without the 0
    // to File 1.
    request.delim1 = DelimiterOf(settings.delimiter());
    request.delim2 = DelimiterOf(settings.Delimiter0());
    request.startrow1 = settings.startrow();
    request.startrow2 = settings.startrow0();
    // The five added columns are Link ID, Set ID, record number, Class and Score, so four entries
    // give nine columns.
    return {true, {}, static_cast<std::int16_t>(choice.reviewList.size() + 5)};
}

// Both records of a pair come from the same file, so the places are worked out once and used for
// both sides. The entries are plain field names here and are looked up as they stand, with no
// suffix or semicolon to take apart.
HandOverResult BuildDupRequest(const std::vector<std::string>& reviewList, const std::string& dataFile,
                               FieldList& file, const MatchSetting& settings, ExpansionRequest& request) {
    file.buildPositions();
    const bool fixedWidth = file.dataType() < 3;
    std::vector<std::int16_t> pos;
    std::vector<std::int16_t> len;
    for (const std::string& entry : reviewList) {
        if (!Place(entry, file, fixedWidth, pos, len)) {
            return NotFound(entry, 1);
        }
    }
    ClearEntries(request);
    request.entryNames = reviewList;
    request.entryForFile1.assign(reviewList.size(), true);
    request.entryForFile2 = request.entryForFile1;
    // These copies have to be made before pos and len are moved into the File 2 lists below.
    request.entryPos1 = pos;
    request.entryLen1 = len;
    request.entryPos2 = std::move(pos);
    request.entryLen2 = std::move(len);
    // With one file both sides share a layout, so the mixed modes 1 and 2 do not arise.
    request.layoutMode = fixedWidth ? 3 : 0;
    request.dataFile1 = request.dataFile2 = dataFile;
    request.delim1 = request.delim2 = DelimiterOf(settings.delimiter());
    request.startrow1 = request.startrow2 = settings.startrow();
    return {true, {}, static_cast<std::int16_t>(reviewList.size() + 5)};
}

} // namespace veltro
