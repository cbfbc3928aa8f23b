/*
 * Moves the review and export options between an options file and memory. Reading loads the file
 * into one document, converts each text to the width of its setter and falls back key by key, so a
 * bad entry costs just that entry. The results go to the process-wide gOptions, except for one
 * number kept in gMatchSetting. Saving goes through a ProfileDraft and takes its values from the
 * caller, not from gOptions.
 */
#include "frontend/core/options.h"

#include "frontend/core/match_setting.h"
#include "frontend/core/profile_draft.h"
#include "platform/ini/profile.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

#include <optional>
#include <string_view>

namespace veltro {

namespace {

Goptions DefaultOptions() {
    Goptions o;
    SetDefaultOptions(o);
    return o;
}

constexpr std::uint32_t kValueSize = 255;
constexpr std::string_view kNotAvailable = "Not Available";

// The value of a key converted by `convert`, or nothing when the key is absent, holds "Not Available" or
// does not convert: one bad value must not keep the rest of the file from being read.
template <class Convert>
auto ReadOption(const ini::ProfileDocument& file, const char* section, const char* key, Convert convert)
    -> std::optional<decltype(convert(std::string_view()))> {
    std::string v = file.Get(section, key, kNotAvailable, kValueSize);
    if (v == kNotAvailable) {
        return std::nullopt;
    }
    try {
        return convert(v);
    } catch (const vb::VbError&) {
        return std::nullopt;
    }
}

// Colours need 32 bits: the built-in pair2color is 16777215, far above the 32767 that a 16-bit
// number holds.
std::int32_t ToInt32(std::string_view v) {
    return vb::CLng(v);
}
std::int16_t ToInt16(std::string_view v) {
    return vb::CInt(v);
}
std::int16_t ToFlag(std::string_view v) {
    return vb::CBool(v);
}

} // namespace

Goptions gOptions;
// Filled by a function call before main starts; the initializer of a global in another source file
// may run earlier and still see zeros here.
Goptions gDefaultOptions = DefaultOptions();

void SetDefaultOptions(Goptions& o) {
    // With red in the lowest byte, C0FFFF is red FF, green FF, blue C0, a pale yellow, and C0C0FF
    // is a pale red.
    o.missingcolor(0xC0FFFF);
    o.nomatchcolor(0xC0C0FF);
    o.pair1color(0xC0C0C0);
    o.pair2color(0xFFFFFF);
    o.sortfile1(vb::kFalse);
    o.delimiter(9);
}

void ReadOptionsFile(const std::string& path) {
    // Read once for all its keys; a file that cannot be read whole has none.
    ini::ProfileDocument file;
    file.Load(text::ReadablePath(path));
    auto read = [&file](const char* section, const char* key, auto convert) {
        return ReadOption(file, section, key, convert);
    };
    Goptions& o = gOptions;
    const Goptions& d = gDefaultOptions;
    o.pair1color(read("Manual Review", "pair1color", ToInt32).value_or(d.pair1color()));
    o.pair2color(read("Manual Review", "pair2color", ToInt32).value_or(d.pair2color()));
    o.nomatchcolor(read("Manual Review", "nomatchcolor", ToInt32).value_or(d.nomatchcolor()));
    o.missingcolor(read("Manual Review", "missingcolor", ToInt32).value_or(d.missingcolor()));
    o.sortfile1(read("Manual Review", "CRoption1", ToFlag).value_or(o.sortfile1()));
    // The exports rely on a delimiter: without one in the file they use the built-in tab.
    o.delimiter(read("Export", "Delimiter", ToInt16).value_or(d.delimiter()));
    // The statuses fall back to o, not d: SetDefaultOptions sets none of them, so d holds 0 and
    // would switch off choices already in force.
    o.tMatch(read("Export", "True Match", ToInt16).value_or(o.tMatch()));
    o.fmatch(read("Export", "False Match", ToInt16).value_or(o.fmatch()));
    o.umatch(read("Export", "Uncertain Match", ToInt16).value_or(o.umatch()));
    // Needs a settings object in gMatchSetting when the key is present. The number goes into the
    // object current at this moment; a fresh one put in its place later starts at 0 again.
    if (auto v = read("Data Link", "TabardUser", ToInt16)) {
        gMatchSetting->TabardUser(*v);
    }
}

bool WriteOptionsFile(const std::string& path, OptionsScope scope, const Goptions& values,
                      std::int16_t tabardUser, std::string* refusal) {
    // Starting from Empty instead would drop the keys that the branch taken below does not write.
    ProfileDraft f(text::WritablePath(path), ProfileDraft::Start::CopyOfFile);
    auto number = [](long long n) { return std::to_string(n); };
    const char* sort = values.sortfile1() != 0 ? "True" : "False";
    if (scope == OptionsScope::DataLink) {
        f.Write("Data Link", "TabardUser", number(tabardUser));
        f.Write("Manual Review", "CRoption1", sort);
    } else {
        f.Write("Manual Review", "pair1color", number(values.pair1color()));
        f.Write("Manual Review", "pair2color", number(values.pair2color()));
        f.Write("Manual Review", "nomatchcolor", number(values.nomatchcolor()));
        f.Write("Manual Review", "missingcolor", number(values.missingcolor()));
        f.Write("Manual Review", "CRoption1", sort);
        f.Write("Export", "True Match", number(values.tMatch()));
        f.Write("Export", "False Match", number(values.fmatch()));
        f.Write("Export", "Uncertain Match", number(values.umatch()));
        f.Write("Export", "Delimiter", number(values.delimiter()));
    }
    // Commit has to run before the note is copied, because it can still set it.
    const bool saved = f.Commit();
    if (refusal) {
        *refusal = f.refusalNote();
    }
    return saved;
}

} // namespace veltro
