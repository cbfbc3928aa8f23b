// Scenario 1: a registrar links the two delimited sample files through the windows, reviews the pairs, saves
// the view, and in a second session reopens it from the recent list and exports the matches and the
// non-matches. Every file left is compared whole.
#include "tests/e2e/support/scenario.h"

#include <gtest/gtest.h>

namespace veltro::e2e {
namespace {

TEST(Scenario1, DelimitedLinkageReviewedSavedReopenedAndExported) {
    Scenario s("scenario1");
    const RunOutcome first = s.RunScriptFile("scenario1_link");
    ASSERT_EQ(first.status, 0) << first.standardError.toStdString() << first.log.toStdString();
    ASSERT_TRUE(first.done()) << first.log.toStdString();

    // The program closed; the second session starts in the same program folder.
    const RunOutcome second = s.RunScriptFile("scenario1_reopen");
    ASSERT_EQ(second.status, 0) << second.standardError.toStdString() << second.log.toStdString();
    ASSERT_TRUE(second.done()) << second.log.toStdString();
    EXPECT_TRUE(second.log.contains(
        QStringLiteral("shell open \"<ROOT>/program/export/matches.txt\"")
            .replace(QStringLiteral("<ROOT>"), QString::fromStdString(s.Root().string()))))
        << second.log.toStdString();

    const auto program = s.Program();
    s.ExpectGolden(s.ReadLeft(program / "Configuration" / "scenario1.cfg"), "scenario1.cfg");
    s.ExpectGolden(s.ReadLeft(program / "report" / "LinkageReport.txt", kClock), "LinkageReport.txt");
    // The view holds the three statuses set in the first session (match, non-match, undecided).
    s.ExpectGolden(s.ReadLeft(program / "report" / "scenario1.view"), "scenario1.view");
    s.ExpectGolden(s.ReadLeft(program / "report" / "workingview.default"), "scenario1.view");
    s.ExpectGolden(s.ReadLeft(program / "export" / "matches.txt"), "matches.txt");
    s.ExpectGolden(s.ReadLeft(program / "export" / "nonmatches.csv"), "nonmatches.csv");
    s.ExpectGolden(s.ReadLeft(program / "veltroview.his"), "veltroview.his");

    // Besides them only the engine's run log (written in the working folder, the program folder here), the
    // options the export changed, the working view and the two recent lists.
    EXPECT_EQ(s.ProgramFolderFiles().join(QLatin1Char('\n')).toStdString(),
              "Configuration/scenario1.cfg\nOptions.ini\nexport/matches.txt\nexport/nonmatches.csv\nlog.txt\n"
              "report/LinkageReport.txt\nreport/scenario1.view\nreport/workingview.default\nveltro.his\n"
              "veltroview.his");
}

} // namespace
} // namespace veltro::e2e
