// Classes and their instances. A class holds its members by name (each a field, a method or a
// static, with its value and attribute table), its base, its own attribute table and its
// constructor; it locks when its first instance is made. An instance holds its class and one
// value per member of the class (only the fields' values are used). Both are collectable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "array.h"
#include "memory.h"
#include "object.h"
#include "table.h"
#include "value.h"

namespace sq {

enum class MemberKind : std::uint8_t { Field, Method, Static };

// What one member-reading or member-writing instruction last found: the member's index and kind
// in the class of that shape. Shape 0 matches no class.
struct MemberCacheEntry {
    std::uint64_t shape = 0;
    std::uint32_t index = 0;
    MemberKind kind = MemberKind::Field;
};

// The metamethods a class can define, each tracked by member index so a lookup never hashes.
enum class MetaMethod : std::uint8_t {
    Get,
    Set,
    NewSlot,
    DelSlot,
    Add,
    Sub,
    Mul,
    Div,
    Modulo,
    Unm,
    TypeOf,
    Cmp,
    Call,
    Cloned,
    NextI,
    ToString,
    Inherited,
    NewMember,
    Count
};
// The member name of m ("_get" ...).
const char* metaMethodName(MetaMethod m);

class Class final : public Object {
public:
    // A new class: with base, a copy of the base's members, attributes and constructor. The
    // null value when memory fails.
    static Value create(VM& vm, Class* base);

    Class* base() const { return m_base.isNull() ? nullptr : m_base.as<Class>(); }
    bool locked() const { return m_locked; }
    void lock() { m_locked = true; }

    std::size_t memberCount() const { return m_values.size(); }
    // A number no other class of the VM has had, renewed whenever a member's kind changes: while
    // it is the same, every name the class has keeps its index and kind. An emptied class (the
    // collector's clearReferences) takes one that no cache entry can hold.
    std::uint64_t shape() const { return m_shape; }
    // The member's index, or -1 when the class has no member key.
    std::int64_t find(const Value& key) const {
        const LookupSlot* slot = lookup(key);
        return slot != nullptr ? slot->index : -1;
    }
    // The member's index and kind in one probe; false when the class has no member key.
    bool findMember(const Value& key, std::size_t& index, MemberKind& kind) const {
        const LookupSlot* slot = lookup(key);
        if (slot == nullptr) return false;
        index = static_cast<std::size_t>(slot->index);
        kind = slot->kind;
        return true;
    }
    // The member index of metamethod m, or -1 when the class has none.
    std::int64_t metaIndex(MetaMethod m) const { return m_meta[static_cast<std::size_t>(m)]; }
    MemberKind kind(std::size_t index) const { return m_kinds[index]; }
    const Value& value(std::size_t index) const { return m_values[index]; }
    // Replaces a member's value (a static stays static).
    void setValue(std::size_t index, const Value& v);
    const Value& memberAttributes(std::size_t index) const { return m_memberAttributes[index]; }
    // The name of member index (null when none).
    Value memberName(std::size_t index) const {
        return index < m_keys.size() ? m_keys[index] : Value();
    }

    // Adds member key or replaces it (value, kind, attributes); false when memory fails. A
    // member named "constructor" becomes the constructor. The key must not be null.
    bool setMember(const Value& key, const Value& value, bool isStatic, const Value& attributes);

    // The member after position (0 starts; members in the order they were first added): its
    // name and value and the position to pass next, or -1 when none is left.
    std::int32_t nextMember(std::int32_t position, Value& name, Value& value) const;

    const Value& constructor() const { return m_constructor; }
    // Host-made classes: a refused class raises this message (static text) when called from a
    // script; null when scripts may construct it. A derived class starts with its base's.
    const char* constructionError() const { return m_constructionError; }
    void refuseConstruction(const char* message) { m_constructionError = message; }

