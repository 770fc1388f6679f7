// FunctionRef: a borrowed callable, two pointers wide, for call-backs that a lower module takes
// from a higher one for the length of one call (the camera's wall clipping, for instance). It
// never owns or copies the callable, so it must not outlive the call it was passed to.
#pragma once

#include <type_traits>
#include <utility>

namespace ov {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
        FunctionRef(F&& f) {  // NOLINT(google-explicit-constructor): passed like a plain function
        using T = std::remove_reference_t<F>;
        if constexpr (std::is_function_v<T>) {
            storage_.function = reinterpret_cast<void (*)()>(&f);
            call_ = [](Storage s, Args... args) -> R {
                return reinterpret_cast<T*>(s.function)(std::forward<Args>(args)...);
            };
        } else {
            storage_.object = const_cast<void*>(static_cast<const void*>(&f));
            call_ = [](Storage s, Args... args) -> R {
                return (*static_cast<T*>(s.object))(std::forward<Args>(args)...);
            };
        }
    }

    R operator()(Args... args) const { return call_(storage_, std::forward<Args>(args)...); }

private:
    union Storage {
        void* object;
        void (*function)();
    };
    Storage storage_{};
    R (*call_)(Storage, Args...) = nullptr;
};

}  // namespace ov
