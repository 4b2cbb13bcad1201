// Vector sources: the 21 kinds, their begin and the row they store.
#include "gfx/effect/particle/vector_source.h"

#include <cstring>

#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/particle_force.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/vector_source_detail.h"

namespace mgfx {
namespace {

// Value initialisation clears everything first, so only the diagonals need writing: elements 0, 5,
// 10 and 15 of each 4 x 4 matrix. The four source indices are set to -1 instead of being left at
// 0.
constexpr S_EFFECT_TRANSFORM vectorSourceIdentityNode() {
    S_EFFECT_TRANSFORM t{};
    for (int i = 0; i < 4; ++i) {
        t.matrix[5 * i] = 1.0f;
        t.inverse[5 * i] = 1.0f;
    }
    t.source1Slot = t.source1Node = t.source2Slot = t.source2Node = -1;
    return t;
}
// The frame of a particle without an emitter node.
constexpr S_EFFECT_TRANSFORM kVectorSourceIdentity = vectorSourceIdentityNode();

// v.xyz times the upper 3 x 3 of m (row vector); w kept.
Vector4 vectorSourceTurn3(const Vector4& v, const float* m) {
    // Elements 12 to 14, the translation row, are left out on purpose: the input is a direction or
    // force, which must not shift with the position of the frame. Any scale in the 3 x 3 part does
    // apply.
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10], v.w};
}

// Adds w as well, so the w of every summed force and slot reaches the result, although the turns
// leave w unchanged.
void vectorSourceAdd(Vector4& a, const Vector4& b) {
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
    a.w += b.w;
}

// One evaluation: the particle's attributes through its group's field table.
struct VectorSourceParticle {
    // Both pointers are borrowed for one evaluation; the struct is built on the stack by each
    // kind's function and never stored.
    const CParticleGroup* group;
    const std::uint8_t* particle;

    // The group's table gives the byte offset of a field within the particle. The copy by memcpy
    // puts no alignment demand on the particle's bytes.
    Vector4 vector(std::uint32_t field) const {
        Vector4 v;
        std::memcpy(&v, particle + group->fieldOffset(field), sizeof v);
        return v;
    }
    Vector4 local() const { return vector(kVectorSourceLocalField); }
    Vector4 world() const { return vector(kVectorSourceWorldField); }
    // The emitter node, or the identity without one.
    const S_EFFECT_TRANSFORM* sourceObject() const {
        // Falling back to the identity lets the callers read the inverse or pass the node on
        // without a null test. The constant has static storage, so the pointer stays valid after
        // the return.
        const S_EFFECT_TRANSFORM* node = particleNode(group, particle);
        return node != nullptr ? node : &kVectorSourceIdentity;
    }
    Vector4 toParticleFrame(const Vector4& v) const {
        float m[16];
        std::memcpy(m, particle + group->fieldOffset(kVectorSourceParticleFrameField), sizeof m);
        return vectorSourceTurn3(v, m);
    }
    // For SourceThenParticle the order matters, since matrix products do not commute: the node's
    // inverse comes first, then the particle's matrix.
    Vector4 turn(const Vector4& v, VectorSourceTurn how) const {
        switch (how) {
            case VectorSourceTurn::None:
                return v;
            case VectorSourceTurn::Source:
                return vectorSourceTurn3(v, sourceObject()->inverse);
            case VectorSourceTurn::Particle:
                return toParticleFrame(v);
            case VectorSourceTurn::SourceThenParticle:
                return toParticleFrame(vectorSourceTurn3(v, sourceObject()->inverse));
        }
        // Reached only when the value is none of the four enumerators; the vector then passes
        // through unturned.
        return v;
    }
};

