// Vector sources: the check of a record, the forces it names and the attributes it reads.
#include <cstring>

#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_force.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/vector_source.h"
#include "gfx/effect/particle/vector_source_detail.h"

namespace mgfx {
namespace {

// What one record reads of its particle.
struct VectorSourceNeeds {
    bool local = false;
    bool world = false;
    bool particleFrame = false;
    bool sourceObject = false;
};

// Covers one record only, since an inner source is judged by its own pass. The three list numbers
// matter to forms A, B and C and must already satisfy firstEnd <= secondEnd <= count; the other
// forms pass zeros.
VectorSourceNeeds vectorSourceNeeds(std::uint32_t kind, std::uint32_t firstEnd,
                                    std::uint32_t secondEnd, std::uint32_t count) {
    VectorSourceNeeds n;
    const VectorSourceTurn turn = vectorSourceKindTurn(kind);
    const bool turnsSource =
        turn == VectorSourceTurn::Source || turn == VectorSourceTurn::SourceThenParticle;
    const bool turnsParticle =
        turn == VectorSourceTurn::Particle || turn == VectorSourceTurn::SourceThenParticle;
    switch (vectorSourceKindForm(kind)) {
        case VectorSourceKindForm::Single:
            // Kinds 0 and 7 sample the local position, kinds 1, 2, 3, 8 and 9 the world position.
            // Kinds 7 to 9 hand the node to the force, so they need it even though none of them
            // turns by it afterwards.
            n.local = kind == 0 || kind == 7;
            n.world = !n.local;
            n.sourceObject = turnsSource || kind >= 7;
            n.particleFrame = turnsParticle;
            break;
        case VectorSourceKindForm::ListA:
            // Entries below firstEnd are local and the rest are world. With firstEnd 2 and count 2
            // no entry is world, so even kind 6 needs neither the node nor the particle frame.
            n.local = firstEnd > 0;
            n.world = firstEnd < count;
            n.sourceObject = n.world && turnsSource;
            n.particleFrame = n.world && turnsParticle;
            break;
        case VectorSourceKindForm::ListB:
            n.local = true;
            // Force 0 is evaluated bound when firstEnd is 0, even if the bound range is empty, so
            // that case needs the node too.
            n.sourceObject = firstEnd == 0 || secondEnd > firstEnd;
            break;
        case VectorSourceKindForm::ListC:
            n.local = firstEnd > 0;
            n.world = n.sourceObject = n.particleFrame = true;
            break;
        case VectorSourceKindForm::Slot:
        case VectorSourceKindForm::SlotInner:
            // A slot samples no position, so only the turn counts: kind 13 needs nothing, kind 16
            // both frames.
            n.sourceObject = turnsSource;
            n.particleFrame = turnsParticle;
            break;
    }
    return n;
}

// Field present (or, when optional, absent) and inside the particle record.
bool vectorSourceFieldFits(const CParticleGroup& group, std::uint32_t particleSize,
                           std::uint32_t field, std::uint32_t width, bool optional) {
    // A negative offset means the group has no such field. The end is summed in 64 bits so that it
    // can't wrap: a node at 108 ends at 116 and is refused in a 112-byte particle.
    const std::int32_t at = group.fieldOffset(field);
    if (at < 0) return optional;
    return static_cast<std::uint64_t>(at) + width <= particleSize;
}

bool vectorSourceAttributesFit(const S_PARTICLE_MODULE_BOUNDS& bounds,
                               const VectorSourceNeeds& needs) {
    const CParticleGroup& group = *bounds.group;
    // The template's first word; particleSize() reads it without writing.
    const std::uint32_t size = const_cast<CParticleGroup&>(group).particleSize();
    // Each need is tested only when set. The two positions take 16 bytes, the frame 64, the node
    // one pointer. Only the node is optional, because a particle without one uses the identity,
    // but a node field that is present must still fit.
    return (!needs.local ||
            vectorSourceFieldFits(group, size, kVectorSourceLocalField, 16, false)) &&
           (!needs.world ||
            vectorSourceFieldFits(group, size, kVectorSourceWorldField, 16, false)) &&
           (!needs.particleFrame ||
            vectorSourceFieldFits(group, size, kVectorSourceParticleFrameField, 64, false)) &&
           (!needs.sourceObject ||
            vectorSourceFieldFits(group, size, kVectorSourceObjectField, sizeof(void*), true));
}

// The self-relative reference at field names a force inside the block that its check accepts.
bool vectorSourceForceAccepted(const std::uint8_t* field, const S_PARTICLE_MODULE_BOUNDS& bounds) {
    std::int32_t offset;
    std::memcpy(&offset, field, sizeof offset);
    // Offset 0 would name the reference itself, so it counts as no force. Without a block there is
    // nothing to measure the target against.
    if (offset == 0 || bounds.blockBegin == nullptr || bounds.blockEnd <= bounds.blockBegin)
        return false;
    const auto begin = reinterpret_cast<std::uintptr_t>(bounds.blockBegin);
    const auto from = reinterpret_cast<std::uintptr_t>(field);
    const auto blockBytes = static_cast<std::int64_t>(bounds.blockEnd - bounds.blockBegin);
    if (from < begin || static_cast<std::int64_t>(from - begin) >= blockBytes) return false;
    // The offset counts from the reference, not from the block: a field at 100 with offset -40
    // gives 60. Working with 64-bit distances means that no pointer is formed until the target is
    // known to start inside the block.
    const std::int64_t target = static_cast<std::int64_t>(from - begin) + offset;
    if (target < 0 || target >= blockBytes) return false;
    return checkParticleForce(bounds.blockBegin + target, bounds.blockBegin, bounds.blockEnd,
                              bounds.spans);
}

// The smallest size word a form may carry: 20 bytes for one reference or slot, 28 for the list
// words before the entries, 48 for a slot with the head of an inner source.
std::uint32_t vectorSourceLeastBytes(VectorSourceKindForm form) {
    switch (form) {
        case VectorSourceKindForm::Single:
        case VectorSourceKindForm::Slot:
            return kVectorSourceHeadBytes + 4;
        case VectorSourceKindForm::ListA:
        case VectorSourceKindForm::ListB:
        case VectorSourceKindForm::ListC:
            return kVectorSourceList;
        case VectorSourceKindForm::SlotInner:
            return kVectorSourceInner + kVectorSourceHeadBytes;
    }
    return 0;
}

// 'report': tell the spans of this record (an inner source lies in its parent's span).
bool vectorSourceAccepted(const std::uint8_t* record, std::uint32_t available,
                          const S_PARTICLE_MODULE_BOUNDS& bounds, bool report) {
    // Must come before any read: the head words need an aligned record of at least 16 bytes, and
    // the attribute test dereferences the group. The depth limit ends the recursion through inner
    // sources.
    if (record == nullptr || reinterpret_cast<std::uintptr_t>(record) % 4 != 0 ||
        bounds.group == nullptr || bounds.depth >= kParticleModuleMaxDepth ||
        available < kVectorSourceHeadBytes)
        return false;
    const std::uint32_t size = recordWord(record, 0);
    const std::uint32_t kind = recordKind(record);
    // The kind has to be in range before its form is asked for, because every kind above 16 maps
    // to SlotInner.
    if (kind >= kVectorSourceKindCount || size > available) return false;
    const VectorSourceKindForm form = vectorSourceKindForm(kind);
    if (size < vectorSourceLeastBytes(form)) return false;

    std::uint32_t firstEnd = 0, secondEnd = 0, count = 0;
    switch (form) {
        case VectorSourceKindForm::Single:
            if (!vectorSourceForceAccepted(record + kVectorSourceForce, bounds)) return false;
            break;
        case VectorSourceKindForm::ListA:
        case VectorSourceKindForm::ListB:
        case VectorSourceKindForm::ListC:
            firstEnd = recordWord(record, kVectorSourceFirstEnd);
            secondEnd = recordWord(record, kVectorSourceSecondEnd);
            count = recordWord(record, kVectorSourceListCount);
            // The list's end is computed in 64 bits, as 4 * count would wrap for a count of
            // 0x40000000. Three entries need 28 + 12 = 40 bytes. A count that passes is far too
            // small for firstEnd + 1 to overflow below.
            if (firstEnd > secondEnd || secondEnd > count ||
                kVectorSourceList + 4 * static_cast<std::uint64_t>(count) > size)
                return false;
            // Form C always reads force firstEnd; form B reads force 0 when firstEnd is 0.
            if (form == VectorSourceKindForm::ListC && count < firstEnd + 1) return false;
            if (form == VectorSourceKindForm::ListB && firstEnd == 0 && count < 1) return false;
            // Covers the whole list, including entries from secondEnd on that form B doesn't
            // evaluate.
            for (std::uint32_t i = 0; i < count; ++i)
                if (!vectorSourceForceAccepted(record + kVectorSourceList + 4 * i, bounds))
                    return false;
            break;
        case VectorSourceKindForm::Slot:
        case VectorSourceKindForm::SlotInner:
            if (recordWord(record, kVectorSourceSlot) >= kSharedVectorSlotCount) return false;
            if (form == VectorSourceKindForm::SlotInner) {
                // The inner source gets what is left of its parent's size, not of the block, so it
                // can't reach past the parent. The least size of 48 keeps the subtraction from
                // going below 16.
                S_PARTICLE_MODULE_BOUNDS inner = bounds;
                inner.depth = bounds.depth + 1;
                if (!vectorSourceAccepted(record + kVectorSourceInner, size - kVectorSourceInner,
                                          inner, false))
                    return false;
            }
            break;
    }
    // Comes after the list tests because the needs are derived from firstEnd, secondEnd and count.
    if (!vectorSourceAttributesFit(bounds, vectorSourceNeeds(kind, firstEnd, secondEnd, count)))
        return false;
    if (report && bounds.spans != nullptr) bounds.spans->written(record, size);
    return true;
}

}  // namespace

bool checkVectorSource(const std::uint8_t* record, std::uint32_t available,
                       const S_PARTICLE_MODULE_BOUNDS& bounds) {
    return vectorSourceAccepted(record, available, bounds, true);
}

}  // namespace mgfx
