// Stored bytes shown by the one display rule, and given back by the controls that were filled with them
// while their text is unchanged; typed text is stored as UTF-8.
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/stored_text.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/user_input.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <optional>
#include <string>

namespace veltro::forms {
namespace {

struct Shown {
    std::string bytes;
    QString shown;
};

// Latin-1, the Windows letters at 0x80-0x9F and the five bytes Windows leaves undefined, UTF-8, a byte-order
// mark (not shown, but kept), and nothing.
const Shown kShown[] = {
    {"INCONN\xC9", QStringLiteral(u"INCONN\u00C9")},
    {"MOR\xE9NO", QStringLiteral(u"MOR\u00E9NO")},
    {"\x80 \x92 \x8C \x9F \x81\x8D\x8F\x90\x9D",
     QStringLiteral(u"\u20AC \u2019 \u0152 \u0178 \u0081\u008D\u008F\u0090\u009D")},
    {"caf\xC3\xA9 \xE2\x82\xAC", QStringLiteral(u"caf\u00E9 \u20AC")},
    {"\xEF\xBB\xBFid", QStringLiteral("id")},
    {"PRENOM", QStringLiteral("PRENOM")},
    {"", QString()},
};

TEST(DisplayText, ShowsUtf8ElseTheWesternWindowsCodePage) {
    for (const Shown& c : kShown) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(DisplayText(c.bytes), c.shown);
    }
    // Every byte is one character of its own: 256 bytes that are no UTF-8 show as 256 different ones.
    std::string all;
    for (int b = 255; b >= 0; --b)
        all += static_cast<char>(b);
    const QString shown = DisplayText(all);
    ASSERT_EQ(shown.size(), 256);
    EXPECT_EQ(QSet<QChar>(shown.begin(), shown.end()).size(), 256);
    EXPECT_EQ(TypedBytes(QStringLiteral(u"INCONN\u00C9")), "INCONN\xC3\x89");
}

// The display's characters, each with the bytes it shows, joined are the display text.
TEST(DisplayedChars, JoinedTheyAreTheDisplayTextAndCoverEveryByte) {
    for (const std::string& bytes : {std::string(), std::string("a\tb"), std::string("caf\xE9"),
                                     std::string("caf\xC3\xA9"), std::string("\x93quoted\x94 \x80"),
                                     std::string("\xEF\xBB\xBF"
                                                 "a\xE2\x82\xAC"
                                                 "b\xF0\x9F\x94\x91"),
                                     std::string("\xEF\xBB\xBF"), std::string("x\xEF\xBB\xBF"),
                                     std::string("\xEF\xBB\xBF\xEF\xBB\xBFx")}) {
        SCOPED_TRACE(bytes);
        QString joined;
        size_t covered = 0;
        for (const DisplayedChar& c : DisplayedChars(bytes)) {
            joined += c.shown;
            EXPECT_EQ(c.begin, covered);
            covered = c.end;
        }
        EXPECT_EQ(joined, DisplayText(bytes));
        EXPECT_EQ(covered, bytes == "\xEF\xBB\xBF" ? 0 : bytes.size());
    }
}

// The display's inverse: text shown in UTF-8 or in the Western Windows code page back to the bytes that show
// it, every character of the code page to its byte (the undefined ones to theirs); a character the code page
// lacks is found where it stands, and nothing is stored.
TEST(TextStored, GoesBackToTheBytesThatShowItInItsEncoding) {
    const struct {
        QString text;
        ShownEncoding encoding;
        std::optional<std::string> bytes;
        qsizetype unstorable;
    } cases[] = {
        {QStringLiteral(u"caf\u00E9 \u20AC\u2019\u0160\u0081"), ShownEncoding::Windows1252,
         "caf\xE9 \x80\x92\x8A\x81", -1},
        {QStringLiteral(u"caf\u00E9 \u20AC"), ShownEncoding::Utf8, "caf\xC3\xA9 \xE2\x82\xAC", -1},
        {QStringLiteral(u"x\uFEFF\U0001F511"), ShownEncoding::Utf8, "x\xEF\xBB\xBF\xF0\x9F\x94\x91", -1},
        {QStringLiteral(u"ab\u0141c"), ShownEncoding::Windows1252, std::nullopt, 2},
        {QStringLiteral(u"a\U0001F511"), ShownEncoding::Windows1252, std::nullopt, 1},
        {QStringLiteral(u"x\uFEFF"), ShownEncoding::Windows1252, std::nullopt, 1},
        {QStringLiteral(u"\u0080"), ShownEncoding::Windows1252, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(StoredBytes(c.text, c.encoding), c.bytes);
        EXPECT_EQ(FirstUnstorable(c.text, c.encoding), c.unstorable);
        if (c.bytes) {
            EXPECT_EQ(ShownEncodingOf(*c.bytes), c.encoding);
            EXPECT_EQ(DisplayText(*c.bytes), c.text);
        }
    }
    // Every byte of the code page comes back from the text it shows.
    std::string all;
    for (int b = 0x80; b <= 0xFF; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(StoredBytes(DisplayText(all), ShownEncoding::Windows1252), all);
}

class frmBytes : public Form {
public:
    frmBytes() : Form(QStringLiteral("frmBytes")) {
        Move(0, 0, 8000, 5000);
        txtValue.Move(100, 100, 3000, 300);
        cboItem.Move(100, 500, 3000, 300);
        lstItem.Move(100, 900, 3000, 1200);
        grdCells.Move(3300, 100, 4000, 2000);
        grdCells.setRows(2);
        grdCells.setCols(2);
        cmdOther.Move(100, 2300, 1000, 400);
    }
    TextBox txtValue{*this, QStringLiteral("txtValue")};
    ComboBox cboItem{*this, QStringLiteral("cboItem")};
    ListBox lstItem{*this, QStringLiteral("lstItem")};
    FlexGrid grdCells{*this, QStringLiteral("grdCells")};
    CommandButton cmdOther{*this, QStringLiteral("cmdOther")};
};

class StoredBytes : public testing::FormsTest {};

TEST_F(StoredBytes, EveryControlShowsTheBytesAndGivesThemBackUntilCodeSetsText) {
    auto& f = forms::get<frmBytes>();
    for (const Shown& c : kShown) {
        SCOPED_TRACE(c.bytes);
        f.txtValue.setBytes(c.bytes);
        EXPECT_EQ(f.txtValue.Text(), c.shown);
        EXPECT_EQ(f.txtValue.Bytes(), c.bytes);

        f.cboItem.Clear();
        f.cboItem.AddItem(QStringLiteral("other"));
        f.cboItem.AddItemBytes(c.bytes);
        EXPECT_EQ(f.cboItem.List(1), c.shown);
        EXPECT_EQ(f.cboItem.ListBytes(1), c.bytes);
        f.cboItem.setListIndex(1);
        EXPECT_EQ(f.cboItem.TextBytes(), c.bytes);
        f.cboItem.setListIndex(-1);
        f.cboItem.setTextBytes(c.bytes);
        EXPECT_EQ(f.cboItem.Text(), c.shown);
        EXPECT_EQ(f.cboItem.TextBytes(), c.bytes);

        f.lstItem.Clear();
        f.lstItem.AddItemBytes(c.bytes);
        f.lstItem.setListIndex(0);
        EXPECT_EQ(f.lstItem.Text(), c.shown);
        EXPECT_EQ(f.lstItem.TextBytes(), c.bytes);

        f.grdCells.setCellBytes(1, 1, c.bytes);
        EXPECT_EQ(f.grdCells.TextMatrix(1, 1), c.shown);
        EXPECT_EQ(f.grdCells.CellBytes(1, 1), c.bytes);

        // Text set by code is text, stored as UTF-8.
        f.txtValue.setText(c.shown);
        EXPECT_EQ(f.txtValue.Bytes(), TypedBytes(c.shown));
        f.cboItem.setText(c.shown);
        EXPECT_EQ(f.cboItem.TextBytes(), TypedBytes(c.shown));
        f.lstItem.setList(0, c.shown);
        EXPECT_EQ(f.lstItem.TextBytes(), TypedBytes(c.shown));
        f.grdCells.setTextMatrix(1, 1, c.shown);
        EXPECT_EQ(f.grdCells.CellBytes(1, 1), TypedBytes(c.shown));
    }
}

// Bytes shown by a rule of the caller's (two files' names joined, each shown as it shows alone): the entry or
// cell shows the caller's text and stands for the bytes, moving with its row, until something else is set.
TEST_F(StoredBytes, BytesShownAsTheCallerSaysAreGivenBackAndMoveWithTheirRow) {
    auto& f = forms::get<frmBytes>();
    const std::string joined = "PR\xC9NOM;PR\xC3\x89NOM";
    const QString shown = QStringLiteral(u"PR\u00C9NOM;PR\u00C9NOM");

    f.lstItem.AddItem(QStringLiteral("NOM"));
    f.lstItem.AddItemBytes(joined, shown);
    f.cboItem.AddItemBytes(joined, shown, 0);
    f.lstItem.setListIndex(1);
    f.cboItem.setListIndex(0);
    EXPECT_EQ(f.lstItem.Text(), shown);
    EXPECT_EQ(f.lstItem.TextBytes(), joined);
    EXPECT_EQ(f.cboItem.Text(), shown);
    EXPECT_EQ(f.cboItem.TextBytes(), joined);
    f.lstItem.setList(1, QStringLiteral("NOM2"));
    EXPECT_EQ(f.lstItem.TextBytes(), "NOM2");

    FlexGrid& g = f.grdCells;
    g.setRows(4);
    g.setCellBytes(3, 1, joined, shown);
    g.setCellBytes(2, 1, "x\xE9");
    g.RemoveItem(1); // the rows below move up
    EXPECT_EQ(g.TextMatrix(2, 1), shown);
    EXPECT_EQ(g.CellBytes(2, 1), joined);
    g.setRow(1);
    g.setRowSel(2);
    g.setCol(1);
    g.setSort(flexSortGenericAscending);
    EXPECT_EQ(g.TextMatrix(1, 1), shown);
    EXPECT_EQ(g.CellBytes(1, 1), joined);
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral(u"x\u00E9"));
    // Filled again, the cell shows by the display rule; a row that goes and comes back is empty.
    g.setCellBytes(1, 1, joined);
    EXPECT_EQ(g.TextMatrix(1, 1), DisplayText(joined));
    g.setCellBytes(2, 1, joined, shown);
    g.setRows(2);
    g.setRows(3);
    EXPECT_EQ(g.TextMatrix(2, 1), QString());
    g.setCellBytes(2, 1, "a", QStringLiteral("b"));
    g.setTextMatrix(2, 1, QStringLiteral("c"));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("c"));
    g.setCellBytes(2, 1, "a", QStringLiteral("b"));
    g.Clear();
    EXPECT_EQ(g.TextMatrix(2, 1), QString());
}

// Typing changes the text, and what is typed is UTF-8; typed back to what the bytes show, the box stands for
// the bytes again (the person sees no difference, so none is stored).
TEST_F(StoredBytes, TypedTextIsUtf8AndTextTypedBackGivesTheBytes) {
    auto& f = forms::get<frmBytes>();
    f.Show();
    f.frameWidget()->activateWindow();
    settle();
    f.txtValue.setBytes("INCONN\xC9");
    QTest::mouseClick(f.txtValue.widget(), Qt::LeftButton);
    QTest::keyClick(f.txtValue.widget(), Qt::Key_End);
    testing::TypeKeys(f.txtValue.widget(), QStringLiteral(u"\u00E9"));
    EXPECT_EQ(f.txtValue.Text(), QStringLiteral(u"INCONN\u00C9\u00E9"));
    EXPECT_EQ(f.txtValue.Bytes(), "INCONN\xC3\x89\xC3\xA9");
    QTest::keyClick(f.txtValue.widget(), Qt::Key_Backspace);
    EXPECT_EQ(f.txtValue.Bytes(), "INCONN\xC9");
    testing::TypeKeys(f.txtValue.widget(), QStringLiteral(u"\u20AC\u2019"));
    EXPECT_EQ(f.txtValue.Text(), QStringLiteral(u"INCONN\u00C9\u20AC\u2019"));

    // A name typed in a combo's box that names an entry added as bytes stands for that entry's bytes.
    f.cboItem.AddItem(QStringLiteral("NOM"));
    f.cboItem.AddItemBytes("PR\xC9NOM");
    ASSERT_TRUE(f.cboItem.SetFocus());
    settle();
    testing::TypeAndLeave(QStringLiteral(u"PR\u00C9NOM"), testing::LeaveBy::Tab, f.cmdOther);
    EXPECT_EQ(f.cboItem.ListIndex(), 1);
    EXPECT_EQ(f.cboItem.TextBytes(), "PR\xC9NOM");
    testing::TypeOver(f.cboItem, QStringLiteral(u"PR\u00C9NOMS"));
    EXPECT_EQ(f.cboItem.TextBytes(), "PR\xC3\x89NOMS");

    // An entry clicked in a list.
    f.lstItem.AddItem(QStringLiteral("NOM"));
    f.lstItem.AddItemBytes("PR\xC9NOM");
    auto* list = qobject_cast<QListWidget*>(f.lstItem.widget());
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(f.lstItem.TextBytes(), "PR\xC9NOM");
}

} // namespace
} // namespace veltro::forms
