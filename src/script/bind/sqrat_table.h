// Tables of the binding layer: a new table, the root table and the const table, each held by a
// host reference, with free functions, objects and values bound into them by name.
#pragma once

#include <cstring>
#include <type_traits>
#include <utility>

#include "script/bind/sqrat_core.h"
#include "script/native.h"

namespace Sqrat {
namespace detail {

// Makes a host native over entry (exactly paramCount values, `this` included) holding the bytes
// of target as its free value 0 and the name as free value 1, and stores it as slot name of
// holder (a table, or a member of a class). False when memory fails.
bool bindNative(sq::VM& vm, const sq::Value& holder, const char* name, sq::NativeFunction entry,
                int paramCount, const void* target, std::size_t targetSize);
// holder[name] <- value (a table slot or a class member); false when memory fails.
bool setSlot(sq::VM& vm, const sq::Value& holder, const char* name, const sq::Value& value);

template <class R, class... A>
bool freeFunctionEntry(sq::VM& vm, const sq::Value* args, int, sq::Value& result) {
    R (*fn)(A...) = nullptr;
    std::memcpy(&fn, boundTarget(vm), sizeof fn);
    return callWithArgs<R, A...>(
        vm, args, result,
        [fn](auto&&... a) -> decltype(auto) { return fn(std::forward<decltype(a)>(a)...); },
        std::index_sequence_for<A...>{});
}

}  // namespace detail

class TableBase : public Object {
public:
    // Binds a free function of supported parameter and result types; scripts call it with
    // exactly its parameters.
    template <class R, class... A>
    TableBase& Func(const char* name, R (*fn)(A...)) {
        if (!IsNull()) {
            detail::bindNative(*m_vm, m_value, name, &detail::freeFunctionEntry<R, A...>,
                               1 + static_cast<int>(sizeof...(A)), &fn, sizeof fn);
        }
        return *this;
    }
    // Stores a table or a class under name.
    TableBase& Bind(const char* name, const Object& object);
    // Stores a value: numbers, bools, strings; bound-class objects as owned copies, pointers to
    // them as borrowed instances.
    template <class V>
    TableBase& SetValue(const char* name, const V& value) {
        if (IsNull()) return *this;
        sq::Value v;
        if (detail::makeStoredValue<V>(*m_vm, value, v)) detail::setSlot(*m_vm, m_value, name, v);
        return *this;
    }

protected:
    using Object::Object;
};

// A new empty table.
class Table : public TableBase {
public:
    explicit Table(sq::VM* vm = DefaultVM::Get());
};

// The VM's root table (as it is when made).
class RootTable : public TableBase {
public:
    explicit RootTable(sq::VM* vm = DefaultVM::Get());
};

// The VM's const table: constants entered here are bare names to scripts compiled afterwards.
class ConstTable : public TableBase {
public:
    explicit ConstTable(sq::VM* vm = DefaultVM::Get());
    // Enters a constant (entering a name again replaces its value).
    ConstTable& Const(const char* name, int value);
};

}  // namespace Sqrat
