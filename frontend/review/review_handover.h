#pragma once

#include "frontend/review/expansion_request.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The hand-over of the additional-fields dialogs: from what the user composed to the expansion's request.
// Every entry must resolve to a place in its file's description; a name that does not stops the hand-over,
// so a review never shows values cut from a guessed place.
namespace veltro {

class FieldList;
class MatchSetting;

// What the linkage dialog shows when OK is pressed.
struct ReviewFieldChoice {
    std::vector<std::string> reviewList; // the review list's entries, in order
    // The filled rows of the pairing grid (File 1 name, File 2 name), its empty last row left out.
    std::vector<std::pair<std::string, std::string>> pairRows;
    std::vector<std::string> checkNames1; // the names of the File 1 and File 2 checklist rows
    std::vector<std::string> checkNames2;
    std::string dataFile1; // the paths the dialog shows
    std::string dataFile2;
};

struct HandOverResult {
    bool ok = false;
    std::string message;      // "The field <name> is not found in the description of File <n>."
    std::int16_t numCols = 0; // review list entries + 5
};

// Fills the request's entry lists, layout mode, data files, delimiters and start rows. The field lists
// get their position tables built here.
HandOverResult BuildLinkRequest(const ReviewFieldChoice& choice, FieldList& file1, FieldList& file2,
                                const MatchSetting& settings, ExpansionRequest& request);
// The same for a deduplication: one file, every entry supplied by it.
HandOverResult BuildDupRequest(const std::vector<std::string>& reviewList, const std::string& dataFile,
                               FieldList& file, const MatchSetting& settings, ExpansionRequest& request);

} // namespace veltro
