// The review window's pair grid: 60,001 rows of 30 columns filled with text and colours (as text set by
// code, and as a file's bytes, UTF-8 or Latin-1), the first page drawn, a scroll to the end; and a grid of
// 600,001 rows opened and scrolled.
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using veltro::forms::FlexGrid;

// One application for the whole run, never destroyed: the forms' statics outlive main.
void App() {
    static int argc = 1;
    static char name[] = "flex_grid_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Resident memory of the process in bytes.
double ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * 4096.0;
}

class frmBench : public veltro::forms::Form {
public:
    frmBench() : Form(QStringLiteral("frmBench")) {
        Move(0, 0, 15000, 11000);
        grid.Move(0, 0, 14800, 10500);
    }
    FlexGrid grid{*this, QStringLiteral("MSHFlexGrid1")};
};

constexpr int kCols = 30;

// How the cells get their values: text set by code, or a data file's bytes (ASCII, or Latin-1 with an é).
enum class Values { kText, kAsciiBytes, kLatin1Bytes };

// Fills rows first .. last as the review does: current cell, colour, value, cell by cell.
void Fill(FlexGrid& g, int first, int last, Values values = Values::kText) {
    std::string bytes;
    for (int r = first; r <= last; ++r) {
        g.setRow(r);
        const long colour = ((r - 1) / 2) % 2 == 0 ? 0xFFF0E0 : 0xE0FFFF;
        for (int c = 0; c < kCols; ++c) {
            g.setCol(c);
            g.setCellBackColor(colour);
            if (values == Values::kText) {
                g.setTextMatrix(
                    r, c, QLatin1Char('R') + QString::number(r) + QLatin1String(" C") + QString::number(c));
                continue;
            }
            bytes = values == Values::kLatin1Bytes ? "MOR\xE9NO R" : "MORENO R";
            bytes += std::to_string(r);
            bytes += " C";
            bytes += std::to_string(c);
            g.setCellBytes(r, c, bytes);
        }
    }
}

double Draw(FlexGrid& g) {
    QElapsedTimer t;
    t.start();
    QApplication::processEvents();
    benchmark::DoNotOptimize(g.widget()->grab());
    return double(t.nsecsElapsed()) / 1e6;
}

void Fill60001Rows(benchmark::State& state, Values values) {
    App();
    for (auto _ : state) {
        const double before = ResidentBytes();
        auto& f = veltro::forms::forms::get<frmBench>();
        f.Show();
        QApplication::processEvents();
        FlexGrid& g = f.grid;
        QElapsedTimer t;
        t.start();
        g.setRedraw(false);
        g.setRows(60001);
        g.setCols(kCols);
        Fill(g, 0, g.Rows() - 1, values);
        g.setRedraw(true);
        const double fillMs = double(t.nsecsElapsed()) / 1e6;
        const double firstPageMs = Draw(g);
        t.restart();
        g.setTopRow(g.Rows() - 1);
        const double scrollMs = double(t.nsecsElapsed()) / 1e6 + Draw(g);
        state.counters["fill_ms"] = fillMs;
        state.counters["first_page_ms"] = firstPageMs;
        state.counters["scroll_end_ms"] = scrollMs;
        state.counters["top_row_at_end"] = g.TopRow();
        state.counters["cells_MB"] = double(g.cellMemoryBytes()) / 1e6;
        // Later runs reuse the memory the first one freed, so only the first one's growth means anything.
        static const double firstGrowth = (ResidentBytes() - before) / 1e6;
        state.counters["rss_growth_first_run_MB"] = firstGrowth;
        veltro::forms::DestroyAllForms();
    }
}
BENCHMARK_CAPTURE(Fill60001Rows, Text, Values::kText)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK_CAPTURE(Fill60001Rows, AsciiBytes, Values::kAsciiBytes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK_CAPTURE(Fill60001Rows, Latin1Bytes, Values::kLatin1Bytes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

// The largest review: 600,001 rows set at once, 100 rows drawn as the review draws them, then the end.
void BM_Open600001Rows(benchmark::State& state) {
    App();
    for (auto _ : state) {
        const double before = ResidentBytes();
        auto& f = veltro::forms::forms::get<frmBench>();
        f.Show();
        QApplication::processEvents();
        FlexGrid& g = f.grid;
        QElapsedTimer t;
        t.start();
        g.setRows(600001);
        g.setCols(kCols);
        Fill(g, 1, 100);
        const double openMs = double(t.nsecsElapsed()) / 1e6 + Draw(g);
        t.restart();
        g.setTopRow(g.Rows() - 1);
        Fill(g, g.TopRow(), g.Rows() - 1);
        const double scrollMs = double(t.nsecsElapsed()) / 1e6 + Draw(g);
        state.counters["open_ms"] = openMs;
        state.counters["scroll_end_ms"] = scrollMs;
        state.counters["top_row_at_end"] = g.TopRow();
        static const double firstGrowth = (ResidentBytes() - before) / 1e6;
        state.counters["rss_growth_first_run_MB"] = firstGrowth;
        veltro::forms::DestroyAllForms();
    }
}
BENCHMARK(BM_Open600001Rows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace
