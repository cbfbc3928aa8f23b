// The sample linkage configuration on generated files of 100,000 records each, run by the engine alone and
// through the progress dialog, shown, as a configuration window starts it. The sink's one-second pause after
// each phase code and the idle priority are left out (counted only): what remains is what the window code
// adds to the run. Usage: progress_bench [--benchmark_...]; veltro_datagen and libcorvane.so are found
// beside the program (bin/ and lib/ of the build).
#include "frontend/core/config_file.h"
#include "frontend/core/match_setting.h"
#include "frontend/run/dlg_progress.h"
#include "frontend/run/handover.h"
#include "frontend/run/run_start.h"
#include "platform/com/registry.h"
#include "platform/forms/form.h"
#include "platform/forms/services.h"
#include "platform/text/program_paths.h"
#include "tests/frontend/run/support/window_cells.h"

#include "bench/timing_sink.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace veltro;

constexpr int kRecords = 100000;

void App() {
    static int argc = 1;
    static char name[] = "progress_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// The pauses and the priority change of a run, counted and skipped.
struct Skipped final : forms::SleepService, forms::PriorityService {
    int pauses = 0;
    void Sleep(int) override { ++pauses; }
    bool SetIdlePriority() override { return true; }
};

class config0 : public forms::Form {
public:
    config0() : Form(QStringLiteral("config0")) {}
};

// The program folder with the sample configuration and name tables and generated Data/ files, the engine
// registered in a store of its own, and the engine object the window would hand over on.
class Setup {
public:
    Setup() {
        App();
        const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
        const fs::path sample = fs::path(VELTRO_SAMPLE_DIR);
        dir_ = fs::temp_directory_path() / ("veltro_progress_bench_" + std::to_string(kRecords));
        fs::create_directories(dir_ / "Data");
        fs::create_directories(dir_ / "Report");
        if (!fs::exists(dir_ / "Data" / "link_file2.csv")) {
            const std::string cmd = (bin / "veltro_datagen").string() + " link --seed 7 --quiet --records " +
                                    std::to_string(kRecords) + " --header --file1 " +
                                    (dir_ / "Data" / "link_file1.csv").string() + " --file2 " +
                                    (dir_ / "Data" / "link_file2.csv").string();
            if (std::system(cmd.c_str()) != 0) {
                std::abort();
            }
        }
        fs::copy(sample / "Configuration", dir_ / "Configuration",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy(sample / "Names", dir_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::current_path(dir_);
        text::SetProgramFolder(dir_.string());
        ::setenv("VELTRO_COM_REGISTRY", (dir_ / "registry.ini").c_str(), 1);
        void* lib = ::dlopen((bin.parent_path() / "lib" / "libcorvane.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            std::abort();
        }
        reinterpret_cast<DllRegisterServerFn>(::dlsym(lib, "DllRegisterServer"))();
        com::CreateObject("Corvane.CallbackServer", IID_ICallbackServer, reinterpret_cast<void**>(&engine));
        engine->KepAdvise(&sink);
        forms::Seam<forms::SleepService>::Set(&skipped);
        forms::Seam<forms::PriorityService>::Set(&skipped);
        gMatchSetting = std::make_shared<MatchSetting>();
    }

    // The window's part: the sample configuration read and handed over.
    void HandOver() {
        const std::string config = "\\Configuration\\linkage_delimited.cfg";
        *gMatchSetting = MatchSetting();
        ReadConfigFile(config, *gMatchSetting);
        const RunWindowState window =
            test_support::WindowCells(*gMatchSetting).Window(RunKind::Linkage, config);
        if (SettingsHandOver(*engine, *gMatchSetting).Send(window).result != HandOverOutcome::Result::Go) {
            std::abort();
        }
    }

    ICallbackServer* engine = nullptr;
    // The engine alone reports to a sink that only notes the phase codes.
    bench::TimingSink sink;
    Skipped skipped;

private:
    fs::path dir_;
};

Setup& Shared() {
    static Setup* s = new Setup;
    return *s;
}

void BM_EngineAlone(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        s.HandOver();
        s.sink.Clear();
        state.ResumeTiming();
        s.engine->isNonmatchrpt(0);
        s.engine->SimulateCallback1(0);
    }
    state.counters["phase_codes"] = static_cast<double>(s.sink.codes.size());
}
BENCHMARK(BM_EngineAlone)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

void BM_ThroughTheDialog(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        s.HandOver();
        s.skipped.pauses = 0;
        state.ResumeTiming();
        OpenProgressDialog(RunKind::Linkage, forms::forms::get<config0>());
        state.PauseTiming();
        if (forms::forms::get<dlgProgress>().Caption() != QStringLiteral("Linkage Process is Done")) {
            state.SkipWithError("the run did not finish");
        }
        forms::forms::get<dlgProgress>().Unload();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["phase_codes"] = s.skipped.pauses;
}
BENCHMARK(BM_ThroughTheDialog)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace
