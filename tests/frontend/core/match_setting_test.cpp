/*
 * Exercises MatchSetting as a store of values: what goes in through a setter or property overload
 * must come back through its getter, and a write that fails must leave the old value standing.
 * Failures are observed through ErrorOf, which runs a lambda and hands back the vb error code it
 * raised, so a test can compare the code and then read the object again. The last test works on
 * the shared gMatchSetting and leaves a fresh object in it; the others build their own objects.
 */
#include "frontend/core/match_setting.h"

#include "support/error_of.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using veltro::MatchSetting;
using veltro::test_support::ErrorOf;
namespace vb = veltro::vb;

// The array getters are read at 0 and at 50, the two ends of the index range, so a start value
// missing at either edge would show.
TEST(MatchSetting, AFreshObjectHoldsZeroFalseAndEmptyText) {
    MatchSetting s;
    EXPECT_EQ(s.datatype(), 0);
    EXPECT_EQ(s.deduplicating(), 0);
    EXPECT_EQ(s.reportName(), "");
    EXPECT_EQ(s.getHighcutoff(), 0.0);
    EXPECT_EQ(s.getLinkAgreeWt(50), 0.0);
    EXPECT_EQ(s.getUnlinkAgreeWt(0), 0.0);
    EXPECT_EQ(s.getGlboption1(), 0);
    EXPECT_EQ(s.getClientRecordLayoutFldName(50), "");
    EXPECT_EQ(s.storedNAACCRVer(), "");
    EXPECT_EQ(s.TabardUser(), 0);
}

// The setters take a wider integer than they keep and check the range themselves: 70000 raises an
// overflow, where a plain narrowing to 16 bits would have stored 4464 (70000 - 65536).
TEST(MatchSetting, DelimitersStoreSixteenBits) {
    MatchSetting s;
    s.delimiter(44);
    EXPECT_EQ(s.delimiter(), 44);
    EXPECT_EQ(ErrorOf([&] { s.delimiter(70000); }), vb::kOverflow);
    // The 44 is still there, so the range has to be checked before the member is written.
    EXPECT_EQ(s.delimiter(), 44);
    s.Delimiter0(9);
    // One below the smallest 16-bit value. With -32768 accepted just after, this fixes the lower
    // bound exactly.
    EXPECT_EQ(ErrorOf([&] { s.Delimiter0(-32769); }), vb::kOverflow);
    EXPECT_EQ(s.Delimiter0(), 9);
    s.Delimiter0(-32768);
    EXPECT_EQ(s.Delimiter0(), -32768);
    s.setFldCmpNo(3, 7);
    // Index 3 is valid and 32768 is one above the largest 16-bit value, so the error comes from
    // the value and not from the index.
    EXPECT_EQ(ErrorOf([&] { s.setFldCmpNo(3, 32768); }), vb::kOverflow);
    EXPECT_EQ(s.getFldCmpNo(3), 7);
}

TEST(MatchSetting, NAACCRVerKeepsOneCharacter) {
    MatchSetting s;
    s.NAACCRVer("10");
    EXPECT_EQ(s.storedNAACCRVer(), "1");
    s.NAACCRVer("");
    EXPECT_EQ(s.storedNAACCRVer(), " ");
    s.NAACCRVer("\xc3\xa9x"); // one character of two bytes
    // The cut counts characters: keeping one byte would leave a lone \xc3, which is not valid
    // UTF-8.
    EXPECT_EQ(s.storedNAACCRVer(), "\xc3\xa9");
}

