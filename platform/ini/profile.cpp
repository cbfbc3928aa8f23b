/*
 * Edits INI files as a list of lines, each stored with the line end it had, so that an edit
 * touches only the lines it concerns. Load splits the file's bytes into lines, Find locates a
 * section and key by line index, Get and Write act on those indices, and Bytes joins the lines
 * again. Nothing is cached between calls: an insert or erase shifts the indices, so every Get and
 * Write searches anew. The free functions build a document for a single call, and the writing one
 * saves the joined bytes through WriteFileAtomically.
 */
#include "platform/ini/profile.h"

#include "platform/text/atomic_file.h"
#include "platform/text/line_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace veltro::ini {

namespace {

// One line of the file with the line end it had, so that untouched lines are written back as they were.
struct Line {
    std::string text;
    // "\r\n", "\r" or "\n"; empty when the file's last line stops without a line end.
    std::string end;
};

// The file's lines; a byte-order mark at its start goes to `bom`, to be written back before them.
bool ReadLines(const std::string& file, std::vector<Line>& lines, std::string& bom) {
    std::string data;
    if (!text::ReadFileBytes(file, data)) {
        return false; // a file read only in part must never be written back cut
    }
    // The difference in length is the size of the mark, so `pos` is 0 and `bom` empty when there
    // is none.
    size_t pos = data.size() - text::WithoutBom(data).size();
    bom = data.substr(0, pos);
    while (pos < data.size()) {
        size_t stop = data.find_first_of("\r\n", pos);
        if (stop == std::string::npos) {
            lines.push_back({data.substr(pos), ""});
            break;
        }
        // CR LF counts as one end, a lone CR or LF as one too. "a=1\r\nb" gives stop 3 and endLen
        // 2, so the next line starts at 5; "b" is then stored with an empty end.
        size_t endLen = (data[stop] == '\r' && stop + 1 < data.size() && data[stop + 1] == '\n') ? 2 : 1;
        lines.push_back({data.substr(pos, stop - pos), data.substr(stop, endLen)});
        pos = stop + endLen;
    }
    return true;
}

// Strips spaces and tabs only. The result is a view into the caller's text and lives no longer
// than that text.
std::string_view Trim(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) {
        ++b;
    }
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) {
        --e;
    }
    return s.substr(b, e - b);
}

// Folds a-z by hand, so the result does not depend on the locale; bytes outside that range, such
// as those of UTF-8 letters, must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 'a' + 'A');
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// The section name of a "[name]" line, or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') {
        return std::nullopt;
    }
    size_t close = t.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // Text after the first "]" is ignored: "[ a ] x" names the section "a".
    return Trim(t.substr(1, close - 1));
}

// The key of a "key=value" line, or nothing.
std::optional<std::string_view> KeyName(std::string_view line) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    // The first "=" splits, so a value may hold more of them. Comment marks get no special
    // treatment: ";a=1" has the key ";a" and so does not match "a".
    return Trim(line.substr(0, eq));
}

// Indices into the document's lines, -1 for what was not found. Once sectionLine is set, Find also
// sets the other two section fields, so callers test sectionLine alone.
struct Found {
    long sectionLine = -1;     // the "[section]" line
    long lastContentLine = -1; // the last non-blank line of the section
    long sectionEnd = -1;      // one past the section's last line
    long keyLine = -1;
};

// Only the first section of a matching name is searched, and the first matching key in it wins. A
// null `key` finds the section alone.
Found Find(const std::vector<Line>& lines, std::string_view section, const char* key) {
    Found f;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto name = SectionName(lines[i].text);
        if (name) {
            // Any header ends the section, even one that repeats its name.
            if (f.sectionLine >= 0) {
                f.sectionEnd = static_cast<long>(i);
                break;
            }
            if (EqualNoCase(*name, section)) {
                // Starting at the header lets a key added to an empty section land directly below
                // it.
                f.sectionLine = f.lastContentLine = static_cast<long>(i);
            }
            continue;
        }
        if (f.sectionLine < 0) {
            continue;
        }
        if (!Trim(lines[i].text).empty()) {
            f.lastContentLine = static_cast<long>(i);
        }
        if (key && f.keyLine < 0) {
            auto k = KeyName(lines[i].text);
            if (k && EqualNoCase(*k, key)) {
                f.keyLine = static_cast<long>(i);
            }
        }
    }
    if (f.sectionLine >= 0 && f.sectionEnd < 0) {
        f.sectionEnd = static_cast<long>(lines.size());
    }
    return f;
}

// Needs two characters, so a lone quote stays. The quotes must be of the same kind, and only the
// outer pair goes.
std::string Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}

} // namespace

struct ProfileDocument::Lines {
    std::string bom;
    std::vector<Line> lines;
};

ProfileDocument::ProfileDocument() : lines_(new Lines) {}
ProfileDocument::~ProfileDocument() {
    delete lines_;
}
ProfileDocument::ProfileDocument(ProfileDocument&& other) noexcept : lines_(other.lines_) {
    other.lines_ = nullptr;
}
ProfileDocument& ProfileDocument::operator=(ProfileDocument&& other) noexcept {
    std::swap(lines_, other.lines_);
    return *this;
}

