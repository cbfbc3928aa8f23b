#include "engine/store/heap_pages.h"

#include <cstdlib> // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvane {

void ReturnFreeHeapPages() {
#if defined(__GLIBC__)
    malloc_trim(0); // every thread's heap, free pages within them as well as at their ends
#endif
}

} // namespace corvane