const S_PARTICLE_FORCE* vectorSourceForceAt(const std::uint8_t* field) {
    return reinterpret_cast<const S_PARTICLE_FORCE*>(resolveReference(field));
}
// The list is an array of 4-byte references, so entry 3 lies 12 bytes after kVectorSourceList. The
// index is not compared with the count here; the callers keep it in range.
const S_PARTICLE_FORCE* vectorSourceEntry(const std::uint8_t* source, std::uint32_t i) {
    return vectorSourceForceAt(source + kVectorSourceList + 4 * i);
}
// A null frame means the force is evaluated unbound, at the sample as given. The result relies on
// evaluate to write all of out.
Vector4 vectorSourceForce(const S_PARTICLE_FORCE* force, const Vector4& sample,
                          const S_EFFECT_TRANSFORM* frame = nullptr) {
    Vector4 out;
    force->evaluate(sample.data(), &out, frame);
    return out;
}
// Entries [begin, end) at the sample: the first writes, the others add.
Vector4 vectorSourceSum(const std::uint8_t* source, std::uint32_t begin, std::uint32_t end,
                        const Vector4& sample) {
    // The range must not be empty, because the entry at begin is evaluated before any comparison
    // with end. Callers test for an empty range first.
    Vector4 out = vectorSourceForce(vectorSourceEntry(source, begin), sample);
    for (std::uint32_t i = begin + 1; i < end; ++i)
        vectorSourceAdd(out, vectorSourceForce(vectorSourceEntry(source, i), sample));
    return out;
}

void vectorSourceNoBegin(S_VECTOR_SOURCE*) {}
// The inner source is a whole source record inside this one and needs its own begin, which stores
// its own row. If the inner kind also has an inner source, the call goes one level deeper in the
// same way.
void vectorSourceInnerBegin(S_VECTOR_SOURCE* source) {
    reinterpret_cast<S_VECTOR_SOURCE*>(source->bytes() + kVectorSourceInner)->begin();
}

// Kinds 0..3 and 7..9: one force.
template <std::uint32_t Kind>
void vectorSourceSingle(const S_VECTOR_SOURCE* source, CParticleGroup* group,
                        const std::uint8_t* particle, Vector4* out) {
    const VectorSourceParticle p{group, particle};
    const S_PARTICLE_FORCE* force = vectorSourceForceAt(source->bytes() + kVectorSourceForce);
    // Kind 0 is taken first, so the next test, Kind <= 3, covers 1 to 3 only. Kinds 7 and 8 hand
    // the node to the force as its frame, while kind 9 moves the sample into the node's frame and
    // evaluates the force unbound.
    if constexpr (Kind == 0) {
        *out = vectorSourceForce(force, p.local());
    } else if constexpr (Kind <= 3) {
        *out = p.turn(vectorSourceForce(force, p.world()), vectorSourceKindTurn(Kind));
    } else if constexpr (Kind == 7) {
        *out = vectorSourceForce(force, p.local(), p.sourceObject());
    } else if constexpr (Kind == 8) {
        *out = p.toParticleFrame(vectorSourceForce(force, p.world(), p.sourceObject()));
    } else {
        // Stops the build if a row ever instantiates this function with a kind that has no branch
        // above, 4 for example.
        static_assert(Kind == 9);
        Matrix4 inverse;
        std::memcpy(inverse.m, p.sourceObject()->inverse, sizeof inverse.m);
        // The sample is a position, so it goes through the matrix by Matrix4::transform and not
        // through the 3 x 3 turn used for forces.
        const Vector4 at = inverse.transform(p.world());
        *out = p.toParticleFrame(vectorSourceForce(force, at));
    }
}

