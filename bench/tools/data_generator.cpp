/*
 * Generates synthetic person records with known matches: two files that overlap, or one file with
 * repeated persons, along with the true pairs, a layout text and name frequency tables. Both
 * generators open the requested outputs, append to their buffers and commit at the very end.
 * Persons are made again from their number when needed, so only person and record numbers are held
 * in memory for the whole run. Separate random streams decide who is repeated, where the repeats
 * stand and how each is changed.
 */
#include "bench/tools/data_generator.h"

#include "bench/tools/name_lists.h"
#include "platform/text/atomic_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

namespace veltro::datagen {

namespace {

using Pair = std::pair<uint32_t, uint32_t>;

// A file written in large pieces through an atomic writer; nothing replaces the target before Commit.
class OutputFile {
public:
    bool Open(const std::string& path, std::string& error) {
        // Kept for the error message in Commit, which no longer receives the path.
        path_ = path;
        if (!writer_.Open(path)) {
            error = "cannot create \"" + path + "\": " + std::strerror(errno);
            return false;
        }
        // The size is tested only after a record has been appended, so the buffer can pass kChunk
        // by that record; the extra 4096 bytes leave room for it without a new allocation.
        buffer_.reserve(kChunk + 4096);
        return true;
    }
    std::string& Buffer() { return buffer_; }
    // To be called after each record. Clearing keeps the capacity, so the same memory serves for
    // the next piece.
    void FlushIfFull() {
        if (buffer_.size() >= kChunk) {
            writer_.Write(buffer_);
            buffer_.clear();
        }
    }
    bool Commit(std::string& error) {
        // Writes what is left below the chunk size; without it the end of the file would be
        // missing.
        writer_.Write(buffer_);
        buffer_.clear();
        if (!writer_.Commit()) {
            error = "cannot write \"" + path_ + "\"";
            return false;
        }
        return true;
    }

private:
    static constexpr size_t kChunk = 1 << 20;
    veltro::text::AtomicFileWriter writer_;
    std::string path_;
    std::string buffer_;
};

// Opens the outputs whose paths are given; an empty path is no output.
bool OpenAll(std::initializer_list<std::pair<OutputFile*, const std::string*>> outputs, std::string& error) {
    // Stops at the first failure with that file's message. Outputs opened before it are not
    // committed, so their targets stay as they were.
    for (const auto& [file, path] : outputs) {
        if (!path->empty() && !file->Open(*path, error)) {
            return false;
        }
    }
    return true;
}

bool CommitAll(std::initializer_list<std::pair<OutputFile*, const std::string*>> outputs,
               std::string& error) {
    // Commits in list order and stops at the first failure; outputs earlier in the list have
    // replaced their targets by then.
    for (const auto& [file, path] : outputs) {
        if (!path->empty() && !file->Commit(error)) {
            return false;
        }
    }
    return true;
}

void WritePairs(std::vector<Pair>& pairs, const char* header, OutputFile& out) {
    std::sort(pairs.begin(), pairs.end());
    std::string& buf = out.Buffer();
    buf.append(header).append("\n");
    std::string number;
    for (const Pair& p : pairs) {
        buf.append(AssignNumber(number, "", p.first, 1)).push_back(',');
        buf.append(AssignNumber(number, "", p.second, 1)).push_back('\n');
        out.FlushIfFull();
    }
}

void WriteRecord(PersonRecord& rec, std::string_view idPrefix, uint32_t record, const FileFormat& format,
                 OutputFile& out) {
    // Set after the person is made, because rec is reused and the id belongs to the record, not
    // the person. The cast comes before the addition so that the largest record number cannot wrap
    // to 0.
    AssignNumber(rec.id, idPrefix, static_cast<uint64_t>(record) + 1, 9);
    AppendRecord(rec, format, out.Buffer());
    out.FlushIfFull();
}

std::string FormatShare(double percent) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", percent);
    return buf;
}

} // namespace

