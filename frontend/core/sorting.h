#pragma once

#include <QCollator>

#include <cstdint>
#include <span>
#include <string>

// In-place quicksorts that carry a companion array along with the keys: whatever moves in the keys moves
// in the same way in the companion, so each companion entry stays with its key. The order of equal keys
// is the one the classic steps of this program give (callers rely on it for pair order). Those steps
// degrade on keys already in order; so a part deeper than 2*log2(n) + 4 steps is finished by a stable sort
// (its equal keys keep their current order there), which keeps the time O(n log n) and the stack
// O(log n).
namespace veltro {

// The comparison of text keys: the user's locale, without regard to case ("Exact" equals "exact").
QCollator TextKeyCollator(const QLocale& locale = QLocale());

// Sort keys[lo..hi] ascending, moving companion[lo..hi] alongside. Nothing happens when lo >= hi;
// otherwise a range outside either array throws vb::VbError(kSubscriptOutOfRange) and moves nothing.
// Text keys are bytes (UTF-8, else Latin-1) compared with `collator`; the default is TextKeyCollator().
void QuickSortStrings(std::span<std::string> keys, std::int32_t lo, std::int32_t hi,
                      std::span<std::int32_t> companion);
void QuickSortStrings(std::span<std::string> keys, std::int32_t lo, std::int32_t hi,
                      std::span<std::int32_t> companion, const QCollator& collator);
void QuickSortLongs(std::span<std::int32_t> keys, std::int32_t lo, std::int32_t hi,
                    std::span<std::int32_t> companion);
void QuickSortIntegers(std::span<std::int16_t> keys, std::int16_t lo, std::int16_t hi,
                       std::span<std::int16_t> companion);

// Exchange keys[i] with keys[j] and companion[i] with companion[j]. An index outside either array throws
// vb::VbError(kSubscriptOutOfRange) and exchanges nothing.
void SwapStrings(std::span<std::string> keys, std::int32_t i, std::int32_t j,
                 std::span<std::int32_t> companion);
void SwapLongs(std::span<std::int32_t> keys, std::int32_t i, std::int32_t j,
               std::span<std::int32_t> companion);
void SwapIntegers(std::span<std::int16_t> keys, std::int16_t i, std::int16_t j,
                  std::span<std::int16_t> companion);

} // namespace veltro
