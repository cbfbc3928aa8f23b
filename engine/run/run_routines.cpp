#include "engine/run/run_routines.h"

#include "engine/settings/engine_log.h"

// The runs are not built yet: each says so in the log and sends no outcome code, so that nothing can take
// an unbuilt run for a finished one.
namespace corvane {

namespace {
void NotBuilt(const char* routine) {
    Log().Line(routine, ": this run is not available in this build");
}
} // namespace

void RunInMemoryLinkage(const Sink&) {
    NotBuilt("SimulateCallback0");
}

} // namespace corvane
