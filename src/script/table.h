// The hash table of the interpreter: any value except null as key, any value as value. Keys
// compare by raw identity (rawEquals): 1 and 1.0 are different keys, strings compare by content
// since they are interned; -0.0 is taken as 0.0. Chained hashing over a node array kept in
// insertion order, so iteration visits the slots in the order they were made (stable while the
// table is not changed; removing the slot just visited is safe). A table may have a delegate
// table (held as data here; delegation itself is the VM's).
#pragma once

#include <cstddef>
#include <cstdint>

#include "object.h"
#include "string_table.h"
#include "value.h"

namespace sq {

// A key's payload bits as tables and class lookups compare them: -0.0 is 0.0.
inline std::uint64_t keyCompareBits(const Value& key) {
    return key.is(Type::Float) && key.bits() == 0x80000000u ? 0 : key.bits();
}

class Table final : public Object {
public:
    // A new empty table with room for capacity slots before it grows; count zero (wrap it in a
    // Value at once). Null when memory fails.
    static Table* create(VM& vm, std::size_t capacity = 0);

    std::size_t size() const { return m_count; }

    // The value of key's slot, or null when there is none.
    const Value* find(const Value& key) const {
        if (m_capacity == 0 || key.isNull()) return nullptr;
        const std::int32_t i = findNode(key, hashOf(key));
        return i >= 0 ? &m_nodes[i].value : nullptr;
    }
    // The value of key's slot when it lives in node `hint` (any number: a stale hint misses).
    const Value* findAtNode(const Value& key, std::uint32_t hint) const {
        if (hint >= m_used) return nullptr;
        const Node& n = m_nodes[hint];
        // Raw bits: a -0.0 key misses here and is found the long way.
        if (n.key.bits() != key.bits() || n.key.type() != key.type() || key.isNull())
            return nullptr;
        return &n.value;
    }
    // find that also gives the node index of the slot, for findAtNode.
    const Value* findNodeOf(const Value& key, std::uint32_t& node) const {
        if (m_capacity == 0 || key.isNull()) return nullptr;
        const std::int32_t i = findNode(key, hashOf(key));
        if (i < 0) return nullptr;
        node = static_cast<std::uint32_t>(i);
        return &m_nodes[i].value;
    }
    // false when the slot is missing.
    bool get(const Value& key, Value& out) const {
        const Value* v = find(key);
        if (v == nullptr) return false;
        out = *v;
        return true;
    }
    bool contains(const Value& key) const { return find(key) != nullptr; }
    // Sets an existing slot; false when it is missing (no slot is made).
    bool set(const Value& key, const Value& value);
    // Sets the slot, making it when missing. false when the key is null (the caller raises
    // "null cannot be used as index") or memory fails (nothing changed: "out of memory").
    bool newSlot(const Value& key, const Value& value);
    // Removes the slot (its value in *removed when given); false when it is missing.
    bool remove(const Value& key, Value* removed = nullptr);
    // Removes every slot; the delegate stays.
    void clear();

    // Iteration: start with position 0; each call fills the next slot at or after position and
    // answers the position to continue from, or -1 when there is none left.
    std::int32_t next(std::int32_t position, Value& key, Value& value) const;

    Table* delegate() const { return m_delegate; }
    // Holds one reference to the new delegate (null removes it).
    void setDelegate(Table* delegate);

    void clearReferences() override;
    // Every key and value that is an object, then the delegate.
    void visitReferences(ReferenceVisitor visit, void* user) const override;

private:
    struct Node {
        Value key;  // null: a free node (removed slot)
        Value value;
        std::uint32_t hash;
        std::int32_t chainNext;  // next node in the bucket, or -1
    };

    Table(VM& vm) : Object(vm, Type::Table, true) {}
    ~Table() override;
    void destroy() override;

    static std::uint32_t hashOf(const Value& key);
    std::int32_t findNode(const Value& key, std::uint32_t hash) const {
        if (m_capacity == 0) return -1;
        const std::uint64_t bits = keyCompareBits(key);
        std::int32_t i = m_buckets[hash & (m_capacity - 1)];
        while (i >= 0) {
            const Node& n = m_nodes[i];
            if (n.hash == hash && n.key.type() == key.type() && n.key.bits() == bits) return i;
            i = n.chainNext;
        }
        return -1;
    }
    bool rebuild(std::size_t capacity);

    Node* m_nodes = nullptr;
    std::int32_t* m_buckets = nullptr;
    std::size_t m_capacity = 0;  // nodes and buckets; a power of two or 0
    std::size_t m_used = 0;      // nodes used so far, removed ones included
    std::size_t m_count = 0;     // live slots
    Table* m_delegate = nullptr;
};

// Hash of a key as the table uses it.
// The mixing of non-string keys.
std::uint32_t hashKeyBits(const Value& key);

inline std::uint32_t hashKey(const Value& key) {
    return key.is(Type::String) ? key.as<String>()->hash() : hashKeyBits(key);
}

inline std::uint32_t Table::hashOf(const Value& key) { return hashKey(key); }

}  // namespace sq
