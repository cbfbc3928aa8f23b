#include "frontend/core/config_file.h"
#include "frontend/core/match_setting.h"
#include "frontend/import/column_naming.h"
#include "frontend/import/record_layout_file.h"
#include "platform/text/line_reader.h"
#include "tests/frontend/core/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace veltro {
namespace {

using test_support::TempProgramFolder;
using Status = RecordLayoutRead::Status;

std::vector<RecordLayoutItem> Items(std::initializer_list<RecordLayoutItem> items) {
    return items;
}

TEST(RecordLayoutFile, ReadsAndWritesTheSameBytes) {
    TempProgramFolder folder;
    const std::string bytes = "NAME,1,20\r\nDOB,21,8\r\n";
    folder.Write("layout.txt", bytes);
    const RecordLayoutRead read = RecordLayoutFile::Read(folder.Path("layout.txt"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.items, Items({{"NAME", "1", "20"}, {"DOB", "21", "8"}}));
    ASSERT_TRUE(RecordLayoutFile::Write(folder.Path("copy.txt"), read.items));
    EXPECT_EQ(folder.Read("copy.txt"), bytes);
}

// Lines end at LF, CR LF or a lone CR; missing fields stay empty instead of repeating the line before.
TEST(RecordLayoutFile, MissingFieldsStayEmpty) {
    TempProgramFolder folder;
    folder.Write("l.txt", "A,1,5\nNAME,1,\rB\r\n\nC,7,2,Date,x");
    const RecordLayoutRead read = RecordLayoutFile::Read(folder.Path("l.txt"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.items,
              Items({{"A", "1", "5"}, {"NAME", "1", ""}, {"B", "", ""}, {"", "", ""}, {"C", "7", "2"}}));
}

TEST(RecordLayoutFile, FieldLimitAndMissingFile) {
    TempProgramFolder folder;
    folder.Write("six.txt", "A,1,5\r\nB,6,2,x,y,z\r\nC,8,1\r\n");
    const RecordLayoutRead limited = RecordLayoutFile::Read(folder.Path("six.txt"), 5);
    EXPECT_EQ(limited.status, Status::TooManyFields);
    EXPECT_EQ(limited.failedLine, 2);
    EXPECT_EQ(limited.items, Items({{"A", "1", "5"}}));
    EXPECT_EQ(RecordLayoutFile::Read(folder.Path("six.txt"), 601).items.size(), 3u);
    EXPECT_EQ(RecordLayoutFile::Read(folder.Path("none.txt")).status, Status::NotFound);
}

// A data file chosen as a layout (sparse here, its first line a layout's), a link to a file that never ends,
// or a layout line followed by a line more than the most a file read whole holds (line ends alone, each an
// empty item): the read stops just past the bound and gives no item, so no row of it reaches the grid.
TEST(RecordLayoutFile, AFileFarTooLargeGivesNoItems) {
    TempProgramFolder folder;
    const std::string large = folder.Write("large.txt", "A,1,5\r\n");
    std::filesystem::resize_file(large, text::kLargestTextFile + 1);
    const std::string endless = folder.Path("endless.txt");
    std::filesystem::create_symlink("/proc/self/pagemap", endless);
    const std::string lineEnds =
        folder.Write("line_ends.txt", "A,1,5\r\n" + std::string(text::kMostTextFileLines, '\n'));
    for (const std::string& path : {large, endless, lineEnds}) {
        const RecordLayoutRead read = RecordLayoutFile::Read(path);
        EXPECT_EQ(read.status, Status::ReadFailed) << path;
        EXPECT_EQ(read.items, Items({})) << path;
    }
}

// A stored path may name the program folder with a leading "\".
TEST(RecordLayoutFile, StoredPathsReachTheProgramFolder) {
    TempProgramFolder folder;
    folder.Write("naaccr10default.txt", "X,1,1\r\n");
    EXPECT_EQ(RecordLayoutFile::Read("\\NAACCR10DEFAULT.txt").items, Items({{"X", "1", "1"}}));
    ASSERT_TRUE(RecordLayoutFile::Write("\\mine.txt", Items({{"Y", "2", "3"}})));
    EXPECT_EQ(folder.Read("mine.txt"), "Y,2,3\r\n");
}

TEST(RecordLayoutFile, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    TempProgramFolder folder;
    std::string reason;
    // A folder in place of the file, and a folder that is not there.
    std::filesystem::create_directories(folder.Path("sub"));
    EXPECT_FALSE(RecordLayoutFile::Write(folder.Path("sub"), Items({{"A", "1", "1"}}), &reason));
    EXPECT_FALSE(reason.empty());
    reason.clear();
    EXPECT_FALSE(RecordLayoutFile::Write(folder.Path("gone/l.txt"), Items({{"A", "1", "1"}}), &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path("gone")));
    // A named pipe is never replaced by the layout, and the reason says what it is.
    ASSERT_EQ(::mkfifo(folder.Path("pipe.txt").c_str(), 0600), 0);
    EXPECT_FALSE(RecordLayoutFile::Write(folder.Path("pipe.txt"), Items({{"A", "1", "1"}}), &reason));
    EXPECT_EQ(reason, "it is a named pipe, not a regular file");
    EXPECT_TRUE(std::filesystem::is_fifo(folder.Path("pipe.txt")));
    if (::geteuid() != 0) {
        folder.Write("old.txt", "OLD,1,1\r\n");
        std::filesystem::permissions(folder.Path(""), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        EXPECT_FALSE(RecordLayoutFile::Write(folder.Path("old.txt"), Items({{"A", "1", "1"}}), &reason));
        std::filesystem::permissions(folder.Path(""), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        EXPECT_EQ(folder.Read("old.txt"), "OLD,1,1\r\n");
    }
}

// Versions 9 to 11 are protected by file identity; version 12 and other names are not.
TEST(RecordLayoutFile, ProtectedDefaults) {
    TempProgramFolder folder;
    folder.Write("naaccr9default.txt", "X,1,1\r\n");
    std::filesystem::create_directories(folder.Path("sub"));
    const std::filesystem::path link = folder.Path("sub/link.txt");
    std::filesystem::create_symlink(folder.Path("naaccr9default.txt"), link);
    struct Case {
        std::string path;
        bool isProtected;
    } cases[] = {
        {DefaultLayoutPath(9), true},                      // installed in another letter case
        {DefaultLayoutPath(10), true},                     // absent: by its name
        {folder.Path("") + "\\NAACCR11DEFAULT.txt", true}, // the "\" spelling
        {folder.Path("sub/../naaccr11default.TXT"), true}, // another spelling of the place
        {link.string(), true},                             // the same file
        {"\\NAACCR10DEFAULT.txt", true},                   // stored path
        {DefaultLayoutPath(12), false},
        {folder.Path("sub/NAACCR9DEFAULT.txt"), false},
        {folder.Path("mine.txt"), false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsProtectedLayoutPath(c.path), c.isProtected) << c.path;
    EXPECT_TRUE(IsDefaultLayoutPath(DefaultLayoutPath(12)));
    EXPECT_FALSE(IsDefaultLayoutPath(folder.Path("mine.txt")));
    EXPECT_EQ(MissingDefaultLayoutMessage("NAACCR11DEFAULT.txt"),
              "NAACCR11DEFAULT.txt is not in " + text::ProgramFolder() +
                  ". It comes from the NAACCR data standard; a registry puts it there.");
}

TEST(ColumnNaming, OnlyNamedHeadersDescribeTheFile) {
    struct Case {
        const char* header;
        bool named;
    } cases[] = {
        {"id", true},        {" id ", true},     {"column 2", true}, // letter case counts
        {"Column 2", false}, {"Columns", false}, {"ColumnX", false}, {"[NOT SELECTED]", false},
        {"   ", false},      {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNamedColumn(c.header), c.named) << c.header;
    // A name in Latin-1 is taken as the header holds it.
    const ColumnDescription d = DescribeColumns({" id", "Column 2", "\"name\"", "\"\"", "PR\xC9NOM"});
    EXPECT_EQ(d.dataItems, "id,name,PR\xC9NOM");
    EXPECT_EQ(d.fldSeqNums, "1,3,5");
    EXPECT_EQ(d.named, 3);
    EXPECT_EQ(d.refused, -1);
}

// A name is the header without blanks around it and one pair of enclosing double quotes; a value is quoted
// when double quotes enclose it.
TEST(ColumnNaming, NamesAndValuesAsOtherProgramsQuoteThem) {
    const std::pair<std::string, std::string> names[] = {
        {"\"ID\"", "ID"},
        {" LASTNAME ", "LASTNAME"},
        {" \" LAST NAME \" ", "LAST NAME"},
        {"\"\"ID\"\"", "\"ID\""},
        {"\"\"", ""},
        {"\"", "\""},
        {"O\"NEIL", "O\"NEIL"},
        // The header's own bytes, Latin-1 or UTF-8; a blank is any the text shows as one.
        {" \"PR\xC9NOM\" ", "PR\xC9NOM"},
        {"\xA0PR\xC9NOM\t", "PR\xC9NOM"},
        {"\xC2\xA0PR\xC3\x89NOM ", "PR\xC3\x89NOM"},
    };
    for (const auto& [header, name] : names)
        EXPECT_EQ(ColumnName(header), name) << header;
    const std::pair<QString, bool> values[] = {
        {QStringLiteral("\"SMITH\""), true}, {QStringLiteral(" \"SMITH\" "), true},
        {QStringLiteral("\"\""), true},      {QStringLiteral("\""), false},
        {QStringLiteral("SMITH"), false},    {QStringLiteral("\"SMITH"), false},
    };
    for (const auto& [value, quoted] : values)
        EXPECT_EQ(IsQuotedValue(value), quoted) << value.toStdString();
}

// Every description of a header row that the import takes, the configuration writer stores and reads back
// as it was, for File 1 and for File 2: header rows put together at random (a fixed seed) from the pieces
// that have bitten, line breaks, NUL, quotes, blanks, commas and long names among them. A header row the
// import refuses names a column.
TEST(ColumnNaming, EveryDescriptionTheImportTakesIsSavedAndReadBackEqual) {
    TempProgramFolder folder;
    const QString pieces[] = {
        QStringLiteral("ID"),
        QStringLiteral("LAST"),
        QStringLiteral("n\u00e9"),
        QStringLiteral(" "),
        QStringLiteral("\t"),
        QStringLiteral("\r"),
        QStringLiteral("\n"),
        QString(QChar(0)),
        QStringLiteral("\v"),
        QStringLiteral("\""),
        QStringLiteral("'"),
        QStringLiteral(","),
        QStringLiteral("="),
        QStringLiteral("["),
        QStringLiteral(";"),
        QStringLiteral("Column"),
        QString(15000, QLatin1Char('x')),
    };
    std::mt19937 random(544);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int taken = 0;
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> headers;
        std::string trace;
        for (int h = 1 + below(4); h > 0; --h) {
            QString header;
            for (int p = below(4); p >= 0; --p)
                header += pieces[below(static_cast<int>(std::size(pieces)))];
            headers.push_back(header.toStdString());
            trace += (trace.empty() ? "" : "|") + headers.back();
        }
        const bool file1 = round % 2 == 0;
        SCOPED_TRACE(trace.substr(0, 200));
        const ColumnDescription d = DescribeColumns(headers, file1 ? "Fields" : "Client Fields");
        if (d.refused >= 0) {
            ++refused;
            EXPECT_NE(d.refusal, ColumnDescription::Refusal::None);
            EXPECT_TRUE(IsNamedColumn(ColumnName(headers[d.refused])));
            continue;
        }
        if (d.named == 0)
            continue;
        ++taken;
        MatchSetting s;
        s.deduplicating(file1 ? vb::kTrue : vb::kFalse);
        if (file1)
            s.dataItems(d.dataItems);
        else
            s.dataItems0(d.dataItems);
        const std::string path = folder.Path("names.cfg");
        RefusedValue why;
        ASSERT_TRUE(WriteConfigFile(path, s, &why)) << why.key;
        MatchSetting back;
        ASSERT_FALSE(ReadConfigFile(path, back).failed());
        const std::string items = file1 ? back.dataItems() : back.dataItems0();
        EXPECT_EQ(items, d.dataItems);
        EXPECT_EQ(std::count(items.begin(), items.end(), ',') + 1, d.named);
    }
    // Both ways were taken.
    EXPECT_GT(taken, 20);
    EXPECT_GT(refused, 20);
}

} // namespace
} // namespace veltro
