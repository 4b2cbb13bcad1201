// Particle groups: the operation table, pool preparation, the walk that kills, reinitialising,
// counting, the own parameter words of kinds 10 and 11 and the group part of the block check.
#include "gfx/effect/particle/particle_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_group_kinds.h"
#include "gfx/effect/particle/particle_pool.h"
#include "system/mgfx/resource.h"
#include "system/mgfx/system_test_support.h"
#include "testing/failing_allocator.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_group_records.h"

namespace mgfx {
namespace {

using z64test::ParticleBlockWriter;
using z64test::ParticleGroupPlan;
using z64test::PlacedParticleGroup;

// Particle layout of the test groups: the sprite fields, then the source link and an index.
constexpr std::int32_t kTestAge = z64test::kSpriteAgeOffset;
// The test plan maps age and lifetime to the sprite fields' own offsets, so the age written by a
// test is the one that updateSpriteParticle advances.
constexpr std::int32_t kTestLifetime = z64test::kSpriteLifetimeOffset;
// The link takes bytes 112 to 119 on a 64-bit build, right behind the least sprite record of 112
// bytes and up to the end of the test record.
constexpr std::int32_t kTestSource = 112;  // pointer
// 112 + 8 = 120: the source pointer ends exactly at the record's end, which the field cases of the
// check tests count on (120 - 3 and 120 - 4 are refused).
constexpr std::uint32_t kTestParticleBytes = 120;

// A particle-system block holding one group record, the record at a 4-byte (not 8-byte) offset.
struct GroupBlock {
    // Owns the storage that group(), record() and the particles' source records point into.
    // Resizing it after one of those pointers was taken would leave the pointer dangling.
    std::vector<std::uint8_t> bytes;
    // Holds offsets into bytes, not addresses, so it stays valid when the block is returned by
    // value.
    PlacedParticleGroup placed;

