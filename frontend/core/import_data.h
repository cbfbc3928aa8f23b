#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

// Examines a text data file, guesses its layout (fixed width or delimited, the separator, the number of
// fields and of heading lines) and reads its first lines and their fields, by the separator or by the
// default record layout held in gNAACCR. Flags hold -1 (true) or 0.
namespace veltro {

class ByteFile;

class importData {
public:
    static constexpr int kLastLine = 100;

    const std::string& DataFilename() const { return DataFilename_; }
    void DataFilename(std::string v) { DataFilename_ = std::move(v); }
    // True when the file was judged delimited, 0 when fixed width.
    std::int16_t datatype() const { return datatype_; }
    void datatype(std::int16_t v) { datatype_ = v; }
    // The "default" flag: true while the file fits the default layout of gNAACCR.
    std::int16_t Default() const { return default_; }
    void Default(std::int16_t v) { default_ = v; }
    std::int16_t sepTab() const { return sepTab_; }
    void sepTab(std::int16_t v) { sepTab_ = v; }
    std::int16_t sepSpace() const { return sepSpace_; }
    void sepSpace(std::int16_t v) { sepSpace_ = v; }
    std::int16_t sepComma() const { return sepComma_; }
    void sepComma(std::int16_t v) { sepComma_ = v; }
    std::int16_t sepSemiColon() const { return sepSemiColon_; }
    void sepSemiColon(std::int16_t v) { sepSemiColon_ = v; }
    std::int16_t numFields() const { return numFields_; }
    void numFields(std::int16_t v) { numFields_ = v; }
    // Index of the first line of the regular part of the file; the lines before it are headings.
    std::int16_t skipRows() const { return skipRows_; }
    void skipRows(std::int16_t v) { skipRows_ = v; }
    // Index of the last line examined.
    std::int16_t endRow() const { return endRow_; }
    void endRow(std::int16_t v) { endRow_ = v; }
    std::int32_t lenRow() const { return lenRow_; }
    void lenRow(std::int32_t v) { lenRow_ = v; }
    std::int16_t lineCr() const { return lineCr_; }
    void lineCr(std::int16_t v) { lineCr_ = v; }
    std::int16_t lineLf() const { return lineLf_; }
    void lineLf(std::int16_t v) { lineLf_ = v; }

    // Examines the first 100 lines of DataFilename (21 for records longer than 1000 characters) and sets
    // the properties above. Lines of one character or less are not counted as lines. `ok` becomes false
    // when DataFilename is empty (only Default is then changed) or on any error, which is caught: what was
    // set until then stays.
    void textRead(std::int16_t& ok);
    // Appends the first endRow lines of the file to the line store (empty lines skipped); stops at the end
    // of the file. Throws the file's error.
    void readLine();
    // Stored line i (0 to 100; else vb::VbError(kSubscriptOutOfRange)).
    void getDataArray(int i, std::string& text) const;
    // Splits stored line i into fields[0 .. numFields - 1] at the first separator whose flag is set (tab,
    // blank, comma, semicolon); an empty field leaves its entry unchanged. With numFields 1 the whole line
    // is fields[0].
    void readFld(int i, std::span<std::string> fields) const;
    // Cuts stored line i into the items of gNAACCR's layout: fields[j] for each layout row j.
    void defaultRead(int i, std::span<std::string> fields) const;
    // names[j] = the item name of gNAACCR's layout row j, for each row.
    void defaultReadHeading(std::span<std::string> names) const;

private:
    // Per examined line: tabs, blank runs, commas, semicolons, length.
    enum Count { kTab, kBlank, kComma, kSemicolon, kLength, kCounts };
    using LineCounts = std::array<std::int32_t, kCounts>;

    void examine(ByteFile& in, int& n);
    void judge();
    const std::string& line(int i) const;

    std::string DataFilename_;
    std::int16_t datatype_ = 0, default_ = 0;
    std::int16_t sepTab_ = 0, sepSpace_ = 0, sepComma_ = 0, sepSemiColon_ = 0;
    std::int16_t numFields_ = 0, skipRows_ = 0, endRow_ = 0;
    std::int32_t lenRow_ = 0;
    std::int16_t lineCr_ = 0, lineLf_ = 0;

    std::array<std::string, kLastLine + 1> lines_{};
    std::array<LineCounts, kLastLine + 1> stats_{};
    int lastExamined_ = 99;
};

} // namespace veltro
