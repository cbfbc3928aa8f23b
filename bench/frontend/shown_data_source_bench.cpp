// The logon box reads back what the user made of a data source shown with its passwords masked: an edit
// of a data source whose hidden values are long (one of 2,000,000 bytes, eight of 200,000), and edits as
// long as the box holds (32,767 characters) made to cost the reading most. Each case reads one edit back
// (ShownDataSource::OfTyped); "taken" is 1 where the edit was taken, 0 where it was refused. "random edits"
// reads back 200,000 edits made at random of data sources that mix ';', blank and tab separators and hold
// characters the box shows otherwise than as their bytes, in the data source's box and in a path box showing
// the same text, and counts those taken and, of these, those whose taken text shows a password in the clear
// ("shown"), lacks the password of a mask the edit left whole ("lost": taken as stars, or dropped), puts such
// a password under another key, where no mask stands for it or out of the order of the masks that stand for
// the passwords ("moved"), hides text the box showed in the clear and the edit kept, but within a password
// value typed without a mask ("hidden"), or lacks the bytes of an attribute the edit left as shown
// ("changed"). "ordinary edits" reads back 100,000 edits every
// registrar makes (a key moved across a mask, a new password typed over a mask and the keys after it) in each
// box, and counts those taken and, of these, those taken exactly as the edit meant ("exact"). "shared
// password" reads back a data source of 500 or 2,000 PWD keys that share one password of 20,000 bytes,
// every other mask deleted, with what the box tells of each character ("told") and without ("untold"), or
// of 2,000 bytes, every other mask pasted over with a copy of the first mask the box made (told).
#include "frontend/core/shown_data_source.h"
#include "tests/frontend/core/support/data_source_edits.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace {

using veltro::ShownDataSource;

constexpr int kBoxHolds = 32767;

const QString kMask = QStringLiteral("********");

std::string OneLongPassword() {
    return "DSN=vt;UID=u;PWD=" + std::string(2'000'000, 'x') + ";DATABASE=reg";
}

