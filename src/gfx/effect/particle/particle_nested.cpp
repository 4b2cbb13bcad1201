// Particle groups of kinds 3 and 8 (nested): their rows, the nested particle step, the walk that
// ends particles and their children, and the operations passed on to the child groups.
#include "gfx/effect/particle/particle_nested.h"

#include <cstddef>
#include <cstring>

#include "gfx/effect/particle/effect_collision.h"
#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/nested_emitter.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_force.h"
#include "gfx/effect/particle/particle_group_kinds.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/particle_operator.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "gfx/effect/particle/particle_update.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {
namespace {

// A fade level or remaining amount below this counts as nothing.
constexpr float kNestedQuiet = 0.0011920929f;
// Kind 3's alpha float under which draw-flag bit 1 kills.
constexpr float kNestedAlphaKill = 0.0078125f;
// Kind 8's alpha is a byte, so 0 and 1 kill and 2 survives. That matches the float limit above:
// 2/255 is about 0.00784, just over 0.0078125, while 1/255 is about 0.0039.
constexpr std::uint8_t kNestedAlphaByteKill = 2;

// Null until setNestedRestartLogForTests sets it. While set, nestedRestart reports its steps here
// in the order they run.
S_NESTED_RESTART_LOG* g_nestedRestartLog = nullptr;
void nestedLog(const char* step, const void* record) {
    if (g_nestedRestartLog != nullptr) g_nestedRestartLog->step(step, record);
}

// Callers hand in groups of kind 3 or 8, so false is read as kind 3 throughout, including by the
// two offset choosers below.
bool nestedIs8(const CParticleGroup* group) { return group->kind() == 8; }
std::uint32_t nestedSourceAt(const CParticleGroup* group) {
    return nestedIs8(group) ? NESTED8_SOURCE : NESTED3_SOURCE;
}
std::uint32_t nestedWorldAt(const CParticleGroup* group) {
    return nestedIs8(group) ? NESTED8_WORLD : NESTED3_WORLD;
}

// Records are raw bytes, so floats are copied out with memcpy, which assumes neither alignment nor
// a float object at that address.
float nestedFloat(const std::uint8_t* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
void nestedPutFloat(std::uint8_t* at, float v) { std::memcpy(at, &v, sizeof v); }

// The same link field chains a block's used list and its free list, so this steps along either
// one.
std::uint8_t* nestedNext(const std::uint8_t* particle) {
    std::uint8_t* p;
    std::memcpy(&p, particle + kParticleRecordNextOffset, sizeof p);
    return p;
}

// The state is a 16-bit field of the particle's own source record. nestedKillOrphans in a child
// group reads it to decide whether the particles following that source may live on.
void nestedSetState(const CParticleGroup* group, std::uint8_t* particle, std::int16_t state) {
    std::memcpy(particle + nestedSourceAt(group) + NESTED_SOURCE_STATE, &state, sizeof state);
}

// Entry i of the list whose count and table fields are given, or null past the count.
std::uint8_t* nestedEntry(CParticleGroup* group, std::uint32_t countField, std::uint32_t tableField,
                          std::uint32_t i) {
    // The kind is tested first, so the count field is not read from a group of another kind. The
    // table holds 4-byte references, and one that resolves to null gives null here too.
    if (!CParticleGroup::isNestedKind(group->kind()) || i >= group->word(countField))
        return nullptr;
    std::uint8_t* table = group->resolve(tableField);
    return table != nullptr ? resolveReference(table + 4 * std::size_t{i}) : nullptr;
}

// Groups of other kinds report zero, so the walks below do nothing for them.
std::uint32_t nestedCount(const CParticleGroup* group, std::uint32_t countField) {
    return CParticleGroup::isNestedKind(group->kind()) ? group->word(countField) : 0;
}

// Null entries are skipped, so fn may use its argument unchecked. The count is read once, before
// the first call.
template <class Fn>
void nestedEachChild(CParticleGroup* group, Fn fn) {
    const std::uint32_t n = nestedChildCount(group);
    for (std::uint32_t i = 0; i < n; ++i)
        if (CParticleGroup* child = nestedChild(group, i)) fn(child);
}

template <class Fn>
void nestedEachEmitter(CParticleGroup* group, Fn fn) {
    const std::uint32_t n = nestedCount(group, CParticleGroup::NESTED_EMITTER_COUNT);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (std::uint8_t* e = nestedEntry(group, CParticleGroup::NESTED_EMITTER_COUNT,
                                          CParticleGroup::NESTED_EMITTER_TABLE, i))
            fn(e);
    }
}

// The next link is read before fn runs, because fn may kill the particle and so relink it. fn must
// not free the particle that follows, since the walk already holds its address.
template <class Fn>
void nestedEachLive(CParticleGroup* group, Fn fn) {
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        for (std::uint8_t* p = block->usedList; p != nullptr;) {
            std::uint8_t* next = nestedNext(p);
            fn(block, p);
            p = next;
        }
    }
}