    // The host's tag of this class (0: none); a derived class starts without one.
    TypeTag typeTag() const { return m_typeTag; }
    void setTypeTag(TypeTag tag) { m_typeTag = tag; }
    // Whether this class or one of its bases carries tag (never for 0).
    bool hasTypeTag(TypeTag tag) const;
    // Run with (host pointer, size) when an instance holding a host pointer goes; instances
    // take it when made. A derived class starts with its base's.
    HostReleaseHook instanceReleaseHook() const { return m_instanceHook; }
    void setInstanceReleaseHook(HostReleaseHook hook) { m_instanceHook = hook; }
    const Value& attributes() const { return m_attributes; }
    void setAttributes(const Value& attributes) { m_attributes = attributes; }

    // True when this class is c or has c among its bases.
    bool derivesFrom(const Class* c) const;

    void clearReferences() override;
    void visitReferences(ReferenceVisitor visit, void* user) const override;

private:
    // Open addressing over the member names (interned strings compare by address), at most half
    // full, so a probe always ends at an empty slot.
    struct LookupSlot {
        std::uint64_t bits;
        std::int32_t index;
        Type type;  // Null: empty
        MemberKind kind;
    };

    explicit Class(VM& vm);
    ~Class() override;
    void destroy() override;

    static std::size_t lookupHash(Type type, std::uint64_t bits) {
        const std::uint64_t x =
            (bits ^ (static_cast<std::uint64_t>(type) << 56)) * 0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>(x >> 32);
    }
    const LookupSlot* lookup(const Value& key) const {
        if (m_lookup == nullptr || key.isNull()) return nullptr;
        const std::uint64_t bits = keyCompareBits(key);
        std::size_t i = lookupHash(key.type(), bits) & m_lookupMask;
        for (;;) {
            const LookupSlot& s = m_lookup[i];
            if (s.type == key.type() && s.bits == bits) return &s;
            if (s.type == Type::Null) return nullptr;
            i = (i + 1) & m_lookupMask;
        }
    }
    // Sets a member's kind (and its lookup slot's copy).
    void setKind(std::size_t index, MemberKind kind);
    // Room for count names in the lookup; false when memory fails (nothing changed).
    bool reserveLookup(std::size_t count);
    void insertLookup(const Value& key, std::int32_t index);
    void releaseLookup();

    Value m_base;
    ValueVector m_keys;  // member names by index (the order they were first added)
    LookupSlot* m_lookup = nullptr;
    std::size_t m_lookupMask = 0;  // capacity - 1 (a power of two)
    std::int32_t m_meta[static_cast<std::size_t>(MetaMethod::Count)];
    ValueVector m_values;
    ValueVector m_memberAttributes;
    Vector<MemberKind> m_kinds;
    Value m_constructor;
    Value m_attributes;
    const char* m_constructionError = nullptr;
    TypeTag m_typeTag = 0;
    HostReleaseHook m_instanceHook = nullptr;
    bool m_locked = false;
    std::uint64_t m_shape = 0;
};

class Instance final : public Object {
public:
    // A new instance of cls with its fields at the class's default values (the same objects);
    // locks the class. The null value when memory fails.
    static Value create(VM& vm, Class* cls);

    Class* cls() const { return m_class.isNull() ? nullptr : m_class.as<Class>(); }
    // Member values by the class's index (fields only are meaningful), kept in the instance's
    // own block.
    std::size_t fieldCount() const { return m_fieldCount; }
    Value* fields() { return reinterpret_cast<Value*>(this + 1); }
    const Value* fields() const { return reinterpret_cast<const Value*>(this + 1); }

    // Host memory tied to the instance: the hook (the class's when the instance was made) runs
    // once with (pointer, size) when the instance goes, unless the pointer is null. Setting a
    // new pointer does not run the hook for the old one. A clone starts without a pointer.
    void* hostPointer() const { return m_hostPointer; }
    std::size_t hostSize() const { return m_hostSize; }
    void setHostPointer(void* pointer, std::size_t size) {
        m_hostPointer = pointer;
        m_hostSize = size;
    }
    HostReleaseHook hostReleaseHook() const { return m_hostHook; }
    void setHostReleaseHook(HostReleaseHook hook) { m_hostHook = hook; }

