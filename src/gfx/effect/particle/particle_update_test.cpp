// Tests of the particle update step: ageing and death of age, the frame animation of the sprite
// and quad kinds, the collision synchronisation and the block release after a group update.
#include "gfx/effect/particle/particle_update.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_group_kinds.h"
#include "gfx/effect/particle/particle_pool.h"
#include "system/mgfx/system_test_support.h"
#include "testing/failing_allocator.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_group_records.h"

namespace mgfx {
namespace {

// Runs the particle step functions and the group update directly on small hand-built groups, then
// checks the record bytes, the block lists and the pool's free byte count. The fixture writes a
// group record into its own buffer and points it at a pool, and the tests hang blocks on it,
// either standalone or borrowed from that pool. A group has to exist before its blocks, because
// the block helpers read the particle size and the render description from it. Table rows rebuild
// the group, which frees the previous row's block chain. The teardown expects both allocators to
// end with nothing live.
constexpr std::size_t kUpdatePoolBytes = std::size_t{1} << 16;
// No expected rectangle coordinate has this value, so finding it after a step proves that the step
// left the float alone.
constexpr float kUpdateSentinel = -7.0f;

// The tests address records by byte offset, so floats go through memcpy rather than through a cast
// pointer.
float updateTestFloat(const std::uint8_t* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void updateTestPutFloat(std::uint8_t* at, float v) { std::memcpy(at, &v, sizeof v); }

struct UpdateKind {
    const char* name;
    std::uint32_t kind;
    void (*step)(CParticleGroup*, std::uint8_t*, float);
    // Four words of 4 bytes, so the age is at stateAt + 12: byte 108 for sprites and 156 for
    // quads, the last word of the record in both layouts.
    std::uint32_t stateAt;  // frame state: start frame, frame, life, age
    // Four floats: the two low corner coordinates, then the two high ones.
    std::uint32_t rectAt;
    std::uint32_t size;
};

// Kinds 0 and 1 share one step function and one layout; both are listed so that a change that
// tells them apart shows up here.
const UpdateKind kUpdateKinds[] = {
    {"sprites (kind 0)", 0, updateSpriteParticle, 96, 64, 112},
    {"sprites (kind 1)", 1, updateSpriteParticle, 96, 64, 112},
    {"quads (kind 2)", 2, updateQuadParticle, 144, 64, 160},
};

// Each frame is a quarter wide, so the first coordinate alone names the frame: 0.5 means frame 2.
const std::vector<z64test::FrameRect> kUpdateFrames = {
    {0.0f, 0.0f, 0.25f, 0.5f},
    {0.25f, 0.0f, 0.5f, 0.5f},
    {0.5f, 0.0f, 0.75f, 0.5f},
    {0.75f, 0.0f, 1.0f, 0.5f},
};

class ParticleUpdateTest : public SystemFixture {
protected:
    // The base fixture is set up first and torn down last, so it surrounds the whole life of the
    // pool.
    void SetUp() override {
        SystemFixture::SetUp();
        pool = createParticlePool(&poolMemory, kUpdatePoolBytes);
        ASSERT_NE(pool, nullptr);
    }
    // The order matters: borrowed blocks lie in the pool's memory, so the chain is freed before
    // the pool is destroyed, and only then can both live counts be zero.
    void TearDown() override {
        dropGroup();
        destroyParticlePool(pool);
        EXPECT_EQ(poolMemory.live(), 0);
        EXPECT_EQ(effectMemory.live(), 0);
        SystemFixture::TearDown();
    }

    // Frees what is reachable from the first block and nothing else, so a block that a test never
    // links into the chain would stay allocated. The group record itself is not freed, since it
    // lies in the writer's bytes.
    void dropGroup() {
        if (group != nullptr) freeBlockChain(group->firstBlock());
        group = nullptr;
    }
    // The returned group points into the writer's buffer and is valid until the next call, which
    // replaces that buffer. The old chain is dropped first because its head is read from the old
    // record.
    CParticleGroup* makeGroup(const z64test::ParticleGroupPlan& plan) {
        dropGroup();
        writer = z64test::ParticleBlockWriter{};
        const z64test::PlacedParticleGroup placed = z64test::placeParticleGroup(writer, plan);
        group = CParticleGroup::at(writer.bytes().data() + placed.record);
        group->setPointer(CParticleGroup::HEAP, pool);
        return group;
    }
    // A group of one kind whose age and lifetime are its frame state's.
    CParticleGroup* makeKindGroup(const UpdateKind& k, std::uint8_t drawFlags,
                                  std::vector<std::uint8_t> animation) {
        z64test::ParticleGroupPlan plan;
        plan.kind = k.kind;
        plan.particleSize = k.size;
        // The group's lifetime and age fields are aimed at the frame state's own words, 104 and
        // 108 for sprites, 152 and 156 for quads, so that ageing and animation work on the same
        // age.
        plan.fields = {{PARTICLE_FIELD_LIFETIME, static_cast<std::int32_t>(k.stateAt + 8)},
                       {PARTICLE_FIELD_AGE, static_cast<std::int32_t>(k.stateAt + 12)}};
        plan.drawFlags = drawFlags;
        plan.frameAnimation = std::move(animation);
        return makeGroup(plan);
    }
    // A standalone block of 'count' records (built like allocatePool's), or a pool block.
    S_PARTICLE_BLOCK* permanentBlock(std::uint32_t count) {
        // The memory comes from effectMemory, so such a block does not change the pool's free byte
        // count.
        return createStandaloneBlock(&effectMemory, group->renderDescription(), count);
    }
    // Takes raw bytes from the pool, then lays the records out in them. If the layout fails, the
    // block goes back to the pool, and the caller sees null just as when the pool is exhausted.
    S_PARTICLE_BLOCK* borrowedBlock(std::uint32_t count) {
        S_PARTICLE_BLOCK* block =
            allocateFromPool(pool, std::size_t{count} * group->particleSize());
        if (block != nullptr && !initRecords(block, group->renderDescription(), count)) {
            freeBlock(block);
            return nullptr;
        }
        return block;
    }
    // One live particle in the group's only block, which is also its current block.
    std::uint8_t* oneParticle() {
        // Two records with one taken: the other stays on the free list, so a death has to put its
        // record in front of an existing entry.
        S_PARTICLE_BLOCK* block = permanentBlock(2);
        group->setFirstBlock(block);
        group->setCurrentBlock(block);
        std::uint8_t* p = takeRecord(block, nullptr);
        // The fill starts at byte 24 to keep the head of the record as takeRecord left it;
        // everything after it becomes the sentinel.
        for (std::uint32_t at = 24; at + 4 <= group->particleSize(); at += 4)
            updateTestPutFloat(p + at, kUpdateSentinel);
        return p;
    }
    // The start frame is stored as an integer while the current frame is a float, hence the plain
    // copy for the first word.
    static void putState(std::uint8_t* p, const UpdateKind& k, std::uint32_t start, float frame,
                         float life, float age) {
        std::memcpy(p + k.stateAt, &start, 4);
        updateTestPutFloat(p + k.stateAt + 4, frame);
        updateTestPutFloat(p + k.stateAt + 8, life);
        updateTestPutFloat(p + k.stateAt + 12, age);
    }
    static void expectRect(const std::uint8_t* p, const UpdateKind& k, const float (&rect)[4]) {
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(updateTestFloat(p + k.rectAt + 4 * i), rect[i]) << "rect word " << i;
    }

    // Two allocators, so that a leak can be told apart: pool memory here, standalone blocks in the
    // other.
    z64test::FailingAllocator poolMemory;
    z64test::FailingAllocator effectMemory;
    S_PARTICLE_BLOCK* pool = nullptr;
    z64test::ParticleBlockWriter writer;
    CParticleGroup* group = nullptr;
};

// Death needs both the draw flag and an age that reaches the lifetime after the time step is
// added. The first two rows sit close on either side of the limit, with a zero step so that only
// the tolerance decides.
TEST_F(ParticleUpdateTest, ParticleDiesOfAgeOnlyWithDrawFlagBit0) {
    struct Case {
        std::uint8_t drawFlags;
        float age, dt, life;
        bool dies;
        // Read only for particles that survive; the rows that die leave it at 0.
        float ageAfter;
    };
    constexpr std::uint8_t kDie = CParticleGroup::DRAW_DIE_OF_AGE;
    const Case cases[] = {
        {kDie, 0.99999f, 0.0f, 1.0f, true, 0.0f},     // 0.99999 x 1.0000119 >= 1
        {kDie, 0.9999f, 0.0f, 1.0f, false, 0.9999f},  // 0.99991... < 1
        {kDie, 0.5f, 0.5f, 1.0f, true, 0.0f},
        {kDie, 0.25f, 0.5f, 1.0f, false, 0.75f},
        {0, 5.0f, 0.5f, 1.0f, false, 5.5f},  // ages, never dies of age
        {CParticleGroup::DRAW_DIE_TRANSPARENT, 2.0f, 0.0f, 1.0f, false, 2.0f},
    };
    // Frame 1 of a fixed animation: a living particle gets rectangle 1.
    const float rect1[4] = {0.25f, 0.0f, 0.5f, 0.5f};
    for (const UpdateKind& k : kUpdateKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << k.name << " flags " << int{c.drawFlags} << " age "
                                              << c.age << " dt " << c.dt);
            makeKindGroup(k, c.drawFlags, z64test::frameAnimationRecord(0, 0.0f, kUpdateFrames));
            std::uint8_t* p = oneParticle();
            putState(p, k, 1, 1.0f, c.life, c.age);
            // Taken before the step, because a dying particle is judged by the counts and lists of
            // its block.
            S_PARTICLE_BLOCK* block = group->firstBlock();
            k.step(group, p, c.dt);
            if (c.dies) {
                EXPECT_EQ(block->live, 0);
                EXPECT_EQ(block->freeList, p);
                // The rectangle still holds the sentinel, so the death test ends the step before
                // the animation writes anything.
                EXPECT_EQ(updateTestFloat(p + k.rectAt), kUpdateSentinel);  // not animated
            } else {
                EXPECT_EQ(block->live, 1);
                EXPECT_EQ(block->usedList, p);
                EXPECT_EQ(updateTestFloat(p + k.stateAt + 12), c.ageAfter);
                expectRect(p, k, rect1);
            }
        }
    }
}

// Checks all four state words as well as the rectangle: the start frame and the lifetime must stay
// as they were, the age must grow by the step, and only the current frame follows the animation.
TEST_F(ParticleUpdateTest, FrameAnimationAdvancesTheStateAndWritesTheRectangle) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> animation;  // empty: none
        std::uint32_t startFrame;
        float life, age, dt;
        float frameAfter;
        float rect[4];
    };
    const Case cases[] = {
        // 2 frames a second: 1.25 s -> frame 2.5, rectangle 2.
        {"loop time",
         z64test::frameAnimationRecord(1, 2.0f, kUpdateFrames),
         0,
         10.0f,
         0.5f,
         0.75f,
         2.5f,
         {0.5f, 0.0f, 0.75f, 0.5f}},
        // From frame 3, 0.5 s at 2 a second: (1 + 3) mod 4 = 0.
        {"loop time wraps",
         z64test::frameAnimationRecord(1, 2.0f, kUpdateFrames),
         3,
         10.0f,
         0.25f,
         0.25f,
         0.0f,
         {0.0f, 0.0f, 0.25f, 0.5f}},
        // 4 frames over a life of 2 s: at 1.5 s frame 3.
        {"loop life",
         z64test::frameAnimationRecord(2, 4.0f, kUpdateFrames),
         0,
         2.0f,
         1.0f,
         0.5f,
         3.0f,
         {0.75f, 0.0f, 1.0f, 0.5f}},
        // Rectangle 0 moved by speed x age / 1024, wrapped by its rounded-up size (1):
        // u by 512 x 1.25 / 1024 = 0.625, v by fmod(-256 x 1.25 / 1024, 1) = -0.3125.
        {"scroll at the age",
         z64test::scrollFrameAnimationRecord(512, -256, kUpdateFrames),
         0,
         10.0f,
         0.5f,
         0.75f,
         0.0f,
         {0.625f, -0.3125f, 0.875f, 0.1875f}},
        {"no animation",
         {},
         2,
         10.0f,
         0.5f,
         0.25f,
         2.0f,
         {kUpdateSentinel, kUpdateSentinel, kUpdateSentinel, kUpdateSentinel}},
    };
    for (const UpdateKind& k : kUpdateKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << k.name << ": " << c.name);
            // The death test is switched on, but age plus step stays below the lifetime in each
            // row (the closest is 1.5 of 2), so the animation is always reached.
            makeKindGroup(k, CParticleGroup::DRAW_DIE_OF_AGE, c.animation);
            std::uint8_t* p = oneParticle();
            // The current frame begins equal to the start frame, which is why the row without an
            // animation expects 2 afterwards.
            putState(p, k, c.startFrame, static_cast<float>(c.startFrame), c.life, c.age);
            k.step(group, p, c.dt);
            std::uint32_t start;
            std::memcpy(&start, p + k.stateAt, 4);
            EXPECT_EQ(start, c.startFrame);
            EXPECT_FLOAT_EQ(updateTestFloat(p + k.stateAt + 4), c.frameAfter);
            EXPECT_EQ(updateTestFloat(p + k.stateAt + 8), c.life);
            // An exact comparison works because the ages and steps are binary fractions, such as
            // 0.5 + 0.75.
            EXPECT_EQ(updateTestFloat(p + k.stateAt + 12), c.age + c.dt);
            expectRect(p, k, c.rect);
        }
    }
}

