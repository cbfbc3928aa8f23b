// The review window on a range of 60,000 pairs: from the start of its load to the first page painted, the
// scroll to the end of page 1 and the turn to page 2. Runs offscreen; the range dialog is answered by code.
#include "frontend/core/globals.h"
#include "frontend/review/dlg_range.h"
#include "frontend/review/report.h"
#include "frontend/review/review_window.h"
#include "platform/forms/fake_services.h"
#include "platform/text/program_paths.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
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
    Close();
}
BENCHMARK(BM_StatusKey)->Unit(benchmark::kMicrosecond);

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
