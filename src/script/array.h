// Growable arrays of values in a VM's memory. ValueVector is the container (it holds one
// reference per element; operations that grow answer false, nothing changed, when memory fails);
// Array is the script-visible array object over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "memory.h"
#include "object.h"
#include "value.h"

namespace sq {

class ValueVector {
public:
    explicit ValueVector(Memory& memory) : m_memory(&memory) {}
    ~ValueVector() { release(); }
    ValueVector(const ValueVector&) = delete;
    ValueVector& operator=(const ValueVector&) = delete;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Value& operator[](std::size_t i) { return m_data[i]; }
    const Value& operator[](std::size_t i) const { return m_data[i]; }
    Value* data() { return m_data; }
    const Value* data() const { return m_data; }

    bool reserve(std::size_t capacity);
    bool push(const Value& value);
    // Grows with copies of fill or shrinks (dropping the removed elements).
    bool resize(std::size_t size, const Value& fill = Value());
    void pop();
    void clear() { resize(0); }
    // Drops every element and returns the storage.
    void release();
    // Exchanges the contents with other (same Memory).
    void swap(ValueVector& other) {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    Memory* m_memory;
    Value* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

class Array final : public Object {
public:
    // A new array of size nulls; count zero (wrap it in a Value at once). Null when memory fails.
    static Array* create(VM& vm, std::size_t size = 0);

    std::size_t size() const { return m_values.size(); }
    // false when index is out of range.
    bool get(std::int64_t index, Value& out) const {
        if (index < 0 || static_cast<std::uint64_t>(index) >= m_values.size()) return false;
        out = m_values[static_cast<std::size_t>(index)];
        return true;
    }
    bool set(std::int64_t index, const Value& value) {
        if (index < 0 || static_cast<std::uint64_t>(index) >= m_values.size()) return false;
        m_values[static_cast<std::size_t>(index)] = value;
        return true;
    }
    // false when memory fails.
    bool append(const Value& value) { return m_values.push(value); }
    bool resize(std::size_t size, const Value& fill = Value()) {
        return m_values.resize(size, fill);
    }
    void pop() { m_values.pop(); }
    ValueVector& values() { return m_values; }
    const ValueVector& values() const { return m_values; }

    void clearReferences() override { m_values.release(); }
    // Every element that is an object.
    void visitReferences(ReferenceVisitor visit, void* user) const override;

private:
    explicit Array(VM& vm);
    ~Array() override = default;
    void destroy() override;

    ValueVector m_values;
};

}  // namespace sq