TEST_F(ParticleUpdateTest, SynchronisationWithoutACollisionObjectSkipsEveryParticle) {
    constexpr std::int32_t kHandleAt = 112;
    z64test::ParticleGroupPlan plan;
    plan.particleSize = 120;
    plan.fields = {{PARTICLE_FIELD_HANDLE, kHandleAt}};
    makeGroup(plan);
    S_PARTICLE_BLOCK* block = permanentBlock(3);
    group->setFirstBlock(block);
    // The handle slot gets a non-null address, so a null handle cannot be the reason why a record
    // is left alone.
    const void* handle = &plan;
    const std::uint8_t flagSets[] = {PARTICLE_ALIVE, PARTICLE_ALIVE | PARTICLE_DROP_COLLISION,
                                     PARTICLE_ALIVE | PARTICLE_SKIP_SOURCE};
    for (const std::uint8_t flags : flagSets) {
        std::uint8_t* p = takeRecord(block, nullptr);
        p[kParticleFlagByte] = flags;
        std::memcpy(p + kHandleAt, &handle, sizeof handle);
        // The copy spans all 120 bytes, flag byte included, so even a cleared flag bit would fail
        // the comparison.
        const std::vector<std::uint8_t> before(p, p + plan.particleSize);
        syncParticleCollision(group, p);
        EXPECT_EQ(std::vector<std::uint8_t>(p, p + plan.particleSize), before)
            << "flags " << int{flags};
    }
}

