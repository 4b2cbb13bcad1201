// Vector sources: the record layout and what each kind reads, shared by the kinds and the check.
#pragma once

#include <cstdint>

namespace mgfx {

// Byte offsets of a source record.
enum : std::uint32_t {
    kVectorSourceForce = 16,  // kinds 0..3, 7..9: self-relative
    kVectorSourceFirstEnd = 16,
    kVectorSourceSecondEnd = 20,
    kVectorSourceListCount = 24,
    kVectorSourceList = 28,  // self-relative entries
    kVectorSourceSlot = 16,
    kVectorSourceInner = 32,  // kinds 17..20
};

// Particle attributes read.
enum : std::uint32_t {
    kVectorSourceWorldField = 6,
    kVectorSourceLocalField = 9,
    kVectorSourceParticleFrameField = 13,
    kVectorSourceObjectField = 27,
};

enum class VectorSourceKindForm : std::uint8_t { Single, ListA, ListB, ListC, Slot, SlotInner };

constexpr VectorSourceKindForm vectorSourceKindForm(std::uint32_t kind) {
    if (kind <= 3 || (kind >= 7 && kind <= 9)) return VectorSourceKindForm::Single;
    if (kind <= 6) return VectorSourceKindForm::ListA;
    if (kind == 10) return VectorSourceKindForm::ListB;
    if (kind <= 12) return VectorSourceKindForm::ListC;
    if (kind <= 16) return VectorSourceKindForm::Slot;
    return VectorSourceKindForm::SlotInner;
}

// How a kind turns its world-sampled (or slot) vector.
enum class VectorSourceTurn : std::uint8_t { None, Source, Particle, SourceThenParticle };

constexpr VectorSourceTurn vectorSourceKindTurn(std::uint32_t kind) {
    switch (kind) {
        case 1:
        case 4:
        case 14:
        case 18:
            return VectorSourceTurn::Source;
        case 2:
        case 5:
        case 8:
        case 9:
        case 11:
        case 15:
        case 19:
            return VectorSourceTurn::Particle;
        case 3:
        case 6:
        case 12:
        case 16:
        case 20:
            return VectorSourceTurn::SourceThenParticle;
        default:
            return VectorSourceTurn::None;
    }
}

}  // namespace mgfx