TEST(MatchSetting, IndexesOutsideZeroToFiftyFailAndChangeNothing) {
    MatchSetting s;
    // std::function gives the lambdas a common type for the table. They capture s by reference, so
    // all the rejected calls act on the object that is examined afterwards.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"getLinkAgreeWt(51)", [&] { s.getLinkAgreeWt(51); }},
        {"setLinkAgreeWt(-1)", [&] { s.setLinkAgreeWt(-1, 1.0); }},
        {"setunLinkAgreeWt(51)", [&] { s.setunLinkAgreeWt(51, 1.0); }},
        {"getUnlinkAgreeWt(-1)", [&] { s.getUnlinkAgreeWt(-1); }},
        {"setFldCmpNo(51)", [&] { s.setFldCmpNo(51, 1); }},
        {"getFldCmpNo(-1)", [&] { s.getFldCmpNo(-1); }},
        {"setlinkGroup(51)", [&] { s.setlinkGroup(51, "x"); }},
        {"getLinkGroup(51)", [&] { s.getLinkGroup(51); }},
        {"setFldPos(51)", [&] { s.setFldPos(51, 1); }},
        {"getFldLen(-1)", [&] { s.getFldLen(-1); }},
        {"FldSeqNum(51)", [&] { s.FldSeqNum(51, 1); }},
        {"fldName(-1)", [&] { s.fldName(-1, "x"); }},
        {"getClientRecordLayoutFldStart(51)", [&] { s.getClientRecordLayoutFldStart(51); }},
        {"getNAACCRRecordLayoutFldType(-1)", [&] { s.getNAACCRRecordLayoutFldType(-1); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(ErrorOf(call), vb::kSubscriptOutOfRange) << name;
    }
    s.setLinkAgreeWt(50, 0.9);
    EXPECT_EQ(s.getLinkAgreeWt(50), 0.9);
    // Had the rejected write to index -1 been moved to the nearest valid index, 1.0 would stand
    // here.
    EXPECT_EQ(s.getLinkAgreeWt(0), 0.0);
}

// The second argument is the last index to copy, not a count: 9 copies ten elements.
TEST(MatchSetting, CopyMethodsCopyZeroToNAndKeepWhatWasCopiedBeforeAFailure) {
    const std::vector<std::int16_t> starts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; // indexes 0..9
    MatchSetting s;
    s.SetClientRecordLayoutFldStart(starts, 9);
    EXPECT_EQ(s.getClientRecordLayoutFldStart(9), 10);

    MatchSetting t;
    // The source ends at index 9, so reading index 10 fails. Elements are copied one by one
    // without a check up front or a rollback, which is why 0 to 9 are already in place.
    EXPECT_EQ(ErrorOf([&] { t.SetClientRecordLayoutFldStart(starts, 10); }), vb::kSubscriptOutOfRange);
    for (int i = 0; i <= 9; ++i) {
        EXPECT_EQ(t.getClientRecordLayoutFldStart(i), i + 1);
    }
    EXPECT_EQ(t.getClientRecordLayoutFldStart(10), 0);

    // n beyond 50 copies 0..50 and then fails on the destination.
    const std::vector<std::string> names(60, "n");
    EXPECT_EQ(ErrorOf([&] { t.SetNAACCRRecordLayoutFldName(names, 55); }), vb::kSubscriptOutOfRange);
    EXPECT_EQ(t.getNAACCRRecordLayoutFldName(50), "n");
    // The two layouts never share storage.
    EXPECT_EQ(t.getClientRecordLayoutFldName(0), "");
    // Only names were copied, so the start columns of the same layout are still at zero.
    EXPECT_EQ(t.getNAACCRRecordLayoutFldStart(0), 0);

    const std::vector<std::int16_t> numbers = {4, 5};
    t.setFldNo(numbers, 1);
    EXPECT_EQ(t.storedFldNo(1), 5);
    const std::vector<std::string> missing = {"9", "99;999"};
    t.setMissingValue(missing, 1);
    EXPECT_EQ(t.storedMissingValue(1), "99;999");
}

TEST(MatchSetting, LayoutsRoundTripAndSetFldNamesStoresNothing) {
    MatchSetting s;
    const std::vector<std::string> names = {"AGE", "SEX"};
    const std::vector<std::string> types = {"N", "C"};
    const std::vector<std::int16_t> lengths = {3, 1};
    s.SetNAACCRRecordLayoutFldName(names, 1);
    s.SetNAACCRRecordLayoutFldType(types, 1);
    s.SetNAACCRRecordLayoutFldLength(lengths, 1);
    // The number of fields has a call of its own: the 1 passed above is a last index, the 2 here
    // is a count.
    s.setNumFldsNAACCRRecordLayout(2);
    EXPECT_EQ(s.getNAACCRRecordLayoutFldName(1), "SEX");
    EXPECT_EQ(s.getNAACCRRecordLayoutFldType(0), "N");
    EXPECT_EQ(s.getNAACCRRecordLayoutFldLength(0), 3);
    EXPECT_EQ(s.getNumFldsNAACCRRecordLayout(), 2);
    EXPECT_EQ(s.getNumFldsClientRecordLayout(), 0);
    EXPECT_EQ(s.getClientRecordLayoutFldName(1), "");

    MatchSetting fresh;
    // An index of 40 lies far beyond the two names, yet the call must return normally: a copy like
    // the ones above would fail at index 2.
    fresh.setFldNames(names, 40);
    for (int i = 0; i <= MatchSetting::kLast; ++i) {
        EXPECT_EQ(fresh.fldName(i), "");
        EXPECT_EQ(fresh.getClientRecordLayoutFldName(i), "");
        EXPECT_EQ(fresh.getNAACCRRecordLayoutFldName(i), "");
    }
}

// The setters and getters paired here have differing names, such as setDBname with DataSource and
// setNoflds with storedNumFlds, so the test shows that both reach the same value.
TEST(MatchSetting, MethodsStoreThroughTheirProperties) {
    MatchSetting s;
    s.setDBname("dsn");
    s.setTblName("Patients");
    s.setNoflds(12);
    s.setLowcutoff(-3.5);
    s.setHighcutoff(10.25);
    s.SetGlboption1(3);
    s.SetGlboption2(4);
    EXPECT_EQ(s.DataSource(), "dsn");
    EXPECT_EQ(s.tblName(), "Patients");
    EXPECT_EQ(s.storedNumFlds(), 12);
    EXPECT_EQ(s.getLowcutoff(), -3.5);
    EXPECT_EQ(s.getHighcutoff(), 10.25);
    EXPECT_EQ(s.getGlboption1(), 3);
    EXPECT_EQ(s.getGlboption2(), 4);
    s.setlinkGroup(2, "g");
    EXPECT_EQ(s.getLinkGroup(2), "g");
}

TEST(MatchSetting, TheGlobalIsAFreshObjectThatCanBeReplaced) {
    ASSERT_NE(veltro::gMatchSetting, nullptr);
    // This second reference keeps the first object alive once the global points elsewhere; its
    // value is read after the replacement.
    auto old = veltro::gMatchSetting;
    old->TabardUser(1);
    veltro::gMatchSetting = std::make_shared<MatchSetting>();
    veltro::gMatchSetting->TabardUser(old->TabardUser());
    EXPECT_EQ(veltro::gMatchSetting->TabardUser(), 1);
    // Without this, a TabardUser of 1 would remain for later tests in the same process.
    veltro::gMatchSetting = std::make_shared<MatchSetting>();
}

} // namespace
