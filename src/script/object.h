// The header every interpreter object starts with: reference count, type, the links of the VM's
// list of collectable objects, a release hook slot and the object's weak reference (if any). An
// object reaching a count of zero is released by its VM: it drops what it holds and returns its
// bytes to the VM's Memory.
//
// Objects belong to one VM and are used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "memory.h"

namespace sq {

class VM;
class Object;
class WeakRef;

// The value types; the names scripts see come from typeName (value.h).
enum class Type : std::uint8_t {
    Null,
    Integer,
    Float,
    Bool,
    UserPointer,
    // Reference types (counted objects) from here on.
    String,
    Table,
    Array,
    Closure,
    NativeClosure,
    Generator,
    UserData,
    Class,
    Instance,
    WeakRef,
    Thread,
    FunctionProto,
};

constexpr bool isReferenceType(Type type) { return type >= Type::String; }

template <class T>
void destroyFixedObject(T* object, Memory& memory);

// Called just before an object with a hook is destroyed (its count has reached zero).
using ReleaseHook = void (*)(Object* object);
// A host-chosen tag on userdata and host-made classes (0: none).
using TypeTag = std::uintptr_t;
// Run once when host memory tied to an object goes (userdata's block, an instance's pointer).
using HostReleaseHook = void (*)(void* memory, std::size_t size);
// Told of each object an object holds one reference to (once per reference held).
using ReferenceVisitor = void (*)(Object* child, void* user);

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Type type() const { return m_type; }
    std::uint32_t refCount() const { return m_refCount; }
    VM& vm() const { return *m_vm; }
    bool collectable() const { return m_collectable; }

    void incRef() { ++m_refCount; }
    void decRef() {
        if (--m_refCount == 0) release();
    }

    void setReleaseHook(ReleaseHook hook) { m_releaseHook = hook; }
    ReleaseHook releaseHook() const { return m_releaseHook; }

    // Drops every value the object holds, leaving it empty but valid. The VM's release (and the
    // cycle collector) call it on collectable objects. Rule: an object that can hold a
    // collectable object is collectable itself.
    virtual void clearReferences() {}
    // Calls visit for every reference the object holds to another object (the cycle collector
    // counts references held inside the heap with it).
    virtual void visitReferences(ReferenceVisitor /*visit*/, void* /*user*/) const {}

protected:
    // A collectable object joins the VM's list of collectable objects (types that can hold
    // references: tables, arrays, closures ...). The count starts at zero: wrap the object in a
    // Value (or incRef it) at once.
    Object(VM& vm, Type type, bool collectable);
    virtual ~Object();

    // Drops what the object holds, runs its destructor and returns its bytes to the VM's
    // memory. Called once by the VM, with the count at zero.
    virtual void destroy() = 0;

    // The memory of the object's VM.
    Memory& memory() const;

private:
    friend class VM;
    friend class Collector;
    friend class WeakRef;
    template <class T>
    friend void destroyFixedObject(T* object, Memory& memory);
    void release();
    // Makes the object's weak reference read null (its object is going).
    void detachWeakRef();

    VM* m_vm;
    Object* m_gcPrev = nullptr;
    Object* m_gcNext = nullptr;
    ReleaseHook m_releaseHook = nullptr;
    WeakRef* m_weakRef = nullptr;  // not a reference: the weakref clears it when it goes
    std::uint32_t m_refCount = 0;
    std::uint32_t m_gcCount = 0;  // the cycle collector's scratch count
    Type m_type;
    bool m_collectable;
    bool m_linked = false;
};

// Destroys an object of fixed size T made in its VM's memory (for destroy() overrides).
// (The virtual destructor runs T's, which may be private.)
template <class T>
void destroyFixedObject(T* object, Memory& memory) {
    static_cast<Object*>(object)->~Object();
    memory.free(object, sizeof(T));
}

}  // namespace sq