    // A view onto the record inside bytes, with no object of its own: what a test changes through
    // it is changed in the block.
    CParticleGroup* group() { return CParticleGroup::at(bytes.data() + placed.record); }
    const std::uint8_t* record() const { return bytes.data() + placed.record; }
    // Gives the check the whole block as its range. Tests that need a cut or shifted range call
    // checkParticleGroup directly.
    bool check() const {
        return checkParticleGroup(record(), bytes.data(), bytes.data() + bytes.size());
    }
};

// Emitter-sized areas in every test block: the particles' source records are their nodes (a
// particle's node must be one of its block's emitters').
constexpr std::size_t kTestEmitters = 16;
// Distance from one emitter to the next. LiveGroup steps by it too, so the writer and the tests
// agree on where emitter i lies.
constexpr std::size_t kTestEmitterBytes = 400;
// The node's offset within its emitter: node i lies at 76 + 400 * i + 160, so node 0 is at 236 and
// node 1 at 636.
constexpr std::size_t kTestEmitterNode = 160;
// Must equal the offset at which groupBlock's emitter area lands. LiveGroup computes the node
// addresses from it, so a change to what groupBlock places before the emitters has to be repeated
// here.
constexpr std::size_t kTestEmittersAt = 76;

// Builds the block front to back: system head, emitters, link table, group record, then the total
// size. The emitters have to be present because a particle's node is accepted only if it belongs
// to one of them.
GroupBlock groupBlock(const ParticleGroupPlan& plan) {
    ParticleBlockWriter w;
    w.place(z64test::emptyParticleSystemBlock());
    // Shifts what follows by half of 8 bytes. The emitter area (6400 bytes) and the table (64
    // bytes) are multiples of 8, so the shift carries through to the group record, and its 8-byte
    // fields are exercised at addresses aligned to 4.
    w.reserve(4);
    const std::size_t emitters = w.reserve(kTestEmitters * kTestEmitterBytes);
    // One 4-byte link per emitter. Table entry i is linked to the emitter at emitters + 400 * i.
    const std::size_t table = w.reserve(4 * kTestEmitters);
    for (std::size_t i = 0; i < kTestEmitters; ++i)
        w.link(table + 4 * i, emitters + kTestEmitterBytes * i);
    // Head word 8 is the emitter count and head word 24 the link to the table. They belong
    // together: the count tells how many links of the table may be read.
    w.putWord(8, kTestEmitters);
    w.link(24, table);
    GroupBlock b;
    b.placed = z64test::placeParticleGroup(w, plan);
    // Word 0 holds the block's total size, which is known only after the group, its template and
    // its extras are placed, so this stays the last write.
    w.putWord(0, static_cast<std::uint32_t>(w.size()));
    b.bytes = w.bytes();
    return b;
}

// The valid starting point for kinds 0 to 2, which the check tests then spoil in one respect. The
// pool is 2 x 4 = 8 particles, so a test can take at most eight from the first block.
ParticleGroupPlan spritePlan(std::uint32_t kind = 0) {
    ParticleGroupPlan plan;
    plan.kind = kind;
    // Kind 2 needs a longer record: the check refuses 159 bytes and passes 160, so 168 leaves a
    // little room. Kinds 0 and 1 need 112 and get 120.
    plan.particleSize = kind == 2 ? 168 : kTestParticleBytes;
    plan.poolA = 2;
    plan.poolB = 4;
    plan.fields = {{PARTICLE_FIELD_AGE, kTestAge},
                   {PARTICLE_FIELD_LIFETIME, kTestLifetime},
                   {PARTICLE_FIELD_SOURCE, kTestSource}};
    return plan;
}

// The valid starting point for kinds 10 and 11. Their template has exactly the least size, so one
// byte less is refused, and a kind other than 10 is given kind 11's size.
ParticleGroupPlan plainPlan(std::uint32_t kind) {
    ParticleGroupPlan plan;
    plan.kind = kind;
    plan.particleSize = kind == 10 ? kPlainTemplateBytes10 : kPlainTemplateBytes11;
    // These kinds build no pool whatever the factors are; the pool test sets 2 x 4 here and still
    // expects no block.
    plan.poolA = 0;
    plan.poolB = 0;
    return plan;
}

// The source record a particle links to (an emitter's node in the block): state (i16) at 4,
// reference count (i32) at 8.
struct SourceRecord {
    // Not owned: it points into a GroupBlock's bytes or into a test's own buffer, which must
    // outlive this record.
    std::uint8_t* bytes = nullptr;
    // Copies byte by byte because the node need not be aligned for its fields. Bytes 6 and 7,
    // between state and count, are left as they were.
    void set(std::int16_t state, std::int32_t refs) {
        std::memcpy(bytes + 4, &state, 2);
        std::memcpy(bytes + 8, &refs, 4);
    }
    std::int32_t refs() const {
        std::int32_t v;
        std::memcpy(&v, bytes + 8, 4);
        return v;
    }
};

// Writes the pointer into the particle even if the group's plan has no source field. In that case
// the group does not know of the link and must ignore it. A null source stores a null pointer.
void linkSource(std::uint8_t* particle, SourceRecord* source) {
    const std::uint8_t* node = source != nullptr ? source->bytes : nullptr;
    std::memcpy(particle + kTestSource, &node, sizeof node);
}

float floatAt(const std::uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

void putFloat(std::uint8_t* p, float v) { std::memcpy(p, &v, 4); }

// Follows next only and relies on a null end. The prev links are checked separately where they
// matter.
int chainLength(S_PARTICLE_BLOCK* b) {
    int n = 0;
    for (; b != nullptr; b = b->next) ++n;
    return n;
}

// Walks a block's used or free list through the next pointer stored inside each record. An empty
// list (null head) answers false. Comparing addresses tells which particle was moved, where the
// live count tells only how many.
bool onList(std::uint8_t* head, const std::uint8_t* record) {
    for (std::uint8_t* p = head; p != nullptr;) {
        if (p == record) return true;
        std::memcpy(&p, p + kParticleRecordNextOffset, sizeof p);
    }
    return false;
}

// Which kind's own implementation each row uses, kinds 0, 1, 2, 10, 11 in that order: equal
// letters are one function, different letters different ones ('a' kind 10's, 'b' kind 11's).
struct TableRow {
    std::uint32_t op;
    // One letter per kind, by position. "002aa" for operation 0 reads: kinds 0 and 1 share one
    // function, kind 2 has its own, and kinds 10 and 11 share another.
    const char* implementedBy;
};

// Operations differ in signature and their pointers cannot be compared directly, so the addresses
// are compared as integers.
template <class F>
std::uintptr_t entryAddress(F f) {
    return reinterpret_cast<std::uintptr_t>(f);
}

// Maps the operation number used in the test table to the member of the row. The default takes the
// last operation, number 28, so a new operation needs a case here as well as a table row.
std::uintptr_t operationEntry(const S_PARTICLE_GROUP_OPS& ops, std::uint32_t op) {
    switch (op) {
        case 0:
            return entryAddress(ops.updateParticle);
        case 1:
            return entryAddress(ops.handleMessage);
        case 2:
            return entryAddress(ops.restart);
        case 3:
            return entryAddress(ops.updateAll);
        case 4:
            return entryAddress(ops.drawParticles);
        case 5:
            return entryAddress(ops.killOrphans);
        case 6:
            return entryAddress(ops.refreshSource);
        case 7:
            return entryAddress(ops.finishParticle);
        case 8:
            return entryAddress(ops.enableEmission);
        case 9:
            return entryAddress(ops.hasLiveParticles);
        case 10:
            return entryAddress(ops.getVerticesPerParticle);
        case 11:
            return entryAddress(ops.getColourLocation);
        case 12:
            return entryAddress(ops.getPlacement);
        case 13:
            return entryAddress(ops.getCollisionDescriptor);
        case 14:
            return entryAddress(ops.getCollisionGroup);
        case 15:
            return entryAddress(ops.allocatePool);
        case 16:
            return entryAddress(ops.freePool);
        case 17:
            return entryAddress(ops.bindStripCallbacks);
        case 18:
            return entryAddress(ops.updatePlacement);
        case 19:
            return entryAddress(ops.setMeshContainer);
        case 20:
            return entryAddress(ops.clearRuntime);
        case 21:
            return entryAddress(ops.setCollision);
        case 22:
            return entryAddress(ops.isCollisionEnabled);
        case 23:
            return entryAddress(ops.setCollisionGroup);
        case 24:
            return entryAddress(ops.setCollisionMask);
        case 25:
            return entryAddress(ops.operation25);
        case 26:
            return entryAddress(ops.operation26);
        case 27:
            return entryAddress(ops.operation27);
        default:
            return entryAddress(ops.operation28);
    }
}

TEST(ParticleGroupTable, EveryKindAnswersItsRowAndOthersNone) {
    // Includes the kinds built in their own files, so a kind whose builder answers null fails
    // here. No record may be shorter than the common head.
    for (std::uint32_t kind = 0; kind < kParticleGroupKindCount; ++kind) {
        EXPECT_NE(particleGroupOps(kind), nullptr) << kind;
        EXPECT_GE(particleGroupRecordBytes(kind), std::uint32_t{CParticleGroup::HEAD_BYTES}) << kind;
    }
    // 12 is the first number without a row. 0xFFFFFFFF is -1 when read as signed, so it would slip
    // through a range test made on a signed value.
    for (std::uint32_t kind : {12u, 29u, 348u, 0xFFFFFFFFu}) {
        EXPECT_EQ(particleGroupOps(kind), nullptr) << kind;
        EXPECT_EQ(particleGroupRecordBytes(kind), 0u) << kind;
    }
}

// Compares the rows pairwise, which proves who shares a function with whom but not which function
// it is. The direct comparisons at the end tie the update steps and message handlers to their
// names.
TEST(ParticleGroupTable, KindByOperationNamesTheImplementingRow) {
    // Kind 1 has its own messages; kind 2 its own update; each particle kind its own culling.
    // Kinds 10 and 11 replace what touches particles and differ only in their messages.
    const TableRow table[] = {
        {0, "002aa"},  {1, "010ab"},  {2, "000aa"},  {3, "000aa"},  {4, "012aa"},  {5, "000aa"},
        {6, "000aa"},  {7, "00000"},  {8, "00000"},  {9, "00000"},  {10, "000aa"}, {11, "000aa"},
        {12, "000aa"}, {13, "000aa"}, {14, "00000"}, {15, "000aa"}, {16, "00000"}, {17, "00000"},
        {18, "00000"}, {19, "00000"}, {20, "00000"}, {21, "00000"}, {22, "00000"}, {23, "00000"},
        {24, "00000"}, {25, "00000"}, {26, "00000"}, {27, "00000"}, {28, "00000"},
    };
    const std::array<std::uint32_t, 5> kinds = {0, 1, 2, 10, 11};
    // Stops the test when the operation count and the table part ways, so that an added operation
    // cannot go unchecked.
    ASSERT_EQ(std::size(table), kParticleGroupOperationCount);
    for (const TableRow& row : table) {
        const std::string letters = row.implementedBy;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            for (std::size_t j = 0; j < kinds.size(); ++j) {
                // Compares 5 x 5 kinds per operation. For "012aa" the pair 10 and 11 must be equal
                // and every pair among 0, 1 and 2 must differ.
                const std::uintptr_t a = operationEntry(*particleGroupOps(kinds[i]), row.op);
                const std::uintptr_t b = operationEntry(*particleGroupOps(kinds[j]), row.op);
                // Works in both directions: it fails for a function that is shared by mistake and
                // for one that should be shared and is not.
                EXPECT_EQ(a == b, letters[i] == letters[j])
                    << "op " << row.op << " kinds " << kinds[i] << ", " << kinds[j];
            }
        }
    }
    // The rows name the kinds' own steps and handlers.
    EXPECT_EQ(particleGroupOps(0)->updateParticle, &updateSpriteParticle);
    EXPECT_EQ(particleGroupOps(1)->updateParticle, &updateSpriteParticle);
    EXPECT_EQ(particleGroupOps(2)->updateParticle, &updateQuadParticle);
    EXPECT_EQ(particleGroupOps(0)->handleMessage, &handleSpriteMessage);
    EXPECT_EQ(particleGroupOps(1)->handleMessage, &handleSpriteMessage1);
    EXPECT_EQ(particleGroupOps(2)->handleMessage, &handleSpriteMessage);
    EXPECT_EQ(particleGroupOps(10)->handleMessage, &handlePlainMessage10);
    EXPECT_EQ(particleGroupOps(11)->handleMessage, &handlePlainMessage11);
}

// Asks for these answers on a group whose pool was not allocated, so none of them may depend on a
// first block.
TEST(ParticleGroupTable, ConstantAnswersOfEachKind) {
    struct Case {
        std::uint32_t kind;
        std::int32_t vertices;
        std::int32_t colourOffset;  // -1: null
    };
    // The sprite and quad kinds draw four vertices per particle and keep the colour at byte 48 of
    // the record. The particle-less kinds answer zero vertices and no colour.
    const Case cases[] = {{0, 4, 48}, {1, 4, 48}, {2, 4, 48}, {10, 0, -1}, {11, 0, -1}};
    for (const Case& c : cases) {
        GroupBlock b = groupBlock(c.kind <= 2 ? spritePlan(c.kind) : plainPlan(c.kind));
        CParticleGroup* g = b.group();
        const S_PARTICLE_GROUP_OPS& ops = *particleGroupOps(c.kind);
        // Large enough that byte 48, the expected colour location, lies inside the array.
        std::uint8_t record[64] = {};
        EXPECT_EQ(ops.getVerticesPerParticle(g), c.vertices) << c.kind;
        EXPECT_EQ(ops.getColourLocation(g, record),
                  c.colourOffset < 0 ? nullptr : record + c.colourOffset)
            << c.kind;
        // No placement, descriptor or collision object: group -1, collision off.
        EXPECT_EQ(ops.getPlacement(g), nullptr);
        EXPECT_EQ(ops.getCollisionDescriptor(g), nullptr);
        EXPECT_EQ(ops.getCollisionGroup(g), -1);
        EXPECT_FALSE(ops.isCollisionEnabled(g));
        EXPECT_FALSE(ops.operation25(g, nullptr, nullptr));
        EXPECT_FALSE(ops.operation26(g, nullptr, nullptr));
        // Without an allocated pool the group has no first block, and the answer has to be false.
        EXPECT_FALSE(ops.hasLiveParticles(g));
        // The byte with index 6 starts as 6, binary 110. The expected 7 is the same bits plus bit
        // 0, so enabling emission must keep the flags already set.
        std::uint8_t particle[8] = {0, 0, 0, 0, 0, 0, 6, 0};
        ops.enableEmission(g, particle);
        EXPECT_EQ(particle[kParticleFlagByte], 7);
    }
}

// A counted resource standing in for a collision object.
class TestCollisionObject final : public CResource {
public:
    // Counts instead of destroying, since the test objects live on the stack and must not be
    // deleted when their count reaches zero.
    void onFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

// The test keeps one reference of its own to both objects, so a count of 2 means the group holds
// one and a count of 1 means it let go. For the first object the counts run 1, 2, 2, 1.
TEST(ParticleGroupCollision, SetCollisionMovesTheReferenceAndStoresGroupAndMask) {
    GroupBlock b = groupBlock(spritePlan());
    CParticleGroup* g = b.group();
    const S_PARTICLE_GROUP_OPS& ops = opsOf(g);
    TestCollisionObject first;
    TestCollisionObject second;
    first.addRef();
    second.addRef();
    ops.setCollision(g, &first);
    EXPECT_EQ(first.getRefCount(), 2);
    EXPECT_EQ(g->pointer<CResource>(CParticleGroup::COLLISION_OBJECT), &first);
    // Without a collision descriptor collision stays off and the group is in no table.
    EXPECT_FALSE(ops.isCollisionEnabled(g));
    EXPECT_EQ(g->signedWord(CParticleGroup::REGISTRATION), -1);
    ops.setCollision(g, &first);  // the same object again keeps one reference
    EXPECT_EQ(first.getRefCount(), 2);
    ops.setCollision(g, &second);
    EXPECT_EQ(first.getRefCount(), 1);
    EXPECT_EQ(second.getRefCount(), 2);
    // Setting null is how the group gives up its reference: the second object drops from 2 to 1
    // and the slot becomes null.
    ops.setCollision(g, nullptr);
    EXPECT_EQ(second.getRefCount(), 1);
    EXPECT_EQ(g->pointer<CResource>(CParticleGroup::COLLISION_OBJECT), nullptr);
    // The test's own references are still held, so neither object may have reached its final
    // release yet.
    EXPECT_EQ(first.finalReleases + second.finalReleases, 0);

    // A negative group must come back with its sign, as -1 is what a group without collision
    // answers.
    ops.setCollisionGroup(g, -7);
    ops.setCollisionMask(g, 0x5A);
    EXPECT_EQ(g->signedWord(CParticleGroup::COLLISION_GROUP), -7);
    EXPECT_EQ(g->signedWord(CParticleGroup::COLLISION_MASK), 0x5A);
    // release() answers the count that remains. Both are 0 once the test's references go, which
    // shows that the group kept none.
    EXPECT_EQ(first.release() + second.release(), 0);
}

TEST(ParticleGroupRuntime, ClearRuntimeZeroesTheRunTimeWordsOnly) {
    GroupBlock b = groupBlock(spritePlan());
    CParticleGroup* g = b.group();
    std::uint8_t* r = g->bytes();
    // Fills the whole run-time area with a pattern that is neither 0 nor -1, so a word that was
    // cleared differs from one that was left alone. Pointer slots hold garbage here and may be
    // overwritten but not followed.
    std::memset(r + 344, 0xAB, 152);  // 344 .. 495
    // A copy of the whole record, so that a write outside the run-time area shows up too.
    const std::vector<std::uint8_t> before(r, r + CParticleGroup::SPRITE_RECORD_BYTES);
    opsOf(g).clearRuntime(g);
    struct Span {
        std::uint32_t at, bytes;
    };
    // Heap, first and current block, word 376, 440..463, 480..495; the copy holds no
    // collision object and no registration.
    const Span cleared[] = {{352, 28}, {416, 8}, {440, 24}, {480, 16}};
    std::vector<std::uint8_t> expected = before;
    // The spans leave gaps that must keep 0xAB: 348 to 351, 380 to 415, 424 to 439 and 464 to 479.
    for (const Span& s : cleared) std::memset(expected.data() + s.at, 0, s.bytes);
    // Four 0xFF bytes are -1, the registration of a group that is in no table. Zero would read as
    // a valid table index.
    std::memset(expected.data() + 344, 0xFF, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(r, r + CParticleGroup::SPRITE_RECORD_BYTES), expected);
}

// Pool preparation and release.
class ParticleGroupPool : public SystemFixture {};

// The capacity is the product of the two factors. True means that nothing went wrong, not that a
// block exists: an empty pool, the no-pool flag and the particle-less kinds succeed without one.
TEST_F(ParticleGroupPool, AllocatePoolBuildsOneStandaloneBlockOrNothing) {
    struct Case {
        const char* name;
        std::uint32_t kind, a, b, flags;
        // The allocation that is to fail, counted from 0; -1 lets them succeed.
        long failAt;
        bool ok;
        std::uint32_t capacity;  // 0: no block
    };
    const Case cases[] = {
        {"2 x 4", 0, 2, 4, 0, -1, true, 8},
        {"kind 1", 1, 3, 1, 0, -1, true, 3},
        {"kind 2", 2, 1, 5, 0, -1, true, 5},
        {"a = 0", 0, 0, 4, 0, -1, true, 0},
        {"b = 0", 0, 4, 0, 0, -1, true, 0},
        {"no pool flag", 0, 2, 4, PARTICLE_GROUP_NO_POOL, -1, true, 0},
        {"allocation fails", 0, 2, 4, 0, 0, false, 0},
        {"kind 10 builds nothing", 10, 2, 4, 0, -1, true, 0},
        {"kind 11 builds nothing", 11, 2, 4, 0, -1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleGroupPlan plan = c.kind <= 2 ? spritePlan(c.kind) : plainPlan(c.kind);
        plan.poolA = c.a;
        plan.poolB = c.b;
        plan.flags = c.flags;
        GroupBlock b = groupBlock(plan);
        CParticleGroup* g = b.group();
        z64test::FailingAllocator allocator(c.failAt);
        EXPECT_EQ(opsOf(g).allocatePool(g, &allocator), c.ok);
        S_PARTICLE_BLOCK* first = g->firstBlock();
        // The group must have asked for no memory, or have kept none after the failed allocation.
        if (c.capacity == 0) {
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(allocator.live(), 0);
            continue;
        }
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->capacity, c.capacity);
        EXPECT_EQ(first->live, 0);
        EXPECT_NE(first->flags & PARTICLE_BLOCK_STANDALONE, 0);
        // One allocation holds the block header and all records, so one free returns everything.
        EXPECT_EQ(allocator.live(), 1);
        // Records begin with the template's size word.
        std::uint32_t size;
        // The records start as copies of the template, whose first word is the record size; the
        // first record must therefore show the plan's size.
        std::memcpy(&size, particleBlockRecords(first), 4);
        EXPECT_EQ(size, plan.particleSize);
        // A second preparation keeps the block.
        EXPECT_TRUE(opsOf(g).allocatePool(g, &allocator));
        EXPECT_EQ(g->firstBlock(), first);
        EXPECT_EQ(allocator.live(), 1);
        // The first block pointer has to be reset as well. A stale one would be taken for a
        // prepared pool, since allocatePool keeps a block it finds.
        opsOf(g).freePool(g, &allocator);
        EXPECT_EQ(g->firstBlock(), nullptr);
        EXPECT_EQ(allocator.live(), 0);
    }
}

// A group with a standalone first block of 'capacity' particles, source records for them.
struct LiveGroup {
    // Declared before the block and therefore destroyed after it; the destructor hands the pool
    // back to it.
    z64test::FailingAllocator allocator;
    GroupBlock block;
    // One source per emitter of the block (kTestEmitters). Their addresses are filled in by the
    // constructor.
    std::vector<SourceRecord> sources = std::vector<SourceRecord>(16);

