#include "platform/text/secret_text.h"

#include <algorithm>
#include <vector>

namespace veltro::text {

namespace {

// The bytes [begin, end) of a text; empty ones mark where an empty value stands.
struct Span {
    size_t begin = 0;
    size_t end = 0;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where `key` (lower case) begins in `text` at or after `from`, whatever the case of its letters.
size_t FindKey(std::string_view text, std::string_view key, size_t from) {
    if (from > text.size()) {
        return std::string_view::npos;
    }
    const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), key.begin(),
                                   key.end(), [](char a, char b) { return Lower(a) == b; });
    return found == text.end() ? std::string_view::npos : static_cast<size_t>(found - text.begin());
}

} // namespace

size_t ConnectionValueEnd(std::string_view text, size_t at) {
    if (at < text.size() && text[at] == '{') {
        for (size_t i = at + 1; i < text.size(); ++i) {
            if (text[i] != '}') {
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == '}') {
                ++i;
                continue;
            }
            return i + 1;
        }
        return text.size();
    }
    return std::min(text.find(';', at), text.size());
}

namespace {

// The attributes of `text`, in order: each runs from the start or a ';' to the next ';' that no braced
// value holds; a value is read by ConnectionValueEnd.
std::vector<ConnectionAttribute> Attributes(std::string_view text) {
    std::vector<ConnectionAttribute> attributes;
    for (size_t begin = 0; begin < text.size();) {
        ConnectionAttribute a;
        a.begin = begin;
        size_t i = begin;
        while (i < text.size() && text[i] != ';' && text[i] != '=') {
            ++i;
        }
        a.equals = i;
        a.keyBegin = begin;
        a.keyEnd = i;
        while (a.keyBegin < a.keyEnd && IsBlank(text[a.keyBegin])) {
            ++a.keyBegin;
        }
        while (a.keyEnd > a.keyBegin && IsBlank(text[a.keyEnd - 1])) {
            --a.keyEnd;
        }
        if (i < text.size() && text[i] == '=') {
            for (++i; i < text.size() && IsBlank(text[i]);) {
                ++i;
            }
            i = std::min(text.find(';', ConnectionValueEnd(text, i)), text.size());
        }
        a.end = i;
        attributes.push_back(a);
        begin = i + 1;
    }
    return attributes;
}

} // namespace

std::vector<ConnectionAttribute> ConnectionAttributes(std::string_view text) {
    std::vector<ConnectionAttribute> attributes = Attributes(text);
    if (attributes.empty() || attributes.back().end < text.size()) {
        ConnectionAttribute empty;
        empty.begin = empty.keyBegin = empty.keyEnd = empty.equals = empty.end = text.size();
        attributes.push_back(empty);
    }
    return attributes;
}

