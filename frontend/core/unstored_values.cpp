/*
 * Finds out why a value or a list does not fit the configuration file and words the message for
 * it. StoresConfigValue makes the decision and fills a RefusedValue; ReasonUnstored turns that
 * into one of three reasons, and both message builders switch on it. For lists, FirstUnstoredItem
 * joins the items as they would be stored and traces the refusal back to one item, whose index the
 * caller can use to name it.
 */
#include "frontend/core/unstored_values.h"

#include <cctype>

namespace veltro {

namespace {

// The explicit length keeps the NUL in the set; built from the literal alone, the view would end
// before it.
constexpr std::string_view kLineEnds("\r\n\0", 3);
constexpr std::string_view kCannotKeep = ", which the configuration file cannot keep: ";

bool HoldsLineEnd(std::string_view value) {
    return value.find_first_of(kLineEnds) != std::string_view::npos;
}

bool BeginsWithBlank(std::string_view value) {
    return !value.empty() && (value.front() == ' ' || value.front() == '\t');
}

std::string Capitalized(std::string_view text) {
    std::string s(text);
    if (!s.empty()) {
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values, such as bytes above 127 where char is signed.
        s.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(s.front())));
    }
    return s;
}

} // namespace

UnstoredReason ReasonUnstored(std::string_view value, const RefusedValue& refused) {
    // The length is tested first, so a value that is too long and also holds a line break is
    // reported as too long.
    if (refused.longest > 0) {
        return UnstoredReason::TooLong;
    }
    return HoldsLineEnd(value) ? UnstoredReason::LineBreak : UnstoredReason::Around;
}

int FirstUnstoredItem(std::string_view section, std::string_view key, std::span<const std::string> items,
                      RefusedValue* refused) {
    std::string list;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            list += ',';
        }
        list += items[i];
    }
    RefusedValue why;
    if (StoresConfigValue(section, key, list, &why)) {
        return -1;
    }
    // Written only on a refusal; when the list is accepted the caller's object stays untouched.
    if (refused) {
        *refused = why;
    }
    if (why.longest > 0) {
        size_t length = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            // Every item after the first also costs its comma. With items of 4, 5 and 3 bytes and
            // a limit of 9, the sum goes 4, then 10, so index 1 is returned.
            length += (i > 0 ? 1 : 0) + items[i].size();
            if (length > why.longest) {
                return static_cast<int>(i);
            }
        }
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (HoldsLineEnd(items[i])) {
            return static_cast<int>(i);
        }
    }
    // Blanks or quotes around the list: before the first item, or after the last (quotes around the whole
    // list need only lose the last one).
    return BeginsWithBlank(items.front()) ? 0 : static_cast<int>(items.size()) - 1;
}

std::string UnstoredValueText(std::string_view subject, std::string_view value, const RefusedValue& refused,
                              std::string_view where) {
    std::string text(subject);
    switch (ReasonUnstored(value, refused)) {
    case UnstoredReason::TooLong:
        text += " is longer than the configuration file keeps (";
        text += std::to_string(refused.longest);
        text += " bytes): please shorten it ";
        break;
    case UnstoredReason::LineBreak:
        text += " holds a line break or a NUL character";
        text += kCannotKeep;
        text += "please remove it ";
        break;
    case UnstoredReason::Around:
        text += " begins or ends with a blank or a tab, or is enclosed in quotes";
        text += kCannotKeep;
        text += "please remove them ";
        break;
    }
    text += where;
    text += '.';
    return text;
}

std::string UnstoredItemText(std::string_view item, std::string_view list, std::string_view value,
                             const RefusedValue& refused, std::string_view fixLength, std::string_view fix) {
    std::string text;
    switch (ReasonUnstored(value, refused)) {
    case UnstoredReason::TooLong:
        text = "With ";
        text += item;
        text += ' ';
        text += list;
        text += " are longer than the configuration file keeps (";
        text += std::to_string(refused.longest);
        text += " bytes): ";
        text += fixLength;
        // Returns early because this sentence ends with `fixLength`; the other two reasons share
        // the ending below the switch.
        return text;
    case UnstoredReason::LineBreak:
        text = Capitalized(item);
        text += " holds a line break or a NUL character";
        break;
    case UnstoredReason::Around:
        text = Capitalized(item);
        text += " begins or ends with a blank or a quote";
        break;
    }
    text += kCannotKeep;
    text += fix;
    return text;
}

} // namespace veltro