// This reaches the direct children. A nested child passes it further down itself when it has
// killed something.
void nestedChildrenKillOrphans(CParticleGroup* group) {
    nestedEachChild(group, [](CParticleGroup* child) { opsOf(child).killOrphans(child); });
}

// The particle carries every emitter once; kind 8 hands it to its children meanwhile.
void nestedRunEmitters(CParticleGroup* group, std::uint8_t* particle, float dt) {
    const bool eight = nestedIs8(group);
    if (eight) {
        nestedEachChild(group, [particle](CParticleGroup* child) {
            child->setPointer(CParticleGroup::CHILD_PARENT_PARTICLE, particle);
        });
    }
    // Emitters belong to the group and are shared by its particles, so the owner is set for one
    // emission and cleared straight after. No emitter is left pointing at a particle that may be
    // freed later.
    nestedEachEmitter(group, [particle, dt](std::uint8_t* emitter) {
        setNestedEmitterOwner(emitter, particle);
        emitFromOwner(emitter, dt);
        setNestedEmitterOwner(emitter, nullptr);
    });
    // The children's link to the particle is dropped for the same reason: it holds for the length
    // of this call.
    if (eight) {
        nestedEachChild(group, [](CParticleGroup* child) {
            child->setPointer(CParticleGroup::CHILD_PARENT_PARTICLE, nullptr);
        });
    }
}

// The template's placement record: size 224, state and count 1, identity matrix and inverse.
void nestedResetPlacementRecord(std::uint8_t* record) {
    std::memset(record, 0, NESTED_SOURCE_BYTES);
    setRecordWord(record, 0, NESTED_SOURCE_BYTES);
    setRecordWord(record, NESTED_SOURCE_STATE, 1);
    setRecordWord(record, NESTED_SOURCE_REFS, 1);
    // A step of 20 bytes is five floats, so k = 0 to 3 reaches elements 0, 5, 10 and 15, the
    // diagonal of a 4x4 matrix. The memset has already zeroed the rest.
    for (std::uint32_t k = 0; k < 4; ++k) {
        setRecordFloat(record, NESTED_SOURCE_MATRIX + 20 * k, 1.0f);
        setRecordFloat(record, NESTED_SOURCE_INVERSE + 20 * k, 1.0f);
    }
}

// A newborn's source record: live, held once (by the particle itself), at its world matrix
// without motion. The slot may hold what an earlier particle left there.
void nestedInitSource(std::uint8_t* source, const std::uint8_t* world) {
    nestedResetPlacementRecord(source);
    float m[16];
    std::memcpy(m, world, sizeof m);
    float inverse[16];
    // The buffer starts from the identity the reset has just written, so any element invertAffine
    // leaves alone has a defined value.
    std::memcpy(inverse, source + NESTED_SOURCE_INVERSE, sizeof inverse);
    invertAffine(inverse, m);
    std::memcpy(source + NESTED_SOURCE_MATRIX, m, sizeof m);
    std::memcpy(source + NESTED_SOURCE_INVERSE, inverse, sizeof inverse);
}

// The emitter slots a modifier may keep alive: [begin, end) of the particle.
void nestedSlotSpan(CParticleGroup* group, const std::uint8_t* particle, std::int32_t* begin,
                    std::int32_t* end) {
    if (nestedIs8(group)) {
        *begin = NESTED8_SLOT;
        *end = NESTED8_SLOT + NESTED_SLOT_BYTES;
        return;
    }
    // The count is the particle's own word: only the slots its record holds are meant.
    const std::uint32_t size = group->particleSize();
    // Testing the size first keeps the unsigned subtraction from wrapping when the record ends
    // before the slots begin.
    const std::uint32_t room =
        size > NESTED3_SLOTS ? (size - NESTED3_SLOTS) / NESTED_SLOT_BYTES : 0;
    // If the record has room for 3 slots and this word says 7, the span covers 3. A count within
    // the room is used as it stands.
    std::uint32_t n = recordWord(particle, NESTED3_SLOT_COUNT);
    if (n > room) n = room;
    *begin = NESTED3_SLOTS;
    *end = static_cast<std::int32_t>(NESTED3_SLOTS + NESTED_SLOT_BYTES * n);
}

// A particle is finished when nothing but itself holds its source, its emitter slots have run down
// and no modifier is still active on it. The cheap tests come first and any failure ends the
// check.
bool nestedFinished(CParticleGroup* group, std::uint8_t* particle) {
    std::int32_t refs;
    std::memcpy(&refs, particle + nestedSourceAt(group) + NESTED_SOURCE_REFS, sizeof refs);
    // The particle's own hold counts as 1, so 2 or more means something else still refers to the
    // source, and the slot must not be released.
    if (refs >= 2) return false;
    const bool eight = nestedIs8(group);
    // Kind 8 has a single slot. Kind 3 has one for each of the group's emitters, and the count
    // comes from the group here, not from the particle's own word as in nestedSlotSpan.
    const std::uint32_t slots = eight ? 1 : group->word(CParticleGroup::NESTED_EMITTER_COUNT);
    const std::uint32_t first = eight ? NESTED8_SLOT : NESTED3_SLOTS;
    for (std::uint32_t i = 0; i < slots; ++i) {
        const float remaining =
            nestedFloat(particle + first + NESTED_SLOT_BYTES * i + NESTED_SLOT_REMAINING);
        // Written as a negated comparison so that a NaN counts as not finished and keeps the
        // particle.
        if (!(remaining <= kNestedQuiet)) return false;
    }
    // The slot span tells the operator query which bytes of the particle count as emitter slots.
    if (const std::uint32_t count = group->modifierCount(); count != 0) {
        std::int32_t begin, end;
        nestedSlotSpan(group, particle, &begin, &end);
        const std::uint32_t bytes = group->particleSize();
        if (anyOperatorActive(group->modifierTable(), count, begin, end, particle, particle,
                              S_OPERATOR_SCOPE{group->system(), bytes, bytes}))
            return false;
    }
    return true;
}

// Kinds 3 and 8.

void nestedRestart(CParticleGroup* group) {
    const bool eight = nestedIs8(group);
    // The template is laid out like a particle, so the same source offset applies. A group without
    // a template skips this step.
    if (std::uint8_t* t = group->renderDescription()) {
        nestedResetPlacementRecord(t + nestedSourceAt(group));
        nestedLog("placement record", t);
    }
    // Collision shape, sub-object B, the placement transform and the modifiers.
    baseGroupOps().restart(group);
    nestedLog("own records", group);
    nestedEachEmitter(group, [](std::uint8_t* emitter) {
        restartNestedEmitter(emitter);
        nestedLog("emitter", emitter);
    });
    const std::uint32_t spawners = nestedCount(group, CParticleGroup::NESTED_SPAWNER_COUNT);
    for (std::uint32_t i = 0; i < spawners; ++i) {
        if (std::uint8_t* s = nestedEntry(group, CParticleGroup::NESTED_SPAWNER_COUNT,
                                          CParticleGroup::NESTED_SPAWNER_TABLE, i)) {
            S_PARTICLE_SPAWNER::at(s)->reset();
            nestedLog("spawner", s);
        }
    }
    nestedEachChild(group, [group, eight](CParticleGroup* child) {
        // Kind 8 children refer back to their parent group. The link is set before the child is
        // reinitialised, so it is already in place during that call.
        if (eight) {
            child->setPointer(CParticleGroup::CHILD_PARENT_GROUP, group);
            nestedLog("parent link", child);
        }
        reinitialiseGroup(child);
        nestedLog("child", child);
    });
    const std::uint32_t forces = nestedCount(group, CParticleGroup::NESTED_FORCE_COUNT);
    for (std::uint32_t i = 0; i < forces; ++i) {
        if (std::uint8_t* f = nestedEntry(group, CParticleGroup::NESTED_FORCE_COUNT,
                                          CParticleGroup::NESTED_FORCE_TABLE, i)) {
            reinterpret_cast<S_PARTICLE_FORCE*>(f)->resetRoot();
            nestedLog("force", f);
        }
    }
}

