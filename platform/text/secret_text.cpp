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

// The values of the PWD and PASSWORD keys of `text`.
std::vector<Span> PasswordValues(std::string_view text) {
    std::vector<Span> values;
    for (const std::string_view key : {std::string_view("pwd"), std::string_view("password")}) {
        for (size_t at = FindKey(text, key, 0); at != std::string_view::npos;
             at = FindKey(text, key, at + 1)) {
            size_t i = at + key.size();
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
            values.push_back({i, ConnectionValueEnd(text, i)});
        }
    }
    return values;
}

// The passwords that the connection string gives: each value as written, and also as the driver takes it
// (a braced one without its braces and with "}}" as "}", any other without its trailing blanks).
std::vector<std::string> ConnectionPasswords(std::string_view connection) {
    std::vector<std::string> passwords;
    for (const Span& v : PasswordValues(connection)) {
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

} // namespace

std::vector<std::pair<size_t, size_t>> PasswordStretches(std::string_view text, std::string_view password,
                                                         std::string_view connection) {
    std::vector<Span> spans = PasswordValues(text);
    AddOccurrences(text, password, spans);
    for (const std::string& known : ConnectionPasswords(connection)) {
        AddOccurrences(text, known, spans);
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });

    std::vector<std::pair<size_t, size_t>> stretches;
    for (size_t i = 0; i < spans.size();) {
        // Spans that overlap or touch become one: a mask each would tell where one password ends.
        Span merged = spans[i];
        for (++i; i < spans.size() && spans[i].begin <= merged.end; ++i) {
            merged.end = std::max(merged.end, spans[i].end);
        }
        stretches.emplace_back(merged.begin, merged.end);
    }
    return stretches;
}

bool GivesMaskAsPassword(std::string_view connection) {
    const std::vector<std::string> passwords = ConnectionPasswords(connection);
    return std::find(passwords.begin(), passwords.end(), kPasswordMask) != passwords.end();
}

std::string WithoutPassword(std::string_view text, std::string_view password, std::string_view connection) {
    std::string shown;
    shown.reserve(text.size());
    size_t copied = 0;
    for (const auto& [begin, end] : PasswordStretches(text, password, connection)) {
        shown.append(text.substr(copied, begin - copied));
        shown += kPasswordMask;
        copied = end;
    }
    shown.append(text.substr(copied));
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
    return shown;
}

} // namespace veltro::text
