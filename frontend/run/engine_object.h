#pragma once

#include "engine/interface/corvane_interfaces.h"

#include <functional>

namespace veltro {

// A window's engine object, released when the holder goes. Empty when the engine could not be created.
class EngineObject {
public:
    EngineObject() = default;
    // Takes over one reference of `server`.
    explicit EngineObject(ICallbackServer* server) : server_(server) {}
    ~EngineObject() { reset(); }
    EngineObject(EngineObject&& other) noexcept : server_(other.server_) { other.server_ = nullptr; }
    EngineObject& operator=(EngineObject&& other) noexcept;
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    ICallbackServer* get() const { return server_; }
    ICallbackServer* operator->() const { return server_; }
    explicit operator bool() const { return server_ != nullptr; }
    void reset();

private:
    ICallbackServer* server_ = nullptr;
};

// Creates the engine object by its ProgID and registers a new Class1 sink on it with KepAdvise (the engine
// holds the sink for the object's life). When the engine is not registered, or its library cannot be
// loaded, shows "The linkage engine is not registered: run regsvr on libcorvane.so." and returns an empty
// holder.
EngineObject CreateEngineObject();

// Where CreateEngineObject takes its objects from, in place of the registration store: a function giving a
// new object with one reference for the caller, or nullptr when none can be made. For tests, which hand out
// recording objects; an empty function restores the store.
void SetEngineMaker(std::function<ICallbackServer*()> maker);

} // namespace veltro
