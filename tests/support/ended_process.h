#pragma once

// A process id that named a process of this machine a moment ago and names none now, for tests of what a
// killed process leaves behind.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veltro::test_support {

// Starts a child that ends at once, waits for it, and returns its id.
inline pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace veltro::test_support