// The order is: kill finished particles, move the placement, step the survivors, kill orphaned
// children, update the forces, update the children, then emit. A false emit leaves out the group's
// own placement and forces and is passed on to the children. Emitters run either way.
void nestedUpdateAll(CParticleGroup* group, float dt, bool emit) {
    // These kills happen before freeHead is taken, so the walk further down does not mark them as
    // ended. nestedFinished has already required that nothing else holds their source.
    if ((group->drawFlags() & kNestedKillFinished) != 0) {
        nestedEachLive(group, [group](S_PARTICLE_BLOCK* block, std::uint8_t* p) {
            if (nestedFinished(group, p)) killParticle(group, block, p);
        });
    }
    if (emit) baseGroupOps().updatePlacement(group, dt);
    // Particles freed in this walk end their sources, so their children die with them.
    bool ended = false;
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        // stepNestedParticle kills through currentBlock(), so this must name the block being
        // walked before any of its particles is stepped.
        group->setCurrentBlock(block);
        // Freed particles go to the front of the free list, so the old head marks where this
        // walk's dead stop. With F at the head, killing A and then B gives B, A, F, and the loop
        // below marks B and A.
        const std::uint8_t* freeHead = block->freeList;
        for (std::uint8_t* p = block->usedList; p != nullptr;) {
            std::uint8_t* next = nestedNext(p);
            if ((p[kParticleFlagByte] & PARTICLE_ALIVE) != 0) {
                stepNestedParticle(group, p, dt);
            } else {
                // A particle that has lost its alive flag but is still on the used list is
                // released here without being stepped.
                killParticle(group, block, p);
            }
            p = next;
        }
        // The slots are free but their memory stays in the block, so the ended state can still be
        // written there and read by child particles that point at it.
        for (std::uint8_t* p = block->freeList; p != nullptr && p != freeHead; p = nestedNext(p)) {
            nestedSetState(group, p, kNestedSourceEnded);
            ended = true;
        }
    }
    // One call covers the deaths in all blocks. It comes before the children are updated, so
    // orphans are gone before their groups step.
    if (ended) nestedChildrenKillOrphans(group);
    if (emit) {
        const std::uint32_t forces = nestedCount(group, CParticleGroup::NESTED_FORCE_COUNT);
        for (std::uint32_t i = 0; i < forces; ++i) {
            if (std::uint8_t* f = nestedEntry(group, CParticleGroup::NESTED_FORCE_COUNT,
                                              CParticleGroup::NESTED_FORCE_TABLE, i))
                reinterpret_cast<S_PARTICLE_FORCE*>(f)->updateRoot(dt, group->system());
        }
    }
    nestedEachChild(group,
                    [dt, emit](CParticleGroup* child) { updateChildManager(child, dt, emit); });
    // Emission comes last, so emitters work from source matrices and motion already advanced for
    // this step. The list is walked afresh because stepping may have freed particles.
    nestedEachLive(group, [group, dt](S_PARTICLE_BLOCK*, std::uint8_t* p) {
        if ((p[kParticleFlagByte] & PARTICLE_EMITTING) != 0) nestedRunEmitters(group, p, dt);
    });
}

// A nested group draws nothing of its own; what shows on screen comes from its children.
void nestedDrawParticles(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera) {
    nestedEachChild(group, [engine, camera](CParticleGroup* child) {
        opsOf(child).drawParticles(child, engine, camera);
    });
}

// A particle whose source has ended dies, and ends its own source first so that its children
// follow it.
void nestedKillOrphans(CParticleGroup* group) {
    // A negative offset means these particles carry no link to a source, so none can be orphaned.
    if (group->fieldOffset(PARTICLE_FIELD_SOURCE) < 0) return;
    bool killed = false;
    nestedEachLive(group, [group, &killed](S_PARTICLE_BLOCK* block, std::uint8_t* p) {
        const auto* node = reinterpret_cast<const std::uint8_t*>(particleNode(group, p));
        // A particle whose link is null follows no source and is kept.
        if (node == nullptr) return;
        std::int16_t state;
        std::memcpy(&state, node + NESTED_SOURCE_STATE, sizeof state);
        // States 0 and 1 keep the particle; any other value, negative ones included, ends it.
        if (state >= 0 && state <= 1) return;
        nestedSetState(group, p, kNestedSourceEnded);
        killParticle(group, block, p);
        killed = true;
    });
    // Called once after the walk, so the next generation sees all the ended sources together.
    // Where nothing died, the descent stops here.
    if (killed) nestedChildrenKillOrphans(group);
}

