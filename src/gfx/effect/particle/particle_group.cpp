// The particle groups' operation table, the shared operations of every kind and the group part
// of the block check.
#include "gfx/effect/particle/particle_group.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "gfx/effect/particle/effect_collision.h"
#include "gfx/effect/particle/effect_collision_shape.h"
#include "gfx/effect/particle/effect_draw_record.h"
#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_commands.h"
#include "gfx/effect/particle/particle_cull.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_emitter.h"
#include "gfx/effect/particle/particle_group_kinds.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/particle_nested.h"
#include "gfx/effect/particle/particle_operator.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_region.h"
#include "gfx/effect/particle/particle_update.h"
#include "system/mgfx/resource.h"

namespace mgfx {
namespace {

// Fields of a source record (the particle's source link points at it).
constexpr std::uint32_t kGroupSourceState = 4;     // i16
// killParticle lowers this count by one for a particle whose source link resolves; nothing else in
// this file touches it.
constexpr std::uint32_t kGroupSourceRefCount = 8;  // i32
// Byte of a particle's template colour for the sprite kinds.
constexpr std::uint32_t kGroupSpriteColour = 48;
constexpr std::uint32_t kGroupPlainRecordBytes = 524;
constexpr std::uint32_t kGroupSpriteTemplateBytes = 64;  // the draw header and its kind words
constexpr std::uint32_t kGroupDrawHeaderAt = 32;         // in the template and in particles
// Highest product of the two pool words. groupAllocatePool and checkParticleGroup test the same
// limit, so a record the check accepts is not refused later for its count.
constexpr std::uint64_t kGroupMaxRecords = 0xFFFF;
// Limit on records times record size, 2147483648 bytes. With 65535 records, a size of 32768 gives
// 2147450880 and passes, while 32769 gives 2147516415 and is refused.
constexpr std::uint64_t kGroupMaxPoolBytes = std::uint64_t{1} << 31;
// The collision settings: four words (the second the response mode), then the shape record.
constexpr std::uint32_t kGroupSettingsHead = 16;
// Byte offset of an eight-byte pointer slot. The block check wants it zero in data, and
// groupClearRuntime wipes it as the start of its 24-byte range at 440.
constexpr std::uint32_t kGroupContactCallbackSlot = 440;

// Copies the pointer out byte by byte, so the field needs no alignment and no typed view of the
// raw record. The caller must know that a whole pointer lies at 'at'.
std::uint8_t* groupLink(const std::uint8_t* record, std::size_t at) {
    std::uint8_t* p;
    std::memcpy(&p, record + at, sizeof p);
    return p;
}

std::uint8_t* groupNextParticle(const std::uint8_t* particle) {
    return groupLink(particle, kParticleRecordNextOffset);
}

bool groupBlockIsStandalone(S_PARTICLE_BLOCK* block) {
    // Relaxed order is enough to read the one bit, but it orders nothing else: do not infer from
    // this load that other fields of the block are up to date.
    const std::uint16_t flags =
        std::atomic_ref<std::uint16_t>(block->flags).load(std::memory_order_relaxed);
    return (flags & PARTICLE_BLOCK_STANDALONE) != 0;
}

// Frees the chain from 'from' on, moving the first-block field off it when it is the first.
void groupFreeChainFrom(CParticleGroup* group, S_PARTICLE_BLOCK* from) {
    // The field is cleared before the free, so the group does not point at a freed head. When
    // 'from' lies further down, the head stays and the current block falls back to it below.
    if (from == group->firstBlock()) group->setFirstBlock(nullptr);
    freeBlockChain(from);
    group->setCurrentBlock(group->firstBlock());
}

// Kills every live particle for which 'dies' answers true; the next link is read first.
template <class Dies>
void groupKillWhere(CParticleGroup* group, Dies dies) {
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        for (std::uint8_t* p = block->usedList; p != nullptr;) {
            std::uint8_t* next = groupNextParticle(p);
            if (dies(p)) killParticle(group, block, p);
            p = next;
        }
    }
}

S_PARTICLE_MOTION* groupMotion(CParticleGroup* group) { return group->motion(); }
S_PARTICLE_REGION_TEST* groupRegionTest(CParticleGroup* group) { return group->regionTest(); }
CEffectContainer* groupContainer(CParticleGroup* group) { return group->container(); }

// Base operations (kind 0).

// The frame animation keeps no state of its own; the second table is refused by the block check
// until it exists.
void groupRestart(CParticleGroup* group) {
    // Each part is optional and is skipped when its accessor answers null, so a group without
    // shape, motion or region test still gets its operators started.
    if (S_EFFECT_COLLISION_SHAPE* shape = particleCollisionShape(group)) shape->bind();
    if (auto* motion = groupMotion(group)) {
        motion->begin();
        // The row depends on whether a source target is set at this moment. A target set or
        // removed later takes effect through groupRefreshSource, which repeats this choice.
        motion->selectRow(group->pointer<void>(CParticleGroup::SOURCE_TARGET) != nullptr);
    }
    if (auto* region = groupRegionTest(group)) region->reset(groupContainer(group));
    beginOperators(group->modifierTable(), group->modifierCount(), group);
}

// Runs one step over the whole chain. With 'emit' false the placement stands still, but particles
// already born are still updated and dead ones still released. The calls go through the group's
// own row, so a kind that overrides updateParticle or updatePlacement keeps its form here.
void groupUpdateAll(CParticleGroup* group, float dt, bool emit) {
    const S_PARTICLE_GROUP_OPS& ops = opsOf(group);
    if (emit) ops.updatePlacement(group, dt);
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        // The current block follows the walk, so code called for a particle can find its block in
        // the group. After the loop it stays on the last block visited.
        group->setCurrentBlock(block);
        for (std::uint8_t* p = block->usedList; p != nullptr;) {
            // The link is read before the particle is handled, because killParticle gives the
            // record back to the block and the link may not survive that.
            std::uint8_t* next = groupNextParticle(p);
            // The flag is tested before the update. A particle whose update clears it therefore
            // stays on the used list until the next call, which releases it instead of updating
            // it.
            if ((p[kParticleFlagByte] & PARTICLE_ALIVE) != 0) {
                ops.updateParticle(group, p, dt);
            } else {
                killParticle(group, block, p);
            }
            p = next;
        }
    }
}

