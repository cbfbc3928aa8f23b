// Registers the real libcorvane.so in a temporary registration store and creates objects through it.
#include "engine/interface/corvane_interfaces.h"
#include "platform/com/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Returns the bytes unchanged; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One test, because the library loads once per process and its load truncates log.txt in the current folder.
TEST(ComRegistration, CreatesTheEngineByProgIdThroughTheStore) {
    fs::path dir = fs::temp_directory_path() / ("veltro_com_" + std::to_string(::getpid()));
    // A process id can come round again, so a folder left by an earlier run is removed first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::setenv("VELTRO_COM_REGISTRY", (dir / "registry.ini").c_str(), 1);
    const fs::path oldCwd = fs::current_path();
    // Must come before the library is loaded, because the load truncates log.txt in whatever
    // folder is current. The old line written next gives it something to remove.
    fs::current_path(dir);
    std::ofstream(dir / "log.txt") << "old lines of an earlier process\n";

    void* out = nullptr;
    // Creation has to fail while the temporary store is still empty; this shows that the later
    // successes come from the registration made by this test.
    EXPECT_EQ(veltro::com::CreateObject("Corvane.CallbackServer", IID_ICallbackServer, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);

    const std::string library = std::string(VELTRO_LIB_DIR) + "/libcorvane.so";
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    EXPECT_EQ(ReadFile(dir / "log.txt"), ""); // truncated on load
    auto reg = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, "DllRegisterServer"));
    auto unreg = reinterpret_cast<DllUnregisterServerFn>(::dlsym(handle, "DllUnregisterServer"));
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    // Stops here if an entry point was not found, since the calls below would go through a null
    // pointer.
    ASSERT_TRUE(reg && unreg && canUnload && getClassObject);
    ASSERT_EQ(reg(), S_OK);

    const std::string store = ReadFile(dir / "registry.ini");
    for (const char* expected :
         {"[CLSID:{343C8A72-9110-4AC5-AB0E-AEADD9E4D11F}]", "Description=CallbackServer Class",
          "ProgID=Corvane.CallbackServer.1", "ThreadingModel=Apartment", "CurVer=Corvane.CallbackServer.1",
          "[Interface:{F73886CA-1871-423D-9611-565095314BCF}]", "HelpString=ICallbackServer Interface",
          "[Interface:{D072EB42-D7BD-46F2-85C0-A7B285061859}]",
          "[TypeLib:{1EFC074E-0DD0-4E25-9330-A608B2753031}]", "HelpString=Corvane 1.0 Type Library"}) {
        EXPECT_NE(store.find(expected), std::string::npos) << expected;
    }
    // The store holds the resolved path, so the build path is made canonical before the two are
    // compared.
    EXPECT_EQ(veltro::com::ServerLibraryOf(CLSID_CallbackServer), fs::canonical(library).string());

    EXPECT_EQ(canUnload(), S_OK);
    ICallbackServer* a = nullptr;
    ICallbackServer* b = nullptr;
    ICallbackServer* c = nullptr;
    // The same class is reached in three ways: by the plain ProgID, by the versioned one and by
    // the CLSID as text. The three objects then keep the library in use.
    ASSERT_EQ(veltro::com::CreateObject("Corvane.CallbackServer", IID_ICallbackServer,
                                        reinterpret_cast<void**>(&a)),
              S_OK);
    ASSERT_EQ(veltro::com::CreateObject("Corvane.CallbackServer.1", IID_ICallbackServer,
                                        reinterpret_cast<void**>(&b)),
              S_OK);
    ASSERT_EQ(veltro::com::CreateObject("{343C8A72-9110-4AC5-AB0E-AEADD9E4D11F}", IID_ICallbackServer,
                                        reinterpret_cast<void**>(&c)),
              S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);

    // The object answers IUnknown and nothing it does not implement.
    void* unknown = nullptr;
    EXPECT_EQ(a->QueryInterface(IID_IUnknown, &unknown), S_OK);
    // A successful query adds a reference. Left unreleased, it would keep the object alive, and
    // the unload check after the three releases would still give S_FALSE.
    static_cast<IUnknown*>(unknown)->Release();
    void* none = nullptr;
    EXPECT_EQ(a->QueryInterface(IID_ICallbackEntry, &none), E_NOINTERFACE);

    // Each log line reaches the file complete, at once.
    a->getFileName(u"/data/file1.txt");
    // An exact match, so it also shows that registering and creating objects wrote nothing to the
    // log.
    EXPECT_EQ(ReadFile(dir / "log.txt"), "name=/data/file1.txt\n");

    a->Release();
    b->Release();
    c->Release();
    EXPECT_EQ(canUnload(), S_OK);

    // A server lock keeps the library in use.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_CallbackServer, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    factory->LockServer(1);
    EXPECT_EQ(canUnload(), S_FALSE);
    factory->LockServer(0);
    // The factory is still held at this point, so its own reference does not keep the library in
    // use; only the lock did.
    EXPECT_EQ(canUnload(), S_OK);
    // Aggregation: only the inner unknown may be asked for.
    void* agg = nullptr;
    // The factory merely serves as a non-null outer object. The request is refused because it asks
    // for ICallbackServer instead of IUnknown.
    EXPECT_EQ(factory->CreateInstance(factory, IID_ICallbackServer, &agg), CLASS_E_NOAGGREGATION);
    factory->Release();

    ASSERT_EQ(unreg(), S_OK);
    // Unregistering brings back the result seen before registration, although the library is still
    // loaded.
    EXPECT_EQ(veltro::com::CreateObject("Corvane.CallbackServer", IID_ICallbackServer, &out),
              REGDB_E_CLASSNOTREG);

    // Leaves the folder before deleting it, so the process does not end up with a current folder
    // that no longer exists.
    fs::current_path(oldCwd);
    ::unsetenv("VELTRO_COM_REGISTRY");
    fs::remove_all(dir);
}

} // namespace
