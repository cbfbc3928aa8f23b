/*
 * Dumps the linking values of a record store for diagnosis, one sorted text file per field. The
 * per-store loop asks for each file's path first and passes it on with the store's field number.
 * Failures go to the log and are not returned, so a caller cannot tell whether a dump was written.
 */
#include "engine/run/field_dumps.h"

#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/sort_index.h"
#include "platform/text/atomic_file.h"
#include "platform/text/program_paths.h"
#include "platform/text/writable_path.h"

#include <numeric>
#include <string_view>
#include <vector>

namespace corvane {

namespace {
// Not alphabetical after "u": the names the dumps have always had.
constexpr std::string_view kDumpNameCharacters = "0123456789abcdefghijklmnopqrstuvxwyz";
} // namespace

void WriteSortedFieldValues(const RecordStore& store, std::uint32_t f, const std::string& path) {
    const auto n = static_cast<std::int32_t>(store.NumRecords());
    // These are views, not copies, so the text they point to must stay put until the output is
    // built.
    std::vector<std::string_view> keys(static_cast<std::size_t>(n));
    for (std::int32_t r = 0; r < n; ++r) {
        keys[static_cast<std::size_t>(r)] = store.FieldValue(static_cast<std::uint32_t>(r), f);
    }
    std::vector<std::int32_t> index(static_cast<std::size_t>(n));
    // Starts as 0, 1, 2, ...; the sort reorders these record numbers while `keys` stays in record
    // order.
    std::iota(index.begin(), index.end(), 0);
    SortIndexByText(keys.data(), n, index.data());

    std::string text;
    for (std::int32_t r : index) {
        text.append(keys[static_cast<std::size_t>(r)]);
        text.append("\r\n");
    }
    veltro::text::AtomicFileWriter writer;
    if (!writer.Open(path)) {
        Log().Line("cannot create ", path, writer.RefusalNote());
        return;
    }
    writer.Write(text);
    if (!writer.Commit()) {
        Log().Line("cannot write ", path, writer.RefusalNote());
    }
}

std::string FieldDumpPath(int fileNumber, int i) {
    const auto names = static_cast<int>(kDumpNameCharacters.size());
    // Checked before indexing the name characters: 32 gives "x", 36 gives an empty path.
    if (fileNumber < 0 || fileNumber >= names || i < 0 || i >= names) {
        return {};
    }
    return veltro::text::WritablePath(Settings().appPath + "/temp/field_" +
                                      kDumpNameCharacters[static_cast<std::size_t>(fileNumber)] + "_" +
                                      kDumpNameCharacters[static_cast<std::size_t>(i)] + ".txt");
}

void WriteFieldDumps(const RecordStore& store, int fileNumber) {
    const EngineSettings& s = Settings();
    for (int i = 0; i < s.numLinkFields; ++i) {
        const std::string path = FieldDumpPath(fileNumber, i);
        if (path.empty()) {
            // Stopping loses nothing: later fields have no name either, and a bad `fileNumber`
            // already fails at field 0.
            return;
        }
        // Linking fields follow the blocking-only ones: with 2 of those, linking field 0 is store
        // field 2, though its file is named 0.
        WriteSortedFieldValues(store, static_cast<std::uint32_t>(s.numBlockingOnlyFields + i), path);
    }
}

} // namespace corvane
