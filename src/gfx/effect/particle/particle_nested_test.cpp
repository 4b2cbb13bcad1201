// Nested particle groups (kinds 3 and 8): the walk that ends particles and their children, the
// nested particle step, restart, the operations passed to children, messages and routing,
// counts and techniques over children, the record check and the sample fireworks.
#include "gfx/effect/particle/particle_nested.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/effect/effect_camera.h"
#include "gfx/effect/effect_mesh.h"
#include "gfx/effect/effect_system.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_commands.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_force.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_spawn.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "gfx/effect/particle/particle_test_support.h"
#include "gfx/effect/particle/particle_update.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system_test_support.h"
#include "testing/byte_writer.h"
#include "testing/effect_data_writer.h"
#include "testing/effect_mesh_writer.h"
#include "testing/effect_random_reset.h"
#include "testing/failing_allocator.h"
#include "testing/particle_chain_records.h"
#include "testing/particle_force_records.h"
#include "testing/particle_mesh_records.h"
#include "testing/particle_motion_records.h"
#include "testing/particle_nested_records.h"
#include "testing/particle_operator_records.h"
#include "testing/recording_effect_engine.h"

namespace mgfx {
namespace particle_nested_test {

using Bytes = std::vector<std::uint8_t>;
using z64test::NestedGroupPlan;
using z64test::ParticleGroupPlan;

// The kind-3 test particle: the nested layout with one rate slot, then its velocity, mass and
// colour floats; its own source link (when it is a child) at 24.
constexpr std::int32_t kNtVelocity3 = 344;
// The velocity begins at 344, right after the single 12-byte slot at 332, and is given 16 bytes,
// which puts the mass at 360.
constexpr std::int32_t kNtMass3 = 360;
constexpr std::int32_t kNtColour3 = 364;  // red, green, blue, alpha floats
// The four colour floats fill 364 to 379, so the particle ends with alpha and its size is a
// multiple of 4, as the record check demands.
constexpr std::uint32_t kNtBytes3 = 380;
// The kind-8 test particle: its layout, then nothing.
constexpr std::uint32_t kNtBytes8 = 380;
// The child sprite: the sprite layout, its source link at 112, the parent particle (command
// 16, 2) at 200.
constexpr std::int32_t kNtChildLink = 112;
// Lies past the sprite's 120 bytes, so the longer 216-byte particle is needed wherever the carrier
// is copied.
constexpr std::int32_t kNtChildParent = 200;
constexpr std::uint32_t kNtChildBytes = 120;
constexpr std::uint32_t kNtChild8Bytes = 216;

// The group flag that operation 0 without a value clears. The routing tests read it to see which
// children a message reached.
constexpr std::uint32_t kNtUpdates = 1u << 5;

// The helpers copy through memcpy because the offsets lead into raw bytes of mixed types; a cast
// pointer would break aliasing and could be misaligned.
float ntFloat(const std::uint8_t* p, std::size_t at) {
    float v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}
void ntPutFloat(std::uint8_t* p, std::size_t at, float v) { std::memcpy(p + at, &v, sizeof v); }
std::uint32_t ntWord(const std::uint8_t* p, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}
void ntPutWord(std::uint8_t* p, std::size_t at, std::uint32_t v) {
    std::memcpy(p + at, &v, sizeof v);
}
const void* ntPointer(const std::uint8_t* p, std::size_t at) {
    const void* v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}

// Byte offset of the embedded source record. The state and count helpers add their own offsets to
// it, so they work for both kinds but need a nested group.
std::uint32_t ntSourceAt(const CParticleGroup* g) { return g->kind() == 8 ? 144 : 96; }
std::int16_t ntState(const CParticleGroup* g, const std::uint8_t* p) {
    std::int16_t v;
    std::memcpy(&v, p + ntSourceAt(g) + 4, sizeof v);
    return v;
}
// The count starts at 1 for the particle itself, so a particle with two linked children reads 3
// and one without children reads 1.
std::int32_t ntRefs(const CParticleGroup* g, const std::uint8_t* p) {
    return static_cast<std::int32_t>(ntWord(p, ntSourceAt(g) + 8));
}
std::int32_t ntLive(CParticleGroup* g) {
    return static_cast<std::int32_t>(liveParticlesOf(g).size());
}

// A sprite child linking to the particle that spawns it: lifetime from its spawner, placed at
// the birth through the carrier's source, linked to it; under kind 8 also the carrier at 200.
ParticleGroupPlan ntChild(bool underKind8 = false, std::uint16_t renderType = 0) {
    // One block of 16 sprites. Tests that allocate children by hand or sum capacities rely on that
    // number.
    ParticleGroupPlan c;
    c.flags = kNtUpdates;
    c.poolA = 1;
    c.poolB = 16;
    c.drawFlags = 1;
    c.particleSize = underKind8 ? kNtChild8Bytes : kNtChildBytes;
    c.fields = {{PARTICLE_FIELD_AGE, z64test::kSpriteAgeOffset},
                {PARTICLE_FIELD_LIFETIME, z64test::kSpriteLifetimeOffset},
                {PARTICLE_FIELD_COLLISION_POSITION, z64test::kSpritePositionOffset},
                {PARTICLE_FIELD_SOURCE, kNtChildLink}};
    c.drawHeader.renderType = renderType;
    std::vector<z64test::ParticleCommandPair> commands = {{5, 0}, {1, 0}, {4, 0}};
    if (underKind8) {
        // This command stores the group's byte 568 in the newborn at 200. It is added only under
        // kind 8, whose parent fills that link; a kind-3 parent does not write it.
        commands.push_back({16, 2});
        c.recordBytes = 584;  // room for the parent's links (the check refuses kind 0 there)
    }
    c.commandList = z64test::particleCommandList(commands);
    return c;
}

// A nested group of one emitter (slot 0, a count per step) spawning through one spawner into
// one child.
NestedGroupPlan ntNested(std::uint32_t kind, float rate = 0.0f) {
    // One block of 8 particles. With the default rate of 0 the emitter has nothing to spawn, so
    // tests of the step, the restart or the check see no children they did not make themselves.
    NestedGroupPlan n;
    n.kind = kind;
    ParticleGroupPlan& g = n.group;
    g.flags = kNtUpdates;
    g.poolA = 1;
    g.poolB = 8;
    // Kind 8 registers only age and lifetime here, so parameter tests that look at colour floats
    // use kind 3.
    if (kind == 8) {
        g.particleSize = kNtBytes8;
        g.fields = {{PARTICLE_FIELD_AGE, z64test::kNested8AgeAt},
                    {PARTICLE_FIELD_LIFETIME, z64test::kNested8LifetimeAt}};
    } else {
        g.particleSize = kNtBytes3;
        // The position field lies inside the world matrix, so moving the particle moves the matrix
        // that its source record follows.
        g.fields = {{PARTICLE_FIELD_AGE, z64test::kNested3AgeAt},
                    {PARTICLE_FIELD_LIFETIME, z64test::kNested3LifetimeAt},
                    {9, z64test::kNested3PositionAt},
                    {10, kNtVelocity3},
                    {28, kNtMass3},
                    {PARTICLE_FIELD_RED, kNtColour3},
                    {37, kNtColour3 + 4},
                    {38, kNtColour3 + 8},
                    {PARTICLE_FIELD_ALPHA, kNtColour3 + 12}};
    }
    n.slotRates = {rate};
    // The child differs by parent kind: under kind 8 it is longer and copies its carrier.
    n.children = {ntChild(kind == 8)};
    z64test::NestedSpawnerEntry spawner;
    spawner.child = 0;
    // Children live for 1 second while the tests step by 0.1, so a child that vanishes within two
    // steps was ended through its parent and not by its own age.
    spawner.plan.valuePrograms[1] = z64test::constantScalarProgram(1.0f);  // lifetime
    n.spawners = {spawner};
    z64test::NestedEmitterPlan emitter;
    emitter.flags =
        z64test::kNestedEmitterRatePerStep | (kind == 8 ? z64test::kNestedEmitterKind8Owner : 0u);
    // Refers to spawner 0 of the list above, which in turn aims at child 0. Tests that empty the
    // children must empty both lists too.
    emitter.generators = {0};
    n.emitters = {emitter};
    return n;
}

// A block of the given groups held on an 8-byte boundary, prepared as an effect prepares its
// groups (reinitialised, then their pools built) and released at the end.
class NtBlock {
public:
    // The groups are placed in the order given, so group(i) is the i-th plan. The heap stays null
    // unless a test lends one.
    explicit NtBlock(const std::vector<ParticleGroupPlan>& groups, S_PARTICLE_BLOCK* heap = nullptr)
        : NtBlock(z64test::particleSystemBlock(
                      {},
                      [&](z64test::ParticleBlockWriter& w) {
                          std::vector<std::size_t> at;
                          for (const ParticleGroupPlan& g : groups)
                              at.push_back(z64test::placeParticleGroup(w, g).record);
                          return at;
                      }),
                  heap) {}
    NtBlock(const Bytes& bytes, S_PARTICLE_BLOCK* heap) : m_size(bytes.size()) {
        // Rounded up to whole 64-bit words, which fixes the alignment: 13 bytes take (13 + 7) / 8
        // = 2 words.
        m_words.resize((bytes.size() + 7) / 8);
        std::memcpy(m_words.data(), bytes.data(), bytes.size());
        // The check has to run on the untouched bytes: a kind-8 restart writes parent links into
        // its children, and the check demands that those bytes be zero. The result is stored and
        // not asserted, since some tests run a block that it refuses.
        m_checked = checkParticleSystemBlock(block(), m_size);
        for (std::uint32_t i = 0; i < groupCount(); ++i) {
            CParticleGroup* g = group(i);
            // The heap is set before the restart and the pool build, so both see it. The pool test
            // expects it at the levels below as well.
            g->setPointer(CParticleGroup::HEAP, heap);
            reinitialiseGroup(g);
            EXPECT_TRUE(opsOf(g).allocatePool(g, &allocator));
        }
    }
    ~NtBlock() {
        for (std::uint32_t i = 0; i < groupCount(); ++i) {
            CParticleGroup* g = group(i);
            // The collision is dropped and the pools are freed while the allocator member still
            // exists, so the count after the loop covers what the groups allocated from it.
            opsOf(g).setCollision(g, nullptr);
            opsOf(g).freePool(g, &allocator);
            g->setPointer(CParticleGroup::HEAP, nullptr);
        }
        EXPECT_EQ(allocator.live(), 0);
    }
    NtBlock(const NtBlock&) = delete;
    NtBlock& operator=(const NtBlock&) = delete;

