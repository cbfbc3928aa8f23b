#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The item layout of a fixed-width record held in memory: a flat list (NAACCR) or the same list grouped
// into named sections (NAACCRRecordLayout). Layout files have one item a line, "name,start,length"
// (with the section name in front for the sectioned form).
namespace veltro {

// One item: name, start column and length, the numbers held as text.
struct LayoutItem {
    std::string name;
    std::string startColumn;
    std::string length;
};

// A flat list of up to 601 items (indexes 0 to 600); a fresh object holds empty items and Rows 0.
// An item index outside 0 to 600 throws vb::VbError(kSubscriptOutOfRange).
class NAACCR {
public:
    static constexpr int kLastItem = 600;

    NAACCR();

    // Empties items 0 to 599 (item 600 is left as it is), then Rows = n.
    void init(std::int16_t n);
    std::int16_t Rows() const { return rows_; }
    void Rows(std::int16_t n) { rows_ = n; }
    const std::string& getDataItemname(int i) const { return item(i).name; }
    const std::string& getStartColumn(int i) const { return item(i).startColumn; }
    const std::string& getLength(int i) const { return item(i).length; }
    // Store s in item i; return 0.
    std::int16_t setDataItemname(int i, std::string s);
    std::int16_t setStartColumn(int i, std::string s);
    std::int16_t setLength(int i, std::string s);

    // Loads items from a layout file (stored path), byte by byte: CR and LF both end a line, a run of them
    // ends one line only, and fields go to name, start and length (further fields are dropped). Items are
    // not emptied first: the first line's texts are appended to what item 0 held. Sets Rows to the number
    // of line ends. Returns true (-1) only when the text after the last line end has exactly three fields,
    // i.e. the file does not end with a line end. Never throws: a file that cannot be read, or a 601st line
    // end, stops the load with Rows unchanged and the same test on the text read so far.
    std::int16_t initRecordLayout(const std::string& file);
    // Writes items 0 to Rows - 1 as "name,start,length" lines ended by CR LF, replacing the file (stored
    // path) only when the whole file is written. Returns false (0) in every case.
    std::int16_t writeRecordlayout(const std::string& file) const;

private:
    const LayoutItem& item(int i) const;
    LayoutItem& item(int i);

    std::vector<LayoutItem> items_;
    std::int16_t rows_ = 0;
};

// A section of a sectioned layout: its name, the index of its first item and the number of its items.
struct LayoutSection {
    std::string name;
    std::int16_t start = 0;
    std::int16_t length = 0;
};

// Items 0 to 600 grouped into sections 0 to 50. Indexes outside those ranges throw
// vb::VbError(kSubscriptOutOfRange).
class NAACCRRecordLayout {
public:
    static constexpr int kLastItem = 600;
    static constexpr int kLastSection = 50;

    NAACCRRecordLayout();

    std::int16_t NumDataItems() const { return numDataItems_; }
    void NumDataItems(std::int16_t n) { numDataItems_ = n; }
    std::int16_t NumSections() const { return numSections_; }
    void NumSections(std::int16_t n) { numSections_ = n; }
    const std::string& getDataItemname(int i) const { return item(i).name; }
    const std::string& getStartColumn(int i) const { return item(i).startColumn; }
    const std::string& getLength(int i) const { return item(i).length; }
    const std::string& getSectionname(int i) const { return section(i).name; }
    std::int16_t getStartPos(int i) const { return section(i).start; }
    std::int16_t getSectionLength(int i) const { return section(i).length; }

    // Loads a layout file (stored path) whose lines are "section,name,start,length", read as
    // NAACCR::initRecordLayout reads. Consecutive lines with the same section name (exact comparison) form
    // a section; a name that comes back after another starts a new one, and lines with an empty name
    // before the first named line belong to none. Returns true (-1) when the text after the last line end
    // has exactly four fields. Throws the file's error, and VbError(kSubscriptOutOfRange) for a 601st line
    // end, a 52nd section, or a file without any section to close (no line end at all).
    std::int16_t initRecordLayout(const std::string& file);

private:
    const LayoutItem& item(int i) const;
    LayoutItem& item(int i);
    const LayoutSection& section(int i) const;
    LayoutSection& section(int i);

    std::vector<LayoutItem> items_;
    std::vector<LayoutSection> sections_;
    std::int16_t numDataItems_ = 0;
    std::int16_t numSections_ = 0;
};

// The process-wide layout objects. Nothing loads them in normal use, so gNAACCR holds Rows 0.
extern std::shared_ptr<NAACCR> gNAACCR;
extern std::shared_ptr<NAACCRRecordLayout> gNAACCRRecordLayout;

} // namespace veltro