// The source is marked ended just long enough for the children to drop the particles that follow
// it. It is then set live again, so the base's finish step meets the source in its normal state.
void nestedFinishParticle(CParticleGroup* group, std::uint8_t* particle) {
    nestedSetState(group, particle, kNestedSourceEnded);
    nestedChildrenKillOrphans(group);
    nestedSetState(group, particle, kNestedSourceLive);
    baseGroupOps().finishParticle(group, particle);
}

void nestedEnableEmission(CParticleGroup* group, std::uint8_t* particle) {
    particle[kParticleFlagByte] |= PARTICLE_EMITTING;
    nestedSetState(group, particle, kNestedSourceLive);
}

// The group's own particles count while the system has not faded out. Below the quiet level they
// are ignored, but the children are still asked. Without a system the fade is taken as 1.
bool nestedHasLiveParticles(CParticleGroup* group) {
    float fade = 1.0f;
    if (const std::uint8_t* block = group->system())
        fade = recordFloat(block, offsetof(S_PARTICLE_SYSTEM, fadeLevel));
    if (fade >= kNestedQuiet && baseGroupOps().hasLiveParticles(group)) return true;
    bool live = false;
    nestedEachChild(group, [&live](CParticleGroup* child) {
        live = live || opsOf(child).hasLiveParticles(child);
    });
    return live;
}

std::int32_t nestedVerticesPerParticle(CParticleGroup*) { return 0; }
std::uint8_t* nestedNoColour(CParticleGroup*, std::uint8_t*) { return nullptr; }

std::uint8_t* nestedPlacement(CParticleGroup* group) {
    return group->resolve(CParticleGroup::NESTED_PLACEMENT);
}
std::uint8_t* nestedCollisionDescriptor(CParticleGroup* group) {
    return group->resolve(CParticleGroup::NESTED_COLLISION_DESCRIPTOR);
}

// The group's own pool comes first, then each child gets the heap pointer before it allocates. On
// failure the walk stops and pools already taken stay allocated; nothing is rolled back here.
bool nestedAllocatePool(CParticleGroup* group, IMemoryAllocator* allocator) {
    if (!baseGroupOps().allocatePool(group, allocator)) return false;
    const std::uint32_t n = nestedChildCount(group);
    for (std::uint32_t i = 0; i < n; ++i) {
        CParticleGroup* child = nestedChild(group, i);
        if (child == nullptr) continue;
        child->setPointer(CParticleGroup::HEAP, group->heap());
        if (!opsOf(child).allocatePool(child, allocator)) return false;
    }
    return true;
}

// Collision is unbound while the child's particles still exist. The heap pointer is cleared last,
// so it remains available while the child frees its pool.
void nestedFreePool(CParticleGroup* group, IMemoryAllocator* allocator) {
    baseGroupOps().freePool(group, allocator);
    nestedEachChild(group, [allocator](CParticleGroup* child) {
        unbindGroupCollision(child, true);
        opsOf(child).freePool(child, allocator);
        child->setPointer(CParticleGroup::HEAP, nullptr);
    });
}

// The parent moves first, so the children are placed after its transform has been updated for this
// step.
void nestedUpdatePlacement(CParticleGroup* group, float dt) {
    baseGroupOps().updatePlacement(group, dt);
    nestedEachChild(group,
                    [dt](CParticleGroup* child) { opsOf(child).updatePlacement(child, dt); });
}

// The mesh goes straight to the children. Unlike the neighbouring operations, this does not call
// the base's version.
void nestedSetMeshContainer(CParticleGroup* group, CEffectMeshContainer* mesh) {
    nestedEachChild(group,
                    [mesh](CParticleGroup* child) { opsOf(child).setMeshContainer(child, mesh); });
}

void nestedClearRuntime(CParticleGroup* group) {
    baseGroupOps().clearRuntime(group);
    nestedEachChild(group, [](CParticleGroup* child) { opsOf(child).clearRuntime(child); });
}

