// regsvr: registers or unregisters a server library in the registration store.
//   regsvr [-u] <library.so>
#include "platform/com/com.h"
#include "platform/com/registry.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>

// Loads the library and calls its own registration entry point, which does the writing to the
// store. Exits with 2 for wrong usage, 1 when loading, lookup or the call fails, and 0 on success.
int main(int argc, char** argv) {
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0) {
            unregister = true;
        } else if (!library) {
            library = argv[i];
        } else {
            // A second library name is refused by clearing the first, which leads to the usage
            // message.
            library = nullptr;
            break;
        }
    }
    if (!library) {
        std::fprintf(stderr, "usage: regsvr [-u] <library>\n");
        return 2;
    }
    std::error_code ec;
    // dlopen searches the system's library directories for a name without a slash; an absolute
    // path names the file itself.
    std::string path = std::filesystem::absolute(library, ec).string();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", path.c_str(), ::dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // Both entry points have the same signature, so one function type serves for either.
    auto fn = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, entry));
    if (!fn) {
        std::fprintf(stderr, "regsvr: %s has no %s\n", path.c_str(), entry);
        return 1;
    }
    HRESULT hr = fn();
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s failed (0x%08X); store %s\n", entry, static_cast<unsigned>(hr),
                     veltro::com::RegistryPath().c_str());
        return 1;
    }
    std::printf("%s succeeded for %s (store %s)\n", entry, path.c_str(), veltro::com::RegistryPath().c_str());
    return 0;
}
