// The callback objects a collision space calls: a call whose arguments are stored in the object
// before it runs.
//
// Calling one means asking argument(i) where argument i is stored, writing the value there, and
// then invoking it; callFunctionoid does these steps. The stored arguments belong to the object,
// so one caller at a time calls a given object. LazyConcreteFunctionoid binds a member function,
// its object and initial argument values (a trailing argument no caller writes keeps the value
// it was bound with).
#pragma once

#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>

namespace gp {

struct FunctionoidArgument {
    void* address;
    std::size_t size;
};

template <class R>
class LazyFunctionoid {
public:
    virtual ~LazyFunctionoid() = default;
    virtual R invoke() = 0;
    // Where argument 'index' is stored; {null, 0} for an index the callback does not take.
    virtual FunctionoidArgument argument(std::size_t index) {
        static_cast<void>(index);
        return FunctionoidArgument{nullptr, 0};
    }
};

// Stores the arguments in order (one whose slot is missing or of another size is dropped), then
// invokes the callback.
template <class R, class... A>
R callFunctionoid(LazyFunctionoid<R>& callback, A... args) {
    std::size_t index = 0;
    const auto store = [&](const auto& value) {
        const FunctionoidArgument slot = callback.argument(index++);
        if (slot.address != nullptr && slot.size == sizeof value)
            std::memcpy(slot.address, &value, sizeof value);
    };
    (store(args), ...);
    return callback.invoke();
}

template <class Object, class R, class... Args>
class LazyConcreteFunctionoid final : public LazyFunctionoid<R> {
public:
    using Member = R (Object::*)(Args...);

    LazyConcreteFunctionoid() = default;
    LazyConcreteFunctionoid(Object* object, Member member, Args... args) {
        bind(object, member, args...);
    }
    void bind(Object* object, Member member, Args... args) {
        m_object = object;
        m_member = member;
        m_args = std::tuple<Args...>(args...);
    }
    // R{} while nothing is bound.
    R invoke() override {
        if (m_object == nullptr || m_member == nullptr) return R{};
        return std::apply([this](Args... a) { return (m_object->*m_member)(a...); }, m_args);
    }
    FunctionoidArgument argument(std::size_t index) override {
        return slot(index, std::index_sequence_for<Args...>{});
    }

private:
    template <std::size_t... I>
    FunctionoidArgument slot(std::size_t index, std::index_sequence<I...>) {
        FunctionoidArgument out{nullptr, 0};
        static_cast<void>(((index == I ? (out = FunctionoidArgument{&std::get<I>(m_args),
                                                                    sizeof(std::get<I>(m_args))},
                                          true)
                                       : false) ||
                           ...));
        return out;
    }

    Object* m_object = nullptr;
    Member m_member = nullptr;
    std::tuple<Args...> m_args{};
};

}  // namespace gp