std::uintptr_t nestedSetCollision(CParticleGroup* group, CResource* collision) {
    const std::uintptr_t answer = baseGroupOps().setCollision(group, collision);
    nestedEachChild(
        group, [collision](CParticleGroup* child) { opsOf(child).setCollision(child, collision); });
    // The answer is that of the group's own binding; what the children return is dropped.
    return answer;
}

bool nestedIsCollisionEnabled(CParticleGroup* group) {
    if (baseGroupOps().isCollisionEnabled(group)) return true;
    bool enabled = false;
    nestedEachChild(group, [&enabled](CParticleGroup* child) {
        // Once one child says yes, the remaining children are not asked.
        enabled = enabled || opsOf(child).isCollisionEnabled(child);
    });
    return enabled;
}

void nestedSetCollisionGroup(CParticleGroup* group, std::int32_t value) {
    baseGroupOps().setCollisionGroup(group, value);
    nestedEachChild(
        group, [value](CParticleGroup* child) { opsOf(child).setCollisionGroup(child, value); });
}

void nestedSetCollisionMask(CParticleGroup* group, std::int32_t value) {
    baseGroupOps().setCollisionMask(group, value);
    nestedEachChild(
        group, [value](CParticleGroup* child) { opsOf(child).setCollisionMask(child, value); });
}

S_PARTICLE_GROUP_OPS nestedRow(bool eight) {
    // The row starts as a copy of the base's, so an operation not replaced below keeps the base's
    // behaviour.
    S_PARTICLE_GROUP_OPS row = baseGroupOps();
    row.updateParticle = updateNestedParticle;
    row.handleMessage = handleNestedMessage;
    row.restart = nestedRestart;
    row.updateAll = nestedUpdateAll;
    row.drawParticles = nestedDrawParticles;
    row.killOrphans = nestedKillOrphans;
    row.finishParticle = nestedFinishParticle;
    row.enableEmission = nestedEnableEmission;
    row.hasLiveParticles = nestedHasLiveParticles;
    row.getVerticesPerParticle = nestedVerticesPerParticle;
    if (!eight) row.getColourLocation = nestedNoColour;  // kind 8: the base's byte 48
    row.getPlacement = nestedPlacement;
    row.getCollisionDescriptor = nestedCollisionDescriptor;
    row.allocatePool = nestedAllocatePool;
    row.freePool = nestedFreePool;
    row.updatePlacement = nestedUpdatePlacement;
    if (!eight) row.setMeshContainer = nestedSetMeshContainer;  // kind 8 keeps the base's
    row.clearRuntime = nestedClearRuntime;
    row.setCollision = nestedSetCollision;
    row.isCollisionEnabled = nestedIsCollisionEnabled;
    row.setCollisionGroup = nestedSetCollisionGroup;
    row.setCollisionMask = nestedSetCollisionMask;
    return row;
}

// A slot of one of the group's pool blocks whose source record is 'node'.
bool nestedOwnsSource(CParticleGroup* group, const std::uint8_t* node) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(node);
    const std::uintptr_t size = group->particleSize();
    if (size == 0) return false;
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        const std::uintptr_t first =
            reinterpret_cast<std::uintptr_t>(particleBlockRecords(block)) + nestedSourceAt(group);
        // An address below the first source would wrap round in the unsigned subtraction, so such
        // a block is passed over.
        if (at < first) continue;
        const std::uintptr_t offset = at - first;
        if (offset % size == 0 && offset / size < block->capacity) return true;
    }
    return false;
}

// Whether a nested group of this subtree holds 'child' and owns 'node'.
bool nestedFindSource(CParticleGroup* group, const CParticleGroup* child, const std::uint8_t* node,
                      std::uint32_t depth) {
    // The depth limit bounds the recursion even if the group references form a loop.
    if (!CParticleGroup::isNestedKind(group->kind()) || depth > kNestedGroupMaxDepth) return false;
    const std::uint32_t n = nestedChildCount(group);
    for (std::uint32_t i = 0; i < n; ++i) {
        CParticleGroup* c = nestedChild(group, i);
        if (c == nullptr) continue;
        // Both must hold in the same group: it lists child directly and its pool contains node. A
        // source owned by some other nested group does not count for this child.
        if (c == child && nestedOwnsSource(group, node)) return true;
        if (nestedFindSource(c, child, node, depth + 1)) return true;
    }
    return false;
}

}  // namespace

void setNestedRestartLogForTests(S_NESTED_RESTART_LOG* log) { g_nestedRestartLog = log; }

