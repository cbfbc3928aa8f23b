// The field lists of the data files and the hand-over that resolves each review entry to its place.
#include "frontend/review/field_list.h"
#include "frontend/review/review_handover.h"
#include "platform/text/line_reader.h"
#include "review_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veltro::review_test {
namespace {

// A synthetic NAACCR 9 list: item, display name, field name, (unused), length, start.
const char* const kNaaccr9 = "patid,Patient ID,PATIENTID,x,8,1\r\n"
                             "last,Last Name,LASTNAME,x,20,9\r\n"
                             "city,City Name,CITY,x,10,29\r\n"
                             "zip,Zip,ZIP,x,5,39\r\n";

// Checks that names picked from a file description become the right start positions and lengths in
// an expansion request. A test picks the kind of description in the settings, writes a small list
// into a temporary program folder where one is needed, reads it through FieldList and hands entry
// names to a request builder. Settings and request are shared by the steps of one test: the
// settings are changed before the FieldList that depends on them is built, and a later hand-over
// starts from the request an earlier one left.
class FieldLists : public ::testing::Test {
protected:
    // The setters ending in 0 describe File 2. The two files differ in kind, item names, delimiter
    // and start row, so a mix-up between them shows. The delimiters are character codes: 44 is a
    // comma and 59 a semicolon.
    FieldLists() {
        s_.datatype(0);
        s_.IDDataItems("patid");
        s_.MatchDataItems("last");
        s_.dataType0(3);
        s_.dataItems0("id,nm,town");
        s_.fldSeqNums0("1,2,3");
        s_.IDDataItems0("id");
        s_.MatchDataItems0("nm");
        s_.delimiter(44);
        s_.Delimiter0(59);
        s_.startrow(1);
        s_.startrow0(2);
    }
    // Only the review list varies between calls. The ticked names stay fixed and need not cover
    // it: "Patient ID_File1" is accepted though it is not among them. The outcome is left in
    // request_.
    HandOverResult Build(const std::vector<std::string>& list, FieldList& f1, FieldList& f2) {
        ReviewFieldChoice choice;
        choice.reviewList = list;
        choice.checkNames1 = {"CITY", "ZIP"};
        choice.checkNames2 = {"town"};
        choice.dataFile1 = "/d/f1.txt";
        choice.dataFile2 = "/d/f2.txt";
        return BuildLinkRequest(choice, f1, f2, s_, request_);
    }

    TempProgramFolder folder_;
    MatchSetting s_;
    ExpansionRequest request_;
};

// An entry ends in _File1 or _File2 when one file supplies it, or joins a File 1 name and a File 2
// name with a semicolon when both do.
TEST_F(FieldLists, Naaccr9EntriesResolveByFieldOrDisplayName) {
    folder_.Write("naaccr9default.txt", kNaaccr9);
    FieldList f1(FieldListOptions::LinkageFile1(), s_);
    FieldList f2(FieldListOptions::LinkageFile2(), s_);
    ASSERT_TRUE(f1.read());
    ASSERT_TRUE(f2.read());
    // patid and last are missing because they are already the ID and matching items. Pick names
    // are display names, while the check rows below carry field names.
    EXPECT_EQ(f1.pickNames(), (std::vector<std::string>{"City Name", "Zip"}));
    ASSERT_EQ(f1.checkRows().size(), 2u);
    EXPECT_EQ(f1.checkRows()[0].name, "CITY");
    EXPECT_EQ(f1.checkRows()[0].start, "29");
    EXPECT_EQ(f1.checkRows()[0].length, "10");
    EXPECT_EQ(f1.layoutLines(), 4);
    EXPECT_EQ(f2.pickNames(), (std::vector<std::string>{"town"}));

    // City is asked for by display name and by field name; both must reach start 29, length 10.
    const HandOverResult r =
        Build({"Patient ID_File1", "id_File2", "Last Name;nm", "City Name_File1", "CITY_File1", "town_File2"},
              f1, f2);
    ASSERT_TRUE(r.ok) << r.message;
    // Five columns are there without any entry, and each of the six entries adds one: 5 + 6 = 11.
    EXPECT_EQ(r.numCols, 11);
    // Positions are packed: File 1 has four for six entries, as entries it does not supply leave
    // no gap. The flags below tell which entries the positions belong to, and "Last Name;nm" is
    // flagged for both files.
    EXPECT_EQ(request_.entryPos1, (std::vector<std::int16_t>{1, 9, 29, 29}));
    EXPECT_EQ(request_.entryLen1, (std::vector<std::int16_t>{8, 20, 10, 10}));
    EXPECT_EQ(request_.entryPos2, (std::vector<std::int16_t>{1, 2, 3}));
    EXPECT_EQ(request_.entryForFile1, (std::vector<bool>{true, false, true, true, true, false}));
    EXPECT_EQ(request_.entryForFile2, (std::vector<bool>{false, true, true, false, false, true}));
    EXPECT_EQ(request_.layoutMode, 2);
    EXPECT_EQ(request_.delim1, ",");
    EXPECT_EQ(request_.delim2, ";");
    EXPECT_EQ(request_.startrow2, 2);
    EXPECT_EQ(request_.dataFile2, "/d/f2.txt");

    // One unknown name refuses the whole list, even after an entry that resolved. The message
    // gives the name without its file suffix.
    EXPECT_EQ(Build({"CITY_File1", "Nowhere_File1"}, f1, f2).message,
              "The field Nowhere is not found in the description of File 1.");
    EXPECT_EQ(Build({"Zip;gone"}, f1, f2).message,
              "The field gone is not found in the description of File 2.");
    EXPECT_EQ(request_.entryNames.size(), 6u); // a refused hand-over changes nothing

    // An empty list is accepted, not refused, and it does replace the earlier request.
    const HandOverResult empty = Build({}, f1, f2);
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.numCols, 5);
    EXPECT_TRUE(request_.entryPos1.empty());
}

