/*
 * Checks the text helpers against small literal inputs: cutting strings into caller-sized arrays,
 * counting rows and fields in files, completing paths and recognising numbers. The split tests run
 * on plain strings, and several prefill the target so that an untouched slot can be told from a
 * written one. The file tests share a fixture that gives each test its own program folder and a
 * message box recorder. Failures come back in three ways, and the tests hold each helper to its
 * own: a thrown error number, a zero with a message box, or a zero with a flag set.
 */
#include "frontend/core/text_helpers.h"

#include "frontend/core/dialogs.h"
#include "support/error_of.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace veltro;
using test_support::ErrorOf;
using test_support::Lines;

// The five "old" slots outnumber the largest result of three parts, so parts[n] exists in each
// case and shows that nothing is written past the returned count. CountFields has to agree with
// SplitText on the same input.
TEST(SplitText, SplitsAtEveryDelimiter) {
    struct Case {
        std::string text;
        std::string delimiter;
        std::vector<std::string> parts;
    };
    // A delimiter at either end yields an empty part, so ",," gives three. An empty delimiter does
    // not split: "a,b" comes back whole as one part.
    const std::vector<Case> cases = {
        {"a;b;", ";", {"a", "b", ""}}, {"abc", ",", {"abc"}},         {"a,b", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},        {"a,,b", ",", {"a", "", "b"}}, {",,", ",", {"", "", ""}},
        {"a\tb", "\t", {"a", "b"}},    {"a::b", "::", {"a", "b"}},    {"a,b", "", {"a,b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> parts(5, "old");
        int n = SplitText(c.text, c.delimiter, parts);
        ASSERT_EQ(n, static_cast<int>(c.parts.size())) << c.text;
        EXPECT_EQ(std::vector<std::string>(parts.begin(), parts.begin() + n), c.parts) << c.text;
        EXPECT_EQ(parts[size_t(n)], "old") << c.text;
        EXPECT_EQ(CountFields(c.text, c.delimiter), n) << c.text;
    }
}

// Empty text has no parts at all, not one empty part, so a caller that ignores the zero would read
// whatever the array held before.
TEST(SplitText, EmptyTextGivesZeroAndLeavesTheArray) {
    std::vector<std::string> parts = {"keep"};
    EXPECT_EQ(SplitText("", ",", parts), 0);
    EXPECT_EQ(parts[0], "keep");
    EXPECT_EQ(CountFields("", ","), 0);
}

// The third part has no slot and raises the error, but "a" and "b" were stored before that. A
// caller that catches the error is left with a partly filled array.
TEST(SplitText, ArraysAreNeverEnlarged) {
    std::vector<std::string> parts(2);
    EXPECT_EQ(ErrorOf([&] { SplitText("a,b,c", ",", parts); }), vb::kSubscriptOutOfRange);
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b"}));
}

// Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. The blank before 2.5 is
// accepted, while an empty part is a type mismatch and 40000 overflows 16 bits (at most 32767).
// Parts ahead of the bad one are already stored when the error is raised, hence the 5 and the 7 in
// slot 0.
TEST(SplitIntegers, ConvertsEachPartWithBankersRounding) {
    std::vector<std::int16_t> numbers(4, 99);
    EXPECT_EQ(SplitIntegers("1, 2.5,3.5", ",", numbers), 3);
    EXPECT_EQ(numbers, (std::vector<std::int16_t>{1, 2, 4, 99}));
    EXPECT_EQ(ErrorOf([&] { SplitIntegers("5,,6", ",", numbers); }), vb::kTypeMismatch);
    EXPECT_EQ(numbers[0], 5);
    EXPECT_EQ(ErrorOf([&] { SplitIntegers("7,40000", ",", numbers); }), vb::kOverflow);
    EXPECT_EQ(numbers[0], 7);
}

// Starts count from 1. In the seven characters of "abcdefg", start 9 lies past the end and gives
// an empty field, and start 6 with length 10 is cut short to "fg".
TEST(SplitFixedWidth, CutsFieldsByStartAndLength) {
    const std::vector<std::int32_t> starts = {1, 4, 9, 6};
    const std::vector<std::int32_t> lengths = {3, 2, 1, 10};
    std::vector<std::string> fields(4);
    SplitFixedWidth("abcdefg", 4, starts, lengths, fields);
    EXPECT_EQ(fields, (std::vector<std::string>{"abc", "de", "", "fg"}));

    // A start of 0 is an error, unlike a start past the end. Field 0 was cut before it, so "bc"
    // stays in the array.
    const std::vector<std::int32_t> badStarts = {2, 0};
    EXPECT_EQ(ErrorOf([&] { SplitFixedWidth("abc", 2, badStarts, lengths, fields); }),
              vb::kInvalidProcedureCall);
    EXPECT_EQ(fields[0], "bc");
}

TEST(SplitSelectedFields, CopiesTheSelectedFieldsInOrder) {
    struct Case {
        std::string record;
        std::vector<std::int16_t> selection; // the last entry is the spare
        std::vector<std::string> out;
    };
    // The selection is met in one forward walk over the record, so numbers have to rise or repeat:
    // {2, 2, 4} stores "b" twice and then "d", while in {2, 1} the 1 is already behind. A "-" left
    // in the output marks a slot that was not written, which differs from the "" stored for the
    // empty second field of "a,,c".
    const std::vector<Case> cases = {
        {"a,b,c,d", {2, 2, 4, 0}, {"b", "b", "d", "-"}},
        {"a,b,c,d", {1, 3, 0}, {"a", "c", "-"}},
        {"a,b,c,d", {4, 0}, {"d", "-"}},
        {"a,b", {3, 0}, {"-", "-"}},           // a field that is never met
        {"a,b,c", {2, 1, 0}, {"b", "-", "-"}}, // a number below a field already passed
        {"", {1, 0}, {"-", "-"}},
        {"a,,c", {2, 3, 0}, {"", "c", "-"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out(c.out.size(), "-");
        SplitSelectedFields(c.record, ",", c.selection, out);
        EXPECT_EQ(out, c.out) << c.record;
    }
}

// Members are destroyed in reverse order, so the recorder first puts back the previous Dialogs and
// reports answers left unused, and then the folder is deleted. A test that expects a message box
// must queue its answer before the call that shows it.
class FileChecks : public ::testing::Test {
protected:
    test_support::TempProgramFolder folder_;
    test_support::RecordingDialogs dialogs_;
};

// With 21 lines read at most, the start row is taken off that: 21 - 1 = 20 and 21 - 2 = 19 for the
// long file. Shorter files give their own line count less the start row, 5 - 1 = 4.
TEST_F(FileChecks, CountDelimitedRowsReadsAtMostTwentyOneLines) {
    const std::string thirty = folder_.Write("thirty.csv", Lines(30));
    const std::string one = folder_.Write("one.csv", Lines(1));
    EXPECT_EQ(CountDelimitedRows(thirty, ",", 1), 20);
    EXPECT_EQ(CountDelimitedRows(thirty, ",", 2), 19);
    EXPECT_EQ(CountDelimitedRows(one, ",", 1), 0);
    EXPECT_EQ(CountDelimitedRows(folder_.Write("five.csv", Lines(5)), ",", 1), 4);
    EXPECT_TRUE(dialogs_.calls.empty());
}

// A file whose first lines are longer than a data file's (none at all) is refused, not read whole, and the
// checks that ask are told why; lines after those the checks look at may be as long as they are. A device
// that never ends is not read at all.
TEST_F(FileChecks, LinesLongerThanTheCheckedLongestAreRefused) {
    const std::string atLimit(kLongestCheckedLine, 'x');
    const std::string over = atLimit + "x";
    const std::string fine = folder_.Write("fine.csv", Lines(5) + atLimit + "\r\n" + Lines(20) + over);
    bool tooLong = false;
    EXPECT_EQ(CountDelimitedRows(fine, ",", 1, &tooLong), 20);
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(CountDelimitedRows(folder_.Write("short.csv", Lines(1)), ",", 1, &tooLong), 0);
    EXPECT_FALSE(tooLong);
    // The long line is the fifth, inside the checked range, and the four good lines before it do
    // not save the count.
    const std::string line5 = folder_.Write("line5.csv", Lines(4) + over + "\n" + Lines(4));
    EXPECT_EQ(CountDelimitedRows(line5, ",", 1, &tooLong), 0);
    EXPECT_TRUE(tooLong);
    // The flag still holds true from the call above and is cleared so that the next expectation
    // proves this call sets it.
    tooLong = false;
    EXPECT_EQ(CountDelimitedRows(folder_.Write("first.csv", over), ",", 1, &tooLong), 0);
    EXPECT_TRUE(tooLong);
    EXPECT_EQ(CountHeadingFields(folder_.Path("first.csv"), ",", 1), 0);
    // Without the long line at the end these 30 lines would count as fixed width, since their
    // length changes just once, between "abc9" and "abc10".
    EXPECT_EQ(CountFixedWidthRows(folder_.Write("fixed.txt", Lines(30, "\n", "abc") + over), 0), 0);
    tooLong = false;
    EXPECT_EQ(CountDelimitedRows("/dev/zero", ",", 1, &tooLong), 0);
    // The flag stands for an overlong line alone, so a device gives zero without it, and callers
    // cannot take a clear flag as proof that the file was usable.
    EXPECT_FALSE(tooLong);
    EXPECT_THROW(CountFixedWidthRows("/dev/zero", 0), vb::VbError);
    EXPECT_TRUE(dialogs_.calls.empty());
}

// The lines grow by one character from the eleventh on ("a,b,9" to "a,b,10"), a single change of
// length that the fixed-width count tolerates.
TEST_F(FileChecks, LinesEndAtLfCrLfOrALoneCr) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        const std::string path = folder_.Write("ends.csv", Lines(30, end));
        EXPECT_EQ(CountDelimitedRows(path, ",", 1), 20);
        EXPECT_EQ(CountFileLines(path), 30);
        EXPECT_EQ(CountFixedWidthRows(path, 0), 30);
        EXPECT_EQ(CountHeadingFields(path, ",", 1), 3);
    }
}

TEST_F(FileChecks, AMissingFileGivesZeroAndOneMessage) {
    const std::string missing = folder_.Path("none.csv");
    dialogs_.Expect();
    EXPECT_EQ(CountDelimitedRows(missing, ",", 1), 0);
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].text, QString::fromStdString(missing + " is not found!"));
    EXPECT_EQ(dialogs_.calls[0].title, "Veltro");
    EXPECT_EQ(dialogs_.calls[0].buttons, MsgBoxButtons::OKOnly);

    // A stored program-folder path is shown as stored.
    dialogs_.Expect();
    EXPECT_EQ(CountHeadingFields("\\Data\\none.csv", ",", 1), 0);
    EXPECT_EQ(dialogs_.calls[1].text, "\\Data\\none.csv is not found!");
}

