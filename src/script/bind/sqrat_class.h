// Bound classes: a script class tied to a C++ type, with a default constructor when asked, member
// functions (called through the member pointer, so virtual ones dispatch to the override), a
// liveness check for borrowed objects, and derived classes that follow the C++ hierarchy.
//
// Scripts cannot construct a class unless Ctor() was called ("this class cannot be constructed
// from scripts"). `clone` copies an owned object when T is copyable; a borrowed one raises.
#pragma once

#include <concepts>
#include <cstring>
#include <type_traits>
#include <utility>

#include "script/bind/sqrat_core.h"
#include "script/bind/sqrat_table.h"

namespace Sqrat {
namespace detail {

// Makes the class (deriving from the class bound for baseKey when not null), registers it under
// key with its record, refuses construction and binds cloned as its `_cloned`. Null when memory
// fails or the base is not bound.
sq::Value createClass(sq::VM& vm, const char* name, const void* baseKey, const TypeInfo* info,
                      const void* key, const void* recordKey, sq::NativeFunction cloned);
// Binds entry as the class's constructor and lets scripts construct it.
bool bindConstructor(sq::VM& vm, const sq::Value& cls, sq::NativeFunction entry);
void setLiveness(sq::VM& vm, const void* recordKey, bool (*alive)(const Box&), void (*check)(),
                 std::uint32_t (*generationOf)(void (*)(), const void*), void (*reader)());
bool raiseAlreadyConstructed(sq::VM& vm);

template <class T>
bool constructorEntry(sq::VM& vm, const sq::Value* args, int, sq::Value& result) {
    bool isInstance = false;
    const Box* existing = exactBox(args[0], &TypeKey<T>::cls, isInstance);
    if (!isInstance) return raiseMessage(vm, kCannotConstruct);
    if (existing != nullptr) return raiseAlreadyConstructed(vm);
    const sq::Value self = args[0];
    Box* box = allocateBox(vm, sizeof(T), alignof(T));
    if (box == nullptr) return raiseMessage(vm, "out of memory");
    new (box->object) T();
    box->destroy = &destroyObject<T>;
    attachBox(self, box);
    result.setNull();
    return true;
}

template <class T>
bool clonedEntry(sq::VM& vm, const sq::Value* args, int, sq::Value& result) {
    bool selfOk = false;
    bool originalOk = false;
    const Box* mine = exactBox(args[0], &TypeKey<T>::cls, selfOk);
    const Box* original = exactBox(args[1], &TypeKey<T>::cls, originalOk);
    if (!selfOk)
        return raiseClassParameter(vm, 0, args[0], &TypeKey<T>::record, false, Lookup::WrongType);
    if (!originalOk) {
        return raiseClassParameter(vm, 1, args[1], &TypeKey<T>::record, false, Lookup::WrongType);
    }
    result.setNull();
    if (mine != nullptr) return raiseMessage(vm, kCannotCopy);
    if (original == nullptr) return true;
    if constexpr (std::is_copy_constructible_v<T>) {
        if (original->destroy == nullptr) return raiseMessage(vm, kCannotCopy);
        const sq::Value self = args[0];
        const sq::Value keep = args[1];
        Box* box = allocateBox(vm, sizeof(T), alignof(T));
        if (box == nullptr) return raiseMessage(vm, "out of memory");
        new (box->object) T(*static_cast<const T*>(original->object));
        box->destroy = &destroyObject<T>;
        attachBox(self, box);
        return true;
    } else {
        return raiseMessage(vm, kCannotCopy);
    }
}

template <class T, class C, bool Const, class R, class... A>
bool memberEntry(sq::VM& vm, const sq::Value* args, int, sq::Value& result) {
    using Fn = std::conditional_t<Const, R (C::*)(A...) const, R (C::*)(A...)>;
    Lookup why = Lookup::Ok;
    void* object = objectOf(args[0], &TypeKey<T>::cls, why);
    if (object == nullptr) {
        return raiseClassParameter(vm, 0, args[0], &TypeKey<T>::record, false, why);
    }
    Fn fn = nullptr;
    std::memcpy(&fn, boundTarget(vm), sizeof fn);
    T* typed = static_cast<T*>(object);
    C* self = typed;
    auto invoke = [self, fn](auto&&... a) -> decltype(auto) {
        return (self->*fn)(std::forward<decltype(a)>(a)...);
    };
    using U = ReferredClass<R>;
    if constexpr (!std::is_void_v<U> && std::is_base_of_v<U, T>) {
        // A method answering its own receiver (`return *this`) gives the receiving instance, so
        // the answer keeps the object alive rather than borrowing it.
        const Receiver receiver{static_cast<const U*>(typed), args[0]};
        return callWithArgs<R, A...>(vm, args, result, invoke, std::index_sequence_for<A...>{},
                                     &receiver);
    } else {
        return callWithArgs<R, A...>(vm, args, result, invoke, std::index_sequence_for<A...>{});
    }
}

}  // namespace detail

template <class T>
class Class : public Object {
    static_assert(detail::BoundClass<T>, "a bound class is a class type");

public:
    Class(sq::VM* vm, const char* name)
        : Class(vm, name, nullptr, &detail::TypeInfoOf<T, void>::value) {}

