// Particle attribute operators: the list routines and the begun state.
#include "gfx/effect/particle/particle_operator.h"

#include "gfx/effect/particle/effect_record.h"

namespace mgfx {

void S_PARTICLE_OPERATOR::ensureBegun() {
    if (begun != 0) return;
    begun = 1;
    operations().begin(this);
}

void S_PARTICLE_OPERATOR::finish() {
    if (begun == 0) return;
    operations().end(this);
    begun = 0;
}

S_PARTICLE_OPERATOR* operatorAt(std::uint8_t* table, std::uint32_t i) {
    return reinterpret_cast<S_PARTICLE_OPERATOR*>(resolveReference(table + 4 * std::size_t{i}));
}

void beginOperators(std::uint8_t* table, std::uint32_t count, CParticleGroup* bindTo) {
    for (std::uint32_t i = 0; i < count; ++i) {
        S_PARTICLE_OPERATOR* op = operatorAt(table, i);
        op->ensureBegun();
        if (bindTo != nullptr) op->bind(bindTo);
    }
}

void applyOperators(std::uint8_t* table, std::uint32_t count, std::uint8_t* destination,
                    const std::uint8_t* source, float dt, std::uint8_t* block) {
    for (std::uint32_t i = 0; i < count; ++i)
        operatorAt(table, i)->apply(destination, source, dt, block);
}

bool anyOperatorActive(std::uint8_t* table, std::uint32_t count, std::int32_t outBegin,
                       std::int32_t outEnd, const std::uint8_t* destination,
                       const std::uint8_t* source, const std::uint8_t* block) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const S_PARTICLE_OPERATOR* op = operatorAt(table, i);
        if (op->out >= outBegin && op->out < outEnd && op->isActive(destination, source, block))
            return true;
    }
    return false;
}

}  // namespace mgfx