    // The sources point into this object's own bytes and the destructor frees the pool, so a
    // LiveGroup is meant to be built in place and not copied.
    explicit LiveGroup(ParticleGroupPlan plan) : block(groupBlock(plan)) {
        for (std::size_t i = 0; i < sources.size(); ++i)
            sources[i].bytes = block.bytes.data() + kTestEmittersAt + kTestEmitterBytes * i +
                               kTestEmitterNode;
        CParticleGroup* g = group();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(opsOf(g).allocatePool(g, &allocator));
    }
    // Runs before the members are destroyed, while the group record that names the pool still
    // exists inside the block's bytes.
    ~LiveGroup() { opsOf(group()).freePool(group(), &allocator); }
    CParticleGroup* group() { return block.group(); }
    // A particle taken from the first block, linked to source i (refs 10, state 0).
    std::uint8_t* take(std::size_t i, std::uint8_t flagByte = 7) {
        // Takes from the first block only. With spritePlan that is eight records, after which no
        // further particle can be had.
        std::uint8_t* p = takeRecord(group()->firstBlock(), nullptr);
        EXPECT_NE(p, nullptr);
        // State 0 is one that killOrphans keeps. Ten references make a single release visible as 9
        // without coming near zero.
        sources[i].set(0, 10);
        linkSource(p, &sources[i]);
        p[kParticleFlagByte] = flagByte;
        putFloat(p + kTestAge, 0.0f);
        // Far beyond the time steps used by the tests, so a particle goes because of its flag or
        // its source and not because of its age.
        putFloat(p + kTestLifetime, 100.0f);
        return p;
    }
};

TEST_F(ParticleGroupPool, UpdateAllFreesParticlesWhoseAliveBitIsClear) {
    // Three particles; a bit set in 'alive' keeps that particle's alive bit. Taken in order,
    // so particle 2 heads the used list: the walk must survive freeing any of them.
    for (unsigned alive = 0; alive < 8; ++alive) {
        SCOPED_TRACE(alive);
        // A fresh group for each pattern, so the lists and the counts start from the same state.
        LiveGroup live(spritePlan());
        std::uint8_t* p[3];
        for (std::size_t i = 0; i < 3; ++i) {
            const bool keep = (alive >> i) & 1u;
            // Without the alive bit the other flags stay set, so the walk has to look at that bit
            // and not at the whole byte. For alive = 5 (binary 101) particles 0 and 2 stay and
            // particle 1 is freed.
            p[i] = live.take(i, keep ? 7 : 7 & ~PARTICLE_ALIVE);
        }
        CParticleGroup* g = live.group();
        opsOf(g).updateAll(g, 0.25f, true);
        S_PARTICLE_BLOCK* block = g->firstBlock();
        int expectedLive = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const bool keep = (alive >> i) & 1u;
            expectedLive += keep ? 1 : 0;
            // Freeing a particle gives back its reference to the source: 10 becomes 9. A surviving
            // particle leaves the count alone.
            EXPECT_EQ(live.sources[i].refs(), keep ? 10 : 9) << i;
            EXPECT_EQ(onList(block->usedList, p[i]), keep) << i;
            EXPECT_EQ(onList(block->freeList, p[i]), !keep) << i;
            if (keep) {
                // 0.25 is exact in binary, so plain equality holds. Ageing twice would give 0.5.
                EXPECT_EQ(floatAt(p[i] + kTestAge), 0.25f) << i;  // updated once
            }
        }
        // The live count must agree with the lists checked above; hasLiveParticles is expected to
        // follow it.
        EXPECT_EQ(block->live, expectedLive);
        EXPECT_EQ(opsOf(g).hasLiveParticles(g), expectedLive > 0);
    }
}

// The source-target calls seen by the callback, in order.
std::vector<std::pair<const std::uint8_t*, float>> g_sourceTargetCalls;
// The group stores a plain function pointer, which cannot carry captured state, so the calls are
// recorded in a global.
void groupTestSourceTarget(CParticleGroup*, std::uint8_t* particle, float value) {
    g_sourceTargetCalls.emplace_back(particle, value);
}

TEST_F(ParticleGroupPool, SourceTargetReachesOneParticleOrEveryLiveOneWithItsAgeCapped) {
    LiveGroup live(spritePlan());
    std::uint8_t* p[3];
    for (std::size_t i = 0; i < 3; ++i) p[i] = live.take(i);
    putFloat(p[0] + kTestAge, 0.5f);
    putFloat(p[1] + kTestAge, 2.0f);
    putFloat(p[2] + kTestAge, 1.0f);
    CParticleGroup* g = live.group();
    // The record is global and would otherwise still hold the calls of an earlier run in the same
    // process.
    g_sourceTargetCalls.clear();
    invokeSourceTarget(g, p[0], 3.0f);  // no callback yet
    invokeSourceTargetOnAll(g, 1.5f);
    EXPECT_TRUE(g_sourceTargetCalls.empty());
    const ParticleSourceTarget callback = &groupTestSourceTarget;
    // Going through a variable of type ParticleSourceTarget makes the compiler check the
    // signature, which the cast to a data pointer would hide.
    g->setPointer(CParticleGroup::SOURCE_TARGET, reinterpret_cast<const void*>(callback));
    // The call for one particle hands its value through: 3.0 arrives although the particle's age
    // is 2.0. The call for all caps the age at its value instead, so with 1.5 the ages 1.0, 2.0
    // and 0.5 arrive as 1.0, 1.5 and 0.5.
    invokeSourceTarget(g, p[1], 3.0f);
    invokeSourceTargetOnAll(g, 1.5f);
    // The used list runs newest first.
    const std::vector<std::pair<const std::uint8_t*, float>> expected = {
        {p[1], 3.0f}, {p[2], 1.0f}, {p[1], 1.5f}, {p[0], 0.5f}};
    // Exact comparison is right for these floats: they are picked from stored values and not
    // computed.
    EXPECT_EQ(g_sourceTargetCalls, expected);
    // Taken out before the group is torn down, so that releasing the pool cannot reach the test's
    // callback.
    g->setPointer(CParticleGroup::SOURCE_TARGET, nullptr);
}

// Covers two ways of having no source: the field exists but holds null, or the group has no such
// field. In the second case the particle's bytes still name source 0, and its count must stay 10
// regardless.
TEST_F(ParticleGroupPool, KillParticleWithoutSourceLinkOrSourceFieldOnlyFreesIt) {
    for (bool withField : {true, false}) {
        ParticleGroupPlan plan = spritePlan();
        if (!withField) plan.fields = {};
        LiveGroup live(plan);
        std::uint8_t* p = live.take(0);
        if (withField) linkSource(p, nullptr);
        killParticle(live.group(), live.group()->firstBlock(), p);
        EXPECT_EQ(live.group()->firstBlock()->live, 0);
        EXPECT_EQ(live.sources[0].refs(), 10);
    }
}

// A node the particle's bytes name but that is no emitter's of the block (the data can put
// anything there) is never followed: not counted down, not asked its state.
TEST_F(ParticleGroupPool, ANodeOutsideTheBlocksEmittersIsNotFollowed) {
    LiveGroup live(spritePlan());
    // Sixteen bytes are enough for the state at 4 and the count at 8 to 11, should the code
    // wrongly follow this node.
    std::vector<std::uint8_t> foreignBytes(16, 0);
    SourceRecord foreign{foreignBytes.data()};
    foreign.set(5, 10);  // an orphan's state, were it followed
    std::uint8_t* p = live.take(0);
    linkSource(p, &foreign);
    // Inside the block but not a node: the emitter area's first byte.
    std::uint8_t* q = live.take(1);
    // One byte short of emitter 1's node: lying inside the block is not enough, the address must
    // match a node exactly.
    SourceRecord inside{live.sources[1].bytes - 1};
    linkSource(q, &inside);
    CParticleGroup* g = live.group();
    // particleNode is the gate for the link. It answers null for both addresses, and the two
    // operations below must act accordingly.
    EXPECT_EQ(particleNode(g, p), nullptr);
    EXPECT_EQ(particleNode(g, q), nullptr);
    opsOf(g).killOrphans(g);
    // A particle whose node is not accepted counts as having no source to ask, not as an orphan.
    // Had the foreign state 5 been read, its particle would have gone.
    EXPECT_EQ(g->firstBlock()->live, 2);
    killParticle(g, g->firstBlock(), p);
    // Killing the particle frees its record but leaves the foreign count untouched.
    EXPECT_EQ(foreign.refs(), 10);
    EXPECT_EQ(g->firstBlock()->live, 1);
}

// The state is a signed 16-bit value and exactly 0 and 1 keep a particle. The cases hold the
// neighbours -1 and 2 and both ends of the range, where a one-sided or unsigned comparison would
// show.
TEST_F(ParticleGroupPool, KillOrphansKeepsSourceStatesZeroAndOne) {
    struct Case {
        std::int16_t state;
        bool kept;
    };
    const Case cases[] = {{-32768, false}, {-1, false}, {0, true},
                          {1, true},       {2, false},  {32767, false}};
    LiveGroup live(spritePlan());
    // Six particles, within the eight of the pool and the sixteen sources, so each has a source of
    // its own.
    std::uint8_t* p[std::size(cases)];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        p[i] = live.take(i);
        // Set after take(), which resets the source to state 0.
        live.sources[i].set(cases[i].state, 10);
    }
    CParticleGroup* g = live.group();
    opsOf(g).killOrphans(g);
    int kept = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(onList(g->firstBlock()->usedList, p[i]), cases[i].kept) << cases[i].state;
        // An orphan still gives back its reference when it is killed.
        EXPECT_EQ(live.sources[i].refs(), cases[i].kept ? 10 : 9) << cases[i].state;
        kept += cases[i].kept ? 1 : 0;
    }
    EXPECT_EQ(g->firstBlock()->live, kept);
}

