#pragma once

#include "frontend/core/dialogs.h"
#include "frontend/core/globals.h"
#include "frontend/core/options.h"
#include "frontend/review/dataform.h"
#include "frontend/review/report.h"
#include "frontend/review/review_opening.h"
#include "frontend/review/review_pictures.h"
#include "frontend/review/review_window.h"
#include "platform/forms/forms.h"
#include "tests/frontend/review/review_fixture.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

// Windows of the review driven headless: every message (of the windows and of the review's logic) goes to
// the forms fake in order; modal dialogs are driven by handlers keyed by form name.
namespace veltro::review_test {

// The review's logic shows its messages through the same fake as the windows.
class FormsDialogs : public Dialogs {
public:
    MsgBoxResult MsgBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                        const QString& title) override {
        return static_cast<MsgBoxResult>(
            forms::MsgBox(text, static_cast<int>(buttons) + static_cast<int>(icon), title));
    }
};

// Pairs whose data cells are "smith<i>" in File 1 and "SMITH<i>" in File 2 ("" for pair 1's File 1).
inline std::vector<ReportPair> NamePairs(int n) {
    auto pairs = NumberedPairs(n);
    for (int i = 0; i < n; ++i) {
        pairs[static_cast<size_t>(i)].cells1 = {i == 1 ? "" : "smith" + std::to_string(i)};
        pairs[static_cast<size_t>(i)].cells2 = {"SMITH" + std::to_string(i)};
        pairs[static_cast<size_t>(i)].score = 20.0 - i;
    }
    return pairs;
}

class ReviewWindowTest : public forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // Each test starts from fresh settings and review state: a report's configuration sets only the keys
        // it holds, so one test's settings would otherwise carry into the next.
        gMatchSetting = std::make_shared<MatchSetting>();
        TheReview() = ReviewState{};
        previous_ = SetDialogs(&dialogs_);
        gOptions.pair1color(0xE0FFE0);
        gOptions.pair2color(0xFFE0E0);
        gOptions.missingcolor(0xC0FFFF);
        gOptions.nomatchcolor(0xC0C0FF);
        gOptions.sortfile1(0);
        gDoubleReview = 0;
        // Fixed metrics: a text is 100 twips a character wide.
        Report::SetTextMeasure([](const QString& t) { return 100.0 * t.size(); });
        SetReviewModalHook([this](forms::Form& form) {
            auto it = handlers.find(form.Name());
            if (it == handlers.end()) {
                ADD_FAILURE() << "modal dialog not expected: " << form.Name().toStdString();
                form.Unload();
                return;
            }
            it->second(form);
        });
        handlers[QStringLiteral("dlgalert")] = [](forms::Form& f) { f.Unload(); };
    }
    void TearDown() override {
        SetReviewModalHook({});
        Report::SetTextMeasure({});
        FormsTest::TearDown();
        SetDialogs(previous_);
    }

    // Opens the review window on a report of a database linkage with the data column `column` (no field
    // dialog; the range dialog only above 30,000 pairs).
    Report& OpenDatabaseReport(const TempProgramFolder& folder, const std::vector<ReportPair>& pairs,
                               const std::string& column = "name") {
        const std::string cfg = WriteDelimitedConfig(folder, false, 4);
        gReviewFile = folder.Write("report.txt", ReportText(cfg, {column}, pairs));
        gReviewOpenMode = 0;
        return forms::forms::get<Report>();
    }

    static QImage Picture(const forms::FlexGrid& g, int row, int col) {
        auto& grid = const_cast<forms::FlexGrid&>(g);
        const int r = grid.Row(), c = grid.Col();
        grid.setRow(row);
        grid.setCol(col);
        const QImage image = grid.CellPicture().toImage();
        grid.setRow(r);
        grid.setCol(c);
        return image;
    }
    static QImage Named(const QString& name) { return forms::LoadPicture(name).toImage(); }
    static long Colour(forms::FlexGrid& g, int row, int col) {
        g.setRow(row);
        g.setCol(col);
        return g.CellBackColor();
    }
    static void clickCell(forms::FlexGrid& g, int row, int col, Qt::MouseButton button = Qt::LeftButton) {
        const QPoint centre = g.cellRectPixels(row, col).center();
        QWidget* target = g.widget()->childAt(centre);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, button, {}, target->mapFrom(g.widget(), centre));
    }
    // Presses F2 on the grid; the pair view it opens is read and closed. Returns its pair's first row, and
    // in `linkage` its caption "Linkage ID=...".
    static int PairViewRow(forms::FlexGrid& g, QString* linkage = nullptr) {
        int row = -1;
        QTimer::singleShot(0, [&row, linkage] {
            if (auto* view = dynamic_cast<dataform*>(forms::FindForm(QStringLiteral("dataform")))) {
                row = view->pairRow();
                if (linkage != nullptr) {
                    *linkage = view->Label2.Caption();
                }
                view->Unload();
            }
        });
        QTest::keyClick(g.widget(), Qt::Key_F2);
        settle();
        return row;
    }
    QStringList messages() const {
        QStringList out;
        for (const auto& m : fake.MessageBoxes()) {
            out << m.text;
        }
        return out;
    }

    std::map<QString, std::function<void(forms::Form&)>> handlers;

private:
    FormsDialogs dialogs_;
    Dialogs* previous_ = nullptr;
};

} // namespace veltro::review_test