    void clearReferences() override;
    void visitReferences(ReferenceVisitor visit, void* user) const override;

private:
    Instance(VM& vm, Class* cls);
    ~Instance() override;
    void destroy() override;

    Value m_class;
    std::size_t m_fieldCount;
    void* m_hostPointer = nullptr;
    std::size_t m_hostSize = 0;
    HostReleaseHook m_hostHook = nullptr;
};

// A member read: an instance's field value, otherwise the class's value. false when missing.
bool classMemberGet(const Value& obj, const Value& key, Value& out);

// Where member i of kind kind of inst (of class cls) is read from: its field or the class's value.
inline const Value* instanceMemberAt(const Instance& inst, const Class& cls, std::size_t i,
                                     MemberKind kind) {
    return kind == MemberKind::Field && i < inst.fieldCount() ? &inst.fields()[i] : &cls.value(i);
}

// Writes member i of inst when it is a field; false for methods and statics.
inline bool instanceFieldAt(Instance& inst, std::size_t i, MemberKind kind, const Value& value) {
    if (kind != MemberKind::Field || i >= inst.fieldCount()) return false;
    inst.fields()[i] = value;
    return true;
}

// Where an instance's member key is read from (its field or its class's value), or null when
// missing; inline for the interpreter's fast paths (the value may be a weakref).
inline const Value* instanceMember(const Instance& inst, const Value& key) {
    const Class* cls = inst.cls();
    std::size_t i = 0;
    MemberKind kind = MemberKind::Field;
    if (cls == nullptr || !cls->findMember(key, i, kind)) return nullptr;
    return instanceMemberAt(inst, *cls, i, kind);
}

// The member's index and kind through an instruction's cache entry (filled on a miss); false
// when the class has no member key. key must be the instruction's own, the same every time.
inline bool classMemberCached(const Class& cls, const Value& key, MemberCacheEntry& cache,
                              std::size_t& index, MemberKind& kind) {
    if (cls.shape() == cache.shape) {
        index = cache.index;
        kind = cache.kind;
        return true;
    }
    if (!cls.findMember(key, index, kind)) return false;
    cache.shape = cls.shape();
    cache.index = static_cast<std::uint32_t>(index);
    cache.kind = kind;
    return true;
}

// instanceMember through an instruction's cache entry.
inline const Value* instanceMemberCached(const Instance& inst, const Value& key,
                                         MemberCacheEntry& cache) {
    const Class* cls = inst.cls();
    std::size_t i = 0;
    MemberKind kind = MemberKind::Field;
    if (cls == nullptr || !classMemberCached(*cls, key, cache, i, kind)) return nullptr;
    return instanceMemberAt(inst, *cls, i, kind);
}

// instanceFieldSet through an instruction's cache entry.
inline bool instanceFieldSetCached(Instance& inst, const Value& key, const Value& value,
                                   MemberCacheEntry& cache) {
    const Class* cls = inst.cls();
    std::size_t i = 0;
    MemberKind kind = MemberKind::Field;
    return cls != nullptr && classMemberCached(*cls, key, cache, i, kind) &&
           instanceFieldAt(inst, i, kind, value);
}

// The same read into out (no weakref resolved); false when missing.
inline bool instanceMemberGet(const Instance& inst, const Value& key, Value& out) {
    const Value* v = instanceMember(inst, key);
    if (v == nullptr) return false;
    out = *v;
    return true;
}

// Writes an instance's field; false when key names no field (a method, a static, nothing).
inline bool instanceFieldSet(Instance& inst, const Value& key, const Value& value) {
    const Class* cls = inst.cls();
    std::size_t i = 0;
    MemberKind kind = MemberKind::Field;
    return cls != nullptr && cls->findMember(key, i, kind) && instanceFieldAt(inst, i, kind, value);
}

}  // namespace sq
