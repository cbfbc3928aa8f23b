// The review window on a range of 60,000 pairs: from the start of its load to the first page painted, the
// scroll to the end of page 1 and the turn to page 2, a status key, the sorts, the uncertain-only switch and
// view files saved and opened through the window. Runs offscreen; the range dialog is answered by code.
// The counter rowsDrawn tells how many grid rows the last run of a command wrote (it should stay within the
// 100 rows from the top visible row).
#include "frontend/core/globals.h"
#include "frontend/review/dlg_range.h"
#include "frontend/review/report.h"
#include "frontend/review/review_opening.h"
#include "frontend/review/review_window.h"
#include "platform/forms/fake_services.h"
#include "platform/text/program_paths.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

using namespace veltro;

constexpr int kPairs = 60000;

std::string Padded(const std::string& s, size_t w) {
    return std::string(s.size() < w ? w - s.size() : 0, ' ') + s;
}

// A report of a database linkage with three data columns, and its configuration.
const std::string& ReportPath() {
    static const std::string path = [] {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("veltro_review_window_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "report");
        text::SetProgramFolder(dir.string());
        const std::string cfg = (dir / "run.cfg").string();
        std::ofstream(cfg, std::ios::binary)
            << "[Data Type]\r\nData Source Type=4\r\n[General]\r\nDeduplicating=No"
               "\r\n[Matching Fields]\r\nData Items=last\r\n";
        const std::string report = (dir / "report.txt").string();
        std::ofstream out(report, std::ios::binary);
        out << "title\r\n\r\n" << cfg << "\r\n\r\n";
        out << "Linkage ID\tSet ID\tRecord #\tcity\tfirst\tlast\t Class\t Score\r\n\r\n";
        for (int k = 0; k < kPairs; ++k) {
            const std::string id = Padded(std::to_string(k + 1), 10);
            out << id << "\t     0\t" << Padded(std::to_string(k + 1), 8) << "\tCITY" << k % 31
                << "\tJOHN\tSMITH" << k % 977 << "\t\t\r\n";
            out << id << "\t     0\t" << Padded(std::to_string(k + 7), 8) << "\tTOWN" << k % 29
                << "\tJON\tSMYTH" << k % 977 << "\t     5\t  " << 20 - k % 30 << ".5\r\n\r\n";
        }
        return report;
    }();
    return path;
}

veltro::Report& Open(forms::FakeServices& fake) {
    fake.Reset();
    fake.Install();
    fake.onUnexpected = [](const QString&) {};
    SetReviewModalHook([](forms::Form& f) {
        auto& d = static_cast<DlgRange&>(f);
        d.Text2.setText(QString::number(kPairs));
        d.OKButton.click();
    });
    gReviewFile = ReportPath();
    gReviewOpenMode = 0;
    veltro::Report& w = forms::forms::get<veltro::Report>();
    w.Show();
    QCoreApplication::processEvents();
    return w;
}

std::string ViewPath(const char* name) {
    return (std::filesystem::path(ReportPath()).parent_path() / name).string();
}

// Marks every grid row's Linkage ID cell and status picture, runs `command`, and counts the rows it wrote
// again (rows it adds empty do not count). A command that scrolls draws the rows coming into view.
double RowsDrawn(veltro::Report& w, const std::function<void()>& command) {
    forms::FlexGrid& g = w.MSHFlexGrid1;
    const QString mark = QStringLiteral("#");
    QPixmap dot(1, 1);
    dot.fill(Qt::black);
    const int row = g.Row(), col = g.Col();
    for (int r = 1; r < g.Rows(); ++r) {
        g.setTextMatrix(r, 3, mark);
        g.setRow(r);
        g.setCol(0);
        g.setCellPicture(dot);
    }
    g.setRow(row);
    g.setCol(col);
    command();
    int drawn = 0;
    for (int r = 1; r < g.Rows(); ++r) {
        const QString text = g.TextMatrix(r, 3);
        g.setRow(r);
        g.setCol(0);
        const QPixmap picture = g.CellPicture();
        if ((text != mark && !text.isEmpty()) || (!picture.isNull() && picture.size() != dot.size())) {
            ++drawn;
        }
    }
    return drawn;
}

void Close() {
    forms::DestroyAllForms();
    QCoreApplication::processEvents();
}

void BM_OpenToFirstPagePainted(benchmark::State& state) {
    ReportPath();
    forms::FakeServices fake;
    for (auto _ : state) {
        veltro::Report& w = Open(fake);
        benchmark::DoNotOptimize(w.MSHFlexGrid1.Rows());
        state.PauseTiming();
        Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstPagePainted)->Unit(benchmark::kMillisecond);

void BM_ScrollToEndOfPageThenTurn(benchmark::State& state) {
    ReportPath();
    forms::FakeServices fake;
    veltro::Report& w = Open(fake);
    for (auto _ : state) {
        w.MSHFlexGrid1.setTopRow(w.MSHFlexGrid1.Rows() - 30);
        QCoreApplication::processEvents();
        w.MSHFlexGrid2.setCol(23);
        w.MSHFlexGrid2_Click();
        QCoreApplication::processEvents();
        state.PauseTiming();
        w.MSHFlexGrid2.setCol(21);
        w.MSHFlexGrid2_Click();
        w.MSHFlexGrid1.setTopRow(1);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["cellBytes"] = static_cast<double>(w.MSHFlexGrid1.cellMemoryBytes());
    state.counters["rowsDrawn"] = RowsDrawn(w, [&w] {
        w.MSHFlexGrid2.setCol(23);
        w.MSHFlexGrid2_Click();
    });
    Close();
}
BENCHMARK(BM_ScrollToEndOfPageThenTurn)->Unit(benchmark::kMillisecond);

void BM_StatusKey(benchmark::State& state) {
    ReportPath();
    forms::FakeServices fake;
    veltro::Report& w = Open(fake);
    int row = 1;
    for (auto _ : state) {
        w.MSHFlexGrid1.setRow(row);
        int key = 77;
        w.MSHFlexGrid1_KeyDown(key, 0);
        row = row >= 2000 ? 1 : row + 2;
    }
    // A press on a row in view, the row it moves to in view too.
    w.MSHFlexGrid1.setTopRow(1);
    QCoreApplication::processEvents();
    state.counters["rowsDrawn"] = RowsDrawn(w, [&w] {
        w.MSHFlexGrid1.setRow(7);
        int key = 78;
        w.MSHFlexGrid1_KeyDown(key, 0);
    });
    Close();
}
BENCHMARK(BM_StatusKey)->Unit(benchmark::kMicrosecond);

// Statuses 1, 2, 3 in turn, so that a sort by status has runs to order.
void MarkAll() {
    ReviewState& r = TheReview();
    for (std::int32_t k = 0; k < r.numPairs; ++k) {
        r.pairStatus[static_cast<size_t>(k)] = static_cast<std::int16_t>(1 + k % 3);
    }
}

// A sort from the pop-up menu of grid column `col`, each run the other way round.
void BM_Sort(benchmark::State& state) {
    const int col = static_cast<int>(state.range(0));
    forms::FakeServices fake;
    veltro::Report& w = Open(fake);
    MarkAll();
    w.MSHFlexGrid1.setTopRow(500);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        TheReview().clickedCol = col;
        w.popmenuSort_Click();
    }
    state.counters["rowsDrawn"] = RowsDrawn(w, [&w, col] {
        TheReview().clickedCol = col;
        w.popmenuSort_Click();
    });
    Close();
}
// Score, a text column (city) and the status column.
BENCHMARK(BM_Sort)->ArgName("col")->Arg(1)->Arg(6)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_UncertainOnlyAndBack(benchmark::State& state) {
    forms::FakeServices fake;
    veltro::Report& w = Open(fake);
    ReviewState& r = TheReview();
    // A third of the range uncertain.
    MarkAll();
    for (auto _ : state) {
        w.displayPMatch();
        w.displayAll();
    }
    state.counters["uncertain"] = static_cast<double>(r.numuncertain());
    state.counters["rowsDrawn"] = RowsDrawn(w, [&w] { w.displayPMatch(); });
    state.counters["rowsDrawnBack"] = RowsDrawn(w, [&w] { w.displayAll(); });
    Close();
}
BENCHMARK(BM_UncertainOnlyAndBack)->Unit(benchmark::kMillisecond);

void BM_SaveViewFromTheWindow(benchmark::State& state) {
    forms::FakeServices fake;
    veltro::Report& w = Open(fake);
    MarkAll();
    for (auto _ : state) {
        if (!w.saveView(ViewPath("bench.view")).ok) {
            state.SkipWithError("the view was not saved");
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(ViewPath("bench.view")));
    Close();
}
BENCHMARK(BM_SaveViewFromTheWindow)->Unit(benchmark::kMillisecond);

// From the start of the window's load of a view of all 60,000 pairs to its first page drawn.
void BM_OpenViewInTheWindow(benchmark::State& state) {
    forms::FakeServices fake;
    {
        veltro::Report& w = Open(fake);
        MarkAll();
        w.saveView(ViewPath("open.view"));
        Close();
    }
    double rows = 0;
    for (auto _ : state) {
        gReviewOpenMode = 1;
        gReviewFile = ViewPath("open.view");
        veltro::Report& w = forms::forms::get<veltro::Report>();
        w.Show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (!w.IsLoaded()) {
            state.SkipWithError("the view did not open");
        }
        rows = w.MSHFlexGrid1.Rows();
        Close();
        state.ResumeTiming();
    }
    state.counters["gridRows"] = rows;
}
BENCHMARK(BM_OpenViewInTheWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