// Kinds 4..6: the local forces, then the world forces turned.
template <std::uint32_t Kind>
void vectorSourceFormA(const S_VECTOR_SOURCE* source, CParticleGroup* group,
                       const std::uint8_t* particle, Vector4* out) {
    const VectorSourceParticle p{group, particle};
    const std::uint8_t* s = source->bytes();
    // firstEnd splits the list. With firstEnd 2 and count 5, entries 0 and 1 are sampled at the
    // local position and 2 to 4 at the world position; the world sum is turned once, after adding.
    const std::uint32_t firstEnd = recordWord(s, kVectorSourceFirstEnd);
    const std::uint32_t count = recordWord(s, kVectorSourceListCount);
    // The test keeps an empty local part away from vectorSourceSum, which would evaluate entry 0
    // regardless.
    Vector4 sum = firstEnd > 0 ? vectorSourceSum(s, 0, firstEnd, p.local()) : Vector4{0, 0, 0, 0};
    if (firstEnd < count)
        vectorSourceAdd(sum, p.turn(vectorSourceSum(s, firstEnd, count, p.world()),
                                    vectorSourceKindTurn(Kind)));
    *out = sum;
}

// Kind 10: the local forces, then the bound ones, all at the local position.
void vectorSourceFormB(const S_VECTOR_SOURCE* source, CParticleGroup* group,
                       const std::uint8_t* particle, Vector4* out) {
    const VectorSourceParticle p{group, particle};
    const std::uint8_t* s = source->bytes();
    const std::uint32_t firstEnd = recordWord(s, kVectorSourceFirstEnd);
    const std::uint32_t secondEnd = recordWord(s, kVectorSourceSecondEnd);
    const Vector4 at = p.local();
    Vector4 sum;
    std::uint32_t i = firstEnd;
    // With no local forces, entry 0 is evaluated as a bound one and starts the sum, whatever
    // secondEnd says, so the list needs at least one entry. With firstEnd 0 and secondEnd 3 the
    // loop below then adds entries 1 and 2.
    if (firstEnd == 0) {
        sum = vectorSourceForce(vectorSourceEntry(s, 0), at, p.sourceObject());
        i = 1;
    } else {
        sum = vectorSourceSum(s, 0, firstEnd, at);
    }
    // The node is looked up only when bound entries remain.
    if (i < secondEnd) {
        const S_EFFECT_TRANSFORM* frame = p.sourceObject();
        for (; i < secondEnd; ++i)
            vectorSourceAdd(sum, vectorSourceForce(vectorSourceEntry(s, i), at, frame));
    }
    *out = sum;
}

// Kinds 11 and 12: the local forces, then the world forces (bound below secondEnd, force
// firstEnd always) turned.
template <std::uint32_t Kind>
void vectorSourceFormC(const S_VECTOR_SOURCE* source, CParticleGroup* group,
                       const std::uint8_t* particle, Vector4* out) {
    const VectorSourceParticle p{group, particle};
    const std::uint8_t* s = source->bytes();
    const std::uint32_t firstEnd = recordWord(s, kVectorSourceFirstEnd);
    const std::uint32_t secondEnd = recordWord(s, kVectorSourceSecondEnd);
    const std::uint32_t count = recordWord(s, kVectorSourceListCount);
    Vector4 sum = firstEnd > 0 ? vectorSourceSum(s, 0, firstEnd, p.local()) : Vector4{0, 0, 0, 0};
    const Vector4 at = p.world();
    const S_EFFECT_TRANSFORM* frame = p.sourceObject();
    // This entry starts the world sum, so the list must reach past firstEnd. With firstEnd 1,
    // secondEnd 3 and count 5, entry 0 is local, 1 and 2 are bound to the node, and 3 and 4 are
    // unbound.
    Vector4 world = vectorSourceForce(vectorSourceEntry(s, firstEnd), at, frame);
    for (std::uint32_t i = firstEnd + 1; i < secondEnd; ++i)
        vectorSourceAdd(world, vectorSourceForce(vectorSourceEntry(s, i), at, frame));
    for (std::uint32_t i = secondEnd; i < count; ++i)
        vectorSourceAdd(world, vectorSourceForce(vectorSourceEntry(s, i), at));
    // Only the world part is turned; the local sum is added as it is.
    vectorSourceAdd(sum, p.turn(world, vectorSourceKindTurn(Kind)));
    *out = sum;
}

