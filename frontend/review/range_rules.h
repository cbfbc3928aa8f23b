#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The rules of the range dialog: which linkage IDs a review takes when a report holds more pairs than one
// review may. The dialog binds them; they need no window.
namespace veltro {

class ReviewState;

enum class RangeOutcome { Accepted, BadNumbers };

// The explanation the dialog shows for a report of `total` pairs.
std::string RangeLabel(std::int32_t total);

// OK with the texts of From and To over a report of `total` pairs. The two IDs are stored as they convert
// (a later failure leaves the earlier one stored); a last ID above the report's end is lowered to it, and a
// range of more than 300,000 IDs keeps its first 300,000. A text that is no 32-bit number, a first ID
// below 1 or a last ID below the first gives BadNumbers and leaves numPairs alone: the dialog then shows
// "Please check the numbers!" and stays open.
RangeOutcome ApplyRange(ReviewState& review, std::string_view fromText, std::string_view toText,
                        std::int32_t total);

// Cancel (or the close box): the first min(300,000, total) pairs. Returns the message to show.
std::string CancelRange(ReviewState& review, std::int32_t total);

} // namespace veltro
