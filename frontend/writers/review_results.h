#pragma once

#include "frontend/writers/export_review.h"

#include <string>

// Files written straight from the review's pairs: the review results file for the Tabard database and the
// non-matches of File 2.
namespace veltro::exports {

// Sorts the review by status (ascending, ties by linkage ID) and marks the status column so, then, unless
// the name is empty, writes the results file: "Match Status" and the column names, then for each pair
// whose status the export options take, its File 1 line after an empty field and its File 2 line after
// the status digit. TAB between values, CR LF after each line.
ExportOutcome tabardFinal(ExportReview& review, const std::string& fileName);

// Writes every line of File 2 (its header line included) except the records that a true or uncertain pair
// names, in File 2's order, each ended by CR LF. With no such pair nothing is written and the outcome says
// "No matches are found so <name> is not created.". An output naming File 2 is refused.
ExportOutcome nonmatch(const ExportReview& review, const std::string& file2Path,
                       const std::string& outputName);

} // namespace veltro::exports
