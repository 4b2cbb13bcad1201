// Particle attribute operators: the list routines, the begun state and the helpers the kinds
// share with their check.
#include "gfx/effect/particle/particle_operator.h"

#include <cmath>

#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_operator_detail.h"

namespace mgfx {

// Runs lists of operator records in place: a record's begun word guards its begin and end
// operations, and the list routines reach records through a table of self-relative 4-byte entries.
// A list goes through beginOperators before applyOperators, which calls apply without looking at
// the begun word. The remaining helpers test raw block offsets and field ranges, or reduce a float
// to a byte.
void S_PARTICLE_OPERATOR::ensureBegun() {
    if (begun != 0) return;
    // Set before the call, so an ensureBegun on the same record from inside begin returns at once.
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
        // Bind is called on every pass, also for a record begun earlier.
        if (bindTo != nullptr) op->bind(bindTo);
    }
}

void applyOperators(std::uint8_t* table, std::uint32_t count, std::uint8_t* destination,
                    const std::uint8_t* source, float dt, const S_OPERATOR_SCOPE& scope) {
    for (std::uint32_t i = 0; i < count; ++i)
        operatorAt(table, i)->apply(destination, source, dt, scope);
}

bool anyOperatorActive(std::uint8_t* table, std::uint32_t count, std::int32_t outBegin,
                       std::int32_t outEnd, const std::uint8_t* destination,
                       const std::uint8_t* source, const S_OPERATOR_SCOPE& scope) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const S_PARTICLE_OPERATOR* op = operatorAt(table, i);
        // Only the start of the written field is tested, and isActive is not asked for operators
        // outside the range.
        if (op->out >= outBegin && op->out < outEnd && op->isActive(destination, source, scope))
            return true;
    }
    return false;
}

bool operatorBlockListHas(const std::uint8_t* block, std::uint64_t blockBytes, std::uint32_t list,
                          std::uint64_t offset) {
    constexpr std::uint64_t kHeadBytes = 72;
    // The head holds four counts from byte 8 and four table references from byte 24; list 2 has
    // its count at 16 and its reference at 32.
    if (block == nullptr || blockBytes < kHeadBytes || list > 3) return false;
    const std::uint64_t count = recordWord(block, 8 + 4 * list);
    const std::uint32_t field = 24 + 4 * list;
    const std::int64_t table =
        std::int64_t{field} + static_cast<std::int32_t>(recordWord(block, field));
    if (table < 0 || static_cast<std::uint64_t>(table) + 4 * count > blockBytes) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = static_cast<std::uint64_t>(table) + 4 * i;
        const std::int64_t target =
            static_cast<std::int64_t>(entry) +
            static_cast<std::int32_t>(recordWord(block, static_cast<std::uint32_t>(entry)));
        // An entry at block offset 100 holding 60 locates 160.
        if (target >= 0 && static_cast<std::uint64_t>(target) == offset) return true;
    }
    return false;
}

bool operatorShapeWritable(const void* shape, std::uint32_t offset, std::uint32_t width) {
    const auto* record = static_cast<const std::uint8_t*>(shape);
    const std::uint64_t end = std::uint64_t{offset} + width;
    if (offset < 16 || end > recordWord(record, 0)) return false;
    constexpr std::uint32_t kTextureWords = 80, kTextureWordsEnd = 96;
    // On this kind a write of [76, 84) is refused, while [76, 80) and [96, 100) pass.
    return recordKind(record) != EMISSION_TEXTURE_POINT || end <= kTextureWords ||
           offset >= kTextureWordsEnd;
}

std::uint8_t operatorLowByte(float v) {
    if (!std::isfinite(v)) return 0;
    // An integer in (-256, 256): its two's-complement low byte.
    const double low = std::fmod(std::trunc(static_cast<double>(v)), 256.0);
    // -1.5 truncates to -1 and gives 255; 300 gives 44.
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(low) & 0xFF);
}

}  // namespace mgfx