// A data file named by a connection string (File 1 of a database switched to a file and saved) is named as
// File 1's box shows it, the values of its password keys masked; a file of another kind keeps its name.
TEST_F(FileChecks, ADataFileNamedByAConnectionStringIsNamedWithItsPasswordMasked) {
    dialogs_.Expect();
    EXPECT_EQ(CountDelimitedRows("DSN=vt;PWD=zz9", ",", 1), 0);
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    // The mask does not follow the length of the value: the three characters of zz9 show as eight
    // asterisks.
    EXPECT_EQ(dialogs_.calls[0].text, "DSN=vt;PWD=******** is not found!");

    const std::string pipe = folder_.Path("DSN=vt;PWD=zz9");
    // Nothing writes to this pipe, so a helper that opened it for blocking reading would hang the
    // test here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(StoredPathNotRegularFileMessage(pipe),
              folder_.Path("DSN=vt;PWD=********") + " is a named pipe, not a data file");
    EXPECT_EQ(StoredPathNotRegularFileMessage(pipe, "configuration file"),
              pipe + " is a named pipe, not a configuration file");
}

// Start rows 0 and 1 both take the first line, "a,b". From 2 on, that many lines are skipped, so 2
// reaches "f,g,h,i" with its four fields.
TEST_F(FileChecks, CountHeadingFieldsSkipsStartRowLines) {
    const std::string path = folder_.Write("h.csv", "a,b\r\nc,d,e\r\nf,g,h,i\r\n\r\n");
    EXPECT_EQ(CountHeadingFields(path, ",", 1), 2);
    EXPECT_EQ(CountHeadingFields(path, ",", 0), 2);
    EXPECT_EQ(CountHeadingFields(path, ",", 2), 4); // the third line
    EXPECT_EQ(CountHeadingFields(path, ",", 3), 0); // an empty line
    EXPECT_EQ(CountHeadingFields(path, ",", 9), 0); // past the end
    EXPECT_EQ(CountHeadingFields(path, ";", 1), 1);
    // Past the three skipped lines there is just the empty fourth one, which adds no row.
    EXPECT_EQ(CountDelimitedRows(path, ",", 3), 0);
}

