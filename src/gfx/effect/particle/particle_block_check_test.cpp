// The particle-system block check: good blocks of every built group kind pass; each damaged
// block is refused, and an effect record carrying it gives no effect and allocates nothing.
#include "gfx/effect/particle/particle_block_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "gfx/effect/particle/particle_effect.h"
#include "testing/byte_writer.h"
#include "testing/failing_allocator.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_group_records.h"

namespace mgfx {
namespace particle_block_check_test {

using Bytes = std::vector<std::uint8_t>;
using z64test::ParticleGroupPlan;
using z64test::ParticleSystemPlan;

ParticleGroupPlan groupOfKind(std::uint32_t kind) {
    ParticleGroupPlan g;
    g.kind = kind;
    if (kind == 10) g.particleSize = 76;
    if (kind == 11) g.particleSize = 100;
    if (kind <= 1) {
        g.fields = {{3, z64test::kSpriteAgeOffset}, {4, z64test::kSpriteLifetimeOffset}};
    }
    if (kind == 2) {  // the frame state behind a 4x4 placement
        g.particleSize = 160;
        g.fields = {{3, 156}, {4, 152}};
    }
    return g;
}

// The header, the given groups (each placed with its template and command list) and the group
// table; 'edit' may change the bytes afterwards (offsets known from the placement).
struct Built {
    Bytes block;
    std::vector<z64test::PlacedParticleGroup> placed;
};
Built build(const std::vector<ParticleGroupPlan>& groups, const ParticleSystemPlan& plan = {}) {
    Built out;
    out.block = z64test::particleSystemBlock(plan, [&](z64test::ParticleBlockWriter& w) {
        std::vector<std::size_t> at;
        for (const ParticleGroupPlan& g : groups) {
            out.placed.push_back(z64test::placeParticleGroup(w, g));
            at.push_back(out.placed.back().record);
        }
        return at;
    });
    return out;
}

void putWord(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
std::uint32_t wordAt(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
// Offset of the group table entry i.
std::size_t groupEntry(const Bytes& b, std::size_t i) {
    return 32 + static_cast<std::int32_t>(wordAt(b, 32)) + 4 * i;
}

// The block in an effect record, created from memory with 'available' bytes behind the kind
// word (by default exactly the record).
CParticleEffect* createFrom(const Bytes& block, z64test::FailingAllocator& allocator,
                            long shortBy = 0) {
    Bytes record(84, 0);
    record.insert(record.end(), block.begin(), block.end());
    const std::uint8_t* cursor = record.data() + 4;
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
        CParticleEffect* e = createFrom(c.built.block, allocator);
        ASSERT_NE(e, nullptr);
        e->release();
        EXPECT_EQ(allocator.live(), 0);
    }
    // Two groups may share one template.
    Built shared = build({groupOfKind(0), groupOfKind(0)});
    const std::size_t second = shared.placed[1].record;
    putWord(
        shared.block, second + 20,
        static_cast<std::uint32_t>(static_cast<std::int64_t>(shared.placed[0].renderDescription) -
                                   static_cast<std::int64_t>(second + 20)));
    EXPECT_TRUE(checkParticleSystemBlock(shared.block.data(), shared.block.size()));
}

TEST(ParticleBlockCheckTest, RefusesDamagedBlocksWithNothingAllocated) {
    const Built good = build({groupOfKind(0), groupOfKind(10)});
    const std::size_t first = good.placed[0].record;
    const std::size_t size = good.block.size();
    ASSERT_TRUE(checkParticleSystemBlock(good.block.data(), size));
    using Edit = std::function<void(Bytes&)>;
    auto word = [](std::size_t at, std::uint32_t v) {
        return Edit([=](Bytes& b) { putWord(b, at, v); });
    };
    auto groupWord = [&](std::size_t at, std::uint32_t v) { return word(first + at, v); };
    auto withKind = [](std::uint32_t kind, ParticleGroupPlan g = groupOfKind(0)) {
        g.kind = kind;
        return build({g}).block;
    };
    struct Case {
        const char* what;
        Bytes block;
        long shortBy = 0;  // bytes the record lacks behind the block's end
    };
    auto edited = [&](const Edit& edit) {
        Bytes b = good.block;
        edit(b);
        return b;
    };
    ParticleGroupPlan smallTemplate = groupOfKind(0);
    smallTemplate.particleSize = 20;
    ParticleGroupPlan smallPlain = groupOfKind(10);
    smallPlain.particleSize = 60;
    ParticleGroupPlan fieldPast = groupOfKind(0);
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
             putWord(b, e, static_cast<std::uint32_t>(-static_cast<std::int64_t>(e)));
         })},
        {"group record crossing the end",
         [&] {
             Bytes b = good.block;
             b.resize(good.placed[1].record + 300);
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
        {"a force", edited(word(20, 1))},
        {"a modifier", edited(groupWord(520, 1))},
        {"a motion record", edited(groupWord(516, 4))},
        {"a region test", edited(groupWord(540, 4))},
        {"a collision descriptor", edited(groupWord(544, 4))},
        {"a pointer in a runtime slot", edited(groupWord(416, 1))},
        {"a command list with commands",
         edited([&](Bytes& b) { putWord(b, good.placed[0].spawnDescription, 1); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.shortBy == 0) {
            EXPECT_FALSE(checkParticleSystemBlock(c.block.data(), c.block.size()));
        }
        z64test::FailingAllocator allocator;
        EXPECT_EQ(createFrom(c.block, allocator, c.shortBy), nullptr);
        EXPECT_EQ(allocator.requests(), 0);
    }
    // Fewer bytes than a header: refused before the size word is read.
    EXPECT_FALSE(checkParticleSystemBlock(good.block.data(), 71));
}

}  // namespace particle_block_check_test
}  // namespace mgfx
