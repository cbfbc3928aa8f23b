#include "engine/report/nonmatch_report.h"

#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"

#include <algorithm>
#include <vector>

namespace corvane {

ReportResult WriteCompleteNonmatchReport(const PairList& pairs, const Sink& sink) {
    const EngineSettings& s = Settings();
    std::vector<std::uint32_t> paired;
    paired.reserve(pairs.size());
    for (const ScoredPair& pair : pairs) {
        paired.push_back(pair.file2Record);
    }
    std::sort(paired.begin(), paired.end());
    paired.erase(std::unique(paired.begin(), paired.end()), paired.end());

    ReportFile file;
    if (!file.Open(s.nonmatchReportName)) {
        return ReportResult::Failed;
    }
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    if (reader.Open(veltro::text::ReadablePath(s.fileName0))) {
        std::string_view line;
        if (s.startRow0 == 2) {
            reader.ReadLine(line);
        }
        std::size_t cursor = 0;
        for (std::uint64_t i = 0; reader.ReadLine(line); ++i) {
            sink.Event1(static_cast<INT>(i), s.rows0);
            if (cursor < paired.size() && paired[cursor] == i) {
                ++cursor;
            } else {
                file.Line(line);
            }
        }
        if (reader.Failed()) {
            // A report missing lines would pass for a complete one.
            Log().Line("cannot read ", s.fileName0);
            return ReportResult::Failed;
        }
    }
    if (!file.Commit()) {
        return ReportResult::Failed;
    }
    Log().Line("complete nonmatch report");
    return ReportResult::Written;
}

} // namespace corvane
