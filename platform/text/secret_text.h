#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Texts that may carry a database password (a data source typed as a connection string, a driver's
// message quoting one) made fit for a log or the screen. The engine and the front end both show such texts.
namespace veltro::text {

// What is shown in place of a password.
inline constexpr const char* kPasswordMask = "********";

// `text` on one line (line breaks and tabs as blanks) with kPasswordMask in place of:
// - every occurrence of `password` (when not empty, looked for as given, overlapping ones too);
// - the value of every PWD or PASSWORD key of a connection string, the key matched without regard to case
//   wherever it stands (also inside a message that quotes the string), blanks allowed around its "=": a
//   value runs to the next ';' or the end, or is braced ("PWD={a;b}"), running to its closing brace, "}}"
//   standing for a brace inside it, or to the end when the brace never closes;
// - every occurrence of the values of those keys in `connection` (the connection string that `text` may
//   speak of, which a driver may quote in part).
// Everything to mask is found in `text` as given, and text that several findings share or touch becomes one
// mask: no byte of a password survives whatever overlaps it.
std::string WithoutPassword(std::string_view text, std::string_view password,
                            std::string_view connection = {});

// The end of the value of a connection string's key that begins at `at` of `text`, as WithoutPassword reads
// it: a braced value ends after the brace that closes it ("}}" standing for a brace of the value), or at
// the end when none does; any other at the next ';' or the end.
size_t ConnectionValueEnd(std::string_view text, size_t at);

// A password key (PWD or PASSWORD) of a connection string, or of a text that quotes one, and the value it
// gives. The one reading of a password key: WithoutPassword masks the values of these, and the logon box
// lets a mask stand only where a key of the same name in the same place gives a value.
struct PasswordKey {
    // Where the key stands among the attributes of the text. An attribute runs from the start or a ';'
    // that no braced value holds to the next such ';'; its key is what stands before its first '=', blanks
    // around it aside.
    enum class Place {
        // An attribute's whole key, which a driver takes as the password: "vt;PWD=a", " pwd = a".
        Key,
        // The end of a longer key: "vt;MYPWD=a", "DSN=vt;x PWD=a".
        InKey,
        // Within the value of an attribute, or after it: "DSN=vt PWD=a", "DSN={x;PWD=a}".
        InValue,
    };
    // "pwd" or "password": the key's name in lower case.
    std::string_view name;
    Place place = Place::Key;
    // Where the key's name begins, and its value [valueBegin, valueEnd), blanks after the '=' aside.
    size_t keyBegin = 0;
    size_t valueBegin = 0;
    size_t valueEnd = 0;
};

// One attribute of a connection string, as byte offsets: [begin, end), where end is the ';' that parts it
// from the next (no braced value of its own holds that ';') or the end of the text; its first '=' (`equals`,
// or its end where it has none); and its key [keyBegin, keyEnd), what stands before `equals`, blanks around
// it aside.
struct ConnectionAttribute {
    size_t begin = 0;
    size_t end = 0;
    size_t keyBegin = 0;
    size_t keyEnd = 0;
    size_t equals = 0;
};

// The attributes of `text`, in order, as PasswordKey::Place reads them. A text that ends with a ';' that
// parts attributes, and the empty text, end with an empty attribute: the attributes and the one ';' between
// each two of them make up the whole text.
std::vector<ConnectionAttribute> ConnectionAttributes(std::string_view text);

// Every password key of `text`, in the order of their names: wherever "PWD" or "PASSWORD" (without regard
// to case) stands before an '=' (blanks allowed around it), also within another key or value; the value
// read by ConnectionValueEnd.
std::vector<PasswordKey> PasswordKeys(std::string_view text);
// The same, the attributes of `text` (ConnectionAttributes) read already.
std::vector<PasswordKey> PasswordKeys(std::string_view text,
                                      const std::vector<ConnectionAttribute>& attributes);

// The braced values of `text` that a brace closes: every value of an attribute or of a password key
// (PasswordKeys) that begins with '{', read by ConnectionValueEnd, as the positions of its opening and its
// closing brace, in order of the opening one.
std::vector<std::pair<size_t, size_t>> ClosedBracedValues(std::string_view text);

// The stretches of `text`, as [begin, end) byte offsets in order, that WithoutPassword shows as one
// kPasswordMask each: no two overlap or touch.
std::vector<std::pair<size_t, size_t>> PasswordStretches(std::string_view text, std::string_view password,
                                                         std::string_view connection = {});
// The same without a connection string, the password keys of `text` (PasswordKeys) read already.
std::vector<std::pair<size_t, size_t>> PasswordStretches(std::string_view text, std::string_view password,
                                                         const std::vector<PasswordKey>& keys);

// `text` with kPasswordMask in place of each of `stretches` (PasswordStretches of it), every other byte as it
// stands: a tab or a line break too.
std::string WithStretchesMasked(std::string_view text, const std::vector<std::pair<size_t, size_t>>& stretches);

// True when a password key of the connection string `connection` gives kPasswordMask as the password, as
// written or as the driver takes it: the mask shown in place of a password, taken back as if it were one.
bool GivesMaskAsPassword(std::string_view connection);
// The same, the password keys of `connection` read already.
bool GivesMaskAsPassword(std::string_view connection, const std::vector<PasswordKey>& keys);

} // namespace veltro::text