// Kinds 10 and 11 draw nothing; the particle kinds' rows name their culling.
void groupDrawParticles(CParticleGroup*, IEffectEngine*, CEffectCamera*) {}

void groupKillOrphans(CParticleGroup* group) {
    const std::int32_t source = group->fieldOffset(PARTICLE_FIELD_SOURCE);
    if (source < 0) return;  // no source links to follow, whatever draw-flag bit 4 says
    groupKillWhere(group, [group](std::uint8_t* p) {
        const auto* record = reinterpret_cast<const std::uint8_t*>(particleNode(group, p));
        // A link that resolves to nothing is no reason to die: the particle is kept, as one
        // without a source would be.
        if (record == nullptr) return false;
        std::int16_t state;
        std::memcpy(&state, record + kGroupSourceState, sizeof state);
        // States 0 and 1 keep the particle. A state of 2 or of -1 kills it, and killParticle then
        // also lowers the count in that source record.
        return state < 0 || state > 1;
    });
}

void groupRefreshSource(CParticleGroup* group) {
    // Before the group is prepared there is nothing to refresh, since reinitialiseGroup runs the
    // restart, which picks the row itself, and sets this flag afterwards.
    if ((group->flags() & PARTICLE_GROUP_PREPARED) == 0) return;
    if (auto* motion = groupMotion(group))
        motion->selectRow(group->pointer<void>(CParticleGroup::SOURCE_TARGET) != nullptr);
}

// The command list's finish step: the list read backward over the particle.
void groupFinishParticle(CParticleGroup* group, std::uint8_t* particle) {
    if (const std::uint8_t* list = group->resolve(CParticleGroup::SPAWN_DESCRIPTION))
        runRecordCommands(list, group, particle);
}

void groupEnableEmission(CParticleGroup*, std::uint8_t* particle) {
    particle[kParticleFlagByte] |= PARTICLE_EMITTING;
}

// Asks the live counters of the blocks and stops at the first that is not zero, so no particle
// list is walked. Child groups are not looked at.
bool groupHasLiveParticles(CParticleGroup* group) {
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        if (block->live != 0) return true;
    }
    return false;
}

std::int32_t groupVerticesPerParticle(CParticleGroup*) { return 4; }

// The offset counts from the start of the record, not from the draw header: 48 is the header's 32
// plus 16.
std::uint8_t* groupColourLocation(CParticleGroup*, std::uint8_t* record) {
    return record + kGroupSpriteColour;
}

std::uint8_t* groupPlacement(CParticleGroup* group) {
    return group->resolve(CParticleGroup::PLACEMENT);
}

std::uint8_t* groupCollisionDescriptor(CParticleGroup* group) {
    return group->resolve(CParticleGroup::COLLISION_DESCRIPTOR);
}

// Asks through the operation row and not the field directly, so kinds 10 and 11, whose row answers
// null, give -1 like a group without settings. The value is the second word of the settings.
std::int32_t groupCollisionGroup(CParticleGroup* group) {
    const std::uint8_t* descriptor = opsOf(group).getCollisionDescriptor(group);
    if (descriptor == nullptr) return -1;
    std::int32_t value;
    std::memcpy(&value, descriptor + 4, sizeof value);
    return value;
}

bool groupAllocatePool(CParticleGroup* group, IMemoryAllocator* allocator) {
    // One factor is widened first so that the product is exact. In 32 bits 65536 x 65536 would
    // wrap to 0 and pass for an empty pool; here it is 4294967296 and fails the limit below.
    const std::uint64_t count =
        std::uint64_t{group->word(CParticleGroup::POOL_A)} * group->word(CParticleGroup::POOL_B);
    // These cases count as success, not failure: a chain is already there, the pool is empty by
    // its own words, or the group asks for no pool. Calling this twice therefore does not make a
    // second block.
    if (group->firstBlock() != nullptr || count == 0 ||
        (group->flags() & PARTICLE_GROUP_NO_POOL) != 0) {
        return true;
    }
    if (count > kGroupMaxRecords) return false;
    S_PARTICLE_BLOCK* block = createStandaloneBlock(allocator, group->renderDescription(),
                                                    static_cast<std::uint32_t>(count));
    // On failure the group is unchanged, with both block fields still null or as they were, so the
    // caller has nothing to undo.
    if (block == nullptr) return false;
    group->setFirstBlock(block);
    group->setCurrentBlock(block);
    return true;
}

void groupFreePool(CParticleGroup* group, IMemoryAllocator*) {
    // The chain's head is kept in a local and both fields are cleared before the free, so the
    // group holds no pointer to a freed block at any point.
    S_PARTICLE_BLOCK* first = group->firstBlock();
    group->setFirstBlock(nullptr);
    group->setCurrentBlock(nullptr);
    freeBlockChain(first);
}

// Fills its slot in the shared row for kinds with nothing to bind, so a caller can use the slot
// without testing it.
void groupBindStripCallbacks(CParticleGroup*, std::uint8_t*) {}

void groupUpdatePlacement(CParticleGroup* group, float dt) {
    if (auto* region = groupRegionTest(group)) region->update(groupContainer(group), dt);
}

void groupSetMeshContainer(CParticleGroup*, CEffectMeshContainer*) {}

