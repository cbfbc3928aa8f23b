#pragma once

namespace corvane {

// Hands the pages of freed heap memory back to the system. The C library keeps freed blocks for later
// allocations; after a phase whose large temporaries are gone, and whose successor allocates elsewhere
// (in another thread's heap, or in mapped buffers), those pages would only add to the run's peak.
void ReturnFreeHeapPages();

} // namespace corvane
