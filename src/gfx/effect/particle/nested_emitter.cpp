// The nested groups' emitters: the spawn step of an owner particle and the hand-off of each spawn
// to one generator.
#include "gfx/effect/particle/nested_emitter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/emission_frame.h"
#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_emitter.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

namespace {

// Elements 12 to 15 are the translation row, which nemitSpawnFrame replaces.
constexpr float kNemitIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The most spawns of one step, as for the block's own emitters: generators whose requests
// create nothing never refuse, so a huge count would otherwise loop for minutes.
constexpr std::int64_t kNemitMaxSpawns = 0xFFFF;
// The distinct refusing groups one step keeps track of; past them the step runs to its count.
constexpr std::size_t kNemitRefusedGroups = 32;

std::uint8_t* nemitOwner(const std::uint8_t* emitter) {
    // Null means that no owner is set; emitFromOwner then does nothing.
    return recordPointer<std::uint8_t>(emitter, NESTED_EMITTER_OWNER);
}

S_EMISSION_SHAPE* nemitShape(std::uint8_t* emitter) {
    // emitFromOwner and buildEmission use the result without a null test, relying on
    // checkNestedEmitter to have demanded a shape.
    return reinterpret_cast<S_EMISSION_SHAPE*>(resolveReference(emitter + NESTED_EMITTER_SHAPE));
}

CParticleGroup* nemitGroup(std::uint8_t* emitter) {
    std::uint8_t* record = resolveReference(emitter + NESTED_EMITTER_GROUP);
    return record != nullptr ? CParticleGroup::at(record) : nullptr;
}

// Follows two references, from the emitter to the table and from the table's entry to the
// generator. The index is not checked, so callers keep it below the generator count.
S_PARTICLE_SPAWNER* nemitGenerator(std::uint8_t* emitter, std::uint32_t i) {
    std::uint8_t* table = resolveReference(emitter + NESTED_EMITTER_GENERATOR_TABLE);
    if (table == nullptr) return nullptr;
    std::uint8_t* record = resolveReference(table + 4 * std::size_t{i});
    return record != nullptr ? S_PARTICLE_SPAWNER::at(record) : nullptr;
}

bool nemitKind8(const std::uint8_t* emitter) {
    // This flag alone selects where the matrix, the rate slot and the source lie in the owner
    // particle, so it has to match the owner's real kind.
    return (recordWord(emitter, NESTED_EMITTER_FLAGS) & NESTED_EMITTER_KIND8_OWNER) != 0;
}

// The owner's motion matrix V (16 floats).
const float* nemitMotion(const std::uint8_t* emitter, const std::uint8_t* owner) {
    return reinterpret_cast<const float*>(
        owner + (nemitKind8(emitter) ? NESTED_OWNER_MOTION8 : NESTED_OWNER_MOTION3));
}

// Generators whose target group has this flag get their samples unshifted and no inherited
// velocity. One without a group counts as moving.
bool nemitKeepsEmitterSpace(S_PARTICLE_SPAWNER* generator) {
    CParticleGroup* group = generator->targetGroup();
    return group != nullptr && (group->flags() & PARTICLE_GROUP_NO_MOTION) != 0;
}

// The row vector p times the 4 x 4 matrix m.
Vector4 nemitTransform(const Vector4& p, const float* m) {
    float v[16];
    std::memcpy(v, m, sizeof v);
    // The last matrix row is weighted by p.w, so a point with w = 1 picks up the translation and a
    // direction with w = 0 does not.
    return {p.x * v[0] + p.y * v[4] + p.z * v[8] + p.w * v[12],
            p.x * v[1] + p.y * v[5] + p.z * v[9] + p.w * v[13],
            p.x * v[2] + p.y * v[6] + p.z * v[10] + p.w * v[14],
            p.x * v[3] + p.y * v[7] + p.z * v[11] + p.w * v[15]};
}

// The whole part of a count: NaN gives 0, counts past the 32-bit range saturate.
std::int64_t nemitCount(float total) {
    // NaN is the one value that differs from itself.
    if (!(total == total)) return 0;
    // As a float the constant rounds to 2^31, so whatever gets past this test fits a signed 32-bit
    // range.
    if (total >= 2147483647.0f) return 2147483647;
    if (total <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int64_t>(total);
}

float nemitCarry(float total) {
    // Infinity minus its truncation is NaN, which would be stored in the owner and spoil the total
    // of each later step.
    if (!std::isfinite(total)) return 0.0f;
    // The fraction keeps its sign: 2.75 leaves 0.75 and -1.25 leaves -0.25.
    return total - std::trunc(total);
}

// The effect's fade level (the float at byte 52 of the block that holds the group), 1 without.
float nemitFadeLevel(CParticleGroup* group) {
    const std::uint8_t* block = group != nullptr ? group->system() : nullptr;
    return block != nullptr ? recordFloat(block, offsetof(S_PARTICLE_SYSTEM, fadeLevel)) : 1.0f;
}

// The spawn frame: the shape's matrix with its axis rows divided by their length, or the
// identity with the shape's translation.
void nemitSpawnFrame(float* out, const S_EMISSION_SHAPE* shape, bool shapeFrame) {
    // Without the shape frame the axes stay those of the identity, so the shape's rotation and
    // scale have no part in the result.
    if (!shapeFrame) {
        std::memcpy(out, kNemitIdentity, sizeof kNemitIdentity);
        std::memcpy(out + 12, shape->matrix + 12, 4 * sizeof(float));
        return;
    }
    std::memcpy(out, shape->matrix, 16 * sizeof(float));
    for (int row = 0; row < 3; ++row) {
        float* r = out + 4 * row;
        // The length covers x, y and z only, though the fourth element is divided as well. A row
        // (0, 0, 2, 0) becomes (0, 0, 1, 0); the translation row is left as copied.
        const float l = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        for (int c = 0; c < 4; ++c) r[c] /= l;
    }
}

// The groups that refused a particle in one step; full once every generator's group is among
// them.
class NemitRefusals {
public:
    void add(CParticleGroup* group) {
        // Null and repeated groups are not stored, so the count is one of distinct groups. A
        // generator without a group thus keeps coversEvery from ever being true.
        if (group == nullptr || has(group) || m_count == kNemitRefusedGroups) return;
        m_groups[m_count++] = group;
    }
    bool has(const CParticleGroup* group) const {
        return std::find(m_groups, m_groups + m_count, group) != m_groups + m_count;
    }
    // Two generators that feed the same group are both covered by one refusal. An entry that
    // resolves to nothing counts as not covered, so the step goes on.
    bool coversEvery(std::uint8_t* emitter, std::uint32_t generators) const {
        if (m_count == 0 || generators == 0) return false;
        for (std::uint32_t i = 0; i < generators; ++i) {
            S_PARTICLE_SPAWNER* g = nemitGenerator(emitter, i);
            if (g == nullptr || !has(g->targetGroup())) return false;
        }
        return true;
    }

private:
    // The pointers are borrowed for the length of one emitFromOwner call.
    CParticleGroup* m_groups[kNemitRefusedGroups] = {};
    std::size_t m_count = 0;
};

}  // namespace

// The emitter keeps the bare address, so it has to be set anew when the particle moves, and
// cleared with null when it goes. checkNestedEmitter wants this field zero and therefore has to
// run earlier.
void setNestedEmitterOwner(std::uint8_t* emitter, std::uint8_t* particle) {
    setRecordPointer(emitter, NESTED_EMITTER_OWNER, particle);
}

void restartNestedEmitter(std::uint8_t* emitter) {
    // Adds one bit and keeps the others. The carry lives in the owner's rate slot and is not reset
    // here.
    setRecordWord(emitter, NESTED_EMITTER_FLAGS,
                  recordWord(emitter, NESTED_EMITTER_FLAGS) | NESTED_EMITTER_RESTARTED);
    // Binds the shape's operations in place, which writes to the block.
    if (S_EMISSION_SHAPE* shape = nemitShape(emitter)) shape->bindOperations();
}

void projectOntoPlane(Vector4* out, const Vector4& normal, const Vector4& point) {
    // Assumes a normal of length 1. For normal (0, 1, 0) and point (3, 5, 2) this is 5, and the
    // result is (3, 0, 2); at length 2 four times the right amount would be taken away.
    const float along = normal.x * point.x + normal.y * point.y + normal.z * point.z;
    *out = {point.x - normal.x * along, point.y - normal.y * along, point.z - normal.z * along,
            point.w};
}

// Hands one sample to one generator and answers what its spawn answers; emitFromOwner takes false
// as a refusal. The spawn position may already be moved back in time, while the frame and the
// velocity are worked out from the sample itself.
bool buildEmission(S_PARTICLE_SPAWNER* generator, const Vector4& spawnPosition,
                   const Vector4& sample, std::uint8_t* emitter, const float* reference,
                   float time) {
    const S_EMISSION_SHAPE* shape = nemitShape(emitter);
    float frame[16];
    // The orientation comes from the generator's flags, so generators sharing one sample can still
    // get different frames.
    buildEmissionFrame(frame, reference, shape->matrix + 12, sample.data(),
                       generator->flags() & S_PARTICLE_SPAWNER::ORIENTATION_MASK,
                       EmissionFrameForm::GENERATOR);

    std::uint8_t* owner = nemitOwner(emitter);
    Vector4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
    if (owner != nullptr && (generator->flags() & S_PARTICLE_SPAWNER::INHERIT_VELOCITY) != 0 &&
        !nemitKeepsEmitterSpace(generator)) {
        // Velocity is the sample carried through the owner's motion matrix, so it varies with the
        // place on the shape.
        velocity = nemitTransform(sample, nemitMotion(emitter, owner));
        const float scale = generator->real(S_PARTICLE_SPAWNER::INHERIT_FACTOR);
        velocity.x *= scale;
        velocity.y *= scale;
        velocity.z *= scale;
    }

    float sizeFactor = 1.0f;
    const CParticleGroup* group = nemitGroup(emitter);
    // A negative offset means that the owner's particles have no such field, and the factor stays
    // 1.
    const std::int32_t sizeAt =
        group != nullptr ? group->fieldOffset(PARTICLE_FIELD_SIZE_FACTOR) : -1;
    if (owner != nullptr && sizeAt >= 0)
        sizeFactor = recordFloat(owner, static_cast<std::uint32_t>(sizeAt));
    // Written on every call, even for 1, since the generator would otherwise keep the factor of an
    // earlier owner. It has to precede the spawn below.
    generator->setReal(S_PARTICLE_SPAWNER::SPAWN_SCALE, sizeFactor);

    // Stays null without an owner; otherwise it points straight into the owner particle.
    S_EFFECT_TRANSFORM* node = nullptr;
    if (owner != nullptr) {
        node = reinterpret_cast<S_EFFECT_TRANSFORM*>(
            owner + (nemitKind8(emitter) ? NESTED_OWNER_SOURCE8 : NESTED_OWNER_SOURCE3));
    }
    // The programs read a default emitter: a particle is no emitter record, and the record the
    // context names is read up to its own size word.
    alignas(S_PARTICLE_EMITTER) std::uint8_t context[S_PARTICLE_EMITTER::kDefaultBytes];
    // The buffer lives on this stack frame, so it is valid only until the spawn returns.
    S_PARTICLE_EMITTER::initDefault(context);
    return generator->spawn(frame, spawnPosition, velocity,
                            reinterpret_cast<S_PARTICLE_EMITTER*>(context), node, time);
}

// One step for one owner: the rate and the carry from its slot give a whole number of spawns, the
// fraction goes back into the slot, and each spawn offers one shape sample to every generator.
void emitFromOwner(std::uint8_t* emitter, float dt) {
    std::uint8_t* owner = nemitOwner(emitter);
    if (owner == nullptr) return;
    const std::uint32_t flags = recordWord(emitter, NESTED_EMITTER_FLAGS);
    // A kind 3 owner has a row of slots picked by the emitter's slot number, so emitters with
    // different numbers keep separate carries on the same particle.
    const std::uint32_t slotAt =
        (flags & NESTED_EMITTER_KIND8_OWNER) != 0
            ? NESTED_OWNER_RATE_SLOT8
            : NESTED_OWNER_RATE_SLOTS3 +
                  NESTED_OWNER_RATE_SLOT_BYTES * recordWord(emitter, NESTED_EMITTER_RATE_SLOT);
    S_EMISSION_SHAPE* shape = nemitShape(emitter);
    const S_EMISSION_SHAPE_OPS& ops = emissionShapeOps(shape->kind);

    // Byte 4 of the slot holds the rate and byte 8 the carry.
    float c = recordFloat(owner, slotAt + 4);
    // Mode 1 treats the rate as spawns per unit of time, so 20 with a dt of 0.1 gives 2. Mode 2
    // multiplies by the shape's measure as well, and the other modes take the rate as a count for
    // each call.
    switch (flags & NESTED_EMITTER_RATE_MODE_MASK) {
        case 1:
            c *= dt;
            break;
        case 2:
            c *= dt * ops.measure(shape);
            break;
        default:
            break;
    }
    // Applied before the carry is added, so fading scales the new spawns and not the fraction
    // already saved.
    if ((flags & NESTED_EMITTER_FADE) != 0) c *= nemitFadeLevel(nemitGroup(emitter));
    // A count of 1.75 with a carry of 0.5 makes 2.25: two spawns now and 0.25 kept.
    const float total = c + recordFloat(owner, slotAt + 8);
    // Spawns above the cap are dropped for good, because the carry holds only the fraction.
    const std::int64_t k = std::min(nemitCount(total), kNemitMaxSpawns);
    const float carry = nemitCarry(total);
    // Stored ahead of the early returns below. Small counts can thus add up over several steps,
    // and spawns that are refused are not tried again.
    setRecordFloat(owner, slotAt + 8, carry);
    if (k <= 0) return;

    float frame[16];
    // Built once, since all spawns of the step share it.
    nemitSpawnFrame(frame, shape, (flags & NESTED_EMITTER_SHAPE_FRAME) != 0);
    const float time = (flags & NESTED_EMITTER_FRAME_TIME) != 0 ? dt : 0.0f;
    const std::uint32_t generators = recordWord(emitter, NESTED_EMITTER_GENERATOR_COUNT);
    NemitRefusals refusals;
    // One sample to every generator; false once every generator's group has refused.
    const auto spawnAll = [&](const Vector4& s, float age, bool spread) {
        for (std::uint32_t i = 0; i < generators; ++i) {
            S_PARTICLE_SPAWNER* generator = nemitGenerator(emitter, i);
            if (generator == nullptr) continue;
            Vector4 position = s;
            // Moves the start back along the owner's motion by the spawn's age, so that spawns of
            // one step do not all begin at the owner's latest place.
            if (spread && !nemitKeepsEmitterSpace(generator)) {
                const Vector4 v = nemitTransform(s, nemitMotion(emitter, owner));
                position = {s.x - v.x * age, s.y - v.y * age, s.z - v.z * age, s.w - v.w * age};
            }
            // Passes the unshifted sample along with the shifted position, because the frame and
            // the velocity depend on where on the shape the spawn lies.
            if (!buildEmission(generator, position, s, emitter, frame, age + time))
                refusals.add(generator->targetGroup());
        }
        // A single refusal does not end the step, as other generators may feed groups that still
        // have room.
        return !refusals.coversEvery(emitter, generators);
    };

    // With no time elapsed there is nothing to spread over, and the plain loop below runs instead.
    if ((flags & NESTED_EMITTER_SPREAD) != 0 && dt > 0.0f) {
        // A count of 0 or less (the carry alone reached a spawn) spreads nothing.
        const float step = c > 0.0f ? dt / c : 0.0f;
        // The carry is the part of an interval that has passed since the last spawn was due, so it
        // becomes the age of the youngest one.
        const float offset0 = step * carry;
        // Oldest first. With dt 0.1, a count of 2.5 and no earlier carry, the step is 0.04 and the
        // offset 0.02, so the two spawns have ages 0.06 and 0.02.
        for (std::int64_t j = k - 1; j >= 0; --j) {
            const float age = static_cast<float>(j) * step + offset0;
            Vector4 s{};
            ops.samplePoint(shape, &s);
            // Leaves the whole step, since the remaining samples would meet the same refusing
            // groups.
            if (!spawnAll(s, age, true)) return;
        }
        return;
    }
    // Without spreading, every spawn sits at its sample with age 0.
    for (std::int64_t j = 0; j < k; ++j) {
        Vector4 s{};
        ops.samplePoint(shape, &s);
        if (!spawnAll(s, 0.0f, false)) return;
    }
}

namespace {

std::uint32_t nemitCheckWord(const std::uint8_t* p) {
    std::uint32_t v;
    // Copied bytewise, so the pointer needs no alignment.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Offset from the block start of the target of the self-relative field at 'field', or -1 when
// the field holds 0 or the target leaves [0, size).
std::int64_t nemitCheckTarget(const std::uint8_t* block, std::int64_t size, std::int64_t field) {
    // The offset is signed and counts from the field itself, so a target may lie before it. The
    // caller makes sure that the field's four bytes are in the block.
    const auto offset = static_cast<std::int32_t>(nemitCheckWord(block + field));
    if (offset == 0) return -1;
    const std::int64_t at = field + offset;
    return at < 0 || at >= size ? -1 : at;
}

// The flag bits the runtime knows.
constexpr std::uint32_t kNemitKnownFlags = 0x3FFu;

}  // namespace

// Tests everything the spawn step later uses without looking: the places in the owner, the group,
// the shape and the generators. The order matters, as each read comes after the test that its
// bytes are in the block. The spans are reported only on success.
bool checkNestedEmitter(const std::uint8_t* emitter, const std::uint8_t* blockBegin,
                        const std::uint8_t* blockEnd, const std::uint8_t* const* spawners,
                        std::uint32_t spawnerCount, const std::uint8_t* ownerGroup,
                        std::uint32_t ownerKind, std::uint32_t ownerParticleBytes,
                        S_BLOCK_SPANS* spans) {
    if (emitter == nullptr || blockBegin == nullptr || blockEnd == nullptr ||
        ownerGroup == nullptr || blockEnd < blockBegin || emitter < blockBegin ||
        emitter >= blockEnd)
        return false;
    const std::int64_t size = blockEnd - blockBegin;
    const std::int64_t at = emitter - blockBegin;
    // The room is compared by subtraction before the first word of the record is read.
    if (at % 4 != 0 || size - at < NESTED_EMITTER_RECORD_BYTES) return false;

    const std::uint32_t flags = nemitCheckWord(emitter + NESTED_EMITTER_FLAGS);
    if ((flags & ~kNemitKnownFlags) != 0) return false;
    if (ownerKind != 3 && ownerKind != 8) return false;
    const bool kind8 = ownerKind == 8;
    // The runtime goes by the flag alone, so a mismatch would make it use the other kind's offsets
    // in the particle.
    if (((flags & NESTED_EMITTER_KIND8_OWNER) != 0) != kind8) return false;

    // The owner's places the spawn step reads and writes.
    const std::uint64_t bytes = ownerParticleBytes;
    // Calculated in 64 bits: a slot number of 2^32 - 1 plus 1 would wrap to 0 in 32 and look like
    // a slot that fits.
    const std::uint64_t slotEnd =
        kind8 ? std::uint64_t{NESTED_OWNER_RATE_SLOT8} + NESTED_OWNER_RATE_SLOT_BYTES
              : std::uint64_t{NESTED_OWNER_RATE_SLOTS3} +
                    std::uint64_t{NESTED_OWNER_RATE_SLOT_BYTES} *
                        (std::uint64_t{nemitCheckWord(emitter + NESTED_EMITTER_RATE_SLOT)} + 1);
    const std::uint64_t motionEnd =
        std::uint64_t{kind8 ? NESTED_OWNER_MOTION8 : NESTED_OWNER_MOTION3} + 16 * sizeof(float);
    const std::uint64_t sourceEnd =
        std::uint64_t{kind8 ? NESTED_OWNER_SOURCE8 : NESTED_OWNER_SOURCE3} +
        NESTED_OWNER_SOURCE_BYTES;
    // All three are required whatever the flags say, even when the motion matrix would go unused.
    if (slotEnd > bytes || motionEnd > bytes || sourceEnd > bytes) return false;

    // The group that holds the emitter: its block reference and its size-factor field.
    const std::int64_t groupField = at + NESTED_EMITTER_GROUP;
    // The emitter's own reference has to lead to exactly this group, because the runtime reads the
    // fade level and the size-factor offset through it.
    if (ownerGroup < blockBegin || ownerGroup >= blockEnd ||
        nemitCheckTarget(blockBegin, size, groupField) != ownerGroup - blockBegin)
        return false;
    constexpr std::uint32_t sizeField =
        CParticleGroup::FIELD_TABLE + 4 * PARTICLE_FIELD_SIZE_FACTOR;
    if (blockEnd - ownerGroup < static_cast<std::int64_t>(sizeField + 4)) return false;
    // Read as signed to match buildEmission, where a negative offset means no field. Otherwise the
    // four bytes of the float have to lie within the particle.
    const auto sizeAt = static_cast<std::int32_t>(nemitCheckWord(ownerGroup + sizeField));
    if (sizeAt >= 0 && static_cast<std::uint64_t>(sizeAt) + 4 > bytes) return false;

    // The shape: its row is bound in place at restart.
    const std::int64_t shapeAt = nemitCheckTarget(blockBegin, size, at + NESTED_EMITTER_SHAPE);
    // A missing shape arrives as -1 and is refused here, since the spawn step uses the shape
    // without a null test.
    if (shapeAt < 0 || shapeAt % 4 != 0) return false;
    const std::int64_t shapeRoom = size - shapeAt;
    // The room is cut to the largest 32-bit value before it is narrowed; a plain cast of a room of
    // exactly 2^32 would pass 0.
    if (!checkEmissionShape(blockBegin + shapeAt, shapeRoom > 0xFFFFFFFF
                                                      ? 0xFFFFFFFFu
                                                      : static_cast<std::uint32_t>(shapeRoom)))
        return false;

    // Held in 64 bits so that 4 x 2^30 entries cannot wrap to 0 in the size test below.
    const std::uint64_t generators = nemitCheckWord(emitter + NESTED_EMITTER_GENERATOR_COUNT);
    std::int64_t table = 0;
    // An emitter with no generators passes without a table, as the spawn step then never looks one
    // up.
    if (generators != 0) {
        table = nemitCheckTarget(blockBegin, size, at + NESTED_EMITTER_GENERATOR_TABLE);
        if (table < 0 || table % 4 != 0 ||
            static_cast<std::uint64_t>(table) + 4 * generators > static_cast<std::uint64_t>(size))
            return false;
        for (std::uint64_t i = 0; i < generators; ++i) {
            const std::int64_t entry = table + static_cast<std::int64_t>(4 * i);
            const auto offset = static_cast<std::int32_t>(nemitCheckWord(blockBegin + entry));
            // No range test is needed for the target, because it has to equal the start of one of
            // the given spawners.
            const std::int64_t target = entry + offset;
            bool found = false;
            for (std::uint32_t s = 0; s < spawnerCount && !found; ++s)
                found = spawners != nullptr && spawners[s] - blockBegin == target;
            // An offset of 0 is the empty reference, so every entry of the table must name a
            // generator.
            if (offset == 0 || !found) return false;
        }
    }

    // Only the runtime stores the owner.
    static constexpr std::uint8_t kZero[sizeof(void*)] = {};
    // Covers a whole pointer, so an emitter that already has an owner is refused.
    if (std::memcmp(emitter + NESTED_EMITTER_OWNER, kZero, sizeof kZero) != 0) return false;

    if (spans != nullptr) {
        spans->written(emitter, NESTED_EMITTER_RECORD_BYTES);
        // The shape's first word gives the number of bytes to report.
        spans->written(blockBegin + shapeAt, nemitCheckWord(blockBegin + shapeAt));
        if (generators != 0) spans->readOnly(blockBegin + table, 4 * generators);
    }
    return true;
}

}  // namespace mgfx
