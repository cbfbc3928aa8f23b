/*
 * Guesses how a text data file is laid out from the separator counts and lengths of its first
 * lines, then hands out those lines whole or cut into fields. textRead drives the guess: examine
 * fills stats_, and judge turns it into flags, numFields_ and skipRows_. readLine loads the text,
 * bounded by endRow_, so it comes after textRead. readFld then splits a line by the guessed
 * separator, while defaultRead cuts it by the layout in gNAACCR, which must be loaded first.
 */
#include "frontend/core/import_data.h"

#include "frontend/core/input_file.h"
#include "frontend/core/record_layout.h"
#include "platform/text/vb_values.h"

#include <algorithm>

namespace veltro {

namespace {

const NAACCR& Layout() {
    if (!gNAACCR) {
        throw vb::VbError(vb::kObjectNotSet);
    }
    return *gNAACCR;
}

} // namespace

void importData::textRead(std::int16_t& ok) {
    ok = vb::kFalse;
    stats_ = {};
    try {
        default_ = vb::Flag(Layout().Rows() >= 1);
        lastExamined_ = 99;
        if (DataFilename_.empty()) {
            return;
        }
        int n = 0;
        ByteFile in(DataFilename_);
        examine(in, n);
        // A file with no stored line gives n = 0 and endRow_ = -1, which the index check in judge
        // refuses, so ok ends false.
        endRow_ = static_cast<std::int16_t>(n - 1);
        judge();
        ok = vb::kTrue;
    } catch (const std::exception&) {
        ok = vb::kFalse;
    }
}

// Counts separators and lengths line by line; n becomes the number of lines stored.
void importData::examine(ByteFile& in, int& n) {
    LineCounts current{};
    char previous = 'a';
    char c = 0;
    while (in.Next(c)) {
        if (c == '\t') {
            ++current[kTab];
        } else if (c == ' ' && previous != ' ') {
            ++current[kBlank];
        } else if (c == ',') {
            ++current[kComma];
        } else if (c == ';') {
            ++current[kSemicolon];
        }
        if (c != '\r' && c != '\n') {
            ++current[kLength];
        } else if (current[kLength] > 1) {
            // The second character of a CR LF pair, and a line of one character, store nothing; their
            // counts carry on into the next line.
            vb::CheckIndex(n, 0, kLastLine);
            stats_[size_t(n)] = current;
            current = {};
            ++n;
            // Two long lines of equal length point to fixed-width records, for which fewer lines
            // are enough: the loop then stops at n = 21 instead of n = 100.
            if (n == 2 && stats_[0][kLength] == stats_[1][kLength] && stats_[1][kLength] > 1000) {
                lastExamined_ = 20;
            }
            if (n == 3 && stats_[1][kLength] == stats_[2][kLength]) {
                const NAACCR& layout = Layout();
                for (int j = 0; j < layout.Rows(); ++j) {
                    if (vb::CLng(layout.getStartColumn(j)) + vb::CLng(layout.getLength(j)) >
                        stats_[2][kLength]) {
                        default_ = vb::kFalse;
                        break;
                    }
                }
            }
            if (n > lastExamined_) {
                break;
            }
        }
        previous = c;
    }
}

// Guesses the layout from the counts of lines 0 to endRow.
void importData::judge() {
    vb::CheckIndex(endRow_, 0, kLastLine);
    const LineCounts& last = stats_[size_t(endRow_)];
    // run[k] becomes the first row of the unbroken stretch of equal counts that ends at the last
    // row: tab counts 0, 3, 3, 3 give 1. A count of 0 in the last row leaves run[k] at endRow_,
    // the latest possible start, so an absent separator ranks behind one with a longer stretch.
    std::array<int, kCounts> run{};
    for (int k = 0; k < kCounts; ++k) {
        int r = endRow_;
        if (last[size_t(k)] > 0) {
            while (r > 0 && stats_[size_t(r - 1)][size_t(k)] == stats_[size_t(r)][size_t(k)]) {
                --r;
            }
        }
        run[size_t(k)] = r;
    }
    lenRow_ = last[kLength];
    datatype_ = vb::kTrue;
    // A run that starts within the last ten of many lines is too short to trust.
    auto settled = [&](int r) { return !(endRow_ > 10 && r >= endRow_ - 10); };
    std::int16_t* flags[] = {&sepTab_, &sepSpace_, &sepComma_, &sepSemiColon_};

    const int lengthRun = run[kLength];
    // A steady line length that begins no later than the steady counts of each separator means
    // fixed width, unless a separator tried below is steady from the same row.
    if (lengthRun <= *std::min_element(run.begin(), run.begin() + kLength) && settled(lengthRun)) {
        datatype_ = vb::kFalse;
        skipRows_ = static_cast<std::int16_t>(lengthRun);
        numFields_ = 1;
        int best = -1;
        int bestFields = 0;
        for (int s = kTab; s <= kSemicolon; ++s) {
            if (s == kSemicolon && default_ != vb::kFalse) {
                continue;
            }
            // Four separators part five fields. The strict comparison keeps the earlier separator
            // on a tie, so 4 tabs win over 4 commas.
            int fields = last[size_t(s)] + 1;
            if (run[size_t(s)] == lengthRun && fields > bestFields) {
                best = s;
                bestFields = fields;
            }
        }
        if (best >= 0) {
            numFields_ = static_cast<std::int16_t>(bestFields);
            *flags[best] = vb::kTrue;
            datatype_ = vb::kTrue;
        }
        return;
    }
    // The separator whose counts become steady first is taken; <= gives a tie to the earlier one
    // in the order tab, blank, comma, semicolon.
    int chosen = -1;
    for (int s = kTab; s < kSemicolon && chosen < 0; ++s) {
        bool earliest = std::all_of(run.begin() + s + 1, run.begin() + kLength,
                                    [&](int other) { return run[size_t(s)] <= other; });
        if (earliest && settled(run[size_t(s)])) {
            chosen = s;
        }
    }
    if (chosen < 0) {
        if (!settled(run[kSemicolon])) {
            numFields_ = 1;
            return;
        }
        chosen = kSemicolon;
    }
    *flags[chosen] = vb::kTrue;
    skipRows_ = static_cast<std::int16_t>(run[size_t(chosen)]);
    numFields_ = static_cast<std::int16_t>(stats_[size_t(run[size_t(chosen)])][size_t(chosen)] + 1);
}

void importData::readLine() {
    ByteFile in(DataFilename_);
    auto isEnd = [](char ch) { return ch == '\r' || ch == '\n'; };
    char c = 0;
    // c stays one byte ahead: once the line ends are skipped, it already holds the first byte of
    // the next line.
    bool more = in.Next(c);
    for (int i = 0; i < endRow_ && more; ++i) {
        vb::CheckIndex(i, 0, kLastLine);
        for (; more && !isEnd(c); more = in.Next(c)) {
            lines_[size_t(i)] += c;
        }
        while (more && isEnd(c)) {
            more = in.Next(c);
        }
    }
}

const std::string& importData::line(int i) const {
    vb::CheckIndex(i, 0, kLastLine);
    return lines_[size_t(i)];
}

void importData::getDataArray(int i, std::string& text) const {
    text = line(i);
}

void importData::readFld(int i, std::span<std::string> fields) const {
    const std::string& text = line(i);
    if (numFields_ == 1) {
        vb::At(fields, 0) = text;
        return;
    }
    char separator = 0;
    if (sepTab_ != 0) {
        separator = '\t';
    } else if (sepSpace_ != 0) {
        separator = ' ';
    } else if (sepComma_ != 0) {
        separator = ',';
    } else if (sepSemiColon_ != 0) {
        separator = ';';
    } else {
        return;
    }
    size_t p = 0;
    // With 3 fields, "a,,c" sets entry 0 to "a", leaves entry 1 as it was and sets entry 2 to "c".
    for (int k = 0; k <= numFields_ - 2; ++k) {
        size_t d = text.find(separator, p);
        if (d != std::string::npos && d > p) {
            vb::At(fields, k) = text.substr(p, d - p);
        }
        if (d != std::string::npos) {
            p = d + 1;
        }
    }
    // The last field takes the rest of the line, further separators included, and is assigned even
    // when empty.
    vb::At(fields, numFields_ - 1) = text.substr(p);
}

void importData::defaultRead(int i, std::span<std::string> fields) const {
    const std::string& text = line(i);
    const NAACCR& layout = Layout();
    for (int j = 0; j < layout.Rows(); ++j) {
        vb::At(fields, j) = vb::Mid(text, vb::CLng(layout.getStartColumn(j)), vb::CLng(layout.getLength(j)));
    }
}

void importData::defaultReadHeading(std::span<std::string> names) const {
    const NAACCR& layout = Layout();
    for (int j = 0; j < layout.Rows(); ++j) {
        vb::At(names, j) = layout.getDataItemname(j);
    }
}

} // namespace veltro