// Makes a record copied byte for byte into one that owns nothing. It frees and releases nothing:
// the pointers it wipes still belong to the group the bytes came from, so do not call it on a
// group that owns its blocks.
void groupClearRuntime(CParticleGroup* group) {
    std::uint8_t* r = group->bytes();
    // The 28 bytes are three eight-byte pointers and one four-byte word, 352 to 379. They depend
    // on these four fields staying adjacent and in this order.
    std::memset(r + CParticleGroup::HEAP, 0, 28);  // heap, first and current block, word 376
    std::memset(r + 440, 0, 24);
    std::memset(r + 480, 0, 16);
    // A copied block holds no reference on the collision object and is in no table.
    group->setPointer(CParticleGroup::COLLISION_OBJECT, nullptr);
    group->setWord(CParticleGroup::REGISTRATION, ~0u);
}

// Swaps the collision object. The group holds one reference on the object in its field: the new
// one gains it here and the old one loses it. Null takes the collision away.
std::uintptr_t groupSetCollision(CParticleGroup* group, CResource* collision) {
    // The unbinding comes first, while the field still names the old object that the binding was
    // made with.
    unbindGroupCollision(group, true);
    // The new reference is taken before the old one is dropped. If both are the same object, the
    // count goes up and then down and does not touch zero in between.
    if (collision != nullptr) collision->addRef();
    CResource* old = group->pointer<CResource>(CParticleGroup::COLLISION_OBJECT);
    group->setPointer(CParticleGroup::COLLISION_OBJECT, collision);
    if (old != nullptr) old->release();
    // Registration comes after the field is set and needs settings too. For kinds 10 and 11 the
    // descriptor is null, so they keep the reference but are not registered.
    if (collision != nullptr && opsOf(group).getCollisionDescriptor(group) != nullptr)
        registerGroupCollision(group);
    return 0;
}

// Needs both halves, an object in the field and settings from the row, which is the same condition
// under which groupSetCollision registers the group.
bool groupIsCollisionEnabled(CParticleGroup* group) {
    return group->pointer<CResource>(CParticleGroup::COLLISION_OBJECT) != nullptr &&
           opsOf(group).getCollisionDescriptor(group) != nullptr;
}

void groupSetCollisionGroup(CParticleGroup* group, std::int32_t value) {
    group->setWord(CParticleGroup::COLLISION_GROUP, static_cast<std::uint32_t>(value));
}

void groupSetCollisionMask(CParticleGroup* group, std::int32_t value) {
    group->setWord(CParticleGroup::COLLISION_MASK, static_cast<std::uint32_t>(value));
}

// This and the three below are the default answers for slots that the kinds in this file do not
// use; the two that return a value report false.
bool groupOperation25(CParticleGroup*, void*, void*) { return false; }
bool groupOperation26(CParticleGroup*, void*, void*) { return false; }
void groupOperation27(CParticleGroup*, void*) {}
void groupOperation28(CParticleGroup*, void*, void*) {}

// Kinds 10 and 11: no particles.

void groupPlainUpdateParticle(CParticleGroup*, std::uint8_t*, float) {}
// There is no shape, motion or region test to start for these kinds, so the restart goes no
// further than the modifiers.
void groupPlainRestart(CParticleGroup* group) { restartModifiers(group); }
void groupPlainUpdateAll(CParticleGroup*, float, bool) {}
void groupPlainKillOrphans(CParticleGroup*) {}
void groupPlainRefreshSource(CParticleGroup*) {}
std::int32_t groupPlainVerticesPerParticle(CParticleGroup*) { return 0; }
std::uint8_t* groupPlainColourLocation(CParticleGroup*, std::uint8_t*) { return nullptr; }
// Serves two slots, placement and collision descriptor. Through the second, groupCollisionGroup
// gives -1 and groupIsCollisionEnabled gives false for these kinds without overrides of their own.
std::uint8_t* groupPlainNone(CParticleGroup*) { return nullptr; }
// Having no pool is the normal state here, so the answer is success and the base groupFreePool
// later meets a null chain.
bool groupPlainAllocatePool(CParticleGroup*, IMemoryAllocator*) { return true; }

constexpr S_PARTICLE_GROUP_OPS groupRow(
    void (*updateParticle)(CParticleGroup*, std::uint8_t*, float),
    std::int32_t (*handleMessage)(CParticleGroup*, std::uint32_t, S_EFFECT_VALUE*,
                                  std::uintptr_t)) {
    // The initialisers are matched to the slots by position, so their order must be that of the
    // struct's members. Neighbours of one signature, such as groupSetCollisionGroup and
    // groupSetCollisionMask, would compile when swapped and fail only at run time.
    return S_PARTICLE_GROUP_OPS{updateParticle,
                                handleMessage,
                                groupRestart,
                                groupUpdateAll,
                                groupDrawParticles,
                                groupKillOrphans,
                                groupRefreshSource,
                                groupFinishParticle,
                                groupEnableEmission,
                                groupHasLiveParticles,
                                groupVerticesPerParticle,
                                groupColourLocation,
                                groupPlacement,
                                groupCollisionDescriptor,
                                groupCollisionGroup,
                                groupAllocatePool,
                                groupFreePool,
                                groupBindStripCallbacks,
                                groupUpdatePlacement,
                                groupSetMeshContainer,
                                groupClearRuntime,
                                groupSetCollision,
                                groupIsCollisionEnabled,
                                groupSetCollisionGroup,
                                groupSetCollisionMask,
                                groupOperation25,
                                groupOperation26,
                                groupOperation27,
                                groupOperation28};
}

constexpr S_PARTICLE_GROUP_OPS groupParticleRow(
    void (*updateParticle)(CParticleGroup*, std::uint8_t*, float),
    std::int32_t (*handleMessage)(CParticleGroup*, std::uint32_t, S_EFFECT_VALUE*, std::uintptr_t),
    void (*drawParticles)(CParticleGroup*, IEffectEngine*, CEffectCamera*)) {
    // Starts from the full base row and replaces one slot, so a change to a shared operation
    // reaches these kinds as well.
    S_PARTICLE_GROUP_OPS row = groupRow(updateParticle, handleMessage);
    row.drawParticles = drawParticles;
    return row;
}

