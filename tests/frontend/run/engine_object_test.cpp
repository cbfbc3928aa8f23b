// The engine object a window creates by its ProgID, with its sink registered.
#include "frontend/run/class1.h"
#include "frontend/run/engine_object.h"
#include "tests/platform/forms/support/forms_test.h"

#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace veltro {
namespace {

namespace fs = std::filesystem;

// One test: the library loads once a process, and its load truncates log.txt in the current folder.
TEST(EngineObjectTest, ComesFromTheRegistrationStoreWithItsSinkAdvised) {
    forms::FakeServices fake;
    fake.Install();
    fake.onUnexpected = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
    const fs::path dir = fs::temp_directory_path() / ("veltro_engine_object_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path oldCwd = fs::current_path();
    fs::current_path(dir);
    ::setenv("VELTRO_COM_REGISTRY", (dir / "registry.ini").c_str(), 1);

    fake.QueueMsgBox(forms::vbOK);
    EXPECT_FALSE(CreateEngineObject());
    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    EXPECT_EQ(fake.MessageBoxes()[0].text,
              QStringLiteral("The linkage engine is not registered: run regsvr on libcorvane.so."));

    const std::string library = std::string(VELTRO_LIB_DIR) + "/libcorvane.so";
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    auto reg = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, "DllRegisterServer"));
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg(), S_OK);

    {
        EngineObject engine = CreateEngineObject();
        ASSERT_TRUE(engine);
        // The object holds the sink the helper advised: a second one is refused.
        Class1* second = Class1::Create();
        EXPECT_TRUE(FAILED(engine->KepAdvise(second)));
        second->Release();
        // Moving hands the one reference over.
        EngineObject other = std::move(engine);
        EXPECT_FALSE(engine);
        EXPECT_TRUE(other);
    }
    EXPECT_EQ(fake.MessageBoxes().size(), 1u);

    fs::current_path(oldCwd);
    ::unsetenv("VELTRO_COM_REGISTRY");
    fs::remove_all(dir);
}

} // namespace
} // namespace veltro