std::uint32_t nestedChildCount(const CParticleGroup* group) {
    return nestedCount(group, CParticleGroup::NESTED_CHILD_COUNT);
}

CParticleGroup* nestedChild(CParticleGroup* group, std::uint32_t i) {
    std::uint8_t* record = nestedEntry(group, CParticleGroup::NESTED_CHILD_COUNT,
                                       CParticleGroup::NESTED_CHILD_TABLE, i);
    return record != nullptr ? CParticleGroup::at(record) : nullptr;
}

// Stores the new world matrix, its inverse and the rate of change since the last call. The rate is
// (previous * inverse(current) - identity) * (-1/dt). Moving from x = 2 to x = 3 in dt = 0.5 gives
// a product that shifts by -1, and times -2 that is +2 units per second.
void advanceParticleMotion(std::uint8_t* source, const std::uint8_t* world, float dt) {
    float m[16], previous[16], inverse[16], motion[16];
    std::memcpy(m, world, sizeof m);
    std::memcpy(previous, source + NESTED_SOURCE_MATRIX, sizeof previous);
    // The old inverse is loaded first, so any element invertAffine does not write keeps its
    // previous value.
    std::memcpy(inverse, source + NESTED_SOURCE_INVERSE, sizeof inverse);
    invertAffine(inverse, m);
    // A zero or negative dt gives zero motion and avoids the division. Particles that are not
    // emitting come through here with dt = 0.
    if (dt > 0.0f) {
        float product[16];
        multiplyMatrix(product, previous, inverse);
        const float k = -1.0f / dt;
        for (int i = 0; i < 16; ++i) motion[i] = (product[i] - ((i % 5 == 0) ? 1.0f : 0.0f)) * k;
    } else {
        std::memset(motion, 0, sizeof motion);
    }
    std::memcpy(source + NESTED_SOURCE_INVERSE, inverse, sizeof inverse);
    std::memcpy(source + NESTED_SOURCE_MOTION, motion, sizeof motion);
    std::memcpy(source + NESTED_SOURCE_MATRIX, m, sizeof m);
}

// Returns false when the particle was freed during the step, after which the caller must not touch
// it. It must lie in the group's current block, since the kills here name that block.
bool stepNestedParticle(CParticleGroup* group, std::uint8_t* particle, float dt) {
    const bool emitting = (particle[kParticleFlagByte] & PARTICLE_EMITTING) != 0;
    // With dt at zero, a particle that has stopped emitting does not age or run its modifiers, but
    // still goes through the motion, source and region steps.
    if (!emitting) dt = 0.0f;
    const std::uint8_t flags = group->drawFlags();
    const std::int32_t ageAt = group->fieldOffset(PARTICLE_FIELD_AGE);
    if (emitting) {
        const std::int32_t lifeAt = group->fieldOffset(PARTICLE_FIELD_LIFETIME);
        // The test looks ahead to the age at the end of this step, so a particle due to expire is
        // killed before any other work is done on it. If either field is absent, age does not
        // kill.
        if ((flags & CParticleGroup::DRAW_DIE_OF_AGE) != 0 && ageAt >= 0 && lifeAt >= 0 &&
            (nestedFloat(particle + ageAt) + dt) * kParticleLifetimeTolerance >=
                nestedFloat(particle + lifeAt)) {
            killParticle(group, group->currentBlock(), particle);
            return false;
        }
        if (const std::uint32_t count = group->modifierCount(); count != 0) {
            const std::uint32_t bytes = group->particleSize();
            applyOperators(group->modifierTable(), count, particle, particle, dt,
                           S_OPERATOR_SCOPE{group->system(), bytes, bytes});
            // This sits inside the modifier branch, so a group without modifiers does not test for
            // transparency.
            if ((flags & CParticleGroup::DRAW_DIE_TRANSPARENT) != 0) {
                bool clear = false;
                if (nestedIs8(group)) {
                    clear = particle[NESTED8_COLOUR + 3] < kNestedAlphaByteKill;
                } else if (const std::int32_t alphaAt = group->fieldOffset(PARTICLE_FIELD_ALPHA);
                           alphaAt >= 0) {
                    clear = nestedFloat(particle + alphaAt) < kNestedAlphaKill;
                }
                if (clear) {
                    killParticle(group, group->currentBlock(), particle);
                    return false;
                }
            }
        }
    }
    if (S_PARTICLE_MOTION* motion = group->motion()) {
        if ((particle[kParticleFlagByte] & PARTICLE_SKIP_SOURCE) == 0)
            motion->apply(group, particle, dt);
        // Collision is synchronised even when the motion itself was skipped.
        syncParticleCollision(group, particle);
    }
    // Runs after the motion step, so a world matrix changed there is what the source records and
    // what the children follow.
    advanceParticleMotion(particle + nestedSourceAt(group), particle + nestedWorldAt(group), dt);
    if (nestedIs8(group)) {
        if (const std::uint8_t* record = group->resolve(NESTED8_TEXTURE_ANIMATION)) {
            const auto* animation = reinterpret_cast<const S_FRAME_ANIMATION*>(record);
            S_FRAME_STATE state;
            // The state is worked on as an aligned local copy and written back afterwards. No dt
            // is passed, and particles that are not emitting get this update too.
            std::memcpy(&state, particle + NESTED8_FRAME_STATE, sizeof state);
            frameAnimationOps(animation->kind).update(animation, &state);
            std::memcpy(particle + NESTED8_FRAME_STATE, &state, sizeof state);
        }
    }
    // The region test may free the particle: then it is not aged.
    S_PARTICLE_BLOCK* block = group->currentBlock();
    // A kill inside the tail shows only as a drop in the block's live count, so the count is taken
    // before the call and compared after it.
    const std::uint16_t live = block != nullptr ? block->live : 0;
    runParticleStepTail(group, particle);
    if (block != nullptr && block->live < live) return false;
    if (ageAt >= 0) nestedPutFloat(particle + ageAt, nestedFloat(particle + ageAt) + dt);
    return true;
}