constexpr S_PARTICLE_GROUP_OPS groupPlainRow(std::int32_t (*handleMessage)(
    CParticleGroup*, std::uint32_t, S_EFFECT_VALUE*, std::uintptr_t)) {
    // The slots not replaced below keep the base forms, among them groupHasLiveParticles and
    // groupFreePool, which cope with an empty chain, and the drawing that does nothing.
    S_PARTICLE_GROUP_OPS row = groupRow(groupPlainUpdateParticle, handleMessage);
    row.restart = groupPlainRestart;
    row.updateAll = groupPlainUpdateAll;
    row.killOrphans = groupPlainKillOrphans;
    row.refreshSource = groupPlainRefreshSource;
    row.getVerticesPerParticle = groupPlainVerticesPerParticle;
    row.getColourLocation = groupPlainColourLocation;
    row.getPlacement = groupPlainNone;
    row.getCollisionDescriptor = groupPlainNone;
    row.allocatePool = groupPlainAllocatePool;
    return row;
}

// Kinds 0, 1, 2, 10 and 11 (kind 2's restart and updateAll are the base forms).
const S_PARTICLE_GROUP_OPS kGroupRows[] = {
    groupParticleRow(updateSpriteParticle, handleSpriteMessage, drawSpriteParticles),
    groupParticleRow(updateSpriteParticle, handleSpriteMessage1, drawSpriteParticles1),
    groupParticleRow(updateQuadParticle, handleSpriteMessage, drawQuadParticles),
    groupPlainRow(handlePlainMessage10),
    groupPlainRow(handlePlainMessage11),
};

// Bytes a field needs in a particle record: pointers, the collision matrix and position.
std::uint32_t groupFieldWidth(std::uint32_t k) {
    // The check adds this width to the field's offset, so a case that is too small would let a
    // field run over the end of the particle record. A new field wider than four bytes needs its
    // own case.
    switch (k) {
        case PARTICLE_FIELD_COLLISION_MATRIX:
        case 7:   // orientation
        case 8:   // its inverse
        case 12:  // placement
        case 13:  // world to particle
        case 18:  // birth orientation
            return 64;
        case PARTICLE_FIELD_COLLISION_POSITION:
        case 9:   // local position
        case 10:  // velocity
        case 11:  // angular velocity
        case 15:  // pivot
            return 16;
        case 16:  // inertia
            return 12;
        case PARTICLE_FIELD_SOURCE:
        case PARTICLE_FIELD_HANDLE:
            return sizeof(void*);
        default:
            return 4;
    }
}

// The built-in kinds: the record, the least particle record (its fixed fields) and template.
constexpr S_GROUP_KIND_INFO kGroupBuiltInKinds[] = {
    {&kGroupRows[0], CParticleGroup::SPRITE_RECORD_BYTES, kSpriteParticleStepBytes,
     kGroupSpriteTemplateBytes, nullptr},
    {&kGroupRows[1], CParticleGroup::SPRITE_RECORD_BYTES, kSpriteParticleStepBytes,
     kGroupSpriteTemplateBytes, nullptr},
    {&kGroupRows[2], CParticleGroup::SPRITE_RECORD_BYTES, kQuadParticleStepBytes,
     kGroupSpriteTemplateBytes, nullptr},
    {&kGroupRows[3], kGroupPlainRecordBytes, kPlainTemplateBytes10, kPlainTemplateBytes10,
     nullptr},
    {&kGroupRows[4], kGroupPlainRecordBytes, kPlainTemplateBytes11, kPlainTemplateBytes11,
     nullptr},
};

// The block offset a self-relative field of the record refers to, or -1 when it holds 0 or
// leaves the block with fewer than 'need' bytes.
std::int64_t groupCheckedTarget(const CParticleGroup* g, std::uint64_t recordAt,
                                std::uint32_t field, std::uint64_t need, std::uint64_t blockBytes) {
    // The offset counts from the field itself, not from the record. For a record at 1000, a field
    // at 200 and an offset of 300 the target is 1500; in a block of 1600 bytes that leaves 100,
    // enough for a need of 64 but not of 128.
    const std::int32_t offset = g->signedWord(field);
    if (offset == 0) return -1;
    const std::int64_t at = static_cast<std::int64_t>(recordAt + field) + offset;
    // The order matters: the sign is tested before the cast to unsigned, and the upper bound
    // before the subtraction, which would otherwise wrap to a huge remainder and satisfy 'need'.
    if (at < 0 || static_cast<std::uint64_t>(at) > blockBytes ||
        blockBytes - static_cast<std::uint64_t>(at) < need) {
        return -1;
    }
    return at;
}

// Bytes from 'at' to the end of the block, capped for the checkers that take 32 bits. The offset
// must already be accepted, since -1 or one past the end would wrap; callers test for a negative
// result first.
std::uint32_t groupAvailable(std::uint64_t blockBytes, std::int64_t at) {
    const std::uint64_t left = blockBytes - static_cast<std::uint64_t>(at);
    return left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(left);
}

// The template's draw record: a builder kind that data may carry for this group kind, and a
// particle record long enough for what that builder reads (a vertex list's count read from the
// template).
bool groupDrawRecordFits(std::uint32_t groupKind, const std::uint8_t* templ,
                         std::uint32_t particleBytes, std::uint32_t templateBytes) {
    const std::uint16_t drawKind = drawRecordU16(templ + kGroupDrawHeaderAt, DRAW_KIND);
    std::uint32_t count = 0;
    if (drawKind == DRAW_KIND_STRIP || drawKind == DRAW_KIND_LINE_LIST) {
        // The list's count is read from the template only when the template reaches as far as the
        // list's vertices; other draw kinds leave the count at 0.
        if (templateBytes < kGroupDrawHeaderAt + DRAW_LIST_VERTICES) return false;
        count = drawRecordU32(templ + kGroupDrawHeaderAt, DRAW_LIST_COUNT);
    }
    // A need of 0 stands for a pair of group kind and draw kind that is refused. Otherwise it
    // counts from the draw header, so a need of 100 asks for a particle record of 132 bytes.
    const std::uint64_t need = drawRecordNeed(groupKind, drawKind, count);
    return need != 0 && particleBytes >= kGroupDrawHeaderAt + need;
}