bool GenerateLink(const Options& o, GenerationResult& result, std::string& error) {
    const PersonGenerator persons(o.seed);
    OutputFile file1, file2, pairsFile, layoutFile;
    // The same list serves for opening and for committing, so an output added here takes part in
    // both.
    const std::initializer_list<std::pair<OutputFile*, const std::string*>> outputs = {
        {&file1, &o.file1}, {&file2, &o.file2}, {&pairsFile, &o.pairs}, {&layoutFile, &o.layout}};
    if (!OpenAll(outputs, error)) {
        return false;
    }
    if (!o.layout.empty()) {
        layoutFile.Buffer() = LayoutText();
    }

    PersonRecord rec;
    // File 1: persons 0 .. records-1, one record each.
    AppendHeader(o.format, file1.Buffer());
    for (uint32_t i = 0; i < o.records; ++i) {
        persons.MakePerson(i, rec);
        WriteRecord(rec, "A", i, o.format, file1);
    }
    result.records = o.records;

    // The pairs depend on the same draws as file 2, so this part also runs when only the pairs are
    // wanted; the records are then neither written nor counted. With neither output, truePairs is
    // left untouched.
    if (!o.file2.empty() || !o.pairs.empty()) {
        // Exactly `copies` file-2 records are second records, of distinct file-1 persons chosen at random;
        // the others are new persons numbered after file 1's.
        const uint32_t n2 = o.records2;
        // An overlap of 0.25 with 1,000 records gives 250 copies. The number must not exceed
        // o.records, as each copy takes a different entry of sources.
        const uint32_t copies = static_cast<uint32_t>(std::llround(o.overlap * n2));
        std::vector<uint32_t> sources(o.records);
        std::iota(sources.begin(), sources.end(), 0u);
        Rng sourceRng(o.seed, Stream::CopySources, 0);
        for (uint32_t c = 0; c < copies; ++c) {
            // A shuffle that stops after `copies` steps: each step swaps a random entry of the
            // unused rest into place c, so the first `copies` entries are distinct.
            std::swap(sources[c], sources[c + sourceRng.Below(o.records - c)]);
        }
        std::vector<Pair> pairs;
        pairs.reserve(copies);
        Rng selection(o.seed, Stream::CopySelection, 0);
        uint32_t copied = 0;
        uint64_t fresh = o.records;
        AppendHeader(o.format, file2.Buffer());
        for (uint32_t j = 0; j < n2; ++j) {
            // Selection sampling: each remaining record is a copy with the share of copies still due.
            if (selection.Below(n2 - j) < copies - copied) {
                const uint32_t source = sources[copied++];
                persons.MakePerson(source, rec);
                // Seeded by the record number, so the changes to one copy do not depend on how
                // many draws the others used.
                Rng changes(o.seed, Stream::CopyChanges, j);
                persons.ChangeCopy(changes, o.changes, rec);
                pairs.emplace_back(source, j);
            } else {
                persons.MakePerson(fresh++, rec);
            }
            if (!o.file2.empty()) {
                WriteRecord(rec, "B", j, o.format, file2);
            }
        }
        if (!o.file2.empty()) {
            result.records += n2;
        }
        result.truePairs = pairs.size();
        if (!o.pairs.empty()) {
            WritePairs(pairs, "file1,file2", pairsFile);
        }
    }
    return CommitAll(outputs, error);
}

