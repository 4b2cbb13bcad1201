// The particle-system block check: good blocks of every built group kind pass; each damaged
// block is refused, and an effect record carrying it gives no effect and allocates nothing.
#include "gfx/effect/particle/particle_block_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "gfx/effect/particle/effect_draw_record.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "testing/byte_writer.h"
#include "testing/failing_allocator.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_chain_records.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_group_records.h"
#include "testing/particle_nested_records.h"
#include "testing/particle_trail_records.h"

namespace mgfx {
namespace particle_block_check_test {

using Bytes = std::vector<std::uint8_t>;
using z64test::ParticleGroupPlan;
using z64test::ParticleSystemPlan;

// Test blocks are built in memory from plans, some are damaged by overwriting words at offsets
// recorded during placement, and the bytes go both to checkParticleSystemBlock and to
// CParticleEffect::createFromMemory, whose answers must agree. Plan helpers describe groups,
// spawners and emitters; build and emittingBlock turn them into bytes plus placement offsets;
// putWord, linkAt and shareTemplate edit those bytes. Edits rely on offsets of one particular
// build, so an edit belongs to a copy of the block it was measured on. A new counting allocator
// for each creation shows that refusals request nothing and that accepted effects give everything
// back. The last two tests run the same check over the fuzz corpus and then play its valid blocks.
ParticleGroupPlan groupOfKind(std::uint32_t kind) {
    ParticleGroupPlan g;
    g.kind = kind;
    // Kinds 10 and 11 get a particle size of their own but no field list; the refusal test later
    // lowers kind 10's size to 60 and expects that block to fail.
    if (kind == 10) g.particleSize = 76;
    if (kind == 11) g.particleSize = 100;
    if (kind <= 1) {
        // Each pair is a field index and its byte offset in the particle record. Kinds 0 and 1
        // need only fields 3 and 4 here, at the sprite layout's offsets.
        g.fields = {{3, z64test::kSpriteAgeOffset}, {4, z64test::kSpriteLifetimeOffset}};
    }
    if (kind == 2) {  // the frame state behind a 4x4 placement
        g.particleSize = 160;
        // The two words fill the end of the 160-byte record: field 4 covers bytes 152 to 155 and
        // field 3 covers 156 to 159, so a smaller particleSize would push them outside.
        g.fields = {{3, 156}, {4, 152}};
    }
    return g;
}

// The header, the given groups (each placed with its template and command list) and the group
// table; 'edit' may change the bytes afterwards (offsets known from the placement).
struct Built {
    // Offsets in 'placed' count from the first byte of 'block', and placed[i] belongs to the i-th
    // group handed to build.
    Bytes block;
    std::vector<z64test::PlacedParticleGroup> placed;
};
Built build(const std::vector<ParticleGroupPlan>& groups, const ParticleSystemPlan& plan = {}) {
    Built out;
    // The callback places the groups while the block is being written and returns their record
    // offsets, from which the group table is made. It also fills out.placed through the reference,
    // so the offsets are known once this call returns.
    out.block = z64test::particleSystemBlock(plan, [&](z64test::ParticleBlockWriter& w) {
        std::vector<std::size_t> at;
        for (const ParticleGroupPlan& g : groups) {
            out.placed.push_back(z64test::placeParticleGroup(w, g));
            // Keeping the order of 'groups' makes table entry i lead to groups[i]; the tests edit
            // entries by that index.
            at.push_back(out.placed.back().record);
        }
        return at;
    });
    return out;
}

// Copying with memcpy allows any byte offset, aligned or not. There is no bounds check, so the
// caller must keep at + 4 within the block.
void putWord(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
std::uint32_t wordAt(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
// Offset of the group table entry i.
std::size_t groupEntry(const Bytes& b, std::size_t i) {
    // Word 32 holds a signed link counted from its own position, not from the block start. With 40
    // stored there, the table starts at 72 and entry 1 is at 76.
    return 32 + static_cast<std::int32_t>(wordAt(b, 32)) + 4 * i;
}

// The block in an effect record, created from memory with 'available' bytes behind the kind
// word (by default exactly the record).
CParticleEffect* createFrom(const Bytes& block, z64test::FailingAllocator& allocator,
                            long shortBy = 0) {
    // The block follows 84 bytes of zeros, the first 4 of which are the kind word that the cursor
    // skips. The vector is local, so its bytes are gone by the time a test uses the returned
    // effect.
    Bytes record(84, 0);
    record.insert(record.end(), block.begin(), block.end());
    const std::uint8_t* cursor = record.data() + 4;
    // The length counts from the cursor: 80 prefix bytes plus the block, less shortBy. A shortBy
    // of 1 leaves the block whole in memory but announces one byte fewer than its size word
    // claims.
    return CParticleEffect::createFromMemory(&cursor,
                                             record.size() - 4 - static_cast<std::size_t>(shortBy),
                                             &allocator, nullptr, nullptr);
}

TEST(ParticleBlockCheckTest, AcceptsEmptyListsAndEveryBuiltKind) {
    struct Case {
        const char* what;
        Built built;
    };
    const Case cases[] = {
        {"no group", build({})},
        {"kind 0", build({groupOfKind(0)})},
        {"kind 1", build({groupOfKind(1)})},
        {"kind 2", build({groupOfKind(2)})},
        {"kind 10", build({groupOfKind(10)})},
        {"kind 11", build({groupOfKind(11)})},
        {"three groups", build({groupOfKind(0), groupOfKind(2), groupOfKind(11)})},
        {"bytes behind the table", build({groupOfKind(0)}, ParticleSystemPlan{.tailBytes = 9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(checkParticleSystemBlock(c.built.block.data(), c.built.block.size()));
        z64test::FailingAllocator allocator;
        // Creating the effect as well shows that the loader takes what the check accepts. The
        // ASSERT keeps a null effect from reaching release, and the live count is read only after
        // release.
        CParticleEffect* e = createFrom(c.built.block, allocator);
        ASSERT_NE(e, nullptr);
        e->release();
        EXPECT_EQ(allocator.live(), 0);
    }
}

// The template link (byte 20) of the group record at 'record' pointed at 'templ'.
void shareTemplate(Bytes& b, std::size_t record, std::size_t templ) {
    // The link is relative to byte 20 of the record itself. For a record at 200 and a template at
    // 100 it is 100 - 220 = -120, stored as 0xFFFFFF88; subtracting in 64-bit signed arithmetic
    // keeps a backward link correct before it is cut to 32 bits.
    putWord(b, record + 20,
            static_cast<std::uint32_t>(static_cast<std::int64_t>(templ) -
                                       static_cast<std::int64_t>(record + 20)));
}

// Kind 9 has its own plan type; every other value goes through the trail plan, so callers should
// pass only strip kinds.
ParticleGroupPlan stripOfKind(std::uint32_t kind) {
    if (kind == 9) {
        z64test::ChainGroupPlan chain;
        chain.group.particleSize = z64test::kChainLeastParticleBytes;
        return z64test::chainGroupPlan(chain);
    }
    z64test::TrailGroupPlan trail;
    trail.kind = kind;
    ParticleGroupPlan g = z64test::trailGroupPlan(trail);
    // The command list is replaced by the one made for this kind, after the plan has been turned
    // into a group plan.
    g.commandList = z64test::particleCommandList(z64test::trailSpawnCommands(kind));
    return g;
}

TEST(ParticleBlockCheckTest, AStripGroupKeepsItsTemplateToItself) {
    // The strip kinds bind themselves into their template at every restart: a template shared
    // with any other group would draw that group's particles through the wrong group.
    ParticleGroupPlan quietTrail = stripOfKind(4);  // a draw kind a sprite group may share
    quietTrail.drawHeader.kind = DRAW_KIND_NOTHING;
    ParticleGroupPlan sprite = groupOfKind(0);
    // With the trail's particle size and template span, the sprite group can take over the trail's
    // template without a size mismatch, which would be a second reason for refusal.
    sprite.particleSize = quietTrail.particleSize;
    sprite.templateSpan = quietTrail.templateSpan;
    struct Case {
        const char* what;
        std::vector<ParticleGroupPlan> groups;
        // The other group, 1 - taker, gives its template. In both mixed cases the sprite group is
        // the taker, once behind the trail in the table and once ahead of it, so the rule is tried
        // in both table orders.
        std::size_t taker;  // 0 or 1: takes the other's template
        bool shared;
    };
    const Case cases[] = {
        {"two sprite groups", {groupOfKind(0), groupOfKind(0)}, 1, true},
        {"two chains", {stripOfKind(9), stripOfKind(9)}, 1, false},
        {"two camera-facing trails", {stripOfKind(4), stripOfKind(4)}, 1, false},
        {"two edge ribbons", {stripOfKind(6), stripOfKind(6)}, 1, false},
        {"a trail, then a sprite group", {quietTrail, sprite}, 1, false},
        {"a sprite group, then a trail", {sprite, quietTrail}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Built built = build(c.groups);
        // The block must pass before the edit; otherwise an expected refusal below would prove
        // nothing about sharing.
        ASSERT_TRUE(checkParticleSystemBlock(built.block.data(), built.block.size()));
        shareTemplate(built.block, built.placed[c.taker].record,
                      built.placed[1 - c.taker].renderDescription);
        EXPECT_EQ(checkParticleSystemBlock(built.block.data(), built.block.size()), c.shared);
    }

    // A chain hanging under a kind-8 group counts as any other.
    z64test::PlacedNestedLists lists;
    z64test::NestedGroupPlan parent;
    parent.kind = 8;
    parent.group.particleSize = z64test::kNested8LeastParticleBytes;
    parent.group.fields = {{3, z64test::kNested8AgeAt}, {4, z64test::kNested8LifetimeAt}};
    parent.children = {stripOfKind(9)};
    // The child's offset is not in Built::placed, which covers top-level groups only. It is
    // written to 'lists' during build, so 'lists' must outlive that call and be read after it.
    parent.placed = &lists;
    Built nested = build({z64test::nestedGroupPlan(parent), stripOfKind(9)});
    ASSERT_TRUE(checkParticleSystemBlock(nested.block.data(), nested.block.size()));
    ASSERT_EQ(lists.children.size(), 1u);
    const std::size_t child = lists.children[0];
    // The child's own template link is resolved here: position of the link (child + 20) plus its
    // signed value gives an offset from the block start.
    const std::int64_t childTemplate = static_cast<std::int64_t>(child + 20) +
                                       static_cast<std::int32_t>(wordAt(nested.block, child + 20));
    // placed[1] is the top-level chain, which now uses the template of the chain nested below
    // placed[0]. The two meet only if nested groups are checked together with the table's groups.
    shareTemplate(nested.block, nested.placed[1].record, static_cast<std::size_t>(childTemplate));
    EXPECT_FALSE(checkParticleSystemBlock(nested.block.data(), nested.block.size()));
}

TEST(ParticleBlockCheckTest, RefusesDamagedBlocksWithNothingAllocated) {
    const Built good = build({groupOfKind(0), groupOfKind(10)});
    const std::size_t first = good.placed[0].record;
    const std::size_t size = good.block.size();
    // Every edited case below is a copy of this block, so it has to pass undamaged for a refusal
    // to be due to the edit.
    ASSERT_TRUE(checkParticleSystemBlock(good.block.data(), size));
    using Edit = std::function<void(Bytes&)>;
    auto word = [](std::size_t at, std::uint32_t v) {
        // The captures are by value because the returned Edit runs after this lambda's parameters
        // are gone.
        return Edit([=](Bytes& b) { putWord(b, at, v); });
    };
    auto groupWord = [&](std::size_t at, std::uint32_t v) { return word(first + at, v); };
    // Only the kind number changes; sizes and fields stay those of kind 0. Kinds 3 and 9 are
    // therefore refused here although the corpus has valid groups of such kinds.
    auto withKind = [](std::uint32_t kind, ParticleGroupPlan g = groupOfKind(0)) {
        g.kind = kind;
        return build({g}).block;
    };
    struct Case {
        const char* what;
        Bytes block;
        // Used by createFrom only. A case that sets it carries undamaged bytes, and the damage
        // lies in the announced length.
        long shortBy = 0;  // bytes the record lacks behind the block's end
    };
    auto edited = [&](const Edit& edit) {
        // Each edit works on its own copy, so cases cannot affect each other and the offsets taken
        // from 'good' stay right.
        Bytes b = good.block;
        edit(b);
        return b;
    };
    ParticleGroupPlan smallTemplate = groupOfKind(0);
    smallTemplate.particleSize = 20;
    ParticleGroupPlan smallPlain = groupOfKind(10);
    smallPlain.particleSize = 60;
    ParticleGroupPlan fieldPast = groupOfKind(0);
    // An offset equal to particleSize is the first one past the end: with a size of 100, a field
    // at 100 would start right behind byte 99.
    fieldPast.fields.push_back({36, static_cast<std::int32_t>(fieldPast.particleSize)});
    const Case cases[] = {
        {"size below the header", z64test::particleSystemBlock({.size = 71})},
        {"size 0", z64test::particleSystemBlock({.size = 0})},
        {"size past the record", good.block, 1},
        {"group table before the block", edited(word(32, static_cast<std::uint32_t>(-40)))},
        {"group table past the end", edited(word(32, static_cast<std::uint32_t>(size)))},
        {"emitter table past the end", edited(word(24, static_cast<std::uint32_t>(size)))},
        {"group count past the table", edited(word(16, 3))},
        {"group entry past the end", edited(word(groupEntry(good.block, 1), 0x10000))},
        {"group entry into the header", edited([&](Bytes& b) {
             const std::size_t e = groupEntry(b, 0);
             // A link of minus its own position leads to offset 0, so the group record would lie
             // on the block header.
             putWord(b, e, static_cast<std::uint32_t>(-static_cast<std::int64_t>(e)));
         })},
        {"group record crossing the end",
         [&] {
             Bytes b = good.block;
             b.resize(good.placed[1].record + 300);
             // The size word is lowered along with the bytes. Left alone, it would exceed the
             // available length, and the block would be refused for that instead.
             putWord(b, 0, static_cast<std::uint32_t>(b.size()));
             return b;
         }()},
        {"misaligned group record",
         edited([&](Bytes& b) { putWord(b, groupEntry(b, 0), wordAt(b, groupEntry(b, 0)) + 2); })},
        {"the same group twice",
         edited([&](Bytes& b) { putWord(b, groupEntry(b, 1), wordAt(b, groupEntry(b, 0)) - 4); })},
        {"kind 12", withKind(12)},
        {"kind 0xFFFFFFFF", withKind(0xFFFFFFFFu)},
        {"kind 3 (not built)", withKind(3)},
        {"kind 9 (not built)", withKind(9)},
        {"field offset past the particle record", build({fieldPast}).block},
        {"template size below the record header", build({smallTemplate}).block},
        {"template size below kind 10's fields", build({smallPlain}).block},
        {"template outside the block", edited(groupWord(20, 0x7FFFFFF0u))},
        {"a pre-roll past 3600 steps", edited(word(64, 3601))},
        {"an emitter", edited(word(8, 1))},
        {"a spawner", edited(word(12, 1))},
        {"a force count its table cannot back", edited(word(20, 1))},
        {"a modifier", edited(groupWord(520, 1))},
        {"a motion record", edited(groupWord(516, 4))},
        {"a region test", edited(groupWord(540, 4))},
        {"a collision descriptor", edited(groupWord(544, 4))},
        {"a pointer in a runtime slot", edited(groupWord(416, 1))},
        {"a command count its bytes cannot back",
         edited([&](Bytes& b) { putWord(b, good.placed[0].spawnDescription, 0x40000000u); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shortened case is skipped here because its bytes form a good block when passed with
        // their full size; only the creation below sees the missing byte.
        if (c.shortBy == 0) {
            EXPECT_FALSE(checkParticleSystemBlock(c.block.data(), c.block.size()));
        }
        z64test::FailingAllocator allocator;
        EXPECT_EQ(createFrom(c.block, allocator, c.shortBy), nullptr);
        // Requests are counted rather than live allocations, so memory taken and given back before
        // the refusal would also fail the test.
        EXPECT_EQ(allocator.requests(), 0);
    }
    // Fewer bytes than a header: refused before the size word is read.
    EXPECT_FALSE(checkParticleSystemBlock(good.block.data(), 71));
}

// A group, a spawner targeting it and an emitter linking the spawner; 'edit' changes the plan.
z64test::BuiltParticleBlock emittingBlock(
    const std::function<void(z64test::ParticleBlockPlan&)>& edit = {}) {
    z64test::ParticleBlockPlan plan;
    plan.groups = {groupOfKind(0)};
    // The 0 is the index of the targeted group in plan.groups; the emitter's links below are
    // likewise indices into plan.spawners. Removing or reordering entries in an edit changes what
    // they mean.
    plan.spawners = {{z64test::ParticleSpawnerPlan{}, 0}};
    z64test::ParticleEmitterPlan e;
    e.links = {0};
    plan.emitters = {e};
    // The edit runs before the bytes exist, so the offsets in the result already fit the changed
    // plan. An empty function is skipped, since calling one throws.
    if (edit) edit(plan);
    return z64test::buildParticleBlock(plan);
}

void linkAt(Bytes& b, std::size_t field, std::size_t target) {
    // Both arguments are offsets from the block start, and the stored value is their signed
    // difference, negative when the target lies before the field.
    putWord(b, field,
            static_cast<std::uint32_t>(static_cast<std::int64_t>(target) -
                                       static_cast<std::int64_t>(field)));
}

TEST(ParticleBlockCheckTest, AcceptsEmittersAndSpawners) {
    using Plan = z64test::ParticleBlockPlan;
    struct Case {
        const char* what;
        Bytes block;
    };
    std::vector<Case> cases = {
        {"one emitter, one link", emittingBlock().bytes},
        {"an emitter without links",
         emittingBlock([](Plan& p) { p.emitters[0].links = {}; }).bytes},
        {"two emitters sharing a spawner, one linking it twice", emittingBlock([](Plan& p) {
                                                                     p.emitters.push_back(
                                                                         p.emitters[0]);
                                                                     // Both entries name spawner 0, which the first
                                                                     // emitter links too. Spawners may be linked
                                                                     // repeatedly; only their own table entries must be
                                                                     // distinct.
                                                                     p.emitters[1].links = {0, 0};
                                                                 }).bytes},
        {"a pristine shape and an attachment",
         emittingBlock([](Plan& p) {
             p.emitters[0].shape = {.kind = 0};
             p.emitters[0].pristine = z64test::EmissionShapeRecord{.kind = 2, .size = 124};
             // The kinds differ, 0 for the live shape and 2 for the pristine one, with the
             // pristine size set explicitly to 124. The refusal test holds the counterpart, a
             // pristine shape whose size does not fit.
             p.emitters[0].attached = true;
         }).bytes},
        {"a kind-11 shape", emittingBlock([](Plan& p) {
                                p.emitters[0].shape = {.kind = 11};
                                p.emitters[0].pristine = p.emitters[0].shape;
                            }).bytes},
        {"a longer emitter record",
         emittingBlock([](Plan& p) { p.emitters[0].recordBytes = 416; }).bytes},
    };
    // A spawner's velocity shape that is the emitter's live shape, and two spawners sharing one
    // count program: shared, not overlapping.
    {
        z64test::BuiltParticleBlock b = emittingBlock([](Plan& p) {
            // The spawner gets a velocity shape of its own first, and only its link is redirected
            // below; the copy made on the next line keeps pointing at its own shape.
            p.spawners[0].plan.velocityShape = z64test::EmissionShapeRecord{.kind = 10};
            p.spawners.push_back(p.spawners[0]);
        });
        // The emitter's live shape is now reached from two records. Both report the same span,
        // which is allowed for written spans, whereas a partial overlap is not.
        linkAt(b.bytes, b.spawners[0].record + S_PARTICLE_SPAWNER::VELOCITY_SHAPE,
               b.emitters[0].shape);
        // Spawner 1 now reads spawner 0's count program. Programs are read-only data, so sharing
        // one is allowed.
        linkAt(b.bytes, b.spawners[1].record + S_PARTICLE_SPAWNER::COUNT_PROGRAM,
               b.spawners[0].at(S_PARTICLE_SPAWNER::COUNT_PROGRAM));
        cases.push_back({"shared shape and program", b.bytes});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(checkParticleSystemBlock(c.block.data(), c.block.size()));
        z64test::FailingAllocator allocator;
        CParticleEffect* e = createFrom(c.block, allocator);
        ASSERT_NE(e, nullptr);
        // The effect's counts must match header words 8 and 12, so a loader that dropped an
        // emitter or spawner would be noticed.
        EXPECT_EQ(e->emitterCount(), wordAt(c.block, 8));
        EXPECT_EQ(e->spawnerCount(), wordAt(c.block, 12));
        e->release();
        EXPECT_EQ(allocator.live(), 0);
    }
}

TEST(ParticleBlockCheckTest, RefusesDamagedEmittersAndWhatTheyReach) {
    using Plan = z64test::ParticleBlockPlan;
    const z64test::BuiltParticleBlock good = emittingBlock();
    ASSERT_TRUE(checkParticleSystemBlock(good.bytes.data(), good.bytes.size()));
    const std::size_t emitter = good.emitters[0].record;
    const std::size_t spawner = good.spawners[0].record;
    auto edited = [&](const std::function<void(Bytes&)>& edit) {
        Bytes b = good.bytes;
        edit(b);
        return b;
    };
    auto planned = [](const std::function<void(Plan&)>& edit) { return emittingBlock(edit).bytes; };
    auto emitterWord = [&](std::size_t at, std::uint32_t v) {
        return edited([=](Bytes& b) { putWord(b, emitter + at, v); });
    };
    // Word 24 links to the emitter table relative to itself, as word 32 does for groups. The sum
    // is the offset of the first entry, the one the edits below change.
    const std::size_t emitterEntry = 24 + static_cast<std::int32_t>(wordAt(good.bytes, 24));
    struct Case {
        const char* what;
        Bytes block;
    };
    const Case cases[] = {
        {"operators", emitterWord(z64test::kEmitterOperatorCountAt, 1)},
        {"a record of 399 bytes", planned([](Plan& p) { p.emitters[0].size = 399; })},
        {"a record past the block", emitterWord(0, 0x10000)},
        {"a misaligned record",
         edited([&](Bytes& b) { putWord(b, emitterEntry, wordAt(b, emitterEntry) + 2); })},
        {"an entry outside the block",
         edited([&](Bytes& b) { putWord(b, emitterEntry, 0x40000000u); })},
        {"a link to a group",
         edited([&](Bytes& b) { linkAt(b, good.emitters[0].linkTable, good.groups[0].record); })},
        {"a link into a spawner record",
         edited([&](Bytes& b) { linkAt(b, good.emitters[0].linkTable, spawner + 4); })},
        {"more links than the table holds", emitterWord(z64test::kEmitterLinkCountAt, 0x40000000u)},
        {"no live shape", emitterWord(z64test::kEmitterShapeAt, 0)},
        {"a live shape outside the block", emitterWord(z64test::kEmitterShapeAt, 0x7FFFFFF0u)},
        {"a live shape of kind 12",
         planned([](Plan& p) { p.emitters[0].shape = {.kind = 12, .size = 80}; })},
        {"a pristine shape of another size", planned([](Plan& p) {
             // The live shape keeps the plan's default, so only the pristine record changes and
             // the two sizes no longer agree.
             p.emitters[0].pristine = z64test::EmissionShapeRecord{.kind = 0};
         })},
        {"a pristine shape of kind 12", planned([](Plan& p) {
             p.emitters[0].pristine = z64test::EmissionShapeRecord{.kind = 12, .size = 80};
         })},
        {"a texture pointer in the file", planned([](Plan& p) {
             p.emitters[0].shape = {.kind = 11, .textureWords = {1, 0}};
         })},
        {"an attachment that is not the block",
         edited([&](Bytes& b) { linkAt(b, emitter + z64test::kEmitterAttachmentAt, emitter); })},
        {"a pointer in the node's run-time slots",
         planned([](Plan& p) { p.emitters[0].node.sourceWords[1] = 0x100; })},
        {"a live shape that is a spawner record",
         edited([&](Bytes& b) { linkAt(b, emitter + z64test::kEmitterShapeAt, spawner); })},
        {"a link table inside the emitter record", edited([&](Bytes& b) {
             linkAt(b, emitter + z64test::kEmitterLinkTableAt, emitter + 152);
             // The word at byte 152 is made a proper link to the spawner, so the moved table reads
             // correctly. What remains wrong is that it lies inside a record the runtime writes.
             linkAt(b, emitter + 152, spawner);
         })},
        // A constant program written into the emitter's parameters: message 6 would rewrite it.
        {"a count program inside the emitter record", edited([&](Bytes& b) {
             putWord(b, emitter + 12, 0);
             linkAt(b, spawner + S_PARTICLE_SPAWNER::COUNT_PROGRAM, emitter);
         })},
        {"a spawner targeting an emitter",
         edited([&](Bytes& b) { linkAt(b, spawner + S_PARTICLE_SPAWNER::TARGET_GROUP, emitter); })},
        {"a force count its table cannot back", edited([&](Bytes& b) { putWord(b, 20, 1); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(checkParticleSystemBlock(c.block.data(), c.block.size()));
        // A new allocator for each case starts its request count at zero.
        z64test::FailingAllocator allocator;
        EXPECT_EQ(createFrom(c.block, allocator), nullptr);
        EXPECT_EQ(allocator.requests(), 0);
    }
}

// The fuzz corpus: its valid blocks (every kind of every record family among them) pass, and
// each damaged one is refused.
TEST(ParticleBlockCheckCorpus, ValidFilesPassAndDamagedOnesAreRefused) {
    for (const z64test::ParticleBlockCorpusFile& f : z64test::particleBlockCorpus()) {
        SCOPED_TRACE(f.name);
        // Comparing with f.valid tests both directions: a valid file refused fails just as a
        // damaged one accepted does.
        EXPECT_EQ(checkParticleSystemBlock(f.bytes.data(), f.bytes.size()), f.valid);
    }
}

// Live particles of the group's own blocks.
std::int32_t kindCorpusOwnLive(CParticleGroup* g) {
    std::int32_t live = 0;
    // Only the blocks linked from this group are walked. Particles of child groups are left out,
    // which the corpus test uses to tell the two apart.
    for (S_PARTICLE_BLOCK* b = g->firstBlock(); b != nullptr; b = b->next) live += b->live;
    return live;
}

// The corpus's valid blocks with groups of kinds 3 to 9 play: within a second of 1/60 steps each
// has live particles, the children of its nested groups among them when it has any, and
// everything made is given back.
TEST(ParticleKindCorpus, ValidFilesOfTheNewKindsBirthParticles) {
    // Counts the files that were really played, so that the loop cannot pass by skipping
    // everything.
    int played = 0;
    for (const z64test::ParticleBlockCorpusFile& f : z64test::particleBlockCorpus()) {
        if (!f.valid) continue;
        SCOPED_TRACE(f.name);
        z64test::FailingAllocator allocator;
        CParticleEffect* e = createFrom(f.bytes, allocator);
        ASSERT_NE(e, nullptr);
        bool newKinds = false, nested = false;
        for (std::uint32_t i = 0; i < e->groupCount(); ++i) {
            const std::uint32_t kind = e->group(i)->kind();
            // One group of kinds 3 to 9 is enough to have the whole effect played; files without
            // any are still created and released.
            newKinds |= kind >= 3 && kind <= 9;
            nested |= CParticleGroup::isNestedKind(kind);
        }
        if (newKinds) {
            ++played;
            std::int32_t most = 0, mostChildren = 0;
            for (int step = 0; step < 60; ++step) {
                e->advance(1.0f / 60.0f);
                std::int32_t live = 0, capacity = 0;
                // This count takes in child groups, while the sum over the effect's own groups
                // does not. With 12 live in all and 5 in own blocks, 7 belong to children.
                e->countParticles(&live, &capacity);
                std::int32_t own = 0;
                for (std::uint32_t i = 0; i < e->groupCount(); ++i)
                    own += kindCorpusOwnLive(e->group(i));
                // The peak over all 60 steps is kept because particles may die before the last
                // one; looking only at the end could miss a short burst.
                most = std::max(most, live);
                mostChildren = std::max(mostChildren, live - own);
            }
            EXPECT_GT(most, 0);
            // Files without a nested group have no children, so the difference would stay 0 and
            // must not be tested.
            if (nested) {
                EXPECT_GT(mostChildren, 0);
            }
        }
        e->release();
        EXPECT_EQ(allocator.live(), 0);
    }
    // Guards against a corpus that lost its files of these kinds: with fewer than nine played the
    // test fails, even if each check inside the loop passed.
    EXPECT_GE(played, 9);
}

}  // namespace particle_block_check_test
}  // namespace mgfx
