// Pictures of the review's dialogs, for looking at.
#include "dialogs_fixture.h"
#include "frontend/review/compare_views.h"
#include "frontend/review/dataform.h"
#include "frontend/review/dlg_class.h"
#include "frontend/review/dlg_find.h"
#include "frontend/review/dlg_hide.h"
#include "frontend/review/frm_sum.h"
#include "frontend/review/mark_records.h"
#include "platform/forms/screenshot.h"
#include "tests/platform/forms/support/screen_checks.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

namespace veltro::review_test {
namespace {

// Shows the review's dialogs, most of them filled with sample input, checks their layout and saves
// a picture of each. The summary, find, pair view and column tests first call LoadPeople, which
// writes a small report and loads it into the review, so the data is in place before the form is
// fetched; the other three run without a report. Capture fails a test when a visible control
// leaves the window or a label or button is too small for its text, but it compares the picture
// with no earlier one.
class ScreensReviewDialogs : public ReviewDialogs {
protected:
    // A review of a few people over three data columns, some pairs marked.
    void LoadPeople() {
        const std::vector<std::vector<std::string>> people = {
            {"SMITH", "JOHN", "19500101"},      {"SMITH", "JON", "19500101"},
            {"GARCIA", "MARIA", "19621113"},    {"GARCIA", "MARIA", ""},
            {"O'BRIEN", "PATRICK", "19401231"}, {"OBRIEN", "PAT", "19401230"},
        };
        std::vector<ReportPair> pairs;
        // Neighbouring records form a pair, so the list must hold an even number of them. At i = 2
        // the two record numbers are 13 and 207 and the score is 16.5.
        for (size_t i = 0; i < people.size(); i += 2) {
            pairs.push_back({static_cast<int>(i) + 11, static_cast<int>(i) + 205, people[i], people[i + 1], 7,
                             18.5 - static_cast<double>(i), 0, 0});
        }
        const std::string cfg = WriteDelimitedConfig(folder_, false, 4);
        const std::string path =
            folder_.Write("people.txt", ReportText(cfg, {"LastName", "FirstName", "BirthDate"}, pairs));
        ASSERT_TRUE(review().startReportOpening(path));
        ASSERT_TRUE(review().loadDBReport(path, {}));
        // Set once the pairs are loaded, and only for the first two of the three, so the third
        // keeps the status it was loaded with.
        review().pairStatus[0] = 1;
        review().pairStatus[1] = 2;
    }
    // Shows the window, checks that every control sits inside it with its text in full, and writes its
    // picture to the screens folder.
    static void Capture(forms::Form& f, const QString& file) {
        f.Show();
        settle();
        QWidget* client = f.clientWidget();
        for (forms::Control* c : f.Controls()) {
            QWidget* w = c->widget();
            // isVisibleTo looks only at the widgets up to the client area, so a control hidden on
            // purpose is passed over, as is one without a geometry or a widget.
            if (!c->hasGeometry() || w == nullptr || !w->isVisibleTo(client))
                continue;
            SCOPED_TRACE(c->Name().toStdString());
            test_support::ExpectPictureFitsButton(w);
            // A control can sit inside a container, so its corner is mapped to client coordinates
            // before the comparison.
            const QRect r(w->mapTo(client, QPoint(0, 0)), w->size());
            EXPECT_TRUE(client->rect().contains(r))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
                // Asks how tall the text is at the label's actual width, which catches wrapped
                // lines cut off at the bottom.
                EXPECT_LE(label->heightForWidth(label->width()), label->height());
            }
            if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
            }
        }
        const QString dir = QStringLiteral(VELTRO_SCREENS_DIR);
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = dir + QLatin1Char('/') + file;
        ASSERT_TRUE(SaveScreenshot(f, path));
        // Reading the file back shows that a picture was really written: an unreadable file gives
        // an empty size. The size expected is that of the whole frame, not of the client area.
        EXPECT_EQ(QImage(path).size(), f.frameWidget()->size());
    }
};

TEST_F(ScreensReviewDialogs, AssignMatchStatus) {
    auto& d = forms::forms::get<MarkRecords>();
    d.txtLow2.setText("-5.5");
    d.txtHigh2.setText("2");
    Capture(d, QStringLiteral("review_mark_records.png"));
}

TEST_F(ScreensReviewDialogs, Summary) {
    LoadPeople();
    Capture(forms::forms::get<frmSum>(), QStringLiteral("review_summary.png"));
}

TEST_F(ScreensReviewDialogs, OpenViews) {
    auto& d = forms::forms::get<compareViews>();
    d.Text1.setText("/home/registrar/Veltro/report/reviewer1.view");
    d.Text2.setText("/home/registrar/Veltro/report/reviewer2.view");
    Capture(d, QStringLiteral("review_compare_views.png"));
}

TEST_F(ScreensReviewDialogs, Find) {
    LoadPeople();
    auto& d = forms::forms::get<DlgFind>();
    d.Text1.setText("garcia");
    d.Combo1.setListIndex(1);
    Capture(d, QStringLiteral("review_find.png"));
}

TEST_F(ScreensReviewDialogs, PairView) {
    LoadPeople();
    // Row 0 holds the headings and each pair takes two rows, so row 3 starts the second pair and
    // row 4 is its File 2 record.
    report().row = 3;
    // White, but for the File 2 birth date, which is missing.
    report().colors = [](std::int32_t r, int c) { return r == 4 && c == 8 ? 0x80FFFFL : 0xFFFFFFL; };
    Capture(forms::forms::get<dataform>(), QStringLiteral("review_pair_view.png"));
}

TEST_F(ScreensReviewDialogs, HideAndReorderColumns) {
    LoadPeople();
    auto& d = forms::forms::get<dlgHide>();
    // The button's handler is called directly to move the chosen column across. OK is not pressed,
    // so the picture shows the dialog midway.
    d.List2.setListIndex(3);
    d.cmdLeft_Click();
    d.List2.setListIndex(4);
    Capture(d, QStringLiteral("review_hide_columns.png"));
}

TEST_F(ScreensReviewDialogs, ClassCoding) {
    Capture(forms::forms::get<DlgClass>(), QStringLiteral("review_class_coding.png"));
}

} // namespace
} // namespace veltro::review_test