bool groupSlotIsClear(const std::uint8_t* record, std::uint32_t at, std::uint32_t bytes) {
    for (std::uint32_t i = 0; i < bytes; ++i)
        if (record[at + i] != 0) return false;
    return true;
}

}  // namespace

const S_PARTICLE_GROUP_OPS& baseGroupOps() { return kGroupRows[0]; }

// The single place where a kind number becomes its description; the row and the record size below
// are both read from it. The answer is null for an unknown number, and callers also allow for an
// entry whose ops are null.
const S_GROUP_KIND_INFO* groupKindInfo(std::uint32_t kind) {
    switch (kind) {
        case 0:
        case 1:
        case 2:
            return &kGroupBuiltInKinds[kind];
        case 3:
        case 8:
            return nestedGroupKind(kind);
        case 4:
        case 5:
        case 6:
            return trailGroupKind(kind);
        case 7:
            return meshGroupKind();
        case 9:
            return chainGroupKind();
        case 10:
            // The built-in table is dense and has no gaps for kinds 3 to 9, so kinds 10 and 11 sit
            // at indexes 3 and 4. Indexing it with the kind would run past its end.
            return &kGroupBuiltInKinds[3];
        case 11:
            return &kGroupBuiltInKinds[4];
        default:
            return nullptr;
    }
}

const S_PARTICLE_GROUP_OPS* particleGroupOps(std::uint32_t kind) {
    const S_GROUP_KIND_INFO* info = groupKindInfo(kind);
    return info != nullptr ? info->ops : nullptr;
}

// A size of 0 means that no group of this kind can be made. That covers an entry without
// operations, which checkParticleGroup refuses as well.
std::uint32_t particleGroupRecordBytes(std::uint32_t kind) {
    const S_GROUP_KIND_INFO* info = groupKindInfo(kind);
    return info != nullptr && info->ops != nullptr ? info->recordBytes : 0;
}

// Turns a particle's source link into a pointer only after finding out whose it is. The link is
// compared with the known nodes and not followed, so a stale one is never read here; callers that
// get null treat the particle as having no source.
S_EFFECT_TRANSFORM* particleNode(const CParticleGroup* group, const std::uint8_t* particle) {
    const std::int32_t at = group->fieldOffset(PARTICLE_FIELD_SOURCE);
    if (at < 0) return nullptr;
    std::uint8_t* node = groupLink(particle, static_cast<std::uint32_t>(at));
    const std::uint8_t* block = const_cast<CParticleGroup*>(group)->system();
    // With no holding block there is no table to compare with, and the link is handed back as it
    // stands.
    if (node == nullptr || block == nullptr) return reinterpret_cast<S_EFFECT_TRANSFORM*>(node);
    // The block check has accepted the header, the table and every emitter in it.
    const std::uint32_t count = recordWord(block, offsetof(S_PARTICLE_SYSTEM, emitterCount));
    // Each table entry takes four bytes and is resolved from its own address, hence the step of 4
    // x i below. A null table or entry matches nothing.
    const std::uint8_t* table = resolveReference(block + offsetof(S_PARTICLE_SYSTEM, emitterTable));
    for (std::uint32_t i = 0; table != nullptr && i < count; ++i) {
        const std::uint8_t* emitter = resolveReference(table + 4 * std::size_t{i});
        if (emitter != nullptr && emitter + offsetof(S_PARTICLE_EMITTER, node) == node)
            return reinterpret_cast<S_EFFECT_TRANSFORM*>(node);
    }
    // A child of a nested group links to the source record of a particle of its parent.
    if (isNestedSourceRecord(group, node)) return reinterpret_cast<S_EFFECT_TRANSFORM*>(node);
    // The link names neither an emitter of this system nor a parent's particle, so it is treated
    // as absent.
    return nullptr;
}

// Ends one particle: its source's count first, then its collision proxy, then the record itself.
// 'block' must be the one that holds the particle, because the record goes back to that block.
void killParticle(CParticleGroup* group, S_PARTICLE_BLOCK* block, std::uint8_t* particle) {
    if (group->fieldOffset(PARTICLE_FIELD_SOURCE) >= 0) {
        auto* record = reinterpret_cast<std::uint8_t*>(particleNode(group, particle));
        if (record != nullptr) {
            std::int32_t count;
            std::memcpy(&count, record + kGroupSourceRefCount, sizeof count);
            // The subtraction is done unsigned, where wrapping is defined; in signed arithmetic
            // the lowest value minus one would be undefined. A count of 1 becomes 0.
            count = static_cast<std::int32_t>(static_cast<std::uint32_t>(count) - 1u);
            std::memcpy(record + kGroupSourceRefCount, &count, sizeof count);
        }
    }
    // The proxy goes first, so that no callback meets a freed particle.
    if (group->pointer<CResource>(CParticleGroup::COLLISION_OBJECT) != nullptr)
        dropParticleProxy(group, particle);
    // Last, since both steps above still read the particle: the source link and whatever the proxy
    // needs.
    releaseRecord(block, particle);
}

// Brings a group back to its start with the blocks it owns: collision is unbound, the records are
// reset, the other blocks are let go, and then the kind's restart runs on the clean chain.
void reinitialiseGroup(CParticleGroup* group) {
    unbindGroupCollision(group, false);
    if (S_PARTICLE_BLOCK* first = group->firstBlock()) {
        // The whole chain is reset first, including blocks that are about to go, so none of them
        // is freed with particles still in use.
        resetBlockChain(first, group->particleSize());
        for (S_PARTICLE_BLOCK* block = first; block != nullptr;) {
            S_PARTICLE_BLOCK* next = block->next;
            // Takes a block that is not standalone out of the list from both sides. From A, B, C
            // with B borrowed, A and C end up linked to each other; if A is borrowed, the group's
            // first block moves to B.
            if (!groupBlockIsStandalone(block)) {
                if (block == group->firstBlock()) group->setFirstBlock(next);
                if (block->prev != nullptr) block->prev->next = next;
                if (next != nullptr) next->prev = block->prev;
                // The block's own links are cleared before it is freed, so it leaves alone and
                // takes no neighbour with it.
                block->prev = nullptr;
                block->next = nullptr;
                freeBlock(block);
            }
            block = next;
        }
    }
    // The old current block may be among those just freed, so the field is set anew from the
    // remaining head, which may be null.
    group->setCurrentBlock(group->firstBlock());
    group->setWord(CParticleGroup::RUNTIME_376, 0);
    if (const S_PARTICLE_GROUP_OPS* ops = particleGroupOps(group->kind())) ops->restart(group);
    // Set after the restart, so that groupRefreshSource stays idle until the row has been chosen
    // once.
    group->setFlags(group->flags() | PARTICLE_GROUP_PREPARED);
}

void releaseBorrowedBlocks(CParticleGroup* group) {
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        // The chain is cut at the first block without the flag: that block and all behind it are
        // freed, those ahead of it stay. The loop must end here, because 'block' and its link are
        // gone after the call.
        if (!groupBlockIsStandalone(block)) {
            groupFreeChainFrom(group, block);
            break;
        }
    }
    const std::uint32_t children = nestedChildCount(group);
    // The same is done for every child, and through the recursion for theirs. A child slot may be
    // null and is skipped.
    for (std::uint32_t i = 0; i < children; ++i)
        if (CParticleGroup* child = nestedChild(group, i)) releaseBorrowedBlocks(child);
}

void invokeSourceTarget(CParticleGroup* group, std::uint8_t* particle, float value) {
    const auto callback = group->pointer<void>(CParticleGroup::SOURCE_TARGET);
    // No target is a normal state, so callers such as invokeSourceTargetOnAll need not test for
    // it.
    if (callback == nullptr) return;
    reinterpret_cast<ParticleSourceTarget>(callback)(group, particle, value);
}

void invokeSourceTargetOnAll(CParticleGroup* group, float limit) {
    const std::int32_t ageAt = group->fieldOffset(PARTICLE_FIELD_AGE);
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        for (std::uint8_t* p = block->usedList; p != nullptr;) {
            std::uint8_t* next = groupNextParticle(p);
            // A group without an age field passes 'limit' for every particle. With one, the
            // smaller value goes out: for a limit of 2.0, an age of 0.5 gives 0.5 and an age of
            // 3.0 gives 2.0. An age that is not a number fails the comparison and gives the limit.
            float age = limit;
            if (ageAt >= 0) std::memcpy(&age, p + ageAt, sizeof age);
            invokeSourceTarget(group, p, age < limit ? age : limit);
            p = next;
        }
    }
}

// Adds to both totals and does not clear them, which is what lets the recursion sum up parents and
// children. The outermost caller must set them to zero first.
void countGroupParticles(CParticleGroup* group, std::int32_t* live, std::int32_t* capacity) {
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        *live += block->live;
        *capacity += block->capacity;
    }
    const std::uint32_t children = nestedChildCount(group);
    for (std::uint32_t i = 0; i < children; ++i)
        if (CParticleGroup* child = nestedChild(group, i))
            countGroupParticles(child, live, capacity);
}

// Goes from the holding block to its effect and from there to the effect's owner. A group with no
// block, or a block with no effect yet, answers null.
CEffectContainer* CParticleGroup::container() {
    const std::uint8_t* block = system();
    if (block == nullptr) return nullptr;
    const auto* effect = recordPointer<CParticleEffect>(block, offsetof(S_PARTICLE_SYSTEM, owner));
    return effect != nullptr ? effect->owner() : nullptr;
}

// Decides whether a group read from data may be used. Each step relies on those before it:
// lengths, then the kind, the record size, the template, and last the parts that refer into the
// block. Some later reads have no test of their own, so steps should not be moved up. 'spans' may
// be null; 'depth' is passed on to the kind's own check.
bool checkParticleGroup(const std::uint8_t* record, const std::uint8_t* blockBegin,
                        const std::uint8_t* blockEnd, S_BLOCK_SPANS* spans, std::uint32_t depth) {
    if (record == nullptr || blockBegin == nullptr || blockEnd < blockBegin ||
        record < blockBegin || record > blockEnd) {
        return false;
    }
    const auto blockBytes = static_cast<std::uint64_t>(blockEnd - blockBegin);
    const auto at = static_cast<std::uint64_t>(record - blockBegin);
    // First of two length tests. It covers just the head that holds the kind, because the full
    // length is not known until the kind is.
    if (blockBytes - at < CParticleGroup::FLAGS) return false;
    std::uint32_t kind;
    std::memcpy(&kind, record + CParticleGroup::KIND, sizeof kind);
    const S_GROUP_KIND_INFO* info = groupKindInfo(kind);
    if (info == nullptr || info->ops == nullptr) return false;
    // The sprite layout with particles (kinds 0, 1, 2, 4, 5, 6, 7, 9).
    const bool sprite = CParticleGroup::hasSpriteLayout(kind);
    const std::uint32_t recordBytes = info->recordBytes;
    // Second length test, now with the kind's own size. From here on the fields of the record can
    // be read through 'g'.
    if (blockBytes - at < recordBytes) return false;
    const CParticleGroup* g = reinterpret_cast<const CParticleGroup*>(record);

    // Run-time pointer slots: a block from data holds none.
    constexpr std::uint32_t kPointerSlots[] = {CParticleGroup::HEAP,
                                               CParticleGroup::FIRST_BLOCK,
                                               CParticleGroup::CURRENT_BLOCK,
                                               CParticleGroup::SOURCE_TARGET,
                                               CParticleGroup::COLLISION_OBJECT,
                                               kGroupContactCallbackSlot};
    for (std::uint32_t slot : kPointerSlots) {
        // A pointer value carried in by data would later be freed, released or called as if the
        // program had set it, so a single nonzero byte refuses the group.
        if (!groupSlotIsClear(record, slot, 8)) return false;
    }

    // The template and its record size.
    const std::int64_t templateAt =
        groupCheckedTarget(g, at, CParticleGroup::RENDER_DESCRIPTION, 4, blockBytes);
    if (templateAt < 0) return false;
    std::uint32_t size;
    std::memcpy(&size, blockBegin + templateAt, sizeof size);
    // The first word of the template is the size of one particle record. It must hold the pool's
    // header and the fixed fields that the kind's update step uses.
    if (size < kParticleRecordHeaderSize || size < info->particleBytes) return false;
    const std::int32_t span = g->signedWord(CParticleGroup::TEMPLATE_SPAN);
    // The minimum is compared with the size before it is subtracted, which would wrap otherwise.
    // The span is the tail of the particle record that the template does not store: with a size of
    // 256 and a minimum of 64 it may reach 192.
    if (span < 0 || info->templateBytes > size ||
        static_cast<std::uint32_t>(span) > size - info->templateBytes)
        return false;
    // Just this part has to lie in the block. A size of 256 with a span of 64 needs 192 bytes
    // there.
    const std::uint32_t templateBytes = size - static_cast<std::uint32_t>(span);
    if (blockBytes - static_cast<std::uint64_t>(templateAt) < templateBytes) return false;
    if (sprite && !groupDrawRecordFits(kind, blockBegin + templateAt, size, templateBytes))
        return false;

    // The block that holds the group, and its command list when there is one.
    const std::int32_t systemOffset = g->signedWord(CParticleGroup::SYSTEM);
    // The reference must lead to the first byte of the block. If the field sits at byte 1400, the
    // offset has to be -1400. particleNode and container read the system header through it.
    if (static_cast<std::int64_t>(at + CParticleGroup::SYSTEM) + systemOffset != 0) return false;
    if (g->signedWord(CParticleGroup::SPAWN_DESCRIPTION) != 0) {
        const std::int64_t spawnAt =
            groupCheckedTarget(g, at, CParticleGroup::SPAWN_DESCRIPTION, 4, blockBytes);
        if (spawnAt < 0 || !checkCommandList(blockBegin + spawnAt,
                                             blockBytes - static_cast<std::uint64_t>(spawnAt), g,
                                             blockBegin, blockEnd)) {
            return false;
        }
    }

    // Field table: absent (-1) or inside the particle record, past the pool's record header.
    for (std::uint32_t k = 0; k < kParticleFieldCount; ++k) {
        const std::int32_t offset = g->fieldOffset(k);
        if (offset == -1) continue;
        // The first test also refuses every negative offset other than -1, so the cast in the
        // second is sound. In a record of 256 bytes a 64-byte matrix fits at 192, but at 196 it
        // would end at 260 and fail.
        if (offset < static_cast<std::int32_t>(kParticleRecordHeaderSize) ||
            static_cast<std::uint64_t>(offset) + groupFieldWidth(k) > size) {
            return false;
        }
    }

    // These fields belong to the sprite layout. Records of other layouts skip this part and rely
    // on their kind's checkFields, where there is one.
    if (sprite) {
        if (g->signedWord(CParticleGroup::FRAME_ANIMATION) != 0) {
            const std::int64_t frameAt = groupCheckedTarget(g, at, CParticleGroup::FRAME_ANIMATION,
                                                            kFrameAnimationHeadBytes, blockBytes);
            // The runtime reads its words in place.
            if (frameAt < 0 || frameAt % 4 != 0) return false;
            const auto available = blockBytes - static_cast<std::uint64_t>(frameAt);
            if (!checkFrameAnimation(blockBegin + frameAt,
                                     available > 0xFFFFFFFFu
                                         ? 0xFFFFFFFFu
                                         : static_cast<std::uint32_t>(available))) {
                return false;
            }
        }
        // Families not built yet.
        if (g->word(CParticleGroup::SECOND_COUNT) != 0) return false;
        // Collision settings: the four words, then a shape record whose kind indexes the
        // operation rows (bind writes its row slot, set transform its description).
        if (g->word(CParticleGroup::COLLISION_DESCRIPTOR) != 0) {
            // Asks for the 16-byte head and the fixed start of the shape in one go, so the shape
            // checker can be given an address known to lie in the block. It then gets the exact
            // room left.
            const std::int64_t settingsAt = groupCheckedTarget(
                g, at, CParticleGroup::COLLISION_DESCRIPTOR,
                kGroupSettingsHead + S_EFFECT_COLLISION_SHAPE::DESCRIPTION, blockBytes);
            if (settingsAt < 0 || settingsAt % 4 != 0) return false;
            const std::uint8_t* shape = blockBegin + settingsAt + kGroupSettingsHead;
            const std::uint64_t shapeRoom =
                blockBytes - static_cast<std::uint64_t>(settingsAt) - kGroupSettingsHead;
            if (!checkEffectCollisionShape(shape, shapeRoom)) return false;
            // Notes how each range is used: the settings words are read, the shape is written at
            // run time. The shape's length is its first word, read after the shape check has
            // accepted it.
            if (spans != nullptr) {
                spans->readOnly(blockBegin + settingsAt, kGroupSettingsHead);
                std::uint32_t shapeBytes;
                std::memcpy(&shapeBytes, shape, sizeof shapeBytes);
                spans->written(shape, shapeBytes);
            }
        }
        // Bounds shared by the motion and the region check, so that both judge their references
        // against the same block and the same group.
        const S_PARTICLE_MODULE_BOUNDS modules{blockBegin, blockEnd, g, spans, 0};
        if (g->word(CParticleGroup::SOURCE_OBJECT) != 0) {
            const std::int64_t motionAt = groupCheckedTarget(g, at, CParticleGroup::SOURCE_OBJECT,
                                                             kParticleModuleHeadBytes, blockBytes);
            if (motionAt < 0 || !checkParticleMotion(blockBegin + motionAt,
                                                     groupAvailable(blockBytes, motionAt), modules))
                return false;
        }
        if (g->word(CParticleGroup::PLACEMENT) != 0) {
            const std::int64_t regionAt =
                groupCheckedTarget(g, at, CParticleGroup::PLACEMENT, 8, blockBytes);
            if (regionAt < 0 ||
                !checkParticleRegionTest(blockBegin + regionAt,
                                         groupAvailable(blockBytes, regionAt), modules))
                return false;
        }
        // Pool blocks of a x b records.
        const std::uint64_t count =
            std::uint64_t{g->word(CParticleGroup::POOL_A)} * g->word(CParticleGroup::POOL_B);
        // The count is tested first, and that keeps the product exact: at most 65535 times a
        // 32-bit size fits easily in 64 bits, while an unchecked count could overflow and look
        // small.
        if (count > kGroupMaxRecords || count * size > kGroupMaxPoolBytes) return false;
    }
    // The kind's own fields (the nested kinds: their whole layout behind the head).
    if (info->checkFields != nullptr &&
        !info->checkFields(S_GROUP_CHECK{record, blockBegin, blockEnd, spans, size, depth}))
        return false;
    // Operators write the particle record (kinds 10 and 11 only begin theirs).
    const std::uint32_t modifiers = g->modifierCount();
    if (modifiers != 0) {
        const std::uint32_t tableField =
            sprite ? CParticleGroup::MODIFIER_TABLE : CParticleGroup::PLAIN_MODIFIER_TABLE;
        // One four-byte entry per modifier, so five modifiers need 20 bytes. The product is taken
        // in 64 bits, as a large count from data would wrap in 32.
        const std::int64_t tableAt =
            groupCheckedTarget(g, at, tableField, 4 * std::uint64_t{modifiers}, blockBytes);
        S_OPERATOR_BOUNDS bounds;
        bounds.blockBegin = blockBegin;
        bounds.blockEnd = blockEnd;
        // Operators of a group read and write the same particle record, so both limits are its
        // size. What they may write within it is narrowed by particleRecordWritable, which gets
        // this group's record as context.
        bounds.destinationBytes = size;
        bounds.sourceBytes = size;
        bounds.group = true;
        bounds.writable = particleRecordWritable;
        bounds.writableContext = record;
        bounds.spans = spans;
        if (tableAt < 0 || !checkOperatorTable(blockBegin + tableAt, modifiers, bounds))
            return false;
    }
    return true;
}

