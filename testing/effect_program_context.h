// Test-build helper: context records for effect expression programs — a particle record, an
// emitter record or a single value — with fields, self-relative offsets and pointer slots.
//
// Header-only (it builds the graphics library's context type, which z64_testing does not
// link); include it only from tests that link z64_gfx_effect. A record's pointer slots are
// answered by exprRecordFollow through a registry keyed by the slot's address, so that they
// still answer after a program rebinds into the middle of the record. Single-threaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/particle_emitter.h"

namespace z64test {

// Slot address -> the context its pointer leads to.
inline std::map<const std::uint8_t*, mgfx::S_EXPR_CONTEXT>& exprSlotRegistry() {
    static std::map<const std::uint8_t*, mgfx::S_EXPR_CONTEXT> slots;
    return slots;
}

// The follow function of these records: the declared slot's context, else an empty one.
inline mgfx::S_EXPR_CONTEXT exprRecordFollow(const mgfx::S_EXPR_CONTEXT& self,
                                             std::uint32_t offset) {
    if (self.base == nullptr || std::uint64_t{offset} + 8 > self.size) return {};
    const auto& slots = exprSlotRegistry();
    const auto found = slots.find(self.base + offset);
    return found == slots.end() ? mgfx::S_EXPR_CONTEXT{} : found->second;
}

class ExprContextRecord {
public:
    // 'size' zero bytes (8-byte aligned storage).
    explicit ExprContextRecord(std::uint32_t size)
        : m_size(size), m_storage(std::make_unique<std::uint64_t[]>(size / 8 + 1)) {}
    ExprContextRecord(ExprContextRecord&&) = default;
    ExprContextRecord& operator=(ExprContextRecord&&) = delete;
    ExprContextRecord(const ExprContextRecord&) = delete;
    ExprContextRecord& operator=(const ExprContextRecord&) = delete;
    ~ExprContextRecord() {
        if (m_storage == nullptr) return;
        for (std::uint32_t offset : m_slots) exprSlotRegistry().erase(bytes() + offset);
    }

    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(m_storage.get()); }
    const std::uint8_t* bytes() const {
        return reinterpret_cast<const std::uint8_t*>(m_storage.get());
    }
    std::uint32_t size() const { return m_size; }
    // The record with the slot-following function.
    mgfx::S_EXPR_CONTEXT context() const { return {bytes(), m_size, exprRecordFollow}; }

    void putWord(std::uint32_t at, std::uint32_t value) { std::memcpy(bytes() + at, &value, 4); }
    void putFloat(std::uint32_t at, float value) { std::memcpy(bytes() + at, &value, 4); }
    void putVector(std::uint32_t at, const Vector4& v) { std::memcpy(bytes() + at, &v, sizeof v); }
    void putMatrix(std::uint32_t at, const Matrix4& m) { std::memcpy(bytes() + at, &m, sizeof m); }
    // A self-relative offset at 'at' leading to byte 'target' of the record.
    void putSelfRelative(std::uint32_t at, std::int64_t target) {
        putWord(at, static_cast<std::uint32_t>(static_cast<std::int32_t>(target - at)));
    }
    // Declares the 8-byte pointer slot at 'at' as leading to 'target' (its record must outlive
    // this one's use); the slot holds the target's address.
    void putSlot(std::uint32_t at, const mgfx::S_EXPR_CONTEXT& target) {
        const std::uint8_t* p = target.base;
        std::memcpy(bytes() + at, &p, sizeof p);
        exprSlotRegistry()[bytes() + at] = target;
        m_slots.push_back(at);
    }

private:
    std::uint32_t m_size;
    std::unique_ptr<std::uint64_t[]> m_storage;
    std::vector<std::uint32_t> m_slots;
};

// A particle record: age and lifetime, then position and velocity vectors.
struct ExprParticleLayout {
    std::uint32_t size = 96;
    std::uint32_t age = 8;
    std::uint32_t lifetime = 12;
    std::uint32_t position = 16;
    std::uint32_t velocity = 32;
};
inline ExprContextRecord exprParticleRecord(float age, float lifetime, const Vector4& position,
                                            const Vector4& velocity,
                                            const ExprParticleLayout& layout = {}) {
    ExprContextRecord r(layout.size);
    r.putFloat(layout.age, age);
    r.putFloat(layout.lifetime, lifetime);
    r.putVector(layout.position, position);
    r.putVector(layout.velocity, velocity);
    return r;
}

// An emitter record of the default size: its size word, elapsed time, parameters and rate.
inline ExprContextRecord exprEmitterRecord(float elapsed, float rate,
                                           const std::vector<float>& params = {}) {
    using Emitter = mgfx::S_PARTICLE_EMITTER;
    ExprContextRecord r(Emitter::kDefaultBytes);
    r.putWord(offsetof(Emitter, size), Emitter::kDefaultBytes);
    r.putFloat(offsetof(Emitter, elapsed), elapsed);
    r.putFloat(offsetof(Emitter, rate), rate);
    for (std::size_t k = 0; k < params.size() && k < 12; ++k)
        r.putFloat(static_cast<std::uint32_t>(offsetof(Emitter, params) + 4 * k), params[k]);
    return r;
}

// A single value: the 4-byte cell itself, no slots.
inline mgfx::S_EXPR_CONTEXT exprValueContext(const float& cell) {
    return {reinterpret_cast<const std::uint8_t*>(&cell), 4, nullptr};
}

}  // namespace z64test