namespace {

// PasswordKeys, with the attributes of `text` where they were read already.
std::vector<PasswordKey> ReadKeys(std::string_view text, const std::vector<ConnectionAttribute>* given) {
    std::vector<PasswordKey> keys;
    for (const std::string_view name : {std::string_view("pwd"), std::string_view("password")}) {
        for (size_t at = FindKey(text, name, 0); at != std::string_view::npos;
             at = FindKey(text, name, at + 1)) {
            size_t i = at + name.size();
            while (i < text.size() && IsBlank(text[i])) {
                ++i;
            }
            if (i == text.size() || text[i] != '=') {
                continue;
            }
            ++i;
            while (i < text.size() && IsBlank(text[i])) {
                ++i;
            }
            keys.push_back({name, PasswordKey::Place::Key, at, i, 0});
        }
    }
    if (keys.empty()) {
        return keys;
    }
    std::sort(keys.begin(), keys.end(),
              [](const PasswordKey& a, const PasswordKey& b) { return a.keyBegin < b.keyBegin; });
    // The values' ends as ConnectionValueEnd reads them, in one pass over the text also where many values
    // run into each other ("pwd=pwd=pwd=...", "pwd={pwd={..."). The values begin in the order of their keys.
    // An unbraced value ends at the next ';': never before the one of the value before it.
    std::vector<PasswordKey*> braced;
    size_t semicolon = 0;
    for (PasswordKey& key : keys) {
        if (key.valueBegin < text.size() && text[key.valueBegin] == '{') {
            braced.push_back(&key);
            continue;
        }
        if (semicolon < key.valueBegin) {
            semicolon = std::min(text.find(';', key.valueBegin), text.size());
        }
        key.valueEnd = semicolon;
    }
    // A braced value's content that begins at i ends at close(i): after the first lone '}' from i on ("}}"
    // standing for a brace of the value), or at the end. Worked out from the end of the text back to the
    // first braced value, knowing close(i + 1) and close(i + 2).
    size_t closeNext = text.size();
    size_t closeAfterNext = text.size();
    for (size_t i = text.size() + 1; !braced.empty();) {
        --i;
        size_t close = i + 1;
        if (i >= text.size()) {
            close = text.size();
        } else if (text[i] != '}') {
            close = closeNext;
        } else if (i + 1 < text.size() && text[i + 1] == '}') {
            close = closeAfterNext;
        }
        while (!braced.empty() && braced.back()->valueBegin + 1 == i) {
            braced.back()->valueEnd = close;
            braced.pop_back();
        }
        closeAfterNext = closeNext;
        closeNext = close;
    }
    const std::vector<ConnectionAttribute> read =
        given ? std::vector<ConnectionAttribute>() : Attributes(text);
    const std::vector<ConnectionAttribute>& attributes = given ? *given : read;
    for (PasswordKey& key : keys) {
        // The attribute the key's name stands in: the last that begins at or before it.
        const ConnectionAttribute& a = *std::prev(std::upper_bound(
            attributes.begin(), attributes.end(), key.keyBegin,
            [](size_t at, const ConnectionAttribute& attribute) { return at < attribute.begin; }));
        if (key.keyBegin > a.equals) {
            key.place = PasswordKey::Place::InValue;
        } else if (key.keyBegin != a.keyBegin || key.keyBegin + key.name.size() != a.keyEnd) {
            key.place = PasswordKey::Place::InKey;
        }
    }
    return keys;
}

} // namespace

std::vector<PasswordKey> PasswordKeys(std::string_view text) {
    return ReadKeys(text, nullptr);
}

std::vector<PasswordKey> PasswordKeys(std::string_view text,
                                      const std::vector<ConnectionAttribute>& attributes) {
    return ReadKeys(text, &attributes);
}

std::vector<std::pair<size_t, size_t>> ClosedBracedValues(std::string_view text) {
    // Each value as [begin, end) of ConnectionValueEnd: the keys' values as PasswordKeys read them, then the
    // attributes' values that are no key's (each read within its own attribute).
    std::vector<std::pair<size_t, size_t>> values;
    for (const PasswordKey& key : PasswordKeys(text)) {
        if (key.valueBegin < text.size() && text[key.valueBegin] == '{') {
            values.emplace_back(key.valueBegin, key.valueEnd);
        }
    }
    const size_t keys = values.size();
    for (const ConnectionAttribute& a : Attributes(text)) {
        size_t i = a.equals;
        if (i == text.size() || text[i] != '=') {
            continue;
        }
        for (++i; i < text.size() && IsBlank(text[i]);) {
            ++i;
        }
        if (i < text.size() && text[i] == '{' &&
            !std::binary_search(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(keys),
                                std::pair<size_t, size_t>(i, 0),
                                [](const auto& x, const auto& y) { return x.first < y.first; })) {
            values.emplace_back(i, ConnectionValueEnd(text, i));
        }
    }
    std::sort(values.begin(), values.end());
    // A value that ends before the end of the text ends after its closing brace; one that reaches the end is
    // closed by its last brace only where a run of braces ending there is odd ("}}" standing for a brace).
    std::vector<std::pair<size_t, size_t>> closed;
    for (const auto& [begin, end] : values) {
        size_t run = 0;
        while (end - run > begin + 1 && text[end - run - 1] == '}') {
            ++run;
        }
        if (end < text.size() || run % 2 == 1) {
            closed.emplace_back(begin, end - 1);
        }
    }
    return closed;
}

