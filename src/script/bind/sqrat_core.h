// The binding layer's base: the default VM, the error-handling switch, host references, and the
// conversions of C++ values to and from script values that bound functions and methods use.
//
// Bound objects. An instance of a bound class holds a Box (in the VM's Memory) as its host
// pointer: the C++ object (owned: built inside the box and destroyed with it; borrowed: a pointer
// the layer never deletes) plus an optional liveness check recorded when a borrowed object was
// pushed. Every class of the layer carries a type tag that points at a static TypeInfo (the C++
// type's key and the cast to its bound base), so an instance's object is reached by walking its
// class chain, never by casting an unchecked pointer.
//
// Per-VM state (the bound classes by C++ type and their records) lives in one table of the VM's
// registry; ReleaseClassRegistry drops it. Binding and calls run on the thread that uses the VM.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "script/memory.h"
#include "script/object.h"
#include "script/value.h"

namespace sq {
class VM;
}

namespace Sqrat {

// The process-wide default VM (a plain global, readable from any thread).
class DefaultVM {
public:
    static sq::VM* Get();
    static void Set(sq::VM* vm);
};

// Whether calls made through the layer (Script::Run) hand their errors to the runtime error
// handler, and compilations to the compile error handler. On by default.
class ErrorHandling {
public:
    static bool IsEnabled();
    static void Enable(bool enable);
};

// Drops the layer's per-VM registry (bound classes by C++ type, their records). Call before
// closing the VM; a later binding in the same VM starts afresh. Clears DefaultVM when it is vm.
void ReleaseClassRegistry(sq::VM* vm);

// A liveness check for borrowed objects: whether object, pushed when its generation was
// generation, is still the same live object.
template <class T>
using LivenessCheck = bool (*)(const T* object, std::uint32_t generation);
// Reads an object's current generation.
template <class T>
using GenerationReader = std::uint32_t (*)(const T* object);

// A host reference on a value of a VM: holds it until destroyed or released. Must be gone before
// its VM closes.
class Object {
public:
    Object() = default;
    Object(sq::VM* vm, sq::Value value) : m_vm(vm), m_value(std::move(value)) {}