TEST_F(FileChecks, CountFixedWidthRows) {
    // 150 lines less one start row would be 149, but the result stops at 100. The two changes of
    // length, at "abc10" and "abc100", are tolerated.
    EXPECT_EQ(CountFixedWidthRows(folder_.Write("same.txt", Lines(150, "\r\n", "abc")), 1), 100);
    EXPECT_EQ(CountFixedWidthRows(folder_.Write("short.txt", Lines(7, "\n", "abc")), 2), 5);
    EXPECT_EQ(CountFixedWidthRows(folder_.Write("empty_first.txt", "\r\nabc\r\n"), 0), 0);
    // 52 changes of length: not fixed width; 51 still is.
    std::string ragged;
    // Lengths alternate between 1 and 2, so 53 lines make 52 changes.
    for (int i = 0; i < 53; ++i) {
        ragged += std::string(size_t(1 + i % 2), 'x') + "\n";
    }
    EXPECT_EQ(CountFixedWidthRows(folder_.Write("ragged.txt", ragged), 0), 0);
    // The last line is "x" and its line feed, two bytes; without it 52 lines remain.
    ragged.resize(ragged.size() - 2); // drop the last line: 51 changes
    EXPECT_EQ(CountFixedWidthRows(folder_.Write("ragged51.txt", ragged), 0), 52);
    // A line beyond 32,767 characters is measured like any other.
    const std::string longLine(40000, 'x');
    EXPECT_EQ(CountFixedWidthRows(folder_.Write("long.txt", longLine + "\n" + longLine + "\n"), 0), 2);
    // A missing or empty file raises an error here, where CountDelimitedRows shows a message box
    // for a missing one. The fixture would fail the test if a box appeared.
    EXPECT_EQ(ErrorOf([&] { CountFixedWidthRows(folder_.Path("none.txt"), 0); }), vb::kFileNotFound);
    EXPECT_EQ(ErrorOf([&] { CountFixedWidthRows(folder_.Write("zero.txt", ""), 0); }),
              vb::kInputPastEndOfFile);
}

