// The in-process server entry points of libqvUpgrade.so: class object, unload check, self-registration, and
// the host's stand-ins for the desktop.
#include "platform/com/registry.h"
#include "platform/forms/services.h"
#include "upgrade/check/host_services.h"
#include "upgrade/check/mod_general.h"
#include "upgrade/check/upgrade.h"

namespace {

using qvupgrade::Upgrade;

class ClassFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a static object: its count does not decide its life.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
        if (!out) {
            return E_POINTER;
        }
        *out = nullptr;
        if (outer) {
            return CLASS_E_NOAGGREGATION;
        }
        Upgrade* object = Upgrade::Create();
        if (!object) {
            return E_OUTOFMEMORY;
        }
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT LockServer(int lock) override {
        if (lock) {
            qvupgrade::ModuleAddRef();
        } else {
            qvupgrade::ModuleRelease();
        }
        return S_OK;
    }
};

ClassFactory gFactory;

} // namespace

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

VELTRO_COM_EXPORT HRESULT DllCanUnloadNow() { return qvupgrade::ModuleInUse() ? S_FALSE : S_OK; }

VELTRO_COM_EXPORT HRESULT DllRegisterServer() {
    using namespace veltro::com;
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