TEST_F(ParticleGroupPool, KillOrphansWithoutSourceFieldChecksNothing) {
    ParticleGroupPlan plan = spritePlan();
    // Without the field the group cannot find a particle's source, although the draw flag asks for
    // sources to be checked. The particle must stay.
    plan.fields = {};
    plan.drawFlags = CParticleGroup::DRAW_CHECK_SOURCES;
    LiveGroup live(plan);
    live.take(0);
    opsOf(live.group()).killOrphans(live.group());
    EXPECT_EQ(live.group()->firstBlock()->live, 1);
}

// Chains of standalone ('S', from the allocator) and borrowed ('B', from a storage pool)
// blocks behind one group, each block of 4 particles.
class ParticleGroupChain : public SystemFixture {
protected:
    // The base set-up comes first because the pool is created from the system's allocator.
    void SetUp() override {
        SystemFixture::SetUp();
        heap = createParticlePool(system->getAllocator(), 16384);
        ASSERT_NE(heap, nullptr);
        // The free bytes of the untouched pool. Equality with this value later proves that the
        // borrowed blocks were returned.
        poolFree = heap->freeBytes;
    }
    // The reverse of SetUp: the pool goes back while the system that owns its allocator still
    // exists.
    void TearDown() override {
        destroyParticlePool(heap);
        SystemFixture::TearDown();
    }

