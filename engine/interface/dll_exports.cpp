// The in-process server entry points of libcorvane.so: class object, unload check and self-registration.
#include "engine/interface/callback_server.h"
#include "engine/interface/module.h"
#include "platform/com/registry.h"

namespace {

using corvane::CallbackServer;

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
        // An aggregated object can only be asked for its inner unknown.
        if (outer && !(iid == IID_IUnknown)) {
            return CLASS_E_NOAGGREGATION;
        }
        IUnknown* inner = CallbackServer::Create(outer);
        if (!inner) {
            return E_OUTOFMEMORY;
        }
        HRESULT hr = inner->QueryInterface(iid, out);
        inner->Release();
        return hr;
    }
    HRESULT LockServer(int lock) override {
        if (lock) {
            corvane::ModuleAddRef();
        } else {
            corvane::ModuleRelease();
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
    if (!(clsid == CLSID_CallbackServer)) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return gFactory.QueryInterface(iid, out);
}

VELTRO_COM_EXPORT HRESULT DllCanUnloadNow() { return corvane::ModuleInUse() ? S_FALSE : S_OK; }

VELTRO_COM_EXPORT HRESULT DllRegisterServer() {
    using namespace veltro::com;
    std::string self = ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    ClassRegistration cls;
    cls.clsid = CLSID_CallbackServer;
    cls.description = "CallbackServer Class";
    cls.progId = kCorvaneProgId;
    cls.versionIndependentProgId = kCorvaneVersionIndependentProgId;
    cls.libraryPath = self;
    cls.threadingModel = "Apartment";
    cls.typeLib = LIBID_CORVANELib;
    TypeLibRegistration lib{LIBID_CORVANELib, "1.0", "0x409", "Corvane 1.0 Type Library", self};
    HRESULT hr = RegisterClass(cls);
    if (SUCCEEDED(hr)) {
        hr = RegisterTypeLib(lib);
    }
    if (SUCCEEDED(hr)) {
        hr = RegisterInterface(IID_ICallbackServer, "ICallbackServer", "ICallbackServer Interface", LIBID_CORVANELib);
    }
    if (SUCCEEDED(hr)) {
        hr = RegisterInterface(IID_ICallbackEntry, "ICallbackEntry", "ICallbackEntry Interface", LIBID_CORVANELib);
    }
    return hr;
}

VELTRO_COM_EXPORT HRESULT DllUnregisterServer() {
    using namespace veltro::com;
    HRESULT hr = UnregisterClass(CLSID_CallbackServer);
    HRESULT hr2 = UnregisterTypeLib(LIBID_CORVANELib);
    HRESULT hr3 = UnregisterInterface(IID_ICallbackServer);
    HRESULT hr4 = UnregisterInterface(IID_ICallbackEntry);
    for (HRESULT h : {hr2, hr3, hr4}) {
        if (FAILED(h)) {
            hr = h;
        }
    }
    return hr;
}