    sq::VM* GetVM() const { return m_vm; }
    const sq::Value& GetObject() const { return m_value; }
    bool IsNull() const { return m_value.isNull(); }
    void Release() { m_value.setNull(); }

protected:
    sq::VM* m_vm = nullptr;
    sq::Value m_value;
};

namespace detail {

// A C++ type's identity: the addresses of these members (one pair per type).
template <class T>
struct TypeKey {
    static constexpr char cls = 0;
    static constexpr char record = 0;
};

// What a bound class's type tag points at.
struct TypeInfo {
    const void* key;         // &TypeKey<T>::cls
    void* (*toBase)(void*);  // T* to the bound base's pointer; null for a root class
};

template <class T, class Base>
void* castToBase(void* object) {
    return static_cast<Base*>(static_cast<T*>(object));
}

template <class T, class Base>
struct TypeInfoOf {
    static constexpr TypeInfo value{&TypeKey<T>::cls, &castToBase<T, Base>};
};
template <class T>
struct TypeInfoOf<T, void> {
    static constexpr TypeInfo value{&TypeKey<T>::cls, nullptr};
};

// The host memory of a bound instance.
struct Box {
    void* object = nullptr;  // as the instance's nearest bound class's type
    sq::Memory* memory = nullptr;
    std::size_t size = 0;                     // bytes of the block (box and owned object)
    void (*destroy)(void* object) = nullptr;  // owned objects only
    bool (*alive)(const Box& box) = nullptr;  // null: no liveness check
    void (*check)() = nullptr;                // the class's check in its own type
    std::uint32_t generation = 0;
};

// A bound class's record in the VM (userdata bytes; the class name follows it).
struct ClassRecord {
    bool (*alive)(const Box& box) = nullptr;
    void (*check)() = nullptr;
    std::uint32_t (*generationOf)(void (*reader)(), const void* object) = nullptr;
    void (*reader)() = nullptr;
    const char* name() const { return reinterpret_cast<const char*>(this + 1); }
};

template <class T>
bool aliveTrampoline(const Box& box) {
    const auto check = reinterpret_cast<LivenessCheck<T>>(box.check);
    return check(static_cast<const T*>(box.object), box.generation);
}
template <class T>
std::uint32_t generationTrampoline(void (*reader)(), const void* object) {
    return reinterpret_cast<GenerationReader<T>>(reader)(static_cast<const T*>(object));
}
template <class T>
void destroyObject(void* object) {
    static_cast<T*>(object)->~T();
}

// The release hook of every bound class.
void releaseBox(void* memory, std::size_t size);

// Registers a bound class (and a record named name) under key; false when memory fails.
bool registerClass(sq::VM& vm, const void* key, const void* recordKey, const sq::Value& cls,
                   const char* name);
// The class bound for key in vm (null when none).
const sq::Value* findClass(sq::VM& vm, const void* key);
ClassRecord* findRecord(sq::VM& vm, const void* recordKey);

enum class Lookup : std::uint8_t { Ok, WrongType, Invalid };
// The object of a bound instance v as the type of key (walking the class chain with each class's
// cast), checked for liveness. WrongType: not an instance of that class or a class derived from
// it; Invalid: no object, or the liveness check failed.
void* objectOf(const sq::Value& v, const void* key, Lookup& why);
// The box of instance v when its nearest bound class is exactly key's (null otherwise; empty
// boxes included: *isInstance tells whether v qualified).
Box* exactBox(const sq::Value& v, const void* key, bool& isInstance);

// Error raisers: each raises and answers false.
bool raiseParameterType(sq::VM& vm, int index, const sq::Value& v, const char* expected);
bool raiseClassParameter(sq::VM& vm, int index, const sq::Value& v, const void* recordKey,
                         bool allowNull, Lookup why);
bool raiseMessage(sq::VM& vm, const char* message);

extern const char kNoLongerValid[];
extern const char kCannotCopy[];
extern const char kCannotConstruct[];

// A new instance of the class bound for key with a box whose object storage (objectSize bytes,
// aligned for objectAlign) is left for the caller to build; the box is not attached yet. False
// with an error raised when the class is not bound or memory fails.
bool newBoundInstance(sq::VM& vm, const void* key, std::size_t objectSize, std::size_t objectAlign,
                      sq::Value& instance, Box*& box);
// A box for an owned object of objectSize bytes (null when memory fails).
Box* allocateBox(sq::VM& vm, std::size_t objectSize, std::size_t objectAlign);
void attachBox(const sq::Value& instance, Box* box);
// A borrowed instance of the class bound for key over object (with the record's liveness).
bool pushBorrowed(sq::VM& vm, const void* key, const void* recordKey, void* object, sq::Value& out);

bool isTruthy(const sq::Value& v);
std::int32_t truncateToInteger(float f);
bool makeString(sq::VM& vm, const char* text, std::size_t length, sq::Value& out);

// Types the layer passes as bound-class instances.
template <class U>
concept BoundClass = std::is_class_v<U> && !std::is_same_v<U, std::string>;

// ---- Arguments ------------------------------------------------------------------------------

template <class A>
struct Arg;

template <class A>
requires(std::is_integral_v<A> && !std::is_same_v<A, bool>) struct Arg<A> {
    A value{};
    bool read(sq::VM& vm, const sq::Value& v, int index) {
        if (v.is(sq::Type::Integer)) {
            value = static_cast<A>(v.asInteger());
        } else if (v.is(sq::Type::Float)) {
            value = static_cast<A>(truncateToInteger(v.asFloat()));
        } else {
            return raiseParameterType(vm, index, v, "integer|float");
        }
        return true;
    }
    A get() const { return value; }
};

template <class A>
requires std::is_floating_point_v<A>
struct Arg<A> {
    A value{};
    bool read(sq::VM& vm, const sq::Value& v, int index) {
        if (v.is(sq::Type::Float)) {
            value = static_cast<A>(v.asFloat());
        } else if (v.is(sq::Type::Integer)) {
            value = static_cast<A>(v.asInteger());
        } else {
            return raiseParameterType(vm, index, v, "integer|float");
        }
        return true;
    }
    A get() const { return value; }
};

template <>
struct Arg<bool> {
    bool value = false;
    bool read(sq::VM&, const sq::Value& v, int) {
        value = isTruthy(v);
        return true;
    }
    bool get() const { return value; }
};

const char* stringBytes(const sq::Value& v, std::size_t& length);

template <>
struct Arg<const char*> {
    const char* value = nullptr;
    bool read(sq::VM& vm, const sq::Value& v, int index) {
        if (!v.is(sq::Type::String)) return raiseParameterType(vm, index, v, "string");
        std::size_t length = 0;
        value = stringBytes(v, length);
        return true;
    }
    const char* get() const { return value; }
};

template <>
struct Arg<std::string> {
    std::string value;
    bool read(sq::VM& vm, const sq::Value& v, int index) {
        if (!v.is(sq::Type::String)) return raiseParameterType(vm, index, v, "string");
        std::size_t length = 0;
        const char* bytes = stringBytes(v, length);
        value.assign(bytes, length);
        return true;
    }
    const std::string& get() const { return value; }
};

// A bound-class parameter: pointers take null, references and values do not.
template <class U, bool AllowNull>
struct ClassArg {
    U* value = nullptr;
    bool read(sq::VM& vm, const sq::Value& v, int index) {
        if (v.isNull() && AllowNull) {
            value = nullptr;
            return true;
        }
        Lookup why = Lookup::Ok;
        void* object = v.isNull() ? nullptr : objectOf(v, &TypeKey<U>::cls, why);
        if (object == nullptr) {
            return raiseClassParameter(vm, index, v, &TypeKey<U>::record, AllowNull,
                                       v.isNull() ? Lookup::WrongType : why);
        }
        value = static_cast<U*>(object);
        return true;
    }
};

template <class U>
requires BoundClass<U>
struct Arg<U*> : ClassArg<U, true> {
    U* get() const { return this->value; }
};
template <class U>
requires BoundClass<U>
struct Arg<const U*> : ClassArg<U, true> {
    const U* get() const { return this->value; }
};
template <class U>
requires BoundClass<U>
struct Arg<U&> : ClassArg<U, false> {
    U& get() const { return *this->value; }
};
template <class U>
requires BoundClass<U>
struct Arg<const U&> : ClassArg<U, false> {
    const U& get() const { return *this->value; }
};
template <class U>
requires BoundClass<U>
struct Arg<U> : ClassArg<U, false> {
    const U& get() const { return *this->value; }
};

// Parameters read as: strings and numbers by their plain type.
template <class A>
using ArgFor =
    std::conditional_t<std::is_same_v<std::remove_cvref_t<A>, std::string> ||
                           std::is_arithmetic_v<std::remove_cvref_t<A>>,
                       Arg<std::remove_cvref_t<A>>,
                       std::conditional_t<std::is_same_v<std::remove_cv_t<A>, const char*>,
                                          Arg<const char*>, Arg<std::remove_cv_t<A>>>>;

// ---- Results ----------------------------------------------------------------------------------

// An owned instance built from src (a copy or a move of a bound class's object).
template <class U, class Src>
bool makeOwned(sq::VM& vm, Src&& src, sq::Value& out) {
    static_assert(alignof(U) <= alignof(std::max_align_t), "over-aligned bound class");
    Box* box = nullptr;
    sq::Value instance;
    if (!newBoundInstance(vm, &TypeKey<U>::cls, sizeof(U), alignof(U), instance, box)) return false;
    new (box->object) U(std::forward<Src>(src));
    box->destroy = &destroyObject<U>;
    attachBox(instance, box);
    out = std::move(instance);
    return true;
}

template <class U>
bool makeBorrowed(sq::VM& vm, const U* object, sq::Value& out) {
    if (object == nullptr) {
        out.setNull();
        return true;
    }
    return pushBorrowed(vm, &TypeKey<U>::cls, &TypeKey<U>::record,
                        const_cast<void*>(static_cast<const void*>(object)), out);
}

// The script value of a C++ result of declared type R.
template <class R>
bool makeResult(sq::VM& vm, R&& r, sq::Value& out) {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<D, bool>) {
        out = sq::Value::boolean(r);
    } else if constexpr (std::is_integral_v<D>) {
        out = sq::Value::integer(static_cast<std::int32_t>(r));
    } else if constexpr (std::is_floating_point_v<D>) {
        out = sq::Value::number(static_cast<float>(r));
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        if (r == nullptr) {
            out.setNull();
            return true;
        }
        return makeString(vm, r, std::char_traits<char>::length(r), out);
    } else if constexpr (std::is_same_v<D, std::string>) {
        return makeString(vm, r.data(), r.size(), out);
    } else if constexpr (std::is_same_v<D, sq::Value>) {
        out = r;
    } else if constexpr (std::is_pointer_v<D>) {
        using U = std::remove_cv_t<std::remove_pointer_t<D>>;
        static_assert(BoundClass<U>, "unsupported result type");
        return makeBorrowed<U>(vm, r, out);
    } else if constexpr (std::is_lvalue_reference_v<R>) {
        static_assert(BoundClass<D>, "unsupported result type");
        return makeBorrowed<D>(vm, &r, out);
    } else {
        static_assert(BoundClass<D>, "unsupported result type");
        return makeOwned<D>(vm, std::forward<R>(r), out);
    }
    return true;
}

// A value stored with SetValue: bound-class objects are copied into owned instances.
template <class V>
bool makeStoredValue(sq::VM& vm, const V& value, sq::Value& out) {
    if constexpr (std::is_array_v<V>) {
        const char* text = value;
        return makeResult<const char*>(vm, std::move(text), out);
    } else if constexpr (BoundClass<V> && !std::is_same_v<V, sq::Value>) {
        return makeOwned<V>(vm, value, out);
    } else {
        return makeResult<const V&>(vm, value, out);
    }
}

// ---- Calls ------------------------------------------------------------------------------------

// The bound class a result of type R refers to (a pointer or an lvalue reference; else void).
template <class R>
using ReferredClass = std::conditional_t<
    std::is_pointer_v<std::remove_cvref_t<R>> &&
        BoundClass<std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<R>>>>,
    std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<R>>>,
    std::conditional_t<std::is_lvalue_reference_v<R> && BoundClass<std::remove_cvref_t<R>>,
                       std::remove_cvref_t<R>, void>>;

// A method's receiver: its object's address as the result's class, and its instance.
struct Receiver {
    const void* address;
    sq::Value instance;
};

// Reads the arguments (args[1..]) into holders, then calls f with them and stores its result.
// A pointer or reference result equal to the receiver's object answers the receiver itself.
template <class R, class... A, class F, std::size_t... I>
bool callWithArgs(sq::VM& vm, const sq::Value* args, sq::Value& result, F&& f,
                  std::index_sequence<I...>, const Receiver* receiver = nullptr) {
    [[maybe_unused]] std::tuple<ArgFor<A>...> holders;
    if (!(std::get<I>(holders).read(vm, args[I + 1], static_cast<int>(I) + 1) && ...)) {
        return false;
    }
    if constexpr (std::is_void_v<R>) {
        f(std::get<I>(holders).get()...);
        result.setNull();
        return true;
    } else if constexpr (!std::is_void_v<ReferredClass<R>>) {
        R&& r = f(std::get<I>(holders).get()...);
        const void* address = nullptr;
        if constexpr (std::is_pointer_v<std::remove_cvref_t<R>>) {
            address = static_cast<const void*>(r);
        } else {
            address = static_cast<const void*>(&r);
        }
        if (receiver != nullptr && address != nullptr && address == receiver->address) {
            result = receiver->instance;
            return true;
        }
        return makeResult<R>(vm, std::forward<R>(r), result);
    } else {
        return makeResult<R>(vm, f(std::get<I>(holders).get()...), result);
    }
}

// The bytes of the running native's free value 0 (the bound function or member pointer).
const void* boundTarget(sq::VM& vm);

}  // namespace detail
}  // namespace Sqrat