void updateNestedParticle(CParticleGroup* group, std::uint8_t* particle, float dt) {
    const std::uint32_t checkAt = nestedIs8(group) ? NESTED8_CHECK : NESTED3_CHECK;
    // A check value of exactly zero marks a particle whose source is not yet set up. This must
    // precede the step, or advanceParticleMotion would measure motion from the matrix of the
    // slot's earlier occupant.
    if (nestedFloat(particle + checkAt) == 0.0f)
        nestedInitSource(particle + nestedSourceAt(group), particle + nestedWorldAt(group));
    if (!stepNestedParticle(group, particle, dt)) return;
    if ((particle[kParticleFlagByte] & PARTICLE_EMITTING) != 0)
        nestedRunEmitters(group, particle, dt);
}

// Searches from the system's top-level groups down for a parent that lists child and whose pool
// holds node. A child without a system, or a null node, gives false.
bool isNestedSourceRecord(const CParticleGroup* child, const std::uint8_t* node) {
    auto* c = const_cast<CParticleGroup*>(child);
    std::uint8_t* block = c->system();
    if (block == nullptr || node == nullptr) return false;
    const std::uint32_t count = recordWord(block, offsetof(S_PARTICLE_SYSTEM, groupCount));
    std::uint8_t* table = resolveReference(block + offsetof(S_PARTICLE_SYSTEM, groupTable));
    for (std::uint32_t i = 0; table != nullptr && i < count; ++i) {
        std::uint8_t* record = resolveReference(table + 4 * std::size_t{i});
        if (record != nullptr && nestedFindSource(CParticleGroup::at(record), child, node, 0))
            return true;
    }
    return false;
}

// Both tables are built on the first call and last for the rest of the program, so callers may
// keep the pointer. The kinds point into rows, which is why rows is declared first. Any kind other
// than 3 or 8 gives null.
const S_GROUP_KIND_INFO* nestedGroupKind(std::uint32_t kind) {
    static const S_PARTICLE_GROUP_OPS rows[2] = {nestedRow(false), nestedRow(true)};
    static const S_GROUP_KIND_INFO kinds[2] = {
        {&rows[0], NESTED3_RECORD_BYTES, NESTED3_PARTICLE_BYTES, NESTED3_TEMPLATE_BYTES,
         checkNestedGroupFields},
        {&rows[1], NESTED8_RECORD_BYTES, NESTED8_PARTICLE_BYTES, NESTED8_TEMPLATE_BYTES,
         checkNestedGroupFields},
    };
    if (kind == 3) return &kinds[0];
    if (kind == 8) return &kinds[1];
    return nullptr;
}

}  // namespace mgfx
