// What an edit combo's list costs to find the entry its text names, each key in the closed list and each
// opening: a list of `n` field names held as a file's bytes (Latin-1), the text shown that of the last entry
// (every entry compared), of no entry at all (every entry compared three ways), and Down pressed from the
// entry before the last.
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include <cstdlib>
#include <string>

namespace {

using veltro::forms::ComboBox;

// One application for the whole run, never destroyed: the forms' statics outlive main.
void App() {
    static int argc = 1;
    static char name[] = "pick_list_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

class frmBench : public veltro::forms::Form {
public:
    frmBench() : Form(QStringLiteral("frmBench")) {
        Move(0, 0, 6000, 3000);
        list.Move(100, 100, 4000, 315);
    }
    ComboBox list{*this, QStringLiteral("cmbfldlist")};
};

std::string Name(int i) {
    return "FIELD_\xC9T\xC9_" + std::to_string(i);
}

// A form whose list holds `n` names as Latin-1 bytes; never freed, as the forms' own are not before exit.
frmBench& Filled(int n) {
    App();
    auto* f = new frmBench;
    for (int i = 0; i < n; ++i)
        f->list.AddItemBytes(Name(i));
    return *f;
}

void PositionOfTheLastEntry(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frmBench& f = Filled(n);
    f.list.setTextBytes(Name(n - 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.list.ListPosition());
    state.SetLabel("the bytes of the last entry shown");
}
BENCHMARK(PositionOfTheLastEntry)->Arg(600)->Arg(5000);

void PositionOfNoEntry(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frmBench& f = Filled(n);
    f.list.setTextBytes("NO SUCH FIELD");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.list.ListPosition());
    state.SetLabel("a text no entry begins with");
}
BENCHMARK(PositionOfNoEntry)->Arg(600)->Arg(5000);

void DownToTheLastEntry(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    frmBench& f = Filled(n);
    QWidget* box = f.list.widget();
    for (auto _ : state) {
        f.list.setTextBytes(Name(n - 2));
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(box, &down);
    }
    state.SetLabel("the text shown, then Down: the last entry chosen, with its Click");
}
BENCHMARK(DownToTheLastEntry)->Arg(600)->Arg(5000);

} // namespace
