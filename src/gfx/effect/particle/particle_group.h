// Particle groups: the records of a particle-system block that own one pool of particles of one
// kind, and the table of operations their kind word selects.
//
// A group is never constructed: CParticleGroup is a view of the record's bytes inside the
// copied block (little-endian, 4-byte aligned; pointer slots read and written through memcpy).
// References inside the block are self-relative 32-bit offsets (target = field address +
// value; 0 = none where optional). The kinds whose operations are built answer a row of
// particleGroupOps; the block check refuses every other kind. Game thread only, except the
// storage pool the groups take blocks from, which locks itself.
#pragma once

#include <cstdint>
#include <cstring>

namespace mgfx {

class CEffectCamera;
class CEffectContainer;
class CEffectMeshContainer;
class CResource;
class IEffectEngine;
class IMemoryAllocator;
struct S_BLOCK_SPANS;
struct S_EFFECT_TRANSFORM;
struct S_EFFECT_VALUE;
struct S_PARTICLE_BLOCK;
struct S_PARTICLE_MOTION;
struct S_PARTICLE_REGION_TEST;

constexpr std::uint32_t kParticleGroupKindCount = 12;
constexpr std::uint32_t kParticleGroupOperationCount = 29;
constexpr std::uint32_t kParticleFieldCount = 76;  // field table words 32 .. 332

// Group flags (byte 8).
enum : std::uint32_t {
    PARTICLE_GROUP_NO_MOTION = 1u << 1,
    PARTICLE_GROUP_PREPARED = 1u << 4,
    PARTICLE_GROUP_UPDATES = 1u << 5,
    PARTICLE_GROUP_NO_POOL = 1u << 6,
    PARTICLE_GROUP_GROW_ALLOCATOR = 1u << 7,
    PARTICLE_GROUP_GROW_HEAP = 1u << 8,
};

// Particle fields of the field table (word 32 + 4k: the field's offset in a particle record,
// -1 when absent).
enum : std::uint32_t {
    PARTICLE_FIELD_AGE = 3,
    PARTICLE_FIELD_LIFETIME = 4,
    PARTICLE_FIELD_COLLISION_MATRIX = 5,
    PARTICLE_FIELD_COLLISION_POSITION = 6,
    PARTICLE_FIELD_SOURCE = 27,
    PARTICLE_FIELD_RED = 36,
    PARTICLE_FIELD_ALPHA = 39,
    PARTICLE_FIELD_SIZE_FACTOR = 41,
    PARTICLE_FIELD_RED2 = 51,
    PARTICLE_FIELD_INDEX = 57,
    PARTICLE_FIELD_HANDLE = 58,
    PARTICLE_FIELD_DESCRIPTOR3 = 59,
    PARTICLE_FIELD_DESCRIPTOR4 = 60,
};

// The flag byte of a particle (byte 6 of its record).
enum : std::uint8_t {
    PARTICLE_EMITTING = 1u << 0,
    PARTICLE_VISIBLE = 1u << 1,
    PARTICLE_ALIVE = 1u << 2,
    PARTICLE_SKIP_SOURCE = 1u << 4,
    PARTICLE_DROP_COLLISION = 1u << 5,
};
constexpr std::uint32_t kParticleFlagByte = 6;

class CParticleGroup {
public:
    // Byte offsets of the record.
    enum : std::uint32_t {
        KIND = 4,
        FLAGS = 8,
        POOL_A = 12,
        POOL_B = 16,
        RENDER_DESCRIPTION = 20,  // self-relative: the template particle record
        SYSTEM = 24,              // self-relative: the block that holds the group
        SPAWN_DESCRIPTION = 28,   // self-relative
        FIELD_TABLE = 32,
        TEMPLATE_BOUNDARY = 336,
        TEMPLATE_SPAN = 340,
        REGISTRATION = 344,
        HEAP = 352,           // pointer: the storage pool while prepared
        FIRST_BLOCK = 360,    // pointer
        CURRENT_BLOCK = 368,  // pointer
        RUNTIME_376 = 376,
        SOURCE_TARGET = 384,  // pointer (callback), then words at 392 and 396
        SOURCE_TARGET_WORD1 = 392,
        SOURCE_TARGET_WORD2 = 396,
        CONTROL_WORDS = 400,  // words at 400, 408 and 412 (control operation 9)
        COLLISION_OBJECT = 416,  // pointer, one reference held
        COLLISION_GROUP = 424,
        COLLISION_MASK = 432,
        // Kinds 0, 1, 2, 4, 5, 6, 7 and 9.
        FRAME_ANIMATION = 512,  // self-relative (optional)
        SOURCE_OBJECT = 516,    // self-relative (optional)
        MODIFIER_COUNT = 520,
        MODIFIER_TABLE = 524,  // self-relative
        DRAW_FLAGS = 528,      // byte
        SECOND_COUNT = 532,
        SECOND_TABLE = 536,          // self-relative
        PLACEMENT = 540,             // self-relative (optional)
        COLLISION_DESCRIPTOR = 544,  // self-relative (optional)
        // Kinds 10 and 11.
        PLAIN_MODIFIER_COUNT = 516,
        PLAIN_MODIFIER_TABLE = 520,
        // Nested kinds 3 and 8 (modifiers at 516 and 520, as kinds 10 and 11).
        NESTED_SOURCE_OBJECT = 512,  // self-relative (optional)
        NESTED_DRAW_FLAGS = 524,     // byte
        NESTED_PLACEMENT = 528,      // self-relative (optional)
        NESTED_EMITTER_COUNT = 536,
        NESTED_SPAWNER_COUNT = 540,
        NESTED_CHILD_COUNT = 544,
        NESTED_FORCE_COUNT = 548,
        NESTED_EMITTER_TABLE = 552,  // self-relative
        NESTED_SPAWNER_TABLE = 556,  // self-relative
        NESTED_CHILD_TABLE = 560,    // self-relative
        NESTED_FORCE_TABLE = 564,    // self-relative
        NESTED_COLLISION_DESCRIPTOR = 568,  // self-relative (optional)
        // A child of a kind-8 group: the parent group (written at the parent's restart) and the
        // parent particle whose emitters run (null otherwise). Pointers.
        CHILD_PARENT_GROUP = 560,
        CHILD_PARENT_PARTICLE = 568,
        CHILD_LINKS_END = 576,
        // The smallest record of each layout.
        HEAD_BYTES = 496,
        SPRITE_RECORD_BYTES = 548,
    };
    // Draw flags (byte 528).
    enum : std::uint8_t {
        DRAW_DIE_OF_AGE = 1u << 0,
        DRAW_DIE_TRANSPARENT = 1u << 1,
        DRAW_CULL_OUTSIDE = 1u << 3,
        DRAW_CHECK_SOURCES = 1u << 4,
    };