// A missing list fails only its own file: File 2 is still read and offers its field, and the
// hand-over stops at the first entry that needs File 1.
TEST_F(FieldLists, AbsentNaaccrListIsNamedAndItsEntriesRefused) {
    FieldList f1(FieldListOptions::LinkageFile1(), s_);
    FieldList f2(FieldListOptions::LinkageFile2(), s_);
    EXPECT_FALSE(f1.read());
    EXPECT_EQ(f1.message(), "naaccr9default.txt is not in " + text::ProgramFolder() +
                                ". It comes from the NAACCR data standard; a registry puts it there.");
    EXPECT_TRUE(f1.pickNames().empty());
    ASSERT_TRUE(f2.read());
    EXPECT_EQ(f2.pickNames().size(), 1u);
    EXPECT_EQ(Build({"id_File2", "Patient ID_File1"}, f1, f2).message,
              "The field Patient ID is not found in the description of File 1.");
}

TEST_F(FieldLists, Naaccr10FileIsPlacedFromItsItemList) {
    s_.datatype(1);
    // The start comes before the length here, the reverse of the NAACCR 9 list, so "30,City,10,20"
    // means start 10, length 20.
    folder_.Write("naaccr10_1.txt", "10,Record Type,1,1\n20,Patient ID,2,8\n30,City,10,20\n");
    FieldList f1(FieldListOptions::LinkageFile1(), s_);
    FieldList f2(FieldListOptions::LinkageFile2(), s_);
    ASSERT_TRUE(f1.read());
    ASSERT_TRUE(f2.read());
    ASSERT_EQ(f1.itemRows().size(), 3u);
    EXPECT_EQ(f1.itemRows()[2].name, "City");
    EXPECT_EQ(f1.layoutLines(), 3);
    // Positions follow the order of the review list, not of the file: City at 10 comes before
    // Patient ID at 2.
    ASSERT_TRUE(Build({"City;town", "Patient ID_File1"}, f1, f2).ok);
    EXPECT_EQ(request_.entryPos1, (std::vector<std::int16_t>{10, 2}));
    EXPECT_EQ(request_.entryLen1, (std::vector<std::int16_t>{20, 8}));
}

TEST_F(FieldLists, LayoutFileOffersOnlyAdditionalFieldsComparedExactly) {
    s_.datatype(2);
    // "Last" differs from the matching item last by case, and "patid " from the ID item by a
    // trailing space. Both therefore count as additional fields, while the exact names are left
    // out.
    s_.recLayout(folder_.Write("layout.txt", "patid,1,8\r\nLast,9,20\r\nlast,29,20\r\npatid ,49,3\r\n"));
    FieldList f1(FieldListOptions::LinkageFile1(), s_);
    ASSERT_TRUE(f1.read());
    EXPECT_EQ(f1.pickNames(), (std::vector<std::string>{"Last", "patid "}));
    ASSERT_EQ(f1.checkRows().size(), 2u);
    EXPECT_EQ(f1.checkRows()[1].start, "49");

    s_.recLayout("");
    FieldList none(FieldListOptions::LinkageFile1(), s_);
    EXPECT_TRUE(none.read());
    EXPECT_TRUE(none.checkRows().empty());
}

TEST_F(FieldLists, FindIndexTrimsOnlyInTheLinkageDialog) {
    s_.datatype(3);
    s_.dataItems("id,name");
    s_.fldSeqNums("1,2");
    FieldList linkage(FieldListOptions::LinkageFile1(), s_);
    FieldList dedup(FieldListOptions::Deduplication(), s_);
    // findindex searches the names that buildPositions gathers, so that call comes first; read is
    // not needed. The index counts from 0, and -1 means not found. Case matters even where spaces
    // are trimmed.
    linkage.buildPositions();
    dedup.buildPositions();
    EXPECT_EQ(linkage.findindex(" name "), 1);
    EXPECT_EQ(dedup.findindex(" name "), -1);
    EXPECT_EQ(dedup.findindex("name"), 1);
    EXPECT_EQ(linkage.findindex("NAME"), -1);
}

