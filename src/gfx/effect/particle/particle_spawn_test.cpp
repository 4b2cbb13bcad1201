// Tests of particle allocation and spawning: size classes, first blocks, growth, refusals, the
// order of a spawn's steps and the seed index.
#include "gfx/effect/particle/particle_spawn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <set>
#include <vector>

#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/particle_pool.h"
#include "system/mgfx/system.h"
#include "system/mgfx/system_test_support.h"
#include "testing/failing_allocator.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_group_records.h"

namespace mgfx {
namespace {

// Drives particle allocation and spawning against a real 65536-byte block pool and allocators that
// count what is live and can be told to fail. A test describes a group with spawnPlan, builds it
// with makeGroup, and either gives it a standalone first block or lets the first allocation take
// one from the pool. It then checks the returned record, the block chain and the pool's free bytes
// together, so a refusal that still changed something shows up. Tests that loop over cases free
// the chain and clear the first block after each case, because TearDown frees whatever chain the
// group still has and then expects both allocators to be empty.
constexpr std::size_t kSpawnPoolBytes = std::size_t{1} << 16;
constexpr std::uint32_t kSpawnGrowFromPool = PARTICLE_GROUP_GROW_HEAP;
constexpr std::uint32_t kSpawnGrowFromAllocator = PARTICLE_GROUP_GROW_ALLOCATOR;
constexpr std::uint32_t kSpawnNoPool = PARTICLE_GROUP_NO_POOL;

std::uint32_t spawnTestWord(const std::uint8_t* at) {
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

float spawnTestFloat(const std::uint8_t* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void spawnTestPutFloat(std::uint8_t* at, float v) { std::memcpy(at, &v, sizeof v); }

// Bytes of the block's own part, header included: each split halves it, so a size of 65536 with
// splits 6 gives 1024.
std::size_t ownBytesOf(const S_PARTICLE_BLOCK* block) { return block->size >> block->splits; }

// Steps back from a block to the pool head in front of it. This holds for the pool's root or a
// standalone block, which has a head of its own. A block split off inside the pool has no head
// there, and spawnOwnerAllocator goes to the root first for that reason.
S_PARTICLE_POOL* spawnTestHead(S_PARTICLE_BLOCK* root) {
    return reinterpret_cast<S_PARTICLE_POOL*>(reinterpret_cast<std::uint8_t*>(root) -
                                              kParticlePoolHeadSize);
}

bool isStandalone(const S_PARTICLE_BLOCK* block) {
    return (block->flags & PARTICLE_BLOCK_STANDALONE) != 0;
}

// A kind 0 group asking for a x b records of size bytes. With the default of 128, 2 x 4 asks for
// 1024 bytes before the block header.
z64test::ParticleGroupPlan spawnPlan(std::uint32_t flags, std::uint32_t a, std::uint32_t b,
                                     std::uint32_t size = 128) {
    z64test::ParticleGroupPlan plan;
    plan.kind = 0;
    plan.flags = flags;
    plan.poolA = a;
    plan.poolB = b;
    plan.particleSize = size;
    return plan;
}

// A group record in a block of its own, the storage pool, and the effect's allocator.
class ParticleSpawnTest : public SystemFixture {
protected:
    void SetUp() override {
        SystemFixture::SetUp();
        pool = createParticlePool(&poolMemory, kSpawnPoolBytes);
        ASSERT_NE(pool, nullptr);
    }
    // Blocks go back before the pool is destroyed, since some of them lie in its memory. The live
    // counts are read last, when a block left out of the chain would still be counted.
    void TearDown() override {
        if (group != nullptr) freeBlockChain(group->firstBlock());
        for (S_PARTICLE_BLOCK* b : held) freeBlock(b);
        destroyParticlePool(pool);
        EXPECT_EQ(poolMemory.live(), 0);
        EXPECT_EQ(effectMemory.live(), 0);
        SystemFixture::TearDown();
    }

    // Replaces writer, so the record of an earlier group is gone after this call; a test that
    // builds several groups has to free the old chain first. With withPool false the storage pool
    // is not set, which leaves a group that cannot take pool blocks.
    CParticleGroup* makeGroup(const z64test::ParticleGroupPlan& plan, bool withPool = true) {
        writer = z64test::ParticleBlockWriter{};
        const z64test::PlacedParticleGroup placed = z64test::placeParticleGroup(writer, plan);
        group = CParticleGroup::at(writer.bytes().data() + placed.record);
        if (withPool) group->setPointer(CParticleGroup::HEAP, pool);
        return group;
    }
    // The first block allocatePool builds: a x b records from the effect's allocator.
    S_PARTICLE_BLOCK* givePermanentFirstBlock() {
        const std::uint32_t count =
            group->word(CParticleGroup::POOL_A) * group->word(CParticleGroup::POOL_B);
        // The block's head names effectMemory as its allocator, and growth by bit 7 later reads
        // that head to decide where the next standalone block comes from.
        S_PARTICLE_BLOCK* block =
            createStandaloneBlock(&effectMemory, group->renderDescription(), count);
        group->setFirstBlock(block);
        return block;
    }
    // Writes a float into every record of the block, free or not.
    void fillRecords(S_PARTICLE_BLOCK* block, std::uint32_t at, float value) {
        // Covers the whole capacity so the value is in place whichever record the free list hands
        // out next. Tests use it to plant an age or lifetime that the first update will read.
        for (std::uint32_t k = 0; k < block->capacity; ++k) {
            spawnTestPutFloat(
                particleBlockRecords(block) + std::size_t{k} * group->particleSize() + at, value);
        }
    }

    // Backs the pool itself, and also the standalone blocks added by bit 7 when the group's first
    // block lies in the pool.
    z64test::FailingAllocator poolMemory;
    // Backs the standalone blocks the tests make directly, and those grown behind them by bit 7.
    z64test::FailingAllocator effectMemory;
    // The pool's root block, not its head; spawnTestHead gives the head.
    S_PARTICLE_BLOCK* pool = nullptr;
    std::vector<S_PARTICLE_BLOCK*> held;
    z64test::ParticleBlockWriter writer;
    // Points into writer's bytes, so it is valid only as long as that writer is kept.
    CParticleGroup* group = nullptr;
};

TEST_F(ParticleSpawnTest, RequestTakesTheSmallestClassThatHoldsTheBlockHeader) {
    // Smallest 2^c, c >= 10, with 2^c >= bytes + the 48-byte header.
    struct Case {
        std::size_t bytes;
        std::size_t blockBytes;  // 0: refused
    };
    // The pairs sit on both sides of a class limit: 976 + 48 is exactly 1024, while 977 + 48 is
    // 1025 and needs 2048. 65488 + 48 takes the whole pool, and one byte more fits no block.
    const Case cases[] = {{0, 1024},    {976, 1024},    {977, 2048}, {2000, 2048},
                          {2001, 4096}, {65488, 65536}, {65489, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        S_PARTICLE_BLOCK* block = requestHeapBlock(pool, c.bytes);
        if (c.blockBytes == 0) {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(ownBytesOf(block), c.blockBytes);
        EXPECT_TRUE(particleBlockInUse(block));
        freeBlock(block);
        // The freed block must merge back into the pool; the 65488 case can be served only if the
        // pool is whole again.
        EXPECT_EQ(pool->freeBytes, kSpawnPoolBytes);
    }
    // A group without a storage pool ends up here with a null heap, which must be a plain refusal.
    EXPECT_EQ(requestHeapBlock(nullptr, 16), nullptr);
}

TEST_F(ParticleSpawnTest, PoolWithoutUseLockIsServedWhileItsLockIsHeldElsewhere) {
    S_PARTICLE_POOL* head = spawnTestHead(pool);
    ASSERT_NE(head->lock, nullptr);
    head->useLock = 0;
    head->lock->enter();
    // The request runs on another thread, because a lock that lets its owner enter again would not
    // hold up this one and the test would prove nothing.
    std::future<S_PARTICLE_BLOCK*> request =
        std::async(std::launch::async, [this] { return requestHeapBlock(pool, 100); });
    // Ready at once unless the request waits for the lock this thread holds.
    const bool served = request.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Leaves the lock before request.get(): if the request did wait for it, get() would otherwise
    // never return and the test would hang instead of failing.
    head->lock->leave();
    EXPECT_TRUE(served);
    S_PARTICLE_BLOCK* block = request.get();
    ASSERT_NE(block, nullptr);
    // 100 + 48 bytes is far below the smallest class, so the block is 1024 bytes.
    EXPECT_EQ(ownBytesOf(block), 1024u);
    freeBlock(block);
    head->useLock = 1;
}

TEST_F(ParticleSpawnTest, FirstAllocationTakesTheFirstBlockFromThePool) {
    // 2 x 4 records of 128 bytes: 1024 bytes + header -> a 2048-byte block.
    struct Case {
        std::uint32_t flags;
        std::uint16_t capacity;  // fixed: a x b; growable: as many as fit
    };
    // All three need 1024 + 48 = 1072 bytes and so get a 2048-byte block. The fixed group keeps to
    // its 8 records although more would fit; a growable one uses the space, 2000 / 128 = 15
    // records.
    const Case cases[] = {{kSpawnNoPool, 8},
                          {kSpawnNoPool | kSpawnGrowFromPool, (2048 - 48) / 128},
                          {kSpawnNoPool | kSpawnGrowFromAllocator, (2048 - 48) / 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        makeGroup(spawnPlan(c.flags, 2, 4));
        std::uint8_t* particle = allocateParticle(group);
        ASSERT_NE(particle, nullptr);
        S_PARTICLE_BLOCK* first = group->firstBlock();
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(isStandalone(first));
        EXPECT_EQ(ownBytesOf(first), 2048u);
        EXPECT_EQ(first->capacity, c.capacity);
        EXPECT_EQ(first->live, 1);
        EXPECT_EQ(first->next, nullptr);
        EXPECT_EQ(group->currentBlock(), first);
        EXPECT_EQ(particle, particleBlockRecords(first));
        EXPECT_EQ(particle[kParticleFlagByte],
                  PARTICLE_EMITTING | PARTICLE_VISIBLE | PARTICLE_ALIVE);
        EXPECT_EQ(spawnTestWord(particle), 128u);  // the template's record size
        // The pool is charged for the whole 2048-byte block, not for the 1072 bytes asked for.
        EXPECT_EQ(pool->freeBytes, kSpawnPoolBytes - 2048);
        freeBlockChain(first);
        // Without this TearDown would free the same chain a second time.
        group->setFirstBlock(nullptr);
        EXPECT_EQ(pool->freeBytes, kSpawnPoolBytes);
    }
}

TEST_F(ParticleSpawnTest, FullFixedPoolRefusesSilentlyAndKeepsItsChain) {
    for (const bool permanent : {false, true}) {
        SCOPED_TRACE(permanent);
        makeGroup(spawnPlan(permanent ? 0 : kSpawnNoPool, 2, 4));
        if (permanent) givePermanentFirstBlock();
        std::set<std::uint8_t*> taken;
        // The set drops duplicates, so a size of 8 shows that no record was handed out twice; null
        // would count as an entry and is ruled out separately.
        for (int k = 0; k < 8; ++k) taken.insert(allocateParticle(group));
        EXPECT_EQ(taken.size(), 8u);
        EXPECT_EQ(taken.count(nullptr), 0u);
        EXPECT_EQ(allocateParticle(group), nullptr);
        S_PARTICLE_BLOCK* first = group->firstBlock();
        EXPECT_EQ(first->live, 8);
        EXPECT_EQ(first->next, nullptr);
        // The permanent block comes from effectMemory and costs the pool nothing; the other one
        // holds a 2048-byte class.
        EXPECT_EQ(pool->freeBytes, permanent ? kSpawnPoolBytes : kSpawnPoolBytes - 2048);
        freeBlockChain(first);
        group->setFirstBlock(nullptr);
    }
}

TEST_F(ParticleSpawnTest, FullChainGrowsFromThePoolOrFromTheFirstBlocksAllocator) {
    // Bit 8 wins when both bits are set, because allocateParticle tests it first. With bit 7 alone
    // the new block comes from whichever allocator owns the first block's memory, so the last case
    // expects poolMemory although the added block is not part of the pool.
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool firstFromPool;
        bool addedFromPool;  // else a standalone block of a x b records
        z64test::FailingAllocator* addedMemory;
    };
    const Case cases[] = {
        {"bit 8", kSpawnGrowFromPool, false, true, nullptr},
        {"bits 7 and 8", kSpawnGrowFromPool | kSpawnGrowFromAllocator, false, true, nullptr},
        {"bit 7, first block from the effect", kSpawnGrowFromAllocator, false, false,
         &effectMemory},
        {"bit 7, first block from the pool", kSpawnNoPool | kSpawnGrowFromAllocator, true, false,
         &poolMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeGroup(spawnPlan(c.flags, 1, 4));  // 512 bytes: growable pool blocks hold 7
        if (!c.firstFromPool) givePermanentFirstBlock();
        ASSERT_NE(allocateParticle(group), nullptr);
        // Runs until the free list is empty rather than for a fixed count, since the first block
        // holds 4 records when permanent but 7 when it came from the pool.
        S_PARTICLE_BLOCK* first = group->firstBlock();
        while (first->freeList != nullptr) ASSERT_NE(allocateParticle(group), nullptr);
        // Taken once the first block is full, so the differences below come from the growing
        // allocation alone.
        const long effectLive = effectMemory.live();
        const long poolLive = poolMemory.live();
        const std::size_t poolFree = pool->freeBytes;

        std::uint8_t* particle = allocateParticle(group);
        ASSERT_NE(particle, nullptr);
        S_PARTICLE_BLOCK* added = first->next;
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->prev, first);
        EXPECT_EQ(added->next, nullptr);
        // Growth adds behind the first block and moves only the current block; seed slots are
        // counted from the first block, so it has to stay in place.
        EXPECT_EQ(group->firstBlock(), first);
        EXPECT_EQ(group->currentBlock(), added);
        EXPECT_EQ(particle, particleBlockRecords(added));
        EXPECT_EQ(added->live, 1);
        if (c.addedFromPool) {
            EXPECT_FALSE(isStandalone(added));
            // 512 + 48 bytes fall in the 1024 class, and 976 / 128 gives 7 records where a x b is
            // 4.
            EXPECT_EQ(added->capacity, (1024 - 48) / 128);
            EXPECT_EQ(pool->freeBytes, poolFree - 1024);
            EXPECT_EQ(effectMemory.live(), effectLive);
        } else {
            EXPECT_TRUE(isStandalone(added));
            // A standalone block gets a x b records even behind a pool block that holds 7.
            EXPECT_EQ(added->capacity, 4);
            EXPECT_EQ(pool->freeBytes, poolFree);
            // The sum shows that one allocation was made in total; the next check shows which
            // allocator made it.
            EXPECT_EQ(effectMemory.live() + poolMemory.live(), effectLive + poolLive + 1);
            EXPECT_EQ(spawnTestHead(added)->allocator, c.addedMemory);
        }
        freeBlockChain(first);
        group->setFirstBlock(nullptr);
    }
}

TEST_F(ParticleSpawnTest, GrowthThatCannotBeHadRefusesAndKeepsTheChain) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool withPool;
        bool fillPool;
        bool failAllocator;
    };
    const Case cases[] = {
        {"bit 8 without a pool", kSpawnGrowFromPool, false, false, false},
        {"bit 8 with a full pool", kSpawnGrowFromPool, true, true, false},
        {"bit 7 with a failing allocator", kSpawnGrowFromAllocator, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeGroup(spawnPlan(c.flags, 1, 4), c.withPool);
        S_PARTICLE_BLOCK* first = givePermanentFirstBlock();
        for (int k = 0; k < 4; ++k) ASSERT_NE(allocateParticle(group), nullptr);
        S_PARTICLE_BLOCK* whole = nullptr;
        if (c.fillPool) {
            // 65536 - 48 bytes plus the header is the whole pool, so the growth request that
            // follows finds no room.
            whole = requestHeapBlock(pool, kSpawnPoolBytes - kParticleBlockHeaderSize);
            ASSERT_NE(whole, nullptr);
        }
        // Makes the next request fail, which is the one growth is about to make; failAt(-1) below
        // switches this off again.
        if (c.failAllocator) effectMemory.failAt(effectMemory.requests());
        EXPECT_EQ(allocateParticle(group), nullptr);
        EXPECT_EQ(group->firstBlock(), first);
        EXPECT_EQ(first->next, nullptr);
        // The refused call must not touch the first block either: its four particles stay in use.
        EXPECT_EQ(first->live, 4);
        effectMemory.failAt(-1);
        if (whole != nullptr) freeBlock(whole);
        EXPECT_EQ(pool->freeBytes, kSpawnPoolBytes);
        freeBlockChain(first);
        group->setFirstBlock(nullptr);
    }
}

TEST_F(ParticleSpawnTest, BlockWhoseRecordsCannotBeSetUpGoesBackToThePool) {
    struct Case {
        std::uint32_t flags;
        std::uint32_t a, b, size;
    };
    // In the first three cases the pool does hand out a block, and spawnHeapBlock must give it
    // back when record setup refuses. The last two fail on size: 0xFFFFFFFF squared times 128
    // overflows and is saturated, while 2^32 records of 0xFFFFFFFF bytes make 2^64 - 2^32, which
    // still fits 64 bits and is refused merely as too large.
    const Case cases[] = {
        {kSpawnNoPool, 0, 4, 128},                      // no records
        {kSpawnNoPool, 2, 4, 16},                       // below the record header
        {kSpawnNoPool | kSpawnGrowFromPool, 2, 4, 16},  // likewise, growable
        {kSpawnNoPool, 0xFFFFFFFFu, 0xFFFFFFFFu, 128},  // past any block
        {kSpawnNoPool | kSpawnGrowFromPool, 0x10000, 0x10000, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << ' ' << c.a << 'x' << c.b << ' ' << c.size);
        z64test::ParticleGroupPlan plan = spawnPlan(c.flags, c.a, c.b, c.size);
        plan.templateBytes = 64;
        makeGroup(plan);
        EXPECT_EQ(allocateParticle(group), nullptr);
        // allocateParticle stores the first block only after its records are set up, so a failed
        // attempt leaves the group as if it had never tried.
        EXPECT_EQ(group->firstBlock(), nullptr);
        EXPECT_EQ(pool->freeBytes, kSpawnPoolBytes);
    }
}

TEST_F(ParticleSpawnTest, AppendBlockLinksBehindTheLastBlock) {
    z64test::ParticleGroupPlan plan = spawnPlan(0, 1, 2);
    makeGroup(plan);
    S_PARTICLE_BLOCK* a = givePermanentFirstBlock();
    S_PARTICLE_BLOCK* b = createStandaloneBlock(&effectMemory, group->renderDescription(), 2);
    S_PARTICLE_BLOCK* c = createStandaloneBlock(&effectMemory, group->renderDescription(), 2);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    appendBlock(a, b);
    c->prev = c;  // stale links are replaced
    // If appendBlock kept this link, the chain would run a, b, c and back to a, and a walk to its
    // end would never stop.
    c->next = a;
    appendBlock(a, c);
    EXPECT_EQ(a->prev, nullptr);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->prev, b);
    EXPECT_EQ(c->next, nullptr);
}

// The index word shares the age's place: the spawn must clear it before the first update (an
// age of 5 would outlive the lifetime of 1) and seed it only after that update.
TEST_F(ParticleSpawnTest, SpawnClearsTheIndexThenUpdatesThenSeeds) {
    z64test::ParticleGroupPlan plan = spawnPlan(0, 1, 4, z64test::kSpriteParticleBytes);
    plan.fields = {{PARTICLE_FIELD_AGE, z64test::kSpriteAgeOffset},
                   {PARTICLE_FIELD_LIFETIME, z64test::kSpriteLifetimeOffset},
                   {PARTICLE_FIELD_INDEX, z64test::kSpriteAgeOffset}};
    plan.drawFlags = CParticleGroup::DRAW_DIE_OF_AGE;
    makeGroup(plan);
    S_PARTICLE_BLOCK* first = givePermanentFirstBlock();
    // If this age survived, the first update would take it to 5.25, past the lifetime of 1. Index
    // word 0 reads as 0.0f, so the age becomes 0.25 and the particle lives.
    fillRecords(first, z64test::kSpriteAgeOffset, 5.0f);
    fillRecords(first, z64test::kSpriteLifetimeOffset, 1.0f);
    const std::uint32_t seeds[] = {225, 155, 210, 108};  // the permutation's first entries
    for (std::uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        std::uint8_t* particle = spawnParticle(group, nullptr, nullptr, nullptr, nullptr, 0.25f);
        ASSERT_NE(particle, nullptr);
        EXPECT_EQ(particle, particleBlockRecords(first) + k * z64test::kSpriteParticleBytes);
        // The age's place now holds the seed, which proves the order: seeding before the update
        // would have left the word changed by the added dt.
        EXPECT_EQ(spawnTestWord(particle + z64test::kSpriteAgeOffset), seeds[k]);
    }
    EXPECT_EQ(first->live, 4);
}

TEST_F(ParticleSpawnTest, SpawnAdvancesTheParticleOnceByDt) {
    struct Case {
        float lifetime;
        float dt;
        bool lives;
    };
    // A dt of 0 must still leave a live particle, at age 0. The last case reaches age 0.75 against
    // a lifetime of 0.5 and dies at birth.
    const Case cases[] = {{10.0f, 0.75f, true}, {10.0f, 0.0f, true}, {0.5f, 0.75f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lifetime << ' ' << c.dt);
        z64test::ParticleGroupPlan plan = spawnPlan(0, 1, 2, z64test::kSpriteParticleBytes);
        plan.fields = {{PARTICLE_FIELD_AGE, z64test::kSpriteAgeOffset},
                       {PARTICLE_FIELD_LIFETIME, z64test::kSpriteLifetimeOffset}};
        plan.drawFlags = CParticleGroup::DRAW_DIE_OF_AGE;
        makeGroup(plan);
        S_PARTICLE_BLOCK* first = givePermanentFirstBlock();
        // This plan has no index field, so the spawn clears nothing here and the starting age has
        // to be planted.
        fillRecords(first, z64test::kSpriteAgeOffset, 0.0f);
        fillRecords(first, z64test::kSpriteLifetimeOffset, c.lifetime);
        std::uint8_t* particle = spawnParticle(group, nullptr, nullptr, nullptr, nullptr, c.dt);
        if (c.lives) {
            ASSERT_NE(particle, nullptr);
            // Exact comparison works because 0 + dt is exact; a second update would show 1.5
            // instead of 0.75.
            EXPECT_EQ(spawnTestFloat(particle + z64test::kSpriteAgeOffset), c.dt);
            EXPECT_EQ(first->live, 1);
        } else {
            // Died in its first step: back on the free list, nothing handed out.
            EXPECT_EQ(particle, nullptr);
            EXPECT_EQ(first->live, 0);
            EXPECT_EQ(first->usedList, nullptr);
            // The dead particle's record is at the head of the free list again, ready for the next
            // spawn.
            EXPECT_EQ(first->freeList, particleBlockRecords(first));
        }
        freeBlockChain(first);
        group->setFirstBlock(nullptr);
    }
}

TEST_F(ParticleSpawnTest, SeedIndexIsThePermutationAtTheSlotModulo256) {
    constexpr std::uint32_t kCount = 300;
    constexpr std::int32_t kIndexAt = 100;
    // One fixed block of 300 records, so the slots run from 0 to 299 without a gap and pass the
    // wrap at 256.
    z64test::ParticleGroupPlan plan = spawnPlan(0, kCount, 1, z64test::kSpriteParticleBytes);
    plan.fields = {{PARTICLE_FIELD_INDEX, kIndexAt}};
    makeGroup(plan);
    S_PARTICLE_BLOCK* first = givePermanentFirstBlock();
    ASSERT_NE(first, nullptr);
    std::vector<std::uint32_t> seed(kCount);
    for (std::uint32_t k = 0; k < kCount; ++k) {
        std::uint8_t* particle = spawnParticle(group, nullptr, nullptr, nullptr, nullptr, 0.0f);
        ASSERT_NE(particle, nullptr);
        seed[k] = spawnTestWord(particle + kIndexAt);
    }
    const std::uint32_t head[] = {225, 155, 210, 108, 175, 199, 221, 144, 203, 116};
    const std::uint32_t tail[] = {105, 97, 204, 52};
    for (std::uint32_t k = 0; k < 10; ++k) EXPECT_EQ(seed[k], head[k]) << k;
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(seed[252 + k], tail[k]) << 252 + k;
    // Slot 256 & 255 is 0, so particle 256 repeats the seed of particle 0, 257 that of 1, and so
    // on.
    for (std::uint32_t k = 256; k < kCount; ++k) EXPECT_EQ(seed[k], seed[k - 256]) << k;
    // The first 256 seeds are all different, as a permutation of 256 entries requires.
    EXPECT_EQ(std::set<std::uint32_t>(seed.begin(), seed.begin() + 256).size(), 256u);
}

TEST_F(ParticleSpawnTest, SeedSlotOfALaterBlockCountsFromTheFirstBlocksRecords) {
    constexpr std::int32_t kIndexAt = 100;
    z64test::ParticleGroupPlan plan =
        spawnPlan(kSpawnGrowFromPool, 1, 2, z64test::kSpriteParticleBytes);
    plan.fields = {{PARTICLE_FIELD_INDEX, kIndexAt}};
    makeGroup(plan);
    S_PARTICLE_BLOCK* first = givePermanentFirstBlock();
    // Fills both records of the first block, so the next spawn has to add a block from the pool.
    for (int k = 0; k < 2; ++k) spawnParticle(group, nullptr, nullptr, nullptr, nullptr, 0.0f);
    std::uint8_t* particle = spawnParticle(group, nullptr, nullptr, nullptr, nullptr, 0.0f);
    ASSERT_NE(particle, nullptr);
    ASSERT_NE(first->next, nullptr);
    // Signed division of the byte distance (the pool block may lie below the first block).
    const std::intptr_t distance = reinterpret_cast<std::intptr_t>(particle) -
                                   reinterpret_cast<std::intptr_t>(particleBlockRecords(first));
    // The two blocks come from separate allocations, so the distance need not be a multiple of the
    // record size; the division cuts toward zero. A negative slot still gives an index from 0 to
    // 255, as -1 & 255 is 255. The addresses differ between runs, so the expected seed is worked
    // out here rather than written down.
    const std::intptr_t slot = distance / std::intptr_t{z64test::kSpriteParticleBytes};
    EXPECT_EQ(spawnTestWord(particle + kIndexAt),
              noisePermutation(static_cast<std::int32_t>(slot & 255)));
}

TEST_F(ParticleSpawnTest, KindWithoutOperationsSpawnsNothing) {
    z64test::ParticleGroupPlan plan = spawnPlan(kSpawnNoPool, 1, 4);
    // spawnParticle looks up the kind's operations before it allocates, so a kind it cannot update
    // must not cost the group a first block or the pool any bytes.
    plan.kind = 12;
    makeGroup(plan);
    EXPECT_EQ(spawnParticle(group, nullptr, nullptr, nullptr, nullptr, 0.0f), nullptr);
    EXPECT_EQ(group->firstBlock(), nullptr);
    EXPECT_EQ(pool->freeBytes, kSpawnPoolBytes);
}

}  // namespace
}  // namespace mgfx
