// The driver itself: the program starts under the virtual display, shows its main window, pictures it and
// ends when the window closes; a step a person could not do ends the run with its reason.
#include "tests/e2e/support/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veltro::e2e {
namespace {

TEST(Driver, StartsPicturesTheMainWindowAndQuits) {
    Scenario s("start");
    const RunOutcome r = s.Run(QStringLiteral("wait frmVeltro\nscreenshot main\nquit\n"));
    EXPECT_EQ(r.status, 0) << r.standardError.toStdString();
    EXPECT_TRUE(r.done()) << r.log.toStdString();
    EXPECT_TRUE(r.log.startsWith(QStringLiteral("start platform=xcb\n"))) << r.log.toStdString();
    EXPECT_TRUE(std::filesystem::exists(s.Root() / "out" / "1" / "main.png"));
    EXPECT_EQ(s.ProgramFolderFiles(), QStringList());
}

TEST(Driver, AStepThatCannotBeDoneEndsTheRunWithItsReason) {
    Scenario s("refused");
    const RunOutcome r =
        s.Run(QStringLiteral("wait frmVeltro\n# no such control\nclick frmVeltro cmdNothing\nquit\n"));
    EXPECT_EQ(r.status, 70);
    EXPECT_TRUE(r.log.endsWith(QStringLiteral("FAILED line 3: frmVeltro has no control cmdNothing\n")))
        << r.log.toStdString();
    EXPECT_TRUE(std::filesystem::exists(s.Root() / "out" / "1" / "failure.png"));
}

// A box takes every character a keyboard types, so a step types every one: accented letters of both cases,
// the euro sign and a typographic quote as well as ASCII.
TEST(Driver, TypesEveryCharacterABoxTakes) {
    Scenario s("typing");
    const QString typed = QStringLiteral(u"MOR\u00E9NO \u00C9t\u00E9 \u20AC \u2019 x");
    const RunOutcome r = s.Run(QStringLiteral("wait frmVeltro\nmenu frmVeltro mnuLink\nwait config0\n"
                                              "type config0 txtcutoffval %1\n"
                                              "expect text config0 txtcutoffval %1\nquit\n")
                                   .arg(typed));
    EXPECT_EQ(r.status, 0) << r.standardError.toStdString();
    EXPECT_TRUE(r.done()) << r.log.toStdString();
}

} // namespace
} // namespace veltro::e2e
