#pragma once

#include "platform/forms/control.h"
#include "platform/forms/units.h"

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace veltro::forms {

// A control array (Command1(0), ViewCMD(0..8)): elements of one control class sharing a name and handlers,
// each handler receiving the element's index. Elements are made with Load, at design time in the form's
// constructor or later from code, and are numbered freely.
template <class T, class Parent = Container> class ControlArray {
public:
    ControlArray(Parent& parent, const QString& name) : parent_(parent), name_(name) {}

    // Makes element `index`. Raises 360 when it exists already.
    T& Load(int index) {
        if (exists(index))
            throw FormsError(360, QStringLiteral("Object already loaded"));
        auto made = std::make_unique<T>(parent_, name_);
        made->setIndex(index);
        T& element = *made;
        items_.emplace(index, std::move(made));
        for (auto& bind : binders_)
            bind(element);
        return element;
    }
    void Unload(int index) { items_.erase(index); }

    // Raises 340 for an element that does not exist.
    T& operator()(int index) const {
        auto it = items_.find(index);
        if (it == items_.end())
            throw FormsError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(index));
        return *it->second;
    }
    bool exists(int index) const { return items_.count(index) != 0; }
    int Count() const { return static_cast<int>(items_.size()); }
    int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
    int UBound() const { return items_.empty() ? 0 : items_.rbegin()->first; }
    const QString& Name() const { return name_; }

    // Connects one handler for an event of every element, present and future: handler(Index, args...).
    template <class... Args>
    void on(Event<Args...> T::*event, std::type_identity_t<std::function<void(int, Args...)>> handler) {
        auto bind = [event, handler](T& element) {
            const int index = element.Index();
            (element.*event).connect([handler, index](Args... args) {
                handler(index, std::forward<Args>(args)...);
            });
        };
        for (auto& [index, element] : items_)
            bind(*element);
        binders_.push_back(bind);
    }

private:
    Parent& parent_;
    QString name_;
    std::map<int, std::unique_ptr<T>> items_;
    std::vector<std::function<void(T&)>> binders_;
};

} // namespace veltro::forms