    std::uint8_t* block() { return reinterpret_cast<std::uint8_t*>(m_words.data()); }
    bool checked() const { return m_checked; }
    std::uint32_t groupCount() { return ntWord(block(), 16); }
    // Both steps are self-relative: the word at 32 counts from byte 32, and each table entry
    // counts from its own address. With 16 at byte 32 the table starts at 48; if entry 1, at byte
    // 52, holds 200, the record starts at 252.
    CParticleGroup* group(std::uint32_t i = 0) {
        std::uint8_t* table = block() + 32 + static_cast<std::int32_t>(ntWord(block(), 32));
        return CParticleGroup::at(table + 4 * i +
                                  static_cast<std::int32_t>(ntWord(table, 4 * std::size_t{i})));
    }
    CParticleGroup* child(std::uint32_t i = 0) { return nestedChild(group(), i); }
    // Writes the fade level straight into the block's head; the groups read it through their
    // block.
    void setFadeLevel(float level) { ntPutFloat(block(), 52, level); }

    // A live, emitting nested particle of g with the template's slots, its world matrix a
    // translation by x and its source set up (g's step with dt 0, without its emitters).
    std::uint8_t* particle(CParticleGroup* g, float lifetime, float x = 0.0f) {
        std::uint8_t* p = allocateParticle(g);
        EXPECT_NE(p, nullptr);
        if (p == nullptr) return nullptr;
        const bool eight = g->kind() == 8;
        const std::uint8_t* t = g->renderDescription();
        // The group's template: newborn particles take their slots and source record from it, and
        // this helper does the same in place of a spawn.
        if (eight) {
            std::memcpy(p + NESTED8_SLOT, t + NESTED8_SLOT, NESTED_SLOT_BYTES);
        } else {
            initParticleTransform(p, t, 0);
        }
        // Row vectors: the translation stands in elements 12 to 14, so x is at byte 48 of the
        // matrix.
        const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
        std::memcpy(p + (eight ? NESTED8_WORLD : NESTED3_WORLD), world, sizeof world);
        ntPutFloat(p, static_cast<std::size_t>(g->fieldOffset(PARTICLE_FIELD_LIFETIME)), lifetime);
        // The emitting bit is cleared around the update, so the source record is set up with no
        // emitter run. Set again afterwards, it lets the test's own first step do the first
        // spawning, and child counts start from 0.
        p[kParticleFlagByte] &= ~PARTICLE_EMITTING;
        opsOf(g).updateParticle(g, p, 0.0f);
        p[kParticleFlagByte] |= PARTICLE_EMITTING;
        return p;
    }

    // Public because a test may free a pool itself and must hand back the same allocator.
    z64test::FailingAllocator allocator;

private:
    std::vector<std::uint64_t> m_words;
    std::size_t m_size;
    bool m_checked = false;
};

// ---- The walk that ends particles and their children ------------------------------------

TEST(NestedGroupUpdate, AKind3ParticleKilledInTheWalkTakesItsChildrenInTheSameCall) {
    // Rate 2 with two carriers makes the counts tell the carriers apart. Lifetime 0.15 lets one
    // survive the first step of 0.1 and end in the second, while the other goes on emitting.
    NestedGroupPlan plan = ntNested(3, 2.0f);
    plan.group.drawFlags = CParticleGroup::DRAW_DIE_OF_AGE;
    NtBlock b({z64test::nestedGroupPlan(plan)});
    ASSERT_TRUE(b.checked());
    CParticleGroup* g = b.group();
    CParticleGroup* c = b.child();
    // The particles stand at x = 0 and x = 1, so a child's position shows which source placed it.
    std::uint8_t* brief = b.particle(g, 0.15f);
    std::uint8_t* lasting = b.particle(g, 10.0f, 1.0f);
    ASSERT_EQ(ntState(g, brief), kNestedSourceLive);

    // Each carries its emitter: two children each, linked to it, placed at it.
    opsOf(g).updateAll(g, 0.1f, true);
    ASSERT_EQ(ntLive(c), 4);
    EXPECT_EQ(ntRefs(g, brief), 3);
    EXPECT_EQ(ntRefs(g, lasting), 3);
    for (std::uint8_t* p : liveParticlesOf(c)) {
        const auto* source = static_cast<const std::uint8_t*>(ntPointer(p, kNtChildLink));
        // The link points into the middle of the carrier, at its source record, and not at the
        // start of the particle.
        const std::uint8_t* carrier = source == brief + NESTED3_SOURCE ? brief : lasting;
        EXPECT_EQ(source, carrier + NESTED3_SOURCE);
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(particleNode(c, p)), source);
        EXPECT_EQ(ntFloat(p, z64test::kSpritePositionOffset), carrier == lasting ? 1.0f : 0.0f);
    }
    // Only a source record of a slot of the parent's pool is a source: not a place beside it.
    std::uint8_t* probe = liveParticlesOf(c)[0];
    // The true link is put back after the probe, because the next update gives the child's
    // reference back through it.
    const void* link = ntPointer(probe, kNtChildLink);
    const std::uint8_t* beside = brief + NESTED3_SOURCE + 4;
    std::memcpy(probe + kNtChildLink, &beside, sizeof beside);
    EXPECT_EQ(particleNode(c, probe), nullptr);
    std::memcpy(probe + kNtChildLink, &link, sizeof link);

