#pragma once

#include <functional>
#include <utility>

namespace veltro::forms {

// One event of a control or form, with at most one handler, as the forms runtime has it. Window code
// connects its handler once, while the form is built: `cmdApply.Click.connect(this,
// &config0::cmdApply_Click)`.
template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    void connect(Handler handler) { handler_ = std::move(handler); }
    template <class Object, class Method> void connect(Object* object, Method method) {
        handler_ = [object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); };
    }
    void disconnect() { handler_ = nullptr; }
    bool connected() const { return static_cast<bool>(handler_); }

    // Runs the handler directly. Controls raise their events through Control::raise instead, which keeps
    // the form alive and quiet until it has loaded.
    void call(Args... args) const {
        if (handler_)
            handler_(std::forward<Args>(args)...);
    }

private:
    Handler handler_;
};

} // namespace veltro::forms