// Free slots are counted over every block, the empty block's own included.
TEST_F(ParticleUpdateTest, EmptyBorrowedBlockIsReleasedWhenTheOthersHaveRoomToSpare) {
    struct Case {
        std::uint16_t freeElsewhere;  // of 40 in a permanent block
        bool emptyFirst;
        bool released;  // 64 < 2 x freeElsewhere
    };
    // The rows with 32 and 33 free slots straddle the limit: 64 < 64 fails and 64 < 66 holds, so
    // the comparison is strict.
    const Case cases[] = {{20, false, false}, {40, false, true}, {32, false, false},
                          {33, false, true},  {40, true, true},  {20, true, false},
                          {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.freeElsewhere << (c.emptyFirst ? " first" : ""));
        z64test::ParticleGroupPlan plan;
        plan.particleSize = 24;
        makeGroup(plan);
        S_PARTICLE_BLOCK* other = permanentBlock(40);
        S_PARTICLE_BLOCK* empty = borrowedBlock(64);
        ASSERT_NE(other, nullptr);
        ASSERT_NE(empty, nullptr);
        // Fills the other block until the wanted number is free: for 33 free slots, 7 of the 40
        // are taken.
        for (int k = 0; k < 40 - c.freeElsewhere; ++k) takeRecord(other, nullptr);
        // Both positions are tried because unlinking differs: removing the head has to move the
        // group's first block, removing the tail has to clear the neighbour's next link.
        S_PARTICLE_BLOCK* first = c.emptyFirst ? empty : other;
        S_PARTICLE_BLOCK* second = c.emptyFirst ? other : empty;
        first->next = second;
        second->prev = first;
        group->setFirstBlock(first);
        // The empty block is also the current one, so a release has to move that pointer away from
        // memory that is going back to the pool.
        group->setCurrentBlock(empty);

        updateChildManager(group, 0.1f, true);
        if (c.released) {
            EXPECT_EQ(group->firstBlock(), other);
            EXPECT_EQ(other->prev, nullptr);
            EXPECT_EQ(other->next, nullptr);
            EXPECT_NE(group->currentBlock(), empty);
            EXPECT_EQ(pool->freeBytes, kUpdatePoolBytes);
        } else {
            EXPECT_EQ(group->firstBlock(), first);
            EXPECT_EQ(first->next, second);
            EXPECT_EQ(second->prev, first);
            EXPECT_TRUE(particleBlockInUse(empty));
        }
    }
}