namespace {

// The values of the PWD and PASSWORD keys of a text.
std::vector<Span> PasswordValues(const std::vector<PasswordKey>& keys) {
    std::vector<Span> values;
    for (const PasswordKey& key : keys) {
        values.push_back({key.valueBegin, key.valueEnd});
    }
    return values;
}

// The passwords that the connection string gives: each value as written, and also as the driver takes it
// (a braced one without its braces and with "}}" as "}", any other without its trailing blanks).
std::vector<std::string> ConnectionPasswords(std::string_view connection) {
    std::vector<std::string> passwords;
    for (const Span& v : PasswordValues(PasswordKeys(connection))) {
        const std::string_view written = connection.substr(v.begin, v.end - v.begin);
        passwords.emplace_back(written);
        std::string taken;
        if (!written.empty() && written.front() == '{') {
            const bool closed = written.size() > 1 && written.back() == '}';
            for (size_t i = 1; i < written.size() - (closed ? 1 : 0); ++i) {
                taken += written[i];
                if (written[i] == '}' && i + 1 < written.size() && written[i + 1] == '}') {
                    ++i;
                }
            }
        } else {
            taken = written.substr(0, written.find_last_not_of(" \t\r\n") + 1);
        }
        passwords.push_back(std::move(taken));
    }
    return passwords;
}

void AddOccurrences(std::string_view text, std::string_view password, std::vector<Span>& spans) {
    if (password.empty()) {
        return;
    }
    // Overlapping occurrences too: "aa" in "aaa" covers all three bytes.
    for (size_t at = text.find(password); at != std::string_view::npos; at = text.find(password, at + 1)) {
        spans.push_back({at, at + password.size()});
    }
}

// The spans as stretches: in order, those that overlap or touch as one (a mask each would tell where one
// password ends).
std::vector<std::pair<size_t, size_t>> Stretches(std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    std::vector<std::pair<size_t, size_t>> stretches;
    for (size_t i = 0; i < spans.size();) {
        Span merged = spans[i];
        for (++i; i < spans.size() && spans[i].begin <= merged.end; ++i) {
            merged.end = std::max(merged.end, spans[i].end);
        }
        stretches.emplace_back(merged.begin, merged.end);
    }
    return stretches;
}

} // namespace

std::vector<std::pair<size_t, size_t>> PasswordStretches(std::string_view text, std::string_view password,
                                                         std::string_view connection) {
    std::vector<Span> spans = PasswordValues(PasswordKeys(text));
    AddOccurrences(text, password, spans);
    for (const std::string& known : ConnectionPasswords(connection)) {
        AddOccurrences(text, known, spans);
    }
    return Stretches(std::move(spans));
}

std::vector<std::pair<size_t, size_t>> PasswordStretches(std::string_view text, std::string_view password,
                                                         const std::vector<PasswordKey>& keys) {
    std::vector<Span> spans = PasswordValues(keys);
    AddOccurrences(text, password, spans);
    return Stretches(std::move(spans));
}

bool GivesMaskAsPassword(std::string_view connection) {
    return GivesMaskAsPassword(connection, PasswordKeys(connection));
}

bool GivesMaskAsPassword(std::string_view connection, const std::vector<PasswordKey>& keys) {
    // ConnectionPasswords without copying a value: a value as the driver takes it is the mask only where
    // it is the mask as written, braced (the mask holds no brace that "}}" could stand for) or followed by
    // blanks.
    const std::string_view mask = kPasswordMask;
    for (const PasswordKey& key : keys) {
        std::string_view value = connection.substr(key.valueBegin, key.valueEnd - key.valueBegin);
        if (value == mask) {
            return true;
        }
        if (!value.empty() && value.front() == '{') {
            value.remove_prefix(1);
            if (!value.empty() && value.back() == '}') {
                value.remove_suffix(1);
            }
        } else {
            value = value.substr(0, value.find_last_not_of(" \t\r\n") + 1);
        }
        if (value == mask) {
            return true;
        }
    }
    return false;
}

std::string WithStretchesMasked(std::string_view text, const std::vector<std::pair<size_t, size_t>>& stretches) {
    std::string shown;
    shown.reserve(text.size());
    size_t copied = 0;
    for (const auto& [begin, end] : stretches) {
        shown.append(text.substr(copied, begin - copied));
        shown += kPasswordMask;
        copied = end;
    }
    shown.append(text.substr(copied));
    return shown;
}

std::string WithoutPassword(std::string_view text, std::string_view password, std::string_view connection) {
    std::string shown = WithStretchesMasked(text, PasswordStretches(text, password, connection));
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
    return shown;
}

} // namespace veltro::text