bool GenerateDedup(const Options& o, GenerationResult& result, std::string& error) {
    const PersonGenerator persons(o.seed);
    OutputFile dataFile, pairsFile, layoutFile;
    const std::initializer_list<std::pair<OutputFile*, const std::string*>> outputs = {
        {&dataFile, &o.file}, {&pairsFile, &o.pairs}, {&layoutFile, &o.layout}};
    if (!OpenAll(outputs, error)) {
        return false;
    }
    if (!o.layout.empty()) {
        layoutFile.Buffer() = LayoutText();
    }

    // `extra` records repeat a person; the other records are persons 0 .. unique-1, one each. Most
    // repeated persons have two records, some three or more.
    const uint32_t n = o.records;
    // The limit n - 1 leaves at least one person, even for a share of 1. For 1,000 records and a
    // share of 0.1, 100 are repeats and 900 are unique. n must be at least 1, since the
    // subtraction is unsigned.
    const uint32_t extra = std::min(static_cast<uint32_t>(std::llround(o.dupShare * n)), n - 1);
    const uint32_t unique = n - extra;
    // owner[r] is the person behind record r. The first `unique` entries are filled here, the rest
    // by the loop below.
    std::vector<uint32_t> owner(n);
    std::iota(owner.begin(), owner.begin() + unique, 0u);
    {
        std::vector<uint32_t> order(unique);
        std::iota(order.begin(), order.end(), 0u);
        Rng rng(o.seed, Stream::DupSources, 0);
        uint32_t next = 0;
        for (uint32_t t = 0; t < extra; ++t) {
            uint32_t person;
            // Usually picks a person not repeated so far. The first round must do so, because the
            // other branch draws from the repeats already placed and there are none yet.
            if (next < unique && (t == 0 || rng.Chance(0.85))) {
                std::swap(order[next], order[next + rng.Below(unique - next)]);
                person = order[next++];
            } else {
                // Takes the person of an earlier repeat, who thus gets a third or later record.
                // This branch also serves when everyone has been repeated once.
                person = owner[unique + rng.Below(t)];
            }
            owner[unique + t] = person;
        }
        Rng shuffle(o.seed, Stream::DupOrder, 0);
        // Shuffles the whole array, so repeats are spread through the file instead of standing at
        // its end.
        for (uint32_t r = n - 1; r > 0; --r) {
            std::swap(owner[r], owner[shuffle.Below(r + 1)]);
        }
    }

    // A person's first record in the file is as recorded; later ones carry the changes.
    std::vector<bool> seen(unique);
    PersonRecord rec;
    AppendHeader(o.format, dataFile.Buffer());
    for (uint32_t r = 0; r < n; ++r) {
        persons.MakePerson(owner[r], rec);
        // Goes by file order after the shuffle, so whichever record of a person comes first is the
        // unchanged one.
        if (seen[owner[r]]) {
            Rng changes(o.seed, Stream::DupChanges, r);
            persons.ChangeCopy(changes, o.changes, rec);
        }
        seen[owner[r]] = true;
        WriteRecord(rec, "D", r, o.format, dataFile);
    }
    result.records = n;

    std::vector<Pair> byPerson(n);
    for (uint32_t r = 0; r < n; ++r) {
        byPerson[r] = {owner[r], r};
    }
    // Sorting by person, then record, puts a person's records side by side in ascending order, so
    // each pair below has its smaller number first.
    std::sort(byPerson.begin(), byPerson.end());
    std::vector<Pair> pairs;
    for (size_t begin = 0, end; begin < n; begin = end) {
        // The empty loop moves end past the last record of this person. Records 4, 9 and 20 of one
        // person give the pairs 4-9, 4-20 and 9-20; a person with one record gives none.
        for (end = begin + 1; end < n && byPerson[end].first == byPerson[begin].first; ++end) {
        }
        for (size_t a = begin; a < end; ++a) {
            for (size_t b = a + 1; b < end; ++b) {
                pairs.emplace_back(byPerson[a].second, byPerson[b].second);
            }
        }
    }
    result.truePairs = pairs.size();
    if (!o.pairs.empty()) {
        WritePairs(pairs, "record1,record2", pairsFile);
    }
    return CommitAll(outputs, error);
}

std::vector<NameTable> NameTableTexts() {
    const NameLists& names = Names();
    // Shares in percent of all persons, as the generator draws them (PersonGenerator::MakePerson).
    std::string surnames;
    for (size_t i = 0; i < names.surnames.Size(); ++i) {
        surnames.append(names.surnames.Word(i))
            .append(",")
            .append(FormatShare(100.0 * kListedSurnameShare * names.surnames.Share(i)))
            .append("\n");
    }
    // Names found in both lists are added up into one entry. The keys are views, so the name lists
    // must outlive the map.
    std::map<std::string_view, double> given;
    auto add = [&](const RankedList& list, double sexShare) {
        for (size_t i = 0; i < list.Size(); ++i) {
            given[list.Word(i)] += 100.0 * sexShare * kListedGivenShare * list.Share(i);
        }
    };
    // Persons of unknown sex count half towards each list, so the two weights add up to 1.
    add(names.maleNames, kMaleShare + kUnknownSexShare / 2);
    add(names.femaleNames, 1.0 - kMaleShare - kUnknownSexShare / 2);
    std::vector<std::pair<std::string_view, double>> byShare(given.begin(), given.end());
    // The map delivers the names in alphabetical order, and the stable sort keeps that order among
    // equal shares.
    std::stable_sort(byShare.begin(), byShare.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string firstNames;
    for (const auto& [name, share] : byShare) {
        firstNames.append(name).append(",").append(FormatShare(share)).append("\n");
    }
    std::string nicknames;
    for (const auto& [name, list] : names.nicknames) {
        nicknames.append(name).append(",");
        for (std::string_view nick : list) {
            nicknames.append(nick).append(";");
        }
        nicknames.append("\n");
    }
    // Both surname files get the same text, and so do both first-name files.
    return {{"1990CensusSurname.txt", surnames},
            {"1990Census1stname.txt", firstNames},
            {"LastNDI.txt", surnames},
            {"FirstNDI.txt", firstNames},
            {"nicknamesMap.txt", nicknames}};
}

bool WriteNameTables(const std::string& dir, std::string& error) {
    // Stops at the first table that cannot be written; those written before it stay in place.
    for (const NameTable& table : NameTableTexts()) {
        const std::string path = dir + "/" + table.fileName;
        if (!veltro::text::WriteFileAtomically(path, table.text)) {
            error = "cannot write \"" + path + "\"";
            return false;
        }
    }
    return true;
}

} // namespace veltro::datagen