std::string EightLongPasswords() {
    std::string s = "DSN=vt";
    for (int k = 0; k < 8; ++k) {
        s += (k % 2 ? ";PASSWORD=" : ";PWD=") + std::string(200'000, static_cast<char>('a' + k));
    }
    return s;
}

// A data source the box is full with: attributes of their own, one a password, and a U+FEFF the box shows as
// nothing after each value.
std::string ManyAttributes() {
    std::string s = "DSN=vt;PWD=zz9";
    for (int k = 0; s.size() + 16 < static_cast<size_t>(kBoxHolds); ++k) {
        s += ";K" + std::to_string(k) + "=v\xEF\xBB\xBF";
    }
    return s;
}

// The same, each value a Latin-1 letter after its text: the box shows it in the Western Windows code page.
std::string ManyLatin1Attributes() {
    std::string s = "DSN=vt;PWD=zz9";
    for (int k = 0; s.size() + 16 < static_cast<size_t>(kBoxHolds); ++k) {
        s += ";K" + std::to_string(k) + "=v\xE9";
    }
    return s;
}

// A data source the box is full with, each attribute a password key whose mask the box shows.
std::string ManyPasswords() {
    std::string s = "DSN=vt";
    for (int k = 0; s.size() + 14 < static_cast<size_t>(kBoxHolds); ++k) {
        s += (k % 2 ? ";PASSWORD=" : ";PWD=") + std::to_string(k % 100);
    }
    return s;
}

// A data source named in Latin-1, 2,040 characters long.
std::string Latin1Name() {
    return "DSN=" + std::string(2040, '\xE9') + ";PWD=zz9;UID=u";
}

// `text` repeated until the box is full.
QString Filled(const QString& text, const QString& end = QString()) {
    QString s;
    while (s.size() + text.size() + end.size() <= kBoxHolds) {
        s += text;
    }
    return s + end;
}

struct Case {
    const char* name;
    std::string (*dataSource)();
    std::function<QString(const QString& shown)> edit;
    // The settings' password, masked wherever it stands.
    const char* password = "";
};

const Case kCases[] = {
    {"typical/keys edited around the mask", [] { return std::string("DSN=vt;UID=u;PWD=zz9;DATABASE=reg"); },
     [](const QString&) { return QStringLiteral("DSN=vt2;UID=u2;PWD=********;DATABASE=reg"); }},
    {"2000000/a character typed first", OneLongPassword, [](const QString& s) { return "x" + s; }},
    {"2000000/text typed last", OneLongPassword, [](const QString& s) { return s + ";APP=v"; }},
    {"2000000/the mask moved under UID", OneLongPassword,
     [](const QString&) { return QStringLiteral("DSN=vt;UID=********;PWD=;DATABASE=reg"); }},
    {"2000000/stars typed beside the mask", OneLongPassword,
     [](const QString&) { return QStringLiteral("DSN=vt;UID=u;PWD=****************;DATABASE=reg"); }},
    {"8x200000/a character typed first", EightLongPasswords, [](const QString& s) { return "x" + s; }},
    {"8x200000/text typed last", EightLongPasswords, [](const QString& s) { return s + ";APP=v"; }},
    {"8x200000/the keys swapped", EightLongPasswords,
     [](const QString& s) {
         QString t = s;
         t.replace(QStringLiteral("PASSWORD="), QStringLiteral("@="));
         t.replace(QStringLiteral("PWD="), QStringLiteral("PASSWORD="));
         return t.replace(QStringLiteral("@="), QStringLiteral("PWD="));
     }},
    {"8x200000/every mask doubled", EightLongPasswords,
     [](const QString& s) {
         QString t = s;
         return t.replace(kMask, kMask + kMask);
     }},
    {"U+FEFF/the character before it changed",
     [] { return std::string("DSN=vt;PWD=zz9;UID=u\xEF\xBB\xBF;DATABASE=reg"); },
     [](const QString& s) { return QString(s).replace(QStringLiteral("UID=u"), QStringLiteral("UID=v")); }},
    {"U+FEFF/the box emptied", [] { return std::string("DSN=vt;PWD=zz9;UID=u\xEF\xBB\xBF"); },
     [](const QString&) { return QString(); }},
    {"latin1 2040/a key moved first", Latin1Name,
     [](const QString& s) { return "UID=u;" + s.left(s.indexOf(QStringLiteral(";UID=u"))); }},
    {"box full/the last of its attributes moved first", ManyAttributes,
     [](const QString& s) {
         const qsizetype last = s.lastIndexOf(QLatin1Char(';'));
         return s.mid(last + 1) + ";" + s.left(last);
     }},
    {"box full/a character typed in the middle", ManyAttributes,
     [](const QString& s) { return s.left(s.size() / 2) + "x" + s.mid(s.size() / 2); }},
    {"box full latin1/a character typed in the middle", ManyLatin1Attributes,
     [](const QString& s) { return s.left(s.size() / 2) + "x" + s.mid(s.size() / 2); }},
    {"latin1 path/typed on both sides of a letter",
     [] {
         return std::string("/data/2025/Qu\xE9"
                            "bec_2025.csv");
     },
     [](const QString& s) { return QString(s).replace(QStringLiteral("2025"), QStringLiteral("2026")); }},
    {"settings' password within a value/typed after it",
     [] { return std::string("DSN=vt;DATABASE=cancer_registry;UID=u;PWD=reg"); },
     [](const QString& s) { return QString(s).replace(QStringLiteral("istry"), QStringLiteral("istry2")); },
     "reg"},
    {"box full of masks/a character typed first", ManyPasswords, [](const QString& s) { return "x" + s; }},
    {"box full of masks/the first typed over", ManyPasswords,
     [](const QString& s) {
         return QString(s).replace(s.indexOf(kMask), kMask.size(), QStringLiteral("n0"));
     }},
    {"box full/stars after PWD=", OneLongPassword,
     [](const QString&) { return Filled(QStringLiteral("*"), QStringLiteral(";DATABASE=reg")); }},
    {"box full/PWD= and the mask repeated", OneLongPassword,
     [](const QString&) { return Filled(QStringLiteral("PWD=") + kMask + QStringLiteral(";")); }},
    {"box full/braced values running into each other", OneLongPassword,
     [](const QString&) { return Filled(QStringLiteral("pwd={"), QStringLiteral("PWD=") + kMask); }},
    {"box full/values running into each other", EightLongPasswords,
     [](const QString& s) { return Filled(QStringLiteral("pwd="), s.mid(s.indexOf(QLatin1Char(';')))); }},
};

void ReadBack(benchmark::State& state, const Case& c) {
    const ShownDataSource shown = ShownDataSource::Masked(c.dataSource(), c.password);
    const QString typed = c.edit(shown.Text());
    bool taken = false;
    for (auto _ : state) {
        taken = shown.OfTyped(typed).has_value();
        benchmark::DoNotOptimize(taken);
    }
    state.counters["taken"] = taken ? 1 : 0;
}

// `keys` PWD keys sharing one password of 20,000 bytes, every other mask deleted; or of 2,000 bytes, every
// other mask pasted over with a copy of the first mask the box made (the text then reads as shown; what it
// stands for stays below the size the allocator maps afresh for each read).
void SharedPassword(benchmark::State& state, int keys, bool told, bool copied) {
    std::string dataSource = "DSN=vt";
    const std::string password(copied ? 2'000 : 20'000, 'x');
    for (int k = 0; k < keys; ++k) {
        dataSource += ";PWD=" + password;
    }
    const ShownDataSource shown = ShownDataSource::Masked(dataSource, "");
    const qsizetype first = shown.Text().indexOf(kMask);
    QString typed;
    std::vector<qsizetype> origins;
    for (qsizetype i = 0, mask = 0; i < shown.Text().size(); ++i) {
        if (shown.Text().mid(i, kMask.size()) == kMask && mask++ % 2 == 1) {
            i += kMask.size() - 1;
            if (copied) {
                typed += kMask;
                for (qsizetype k = 0; k < kMask.size(); ++k) {
                    origins.push_back(first + k);
                }
            }
            continue;
        }
        typed += shown.Text()[i];
        origins.push_back(i);
    }
    bool taken = false;
    for (auto _ : state) {
        taken = shown.OfTyped(typed, nullptr, told ? &origins : nullptr).has_value();
        benchmark::DoNotOptimize(taken);
    }
    state.counters["taken"] = taken ? 1 : 0;
}

void RandomEdits(benchmark::State& state, bool path) {
    using veltro::testing::DataSourceEdits;
    int taken = 0;
    int shown = 0;
    int lost = 0;
    int moved = 0;
    int hidden = 0;
    int changed = 0;
    int bytes = 0;
    int again = 0;
    int outside = 0;
    int outsideTaken = 0;
    for (auto _ : state) {
        DataSourceEdits edits(1, path);
        taken = shown = lost = moved = hidden = changed = bytes = again = outside = outsideTaken = 0;
        for (int k = 0; k < 200'000; ++k) {
            const veltro::testing::DataSourceEdit e = edits.Next();
            const auto read = edits.Read(e);
            if (!DataSourceEdits::Unstorable(e).empty()) {
                ++outside;
                outsideTaken += read ? 1 : 0;
            }
            if (read) {
                ++taken;
                shown += DataSourceEdits::ShowsASecret(e, *read) ? 1 : 0;
                lost += DataSourceEdits::LosesASecret(e, *read) ? 1 : 0;
                moved += DataSourceEdits::MovesASecret(e, *read) ? 1 : 0;
                hidden += DataSourceEdits::HidesClearText(e, *read) ? 1 : 0;
                changed += DataSourceEdits::ChangesTextLeftAsShown(e, *read) ? 1 : 0;
                bytes += DataSourceEdits::StoresOtherBytes(e, *read) ? 1 : 0;
                again += DataSourceEdits::ShowsOtherThanTyped(e, *read) ? 1 : 0;
            }
        }
    }
    state.counters["taken"] = taken;
    state.counters["shown"] = shown;
    state.counters["lost"] = lost;
    state.counters["moved"] = moved;
    state.counters["hidden"] = hidden;
    state.counters["changed"] = changed;
    state.counters["other bytes"] = bytes;
    state.counters["shown again otherwise"] = again;
    state.counters["outside the code page"] = outside;
    state.counters["outside the code page, taken"] = outsideTaken;
}

void OrdinaryEdits(benchmark::State& state, bool path) {
    int taken = 0;
    int exact = 0;
    for (auto _ : state) {
        veltro::testing::OrdinaryEdits edits(1, path);
        taken = exact = 0;
        for (int k = 0; k < 100'000; ++k) {
            const veltro::testing::OrdinaryEdit e = edits.Next();
            const auto read = edits.Read(e);
            taken += read ? 1 : 0;
            exact += read == e.expected ? 1 : 0;
        }
    }
    state.counters["taken"] = taken;
    state.counters["exact"] = exact;
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const bool path : {false, true}) {
        benchmark::RegisterBenchmark(path ? "ordinary edits/path box" : "ordinary edits", OrdinaryEdits, path)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(path ? "random edits/path box" : "random edits", RandomEdits, path)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) {
            ReadBack(state, c);
        })->Unit(benchmark::kMillisecond);
    }
    for (const int keys : {500, 2000}) {
        for (const bool told : {true, false}) {
            const std::string name = "shared password/" + std::to_string(keys) +
                                     " keys, every other mask deleted/" + (told ? "told" : "untold");
            benchmark::RegisterBenchmark(name.c_str(), SharedPassword, keys, told, false)
                ->Unit(benchmark::kMillisecond);
        }
        const std::string name =
            "shared password/" + std::to_string(keys) + " keys, every other mask a copy of the first/told";
        benchmark::RegisterBenchmark(name.c_str(), SharedPassword, keys, true, true)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
