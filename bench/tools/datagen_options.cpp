/*
 * Turns the command line into a checked Options value and holds the help text. ParseOptions takes
 * the command from the first argument, then walks the options, handing each value to a small
 * parser that range-checks it and writes its target only on success. Rules that span several
 * options are checked after the loop, since options may come in any order. The first problem found
 * ends the parse with a message in `error` and no Options.
 */
#include "bench/tools/datagen_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace veltro::datagen {

namespace {

// Accepts decimal digits only, from 0 to `max`. The first character is tested because strtoull
// would skip leading blanks and take a sign, turning "-1" into a huge number. On failure `out`
// keeps its old value.
bool ParseWhole(const std::string& text, uint64_t max, uint64_t& out) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    // strtoull sets errno on overflow but never clears it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // Reading must stop at the end of the text, which turns down "12x" and "1.5".
    if (errno != 0 || *end != '\0' || value > max) {
        return false;
    }
    out = value;
    return true;
}

// Accepts a number from 0 to `max` in any form strtod reads, so "0.25" and "25e-2" are the same.
// On failure `out` keeps its old value.
bool ParseShare(const std::string& text, double max, double& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Text without a number leaves `end` at its start, which is not the terminator as the text is
    // not empty. The finite test is needed for "nan", which compares false with both bounds and
    // would pass them.
    if (*end != '\0' || !std::isfinite(value) || value < 0.0 || value > max) {
        return false;
    }
    out = value;
    return true;
}

// A delimiter must never occur inside a value: values hold letters, digits, blanks and hyphens.
bool ParseDelimiter(const std::string& text, char& out) {
    // A tab is hard to type in a shell, so the word "tab" stands for it; a real tab character
    // works too.
    if (text == "tab" || text == "\t") {
        out = '\t';
        return true;
    }
    if (text.size() != 1) {
        return false;
    }
    const unsigned char c = static_cast<unsigned char>(text[0]);
    // isgraph turns down blanks and control characters. With letters, digits and the hyphen of
    // double surnames also excluded, punctuation is what remains.
    if (!std::isgraph(c) || std::isalnum(c) || c == '-') {
        return false;
    }
    out = text[0];
    return true;
}

} // namespace

// The order of the steps matters: command, options, required values, combinations, then the
// default for records2 and the overlap check that needs it.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // Options starts out with Command::Help, so returning it untouched asks for the help text.
    // Running without arguments does the same.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        return o;
    }
    if (args[0] == "link") {
        o.command = Command::Link;
    } else if (args[0] == "dedup") {
        o.command = Command::Dedup;
    } else if (args[0] == "names") {
        o.command = Command::Names;
    } else {
        error = "unknown command \"" + args[0] + "\" (link, dedup, names or --help)";
        return std::nullopt;
    }

    bool layoutSeen = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Help in an option's place ends the parse at once: the arguments after it are not looked
        // at and required options may be absent. An error in an earlier argument is still reported
        // first.
        if (name == "--help" || name == "-h") {
            o.command = Command::Help;
            return o;
        }
        if (name == "--fixed") {
            o.format.fixedWidth = true;
            continue;
        }
        if (name == "--header") {
            o.format.header = true;
            continue;
        }
        if (name == "--crlf") {
            o.format.crlf = true;
            continue;
        }
        if (name == "--quiet") {
            o.quiet = true;
            continue;
        }
        // The options without a value were handled above, so whatever gets here needs a following
        // argument. A last word without leading dashes is reported as a stray argument instead.
        if (i + 1 >= args.size()) {
            error =
                name.rfind("--", 0) == 0 ? name + " needs a value" : "unexpected argument \"" + name + "\"";
            return std::nullopt;
        }
        // Advancing `i` consumes the value, so the loop goes on with the next option. The value
        // may itself start with dashes: "--file1 --quiet" names a file "--quiet".
        const std::string& value = args[++i];
        // Sets the message and returns nullopt, so a branch can report and leave in one statement.
        // It holds references to this round's name and value.
        auto bad = [&](const char* expected) {
            error = name + " must be " + expected + " (got \"" + value + "\")";
            return std::nullopt;
        };
        uint64_t whole = 0;
        if (name == "--seed") {
            if (!ParseWhole(value, UINT64_MAX, o.seed)) {
                return bad("a whole number from 0 to 18446744073709551615");
            }
        } else if (name == "--records" || name == "--records2") {
            // Zero is refused because 0 in records and records2 means "not given" in the checks
            // after the loop. The limit also makes the cast to 32 bits lossless.
            if (!ParseWhole(value, kMaxRecords, whole) || whole == 0) {
                return bad("a whole number from 1 to 50000000");
            }
            (name == "--records" ? o.records : o.records2) = static_cast<uint32_t>(whole);
        } else if (name == "--overlap") {
            if (!ParseShare(value, 1.0, o.overlap)) {
                return bad("a share from 0 to 1");
            }
        } else if (name == "--dup-share") {
            if (!ParseShare(value, 0.9, o.dupShare)) {
                return bad("a share from 0 to 0.9");
            }
        } else if (name == "--changes") {
            if (!ParseShare(value, 10.0, o.changes)) {
                return bad("a scale from 0 to 10");
            }
        } else if (name == "--delimiter") {
            if (!ParseDelimiter(value, o.format.delimiter)) {
                return bad("one punctuation character other than \"-\", or \"tab\"");
            }
        } else if (name == "--file1" || name == "--file2" || name == "--file" || name == "--pairs" ||
                   name == "--layout" || name == "--out") {
            // An empty path is refused here because the checks below read an empty string as an
            // option that was not given.
            if (value.empty()) {
                return bad("a path");
            }
            // Picks the member to fill by reference; the last case is --layout, the one name left
            // of those tested above. A repeated option overwrites the earlier value.
            std::string& target = name == "--file1"   ? o.file1
                                  : name == "--file2" ? o.file2
                                  : name == "--file"  ? o.file
                                  : name == "--pairs" ? o.pairs
                                  : name == "--out"   ? o.outDir
                                                      : o.layout;
            target = value;
            layoutSeen = layoutSeen || name == "--layout";
        } else {
            error = "unknown option \"" + name + "\"";
            return std::nullopt;
        }
    }

    // The names command needs just a directory, so it returns before the checks on records and
    // data files.
    if (o.command == Command::Names) {
        if (o.outDir.empty()) {
            error = "names needs --out DIR";
            return std::nullopt;
        }
        return o;
    }
    if (o.records == 0) {
        error = "--records is missing";
        return std::nullopt;
    }
    if (o.command == Command::Link && o.file1.empty()) {
        error = "link needs --file1 PATH";
        return std::nullopt;
    }
    if (o.command == Command::Dedup && o.file.empty()) {
        error = "dedup needs --file PATH";
        return std::nullopt;
    }
    if (layoutSeen && !o.format.fixedWidth) {
        error = "--layout goes with --fixed";
        return std::nullopt;
    }
    if (o.format.header && o.format.fixedWidth) {
        error = "--header is for delimited files; fixed-width files have no header line";
        return std::nullopt;
    }
    // Must come before the overlap check, which would otherwise compute with 0 records and let
    // every share pass.
    if (o.records2 == 0) {
        o.records2 = o.records;
    }
    if (o.command == Command::Link) {
        // The number of second records in file 2, rounded to the nearest whole, may not exceed the
        // persons in file 1. With 100 and 300 records an overlap of 0.5 gives 150 and fails, while
        // 0.3 gives 90 and passes. Equality is allowed, so an overlap of 1 works with files of the
        // same size.
        const long long copies = std::llround(o.overlap * o.records2);
        if (copies > o.records) {
            error = "--overlap " + std::to_string(o.overlap) + " of " + std::to_string(o.records2) +
                    " file-2 records needs more file-1 records than the " + std::to_string(o.records) +
                    " of file 1";
            return std::nullopt;
        }
    }
    return o;
}

