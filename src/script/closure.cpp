// Script closures: the prototype and the captured values in one block.
#include "closure.h"

#include <cstddef>
#include <new>

#include "vm.h"

namespace sq {

namespace {

// The size covers the object and its trailing values, so two free variables and one default take
// sizeof(Closure) plus three Values. create and destroy must compute it from the same counts.
std::size_t closureBlockSize(std::uint32_t valueCount) {
    return sizeof(Closure) + static_cast<std::size_t>(valueCount) * sizeof(Value);
}

}  // namespace

static_assert(sizeof(Closure) % alignof(Value) == 0, "captured values follow the closure");

Closure* Closure::create(VM& vm, FunctionProto* proto) {
    const std::uint32_t count = proto->freeVarCount() + proto->defaultCount;
    void* block = vm.memory().allocate(closureBlockSize(count));
    if (block == nullptr) return nullptr;
    return new (block) Closure(vm, proto);
}

Closure* Closure::copyOf(VM& vm, const Closure& source) {
    Closure* copy = create(vm, source.m_proto);
    if (copy == nullptr) return nullptr;
    // create sized the copy from the prototype, so the source's stored counts must still match the
    // prototype's.
    const std::uint32_t count = source.m_freeVarCount + source.m_defaultCount;
    for (std::uint32_t i = 0; i < count; ++i) copy->values()[i] = source.values()[i];
    copy->m_env = source.m_env;
    return copy;
}

Closure::Closure(VM& vm, FunctionProto* proto)
    : Object(vm, Type::Closure, true),
      m_proto(proto),
      m_freeVarCount(proto->freeVarCount()),
      m_defaultCount(proto->defaultCount) {
    proto->incRef();
    Value* v = values();
    // The block is raw memory, so each slot has to be constructed before a Value can be assigned
    // to it.
    for (std::uint32_t i = 0; i < m_freeVarCount + m_defaultCount; ++i) new (v + i) Value();
}

// The trailing values are not members, so no destructor runs for them by itself; setting them to
// null here releases what they hold.
Closure::~Closure() { clearReferences(); }

void Closure::clearReferences() {
    // The values first: the prototype stays valid for frames still running the closure.
    Value* v = values();
    for (std::uint32_t i = 0; i < m_freeVarCount + m_defaultCount; ++i) v[i].setNull();
    m_env.setNull();
}

void Closure::visitReferences(ReferenceVisitor visit, void* user) const {
    if (m_proto != nullptr) visit(m_proto, user);
    const Value* v = values();
    for (std::uint32_t i = 0; i < m_freeVarCount + m_defaultCount; ++i) {
        if (v[i].isReference()) visit(v[i].asObject(), user);
    }
    if (m_env.isReference()) visit(m_env.asObject(), user);
}

void Closure::destroy() {
    Memory& mem = memory();
    const std::uint32_t count = m_freeVarCount + m_defaultCount;
    // Everything needed after the destructor is copied to locals first. The prototype is released
    // last, once this block has been given back.
    FunctionProto* proto = m_proto;
    m_proto = nullptr;
    this->~Closure();
    mem.free(this, closureBlockSize(count));
    if (proto != nullptr) proto->decRef();
}

}  // namespace sq
