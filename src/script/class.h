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

class Class final : public Object {
public:
    // A new class: with base, a copy of the base's members, attributes and constructor. The
    // null value when memory fails.
    static Value create(VM& vm, Class* base);

    Class* base() const { return m_base.isNull() ? nullptr : m_base.as<Class>(); }
    bool locked() const { return m_locked; }
    void lock() { m_locked = true; }

    std::size_t memberCount() const { return m_values.size(); }
    // The member's index, or -1 when the class has no member key.
    std::int64_t find(const Value& key) const;
    MemberKind kind(std::size_t index) const { return m_kinds[index]; }
    const Value& value(std::size_t index) const { return m_values[index]; }
    // Replaces a member's value (a static stays static).
    void setValue(std::size_t index, const Value& v);
    const Value& memberAttributes(std::size_t index) const { return m_memberAttributes[index]; }
    // The name of member index (null when none).
    Value memberName(std::size_t index) const;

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
    explicit Class(VM& vm);
    ~Class() override = default;
    void destroy() override;

    Value m_base;
    Value m_names;  // table: member name -> index
    ValueVector m_values;
    ValueVector m_memberAttributes;
    Vector<MemberKind> m_kinds;
    Value m_constructor;
    Value m_attributes;
    const char* m_constructionError = nullptr;
    TypeTag m_typeTag = 0;
    HostReleaseHook m_instanceHook = nullptr;
    bool m_locked = false;
};

class Instance final : public Object {
public:
    // A new instance of cls with its fields at the class's default values (the same objects);
    // locks the class. The null value when memory fails.
    static Value create(VM& vm, Class* cls);

    Class* cls() const { return m_class.isNull() ? nullptr : m_class.as<Class>(); }
    // Member values by the class's index (fields only are meaningful).
    ValueVector& values() { return m_values; }
    const ValueVector& values() const { return m_values; }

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
    explicit Instance(VM& vm);
    ~Instance() override = default;
    void destroy() override;

    Value m_class;
    ValueVector m_values;
    void* m_hostPointer = nullptr;
    std::size_t m_hostSize = 0;
    HostReleaseHook m_hostHook = nullptr;
};

// A member read: an instance's field value, otherwise the class's value. false when missing.
bool classMemberGet(const Value& obj, const Value& key, Value& out);

}  // namespace sq