// The limits and defaults in this text are written out by hand. They repeat the checks in
// ParseOptions and the initial values in Options, so a change to either must be made here as well.
std::string HelpText() {
    return R"(veltro_datagen: seeded synthetic cancer-registry records for linkage and deduplication.

Usage:
  veltro_datagen link  --records N --file1 PATH [--file2 PATH] [--pairs PATH] [options]
  veltro_datagen dedup --records N --file PATH [--pairs PATH] [options]
  veltro_datagen names --out DIR
  veltro_datagen --help

link    writes file 1 (N persons, one record each) and file 2, in which a share of the records are
        second records of file-1 persons with the usual errors (typos, exchanged first and last
        names, nicknames, transposed date digits, missing values, a new address) and the rest are
        other persons. --pairs lists the true pairs "file1,file2" (0-based record numbers, without
        any header line of the data files), sorted, after the header line "file1,file2".
dedup   writes one file in which a share of the records repeat a person of another record, with
        the same kinds of errors. --pairs lists every pair of records of one person "record1,record2"
        (0-based, first < second), sorted, after the header line "record1,record2".
names   writes our own synthetic name tables into DIR: "1990CensusSurname.txt",
        "1990Census1stname.txt", "LastNDI.txt", "FirstNDI.txt" (lines NAME,percent; both pairs hold the
        same frequencies, those of the generator's lists) and "nicknamesMap.txt" (lines
        NAME,NICK1;NICK2;). They are not census data.

Options:
  --seed N          seed of every random choice (default 1). The same command with the same seed
                    writes the same bytes.
  --records N       records of file 1 or of the deduplication file, 1 to 50000000.
  --records2 N      records of file 2 (default: as many as file 1).
  --overlap F       share of file-2 records that are second records of file-1 persons (default 0.5).
  --dup-share F     share of the deduplication file's records that repeat a person (default 0.2,
                    at most 0.9).
  --changes F       scale of the error rates of second records (default 1; 0 gives exact copies).
  --delimiter C     delimiter of delimited files: one punctuation character other than "-", or
                    "tab" (default ","). Values never contain it; nothing is quoted.
  --header          start delimited files with a header line of the field names.
  --fixed           write fixed-width files instead of delimited ones.
  --layout PATH     with --fixed: also write the record layout file (lines "name,start,length").
  --crlf            end the lines of the data files with CR LF (default LF).
  --quiet           print nothing on success.

Fields, in this order (fixed-width start and length in the layout file):
  ID (10), LASTNAME (20), FIRSTNAME (15), MIDDLENAME (15), SEX (1: 1 male, 2 female, 9 unknown),
  BIRTHDATE (8, YYYYMMDD), BIRTHDATE_MDY (8, the same date as MMDDYYYY), SSN (9, some empty),
  STREET (30), CITY (20), ZIP (5), RACE (2), DXDATE (8, YYYYMMDD), TRUEKEY (10).
  Records of the same person, and only those, share TRUEKEY. A missing value is empty (blanks in a
  fixed-width file).

Files are written whole or not at all: each goes to a temporary file that replaces the target only
when complete. Exit status: 0 done, 1 a file could not be written, 2 bad arguments.
)";
}

} // namespace veltro::datagen
