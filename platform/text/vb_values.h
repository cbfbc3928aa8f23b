#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// The value rules that the front end's logic assumes of its runtime: integer conversions with banker's
// rounding and range checks, flags that hold -1 for true, numbers parsed and written in the C locale
// whatever the user's locale, Trim of blanks, and run-time errors carried as VbError.
namespace veltro::vb {

// Run-time error numbers, with the descriptions that ErrorDescription gives them.
enum ErrorNumber : int {
    kInvalidProcedureCall = 5, // "Invalid procedure call or argument"
    kOverflow = 6,             // "Overflow"
    kOutOfMemory = 7,          // "Out of memory"
    kSubscriptOutOfRange = 9,  // "Subscript out of range"
    kDivisionByZero = 11,      // "Division by zero"
    kTypeMismatch = 13,        // "Type mismatch"
    kInternalError = 51,       // "Internal error"
    kBadFileNameOrNumber = 52, // "Bad file name or number"
    kFileNotFound = 53,        // "File not found"
    kBadFileMode = 54,         // "Bad file mode"
    kFileAlreadyOpen = 55,     // "File already open"
    kDeviceIoError = 57,       // "Device I/O error"
    kDiskFull = 61,            // "Disk full"
    kInputPastEndOfFile = 62,  // "Input past end of file"
    kPermissionDenied = 70,    // "Permission denied"
    kPathFileAccessError = 75, // "Path/File access error"
    kPathNotFound = 76,        // "Path not found"
    kObjectNotSet = 91,        // "Object variable or With block variable not set"
    kCancelSelected = 32755,   // "Cancel was selected."
};

// The runtime's description of an error number; "Application-defined or object-defined error" for numbers
// it does not know.
std::string ErrorDescription(int number);

// A run-time error: its number and the description shown in messages.
class VbError : public std::runtime_error {
public:
    explicit VbError(int number) : VbError(number, ErrorDescription(number)) {}
    VbError(int number, std::string description)
        : std::runtime_error(description), number_(number), description_(std::move(description)) {}

    int number() const { return number_; }
    const std::string& description() const { return description_; }

private:
    int number_;
    std::string description_;
};

// Flags as the runtime stores them in 16-bit integers.
constexpr std::int16_t kTrue = -1;
constexpr std::int16_t kFalse = 0;
constexpr std::int16_t Flag(bool b) {
    return b ? kTrue : kFalse;
}

// Rounds to the nearest whole number, a half to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double x);

// Whole-number conversions with banker's rounding. Throw VbError(kOverflow) when the rounded value does
// not fit 16 bits (CInt) or 32 bits (CLng), or for NaN and infinities.
std::int16_t CInt(double x);
std::int32_t CLng(double x);
// Text conversions: the text is parsed as by CDbl, then rounded and range-checked as above.
// Throw VbError(kTypeMismatch) for text that is not a number, VbError(kOverflow) when out of range.
std::int16_t CInt(std::string_view text);
std::int32_t CLng(std::string_view text);
// Checks that a whole number fits 16 bits; throws VbError(kOverflow) when it does not.
std::int16_t ToInt16(long long value);

// Parses a number in the C locale: surrounding blanks and tabs, an optional sign, digits with an optional
// "." fraction, an optional exponent ("E" or "e" with optional sign). Thousands separators, hexadecimal,
// "inf" and "nan" are not numbers. Returns false (and leaves `out` unchanged) for anything else, the empty
// text included.
bool TryParseDouble(std::string_view text, double& out);
// The same; throws VbError(kTypeMismatch) when the text is not a number.
double CDbl(std::string_view text);

// Text as a flag: "True" and "False" in any case, or a number (non-zero is true). Throws
// VbError(kTypeMismatch) otherwise. Returns kTrue or kFalse.
std::int16_t CBool(std::string_view text);

// Writes a number as the runtime's CStr does, in the C locale: up to 15 significant digits, no trailing
// zeros, no "." for whole numbers, a leading "0" before the point ("0.95", "-0.5", "10"); values below
// 1E-4 or from 1E+15 on in exponent form ("1E-05", "1.5E+20").
std::string FormatNumber(double x);

// Removes leading and trailing blanks (spaces only; tabs are kept), as the runtime's Trim does.
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);
// Case folding of A-Z (a-z) only; other bytes are kept.
std::string UCaseAscii(std::string_view text);
std::string LCaseAscii(std::string_view text);

// The runtime's Mid$ on bytes: `length` bytes from the 1-based `start` (to the end when the text is
// shorter; empty when `start` is past the end). Throws VbError(kInvalidProcedureCall) for a start below 1
// or a negative length.
std::string Mid(std::string_view text, long long start, long long length);

// Checks an index against the bounds lo..hi; throws VbError(kSubscriptOutOfRange) when outside.
inline void CheckIndex(long long i, long long lo, long long hi) {
    if (i < lo || i > hi) {
        throw VbError(kSubscriptOutOfRange);
    }
}
// Element i of a caller's array, with the runtime's subscript check.
template <class T> T& At(std::span<T> array, long long i) {
    CheckIndex(i, 0, static_cast<long long>(array.size()) - 1);
    return array[static_cast<size_t>(i)];
}

// "On error, go on with the next statement": runs each step given to Run and catches its error, so that a
// failed step does not stop the ones after it. The last error caught stays readable (as the runtime's Err)
// until Clear. Errors other than VbError are caught as kInternalError with their message.
class ResumeNext {
public:
    // Runs one step. Returns true when it ran without error.
    template <class Step> bool Run(Step&& step) {
        try {
            std::forward<Step>(step)();
            return true;
        } catch (const VbError& e) {
            number_ = e.number();
            description_ = e.description();
        } catch (const std::exception& e) {
            number_ = kInternalError;
            description_ = e.what();
        }
        return false;
    }
    // 0 when no step has failed since the last Clear.
    int number() const { return number_; }
    const std::string& description() const { return description_; }
    void Clear() {
        number_ = 0;
        description_.clear();
    }

private:
    int number_ = 0;
    std::string description_;
};

} // namespace veltro::vb
