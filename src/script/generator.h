// Generators: a generator function's call state kept between resumes. While suspended it holds
// the frame's registers (this, parameters, locals, temporaries) copied out of the VM stack, the
// next instruction and the open try regions of its body; while running they live on the stack
// again. Collectable: the saved registers may lead back to the generator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "array.h"
#include "memory.h"
#include "object.h"
#include "value.h"

namespace sq {

class Closure;

enum class GeneratorState : std::uint8_t { Suspended, Running, Dead };

// A try region open in a suspended generator body: target pc and catch register.
struct GeneratorTrap {
    std::uint32_t target;
    std::uint32_t reg;
};

class Generator final : public Object {
public:
    // A suspended generator of closure with registerSlots saved slots (all null), starting at
    // pc 0. The null value when memory fails.
    static Value create(VM& vm, Closure* closure, std::size_t registerSlots);

    // Null once dead.
    Closure* closure() const;
    GeneratorState state() const { return m_state; }
    void setState(GeneratorState state) { m_state = state; }

    // The frame's slots after its callee slot, in stack order (vararg values, this, registers).
    ValueVector& registers() { return m_registers; }
    Vector<GeneratorTrap>& traps() { return m_traps; }

    std::uint32_t pc = 0;
    std::uint32_t baseOffset = 0;  // R[0] relative to the callee slot
    std::uint32_t vargOffset = 0;  // first vararg value relative to the callee slot
    std::uint32_t vargCount = 0;

    // Dead: drops the closure, the saved registers and try regions.
    void finish();

    void clearReferences() override { finish(); }
    void visitReferences(ReferenceVisitor visit, void* user) const override;

private:
    explicit Generator(VM& vm);
    ~Generator() override = default;
    void destroy() override;

    Value m_closure;
    ValueVector m_registers;
    Vector<GeneratorTrap> m_traps;
    GeneratorState m_state = GeneratorState::Suspended;
};

}  // namespace sq
