// Arrays of values: the counted container and the array object.
#include "array.h"

#include <new>
#include <utility>

#include "vm.h"

namespace sq {

bool ValueVector::reserve(std::size_t capacity) {
    if (capacity <= m_capacity) return true;
    // Guards the multiplication below, which would otherwise wrap and yield a block far too small.
    if (capacity > static_cast<std::size_t>(-1) / sizeof(Value)) return false;
    void* block = m_memory->allocate(capacity * sizeof(Value));
    if (block == nullptr) return false;
    auto* data = static_cast<Value*>(block);
    // Each element is moved by constructor and its source destroyed, since the new block is raw
    // memory. Nothing has changed up to this point, so a failed reserve leaves the vector intact.
    for (std::size_t i = 0; i < m_size; ++i) {
        new (&data[i]) Value(std::move(m_data[i]));
        m_data[i].~Value();
    }
    m_memory->free(m_data, m_capacity * sizeof(Value));
    m_data = data;
    m_capacity = capacity;
    return true;
}

bool ValueVector::push(const Value& value) {
    if (m_size == m_capacity) {
        // A copy first: value may be an element, which growing moves.
        Value copy = value;
        // Capacity goes 0, 4, 8, 16, so a run of pushes seldom reallocates.
        if (!reserve(m_capacity < 4 ? 4 : m_capacity * 2)) return false;
        new (&m_data[m_size]) Value(std::move(copy));
    } else {
        new (&m_data[m_size]) Value(value);
    }
    ++m_size;
    return true;
}

bool ValueVector::resize(std::size_t size, const Value& fill) {
    if (size > m_size) {
        // Copied for the same reason as in push: fill may refer to an element of this vector.
        Value copy = fill;
        if (!reserve(size)) return false;
        for (; m_size < size; ++m_size) new (&m_data[m_size]) Value(copy);
        return true;
    }
    while (m_size > size) pop();
    return true;
}

void ValueVector::pop() {
    if (m_size == 0) return;
    // The size shrinks before the element is dropped.
    Value old = std::move(m_data[m_size - 1]);
    m_data[m_size - 1].~Value();
    --m_size;
}

void ValueVector::release() {
    Value* data = m_data;
    std::size_t size = m_size;
    std::size_t capacity = m_capacity;
    // The fields are emptied before the elements are destroyed, so code that a destructor sets off
    // finds an empty vector instead of half-destroyed values.
    m_data = nullptr;
    m_size = m_capacity = 0;
    for (std::size_t i = 0; i < size; ++i) data[i].~Value();
    m_memory->free(data, capacity * sizeof(Value));
}

Array::Array(VM& vm) : Object(vm, Type::Array, true), m_values(vm.memory()) {}

Array* Array::create(VM& vm, std::size_t size) {
    void* block = vm.memory().allocate(sizeof(Array));
    if (block == nullptr) return nullptr;
    auto* array = new (block) Array(vm);
    if (!array->m_values.resize(size)) {
        // The object is already constructed here, so it is taken down through destroy() instead of
        // just freeing the block.
        array->destroy();
        return nullptr;
    }
    return array;
}

void Array::visitReferences(ReferenceVisitor visit, void* user) const {
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const Value& v = m_values[i];
        // Plain values own no object, so only references are reported.
        if (v.isReference()) visit(v.asObject(), user);
    }
}

void Array::destroy() { destroyFixedObject(this, memory()); }

}  // namespace sq