    static CParticleGroup* at(std::uint8_t* record) {
        return reinterpret_cast<CParticleGroup*>(record);
    }
    std::uint8_t* bytes() { return m_bytes; }
    const std::uint8_t* bytes() const { return m_bytes; }

    std::uint32_t word(std::uint32_t at) const {
        std::uint32_t v;
        std::memcpy(&v, bytes() + at, 4);
        return v;
    }
    void setWord(std::uint32_t at, std::uint32_t v) { std::memcpy(bytes() + at, &v, 4); }
    std::int32_t signedWord(std::uint32_t at) const { return static_cast<std::int32_t>(word(at)); }
    template <class T>
    T* pointer(std::uint32_t at) const {
        T* p;
        std::memcpy(&p, bytes() + at, sizeof p);
        return p;
    }
    void setPointer(std::uint32_t at, const void* p) { std::memcpy(bytes() + at, &p, sizeof p); }
    // The target of the self-relative field at 'at', or null when it holds 0.
    std::uint8_t* resolve(std::uint32_t at) {
        const std::int32_t offset = signedWord(at);
        return offset == 0 ? nullptr : bytes() + at + offset;
    }

    std::uint32_t kind() const { return word(KIND); }
    std::uint32_t flags() const { return word(FLAGS); }
    void setFlags(std::uint32_t f) { setWord(FLAGS, f); }
    // Offset of field k in a particle record, -1 when absent (k outside the table: -1).
    std::int32_t fieldOffset(std::uint32_t k) const {
        return k < kParticleFieldCount ? signedWord(FIELD_TABLE + 4 * k) : -1;
    }
    std::uint8_t* renderDescription() { return resolve(RENDER_DESCRIPTION); }
    // Bytes of one particle record: the template's first word.
    std::uint32_t particleSize() {
        std::uint8_t* t = renderDescription();
        std::uint32_t v = 0;
        if (t != nullptr) std::memcpy(&v, t, 4);
        return v;
    }
    std::uint8_t* system() { return resolve(SYSTEM); }
    S_PARTICLE_BLOCK* heap() const { return pointer<S_PARTICLE_BLOCK>(HEAP); }
    S_PARTICLE_BLOCK* firstBlock() const { return pointer<S_PARTICLE_BLOCK>(FIRST_BLOCK); }
    void setFirstBlock(S_PARTICLE_BLOCK* b) { setPointer(FIRST_BLOCK, b); }
    S_PARTICLE_BLOCK* currentBlock() const { return pointer<S_PARTICLE_BLOCK>(CURRENT_BLOCK); }
    void setCurrentBlock(S_PARTICLE_BLOCK* b) { setPointer(CURRENT_BLOCK, b); }
    // The three record layouts behind the head: the sprite layout of kinds 0, 1, 2, 4, 5, 6, 7
    // and 9, the nested layout of kinds 3 and 8, and the particle-less kinds 10 and 11.
    static bool isNestedKind(std::uint32_t k) { return k == 3 || k == 8; }
    static bool hasSpriteLayout(std::uint32_t k) { return k <= 9 && !isNestedKind(k); }
    std::uint8_t drawFlags() const {
        return bytes()[isNestedKind(kind()) ? NESTED_DRAW_FLAGS : DRAW_FLAGS];
    }
    // The attribute operators (kinds 3, 8, 10 and 11 keep them at 516 and 520). Inline: the
    // particle step asks for them per particle.
    std::uint32_t modifierCount() const {
        return word(hasSpriteLayout(kind()) ? MODIFIER_COUNT : PLAIN_MODIFIER_COUNT);
    }
    std::uint8_t* modifierTable() {
        return resolve(hasSpriteLayout(kind()) ? MODIFIER_TABLE : PLAIN_MODIFIER_TABLE);
    }
    // The motion record (sub-object B) and the region test (the placement), or null (kinds 10
    // and 11 have neither).
    S_PARTICLE_MOTION* motion() {
        const std::uint32_t k = kind();
        if (k > 9) return nullptr;
        return reinterpret_cast<S_PARTICLE_MOTION*>(
            resolve(isNestedKind(k) ? NESTED_SOURCE_OBJECT : SOURCE_OBJECT));
    }
    S_PARTICLE_REGION_TEST* regionTest() {
        const std::uint32_t k = kind();
        if (k > 9) return nullptr;
        return reinterpret_cast<S_PARTICLE_REGION_TEST*>(
            resolve(isNestedKind(k) ? NESTED_PLACEMENT : PLACEMENT));
    }
    // The container of the effect that owns the block, or null.
    CEffectContainer* container();

private:
    // The view spans every layout's fields, so the compiler sees their accesses in bounds; a
    // record is as long as its kind needs (the block check sees to it), never this long.
    std::uint8_t m_bytes[1024];
};
static_assert(alignof(CParticleGroup) == 1);

// The source-target callback of a group (stored at byte 384).
using ParticleSourceTarget = void (*)(CParticleGroup* group, std::uint8_t* particle, float value);

// One row of the operation table, in table order.
struct S_PARTICLE_GROUP_OPS {
    void (*updateParticle)(CParticleGroup* group, std::uint8_t* particle, float dt);
    std::int32_t (*handleMessage)(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                  std::uintptr_t extra);
    void (*restart)(CParticleGroup* group);
    void (*updateAll)(CParticleGroup* group, float dt, bool emit);
    void (*drawParticles)(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera);
    void (*killOrphans)(CParticleGroup* group);
    void (*refreshSource)(CParticleGroup* group);
    void (*finishParticle)(CParticleGroup* group, std::uint8_t* particle);
    void (*enableEmission)(CParticleGroup* group, std::uint8_t* particle);
    bool (*hasLiveParticles)(CParticleGroup* group);
    std::int32_t (*getVerticesPerParticle)(CParticleGroup* group);
    std::uint8_t* (*getColourLocation)(CParticleGroup* group, std::uint8_t* record);
    std::uint8_t* (*getPlacement)(CParticleGroup* group);
    std::uint8_t* (*getCollisionDescriptor)(CParticleGroup* group);
    std::int32_t (*getCollisionGroup)(CParticleGroup* group);
    bool (*allocatePool)(CParticleGroup* group, IMemoryAllocator* allocator);
    void (*freePool)(CParticleGroup* group, IMemoryAllocator* allocator);
    void (*bindStripCallbacks)(CParticleGroup* group, std::uint8_t* list);
    void (*updatePlacement)(CParticleGroup* group, float dt);
    void (*setMeshContainer)(CParticleGroup* group, CEffectMeshContainer* mesh);
    void (*clearRuntime)(CParticleGroup* group);
    std::uintptr_t (*setCollision)(CParticleGroup* group, CResource* collision);
    bool (*isCollisionEnabled)(CParticleGroup* group);
    void (*setCollisionGroup)(CParticleGroup* group, std::int32_t value);
    void (*setCollisionMask)(CParticleGroup* group, std::int32_t value);
    bool (*operation25)(CParticleGroup* group, void* a, void* b);
    bool (*operation26)(CParticleGroup* group, void* a, void* b);
    void (*operation27)(CParticleGroup* group, void* a);
    void (*operation28)(CParticleGroup* group, void* a, void* b);
};

// The row of a kind, or null for a kind outside 0..11.
const S_PARTICLE_GROUP_OPS* particleGroupOps(std::uint32_t kind);
inline const S_PARTICLE_GROUP_OPS& opsOf(const CParticleGroup* group) {
    return *particleGroupOps(group->kind());
}

// The emitter node a particle keeps at attribute 27 (the spawn commands write it), or null when
// the attribute is absent, holds null, or holds anything but the node of one of the emitters of
// the group's block or the source record of a particle of a nested group holding this one: the
// record's bytes can come from the data, so the pointer is compared with the nodes and records
// there are, never followed on trust. A group outside any block (its block reference 0) answers
// what the attribute holds.
S_EFFECT_TRANSFORM* particleNode(const CParticleGroup* group, const std::uint8_t* particle);

// Shared steps of every kind.
// Frees a particle found in 'block': drops its source's reference, its collision handle, and
// returns it to the block.
void killParticle(CParticleGroup* group, S_PARTICLE_BLOCK* block, std::uint8_t* particle);
// Unbinds collision (remove: also leaves the manager table), empties the chain keeping only the
// blocks built by allocatePool, clears word 376, restarts and marks the group prepared.
void reinitialiseGroup(CParticleGroup* group);
// Frees the first block not built by allocatePool and every block behind it (nested groups:
// then in every child).
void releaseBorrowedBlocks(CParticleGroup* group);
// Calls the source-target callback (byte 384) with (group, particle, value); nothing without one.
void invokeSourceTarget(CParticleGroup* group, std::uint8_t* particle, float value);
// The same for every live particle with min(limit, its age) (the age at its own field offset).
void invokeSourceTargetOnAll(CParticleGroup* group, float limit);
// Adds the live particles and the capacity of every block (nested groups: their children too).
void countGroupParticles(CParticleGroup* group, std::int32_t* live, std::int32_t* capacity);

// The block check's part for one group record inside [blockBegin, blockEnd): its kind has a
// built row, the record and every record it references lie inside the block, its field table
// fits its particle record, its template's record size is at least the pool's record header
// and the kind's fixed fields, its template's draw record is of a builder kind data may carry
// and fits the particle record (kinds with particles), its operators, motion and region test pass their checks, and it
// references no record of a family not built yet. The records the runtime writes are told to
// 'spans' (may be null).
// The kinds built in their own files check their own fields (particle_group_kinds.h); 'depth'
// is how deep the record is nested (0: a group of the block's own table).
bool checkParticleGroup(const std::uint8_t* record, const std::uint8_t* blockBegin,
                        const std::uint8_t* blockEnd, S_BLOCK_SPANS* spans = nullptr,
                        std::uint32_t depth = 0);
// Bytes of a group record of the kind that the runtime reads and writes; 0 for a kind without
// a built row.
std::uint32_t particleGroupRecordBytes(std::uint32_t kind);

}  // namespace mgfx