TEST_F(FileChecks, CountFileFieldsAndLines) {
    const std::string path = folder_.Write("f.csv", "h\r\na,b\r\nc,d\r\ne,f,g\r\n");
    EXPECT_EQ(CountFileFields(path, ",", 2, 1), vb::kTrue);
    EXPECT_EQ(CountFileFields(path, ",", 2, 0), vb::kFalse);
    EXPECT_EQ(CountFileFields(path, ",", 1, 0), vb::kFalse);
    EXPECT_EQ(CountFileFields(path, ",", 4, 5), vb::kTrue);
    // The file has four lines, and asking for 6 runs off its end, which raises an error and does
    // not return false.
    EXPECT_EQ(ErrorOf([&] { CountFileFields(path, ",", 6, 0); }), vb::kInputPastEndOfFile);
    EXPECT_EQ(ErrorOf([&] { CountFileFields(folder_.Path("none"), ",", 1, 0); }), vb::kFileNotFound);
    EXPECT_EQ(CountFileLines(path), 4);
    // An empty file is a valid count of zero here, whereas CountFixedWidthRows raises an error for
    // it.
    EXPECT_EQ(CountFileLines(folder_.Write("empty", "")), 0);
    EXPECT_EQ(ErrorOf([&] { CountFileLines(folder_.Path("none")); }), vb::kFileNotFound);
}