    // Builds the chain behind the group; answers its blocks in order.
    std::vector<S_PARTICLE_BLOCK*> build(CParticleGroup* g, const std::string& shape) {
        std::vector<S_PARTICLE_BLOCK*> blocks;
        // Both sorts of block take their records from the group's own template, so their record
        // size fits the group.
        const std::uint8_t* templ = g->renderDescription();
        for (char c : shape) {
            S_PARTICLE_BLOCK* b = nullptr;
            if (c == 'S') {
                // Comes from the fixture's counting allocator, so allocator.live() counts exactly
                // these blocks. The storage pool itself belongs to the system's allocator and does
                // not show up there.
                b = createStandaloneBlock(&allocator, templ, 4);
            } else {
                // The pool deals in bytes (4 x 120 = 480 for the test record) and knows nothing of
                // particles, so the records have to be laid out in a second step.
                b = allocateFromPool(heap, 4 * g->particleSize());
                if (b != nullptr && !initRecords(b, templ, 4)) b = nullptr;
            }
            EXPECT_NE(b, nullptr);
            if (!blocks.empty()) {
                // Links both ways, as unlinking a block from the middle needs prev as well as
                // next.
                blocks.back()->next = b;
                b->prev = blocks.back();
            }
            blocks.push_back(b);
        }
        g->setFirstBlock(blocks.empty() ? nullptr : blocks.front());
        // The current block is the last one, so a test can see whether an operation moves it back
        // to the front.
        g->setCurrentBlock(blocks.empty() ? nullptr : blocks.back());
        return blocks;
    }
    // The number of allocations that should still be live while the blocks of this shape exist.
    long standaloneCount(const std::string& shape) {
        return static_cast<long>(std::count(shape.begin(), shape.end(), 'S'));
    }

    // Shared by the shapes of one test, so each round has to bring live() back to 0 before the
    // next one starts.
    z64test::FailingAllocator allocator;
    S_PARTICLE_BLOCK* heap = nullptr;
    std::uint32_t poolFree = 0;
};