bool ProfileDocument::Load(const std::string& file) {
    lines_->lines.clear();
    lines_->bom.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !ec) {
        return true;
    }
    if (!ReadLines(file, lines_->lines, lines_->bom)) {
        lines_->lines.clear();
        lines_->bom.clear();
        return false;
    }
    return true;
}

// The default is trimmed but keeps its quotes; a stored value is trimmed first and unquoted after,
// so blanks inside its quotes survive.
std::string ProfileDocument::Get(std::string_view section, std::string_view key, std::string_view def,
                                 std::uint32_t size) const {
    std::string value(Trim(def));
    std::string keyText(key);
    Found f = Find(lines_->lines, section, keyText.c_str());
    if (f.keyLine >= 0) {
        const std::string& text = lines_->lines[static_cast<size_t>(f.keyLine)].text;
        value = Unquote(Trim(std::string_view(text).substr(text.find('=') + 1)));
    }
    // Must come before the subtraction below: `size` is unsigned, and 0 - 1 would wrap to a huge
    // limit. With size 4, "abcdef" is cut to "abc".
    if (size == 0) {
        return {};
    }
    if (value.size() > size - 1) {
        value.resize(size - 1);
    }
    return value;
}

bool Writable(std::string_view section, std::optional<std::string_view> key,
              std::optional<std::string_view> value) {
    // The explicit length 3 keeps the NUL in the set; without it the view would stop before it.
    constexpr std::string_view kLineEnds("\r\n\0", 3);
    if (section.find_first_of(kLineEnds) != std::string_view::npos ||
        section.find(']') != std::string_view::npos) {
        return false;
    }
    // A key that holds "=" ends early; one that begins with "[" reads as a section.
    if (key && (key->find_first_of(kLineEnds) != std::string_view::npos ||
                key->find('=') != std::string_view::npos || Trim(*key).substr(0, 1) == "[")) {
        return false;
    }
    return !value || value->find_first_of(kLineEnds) == std::string_view::npos;
}

bool ReadsBack(std::string_view value) {
    return Unquote(Trim(value)) == value;
}

bool ProfileDocument::Write(const char* section, const char* key, const char* value) {
    if (!section || !Writable(section, key ? std::optional<std::string_view>(key) : std::nullopt,
                              value ? std::optional<std::string_view>(value) : std::nullopt)) {
        return false;
    }
    std::vector<Line>& lines = lines_->lines;
    Found f = Find(lines, section, key);
    if (!key) {
        if (f.sectionLine >= 0) {
            // Takes the header and all lines up to the next header, comments and blank lines
            // included.
            lines.erase(lines.begin() + f.sectionLine, lines.begin() + f.sectionEnd);
        }
        return true;
    }
    if (!value) {
        if (f.keyLine >= 0) {
            lines.erase(lines.begin() + f.keyLine);
        }
        return true;
    }
    std::string entry = std::string(key) + "=" + value;
    if (f.keyLine >= 0) {
        // Only the text changes; the line keeps its own end, and the key takes the caller's
        // spelling.
        lines[static_cast<size_t>(f.keyLine)].text = entry;
        return true;
    }
    // The line before an insertion must end, or the new line would join it.
    auto terminate = [&lines](long at) {
        if (at >= 0 && lines[static_cast<size_t>(at)].end.empty()) {
            lines[static_cast<size_t>(at)].end = "\r\n";
        }
    };
    if (f.sectionLine >= 0) {
        terminate(f.lastContentLine);
        lines.insert(lines.begin() + f.lastContentLine + 1, Line{entry, "\r\n"});
    } else {
        // In an empty document this passes -1, which terminate ignores.
        terminate(static_cast<long>(lines.size()) - 1);
        std::string header = "[";
        header.append(section).append("]");
        lines.push_back(Line{std::move(header), "\r\n"});
        lines.push_back(Line{entry, "\r\n"});
    }
    return true;
}

std::string ProfileDocument::Bytes() const {
    std::string out = lines_->bom;
    for (const Line& l : lines_->lines) {
        out += l.text;
        out += l.end;
    }
    return out;
}

std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                      std::uint32_t size, const std::string& file) {
    if (!buffer || size == 0) {
        return 0;
    }
    std::string value = GetProfileString(section ? section : "", key ? key : "", def ? def : "", size, file);
    // The value was already cut to size - 1 bytes, so the terminating zero fits.
    std::memcpy(buffer, value.data(), value.size());
    buffer[value.size()] = '\0';
    return static_cast<std::uint32_t>(value.size());
}

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def,
                             std::uint32_t size, const std::string& file) {
    ProfileDocument doc;
    if (!doc.Load(file)) {
        doc = ProfileDocument();
    }
    return doc.Get(section, key, def, size);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& file) {
    if (!section) {
        return false;
    }
    ProfileDocument doc;
    if (!doc.Load(file)) {
        return false; // a file that exists but cannot be read is never replaced
    }
    std::string before = doc.Bytes();
    if (!doc.Write(section, key, value)) {
        return false;
    }
    std::string after = doc.Bytes();
    // Deleting something absent neither rewrites nor creates the file. Setting a key to the value
    // it has still writes, so the result tells whether the file could be written.
    if (after == before && !(key && value)) {
        return true; // nothing to delete
    }
    return text::WriteFileAtomically(file, after);
}

} // namespace veltro::ini
