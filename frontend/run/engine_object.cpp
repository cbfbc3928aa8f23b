/*
 * Makes an engine object and keeps it alive as long as its holder. Creation asks the maker set by
 * SetEngineMaker or, when that is empty, the COM registration; a null server shows the message and
 * gives an empty holder.
 */
#include "frontend/run/engine_object.h"

#include "frontend/run/class1.h"
#include "platform/com/registry.h"
#include "platform/forms/services.h"

namespace veltro {

EngineObject& EngineObject::operator=(EngineObject&& other) noexcept {
    // Without this test a self-assignment would release the server and end up empty.
    if (this != &other) {
        reset();
        server_ = other.server_;
        other.server_ = nullptr;
    }
    return *this;
}

void EngineObject::reset() {
    if (server_) {
        server_->Release();
        server_ = nullptr;
    }
}

namespace {

std::function<ICallbackServer*()>& Maker() {
    static std::function<ICallbackServer*()> maker;
    return maker;
}

} // namespace

void SetEngineMaker(std::function<ICallbackServer*()> maker) {
    Maker() = std::move(maker);
}

EngineObject CreateEngineObject() {
    void* out = nullptr;
    if (Maker()) {
        out = Maker()();
    } else if (FAILED(com::CreateObject(kCorvaneVersionIndependentProgId, IID_ICallbackServer, &out))) {
        out = nullptr;
    }
    if (!out) {
        forms::MsgBox(QStringLiteral("The linkage engine is not registered: run regsvr on libcorvane.so."),
                      forms::vbCritical);
        return EngineObject();
    }
    EngineObject engine(static_cast<ICallbackServer*>(out));
    Class1* sink = Class1::Create();
    engine->KepAdvise(sink);
    // Drops the creation reference; the one the engine holds keeps the sink alive.
    sink->Release();
    return engine;
}

} // namespace veltro
