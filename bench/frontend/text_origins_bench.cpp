// What following a box's edits costs each key: a line edit whose text code showed (a data source with masks,
// short, and as long as the box holds, 32,767 characters), a character typed in its middle and taken back
// with Backspace, an undo and a redo, and a mask cut and pasted back with the keys (the box's own move, which
// keeps the origins it was cut with); and the memory the record of edits holds after 10,000 keys in the full
// box, which its bound keeps to a few megabytes ("resident MB" grows by it).
#include "platform/forms/text_origins.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using veltro::forms::TextOrigins;

// One application for the whole run, never destroyed: the forms' statics outlive main.
void App() {
    static int argc = 1;
    static char name[] = "text_origins_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

// A data source of `size` characters: attributes with a masked password each.
QString Shown(int size) {
    QString text = QStringLiteral("DSN=vt;UID=u;PWD=********");
    while (text.size() < size)
        text += QStringLiteral(";K=v;PWD=********");
    return text.left(size);
}

// A line edit that shows a data source of `size` characters; with `followed`, its edits are followed.
std::unique_ptr<QLineEdit> Box(int size, bool followed = true) {
    App();
    auto line = std::make_unique<QLineEdit>();
    line->setMaxLength(32767);
    line->setText(Shown(size));
    if (followed)
        new TextOrigins(line.get(), line.get());
    return line;
}

// The second argument 0: the line edit alone, what its own edits cost.
void TypedAndTakenBack(benchmark::State& state) {
    const bool followed = state.range(1) != 0;
    const std::unique_ptr<QLineEdit> line = Box(static_cast<int>(state.range(0)), followed);
    for (auto _ : state) {
        line->setCursorPosition(line->text().size() / 2);
        line->insert(QStringLiteral("*"));
        line->backspace();
        if (followed)
            benchmark::DoNotOptimize(TextOrigins::Of(line.get())->Origins());
    }
    state.SetLabel(followed ? "a star typed and taken back, the origins read" : "the line edit alone");
}
BENCHMARK(TypedAndTakenBack)->Args({40, 1})->Args({40, 0})->Args({32767, 1})->Args({32767, 0});

void UndoneAndRedone(benchmark::State& state) {
    const std::unique_ptr<QLineEdit> line = Box(static_cast<int>(state.range(0)));
    line->setCursorPosition(5);
    line->insert(QStringLiteral("x"));
    line->setCursorPosition(line->text().size());
    line->insert(QStringLiteral("y"));
    for (auto _ : state) {
        line->undo();
        line->redo();
        benchmark::DoNotOptimize(TextOrigins::Of(line.get())->Origins());
    }
    state.SetLabel("an undo and a redo, the origins read");
}
BENCHMARK(UndoneAndRedone)->Arg(40)->Arg(32767);

void CutAndPastedBack(benchmark::State& state) {
    const std::unique_ptr<QLineEdit> line = Box(static_cast<int>(state.range(0)));
    const auto press = [&line](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(line.get(), &event);
    };
    const QString mask = QStringLiteral("********");
    const qsizetype middle = line->text().indexOf(mask, line->text().size() / 2);
    const int at = static_cast<int>(middle >= 0 ? middle : line->text().indexOf(mask));
    for (auto _ : state) {
        line->setSelection(at, 8);
        press(Qt::Key_X);
        press(Qt::Key_V);
        benchmark::DoNotOptimize(TextOrigins::Of(line.get())->Origins());
    }
    state.SetLabel("a mask cut and pasted back, the origins read");
}
BENCHMARK(CutAndPastedBack)->Arg(40)->Arg(32767);

void TenThousandKeysInAFullBox(benchmark::State& state) {
    for (auto _ : state) {
        const double before = ResidentMegabytes();
        const std::unique_ptr<QLineEdit> line = Box(32767 - 10000, state.range(0) != 0);
        for (int k = 0; k < 10000; ++k)
            line->insert(QStringLiteral("a"));
        state.counters["resident MB"] = ResidentMegabytes() - before;
    }
}
BENCHMARK(TenThousandKeysInAFullBox)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
