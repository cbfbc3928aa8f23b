#pragma once

#include "platform/com/com.h"

namespace veltro::com {

// The class factory of a server library's creatable class, kept as a static object of the library: its
// reference count does not decide its life.
class ClassFactory final : public IClassFactory {
public:
    // `create` makes an object and returns its unknown (the inner one when `outer` is set) holding one
    // reference, or nullptr when memory runs out. `lock` adds (true) or drops (false) a server lock. A class
    // that is not `aggregatable` refuses every outer unknown; one that is can only be asked for its inner
    // unknown when aggregated.
    ClassFactory(IUnknown* (*create)(IUnknown* outer), void (*lock)(bool), bool aggregatable)
        : create_(create), lock_(lock), aggregatable_(aggregatable) {}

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
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
        if (!out) {
            return E_POINTER;
        }
        *out = nullptr;
        if (outer && (!aggregatable_ || !(iid == IID_IUnknown))) {
            return CLASS_E_NOAGGREGATION;
        }
        IUnknown* object = create_(outer);
        if (!object) {
            return E_OUTOFMEMORY;
        }
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT LockServer(int lock) override {
        lock_(lock != 0);
        return S_OK;
    }

private:
    IUnknown* (*create_)(IUnknown* outer);
    void (*lock_)(bool);
    bool aggregatable_;
};

} // namespace veltro::com