// With a single block there is no other room to weigh, so being empty is enough for a borrowed
// block, while a permanent one stays even when empty.
TEST_F(ParticleUpdateTest, OnlyBlockIsReleasedOnceEmptyUnlessPermanent) {
    struct Case {
        bool borrowed;
        int live;
        bool released;
    };
    const Case cases[] = {{true, 0, true}, {true, 1, false}, {false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.borrowed ? "borrowed" : "permanent") << c.live);
        z64test::ParticleGroupPlan plan;
        plan.particleSize = 24;
        makeGroup(plan);
        S_PARTICLE_BLOCK* block = c.borrowed ? borrowedBlock(64) : permanentBlock(64);
        ASSERT_NE(block, nullptr);
        for (int k = 0; k < c.live; ++k) takeRecord(block, nullptr);
        group->setFirstBlock(block);
        updateChildManager(group, 0.1f, true);
        EXPECT_EQ(group->firstBlock(), c.released ? nullptr : block);
        // Only a borrowed block that is kept costs the pool anything. Its 64 records of 24 bytes
        // are 1536 bytes, and the pool's count drops by 2048 for them.
        EXPECT_EQ(pool->freeBytes,
                  c.released || !c.borrowed ? kUpdatePoolBytes : kUpdatePoolBytes - 2048);
    }
}

TEST_F(ParticleUpdateTest, AtMostOneBlockIsReleasedPerCall) {
    z64test::ParticleGroupPlan plan;
    plan.particleSize = 24;
    makeGroup(plan);
    S_PARTICLE_BLOCK* keep = permanentBlock(40);
    S_PARTICLE_BLOCK* e1 = borrowedBlock(64);
    S_PARTICLE_BLOCK* e2 = borrowedBlock(64);
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(e1, nullptr);
    ASSERT_NE(e2, nullptr);
    // The chain is linked by hand as keep, e1, e2, with all 40 + 64 + 64 slots free.
    keep->next = e1;
    e1->prev = keep;
    e1->next = e2;
    e2->prev = e1;
    group->setFirstBlock(keep);

    // Free 168: the last empty block goes (64 < 2 x 104).
    updateChildManager(group, 0.1f, true);
    // e1 is just as empty as e2 but survives this call, which shows that one release ends the
    // search.
    EXPECT_EQ(keep->next, e1);
    EXPECT_EQ(e1->next, nullptr);
    // The header of the released block still lies in the pool's own memory, so its in-use mark can
    // be read.
    EXPECT_FALSE(particleBlockInUse(e2));
    // Free 104: 64 < 2 x 40.
    updateChildManager(group, 0.1f, true);
    EXPECT_EQ(keep->next, nullptr);
    EXPECT_EQ(pool->freeBytes, kUpdatePoolBytes);
    // The permanent block stays.
    updateChildManager(group, 0.1f, true);
    EXPECT_EQ(group->firstBlock(), keep);
}

// The group update is the child update: updateAll only with flag bit 5, then the release.
TEST_F(ParticleUpdateTest, GroupUpdateRunsUpdateAllOnlyWithBit5ThenReleases) {
    struct Case {
        const char* name;
        // Both entry points go through the same expectations, so they cannot drift apart
        // unnoticed.
        void (*update)(CParticleGroup*, float, bool);
        std::uint32_t flags;
        bool updated;
    };
    const Case cases[] = {
        {"updateGroup, bit 5", updateGroup, PARTICLE_GROUP_UPDATES, true},
        {"updateGroup, no bit 5", updateGroup, 0, false},
        {"updateChildManager, bit 5", updateChildManager, PARTICLE_GROUP_UPDATES, true},
        {"updateChildManager, no bit 5", updateChildManager, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z64test::ParticleGroupPlan plan;
        plan.flags = c.flags;
        plan.particleSize = 112;
        plan.fields = {{PARTICLE_FIELD_AGE, 108}};
        makeGroup(plan);
        S_PARTICLE_BLOCK* block = borrowedBlock(4);
        ASSERT_NE(block, nullptr);
        group->setFirstBlock(block);
        std::uint8_t* alive = takeRecord(block, nullptr);
        std::uint8_t* dead = takeRecord(block, nullptr);
        updateTestPutFloat(alive + 108, 1.0f);
        dead[kParticleFlagByte] = PARTICLE_VISIBLE;  // alive bit clear: freed by updateAll
        c.update(group, 0.5f, true);
        // One live record is enough to hold the block, so the first call must not release it in
        // any row.
        ASSERT_EQ(group->firstBlock(), block);
        EXPECT_EQ(block->live, c.updated ? 1 : 2);
        EXPECT_EQ(updateTestFloat(alive + 108), c.updated ? 1.5f : 1.0f);
        // Once the last particle goes, the only borrowed block is released in the same call.
        alive[kParticleFlagByte] = PARTICLE_VISIBLE;
        if (!c.updated) dead[kParticleFlagByte] = PARTICLE_VISIBLE;
        c.update(group, 0.5f, true);
        // Without bit 5 both records have lost their alive bit, yet the block stays: the release
        // goes by the block's live count, which drops only when updateAll frees the records.
        EXPECT_EQ(group->firstBlock(), c.updated ? nullptr : block);
    }
}

}  // namespace
}  // namespace mgfx
