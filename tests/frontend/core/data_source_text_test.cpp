#include "frontend/core/data_source_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using veltro::ShownDataSource;

// A box the user types into, showing a data source with its passwords masked: what is left as shown stands
// for what it showed, what was typed for itself, and a mask that stands for no value it hid is refused.
TEST(ShownDataSource, ATypedChangeKeepsWhatTheMasksLeftAsShownHide) {
    const std::optional<std::string> refused;
    const struct {
        const char* dataSource;
        const char* password;
        const char* shown;
        const char* typed;
        std::optional<std::string> taken;
    } cases[] = {
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=********", "vt;PWD=zz9"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "xvt;PWD=********", "xvt;PWD=zz9"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=********;UID=u", "vt;PWD=zz9;UID=u"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=new", "vt;PWD=new"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=", "vt;PWD="},
        {"vt;PWD=zz9", "", "vt;PWD=********", "", ""},
        {"vt;PWD=zz9", "", "vt;PWD=********", "OtherDSN", "OtherDSN"},
        // Inside a mask, one star less or more, changes on both sides of it, a second key given it.
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=****x****", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=*******", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=*********", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "Vt;PWD=********;", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=********;PASSWORD=********", refused},
        // A box that hid nothing.
        {"VeltroTest", "", "VeltroTest", "VeltroTest;PWD=********", refused},
        {"", "", "", "vt;PWD=********", refused},
        // A data source saved with the mask as its password: refused until the password is typed over it.
        {"vt;PWD=********", "", "vt;PWD=********", "vt;PWD=********", refused},
        {"vt;PWD={********}", "", "vt;PWD=********", "xvt;PWD=********", refused},
        {"vt;PWD=********", "", "vt;PWD=********", "vt;PWD=zz9", "vt;PWD=zz9"},
        // Between two masks; the settings' password where it stands outside a key.
        {"a;PWD=p1;x;PASSWORD={p;2}", "", "a;PWD=********;x;PASSWORD=********",
         "a;PWD=********;y;PASSWORD=********", "a;PWD=p1;y;PASSWORD={p;2}"},
        {"srv-zz9", "zz9", "srv-********", "srv2-********", "srv2-zz9"},
        // What was left as shown keeps its bytes: a tab shown as a blank, text not in UTF-8.
        {"a\tb;PWD=x", "", "a b;PWD=********", "a b;PWD=********;c", "a\tb;PWD=x;c"},
        {"caf\xE9;PWD=x", "", "caf\u00E9;PWD=********", "caf\u00E9!;PWD=********", "caf\xE9!;PWD=x"},
        {"caf\xC3\xA9;PWD=\xC3\xBC", "", "caf\u00E9;PWD=********", "caf\u00E9s;PWD=********",
         "caf\xC3\xA9s;PWD=\xC3\xBC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dataSource) + " typed as " + c.typed);
        const ShownDataSource shown = ShownDataSource::Masked(c.dataSource, c.password);
        EXPECT_EQ(shown.Text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(shown.OfTyped(QString::fromUtf8(c.typed)), c.taken);
    }
}

// A box only code writes stands for what it was shown while it shows that, and for what code put there
// since; a path shown as it is, changed, stands for what was typed, stars and all.
TEST(ShownDataSource, TextThatCodePutsThereOrAPathStandsForItself) {
    const ShownDataSource database = ShownDataSource::Masked("vt;PWD=zz9", "");
    EXPECT_EQ(database.Of(QStringLiteral("vt;PWD=********")), "vt;PWD=zz9");
    EXPECT_EQ(database.Of(QStringLiteral("/data/********.csv")), "/data/********.csv");
    const ShownDataSource path = ShownDataSource::AsIs("/data/caf\xE9.csv");
    EXPECT_EQ(path.Text(), QStringLiteral("/data/caf\u00E9.csv"));
    EXPECT_EQ(path.Of(path.Text()), "/data/caf\xE9.csv");
    EXPECT_EQ(path.OfTyped(QStringLiteral("/data/********.csv")), "/data/********.csv");
    EXPECT_EQ(ShownDataSource().OfTyped(QStringLiteral("x")), "x");
}

} // namespace
