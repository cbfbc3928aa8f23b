#include "frontend/import/delimited_import.h"
#include "frontend/import/fixed_width_import.h"
#include "platform/forms/screenshot.h"
#include "tests/frontend/import/import_test_support.h"
#include "tests/platform/forms/support/screen_checks.h"
#include "tests/platform/forms/support/user_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

namespace veltro::forms {
namespace {

class Screens : public import_test::ImportTest {
protected:
    // Every visible control lies inside the window with room to be read, its picture inside it.
    void ExpectNothingClipped(Form& f) {
        QWidget* client = f.clientWidget();
        for (Control* c : f.Controls()) {
            if (!c->hasGeometry() || c->widget()->isHidden())
                continue;
            SCOPED_TRACE(c->Name().toStdString());
            const QRect r(c->widget()->mapTo(client, QPoint(0, 0)), c->widget()->size());
            EXPECT_TRUE(client->rect().contains(r))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            EXPECT_GE(r.height(), 16);
            test_support::ExpectPictureFitsButton(c->widget());
        }
    }
    // Every cell of the grid shows its text whole, in the grid's font.
    static void ExpectCellsShowTheirText(FlexGrid& grid) {
        const QFontMetrics metrics(grid.widget()->font());
        for (int r = 0; r < grid.Rows(); ++r) {
            for (int c = 0; c < grid.Cols(); ++c) {
                const QString text = grid.TextMatrix(r, c);
                EXPECT_LE(metrics.horizontalAdvance(text) + 4, TwipsToPixelsX(grid.ColWidth(c)))
                    << text.toStdString();
            }
        }
    }
    // The overlay covers the grid cell exactly.
    static void ExpectCovers(Control& overlay, FlexGrid& grid, int row, int col) {
        const QRect cell = grid.cellRectPixels(row, col);
        EXPECT_EQ(overlay.widget()->geometry(),
                  QRect(grid.widget()->mapTo(overlay.widget()->parentWidget(), cell.topLeft()), cell.size()));
    }
    // The part of a preview cell the registrar sees begins with the value's first characters: dark text in
    // its first few pixels, where a right-aligned value would leave them blank.
    static void ExpectValueBeginsInView(FlexGrid& grid, int row, int col) {
        auto* view = qobject_cast<QAbstractScrollArea*>(grid.widget());
        ASSERT_NE(view, nullptr);
        const QRect seen = grid.cellRectPixels(row, col).intersected(view->viewport()->geometry());
        ASSERT_GE(seen.width(), 10);
        const QImage image = grid.widget()->grab().toImage();
        int dark = 0;
        for (int x = seen.left(); x < seen.left() + 10; ++x) {
            for (int y = seen.top(); y <= seen.bottom(); ++y) {
                dark += qGray(image.pixel(x, y)) < 96;
            }
        }
        EXPECT_GT(dark, 0) << "row " << row << ", column " << col << ": "
                           << grid.TextMatrix(row, col).toStdString();
    }
    static QString ScreenPath(const char* name) {
        const QString dir = QStringLiteral(VELTRO_SCREENS_DIR);
        EXPECT_TRUE(QDir().mkpath(dir));
        return dir + QLatin1Char('/') + QLatin1String(name);
    }
};

TEST_F(Screens, ImporterWithPreviewAndNamingList) {
    folder.Write("VeclarV9.csv", "1,a,LastName\n2,b,FirstName\n3,c,BirthDate\n4,d,SSN\n");
    std::string data =
        "Smith,John,19500101,123456789\nWRIGHT-STRRANROSOT-MACKENZIE,MARY,19480229,987654321\n";
    for (int i = 0; i < 24; ++i)
        data += "Name" + std::to_string(i) + ",Given" + std::to_string(i) + ",1960010" +
                std::to_string(i % 10) + ",55500" + std::to_string(1000 + i) + "\n";
    folder.Write("people.csv", data);
    gMatchSetting->delimiter(44);
    gMatchSetting->dataItems("LastName");
    gMatchSetting->fldSeqNums("1");
    forms::get<import_test::config0>().txtdatasetname.setText(PathOf("people.csv"));
    auto& d = forms::get<Importer>();
    d.lblcolheader.setVisible(true);
    d.Show();
    settle();
    d.MSFlexGrid1.setRow(3);
    d.MSFlexGrid1.setCol(1);
    d.MSFlexGrid1_Click();
    settle();
    ASSERT_TRUE(d.Combo1.Visible());
    d.Combo1.setListIndex(2);
    ExpectCovers(d.Combo1, d.MSFlexGrid1, 0, 1);
    ExpectNothingClipped(d);
    ExpectCellsShowTheirText(d.MSFlexGrid1);
    // The list open under the header cell, drawn where it drops down.
    QImage image = GrabForm(d);
    auto* combo = qobject_cast<QComboBox*>(d.Combo1.widget());
    ASSERT_NE(combo, nullptr);
    QAbstractItemView* list = combo->view();
    QWidget* dropDown = list->parentWidget();
    dropDown->ensurePolished();
    dropDown->resize(combo->width(), list->sizeHintForRow(0) * combo->count() + 4 * list->frameWidth() + 2);
    if (dropDown->layout())
        dropDown->layout()->activate();
    {
        QPainter painter(&image);
        painter.drawPixmap(combo->mapTo(d.frameWidget(), QPoint(0, combo->height())), dropDown->grab());
    }
    ASSERT_TRUE(image.save(ScreenPath("import_importer.png")));
}

// A file as R's write.csv writes it, names and values in double quotes, read with its header line.
TEST_F(Screens, ImporterWithQuotedNamesAndValues) {
    folder.Write("r.csv", import_test::Fixture("write_csv.csv"));
    forms::get<import_test::config0>().txtdatasetname.setText(PathOf("r.csv"));
    auto& d = forms::get<Importer>();
    d.Show();
    settle();
    d.optcomma.setValue(true);
    d.opt1strow.setValue(vbChecked);
    d.cmdApply_Click();
    settle();
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(0, 1), QStringLiteral("\"LASTNAME\""));
    ExpectNothingClipped(d);
    ExpectCellsShowTheirText(d.MSFlexGrid1);
    ASSERT_TRUE(GrabForm(d).save(ScreenPath("import_importer_quoted.png")));
}

// A header of a CR LF file that holds a stray CR in its second name: the preview as the registrar sees it
// when OK refuses that name.
TEST_F(Screens, ImporterWithAHeaderHoldingACarriageReturn) {
    folder.Write("cr.csv", "ID,LAST\rNAME,FIRST\r\nB1,SMITH,JOHN\r\nB2,JONES,MARY\r\n");
    forms::get<import_test::config0>().txtdatasetname.setText(PathOf("cr.csv"));
    auto& d = forms::get<Importer>();
    d.Show();
    settle();
    QTest::mouseClick(d.optcomma.widget(), Qt::LeftButton);
    QTest::mouseClick(d.opt1strow.widget(), Qt::LeftButton);
    QTest::mouseClick(d.cmdApply.widget(), Qt::LeftButton);
    settle();
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(0, 1), QStringLiteral("LAST\rNAME"));
    ExpectNothingClipped(d);
    ASSERT_TRUE(GrabForm(d).save(ScreenPath("import_importer_header_cr.png")));
}