TEST(PathHelpers, FolderAndSlashedPaths) {
    // The cut is at the last separator of either kind, so mixed paths work, and the kept part is
    // not rewritten. A bare file name has no folder and gives an empty string.
    const std::pair<const char*, const char*> folders[] = {
        {"C:\\data\\file.txt", "C:\\data"},
        {"file.txt", ""},
        {"/srv/reports/out.txt", "/srv/reports"},
        {"/opt/veltro\\Data\\x.csv", "/opt/veltro\\Data"},
        {"\\Data/x.csv", "\\Data"},
    };
    for (const auto& [path, folder] : folders) {
        EXPECT_EQ(FolderOfPath(path), folder) << path;
    }
    EXPECT_EQ(SlashPath("C:\\"), "C:/");
    EXPECT_EQ(SlashPath("C:\\Program Files\\Data"), "C:/Program Files/Data");
    // The leading pair of backslashes marks a network share and is kept; the ones after it are
    // turned.
    EXPECT_EQ(SlashPath("\\\\server\\share\\x"), "\\\\server/share/x");
    EXPECT_EQ(SlashPath("/opt/veltro"), "/opt/veltro");
}

// A configuration typed on the command line names the same file from any folder once made whole.
TEST(PathHelpers, WholePathMakesATypedPathWholeFromTheCurrentFolder) {
    const std::string here = std::filesystem::current_path().string();
    // Backslashes become slashes in relative paths alone. A leading backslash or a drive letter
    // already counts as whole, so those paths keep theirs.
    const std::pair<const char*, std::string> paths[] = {
        {"link.cfg", here + "/link.cfg"},
        {"./cfgs//link.cfg", here + "/cfgs/link.cfg"},
        {"cfgs\\link.cfg", here + "/cfgs/link.cfg"},
        // ".." is left to the file system: below a linked folder it leads elsewhere than dropping a part.
        {"../cfgs/link.cfg", here + "/../cfgs/link.cfg"},
        // Given whole: kept as typed.
        {"/srv/cfgs/link.cfg", "/srv/cfgs/link.cfg"},
        {"\\Configuration\\link.cfg", "\\Configuration\\link.cfg"},
        {"C:\\cfgs\\link.cfg", "C:\\cfgs\\link.cfg"},
    };
    for (const auto& [typed, whole] : paths) {
        EXPECT_EQ(WholePath(typed), whole) << typed;
    }
}

// The path is rewritten in place, and the result tells what happened: 1 for a program-folder path
// made whole, 0 for a file that exists, 2 for a path that leads to no file. A 1 says nothing about
// existence, since neither file resolved that way here has been created.
TEST(PathHelpers, ResolveFilePath) {
    test_support::TempProgramFolder folder;
    std::string relative = "\\Configuration\\x.cfg";
    EXPECT_EQ(ResolveFilePath(relative), 1);
    EXPECT_EQ(relative, text::ProgramFolder() + "/Configuration/x.cfg");
    // Below the program folder the folders that exist keep their spelling on disk.
    std::filesystem::create_directories(folder.Path("data"));
    std::string data = "\\Data\\link_file1.csv";
    EXPECT_EQ(ResolveFilePath(data), 1);
    EXPECT_EQ(data, text::ProgramFolder() + "/data/link_file1.csv");

    std::string missing = folder.Path("missing.cfg");
    EXPECT_EQ(ResolveFilePath(missing), 2);
    EXPECT_EQ(missing, folder.Path("missing.cfg"));
    std::string present = folder.Write("present.cfg", "x");
    EXPECT_EQ(ResolveFilePath(present), 0);
    std::string drive = "C:\\data\\x.cfg";
    EXPECT_EQ(ResolveFilePath(drive), 2);
    // An existing folder gives the same 2 as a missing file, so 2 must not be read as a free path.
    std::string folderItself = folder.Path("");
    EXPECT_EQ(ResolveFilePath(folderItself), 2);
}

// Blanks around the number and an exponent are accepted, but a comma is no decimal sign. 1e999 is
// well formed yet too large for a double, and so it is refused.
TEST(IsNumber, TakesCLocaleNumbersOnly) {
    EXPECT_EQ(IsNumber("12.5"), vb::kTrue);
    EXPECT_EQ(IsNumber(" -3 "), vb::kTrue);
    EXPECT_EQ(IsNumber("1e3"), vb::kTrue);
    EXPECT_EQ(IsNumber(""), vb::kFalse);
    EXPECT_EQ(IsNumber("abc"), vb::kFalse);
    EXPECT_EQ(IsNumber("12,5"), vb::kFalse);
    EXPECT_EQ(IsNumber("1e999"), vb::kFalse);
}

} // namespace