// Own parameter words of kinds 10 and 11: (block byte, template byte, bytes).
namespace {

// One copy between a caller's parameter block and the template. Offsets are single bytes, which is
// enough while every position stays below 256; the largest used is 96.
struct S_GROUP_PLAIN_WORD {
    std::uint8_t block;
    std::uint8_t render;
    std::uint8_t bytes;
};

// Covers a block of 32 bytes. Bytes 12 to 15 belong to no entry: setting skips them and
// getPlainParameterBlock fills them with zero.
constexpr S_GROUP_PLAIN_WORD kGroupPlainWords10[] = {
    {0, 48, 4}, {4, 52, 4}, {8, 56, 4}, {16, 68, 4}, {20, 72, 4}, {24, 42, 2}, {28, 60, 4},
};
// Covers a block of 56 bytes. The word without an entry is at 28 here, between the copies at 24
// and 32.
constexpr S_GROUP_PLAIN_WORD kGroupPlainWords11[] = {
    {0, 48, 16}, {16, 64, 4}, {20, 68, 4}, {24, 72, 4}, {32, 84, 4},
    {36, 88, 4}, {40, 42, 2}, {44, 76, 4}, {48, 92, 4}, {52, 96, 4},
};

// Setter and getter run over the same table through this function, so the two directions cannot
// drift apart. The result is false, with nothing called, for kinds other than 10 and 11.
template <class F>
bool groupPlainWords(std::uint32_t kind, F each) {
    if (kind == 10) {
        for (const S_GROUP_PLAIN_WORD& w : kGroupPlainWords10) each(w);
        return true;
    }
    if (kind == 11) {
        for (const S_GROUP_PLAIN_WORD& w : kGroupPlainWords11) each(w);
        return true;
    }
    return false;
}

}  // namespace

void setPlainParameterBlock(CParticleGroup* group, const std::uint8_t* block) {
    std::uint8_t* render = group->renderDescription();
    if (block == nullptr || render == nullptr) return;
    // For another kind no word is visited and the template stays as it was, so the result needs no
    // test here.
    groupPlainWords(group->kind(), [&](const S_GROUP_PLAIN_WORD& w) {
        std::memcpy(render + w.render, block + w.block, w.bytes);
    });
}

void getPlainParameterBlock(CParticleGroup* group, std::uint8_t* block) {
    std::uint8_t* render = group->renderDescription();
    if (block == nullptr || render == nullptr) return;
    // Leaves before the final write for other kinds, so their caller's block is not touched at
    // all.
    if (!groupPlainWords(group->kind(), [&](const S_GROUP_PLAIN_WORD& w) {
            std::memcpy(block + w.block, render + w.render, w.bytes);
        })) {
        return;
    }
    const std::uint32_t zero = 0;
    // Fills the word that the table leaves out, at 12 for kind 10 and at 28 for kind 11, so the
    // caller does not read back an old value there.
    std::memcpy(block + (group->kind() == 10 ? 12 : 28), &zero, sizeof zero);
}

}  // namespace mgfx