// Standalone blocks survive wherever they stand. Of "SBSB" blocks 0 and 2 remain and must be
// joined to each other; with "BS" the first block moves on; with "BB" no chain is left.
TEST_F(ParticleGroupChain, ReinitialiseKeepsOnlyStandaloneBlocksAllFree) {
    for (const std::string shape : {"S", "SB", "BS", "SBSB", "BB", "B"}) {
        SCOPED_TRACE(shape);
        ParticleGroupPlan plan = spritePlan();
        // A flag that reinitialising has to leave alone; it is checked at the end beside the one
        // it sets.
        plan.flags = PARTICLE_GROUP_GROW_HEAP;
        GroupBlock b = groupBlock(plan);
        CParticleGroup* g = b.group();
        std::vector<S_PARTICLE_BLOCK*> blocks = build(g, shape);
        // Gives each block two used records out of four, so that a kept block has something to
        // reset and a returned one is not empty.
        for (S_PARTICLE_BLOCK* block : blocks) {
            takeRecord(block, nullptr);
            takeRecord(block, nullptr);
        }
        // A value other than zero, so that the reset of this word can be seen.
        g->setWord(CParticleGroup::RUNTIME_376, 99);
        reinitialiseGroup(g);

        std::vector<S_PARTICLE_BLOCK*> kept;
        for (std::size_t i = 0; i < shape.size(); ++i)
            if (shape[i] == 'S') kept.push_back(blocks[i]);
        EXPECT_EQ(g->firstBlock(), kept.empty() ? nullptr : kept.front());
        // The current block returns to the front. For a chain without standalone blocks both are
        // null.
        EXPECT_EQ(g->currentBlock(), g->firstBlock());
        S_PARTICLE_BLOCK* walk = g->firstBlock();
        // Walks the chain and the expected list together. The ASSERT inside stops before a null or
        // wrong block would be read.
        for (std::size_t i = 0; i < kept.size(); ++i, walk = walk->next) {
            ASSERT_EQ(walk, kept[i]);
            EXPECT_EQ(walk->prev, i == 0 ? nullptr : kept[i - 1]);
            EXPECT_EQ(walk->live, 0);
            EXPECT_EQ(walk->usedList, nullptr);
            EXPECT_NE(walk->freeList, nullptr);
        }
        // Nothing may follow the last kept block; a link left over to a returned block would show
        // here.
        EXPECT_EQ(walk, nullptr);
        EXPECT_EQ(heap->freeBytes, poolFree);  // every borrowed block went back
        EXPECT_EQ(allocator.live(), standaloneCount(shape));
        EXPECT_EQ(g->word(CParticleGroup::RUNTIME_376), 0u);
        EXPECT_NE(g->flags() & PARTICLE_GROUP_PREPARED, 0u);
        EXPECT_NE(g->flags() & PARTICLE_GROUP_GROW_HEAP, 0u);
        opsOf(g).freePool(g, &allocator);
        EXPECT_EQ(allocator.live(), 0);
    }
}

// Unlike reinitialising, this cuts the chain at the first borrowed block and frees all behind it,
// standalone blocks included. "SBS" therefore keeps 1 block and not 2.
TEST_F(ParticleGroupChain, ReleaseBorrowedBlocksFreesFromTheFirstBorrowedOn) {
    struct Case {
        const char* shape;
        std::size_t keep;  // blocks left at the front
    };
    const Case cases[] = {{"S", 1},   {"SS", 2}, {"SB", 1}, {"SBS", 1},
                          {"SSB", 2}, {"B", 0},  {"BS", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        GroupBlock b = groupBlock(spritePlan());
        CParticleGroup* g = b.group();
        std::vector<S_PARTICLE_BLOCK*> blocks = build(g, c.shape);
        releaseBorrowedBlocks(g);
        EXPECT_EQ(chainLength(g->firstBlock()), static_cast<int>(c.keep));
        EXPECT_EQ(g->firstBlock(), c.keep == 0 ? nullptr : blocks.front());
        // The last kept block must end the chain, or later walks would run into freed memory.
        if (c.keep > 0) {
            EXPECT_EQ(blocks[c.keep - 1]->next, nullptr);
        }
        EXPECT_EQ(heap->freeBytes, poolFree);
        // Counts the standalone blocks of the kept front part. For "SBS" that is the "S" in front,
        // so the one behind the borrowed block must have gone back to the allocator.
        EXPECT_EQ(allocator.live(), standaloneCount(std::string(c.shape).substr(0, c.keep)));
        // Must also cope with an empty chain, which is what "B", "BS" and "" leave behind.
        opsOf(g).freePool(g, &allocator);
        EXPECT_EQ(allocator.live(), 0);
    }
}

TEST_F(ParticleGroupChain, CountingAddsLiveAndCapacityOfEveryBlock) {
    GroupBlock b = groupBlock(spritePlan());
    CParticleGroup* g = b.group();
    std::vector<S_PARTICLE_BLOCK*> blocks = build(g, "SB");
    // A growable block of the pool holds what its own part can: 2^n bytes of a block taken
    // for 4 records (the header included), less the header, in records.
    S_PARTICLE_BLOCK* grown = allocateFromPool(heap, 1);
    ASSERT_NE(grown, nullptr);
    ASSERT_TRUE(initRecordsBySize(grown, g->renderDescription()));
    // Whole records only: the division drops the remainder. 1024 / 120 is 8.5 before the header is
    // taken off, so the result is at most 8.
    const std::int32_t grownCapacity =
        static_cast<std::int32_t>((1024 - kParticleBlockHeaderSize) / kTestParticleBytes);
    // Appended by hand, since build() makes only blocks with a fixed number of records.
    blocks.back()->next = grown;
    grown->prev = blocks.back();
    takeRecord(blocks[0], nullptr);
    takeRecord(blocks[1], nullptr);
    takeRecord(blocks[1], nullptr);
    takeRecord(grown, nullptr);
    // Not zero, because counting adds to what the caller passes in; that lets a caller sum several
    // groups. Here 5 grows by 1 + 2 + 1 to 9.
    std::int32_t live = 5;
    std::int32_t capacity = 7;
    countGroupParticles(g, &live, &capacity);
    EXPECT_EQ(live, 5 + 4);
    EXPECT_EQ(capacity, 7 + 4 + 4 + grownCapacity);
    opsOf(g).freePool(g, &allocator);
}

TEST(ParticleGroupPlain, OwnParameterWordsBothWays) {
    struct Word {
        // A run of bytes that is moved: its offset in the parameter block, its offset in the
        // render description and its length.
        std::uint32_t block, render, bytes;
    };
    struct Case {
        std::uint32_t kind;
        std::uint32_t blockBytes;
        // The block word that has no counterpart in the template: setting skips it and getting
        // writes zero.
        std::uint32_t zeroAt;
        // Kind 10's entry {24, 42, 2} moves two bytes only. Block bytes 26 and 27 are in no run,
        // so they must neither reach the template nor be written on the way back.
        std::vector<Word> words;
    };
    const Case cases[] = {
        {10,
         32,
         12,
         {{0, 48, 4}, {4, 52, 4}, {8, 56, 4}, {16, 68, 4}, {20, 72, 4}, {24, 42, 2}, {28, 60, 4}}},
        {11,
         56,
         28,
         {{0, 48, 16},
          {16, 64, 4},
          {20, 68, 4},
          {24, 72, 4},
          {32, 84, 4},
          {36, 88, 4},
          {40, 42, 2},
          {44, 76, 4},
          {48, 92, 4},
          {52, 96, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GroupBlock b = groupBlock(plainPlan(c.kind));
        CParticleGroup* g = b.group();
        std::uint8_t* render = g->renderDescription();
        const std::uint32_t templateBytes =
            c.kind == 10 ? kPlainTemplateBytes10 : kPlainTemplateBytes11;

        // Set: block bytes (100 + i) land at their template bytes; the rest stays 0xEE.
        std::memset(render + 4, 0xEE, templateBytes - 4);
        // Sized for the longer block of kind 11; kind 10 uses the first 32 bytes.
        std::array<std::uint8_t, kPlainParameterBlockBytes11> block{};
        // Distinct values up to 155, so a run that lands in the wrong place is visible. For kind
        // 10, block byte 16 holds 116 and must arrive at template byte 68.
        for (std::size_t i = 0; i < c.blockBytes; ++i) block[i] = static_cast<std::uint8_t>(100 + i);
        setPlainParameterBlock(g, block.data());
        std::vector<std::uint8_t> expected(templateBytes, 0xEE);
        // The first word is the template's size, which the 0xEE filling spared, so it is taken
        // over and not expected as 0xEE.
        std::memcpy(expected.data(), render, 4);
        for (const Word& w : c.words)
            for (std::uint32_t i = 0; i < w.bytes; ++i)
                expected[w.render + i] = static_cast<std::uint8_t>(100 + w.block + i);
        EXPECT_EQ(std::vector<std::uint8_t>(render, render + templateBytes), expected);

        // Get: template bytes (i) come back; the zero word; the rest of the block stays 0xEE.
        for (std::uint32_t i = 4; i < templateBytes; ++i) render[i] = static_cast<std::uint8_t>(i);
        // Exactly as long as the kind's block, with 0xEE marking the bytes that getting must leave
        // alone.
        std::vector<std::uint8_t> out(c.blockBytes, 0xEE);
        getPlainParameterBlock(g, out.data());
        std::vector<std::uint8_t> expectedOut(c.blockBytes, 0xEE);
        for (const Word& w : c.words)
            for (std::uint32_t i = 0; i < w.bytes; ++i)
                expectedOut[w.block + i] = static_cast<std::uint8_t>(w.render + i);
        // For kind 10 this is bytes 12 to 15, between the runs that end at 11 and start at 16. For
        // kind 11 it is bytes 28 to 31.
        std::memset(expectedOut.data() + c.zeroAt, 0, 4);
        EXPECT_EQ(out, expectedOut);
    }
    // Another kind moves nothing.
    GroupBlock sprite = groupBlock(spritePlan());
    // The longer of the two block sizes, so a write meant for either kind would be seen.
    std::vector<std::uint8_t> out(56, 0xEE);
    getPlainParameterBlock(sprite.group(), out.data());
    EXPECT_EQ(out, std::vector<std::uint8_t>(56, 0xEE));
}

TEST(ParticleGroupPlain, EverythingThatTouchesParticlesDoesNothing) {
    for (std::uint32_t kind : {10u, 11u}) {
        GroupBlock b = groupBlock(plainPlan(kind));
        // A copy of the whole block and not just of the record, so a write to the template or the
        // emitters is caught too.
        const std::vector<std::uint8_t> before = b.bytes;
        CParticleGroup* g = b.group();
        const S_PARTICLE_GROUP_OPS& ops = opsOf(g);
        std::uint8_t particle[128] = {};
        ops.updateParticle(g, particle, 1.0f);
        ops.restart(g);
        ops.updateAll(g, 1.0f, true);
        ops.killOrphans(g);
        ops.refreshSource(g);
        ops.updatePlacement(g, 1.0f);
        EXPECT_EQ(b.bytes, before) << kind;
        EXPECT_EQ(std::vector<std::uint8_t>(particle, particle + 128),
                  std::vector<std::uint8_t>(128, 0));
    }
}

// The block check, one group per block.
TEST(ParticleGroupCheck, WellFormedGroupsOfEveryBuiltKindPass) {
    struct Case {
        const char* name;
        ParticleGroupPlan plan;
    };
    // Two frames side by side, the left and right halves of the upper half of the texture.
    ParticleGroupPlan frames = spritePlan();
    frames.frameAnimation = z64test::frameAnimationRecord(FRAME_ANIMATION_LOOP_TIME, 2.0f,
                                                          {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}});
    ParticleGroupPlan noPool = spritePlan();
    noPool.poolA = 0;
    // The limits that still pass: 24 is the first byte behind the pool's record header, 116 + 4
    // and 112 + 8 both end at 120. Lifetime and source overlap here, which the check allows.
    ParticleGroupPlan edges = spritePlan();
    edges.fields = {{PARTICLE_FIELD_AGE, 24},
                    {PARTICLE_FIELD_LIFETIME, kTestParticleBytes - 4},
                    {PARTICLE_FIELD_SOURCE, kTestParticleBytes - 8}};
    // The fields are cleared because the source link at 112 would lie outside a record of 112
    // bytes, and the case would test the fields instead of the size.
    ParticleGroupPlan leastSize = spritePlan();
    leastSize.particleSize = 112;
    leastSize.fields = {};
    ParticleGroupPlan leastQuad = spritePlan(2);
    leastQuad.particleSize = 160;
    // 65535 x 1 is the largest count that passes; 256 x 256 = 65536 is refused in the next test.
    ParticleGroupPlan largestPool = spritePlan();
    largestPool.poolA = 65535;
    largestPool.poolB = 1;
    // The template in the block may be shorter than the particle: 400 - 336 = 64 bytes are stored.
    // 64 is enough for the draw header, while 60 is refused below.
    ParticleGroupPlan span = spritePlan();
    span.particleSize = 400;
    span.templateBoundary = 120;
    span.templateSpan = 336;  // the template keeps 64 bytes
    span.templateBytes = 64;
    // The command list is optional: a zero link passes, whereas the template's link may not be
    // zero.
    ParticleGroupPlan noSpawn = spritePlan();
    noSpawn.spawnDescriptionLink = 0;
    const Case cases[] = {
        {"kind 0", spritePlan(0)},
        {"kind 1", spritePlan(1)},
        {"kind 2", spritePlan(2)},
        {"kind 10", plainPlan(10)},
        {"kind 11", plainPlan(11)},
        {"frame animation", frames},
        {"a x b = 0", noPool},
        {"fields at the record's ends", edges},
        {"the least sprite record", leastSize},
        {"the least quad record", leastQuad},
        {"65535 records", largestPool},
        {"template leaving out a span", span},
        {"no command list", noSpawn},
    };
    for (const Case& c : cases) EXPECT_TRUE(groupBlock(c.plan).check()) << c.name;
}

TEST(ParticleGroupCheck, RefusesWhatTheGroupsCannotUse) {
    struct Case {
        const char* name;
        ParticleGroupPlan plan;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, ParticleGroupPlan plan) { cases.push_back({name, plan}); };
    // Starts from a plan that passes and changes one thing, so that a refusal can be put down to
    // that change.
    auto sprite = [](auto change) {
        ParticleGroupPlan p = spritePlan();
        change(p);
        return p;
    };
    for (std::uint32_t kind : {12u, 13u, 0xFFFFFFFFu}) {
        add("kind without a row", sprite([kind](ParticleGroupPlan& p) {
                p.kind = kind;
                // Large enough for the sprite and quad kinds, so the size is no reason to refuse
                // and the kind has to be.
                p.particleSize = 1024;
            }));
    }
    // Field table.
    add("field past the record", sprite([](ParticleGroupPlan& p) {
            // 117 + 4 = 121, one byte past the record.
            p.fields = {{PARTICLE_FIELD_AGE, kTestParticleBytes - 3}};
        }));
    add("field far past the record", sprite([](ParticleGroupPlan& p) {
            // Adding 4 to this offset overflows a signed 32-bit value; a wrapped, negative end
            // must not pass as being inside.
            p.fields = {{PARTICLE_FIELD_INDEX, 0x7FFFFFFF}};
        }));
    add("pointer field past the record", sprite([](ParticleGroupPlan& p) {
            // 116 would do for a 4-byte field, but a pointer takes 8 bytes and ends at 124.
            p.fields = {{PARTICLE_FIELD_SOURCE, kTestParticleBytes - 4}};
        }));
    add("field inside the pool's record header", sprite([](ParticleGroupPlan& p) {
            // The first 24 bytes of a record belong to the pool, including its list links, so a
            // field written there would break the lists.
            p.fields = {{PARTICLE_FIELD_AGE, 20}};
        }));
    add("negative field other than -1", sprite([](ParticleGroupPlan& p) {
            // Only -1 stands for a field that is not there; other negative offsets would reach
            // before the record.
            p.fields = {{PARTICLE_FIELD_AGE, -2}};
        }));
    // Template size.
    add("record size 0", sprite([](ParticleGroupPlan& p) {
            p.particleSize = 0;
            // The stored bytes remain, so that the size word alone is wrong.
            p.templateBytes = 64;
            p.fields = {};
        }));
    add("record size below the pool's header", sprite([](ParticleGroupPlan& p) {
            p.particleSize = 23;
            p.templateBytes = 64;
            p.fields = {};
        }));
    add("sprite record below its fields", sprite([](ParticleGroupPlan& p) {
            p.particleSize = 111;
            p.fields = {};
        }));
    add("quad record below its fields", sprite([](ParticleGroupPlan& p) {
            p.kind = 2;
            p.particleSize = 159;
            p.fields = {};
        }));
    ParticleGroupPlan plain10 = plainPlan(10);
    // 75 bytes for kind 10 and 99 for kind 11: the last of the own words would reach past the
    // template.
    plain10.particleSize = kPlainTemplateBytes10 - 1;
    add("kind 10 template short of its words", plain10);
    ParticleGroupPlan plain11 = plainPlan(11);
    plain11.particleSize = kPlainTemplateBytes11 - 1;
    add("kind 11 template short of its words", plain11);
    add("template crossing the block's end", sprite([](ParticleGroupPlan& p) {
            // The size word claims 100000 bytes while 200 are stored, which takes the template
            // past the end of the block.
            p.particleSize = 100000;
            p.templateBytes = 200;
        }));
    add("negative span", sprite([](ParticleGroupPlan& p) { p.templateSpan = -4; }));
    add("span leaving no draw header", sprite([](ParticleGroupPlan& p) {
            // Leaves 120 - 60 = 60 bytes of template, less than the 64 that pass in the test
            // above.
            p.templateSpan = static_cast<std::int32_t>(kTestParticleBytes) - 60;
        }));
    // References.
    add("no template", sprite([](ParticleGroupPlan& p) { p.renderDescriptionLink = 0; }));
    add("template before the block",
        sprite([](ParticleGroupPlan& p) { p.renderDescriptionLink = -4096; }));
    // A link close to the largest 32-bit value, so computing the target or its end in 32 bits
    // would overflow.
    add("template past the block",
        sprite([](ParticleGroupPlan& p) { p.renderDescriptionLink = 0x7FFFFFF0; }));
    // The group's link to its system has to lead to the block it lies in, not merely somewhere
    // inside it.
    add("system elsewhere", sprite([](ParticleGroupPlan& p) { p.systemLink = 4; }));
    add("command list past the block",
        sprite([](ParticleGroupPlan& p) { p.spawnDescriptionLink = 0x40000000; }));
    add("frame animation past the block",
        sprite([](ParticleGroupPlan& p) { p.frameAnimationLink = 0x40000000; }));
    add("bad frame animation", sprite([](ParticleGroupPlan& p) {
            p.frameAnimation = z64test::frameAnimationRecord(7, 1.0f, {{0, 0, 1, 1}});
        }));
    add("frame animation short of its frames", sprite([](ParticleGroupPlan& p) {
            p.frameAnimation = z64test::frameAnimationRecord(0, 1.0f, {{0, 0, 1, 1}});
            // The record stores one frame but now claims nine, so reading them would run past the
            // stored data.
            p.frameAnimation[z64test::kFrameRecordCountOffset] = 9;
        }));
    // Families not built yet.
    const std::pair<const char*, std::uint32_t> families[] = {
        {"motion record", 516}, {"attribute operators", 520}, {"second table", 532},
        {"region test", 540},   {"collision settings", 544},
    };
    for (const auto& [name, at] : families) {
        // The name is captured as at = at because C++17 does not let a lambda capture a structured
        // binding directly.
        add(name, sprite([at = at](ParticleGroupPlan& p) { p.recordWords = {{at, 8}}; }));
    }
    ParticleGroupPlan plainOperators = plainPlan(11);
    // Kind 11 has its operators at 516, where the sprite layout has another record (its operators
    // are at 520), so the kind's own field check has to refuse this.
    plainOperators.recordWords = {{516, 1}};
    add("attribute operators of kind 11", plainOperators);
    // Pools.
    add("more than 65535 records", sprite([](ParticleGroupPlan& p) {
            // 256 x 256 = 65536, one more than the limit, from factors that are harmless on their
            // own.
            p.poolA = 256;
            p.poolB = 256;
        }));
    add("factors overflowing 32 bits", sprite([](ParticleGroupPlan& p) {
            // 2^16 x 2^16 = 2^32, which is 0 in 32 bits and would look like a valid empty pool.
            p.poolA = 0x10000;
            p.poolB = 0x10000;
        }));
    add("pool block past 2^31 bytes", sprite([](ParticleGroupPlan& p) {
            // The count is within its limit, but 65535 x 40000 is about 2.62e9 bytes and 2^31 is
            // about 2.15e9.
            p.poolA = 65535;
            p.poolB = 1;
            p.particleSize = 40000;
            p.templateBytes = 64;
            // Leaves 64 stored bytes, so the template itself is acceptable and the block stays
            // small.
            p.templateSpan = 40000 - 64;
        }));
    // Run-time pointer slots from data.
    for (std::uint32_t slot : {352u, 360u, 368u, 384u, 416u, 420u}) {
        // These words must be zero in the data. The runtime takes a value there for a pointer of
        // its own: allocatePool, for one, keeps a first block that it finds set.
        add("run-time slot set", sprite([slot](ParticleGroupPlan& p) {
                p.recordWords = {{slot, 1}};
            }));
    }

    for (const Case& c : cases) {
        GroupBlock b = groupBlock(c.plan);
        EXPECT_FALSE(b.check()) << c.name << " (kind " << c.plan.kind << ")";
    }
}

// The animation's words are read in place: it starts on a word boundary of the block.
TEST(ParticleGroupCheck, RefusesAFrameAnimationOffItsWordBoundary) {
    for (const std::size_t pad : {std::size_t{2}, std::size_t{4}}) {
        ParticleGroupPlan p = spritePlan();
        // Padding in front of the record: 2 bytes push it off its word boundary and 4 bytes move
        // it to the next one.
        p.frameAnimation = std::vector<std::uint8_t>(pad, 0);
        const std::vector<std::uint8_t> record =
            z64test::frameAnimationRecord(FRAME_ANIMATION_LOOP_TIME, 2.0f, {{0, 0, 1, 1}});
        p.frameAnimation.insert(p.frameAnimation.end(), record.begin(), record.end());
        GroupBlock b = groupBlock(p);
        std::int32_t link;
        std::memcpy(&link, b.record() + 512, 4);
        // Moves the link past the padding to where the animation record really starts.
        link += static_cast<std::int32_t>(pad);
        std::memcpy(b.bytes.data() + b.placed.record + 512, &link, 4);
        // The case with 4 bytes must pass, which shows that the alignment is what is refused and
        // not the padding or the changed link.
        EXPECT_EQ(b.check(), pad == 4) << pad;
    }
}

TEST(ParticleGroupCheck, RefusesARecordCrossingTheBlockEnd) {
    for (std::uint32_t kind : {0u, 2u, 10u, 11u}) {
        GroupBlock b = groupBlock(kind <= 2 ? spritePlan(kind) : plainPlan(kind));
        // The size of this kind's record, so that the last cut leaves out exactly one byte of it.
        const std::size_t recordBytes = z64test::particleGroupRecordBytes(kind);
        const std::uint8_t* begin = b.bytes.data();
        EXPECT_TRUE(
            checkParticleGroup(b.record(), begin, b.record() + b.bytes.size() - b.placed.record));
        // The end inside the record: its template and the record's tail lie outside.
        for (std::size_t cut : {std::size_t{0}, std::size_t{4}, std::size_t{8}, recordBytes - 1}) {
            // With cuts of 0, 4 and 8 not even the head fits, so the check has to compare the
            // range before it reads the kind or a link.
            EXPECT_FALSE(checkParticleGroup(b.record(), begin, b.record() + cut))
                << kind << " cut at " << cut;
        }
        // A record outside the block.
        EXPECT_FALSE(checkParticleGroup(b.record(), b.record() + 4, b.record() + 4 + 600));
    }
}

}  // namespace
}  // namespace mgfx
