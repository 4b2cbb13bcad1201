// The tagged value of the interpreter: a type tag and an 8-byte payload (16 bytes). A value
// holding an object keeps one reference to it: copies add one, destruction and assignment drop
// one (the object is released when the last goes).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "object.h"

namespace sq {

// The name typeof gives for a type without metamethods ("integer", "function" ...).
const char* typeName(Type type);

class Value {
public:
    Value() noexcept = default;
    // A reference to object; a null object gives the null value.
    explicit Value(Object* object) noexcept {
        if (object != nullptr) {
            m_type = object->type();
            m_bits = reinterpret_cast<std::uintptr_t>(object);
            object->incRef();
        }
    }
    Value(const Value& other) noexcept : m_type(other.m_type), m_bits(other.m_bits) {
        if (isReferenceType(m_type)) asObject()->incRef();
    }
    Value(Value&& other) noexcept : m_type(other.m_type), m_bits(other.m_bits) {
        other.m_type = Type::Null;
        other.m_bits = 0;
    }
    Value& operator=(const Value& other) noexcept {
        // Read first: other may be this value.
        Type type = other.m_type;
        std::uint64_t bits = other.m_bits;
        if (isReferenceType(type)) other.asObject()->incRef();
        Value old(std::move(*this));
        m_type = type;
        m_bits = bits;
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            Value old(std::move(*this));
            m_type = other.m_type;
            m_bits = other.m_bits;
            other.m_type = Type::Null;
            other.m_bits = 0;
        }
        return *this;
    }
    ~Value() {
        if (isReferenceType(m_type)) asObject()->decRef();
    }

    static Value integer(std::int32_t v) {
        return Value(Type::Integer, static_cast<std::uint32_t>(v));
    }
    static Value number(float v) { return Value(Type::Float, std::bit_cast<std::uint32_t>(v)); }
    static Value boolean(bool v) { return Value(Type::Bool, v ? 1u : 0u); }
    static Value userPointer(void* p) {
        return Value(Type::UserPointer, reinterpret_cast<std::uintptr_t>(p));
    }

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isReference() const { return isReferenceType(m_type); }
    bool is(Type type) const { return m_type == type; }

    // Payload readers; each assumes the matching type.
    std::int32_t asInteger() const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_bits));
    }
    float asFloat() const { return std::bit_cast<float>(static_cast<std::uint32_t>(m_bits)); }
    bool asBool() const { return m_bits != 0; }
    void* asUserPointer() const {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_bits));
    }
    Object* asObject() const {
        return reinterpret_cast<Object*>(static_cast<std::uintptr_t>(m_bits));
    }
    // The object as its class (String, Table, Array ...); the type must match.
    template <class T>
    T* as() const {
        return static_cast<T*>(asObject());
    }

    // The payload bits (zero-extended), for hashing.
    std::uint64_t bits() const { return m_bits; }

    void setNull() { setPlain(Type::Null, 0); }
    // Stores without building a temporary value (the interpreter's hot paths).
    void setInteger(std::int32_t v) { setPlain(Type::Integer, static_cast<std::uint32_t>(v)); }
    void setFloat(float v) { setPlain(Type::Float, std::bit_cast<std::uint32_t>(v)); }
    void setBool(bool v) { setPlain(Type::Bool, v ? 1u : 0u); }

private:
    Value(Type type, std::uint64_t bits) : m_type(type), m_bits(bits) {}

    // A non-reference payload; a held object is released after the store (its release may
    // look at this value).
    void setPlain(Type type, std::uint64_t bits) {
        if (isReferenceType(m_type)) {
            Object* old = asObject();
            m_type = type;
            m_bits = bits;
            old->decRef();
            return;
        }
        m_type = type;
        m_bits = bits;
    }

    Type m_type = Type::Null;
    std::uint64_t m_bits = 0;
};

static_assert(sizeof(Value) == 16, "a value is a tag and an 8-byte payload");

// Raw identity: the same type and the same payload (numbers by bits, references by identity;
// interned strings are therefore equal exactly when their bytes are). The operators' equality
// (1 == 1.0 and so on) is the VM's.
inline bool rawEquals(const Value& a, const Value& b) {
    return a.type() == b.type() && a.bits() == b.bits();
}

}  // namespace sq
