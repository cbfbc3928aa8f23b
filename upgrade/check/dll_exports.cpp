// The in-process server entry points of libqvUpgrade.so: class object, unload check, self-registration, and
// the host's stand-ins for the desktop.
#include "platform/com/class_factory.h"
#include "platform/com/registry.h"
#include "platform/forms/services.h"
#include "upgrade/check/host_services.h"
#include "upgrade/check/mod_general.h"
#include "upgrade/check/upgrade.h"

namespace {

// A static factory serves each request, so it lives as long as the library. A lock takes a module
// reference and an unlock gives it back, so the calls must be paired.
veltro::com::ClassFactory
gFactory([](IUnknown*) -> IUnknown* { return qvupgrade::Upgrade::Create(); },
         [](bool lock) { lock ? qvupgrade::ModuleAddRef() : qvupgrade::ModuleRelease(); }, false);

} // namespace

// The out pointer is cleared before the class check, so a caller asking for an unknown class gets
// null with the error.
VELTRO_COM_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (!(clsid == CLSID_Upgrade)) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return gFactory.QueryInterface(iid, out);
}

// S_FALSE is also a success code, so callers must compare with S_OK; SUCCEEDED holds for both
// answers.
VELTRO_COM_EXPORT HRESULT DllCanUnloadNow() {
    return qvupgrade::ModuleInUse() ? S_FALSE : S_OK;
}

// Each step runs only if the one before succeeded. A failure ends the sequence without undoing the
// entries already made.
VELTRO_COM_EXPORT HRESULT DllRegisterServer() {
    using namespace veltro::com;
    // Looking up the path by this function's own address finds the library, not the program that
    // loaded it.
    const std::string self = ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    ClassRegistration cls;
    cls.clsid = CLSID_Upgrade;
    cls.description = "qvUpgrade.Upgrade";
    cls.progId = kUpgradeProgId;
    cls.versionIndependentProgId = kUpgradeVersionIndependentProgId;
    cls.libraryPath = self;
    cls.threadingModel = "Apartment";
    cls.typeLib = LIBID_qvUpgrade;
    HRESULT hr = RegisterClass(cls);
    if (SUCCEEDED(hr)) {
        hr = RegisterTypeLib({LIBID_qvUpgrade, "1.0", "0x0", "qvUpgrade", self});
    }
    if (SUCCEEDED(hr)) {
        hr = RegisterInterface(IID__Upgrade, "_Upgrade", "_Upgrade", LIBID_qvUpgrade);
    }
    return hr;
}

// Removal goes on past a failure, so one missing entry does not keep the others in place. The last
// failing result is returned, and a later success does not hide it.
VELTRO_COM_EXPORT HRESULT DllUnregisterServer() {
    using namespace veltro::com;
    HRESULT hr = UnregisterClass(CLSID_Upgrade);
    for (HRESULT h : {UnregisterTypeLib(LIBID_qvUpgrade), UnregisterInterface(IID__Upgrade)}) {
        if (FAILED(h)) {
            hr = h;
        }
    }
    return hr;
}

VELTRO_COM_EXPORT void qvUpgradeSetHostServices(const QvUpgradeHostServices* services) {
    qvupgrade::SetConnectionTest(services ? services->isConnected : nullptr);
    veltro::forms::MessageBoxService* box = services ? services->messageBox : nullptr;
    veltro::forms::Seam<veltro::forms::MessageBoxService>::Set(box);
    qvupgrade::SetMessageBoxOverride(box != nullptr);
}
