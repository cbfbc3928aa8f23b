#pragma once

#include <cstdint>
#include <string>

// The review and export options and the options file "\options.ini" ([Manual Review], [Export],
// [Data Link]) that keeps them from one start of the program to the next.
namespace veltro {

// Options of the review grid and the exports. A new object holds 0 everywhere. Colours are Windows
// colour values (00BBGGRR; the high bit set names a system colour).
class Goptions {
public:
    std::int32_t missingcolor() const { return missingcolor_; }
    void missingcolor(std::int32_t v) { missingcolor_ = v; }
    std::int32_t nomatchcolor() const { return nomatchcolor_; }
    void nomatchcolor(std::int32_t v) { nomatchcolor_ = v; }
    std::int32_t pair1color() const { return pair1color_; }
    void pair1color(std::int32_t v) { pair1color_ = v; }
    std::int32_t pair2color() const { return pair2color_; }
    void pair2color(std::int32_t v) { pair2color_ = v; }
    // -1: the review sorts by File 1; 0: by File 2.
    std::int16_t sortfile1() const { return sortfile1_; }
    void sortfile1(std::int16_t v) { sortfile1_ = v; }
    // Character code of the export delimiter.
    std::int16_t delimiter() const { return delimiter_; }
    void delimiter(std::int16_t v) { delimiter_ = v; }
    // 1: the exports include pairs of that status (true, false, uncertain match); 0: they do not.
    std::int16_t tMatch() const { return tMatch_; }
    void tMatch(std::int16_t v) { tMatch_ = v; }
    std::int16_t fmatch() const { return fmatch_; }
    void fmatch(std::int16_t v) { fmatch_ = v; }
    std::int16_t umatch() const { return umatch_; }
    void umatch(std::int16_t v) { umatch_ = v; }

private:
    std::int32_t missingcolor_ = 0;
    std::int32_t nomatchcolor_ = 0;
    std::int32_t pair1color_ = 0;
    std::int32_t pair2color_ = 0;
    std::int16_t sortfile1_ = 0;
    std::int16_t delimiter_ = 0;
    std::int16_t tMatch_ = 0;
    std::int16_t fmatch_ = 0;
    std::int16_t umatch_ = 0;
};

// Gives `o` the built-in values, in this order: missingcolor C0FFFF, nomatchcolor C0C0FF, pair1color
// C0C0C0, pair2color FFFFFF, sortfile1 false, delimiter 9 (tab). The statuses are left as they are.
void SetDefaultOptions(Goptions& o);

// The options in force, for the whole process. Starts with 0 everywhere until ReadOptionsFile.
extern Goptions gOptions;
// The built-in values (SetDefaultOptions) from the start of the process; nothing else writes it.
extern Goptions gDefaultOptions;

// Fills gOptions from the options file `path` (a stored path, e.g. program folder & "\options.ini"; the
// name matches without regard to case) and sets gMatchSetting's TabardUser from [Data Link] "TabardUser".
// Values are cut to 254 characters. A key that is absent, holds "Not Available" or does not convert counts
// as absent: the colours and the delimiter then take gDefaultOptions' values, the others keep theirs.
// A missing file is not an error. Never fails.
void ReadOptionsFile(const std::string& path);

// Which keys the options dialog saves: with the review window closed, only [Data Link] "TabardUser" and
// [Manual Review] "CRoption1"; with it open, the four colours, "CRoption1", the three statuses and
// "Delimiter".
enum class OptionsScope { DataLink, Review };

// Writes the keys of `scope` into the options file `path` (a stored path) from `values` and `tabardUser`;
// other keys of the file keep their values. All keys are written or none: on false the old file is as it
// was, and `refusal`, when given, says what the name is when it is no regular file (ProfileDraft's
// refusalNote), else is emptied.
bool WriteOptionsFile(const std::string& path, OptionsScope scope, const Goptions& values,
                      std::int16_t tabardUser, std::string* refusal = nullptr);

} // namespace veltro
