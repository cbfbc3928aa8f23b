// The in-process server entry points of libcorvane.so: class object, unload check and self-registration.
#include "engine/interface/callback_server.h"
#include "engine/interface/module.h"
#include "platform/com/class_factory.h"
#include "platform/com/registry.h"

namespace {

using corvane::CallbackServer;

// Passed to the factory as its lock callback, so server locks enter the same module bookkeeping
// that DllCanUnloadNow consults through ModuleInUse.
void LockModule(bool lock) {
    if (lock) {
        corvane::ModuleAddRef();
    } else {
        corvane::ModuleRelease();
    }
}

// The engine's object can be aggregated; an aggregated one can only be asked for its inner unknown.
veltro::com::ClassFactory gFactory(&CallbackServer::Create, &LockModule, true);

} // namespace

// The out pointer is cleared before the class check, so a caller who asks for an unknown class
// gets null along with the error. Otherwise the one static factory answers the query for iid
// itself.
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

// S_FALSE is also a success code, so a host must compare the answer with S_OK; SUCCEEDED would
// hold for both.
VELTRO_COM_EXPORT HRESULT DllCanUnloadNow() { return corvane::ModuleInUse() ? S_FALSE : S_OK; }

// Each step runs only if the ones before it succeeded, so the result is the first failure.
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

// Unlike registration, all four removals run whatever the others return, so one failed step does
// not keep the rest registered. A later failure replaces an earlier one: if the class and the last
// interface both fail, hr4 is returned.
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