    // The brief one dies of age ((0.1 + 0.1) x 1.0000119 >= 0.15): its source ends, its
    // children die in the same call and give their references back; the other's stay and it
    // emits two more.
    opsOf(g).updateAll(g, 0.1f, true);
    const std::vector<std::uint8_t*> own = liveParticlesOf(g);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0], lasting);
    // The dead particle's bytes can still be read, since its slot belongs to the pool block. Its
    // count fell from 3 to 1 as both children let go, which leaves its own reference.
    EXPECT_EQ(ntState(g, brief), kNestedSourceEnded);
    EXPECT_EQ(ntRefs(g, brief), 1);
    ASSERT_EQ(ntLive(c), 4);
    for (std::uint8_t* p : liveParticlesOf(c))
        EXPECT_EQ(ntPointer(p, kNtChildLink), lasting + NESTED3_SOURCE);
    // The two children from the first step and the two from the second, plus its own reference: 1
    // + 2 + 2 = 5.
    EXPECT_EQ(ntRefs(g, lasting), 5);
}

// Finishing differs from dying: the children go at once, yet the carrier keeps its slot and its
// live state.
TEST(NestedGroupUpdate, FinishingAKind8ParticleKillsItsChildrenAndLeavesItLive) {
    NtBlock b({z64test::nestedGroupPlan(ntNested(8, 1.0f))});
    EXPECT_FALSE(b.checked());  // kind 0 may not hang under kind 8; the runtime does not care
    CParticleGroup* g = b.group();
    CParticleGroup* c = b.child();
    std::uint8_t* finished = b.particle(g, 10.0f);
    std::uint8_t* other = b.particle(g, 10.0f, 2.0f);
    opsOf(g).updateAll(g, 0.1f, true);
    ASSERT_EQ(ntLive(c), 2);

    // No update runs between this call and the checks, so the children's end is the work of the
    // call itself.
    opsOf(g).finishParticle(g, finished);
    EXPECT_EQ(ntState(g, finished), kNestedSourceLive);
    EXPECT_EQ(ntLive(g), 2);
    const std::vector<std::uint8_t*> left = liveParticlesOf(c);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ntPointer(left[0], kNtChildLink), other + NESTED8_SOURCE);
    // Back from 2 to its own reference, while the other particle's child keeps its link.
    EXPECT_EQ(ntRefs(g, finished), 1);
}

// Each carrier spawns one child per step, so two children with two different carriers show that
// the link is rewritten for each particle in turn.
TEST(NestedGroupUpdate, Kind8HandsItsEmittingParticleToItsChildrenOnlyWhileItsEmittersRun) {
    NtBlock b({z64test::nestedGroupPlan(ntNested(8, 1.0f))});
    CParticleGroup* g = b.group();
    CParticleGroup* c = b.child();
    std::uint8_t* first = b.particle(g, 10.0f);
    std::uint8_t* second = b.particle(g, 10.0f, 3.0f);
    opsOf(g).updateAll(g, 0.1f, true);
    // Each child copied the group's byte 568 at its birth (command 16, 2): its own carrier.
    const std::vector<std::uint8_t*> children = liveParticlesOf(c);
    ASSERT_EQ(children.size(), 2u);
    for (std::uint8_t* p : children) {
        // Two separate paths must agree: the carrier copied from the group's link, and the source
        // record the child was linked to at birth, 144 bytes into that same carrier.
        const void* carrier = ntPointer(p, kNtChildParent);
        EXPECT_TRUE(carrier == first || carrier == second);
        EXPECT_EQ(ntPointer(p, kNtChildLink),
                  static_cast<const std::uint8_t*>(carrier) + NESTED8_SOURCE);
    }
    EXPECT_NE(ntPointer(children[0], kNtChildParent), ntPointer(children[1], kNtChildParent));
    // The particle link is cleared once the emitters have run, while the group link from the
    // restart stays for the life of the block.
    EXPECT_EQ(c->pointer<void>(CParticleGroup::CHILD_PARENT_PARTICLE), nullptr);
    EXPECT_EQ(c->pointer<void>(CParticleGroup::CHILD_PARENT_GROUP), g);
}

// Calls the step directly to separate the age test from the ageing. A killed particle must keep
// its old age, and one that does not emit must take a step of dt 0 even with death of age on.
TEST(NestedGroupUpdate, TheNestedStepAgesOnlyWhileEmittingAndTestsTheAgeBeforeAgeing) {
    struct Case {
        const char* name;
        bool emitting;
        bool dieOfAge;
        float age, dt;
        bool alive;
        float ageAfter;
        float moved;  // x of the world matrix after the step (a velocity of 1 along x)
    };
    // With lifetime 1, 0.39 + 0.6 = 0.99 falls short and 0.4 + 0.6 reaches it. The last two rows
    // reuse the fatal numbers to show that either the cleared draw flag or the cleared emitting
    // bit prevents the death.
    const Case cases[] = {
        {"just short of the lifetime", true, true, 0.39f, 0.6f, true, 0.39f + 0.6f, 0.6f},
        {"age + dt reaches the lifetime", true, true, 0.4f, 0.6f, false, 0.4f, 0.0f},
        {"no death of age", true, false, 0.4f, 0.6f, true, 0.4f + 0.6f, 0.6f},
        {"not emitting", false, true, 0.4f, 0.6f, true, 0.4f, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NestedGroupPlan plan = ntNested(3);
        plan.group.drawFlags = k.dieOfAge ? CParticleGroup::DRAW_DIE_OF_AGE : 0;
        z64test::AccelerationTermPlan none;
        none.kind = 1;  // a zero force: the velocity carries the particle
        plan.group.motion = z64test::physicsMotionRecord({z64test::accelerationTermRecord(none)});
        NtBlock b({z64test::nestedGroupPlan(plan)});
        ASSERT_TRUE(b.checked());
        CParticleGroup* g = b.group();
        // The helper's own update runs with dt 0, so age, velocity and mass are written after it
        // and the measured step starts from exactly these values.
        std::uint8_t* p = b.particle(g, 1.0f);
        ntPutFloat(p, z64test::kNested3AgeAt, k.age);
        ntPutFloat(p, kNtVelocity3, 1.0f);
        ntPutFloat(p, kNtMass3, 1.0f);
        if (!k.emitting) p[kParticleFlagByte] &= ~PARTICLE_EMITTING;
        // The world moved since the source last followed it.
        ntPutFloat(p, z64test::kNested3PositionAt + 4, 2.0f);

        // updateAll is bypassed here, so the test names the current block itself before the step.
        g->setCurrentBlock(g->firstBlock());
        EXPECT_EQ(stepNestedParticle(g, p, k.dt), k.alive);
        if (!k.alive) {
            EXPECT_EQ(ntLive(g), 0);
            // Reads the slot after the kill: an age of 1 here would mean the particle was aged
            // before the test.
            EXPECT_EQ(ntFloat(p, z64test::kNested3AgeAt), k.age);  // not aged first
            continue;
        }
        EXPECT_FLOAT_EQ(ntFloat(p, z64test::kNested3AgeAt), k.ageAfter);
        EXPECT_FLOAT_EQ(ntFloat(p, z64test::kNested3PositionAt), k.moved);
        // The source follows the world matrix; its motion matrix is the move over dt, zero for
        // the step of dt 0.
        const std::uint8_t* source = p + NESTED3_SOURCE;
        // Byte 52 of the matrix is its y translation. The source must have taken the new place
        // even in the step of dt 0.
        EXPECT_EQ(ntFloat(source, NESTED_SOURCE_MATRIX + 52), 2.0f);
        // The earlier matrix is a pure translation by 0, so (I - previous x inverse) / dt reduces
        // to the move over dt: 0.6 / 0.6 = 1 along x and 2 / 0.6, about 3.33, along y.
        const float motionY = ntFloat(source, NESTED_SOURCE_MOTION + 52);
        const float motionX = ntFloat(source, NESTED_SOURCE_MOTION + 48);
        if (k.emitting) {
            EXPECT_NEAR(motionX, k.moved / k.dt, 1e-5f);
            EXPECT_NEAR(motionY, 2.0f / k.dt, 1e-5f);
        } else {
            EXPECT_EQ(motionX, 0.0f);
            EXPECT_EQ(motionY, 0.0f);
        }
    }
}

// A particle counts as finished when draw flag bit 5 is set, its reference count is down to its
// own 1, its remaining amount is at or below the threshold and no modifier drives that amount.
// Each row changes one of these conditions.
TEST(NestedGroupUpdate, FinishedParticlesDieUnlessAModifierKeepsTheirSlotActive) {
    struct Case {
        const char* name;
        bool killFinished;
        std::int32_t refs;
        float remaining;
        std::int32_t modifierOut;  // 0: none
        bool survives;
    };
    // 332 + 4 = 336, the remaining amount of slot 0. A modifier counts as driving the slot when it
    // writes to this offset.
    constexpr std::int32_t kSlotRate = NESTED3_SLOTS + NESTED_SLOT_REMAINING;
    const Case cases[] = {
        {"finished", true, 1, 0.0f, 0, false},
        {"remaining at the threshold", true, 1, 0.0011920929f, 0, false},
        {"bit 5 clear", false, 1, 0.0f, 0, true},
        {"children linked", true, 2, 0.0f, 0, true},
        {"still emitting", true, 1, 0.5f, 0, true},
        {"a modifier drives its slot", true, 1, 0.0f, kSlotRate, true},
        {"a modifier drives another field", true, 1, 0.0f, kNtMass3, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NestedGroupPlan plan = ntNested(3);
        plan.group.drawFlags = k.killFinished ? kNestedKillFinished : 0;
        // The program writes k.remaining, which is 0 in both modifier rows. The survivor is
        // therefore kept by where the modifier writes and not by the amount it leaves.
        if (k.modifierOut != 0) {
            // A program operator answers true to its entry 1.
            plan.group.modifiers = {z64test::operatorRecord(z64test::programOperator(
                4, k.modifierOut, z64test::constantScalarProgram(k.remaining)))};
        }
        NtBlock b({z64test::nestedGroupPlan(plan)});
        ASSERT_TRUE(b.checked());
        CParticleGroup* g = b.group();
        std::uint8_t* p = b.particle(g, 10.0f);
        p[kParticleFlagByte] &= ~PARTICLE_EMITTING;  // nothing runs but the test
        // The count is written by hand, so 2 stands for one linked child with no child actually
        // made.
        ntPutWord(p, NESTED3_SOURCE + NESTED_SOURCE_REFS, static_cast<std::uint32_t>(k.refs));
        ntPutFloat(p, kSlotRate, k.remaining);
        opsOf(g).updateAll(g, 0.1f, true);
        EXPECT_EQ(ntLive(g), k.survives ? 1 : 0);
    }
}

// ---- Restart and the operations passed on to the children -------------------------------

struct NtRestartLog final : S_NESTED_RESTART_LOG {
    // One logged step, with names compared as text and records by address.
    struct Step {
        std::string name;
        const void* record;
        const void* parentAtChild;  // a child's byte 560 when it is reinitialised
    };
    void step(const char* name, const void* record) override {
        const void* link = nullptr;
        // Reads the link at the moment the child step is reported, which shows that it was in
        // place before the child was reinitialised. A look after the restart could not tell the
        // order.
        if (std::string(name) == "child" && watchParent)
            link = CParticleGroup::at(static_cast<std::uint8_t*>(const_cast<void*>(record)))
                       ->pointer<void>(CParticleGroup::CHILD_PARENT_GROUP);
        steps.push_back({name, record, link});
    }
    std::vector<Step> steps;
    // Set for kind 8 only: a kind-3 parent writes no such link, and its sprite children have no
    // room set aside at byte 560.
    bool watchParent = false;
};

// Compares the whole sequence by name, address and order, then looks at what each step left
// behind.
TEST(NestedGroupRestart, RestartRunsItsStepsInOrderKind8LinkingEachChildFirst) {
    for (const std::uint32_t kind : {3u, 8u}) {
        SCOPED_TRACE(kind);
        z64test::PlacedNestedLists placed;
        NestedGroupPlan plan = ntNested(kind, 1.0f);
        // Two emitters need 332 + 2 x 12 = 356 bytes of slots, which the 380-byte kind-3 particle
        // holds, so the check still accepts the record.
        plan.emitters.push_back(plan.emitters[0]);
        plan.spawners.push_back(plan.spawners[0]);
        plan.children.push_back(ntChild(kind == 8));
        plan.forces = {z64test::particleForceRecord(z64test::particleForceGroup({}))};
        // Filled when the plan is placed; it gives the block offsets by which the expected
        // addresses are built.
        plan.placed = &placed;
        NtBlock b({z64test::nestedGroupPlan(plan)});
        EXPECT_EQ(b.checked(), kind == 3);  // kind 0 may not hang under kind 8
        CParticleGroup* g = b.group();
        std::uint8_t* block = b.block();
        // Dirty what restart sets again.
        std::uint8_t* t = g->renderDescription();
        // The constructor has already restarted the group once, so its results are wiped first.
        // Otherwise the checks at the end could pass on values left from that earlier restart.
        std::memset(t + ntSourceAt(g), 0xCD, NESTED_SOURCE_BYTES);
        for (const std::size_t c : placed.children) {
            CParticleGroup* child = CParticleGroup::at(block + c);
            child->setFlags(child->flags() & ~PARTICLE_GROUP_PREPARED);
            if (kind == 8) child->setPointer(CParticleGroup::CHILD_PARENT_GROUP, nullptr);
        }

        NtRestartLog log;
        log.watchParent = kind == 8;
        // Set for this one restart and removed before the log leaves scope, as the setter keeps
        // the pointer.
        setNestedRestartLogForTests(&log);
        reinitialiseGroup(g);
        setNestedRestartLogForTests(nullptr);

        // The placement step is reported with the address of the template itself, not of the
        // source record inside it.
        std::vector<NtRestartLog::Step> want = {{"placement record", t, nullptr},
                                                {"own records", g, nullptr}};
        for (const auto& e : placed.emitters)
            want.push_back({"emitter", block + e.record, nullptr});
        for (const auto& s : placed.spawners)
            want.push_back({"spawner", block + s.record, nullptr});
        // For kind 8 the link and the child step alternate child by child; the links are not all
        // written first.
        for (const std::size_t c : placed.children) {
            if (kind == 8) want.push_back({"parent link", block + c, nullptr});
            want.push_back({"child", block + c, kind == 8 ? g : nullptr});
        }
        for (const std::size_t f : placed.forces) want.push_back({"force", block + f, nullptr});
        // Fatal on a mismatch, because the loop below indexes both lists with one count.
        ASSERT_EQ(log.steps.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(log.steps[i].name, want[i].name) << i;
            EXPECT_EQ(log.steps[i].record, want[i].record) << i;
            EXPECT_EQ(log.steps[i].parentAtChild, want[i].parentAtChild) << i;
        }
        // What the steps did: the template's placement record, the emitters' restart bit, the
        // spawners' first reset, the children prepared.
        const std::uint8_t* placement = t + ntSourceAt(g);
        // The record begins with its own size. The state is an i16, but it is compared as a 32-bit
        // word, so the two bytes after it must be 0 as well.
        EXPECT_EQ(ntWord(placement, 0), NESTED_SOURCE_BYTES);
        EXPECT_EQ(ntWord(placement, NESTED_SOURCE_STATE), 1u);
        EXPECT_EQ(ntWord(placement, NESTED_SOURCE_REFS), 1u);
        for (std::uint32_t i = 0; i < 16; ++i) {
            // Elements 0, 5, 10 and 15 form the diagonal, so the matrix and its inverse are the
            // identity while the motion matrix is all zero.
            const float unit = i % 5 == 0 ? 1.0f : 0.0f;
            EXPECT_EQ(ntFloat(placement, NESTED_SOURCE_MATRIX + 4 * i), unit);
            EXPECT_EQ(ntFloat(placement, NESTED_SOURCE_INVERSE + 4 * i), unit);
            EXPECT_EQ(ntFloat(placement, NESTED_SOURCE_MOTION + 4 * i), 0.0f);
        }
        for (const auto& e : placed.emitters)
            EXPECT_NE(ntWord(block + e.record, 4) & z64test::kNestedEmitterRestarted, 0u);
        for (const auto& s : placed.spawners)
            EXPECT_NE(ntWord(block + s.record, 4) & S_PARTICLE_SPAWNER::RESET_ONCE, 0u);
        for (const std::size_t c : placed.children)
            EXPECT_NE(CParticleGroup::at(block + c)->flags() & PARTICLE_GROUP_PREPARED, 0u);
    }
}

// The group's own particles stop counting once the fade level drops below the threshold, but a
// live child particle keeps the group active. At 0.0011920929 they still count, at 0.001 they no
// longer do.
TEST(NestedGroupOperations, LiveParticlesCountUnderAFadedEffectOnlyInTheChildren) {
    struct Case {
        float fade;
        bool own, child;
        bool active;
    };
    const Case cases[] = {
        {1.0f, true, false, true},    {0.0011920929f, true, false, true},
        {0.001f, true, false, false}, {0.001f, true, true, true},
        {1.0f, false, true, true},    {1.0f, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.fade << " " << k.own << " " << k.child);
        NtBlock b({z64test::nestedGroupPlan(ntNested(3))});
        CParticleGroup* g = b.group();
        if (k.own) b.particle(g, 10.0f);
        if (k.child) {
            ASSERT_NE(allocateParticle(b.child()), nullptr);
        }
        // Written after the particles are made, so the level can affect nothing but the query
        // under test.
        b.setFadeLevel(k.fade);
        EXPECT_EQ(opsOf(g).hasLiveParticles(g), k.active);
    }
}

class NestedGroupPoolTest : public SystemFixture {};

// Follows one leaf group through its borrowed block: taken on the first allocation, counted, given
// back on fade-out, and given back again once empty after an update.
TEST_F(NestedGroupPoolTest, PoolsCountsAndBorrowedBlocksReachTheChildren) {
    // A nested child with a sprite child of its own; the sprites take their blocks from the
    // heap (no pool at preparation).
    z64test::FailingAllocator heapAllocator;
    S_PARTICLE_BLOCK* heap = createParticlePool(&heapAllocator, 1u << 16);
    ASSERT_NE(heap, nullptr);
    {
        // The inner scope ends the block before the heap is destroyed, so borrowed blocks are
        // returned to a heap that still exists.
        NestedGroupPlan inner = ntNested(3);
        // Without a pool of its own the leaf has no block after preparation and must take one from
        // the heap.
        inner.children[0].flags |= PARTICLE_GROUP_NO_POOL;
        NestedGroupPlan outer = ntNested(3);
        outer.children = {z64test::nestedGroupPlan(inner)};
        NtBlock b({z64test::nestedGroupPlan(outer)}, heap);
        ASSERT_TRUE(b.checked());
        CParticleGroup* g = b.group();
        CParticleGroup* middle = b.child();
        CParticleGroup* leaf = nestedChild(middle, 0);
        ASSERT_NE(leaf, nullptr);
        // The heap reached every level; the pools of a x b were built, the leaf's not.
        EXPECT_EQ(middle->heap(), heap);
        EXPECT_EQ(leaf->heap(), heap);
        ASSERT_NE(middle->firstBlock(), nullptr);
        EXPECT_EQ(leaf->firstBlock(), nullptr);

        // One particle at the top, two in the middle and three in the leaf make the 6 counted
        // below.
        b.particle(g, 10.0f);
        b.particle(middle, 10.0f);
        b.particle(middle, 10.0f);
        for (int i = 0; i < 3; ++i) ASSERT_NE(allocateParticle(leaf), nullptr);
        ASSERT_NE(leaf->firstBlock(), nullptr);
        std::int32_t live = 0, capacity = 0;
        countGroupParticles(g, &live, &capacity);
        EXPECT_EQ(live, 6);
        // The leaf's capacity is read from its block, since the heap and not the plan decides how
        // many records a borrowed block holds.
        EXPECT_EQ(capacity, 8 + 8 + leaf->firstBlock()->capacity);

        // The borrowed block goes when the effect has faded out; the pools stay.
        releaseBorrowedBlocks(g);
        EXPECT_EQ(leaf->firstBlock(), nullptr);
        EXPECT_NE(middle->firstBlock(), nullptr);
        EXPECT_EQ(ntLive(middle), 2);

        // An emptied borrowed block goes back after the parent's update.
        ASSERT_NE(allocateParticle(leaf), nullptr);
        // Clearing the alive bit leaves the particles in the used list, so the block is not empty
        // until the update has removed them. The release must come after that, in the same call.
        for (std::uint8_t* p : liveParticlesOf(leaf)) p[kParticleFlagByte] &= ~PARTICLE_ALIVE;
        opsOf(g).updateAll(g, 0.1f, true);
        EXPECT_EQ(leaf->firstBlock(), nullptr);
        // freePool unbinds, frees and clears the children's heap.
        opsOf(g).freePool(g, &b.allocator);
        EXPECT_EQ(middle->firstBlock(), nullptr);
        EXPECT_EQ(middle->heap(), nullptr);
        EXPECT_EQ(leaf->heap(), nullptr);
        g->setPointer(CParticleGroup::HEAP, nullptr);
    }
    destroyParticlePool(heap);
}

class NestedGroupMeshTest : public testing::DeviceTest {};

// The child is a mesh group whose container pointer is read directly. Kind 3 forwards the
// operation, whereas under kind 8 the child's pointer stays null.
TEST_F(NestedGroupMeshTest, Kind3PassesTheMeshContainerToItsChildrenAndKind8DoesNot) {
    z64test::FailingAllocator meshHeap;
    z64test::EffectMeshFilePlan file;
    file.parts.assign(1, z64test::EffectMeshPartPlan{});
    const Bytes bytes = z64test::effectMeshFile(file);
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    CEffectMeshContainer* mesh =
        CEffectMeshContainer::CreateEffectMeshContainer(device, &stream, &meshHeap, nullptr);
    ASSERT_NE(mesh, nullptr);
    for (const std::uint32_t kind : {3u, 8u}) {
        SCOPED_TRACE(kind);
        NestedGroupPlan plan = ntNested(kind);
        plan.children = {z64test::meshParticleGroup(z64test::meshGroupPlan())};
        NtBlock b({z64test::nestedGroupPlan(plan)});
        CParticleGroup* g = b.group();
        CParticleGroup* child = b.child();
        opsOf(g).setMeshContainer(g, mesh);
        EXPECT_EQ(child->pointer<void>(z64test::kMeshContainerAt), kind == 3 ? mesh : nullptr);
        // Makes the child let go of the container, so the release after the loop is the last one
        // and returns 0.
        opsOf(child).setMeshContainer(child, nullptr);
    }
    EXPECT_EQ(mesh->release(), 0);
    EXPECT_EQ(meshHeap.live(), 0);
}

// ---- Messages --------------------------------------------------------------------------

// Operation 7 carrying the inner message in words 0, 2 and 3.
std::int32_t ntRoute(CParticleGroup* g, std::uint32_t inner, S_EFFECT_VALUE* innerValue) {
    // The inner code takes the place of the id and the inner value that of the pointer, the same
    // words that the routing unpacks.
    S_EFFECT_VALUE outer;
    outer.id = inner;
    outer.value.pointer = innerValue;
    // The target 0x95 and element 0xFF of this outer code do not steer the delivery; the tests
    // choose the list and element through the inner code alone.
    return opsOf(g).handleMessage(g, 7u | 0x95u << 8 | 0xFFu << 24, &outer, 0);
}

// Uses "updates off" as the probe, because its effect is one flag per child that can be read back
// afterwards.
TEST(NestedGroupMessages, Operation7ReachesTheElementsOfTheListItsTargetNames) {
    constexpr std::uint32_t kAll = 0xFFu << 24;
    auto updates = [](CParticleGroup* c) { return (c->flags() & kNtUpdates) != 0; };
    struct Case {
        const char* name;
        std::uint32_t target, element;
        bool first, second;  // the children's updates after "updates off"
    };
    // With two children, element 1 is the last valid one and element 2 the first past the end. The
    // class 0x91 names no list that routing knows, so even a message to all elements changes
    // nothing.
    const Case cases[] = {
        {"every child, class 0x93", 0x93, kAll, false, false},
        {"every child, class 0x95", 0x95, kAll, false, false},
        {"the second child", 0x93, 1u << 24, true, false},
        {"past the children", 0x93, 2u << 24, true, true},
        {"the emitters' class", 0x91, kAll, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NestedGroupPlan plan = ntNested(3);
        plan.children.push_back(ntChild());
        NtBlock b({z64test::nestedGroupPlan(plan)});
        CParticleGroup* g = b.group();
        ntRoute(g, 0u | k.target << 8 | k.element, nullptr);  // operation 0 without a value: off
        EXPECT_EQ(updates(b.child(0)), k.first);
        EXPECT_EQ(updates(b.child(1)), k.second);
        // The group only forwards the inner message and does not apply it to itself.
        EXPECT_TRUE(updates(g));
    }

    // The spawners (class 0x92, message 6 of parameter 16) and the forces (0x94, message 1).
    z64test::PlacedNestedLists placed;
    NestedGroupPlan plan = ntNested(3);
    plan.spawners.push_back(plan.spawners[0]);
    plan.forces = {z64test::particleForceRecord(z64test::particleForceGroup({}))};
    plan.placed = &placed;
    NtBlock b({z64test::nestedGroupPlan(plan)});
    S_EFFECT_VALUE base;
    // Parameter 16 lands in a spawner's base value. The range must read 0 as well, so the spawner
    // is left with the fixed value 7 and no spread.
    base.id = 16;
    base.format = kEffectValueIntFormat;
    base.value.i = 7;
    ntRoute(b.group(), 6u | 0x92u << 8 | kAll, &base);
    for (const auto& sp : placed.spawners) {
        EXPECT_EQ(ntWord(b.block() + sp.record, S_PARTICLE_SPAWNER::BASE_VALUE), 7u);
        EXPECT_EQ(ntWord(b.block() + sp.record, S_PARTICLE_SPAWNER::VALUE_RANGE), 0u);
    }
    std::uint8_t* force = b.block() + placed.forces[0];
    ntPutFloat(force, S_PARTICLE_FORCE::AGE, 5.0f);
    // The top byte is 0, so this goes to the first force alone; its age drops from 5 to 0.
    ntRoute(b.group(), 1u | 0x94u << 8, nullptr);
    EXPECT_EQ(ntFloat(force, S_PARTICLE_FORCE::AGE), 0.0f);
}

TEST(NestedGroupMessages, ParameterValuesWriteTheParticlesAndKind8MovesItsTwoWords) {
    NtBlock b({z64test::nestedGroupPlan(ntNested(3))});
    CParticleGroup* g = b.group();
    std::uint8_t* particles[2] = {b.particle(g, 10.0f), b.particle(g, 10.0f)};
    // The colour word (blue, green, red, alpha bytes 0x00, 0x40, 0xFF, 0x80) into the floats.
    S_EFFECT_VALUE colour;
    colour.id = 15;
    colour.format = kEffectValuePointerFormat;
    // The colour word itself is stored as the pointer value, as the colour parameter expects, and
    // does not address anything.
    colour.value.pointer = reinterpret_cast<const void*>(std::uintptr_t{0x80FF4000u});
    opsOf(g).handleMessage(g, 6u | 0x93u << 8, &colour, 0);  // the template class: nothing
    for (std::uint8_t* p : particles) EXPECT_EQ(ntFloat(p, kNtColour3), 0.0f);
    opsOf(g).handleMessage(g, 6u | 0x95u << 8, &colour, 0);
    // Red 0xFF gives 1, green 0x40 gives 1029 / 4096, blue 0x00 gives 0 and alpha 0x80 gives (128
    // x 4096 + 254) / 255 = 2057, over 4096.
    const float want[4] = {1.0f, 1029.0f / 4096, 0.0f, 2057.0f / 4096};
    for (std::uint8_t* p : particles)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(ntFloat(p, kNtColour3 + 4 * c), want[c]) << c;
    // Any other id writes its field as a float (id 4: the lifetime).
    S_EFFECT_VALUE life;
    // The float path takes the id through the field lookup, so the value arrives at the lifetime's
    // offset in both particles.
    life.id = 4;
    life.format = kEffectValueFloatFormat;
    life.value.f = 2.5f;
    opsOf(g).handleMessage(g, 6u | 0x95u << 8, &life, 0);
    for (std::uint8_t* p : particles) EXPECT_EQ(ntFloat(p, z64test::kNested3LifetimeAt), 2.5f);

    // Parameter blocks: kind 8 moves the draw header's words 16 and 20; kind 3 has none.
    for (const std::uint32_t kind : {3u, 8u}) {
        SCOPED_TRACE(kind);
        NtBlock k({z64test::nestedGroupPlan(ntNested(kind))});
        CParticleGroup* group = k.group();
        std::uint8_t* header = group->renderDescription() + 32;
        std::uint8_t before[32];
        // Kept to show that a kind-3 header is untouched byte for byte, and that kind 8 leaves the
        // word at 24 alone.
        std::memcpy(before, header, sizeof before);
        std::uint8_t block[32] = {};
        ntPutWord(block, 0, 4);  // blend value: byte 14 = 20
        ntPutWord(block, 16, 0x11111111u);
        ntPutWord(block, 20, 0x22222222u);
        ntPutWord(block, 24, 0x33333333u);
        S_EFFECT_VALUE value;
        value.value.pointer = block;
        // The target is 0x93, which operation 6 would ignore. Operations 12 and 13 on kind 8 do
        // not look at the target.
        opsOf(group).handleMessage(group, 12u | 0x93u << 8, &value, 0);
        if (kind == 3) {
            EXPECT_EQ(std::memcmp(header, before, sizeof before), 0);
        } else {
            EXPECT_EQ(ntWord(header, 16), 0x11111111u);
            EXPECT_EQ(ntWord(header, 20), 0x22222222u);
            EXPECT_EQ(ntWord(header, 24), ntWord(before, 24));
            EXPECT_EQ(header[14], 20);
        }
        // Starts as zeros, so a word that reads back 0 was not moved: all of them for kind 3, and
        // the word at 24 for kind 8.
        std::uint8_t back[32] = {};
        value.value.pointer = back;
        opsOf(group).handleMessage(group, 13u | 0x93u << 8, &value, 0);
        EXPECT_EQ(ntWord(back, 16), kind == 8 ? 0x11111111u : 0u);
        EXPECT_EQ(ntWord(back, 24), 0u);
    }
}

// ---- Effect objects over nested children ---------------------------------------------------

TEST(NestedGroupObjects, ObjectsFindNestedGroupsCountAndCollectTechniquesThroughChildren) {
    // Kind 3 (render type 0 of its own) over a child of render type 2 (technique 4) and a nested
    // child whose child has render type 23 (technique 29).
    NestedGroupPlan inner = ntNested(3);
    // The render type sits two levels below the effect's own group, so technique 29 is found only
    // if the collection descends through the nested child.
    inner.children = {ntChild(false, 23)};
    NestedGroupPlan outer = ntNested(3);
    outer.children = {ntChild(false, 2), z64test::nestedGroupPlan(inner)};
    const Bytes block = z64test::particleSystemBlock({}, [&](z64test::ParticleBlockWriter& w) {
        return std::vector<std::size_t>{
            z64test::placeParticleGroup(w, z64test::nestedGroupPlan(outer)).record,
            z64test::placeParticleGroup(w, ntChild(false, 0)).record};
    });
    // The block is checked on its own first, so that a failed creation below points to the effect
    // data around it.
    ASSERT_TRUE(checkParticleSystemBlock(block.data(), block.size()));
    z64test::EffectDataPlan data;
    data.containers[0].effects[0].block = block;
    const Bytes file = z64test::effectData(data);
    CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
    z64test::FailingAllocator heap;
    CEffectObject* object = CEffectObject::createFromStream(&stream, &heap, nullptr);
    ASSERT_NE(object, nullptr);

    CParticleGroup* nested = object->findNestedManager(0, 0, 0);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->kind(), 3u);
    // Group 1 exists but is a plain sprite group, so the lookup answers null for its kind and not
    // for its index.
    EXPECT_EQ(object->findNestedManager(0, 0, 1), nullptr);  // a sprite group

    EffectTechniqueSet set;
    object->collectTechniques(set);
    EXPECT_EQ(set.count(), 3u);
    for (std::size_t t : {0u, 4u, 29u}) EXPECT_TRUE(set.test(t)) << t;  // 0: the sprite group

    CParticleGroup* middle = nestedChild(nested, 1);
    ASSERT_NE(allocateParticle(nestedChild(nested, 0)), nullptr);
    ASSERT_NE(allocateParticle(nestedChild(middle, 0)), nullptr);
    ASSERT_NE(allocateParticle(nestedChild(middle, 0)), nullptr);
    ASSERT_NE(allocateParticle(middle), nullptr);
    // One particle in the first child, two in the innermost and one in the middle group: 1 + 2 + 1
    // = 4. The outer group and the sprite group hold none.
    EXPECT_EQ(object->countLiveParticles(), 4);
    auto* effect = static_cast<CParticleEffect*>(object->getContainer(0)->getEffect(0));
    std::int32_t live = 0, capacity = 0;
    effect->countParticles(&live, &capacity);
    EXPECT_EQ(live, 4);
    // In order: the outer group 8, its sprite child 16, the middle group 8, the innermost sprites
    // 16 and the plain sprite group 16, together 64.
    EXPECT_EQ(capacity, 8 + 16 + 8 + 16 + 16);
    EXPECT_EQ(object->release(), 0);
    EXPECT_EQ(heap.live(), 0);
}

// ---- The record check ----------------------------------------------------------------------

// A kind-3 group with an emitter, a spawner, a force and two children, the second nested with
// a child of its own.
NestedGroupPlan ntCheckedPlan() {
    // A valid record with something in each of the four lists. Each fault below spoils one thing
    // in a fresh copy of it.
    NestedGroupPlan inner = ntNested(3);
    NestedGroupPlan outer = ntNested(3);
    outer.children.push_back(z64test::nestedGroupPlan(inner));
    outer.forces = {z64test::particleForceRecord(z64test::particleForceGroup({}))};
    return outer;
}

// 'levels' nested groups, one inside the other, the innermost over a sprite child.
ParticleGroupPlan ntChain(std::uint32_t levels) {
    // Built from the inside out. The outermost group belongs to the block's table at depth 0, so
    // the sprite ends up at depth 'levels': 4 is the deepest accepted, and 5 puts the sprite one
    // level too low.
    ParticleGroupPlan inner = ntChild();
    for (std::uint32_t i = 0; i < levels; ++i) {
        NestedGroupPlan n = ntNested(3);
        n.children = {inner};
        inner = z64test::nestedGroupPlan(n);
    }
    return inner;
}

// Builds the raw bytes without preparing or running the groups. Placing a plan also fills its
// 'placed' lists, so their offsets are valid once this returns.
Bytes ntBlockOf(const std::vector<ParticleGroupPlan>& groups) {
    return z64test::particleSystemBlock({}, [&](z64test::ParticleBlockWriter& w) {
        std::vector<std::size_t> at;
        for (const ParticleGroupPlan& g : groups)
            at.push_back(z64test::placeParticleGroup(w, g).record);
        return at;
    });
}

// The entry at index i of the table whose self-relative field is at 'field' of the record.
std::size_t ntEntryAt(const Bytes& b, std::size_t record, std::size_t field, std::size_t i) {
    // Adds the field's own position to its value, as the reader of the block does, then steps 4
    // bytes per entry.
    return record + field + static_cast<std::int32_t>(ntWord(b.data(), record + field)) + 4 * i;
}
// Stores the distance from the entry itself, which is negative when the target lies earlier in the
// block.
void ntLinkEntry(Bytes& b, std::size_t entry, std::size_t target) {
    ntPutWord(b.data(), entry,
              static_cast<std::uint32_t>(static_cast<std::int64_t>(target) -
                                         static_cast<std::int64_t>(entry)));
}

TEST(NestedGroupCheck, TheCheckRefusesCyclesTablesOutsideTheBlockAndNestingTooDeep) {
    auto check = [](const Bytes& b) { return checkParticleSystemBlock(b.data(), b.size()); };
    EXPECT_TRUE(check(ntBlockOf({z64test::nestedGroupPlan(ntCheckedPlan())})));
    EXPECT_TRUE(check(ntBlockOf({ntChain(kNestedGroupMaxDepth)})));
    EXPECT_FALSE(check(ntBlockOf({ntChain(kNestedGroupMaxDepth + 1)})));

    struct Fault {
        const char* name;
        void (*write)(NestedGroupPlan& plan);
    };
    // Indices 0 to 3 of tableLinks and counts stand for emitters, spawners, children and forces.
    // The count 0x10000000 asks for a table of 4 x 0x10000000 bytes, worked out in 64 bits and far
    // larger than the block. A particle size of 382 leaves a remainder of 2 when divided by 4.
    const Fault faults[] = {
        {"a child entry leading to the group",
         [](NestedGroupPlan& p) { p.childEntriesToSelf = {0}; }},
        {"the child table outside", [](NestedGroupPlan& p) { p.tableLinks[2] = 0x40000000; }},
        {"the child table before the block", [](NestedGroupPlan& p) { p.tableLinks[2] = -0x1000; }},
        {"a child entry outside",
         [](NestedGroupPlan& p) {
             p.childEntries = {{0, 0x7FFF0000}};
         }},
        {"more children than the block holds",
         [](NestedGroupPlan& p) { p.counts[2] = 0x10000000; }},
        {"the spawner table outside", [](NestedGroupPlan& p) { p.tableLinks[1] = 0x40000000; }},
        {"the emitter table outside", [](NestedGroupPlan& p) { p.tableLinks[0] = 0x40000000; }},
        {"the force table outside", [](NestedGroupPlan& p) { p.tableLinks[3] = 0x40000000; }},
        {"fewer rate slots than emitters",
         [](NestedGroupPlan& p) {
             // Both read slot 0, which the record holds; the second's slot it does not.
             p.emitters.push_back(p.emitters[0]);
             // Shortens the particle to 332 + 12 = 344 bytes, while two emitters need 332 + 24 =
             // 356.
             p.group.templateWords.emplace_back(0, NESTED3_SLOTS + NESTED_SLOT_BYTES);
             // Velocity, mass and colour start at 344 or later, outside the shortened particle.
             // The field list is cut down so that the slot count remains the fault under test.
             p.group.fields = {{PARTICLE_FIELD_AGE, z64test::kNested3AgeAt}};
         }},
        {"a spawner aiming past the children", [](NestedGroupPlan& p) { p.spawners[0].child = 9; }},
        {"particles off the word boundary", [](NestedGroupPlan& p) { p.group.particleSize = 382; }},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        NestedGroupPlan plan = ntCheckedPlan();
        f.write(plan);
        EXPECT_FALSE(check(ntBlockOf({z64test::nestedGroupPlan(plan)})));
    }

    // Faults of the placed block: a cycle through the nested child, a child listed twice, a
    // child that is also a group of the block, an emitter listed twice.
    z64test::PlacedNestedLists outer;
    z64test::PlacedNestedLists inner;
    NestedGroupPlan innerPlan = ntNested(3);
    innerPlan.placed = &inner;
    NestedGroupPlan plan = ntNested(3);
    plan.children.push_back(z64test::nestedGroupPlan(innerPlan));
    plan.emitters.push_back(plan.emitters[0]);
    plan.placed = &outer;
    const Bytes good = ntBlockOf({z64test::nestedGroupPlan(plan)});
    // The four faults below patch or rebuild this layout, so it must pass unharmed first;
    // otherwise their refusals would prove nothing.
    ASSERT_TRUE(check(good));
    {
        Bytes b = good;
        // The inner group's child entry now leads back to the outer record. The walk has that
        // record in its list already and refuses it there, so the recursion ends.
        ntLinkEntry(b, ntEntryAt(b, inner.record, CParticleGroup::NESTED_CHILD_TABLE, 0),
                    outer.record);
        EXPECT_FALSE(check(b)) << "cycle";
    }
    {
        Bytes b = good;
        // Entry 1 now leads to the sprite that entry 0 has already reached, and a second visit to
        // a group is refused.
        ntLinkEntry(b, ntEntryAt(b, outer.record, CParticleGroup::NESTED_CHILD_TABLE, 1),
                    outer.children[0]);
        EXPECT_FALSE(check(b)) << "a child twice";
    }
    {
        Bytes b = good;
        // The walk's list holds group records only, so a doubled emitter has to be caught by
        // another part of the check.
        ntLinkEntry(b, ntEntryAt(b, outer.record, CParticleGroup::NESTED_EMITTER_TABLE, 1),
                    outer.emitters[0].record);
        EXPECT_FALSE(check(b)) << "an emitter twice";
    }
    {
        const Bytes b = z64test::particleSystemBlock({}, [&](z64test::ParticleBlockWriter& w) {
            const std::size_t at =
                z64test::placeParticleGroup(w, z64test::nestedGroupPlan(plan)).record;
            // The first group is placed before this line reads outer.children, because placing is
            // what fills it. The walk's list is dropped when an outermost check ends, so this
            // overlap between two table entries is not the walk's to find.
            return std::vector<std::size_t>{at, outer.children[0]};
        });
        EXPECT_FALSE(check(b)) << "a child that is a group of the block";
    }
}

// A kind-8 parent writes pointers into bytes 560 to 575 of each child, so a child is accepted only
// if its kind leaves them free and its data holds zeros there.
TEST(NestedGroupCheck, Kind8TakesOnlyChildrenThatLeaveItsLinksFree) {
    auto check = [](const Bytes& b) { return checkParticleSystemBlock(b.data(), b.size()); };
    NestedGroupPlan plan = ntNested(8);
    plan.children = {ntChild(false)};
    EXPECT_FALSE(check(ntBlockOf({z64test::nestedGroupPlan(plan)}))) << "kind 0";
    // The extra length does not help, because the room is judged by the kind's record size and not
    // by the bytes actually placed.
    plan.children = {ntChild(true)};  // kind 0 over 584 bytes: still kind 0
    EXPECT_FALSE(check(ntBlockOf({z64test::nestedGroupPlan(plan)}))) << "kind 0, long";
    plan.children = {z64test::nestedGroupPlan(ntNested(3))};
    EXPECT_FALSE(check(ntBlockOf({z64test::nestedGroupPlan(plan)}))) << "kind 3";
    // Spawners and generators go along with the children, since a spawner left behind would aim at
    // a child that is no longer there.
    plan.children = {};
    plan.spawners = {};
    plan.emitters[0].generators = {};
    EXPECT_TRUE(check(ntBlockOf({z64test::nestedGroupPlan(plan)}))) << "no children";
    // A chain (kind 9) is meant to hang there, its links zero in the data.
    z64test::ChainGroupPlan chain;
    chain.group.particleSize = z64test::kChainLeastParticleBytes;
    chain.group.fields = {{PARTICLE_FIELD_AGE, 80}, {PARTICLE_FIELD_LIFETIME, 84}};
    plan.children = {z64test::chainGroupPlan(chain)};
    EXPECT_TRUE(check(ntBlockOf({z64test::nestedGroupPlan(plan)}))) << "kind 9";
    // A link word that is not zero in the data would look like a parent pointer before any restart
    // had written one.
    chain.parentGroupWord = 1;
    plan.children = {z64test::chainGroupPlan(chain)};
    EXPECT_FALSE(check(ntBlockOf({z64test::nestedGroupPlan(plan)}))) << "kind 9, link written";
    // Cleared again so that the second link word is the only fault in the last case.
    chain.parentGroupWord.reset();
    chain.parentParticleWord = 1;
    plan.children = {z64test::chainGroupPlan(chain)};
    EXPECT_FALSE(check(ntBlockOf({z64test::nestedGroupPlan(plan)}))) << "kind 9, particle written";
}

// ---- The sample --------------------------------------------------------------------------

TEST(NestedGroupSample, TheFireworksBlockPlaysAndDraws) {
    // Fixes the random sequence, so the counts below do not depend on which tests ran before.
    z64test::resetEffectRandom();
    const Bytes block = z64test::sampleFireworksBlock();
    ASSERT_TRUE(checkParticleSystemBlock(block.data(), block.size()));
    Bytes record;
    // The effect record: the kind word, an identity matrix, three floats, one more word and then
    // the block.
    z64test::appendWord(record, kEffectKindParticle);
    for (int i = 0; i < 16; ++i) z64test::appendFloat(record, i % 5 == 0 ? 1.0f : 0.0f);
    for (float f : {0.0f, 0.0f, 10.0f}) z64test::appendFloat(record, f);
    z64test::appendWord(record, 3);
    record.insert(record.end(), block.begin(), block.end());
    z64test::FailingAllocator allocator;
    {
        // Reading starts after the 4-byte kind word, so the size passed is shorter by the same 4.
        const std::uint8_t* cursor = record.data() + 4;
        CParticleEffect* effect = CParticleEffect::createFromMemory(&cursor, record.size() - 4,
                                                                    &allocator, nullptr, nullptr);
        ASSERT_NE(effect, nullptr);
        // 60 steps of 1/60 make one second of play, the span on which the expected counts rest.
        for (int step = 0; step < 60; ++step) effect->advance(1.0f / 60.0f);
        CParticleGroup* rockets = effect->group(0);
        CParticleGroup* sparks = nestedChild(rockets, 0);
        ASSERT_NE(sparks, nullptr);
        // Two rockets a second (the first at 0.5 s, the second just launched), 40 sparks a
        // second from each.
        EXPECT_EQ(ntLive(rockets), 2);
        // The first rocket has been flying for about 0.5 s at 40 sparks a second, which gives 20.
        // The margin of 1 allows for rounding at the step boundaries and for the rocket just
        // launched.
        EXPECT_NEAR(ntLive(sparks), 20, 1);
        for (std::uint8_t* p : liveParticlesOf(sparks)) {
            const auto* source = static_cast<const std::uint8_t*>(ntPointer(p, 144));
            EXPECT_NE(particleNode(sparks, p), nullptr);
            // The link points at the source record, so stepping back 96 bytes gives the rocket
            // that ntState expects.
            EXPECT_EQ(ntState(rockets, source - NESTED3_SOURCE), kNestedSourceLive);
        }
        // The comet (one at a time) and its tail, led by it.
        CParticleGroup* comet = effect->group(1);
        CParticleGroup* tail = nestedChild(comet, 0);
        ASSERT_NE(tail, nullptr);
        EXPECT_EQ(ntLive(comet), 1);
        EXPECT_GT(ntLive(tail), 5);
        // After an update the tail still knows its parent group, but the particle link is null
        // because no emitter is running.
        EXPECT_EQ(tail->pointer<void>(CParticleGroup::CHILD_PARENT_GROUP), comet);
        EXPECT_EQ(tail->pointer<void>(CParticleGroup::CHILD_PARENT_PARTICLE), nullptr);
        EXPECT_TRUE(effect->isActive());
        std::int32_t live = 0, capacity = 0;
        effect->countParticles(&live, &capacity);
        // The total must match the sum over both parents and both children, so no level is left
        // out or counted twice.
        EXPECT_EQ(live, ntLive(rockets) + ntLive(sparks) + ntLive(comet) + ntLive(tail));

        // The rockets and the comet draw only through their children: every spark, and the
        // tail's segments.
        CEffectCamera camera;
        // Scales x, y and z by 0.05 with w at 1, so points up to 20 units from the origin land
        // within -1 to 1.
        const float view[16] = {0.05f, 0, 0, 0, 0, 0.05f, 0, 0, 0, 0, 0.05f, 0, 0, 0, 0, 1};
        std::memcpy(camera.effectViewProjection, view, sizeof view);
        z64test::RecordingEffectEngine engine;
        effect->draw(&engine, &camera);
        std::int32_t sparkDraws = 0, tailDraws = 0;
        for (const auto& d : engine.draws) {
            // A sprite's draw record begins 32 bytes into its particle, so an address match ties
            // each draw to one live particle; the comparison adds 1 or 0.
            for (std::uint8_t* p : liveParticlesOf(sparks)) sparkDraws += d.record == p + 32;
            for (std::uint8_t* p : liveParticlesOf(tail)) tailDraws += d.record == p + 32;
        }
        EXPECT_EQ(sparkDraws, ntLive(sparks));
        EXPECT_GT(tailDraws, 0);
        // With the sparks and tail segments accounting for all draws, no draw is left over that
        // the rockets or the comet could have issued.
        EXPECT_EQ(static_cast<std::int32_t>(engine.draws.size()), sparkDraws + tailDraws);
        // Released inside the scope, after the camera and engine have been used and before the
        // allocator's live count is compared with 0.
        effect->release();
    }
    EXPECT_EQ(allocator.live(), 0);
}

}  // namespace particle_nested_test
}  // namespace mgfx
