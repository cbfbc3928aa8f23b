/*
 * Parses comma-separated layout text into fixed-size in-memory tables and writes the flat table
 * back to disk. Both loaders feed a file through one character scanner and pass it callbacks:
 * field characters are appended to the current row, and a line end closes that row and empties the
 * next. Their row counts are stored only after the scan finishes. The accessors go through one
 * bounds check, whose exception also stops a load or a write that runs past a table.
 */
#include "frontend/core/record_layout.h"

#include "frontend/core/input_file.h"
#include "platform/text/atomic_file.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

namespace veltro {

std::shared_ptr<NAACCR> gNAACCR = std::make_shared<NAACCR>();
std::shared_ptr<NAACCRRecordLayout> gNAACCRRecordLayout = std::make_shared<NAACCRRecordLayout>();

namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

template <class V> auto& Checked(V& items, int i) {
    // The check must come before the cast, because a negative index would turn into a huge size_t.
    vb::CheckIndex(i, 0, static_cast<long long>(items.size()) - 1);
    return items[static_cast<size_t>(i)];
}

// The character loop both layout readers share. `onChar(col, c)` takes a field character,
// `onLineEnd()` a counted line end (a CR or LF after a character that is neither); returns col at the end.
template <class OnChar, class OnLineEnd>
void ScanLayout(ByteFile& in, int& col, OnChar&& onChar, OnLineEnd&& onLineEnd) {
    char previous = 'a'; // a letter, so that a line end at the very start counts
    char c = 0;
    while (in.Next(c)) {
        if (c == ',') {
            // Commas are counted here and never reach onChar, so a field cannot contain one;
            // quotes have no special meaning.
            ++col;
        } else if (!IsLineEnd(c)) {
            onChar(col, c);
        } else if (!IsLineEnd(previous)) {
            // For CR LF the CR lands here and the LF is skipped, since previous is then a line
            // end; blank lines vanish the same way.
            onLineEnd();
            col = 0;
        }
        previous = c;
    }
}

void AppendToField(LayoutItem& item, int field, char c) {
    switch (field) {
    case 0:
        item.name += c;
        break;
    case 1:
        item.startColumn += c;
        break;
    case 2:
        item.length += c;
        break;
    default:
        break; // further fields are dropped
    }
}

} // namespace

NAACCR::NAACCR() : items_(kLastItem + 1) {}

const LayoutItem& NAACCR::item(int i) const {
    return Checked(items_, i);
}
LayoutItem& NAACCR::item(int i) {
    return Checked(items_, i);
}

void NAACCR::init(std::int16_t n) {
    for (int i = 0; i < kLastItem; ++i) {
        items_[static_cast<size_t>(i)] = LayoutItem{};
    }
    rows_ = n;
}

std::int16_t NAACCR::setDataItemname(int i, std::string s) {
    item(i).name = std::move(s);
    return 0;
}
std::int16_t NAACCR::setStartColumn(int i, std::string s) {
    item(i).startColumn = std::move(s);
    return 0;
}
std::int16_t NAACCR::setLength(int i, std::string s) {
    item(i).length = std::move(s);
    return 0;
}

std::int16_t NAACCR::initRecordLayout(const std::string& file) {
    // Declared outside the try because the return value needs it after a failed load too.
    int col = 0;
    try {
        ByteFile in(file, text::kLargestTextFile);
        int row = 0;
        ScanLayout(
            in, col, [&](int field, char c) { AppendToField(item(row), field, c); },
            [&] {
                ++row;
                item(row) = LayoutItem{};
            });
        // Text after the last line end is not counted: "a,1,5", CR LF, "b,6,2" gives Rows 1, with
        // b in item 1 and col 2.
        rows_ = static_cast<std::int16_t>(row);
    } catch (const vb::VbError&) {
        // Rows keeps its value; the items read so far stay.
    }
    return vb::Flag(col == 2);
}

std::int16_t NAACCR::writeRecordlayout(const std::string& file) const {
    try {
        text::AtomicFileWriter out;
        if (!out.Open(text::WritablePath(file))) {
            return vb::kFalse;
        }
        // With Rows zero or negative no line is written, yet Commit still runs.
        for (int i = 0; i < rows_; ++i) {
            const LayoutItem& it = item(i);
            out.Write(it.name + "," + it.startColumn + "," + it.length + "\r\n");
        }
        out.Commit();
    } catch (const vb::VbError&) {
        // A Rows beyond the last item: the writer removes its temporary file and the old file stays.
    }
    return vb::kFalse;
}

NAACCRRecordLayout::NAACCRRecordLayout() : items_(kLastItem + 1), sections_(kLastSection + 1) {}

const LayoutItem& NAACCRRecordLayout::item(int i) const {
    return Checked(items_, i);
}
LayoutItem& NAACCRRecordLayout::item(int i) {
    return Checked(items_, i);
}
const LayoutSection& NAACCRRecordLayout::section(int i) const {
    return Checked(sections_, i);
}
LayoutSection& NAACCRRecordLayout::section(int i) {
    return Checked(sections_, i);
}

// Errors pass to the caller; both counts then keep their old values, while items and sections may
// already hold parts of the new file.
std::int16_t NAACCRRecordLayout::initRecordLayout(const std::string& file) {
    ByteFile in(file, text::kLargestTextFile);
    int col = 0;
    int row = 0;
    int k = 0;
    int count = 0;
    std::string lineSection;
    std::string previousSection;
    ScanLayout(
        in, col,
        [&](int field, char c) {
            if (field == 0) {
                lineSection += c;
            } else {
                // Field 0 is the section name, so the rest shift down by one: field 1 becomes the
                // item's name.
                AppendToField(item(row), field - 1, c);
            }
        },
        [&] {
            ++row;
            ++count;
            if (lineSection != previousSection) {
                section(k).name = lineSection;
                section(k).start = static_cast<std::int16_t>(row - 1);
                if (k > 0) {
                    // count includes the new section's first line but not the closing section's,
                    // so the two offset. For A, A, B it is reset at the first A and reaches 2 at
                    // B, the length of A.
                    section(k - 1).length = static_cast<std::int16_t>(count);
                }
                ++k;
                previousSection = lineSection;
                count = 0;
            }
            lineSection.clear();
            item(row) = LayoutItem{};
        });
    // No later name change closes the last section, so its length comes from row: A, A, B, B, B
    // gives 5 - 2 = 3. With k at 0 the index -1 throws.
    section(k - 1).length = static_cast<std::int16_t>(row - section(k - 1).start);
    numDataItems_ = static_cast<std::int16_t>(row);
    numSections_ = static_cast<std::int16_t>(k);
    return vb::Flag(col == 3);
}

} // namespace veltro