// The delimited preview's column that the vertical scroll bar cuts shows its numbers' first digits.
TEST_F(Screens, ImporterPreviewShowsTheColumnTheScrollBarCuts) {
    std::string data;
    for (int i = 0; i < 24; ++i)
        data += "Smith,John,Mary,Jones,Ann," + std::to_string(19500101 + i) + ",12\n";
    folder.Write("people.csv", data);
    gMatchSetting->delimiter(44);
    forms::get<import_test::config0>().txtdatasetname.setText(PathOf("people.csv"));
    auto& d = forms::get<Importer>();
    d.Show();
    settle();
    FlexGrid& grid = d.MSFlexGrid1;
    auto* view = qobject_cast<QAbstractScrollArea*>(grid.widget());
    ASSERT_NE(view, nullptr);
    const int edge = view->viewport()->geometry().right();
    int cut = -1;
    for (int c = 0; c < grid.Cols() && cut < 0; ++c) {
        const QRect cell = grid.cellRectPixels(1, c);
        if (cell.left() < edge && cell.right() > edge)
            cut = c;
    }
    ASSERT_EQ(cut, 5);
    ExpectValueBeginsInView(grid, 1, cut);
}

TEST_F(Screens, ImporterFixWithLayoutEditorMenuAndPreview) {
    // Last names fill their 20 characters with capitals, wider than the digits of the same count.
    folder.Write("layout.txt",
                 "NAMELAST,1,20\r\nNAMEFIRST,21,10\r\nBIRTHDATE,31,8\r\nSEX,39,1\r\nZIP,40,5\r\n");
    std::string data;
    const char* rows[] = {
        "WRIGHT-STRRANROSOT  JOHN      19500101M02134", "MONTGOMERY-WARWICKERMARY      19621224F10001",
        "BROWN               ROBERT    19710315M94110", "GARCIA              ANA       19840730F60601"};
    for (int i = 0; i < 20; ++i)
        data += std::string(rows[i % 4]) + "\r\n";
    folder.Write("fixed.txt", data);
    gMatchSetting->recLayout(PathOf("layout.txt").toStdString());
    forms::get<import_test::config0>().txtdatasetname.setText(PathOf("fixed.txt"));
    auto& d = forms::get<importerFix>();
    d.Show();
    settle();
    d.cmdApply_Click();
    d.MSFlexGrid1.setRow(3);
    d.MSFlexGrid1.setCol(2);
    d.moveNextCell(0);
    settle();
    ASSERT_FALSE(d.txtgrid.widget()->isHidden());
    ExpectCovers(d.txtgrid, d.MSFlexGrid1, 3, 2);
    ExpectNothingClipped(d);
    EXPECT_EQ(d.MSFlexGrid2.Rows(), 21);
    ExpectCellsShowTheirText(d.MSFlexGrid2);
    // Birth dates read from the left, as the preview's other columns: cut by the scroll bar, a column still
    // shows how its values begin.
    ExpectValueBeginsInView(d.MSFlexGrid2, 1, 2);

    // The File menu with its NAACCR submenu, drawn where it opens under the menu bar.
    QImage image = GrabForm(d);
    QMenu* file = d.menuFile.menu();
    QMenu* naaccr = d.menuNAACCR.menu();
    ASSERT_NE(file, nullptr);
    ASSERT_NE(naaccr, nullptr);
    file->ensurePolished();
    file->adjustSize();
    naaccr->ensurePolished();
    naaccr->adjustSize();
    QMenuBar* bar = d.window()->menuBar();
    const QPoint under =
        bar->mapTo(d.frameWidget(), QPoint(bar->actionGeometry(d.menuFile.action()).left(), bar->height()));
    {
        QPainter painter(&image);
        const QPixmap filePixmap = file->grab();
        painter.drawPixmap(under, filePixmap);
        const QRect entry = file->actionGeometry(d.menuNAACCR.action());
        painter.drawPixmap(under + QPoint(filePixmap.width() - 4, entry.top()), naaccr->grab());
    }
    const QString path = ScreenPath("import_importerfix.png");
    ASSERT_TRUE(image.save(path));
}

// A layout file written on Windows names the first names PR\xC9NOM, and the data file is named in Latin-1
// too: the layout editor, its cell editor opened on that name with a click, and the preview's header show
// PRÉNOM; the data file's box shows its name and the preview its records.
TEST_F(Screens, ImporterFixWithALatin1NameInTheCellEditor) {
    folder.Write("layout.txt", "NOM,1,20\r\nPR\xC9NOM,21,10\r\nNAISSANCE,31,8\r\n");
    const std::string data =
        folder.Write("fichier_\xE9.txt", "DUPONT-LAFONTAINE   H\xC9L\xC8NE    19620315\r\n"
                                         "MARTIN              JOS\xC9      19710730\r\n");
    gMatchSetting->recLayout(PathOf("layout.txt").toStdString());
    forms::get<import_test::config0>().txtdatasetname.setBytes(data);
    auto& d = forms::get<importerFix>();
    EXPECT_EQ(d.txtdatasetname.Text(), PathOf("fichier_\xC3\xA9.txt"));
    d.Show();
    settle();
    testing::Activate(d);
    QTest::mouseClick(d.cmdApply.widget(), Qt::LeftButton);
    testing::ClickCell(d.MSFlexGrid1, 2, 1);
    settle();
    ASSERT_FALSE(d.txtgrid.widget()->isHidden());
    EXPECT_EQ(d.txtgrid.Text(), QStringLiteral(u"PR\u00C9NOM"));
    EXPECT_EQ(d.MSFlexGrid2.TextMatrix(0, 1), QStringLiteral(u"PR\u00C9NOM"));
    EXPECT_EQ(d.MSFlexGrid2.TextMatrix(1, 1), QStringLiteral(u"H\u00C9L\u00C8NE    "));
    ExpectCovers(d.txtgrid, d.MSFlexGrid1, 2, 1);
    ExpectNothingClipped(d);
    ExpectCellsShowTheirText(d.MSFlexGrid1);
    ExpectCellsShowTheirText(d.MSFlexGrid2);
    ASSERT_TRUE(GrabForm(d).save(ScreenPath("import_importerfix_latin1.png")));
}

} // namespace
} // namespace veltro::forms
