// Generator objects: the saved frame of a suspended generator function.
#include "generator.h"

#include <new>

#include "closure.h"
#include "vm.h"

namespace sq {

// Makes a generator with its register slots already sized, reports its closure and saved registers
// to a visitor, and empties it through finish, after which closure() gives null.
Generator::Generator(VM& vm)
    : Object(vm, Type::Generator, true), m_registers(vm.memory()), m_traps(vm.memory()) {}

Value Generator::create(VM& vm, Closure* closure, std::size_t registerSlots) {
    void* block = vm.memory().allocate(sizeof(Generator));
    if (block == nullptr) return Value();
    auto* gen = new (block) Generator(vm);
    // Owns the generator from here on, so the early return below releases it.
    Value held(gen);
    // Sized once: suspending never allocates registers.
    if (!gen->m_registers.resize(registerSlots)) return Value();
    gen->m_closure = Value(closure);
    return held;
}

Closure* Generator::closure() const {
    return m_closure.isNull() ? nullptr : m_closure.as<Closure>();
}

void Generator::finish() {
    // Set before anything is dropped, so code reached by those releases already finds a dead
    // generator.
    m_state = GeneratorState::Dead;
    m_closure.setNull();
    m_registers.release();
    m_traps.release();
}

void Generator::visitReferences(ReferenceVisitor visit, void* user) const {
    if (m_closure.isReference()) visit(m_closure.asObject(), user);
    for (std::size_t i = 0; i < m_registers.size(); ++i) {
        if (m_registers[i].isReference()) visit(m_registers[i].asObject(), user);
    }
}

void Generator::destroy() { destroyFixedObject(this, memory()); }

}  // namespace sq
