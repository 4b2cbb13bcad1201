// The VM's outline: creation, the object list and release path, the const table hooks, release.
#include "vm.h"

#include <new>
#include <utility>

#include "default_delegates.h"
#include "exec.h"

namespace sq {

namespace {

// Builds a VM inside one block taken from its allocator, fills in its tables, names and delegates,
// and takes it all down again in a fixed order. Collectable objects sit on a doubly linked list
// threaded through the objects themselves; a released object leaves that list and passes through a
// pending queue before it is destroyed. The names here are interned in this order, so entry i of
// m_metaNames is the string at index i.
constexpr const char* kVmMetaNames[] = {
    "_get",  "_set",    "_newslot", "_delslot",  "_add",       "_sub",
    "_mul",  "_div",    "_modulo",  "_unm",      "_typeof",    "_cmp",
    "_call", "_cloned", "_nexti",   "_tostring", "_inherited", "_newmember"};

bool vmAllocatorComplete(const Allocator* a) {
    return a != nullptr && a->allocate != nullptr && a->reallocate != nullptr && a->free != nullptr;
}

}  // namespace

VM::VM(const Allocator& allocator)
    : m_allocator(allocator), m_memory(allocator), m_strings(*this), m_stack(m_memory) {}

VM* VM::create(const Allocator* allocator, std::size_t stackSize) {
    // The allocator is copied by value, so the caller's struct need not outlive this call.
    Allocator a = vmAllocatorComplete(allocator) ? *allocator : defaultAllocator();
    void* block = a.allocate(a.user, sizeof(VM));
    if (block == nullptr) return nullptr;
    VM* vm = new (block) VM(a);
    if (!vm->init(stackSize)) {
        // init may stop at any step, so release must also work on a partly built VM, whose later
        // fields still hold their null defaults.
        vm->release();
        return nullptr;
    }
    return vm;
}

bool VM::init(std::size_t stackSize) {
    m_exec = m_memory.create<ExecState>(m_memory);
    if (m_exec == nullptr) return false;
    if (!m_stack.resize(stackSize)) return false;
    m_root = makeTable();
    if (m_root.isNull()) return false;
    m_consts = makeTable();
    if (m_consts.isNull()) return false;
    m_registry = makeTable();
    if (m_registry.isNull()) return false;
    // Both arrays must have the same length; a name added to one without the other stops the build
    // here.
    static_assert(sizeof kVmMetaNames / sizeof kVmMetaNames[0] ==
                  sizeof m_metaNames / sizeof m_metaNames[0]);
    for (std::size_t i = 0; i < sizeof m_metaNames / sizeof m_metaNames[0]; ++i) {
        m_metaNames[i] = makeString(kVmMetaNames[i]);
        if (m_metaNames[i].isNull()) return false;
    }
    return installDefaultDelegates(*this);
}

void VM::setRootTable(Table* table) {
    // The temporary takes its reference before the old table is dropped, so passing the current
    // root table is harmless.
    if (table != nullptr) m_root = Value(table);
}

Table* VM::defaultDelegate(Type type) const {
    const Value& d = m_defaultDelegates[static_cast<int>(type)];
    return d.isNull() ? nullptr : d.as<Table>();
}

void VM::setDefaultDelegate(Type type, const Value& table) {
    m_defaultDelegates[static_cast<int>(type)] = table;
}

void VM::release() {
    // The VM's own references go first, then the objects, then the strings those objects may have
    // held.
    m_memory.destroy(m_exec);
    m_exec = nullptr;
    m_root.setNull();
    m_consts.setNull();
    m_registry.setNull();
    for (Value& d : m_defaultDelegates) d.setNull();
    for (Value& n : m_metaNames) n.setNull();
    m_stack.release();
    releaseCollectables();
    m_strings.releaseAll();
    // The destructor ends m_allocator's life, so a copy is needed to free the block that contained
    // it.
    Allocator a = m_allocator;
    this->~VM();
    a.free(a.user, this, sizeof(VM));
}

void VM::releaseCollectables() {
    // Pin every object, empty them all (no object then holds another), then drop the pins.
    for (Object* o = m_collectables; o != nullptr; o = o->m_gcNext) o->incRef();
    // The pins keep counts above zero while references are dropped, so no object leaves the list
    // during this walk.
    for (Object* o = m_collectables; o != nullptr; o = o->m_gcNext) o->clearReferences();
    Object* o = m_collectables;
    while (o != nullptr) {
        // Read first, because releasing o unlinks it and clears its m_gcNext.
        Object* next = o->m_gcNext;
        o->decRef();
        o = next;
    }
    // What is left is held by values outside the VM, which must not outlive it.
    while (m_collectables != nullptr) {
        Object* left = m_collectables;
        // releaseObject takes the head off the list, so each pass shortens it and the loop ends.
        left->m_refCount = 0;
        releaseObject(left);
    }
}

void VM::link(Object* object) {
    object->m_gcPrev = nullptr;
    object->m_gcNext = m_collectables;
    if (m_collectables != nullptr) m_collectables->m_gcPrev = object;
    m_collectables = object;
    object->m_linked = true;
    ++m_collectableCount;
}

void VM::unlink(Object* object) {
    // An object that isn't on the list changes neither the links nor the count.
    if (!object->m_linked) return;
    if (object->m_gcPrev != nullptr)
        object->m_gcPrev->m_gcNext = object->m_gcNext;
    else
        m_collectables = object->m_gcNext;
    if (object->m_gcNext != nullptr) object->m_gcNext->m_gcPrev = object->m_gcPrev;
    object->m_gcPrev = object->m_gcNext = nullptr;
    object->m_linked = false;
    --m_collectableCount;
}

void VM::releaseObject(Object* object) {
    unlink(object);
    // After unlink the m_gcNext field is free, so it also chains the pending objects and queuing
    // needs no allocation.
    object->m_gcNext = m_pending;
    m_pending = object;
    // If destroying A drops the last reference to B, the nested call queues B and returns here;
    // the outer loop destroys B once A is done.
    if (m_releasing) return;
    m_releasing = true;
    while (m_pending != nullptr) {
        Object* o = m_pending;
        // Popped before the hook and destroy run, since both may queue more objects and o can't be
        // read after destroy.
        m_pending = o->m_gcNext;
        o->m_gcNext = nullptr;
        if (o->m_releaseHook != nullptr) o->m_releaseHook(o);
        o->destroy();
    }
    m_releasing = false;
}

void VM::setConstTable(Table* table) {
    if (table != nullptr) m_consts = Value(table);
}

Value VM::makeString(const char* bytes, std::size_t length) {
    // A null result from intern becomes the null value in Value's constructor.
    return Value(m_strings.intern(bytes, length));
}

Value VM::makeString(const char* text) { return Value(m_strings.intern(text)); }

Value VM::makeTable() { return Value(Table::create(*this)); }

bool VM::setConstant(const Value& name, const Value& value) {
    return constTable()->newSlot(name, value);
}

const Value* VM::findConstant(const Value& name) const { return constTable()->find(name); }

}  // namespace sq
