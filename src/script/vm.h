// The virtual machine's public outline: creation with an allocator and an initial stack size,
// release returning every byte, and what a VM owns: its Memory, its string table, the root table
// and the const table that compilations read and write (constants and enumerations enter it
// while a script is compiled). Running code comes with later work.
//
// No state is shared between VMs. A VM is used by one thread at a time; it may move between
// threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "array.h"
#include "memory.h"
#include "object.h"
#include "string_table.h"
#include "table.h"
#include "value.h"

namespace sq {

struct ExecState;

class VM {
public:
    // A new VM whose every byte (the VM itself included) comes from allocator (the C heap when
    // null or incomplete). Null when memory fails.
    static VM* create(const Allocator* allocator, std::size_t stackSize);
    // Releases every object (cycles included) and returns every byte, the VM's own block last.
    void release();

    VM(const VM&) = delete;
    VM& operator=(const VM&) = delete;

    Memory& memory() { return m_memory; }
    const Memory& memory() const { return m_memory; }
    StringTable& strings() { return m_strings; }

    Table* rootTable() const { return m_root.as<Table>(); }
    Table* constTable() const { return m_consts.as<Table>(); }
    // A table only the host sees (scripts have no name for it).
    Table* registryTable() const { return m_registry.as<Table>(); }
    // Replaces the root table (a null table is ignored).
    void setRootTable(Table* table);
    // Replaces the const table (later compilations read the new one); a null table is ignored.
    void setConstTable(Table* table);

    ValueVector& stack() { return m_stack; }

    // The default delegate of values of type (the methods every value of that type answers,
    // found after its own slots); null for types without one (null, userdata, userpointer).
    Table* defaultDelegate(Type type) const;
    // Replaces it; setting the null value removes it.
    void setDefaultDelegate(Type type, const Value& table);

    // Compiler hooks. Each answers null or false when memory fails ("out of memory").
    // An interned string as a value; the null value when memory fails.
    Value makeString(const char* bytes, std::size_t length);
    Value makeString(const char* text);
    // A new empty table as a value (an enumeration's table, say); the null value on failure.
    Value makeTable();
    // Enters a constant (a number, a string or an enumeration's table) in the const table.
    bool setConstant(const Value& name, const Value& value);
    // The constant's value, or null when the const table has no such name.
    const Value* findConstant(const Value& name) const;

    // The interpreter's state (frames, error, print function, budget; exec.h).
    ExecState& exec() { return *m_exec; }
    const ExecState& exec() const { return *m_exec; }

    // Objects that may form cycles, alive in this VM.
    std::size_t collectableCount() const { return m_collectableCount; }

private:
    friend class Object;
    friend class Collector;

    explicit VM(const Allocator& allocator);
    ~VM() = default;
    bool init(std::size_t stackSize);

    void link(Object* object);
    void unlink(Object* object);
    // The release path: objects reaching zero while another is being released wait in a queue,
    // so long chains of objects never deepen the native stack.
    void releaseObject(Object* object);
    void releaseCollectables();

    Allocator m_allocator;
    Memory m_memory;
    StringTable m_strings;
    ValueVector m_stack;
    Value m_root;
    Value m_consts;
    Value m_registry;
    Value m_defaultDelegates[static_cast<int>(Type::FunctionProto) + 1];
    // The metamethod names, interned for the VM's life: looking one up never allocates.
    Value m_metaNames[18];
    Object* m_collectables = nullptr;
    std::size_t m_collectableCount = 0;
    Object* m_pending = nullptr;
    bool m_releasing = false;
    ExecState* m_exec = nullptr;
};

}  // namespace sq
