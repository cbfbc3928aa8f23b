#pragma once

// The built engine library for window tests that run it: registered once a process in a registration store of
// its own.
#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace veltro::test_support {

// Registers libcorvane.so into a store in a fresh folder named after `owner` and the process, which becomes
// the current folder: loading the library truncates log.txt in the current folder, so the engine's log of
// this process lies there. The folder goes when the process ends. Returns it.
inline const std::filesystem::path& RegisterEngineOnce(const char* owner) {
    namespace fs = std::filesystem;
    static const fs::path dir = [owner] {
        const fs::path made = fs::temp_directory_path() /
                              ("veltro_" + std::string(owner) + "_engine_" + std::to_string(::getpid()));
        fs::remove_all(made);
        fs::create_directories(made);
        fs::current_path(made);
        ::setenv("VELTRO_COM_REGISTRY", (made / "registry.ini").c_str(), 1);
        const std::string library = std::string(VELTRO_LIB_DIR) + "/libcorvane.so";
        void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << ::dlerror();
        auto reg =
            handle ? reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, "DllRegisterServer")) : nullptr;
        EXPECT_TRUE(reg && reg() == S_OK);
        return made;
    }();
    static const bool removed = [] {
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(dir, ec);
        });
        return true;
    }();
    (void)removed;
    return dir;
}

} // namespace veltro::test_support