// Kinds 13..20: a shared slot turned, plus the inner source from 17 on.
template <std::uint32_t Kind>
void vectorSourceSlot(const S_VECTOR_SOURCE* source, CParticleGroup* group,
                      const std::uint8_t* particle, Vector4* out) {
    const VectorSourceParticle p{group, particle};
    // The slot is read at each evaluation, so a value written to it later shows at the next one.
    // The index must be below kSharedVectorSlotCount.
    const std::uint32_t slot = recordWord(source->bytes(), kVectorSourceSlot);
    Vector4 v = p.turn(g_sharedVectorSlots[slot], vectorSourceKindTurn(Kind));
    // The inner vector is added after the turn, so this kind's turn applies to the slot alone.
    if constexpr (Kind >= 17) {
        Vector4 inner;
        reinterpret_cast<const S_VECTOR_SOURCE*>(source->bytes() + kVectorSourceInner)
            ->evaluate(group, particle, &inner);
        vectorSourceAdd(v, inner);
    }
    *out = v;
}

// The branches are tried in order, so each upper bound relies on the ones before it: Kind <= 6
// means 4 to 6, and Kind <= 12 means 11 and 12. Only the last branch, 17 to 20, has a begin that
// does any work.
template <std::uint32_t Kind>
constexpr S_VECTOR_SOURCE_OPS vectorSourceRow() {
    if constexpr (Kind <= 3 || (Kind >= 7 && Kind <= 9))
        return {vectorSourceNoBegin, vectorSourceSingle<Kind>};
    else if constexpr (Kind <= 6)
        return {vectorSourceNoBegin, vectorSourceFormA<Kind>};
    else if constexpr (Kind == 10)
        return {vectorSourceNoBegin, vectorSourceFormB};
    else if constexpr (Kind <= 12)
        return {vectorSourceNoBegin, vectorSourceFormC<Kind>};
    else if constexpr (Kind <= 16)
        return {vectorSourceNoBegin, vectorSourceSlot<Kind>};
    else
        return {vectorSourceInnerBegin, vectorSourceSlot<Kind>};
}

}  // namespace

// Zero at start, so a slot that nothing has written contributes nothing to the sum.
Vector4 g_sharedVectorSlots[kSharedVectorSlotCount] = {};

// The position in the table is the kind, as begin indexes it directly; a new kind must keep that
// order.
const S_VECTOR_SOURCE_OPS g_vectorSourceOps[kVectorSourceKindCount] = {
    vectorSourceRow<0>(),  vectorSourceRow<1>(),  vectorSourceRow<2>(),  vectorSourceRow<3>(),
    vectorSourceRow<4>(),  vectorSourceRow<5>(),  vectorSourceRow<6>(),  vectorSourceRow<7>(),
    vectorSourceRow<8>(),  vectorSourceRow<9>(),  vectorSourceRow<10>(), vectorSourceRow<11>(),
    vectorSourceRow<12>(), vectorSourceRow<13>(), vectorSourceRow<14>(), vectorSourceRow<15>(),
    vectorSourceRow<16>(), vectorSourceRow<17>(), vectorSourceRow<18>(), vectorSourceRow<19>(),
    vectorSourceRow<20>()};

void S_VECTOR_SOURCE::begin() {
    // A kind outside the table leaves the record untouched, with rowBytes as it was.
    if (kind >= kVectorSourceKindCount) return;
    const S_VECTOR_SOURCE_OPS* row = &g_vectorSourceOps[kind];
    row->begin(this);
    static_assert(sizeof row <= sizeof rowBytes);
    // Stores the address of the row, not its contents, so the bytes are good only within the
    // running process. memcpy avoids any need for rowBytes to be aligned as a pointer.
    std::memcpy(rowBytes, &row, sizeof row);
}

}  // namespace mgfx