TEST_F(FieldLists, FindNameLetsTheLastLineWin) {
    const std::string list = folder_.Write("list.txt", "a,First\nb,Bee\na,Second\n");
    std::vector<std::string> names;
    // The result runs parallel to the keys asked for, not to the file. The unknown key c keeps its
    // place with an empty name.
    FieldList::findname(list, {"a", "c", "b"}, names);
    EXPECT_EQ(names, (std::vector<std::string>{"Second", "", "Bee"}));
    // An entry is compared whole, so x does not match x_File1.
    EXPECT_TRUE(FieldList::isonlist({"x_File1", "y"}, "y"));
    EXPECT_FALSE(FieldList::isonlist({"x_File1"}, "x"));
}

// A list or layout past the bounds of a file read whole (its first lines real ones, then a line more than the
// most such a file holds, or more bytes than the largest) offers nothing: no pick names, no places, no names.
TEST_F(FieldLists, AListPastItsBoundsOffersNothing) {
    const std::string layout = "patid,1,8\r\nCity,9,20\r\n";
    for (const bool manyLines : {true, false}) {
        SCOPED_TRACE(manyLines ? "past the most lines" : "past the largest file");
        // Writes a list that starts with good lines and then breaks one bound. Each added carriage
        // return ends a line, so the real lines push the count over the limit; in the other pass
        // the file is stretched to one byte too many.
        const auto write = [&](const std::string& name, const std::string& lines) {
            const std::string path =
                folder_.Write(name, lines + (manyLines ? std::string(text::kMostTextFileLines, '\r') : ""));
            if (!manyLines) {
                std::filesystem::resize_file(path, text::kLargestTextFile + 1);
            }
            return path;
        };
        write("naaccr9default.txt", kNaaccr9);
        s_.datatype(0);
        FieldList naaccr(FieldListOptions::LinkageFile1(), s_);
        EXPECT_FALSE(naaccr.read());
        EXPECT_TRUE(naaccr.pickNames().empty());
        EXPECT_EQ(naaccr.layoutLines(), 0);

        s_.datatype(2);
        s_.recLayout(write("layout.txt", layout));
        FieldList fromLayout(FieldListOptions::LinkageFile1(), s_);
        EXPECT_FALSE(fromLayout.read());
        EXPECT_TRUE(fromLayout.checkRows().empty());
        // Building positions must not bring in the good first lines that read refused.
        fromLayout.buildPositions();
        EXPECT_TRUE(fromLayout.fieldNames.empty());

        // The output starts with a value because a refused list must leave it untouched, not clear
        // it.
        std::vector<std::string> names{"kept"};
        FieldList::findname(write("list.txt", "a,First\r\n"), {"a"}, names);
        EXPECT_EQ(names, std::vector<std::string>{"kept"});
    }
}

TEST_F(FieldLists, DeduplicationOfOnlyIdAndMatchingItemsOffersNoRows) {
    s_.datatype(3);
    s_.dataItems("patid,last");
    s_.fldSeqNums("1,2");
    FieldList f(FieldListOptions::Deduplication(), s_);
    ASSERT_TRUE(f.read());
    EXPECT_TRUE(f.checkRows().empty());
    // Entries resolve against all fields of the file, not just the rows offered, so ID and
    // matching items can still be handed over. Two entries give 5 + 2 = 7 columns.
    const HandOverResult r = BuildDupRequest({"patid", "last"}, "/d/p.csv", f, s_, request_);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.numCols, 7);
}

TEST_F(FieldLists, DeduplicationHandOverSuppliesEveryEntryFromTheOneFile) {
    s_.datatype(3);
    s_.dataItems("ID,LAST,CITY");
    s_.IDDataItems("ID");
    s_.fldSeqNums("1,2,3");
    s_.startrow(2);
    FieldList f(FieldListOptions::Deduplication(), s_);
    ASSERT_TRUE(f.read());
    EXPECT_EQ(f.checkRows().size(), 2u); // ID is an ID item
    const HandOverResult r = BuildDupRequest({"CITY", "LAST"}, "/d/p.csv", f, s_, request_);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.numCols, 7);
    // CITY is third and LAST second in the file. One file plays both parts, so the File 2
    // positions, flags and path repeat those of File 1.
    EXPECT_EQ(request_.entryPos1, (std::vector<std::int16_t>{3, 2}));
    EXPECT_EQ(request_.entryPos2, request_.entryPos1);
    EXPECT_EQ(request_.entryForFile2, (std::vector<bool>{true, true}));
    EXPECT_EQ(request_.layoutMode, 0);
    EXPECT_EQ(request_.dataFile2, "/d/p.csv");
    EXPECT_EQ(request_.startrow2, 2);
    // Names are not trimmed for a deduplication; the leading space is kept in the message, which
    // is why two spaces stand before CITY.
    EXPECT_EQ(BuildDupRequest({" CITY"}, "/d/p.csv", f, s_, request_).message,
              "The field  CITY is not found in the description of File 1.");
}

} // namespace
} // namespace veltro::review_test