    // Lets scripts construct the class with no arguments (T's default constructor).
    Class& Ctor() requires std::default_initializable<T> {
        if (!IsNull()) detail::bindConstructor(*m_vm, m_value, &detail::constructorEntry<T>);
        return *this;
    }

    // Binds a member function of T or of a base of T (const or not).
    template <class C, class R, class... A>
    requires std::derived_from<T, C> Class& Func(const char* name, R (C::*fn)(A...)) {
        return bindMember<C, false, R, A...>(name, &fn, sizeof fn);
    }
    template <class C, class R, class... A>
    requires std::derived_from<T, C> Class& Func(const char* name, R (C::*fn)(A...) const) {
        return bindMember<C, true, R, A...>(name, &fn, sizeof fn);
    }

    // Borrowed objects of this class record generation(object) when pushed; every call through
    // them first asks check(object, recorded generation).
    Class& Liveness(LivenessCheck<T> check, GenerationReader<T> generation) {
        if (!IsNull()) {
            detail::setLiveness(*m_vm, &detail::TypeKey<T>::record,
                                check != nullptr ? &detail::aliveTrampoline<T> : nullptr,
                                reinterpret_cast<void (*)()>(check),
                                generation != nullptr ? &detail::generationTrampoline<T> : nullptr,
                                reinterpret_cast<void (*)()>(generation));
        }
        return *this;
    }

protected:
    Class(sq::VM* vm, const char* name, const void* baseKey, const detail::TypeInfo* info)
        : Object(vm, vm == nullptr ? sq::Value()
                                   : detail::createClass(
                                         *vm, name, baseKey, info, &detail::TypeKey<T>::cls,
                                         &detail::TypeKey<T>::record, &detail::clonedEntry<T>)) {}

private:
    template <class C, bool Const, class R, class... A>
    Class& bindMember(const char* name, const void* fn, std::size_t size) {
        if (!IsNull()) {
            detail::bindNative(*m_vm, m_value, name, &detail::memberEntry<T, C, Const, R, A...>,
                               1 + static_cast<int>(sizeof...(A)), fn, size);
        }
        return *this;
    }
};

// A class whose C++ type derives from Base, bound after Base in the same VM: it inherits Base's
// members (bound so far) and may bind a name again.
template <class T, class Base>
requires std::derived_from<T, Base>
class DerivedClass : public Class<T> {
public:
    DerivedClass(sq::VM* vm, const char* name)
        : Class<T>(vm, name, &detail::TypeKey<Base>::cls, &detail::TypeInfoOf<T, Base>::value) {}
};

}  // namespace Sqrat
