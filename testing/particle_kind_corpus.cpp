// Particle-block corpus files of the nested, trail, mesh and chain group kinds.
#include "testing/particle_kind_corpus.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include "testing/particle_chain_records.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_mesh_records.h"
#include "testing/particle_nested_records.h"
#include "testing/particle_trail_records.h"

namespace z64test {
namespace {

using KindCorpusBytes = std::vector<std::uint8_t>;
using KindCorpusBlocks = std::vector<std::pair<const char*, KindCorpusBytes>>;

// Bits of a group's flags word. The capacity walk below tests the no-pool bit in the word at
// record byte 8.
constexpr std::uint32_t kKindCorpusUpdates = 1u << 5;
constexpr std::uint32_t kKindCorpusNoPool = 1u << 6;
constexpr std::uint32_t kKindCorpusSizeFree = 1u << 17;
// Goes into the plan's drawFlags byte, not into the group flags word that the three bits above
// belong to.
constexpr std::uint8_t kKindCorpusDiesOfAge = 1;

// ---- The payload, read from the block ----------------------------------------------------------

std::uint32_t kindCorpusWord(const KindCorpusBytes& b, std::size_t at) {
    // A read that would cross the block's end gives 0 rather than failing, so the walkers below
    // can follow a bad link: a record placed at the end reads as kind 0 with a pool of 0 times 0.
    std::uint32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The target of the self-relative word at 'field' (the block's size when it leaves the block).
std::size_t kindCorpusTarget(const KindCorpusBytes& b, std::size_t field) {
    // The offset is signed and counts from the word that holds it, not from the record: a word at
    // byte 32 holding 68 leads to byte 100.
    const auto offset = static_cast<std::int32_t>(kindCorpusWord(b, field));
    // The sum is made in 64 bits so that a negative or very large offset cannot wrap round to a
    // position inside the block.
    const std::int64_t target = static_cast<std::int64_t>(field) + offset;
    // A target equal to the block's size is kept as it is. It gives the same result as a link that
    // leaves the block, and every word read there is 0.
    return target < 0 || target > static_cast<std::int64_t>(b.size())
               ? b.size()
               : static_cast<std::size_t>(target);
}

// The records of a group's own pool; a nested group adds its children's.
std::uint64_t kindCorpusCapacity(const KindCorpusBytes& b, std::size_t record, int depth) {
    // Record words used here: kind at byte 4, flags at 8, and the two pool factors at 12 and 16.
    const std::uint32_t kind = kindCorpusWord(b, record + 4);
    // The depth bound ends the recursion when a child table leads back to a group already being
    // walked. The top group is depth 0, so nine levels are counted at most.
    if (depth > 8 || kind == 10 || kind == 11) return 0;  // kinds 10 and 11 keep no pool
    std::uint64_t capacity = 0;
    // One factor is widened before the multiplication, so two large 32-bit counts do not overflow.
    // The spark plan's factors of 2 and 16 give 32 records.
    if ((kindCorpusWord(b, record + 8) & kKindCorpusNoPool) == 0)
        capacity = std::uint64_t{kindCorpusWord(b, record + 12)} * kindCorpusWord(b, record + 16);
    // Kinds 3 and 8 have child groups. Byte 8 of the counts and of the tables is the third word of
    // each, the same slots that counts[2] and tableLinks[2] override in the damaged blocks.
    if (kind == 3 || kind == 8) {
        const std::uint32_t children = kindCorpusWord(b, record + kNestedGroupCountsAt + 8);
        const std::size_t table = kindCorpusTarget(b, record + kNestedGroupTablesAt + 8);
        // The second condition stops the loop at the block's end whatever count the record claims.
        // Each entry is relative to its own slot in the table, hence the target is taken from
        // table + 4 * i.
        for (std::uint32_t i = 0; i < children && table + 4 * (i + 1) <= b.size(); ++i)
            capacity += kindCorpusCapacity(b, kindCorpusTarget(b, table + 4 * i), depth + 1);
    }
    // Each group record is counted once for every table entry that leads to it. A child's pool is
    // not multiplied by the number of its parent's particles.
    return capacity;
}

}  // namespace

// Builds the expected text of a valid block from its finished bytes, not from the plans: it takes
// the group count at byte 16 and the group table linked at byte 32, then sums the capacity of each
// listed group. A head planned with 1 record over links planned with 12 adds up to 13.
std::string particleKindPayload(const KindCorpusBytes& block) {
    const std::uint32_t groups = kindCorpusWord(block, 16);
    const std::size_t table = kindCorpusTarget(block, 32);
    std::uint64_t capacity = 0;
    for (std::uint32_t i = 0; i < groups && table + 4 * (i + 1) <= block.size(); ++i)
        capacity += kindCorpusCapacity(block, kindCorpusTarget(block, table + 4 * i), 0);
    // Even with both 64-bit numbers at 20 digits and the group count at 10, the line is 75
    // characters, so 96 bytes hold it with its terminator.
    char line[96];
    std::snprintf(line, sizeof line, "block %zu groups %u capacity %llu\n", block.size(), groups,
                  static_cast<unsigned long long>(capacity));
    // The group count in the text is the one the block states, even where the table ends early and
    // fewer groups were walked.
    return line;
}

namespace {

// Template words are raw 32-bit values, so a float has to be passed as its bit pattern. A plain
// conversion would turn 0.2 into 0.
std::uint32_t kindCorpusBits(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// Used for spawners of the block and, through its plan member alone, for spawners of nested
// groups. Those name their target by child index, so the group number passed for them is dropped.
ParticleSpawnerEntry kindCorpusSpawner(std::size_t group, float lifetime, float speed) {
    ParticleSpawnerEntry s;
    s.group = group;
    s.plan.valuePrograms[0] = constantScalarProgram(1.0f);  // mass
    s.plan.valuePrograms[1] = constantScalarProgram(lifetime);
    // Programs 2 to 6 keep the plan's defaults. Those from 7 on are set to 1 so that they leave
    // the colour unscaled.
    for (std::size_t c = 7; c < kSpawnerValueProgramCount; ++c)  // colour factors
        s.plan.valuePrograms[c] = constantScalarProgram(1.0f);
    s.plan.velocityShape = EmissionShapeRecord{.kind = 3, .parameters = {speed}};
    return s;
}

// The groups, each fed by a spawner of its own from one emitter of four particles a second at a
// point. 'commands' replace the command lists of the first groups; the others keep their plan's.
KindCorpusBytes kindCorpusLaunched(const std::vector<ParticleGroupPlan>& groups,
                                   const std::vector<std::vector<ParticleCommandPair>>& commands,
                                   float lifetime = 1.0f) {
    ParticleBlockPlan plan;
    plan.groups = groups;
    // Entry i belongs to group i. With an empty list, as the nested and chain blocks pass, each
    // group keeps the command list of its plan.
    for (const auto& c : commands) plan.commands.emplace_back(c);
    ParticleEmitterPlan emitter;
    emitter.flags = kEmitterRatePerSecond | kEmitterEnabled;
    emitter.initialRate = 4.0f;
    emitter.shape = EmissionShapeRecord{.kind = 10};
    // One index ties the three together: spawner i targets group i, and the emitter's link i names
    // spawner i. Spawners must therefore be added in the order of the groups.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        plan.spawners.push_back(kindCorpusSpawner(i, lifetime, 1.0f));
        emitter.links.push_back(i);
    }
    plan.emitters = {emitter};
    return buildParticleBlock(plan).bytes;
}

// ---- Nested groups -----------------------------------------------------------------------------

// A kind-3 particle: the nested layout with one rate slot, then its velocity and mass.
constexpr std::int32_t kKindCorpusNestedVelocity = 344;
// The velocity takes 16 bytes, 344 to 359, and the mass 4 more, which gives the particle size of
// 364. These offsets hold for one rate slot; a change to the number of slots has to move them too.
constexpr std::int32_t kKindCorpusNestedMass = 360;
constexpr std::uint32_t kKindCorpusNestedBytes = 364;
// A spark (kind 0) under a nested group: the sprite layout, velocity, mass, seed index and the
// carrier's source (a pointer).
constexpr std::int32_t kKindCorpusSparkVelocity = 112;
// These offsets follow the 112-byte sprite layout: velocity to 127, mass at 128, seed at 132. The
// source is an 8-byte pointer on an 8-byte boundary and ends at 144, the particle size.
constexpr std::int32_t kKindCorpusSparkMass = 128;
constexpr std::int32_t kKindCorpusSparkSeed = 132;
constexpr std::int32_t kKindCorpusSparkSource = 136;
constexpr std::uint32_t kKindCorpusSparkBytes = 144;

// Plan of the innermost group, with kind left at 0. The field table and the command list belong
// together: the commands that move a spark with its carrier and link it need the velocity and
// source fields, so change both at once.
ParticleGroupPlan kindCorpusSparks() {
    ParticleGroupPlan g;
    g.flags = kKindCorpusUpdates;
    g.poolA = 2;
    g.poolB = 16;
    g.drawFlags = kKindCorpusDiesOfAge;
    g.particleSize = kKindCorpusSparkBytes;
    // Fields 6 and 9 share one position in the particle. Field numbers not listed are written as
    // -1.
    g.fields = {{3, kSpriteAgeOffset},          {4, kSpriteLifetimeOffset},
                {6, kSpritePositionOffset},     {9, kSpritePositionOffset},
                {10, kKindCorpusSparkVelocity}, {27, kKindCorpusSparkSource},
                {28, kKindCorpusSparkMass},     {57, kKindCorpusSparkSeed}};
    g.drawHeader.renderType = 3;
    g.drawHeader.size = 0.1f;
    g.drawHeader.height = 0.1f;
    g.frameAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    // Head and frame; lifetime and mass; at the carrier, moving in its frame, linked to it.
    g.commandList = particleCommandList({{0, 0}, {5, 0}, {5, 1}, {1, 0}, {2, 0}, {4, 0}});
    return g;
}

// A kind-3 group of four particles spraying its one child at 20 a second through one emitter.
NestedGroupPlan kindCorpusNested(const ParticleGroupPlan& child) {
    // The indices chain together: the emitter's generator 0 is the first spawner, whose child 0 is
    // the group passed in. Sparks get half a second of life, against the one second the block's
    // own spawner gives the carriers.
    NestedGroupPlan n;
    n.kind = 3;
    ParticleGroupPlan& g = n.group;
    g.flags = kKindCorpusUpdates;
    g.poolB = 4;
    g.drawFlags = kKindCorpusDiesOfAge;
    g.particleSize = kKindCorpusNestedBytes;
    g.fields = {
        {3, kNested3AgeAt},      {4, kNested3LifetimeAt},         {5, kNested3WorldAt},
        {9, kNested3PositionAt}, {10, kKindCorpusNestedVelocity}, {28, kKindCorpusNestedMass}};
    // Its source and slots; placed from the birth; lifetime, mass and velocity.
    g.commandList = particleCommandList({{0, 2}, {1, 8}, {5, 0}, {5, 1}, {2, 0}});
    n.slotRates = {20.0f};
    n.children = {child};
    NestedSpawnerEntry spawner;
    spawner.child = 0;
    spawner.plan = kindCorpusSpawner(0, 0.5f, 1.5f).plan;
    n.spawners = {spawner};
    NestedEmitterPlan emitter;
    emitter.flags = kNestedEmitterRatePerSecond;
    emitter.generators = {0};
    n.emitters = {emitter};
    return n;
}

// 'levels' kind-3 groups, each the child of the one before, the innermost over sparks.
ParticleGroupPlan kindCorpusNestedLevels(std::uint32_t levels,
                                         const std::function<void(NestedGroupPlan&)>& edit = {}) {
    // Built from the inside out: each pass wraps the plan made so far as the child of a new group.
    // Zero levels give the bare sparks, and the edit is then not called.
    ParticleGroupPlan inner = kindCorpusSparks();
    for (std::uint32_t i = 0; i < levels; ++i) {
        NestedGroupPlan n = kindCorpusNested(inner);
        // The edit has to come before nestedGroupPlan, which turns the nested plan into the group
        // plan that is placed. The inner levels stay unedited.
        if (edit && i + 1 == levels) edit(n);  // the outermost
        inner = nestedGroupPlan(n);
    }
    return inner;
}

// The empty second argument leaves the command lists made with the plans in place.
KindCorpusBytes kindCorpusNestedBlock(std::uint32_t levels,
                                      const std::function<void(NestedGroupPlan&)>& edit = {}) {
    return kindCorpusLaunched({kindCorpusNestedLevels(levels, edit)}, {});
}

// A chain (kind 9) under a kind-8 head: the head's layout, then its velocity and mass; the
// links' chain layout with age and lifetime in the draw record's free words, the seed index and
// the head's source.
constexpr std::int32_t kKindCorpusHeadVelocity = 384;
// As with the kind-3 particle, 16 bytes of velocity from 384 put the mass at 400 and the
// particle's end at 404.
constexpr std::int32_t kKindCorpusHeadMass = 400;
constexpr std::uint32_t kKindCorpusHeadBytes = 404;
constexpr std::int32_t kKindCorpusLinkAge = 80;
constexpr std::int32_t kKindCorpusLinkLifetime = 84;
constexpr std::int32_t kKindCorpusLinkSeed = 212;
// An 8-byte pointer on an 8-byte boundary; it ends at 232, which is the particle size.
constexpr std::int32_t kKindCorpusLinkSource = 224;
constexpr std::uint32_t kKindCorpusLinkBytes = 232;

// Makes the same links for both uses. Only under a head do they have a source field, and only then
// may the commands use the head.
ChainGroupPlan kindCorpusLinks(bool underHead) {
    ChainGroupPlan chain;
    ParticleGroupPlan& g = chain.group;
    g.flags = kKindCorpusUpdates | kKindCorpusSizeFree;
    g.poolB = 12;
    g.drawFlags = kKindCorpusDiesOfAge;
    g.particleSize = kKindCorpusLinkBytes;
    g.fields = {{3, kKindCorpusLinkAge},
                {4, kKindCorpusLinkLifetime},
                {6, kChainPositionAt},
                {33, kChainWidthAt},
                {57, kKindCorpusLinkSeed}};
    // Colour and starting width come from the template. The width word is the same place in the
    // particle that field 33 names.
    g.templateWords = {{kChainColourAt, 0xFFC0E0FFu}, {kChainWidthAt, kindCorpusBits(0.2f)}};
    // Without a head, field 27 stays -1, so the list in the other branch leaves out the commands
    // {4, 0} and {16, 2}, which refer to the head.
    if (underHead) {
        g.fields.emplace_back(27, kKindCorpusLinkSource);
        // Head, colour and mode; lifetime; at the head; linked to it; the head; the width.
        g.commandList = particleCommandList({{0, 8}, {5, 0}, {1, 0}, {4, 0}, {16, 2}, {6, 1}});
    } else {
        // Head, colour and mode; lifetime; at the birth; the width.
        g.commandList = particleCommandList({{0, 8}, {5, 0}, {1, 0}, {6, 1}});
    }
    chain.mode = 0;
    chain.limitAcross = 3;
    chain.limitAlong = 2;
    // Set on the chain plan, not on the inner group plan, whose own frameAnimation is linked at
    // byte 512 for kinds 0 to 2.
    chain.frameAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    return chain;
}

// One kind-8 head at a time dropping its child at 10 a second.
NestedGroupPlan kindCorpusHead(const ParticleGroupPlan& child) {
    // With a pool of 1 by 1, another head can be born only once the record is free. Ten links a
    // second living half a second make about 5 alive at a time, within the chain's pool of 12.
    NestedGroupPlan n;
    n.kind = 8;
    ParticleGroupPlan& g = n.group;
    g.flags = kKindCorpusUpdates;
    g.poolB = 1;
    g.drawFlags = kKindCorpusDiesOfAge;
    g.particleSize = kKindCorpusHeadBytes;
    g.fields = {{3, kNested8AgeAt},      {4, kNested8LifetimeAt},       {5, kNested8WorldAt},
                {9, kNested8PositionAt}, {10, kKindCorpusHeadVelocity}, {28, kKindCorpusHeadMass}};
    g.drawHeader.renderType = 3;
    g.drawHeader.colour = 0xFFFFE0A0u;
    g.drawHeader.size = 0.2f;
    g.drawHeader.height = 0.2f;
    // Its source, slot and frame; placed from the birth; lifetime, mass and velocity.
    g.commandList = particleCommandList({{0, 7}, {1, 8}, {5, 0}, {5, 1}, {2, 0}});
    n.textureAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    n.slotRates = {10.0f};
    n.children = {child};
    NestedSpawnerEntry spawner;
    spawner.child = 0;
    spawner.plan = kindCorpusSpawner(0, 0.5f, 0.5f).plan;
    n.spawners = {spawner};
    NestedEmitterPlan emitter;
    // The kind-3 emitter has no counterpart to the owner flag set here; it goes with the kind of
    // the owning group, so keep the two in step.
    emitter.flags = kNestedEmitterRatePerSecond | kNestedEmitterKind8Owner;
    emitter.generators = {0};
    n.emitters = {emitter};
    return n;
}

// Two edits at two stages: the first changes the chain before it becomes a child plan, the second
// changes the finished head and can therefore also replace its children. Heads live 2 seconds,
// their links half a second.
KindCorpusBytes kindCorpusHeadBlock(const std::function<void(ChainGroupPlan&)>& editChain = {},
                                    const std::function<void(NestedGroupPlan&)>& edit = {}) {
    ChainGroupPlan links = kindCorpusLinks(true);
    if (editChain) editChain(links);
    NestedGroupPlan head = kindCorpusHead(chainGroupPlan(links));
    if (edit) edit(head);
    return kindCorpusLaunched({nestedGroupPlan(head)}, {}, 2.0f);
}

// ---- Trails, mesh particles and chains alone ---------------------------------------------------

TrailGroupPlan kindCorpusTrail(std::uint32_t kind, std::uint16_t length) {
    // The head-sprite and smooth flags are set for kind 4 alone. The other settings are the same
    // for each kind, so a caller varies just the kind and the length.
    TrailGroupPlan t;
    t.kind = kind;
    t.flags = kind == 4 ? std::uint16_t(kTrailHeadSprite | kTrailSmooth) : std::uint16_t(0);
    t.length = length;
    t.interval = 0.05f;
    t.fadeRate = 1.0f;
    t.colour = 0xFFA0C0FFu;
    t.width = 0.1f;
    t.radius = 0.2f;
    return t;
}

// Groups and command lists are filled in step, because kindCorpusLaunched pairs them by position.
// The pool size is set on the converted plan, after trailGroupPlan.
KindCorpusBytes kindCorpusTrailBlock(const std::vector<TrailGroupPlan>& trails) {
    std::vector<ParticleGroupPlan> groups;
    std::vector<std::vector<ParticleCommandPair>> commands;
    for (const TrailGroupPlan& t : trails) {
        ParticleGroupPlan g = trailGroupPlan(t);
        g.poolB = 4;
        groups.push_back(g);
        commands.push_back(trailSpawnCommands(t.kind));
    }
    return kindCorpusLaunched(groups, commands);
}

// Starts from a trail of 8 points. The edit is called without a test, so it must not be empty; an
// empty std::function would throw.
KindCorpusBytes kindCorpusOneTrail(std::uint32_t kind,
                                   const std::function<void(TrailGroupPlan&)>& edit) {
    TrailGroupPlan t = kindCorpusTrail(kind, 8);
    edit(t);
    return kindCorpusTrailBlock({t});
}

// Thresholds and frame numbers pair by index: 0.5 goes with frame 0 and 1.0 with frame 1. An edit
// that lengthens one table has to lengthen the other, unless the mismatch is the point of the
// case.
KindCorpusBytes kindCorpusMeshBlock(const std::function<void(MeshGroupPlan&)>& edit = {}) {
    MeshGroupPlan mesh = meshGroupPlan();
    mesh.frameMode = 4;  // by relative age
    mesh.thresholds = {0.5f, 1.0f};
    mesh.frameNumbers = {0, 1};
    mesh.group.drawFlags = kKindCorpusDiesOfAge;
    mesh.group.frameAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    if (edit) edit(mesh);
    // The mesh head; lifetime.
    return kindCorpusLaunched({meshParticleGroup(mesh)}, {{{0, 6}, {5, 0}}});
}

// Uses the links made without a head, so no field or command refers to a source particle.
KindCorpusBytes kindCorpusChainBlock(const std::function<void(ChainGroupPlan&)>& edit = {}) {
    ChainGroupPlan chain = kindCorpusLinks(false);
    if (edit) edit(chain);
    return kindCorpusLaunched({chainGroupPlan(chain)}, {});
}

// A sprite-layout group of a kind without a row.
KindCorpusBytes kindCorpusUnknownKind(std::uint32_t kind) {
    // No emitter or spawner feeds this group. The record size is given outright as the sprite
    // record's 548 bytes, so it does not depend on what particleGroupRecordBytes gives for such a
    // kind.
    ParticleGroupPlan g;
    g.kind = kind;
    g.recordBytes = kSpriteGroupBytes;
    g.fields = {{3, kSpriteAgeOffset}, {4, kSpriteLifetimeOffset}};
    return particleSystemBlock({}, [&](ParticleBlockWriter& w) {
        return std::vector<std::size_t>{placeParticleGroup(w, g).record};
    });
}

}  // namespace

// Names are held as bare pointers, so they have to be string literals or otherwise outlive the
// list.
KindCorpusBlocks particleKindSampleBlocks() {
    return {{"sample_trails", sampleTrailBlock()},
            {"sample_mesh_debris", sampleMeshDebrisBlock()},
            {"sample_fireworks", sampleFireworksBlock()},
            {"sample_chain", sampleChainBlock()}};
}

// Each block comes from the same builders as the valid ones with one thing changed, so that a
// reader's refusal can be put down to that change.
KindCorpusBlocks particleKindDamagedBlocks() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    KindCorpusBlocks out;
    const auto add = [&](const char* name, KindCorpusBytes bytes) {
        out.emplace_back(name, std::move(bytes));
    };
    // Nested groups.
    add("a_child_table_leading_back_to_its_group",
        kindCorpusNestedBlock(1, [](NestedGroupPlan& n) { n.childEntriesToSelf = {0}; }));
    // The count still says one child; the link alone is wrong, pointing 1 GiB forward.
    add("a_child_table_outside_the_block",
        kindCorpusNestedBlock(1, [](NestedGroupPlan& n) { n.tableLinks[2] = 0x40000000; }));
    // Lands before the block only while the link word lies within its first 4096 bytes. If the
    // layout grows beyond that, the offset must grow as well.
    add("a_nested_emitter_table_before_the_block",
        kindCorpusNestedBlock(1, [](NestedGroupPlan& n) { n.tableLinks[0] = -0x1000; }));
    // 0x10000000 entries of 4 bytes need 1 GiB, and the product still fits 32 bits, so the case
    // tests the table's size and not a wrapped product.
    add("more_children_than_the_block_holds",
        kindCorpusNestedBlock(1, [](NestedGroupPlan& n) { n.counts[2] = 0x10000000; }));
    // One level more than the valid block of four; the sparks at the bottom are not counted in
    // either. Nothing else in it is changed.
    add("nested_groups_five_deep", kindCorpusNestedBlock(5));
    // The group has one child, so 0 is the only index that names one.
    add("a_nested_spawner_aiming_past_the_children",
        kindCorpusNestedBlock(1, [](NestedGroupPlan& n) { n.spawners[0].child = 9; }));
    add("a_nested_emitter_naming_no_spawner", kindCorpusNestedBlock(1, [](NestedGroupPlan& n) {
            n.emitters[0].generators = {5};  // past the spawners: the block's start
        }));
    // The owner is a run-time word that files hold as zero. Here it is written as nonzero data.
    add("a_nested_emitter_owner_in_the_data",
        kindCorpusNestedBlock(1, [](NestedGroupPlan& n) { n.emitters[0].ownerWord = 0x1000; }));
    // The parent group and the parent particle are set in separate blocks, so that a check on one
    // word cannot hide the lack of a check on the other.
    add("a_chain_with_its_parent_group_in_the_data",
        kindCorpusHeadBlock([](ChainGroupPlan& c) { c.parentGroupWord = 1; }));
    add("a_chain_with_its_parent_particle_in_the_data",
        kindCorpusHeadBlock([](ChainGroupPlan& c) { c.parentParticleWord = 1; }));
    // Replaces the chain by the spark group, which is valid as a child of kind 3.
    add("a_sprite_child_under_kind_8",
        kindCorpusHeadBlock({}, [](NestedGroupPlan& n) { n.children = {kindCorpusSparks()}; }));
    add("a_kind_8_texture_animation_outside_the_block",
        kindCorpusHeadBlock({}, [](NestedGroupPlan& n) { n.textureAnimationLink = 0x40000000; }));

    // Trails.
    add("a_trail_of_no_points", kindCorpusOneTrail(4, [](TrailGroupPlan& t) { t.lengthWord = 0; }));
    // Changes length, not lengthWord, so the plan itself is for 257 points. It is one past the
    // longest valid trail, which has 256.
    add("a_trail_of_257_points", kindCorpusOneTrail(5, [](TrailGroupPlan& t) { t.length = 257; }));
    // Overrides only the stored count: it says 9 while the plan is for 8 points, so a ring walked
    // by that count runs over the particle's end.
    add("a_ring_longer_than_its_particle",
        kindCorpusOneTrail(4, [](TrailGroupPlan& t) { t.lengthWord = t.length + 1u; }));
    add("a_ribbon_ring_longer_than_its_particle",
        kindCorpusOneTrail(6, [](TrailGroupPlan& t) { t.lengthWord = t.length + 1u; }));
    add("a_trail_step_of_0", kindCorpusOneTrail(4, [](TrailGroupPlan& t) { t.interval = 0.0f; }));
    // Comparisons with NaN are false, so a test such as interval <= 0 lets it through where it
    // catches the zero step above.
    add("a_trail_step_of_nan",
        kindCorpusOneTrail(6, [nan](TrailGroupPlan& t) { t.interval = nan; }));
    // Close to the largest signed 32-bit value: added to a link position of 16 or more it passes
    // that range, so the target has to be worked out in wider arithmetic.
    add("a_trail_animation_outside_the_block",
        kindCorpusOneTrail(6, [](TrailGroupPlan& t) { t.frameAnimationLink = 0x7FFFFFF0; }));
    // Template words are written after the draw header, which spans template bytes 32 to 63, so
    // the word at 60 replaces the header's last one.
    add("a_trail_callback_in_the_template", kindCorpusOneTrail(4, [](TrailGroupPlan& t) {
            t.templateWords = {{60, 1}};
        }));

    // Mesh particles.
    add("mesh_thresholds_past_the_block",
        kindCorpusMeshBlock([](MeshGroupPlan& m) { m.thresholdsLink = 0x100000; }));
    add("mesh_frame_numbers_before_the_block",
        kindCorpusMeshBlock([](MeshGroupPlan& m) { m.frameNumbersLink = -0x100000; }));
    // The tables hold two entries each, while 0x4000 thresholds of 4 bytes would take 64 KiB.
    add("more_mesh_frames_than_the_tables_hold",
        kindCorpusMeshBlock([](MeshGroupPlan& m) { m.frameCount = 0x4000; }));
    // A short step back stays inside the block, so a bounds check alone accepts it. The case needs
    // a check for overlap with the group's record.
    add("mesh_thresholds_over_the_group_record",
        kindCorpusMeshBlock([](MeshGroupPlan& m) { m.thresholdsLink = -40; }));
    // Bit 40 lies in the upper half of the 64-bit slot. The lower 32 bits are zero, so a test of
    // that half alone would take the slot for empty.
    add("a_mesh_container_in_the_data",
        kindCorpusMeshBlock([](MeshGroupPlan& m) { m.containerSlot = std::uint64_t{1} << 40; }));

    // Chains.
    add("a_chain_alone_with_a_parent_group_in_the_data",
        kindCorpusChainBlock([](ChainGroupPlan& c) { c.parentGroupWord = 1; }));
    add("a_chain_head_in_the_template",
        kindCorpusChainBlock([](ChainGroupPlan& c) { c.templateHeadWord = 1; }));
    add("a_chain_callback_in_the_template",
        kindCorpusChainBlock([](ChainGroupPlan& c) { c.templateCallbackWord = 1; }));
    // The case needs both values: bit 2 of the chain's own flags set, and a repeat of 0.
    add("a_chain_repeated_without_a_length", kindCorpusChainBlock([](ChainGroupPlan& c) {
            c.flags = 1u << 2;
            c.repeat = 0;
        }));

    add("kind_12_without_a_row", kindCorpusUnknownKind(12));
    return out;
}

// Appends to the list without touching what it already holds: first the samples, then the limit
// cases, both marked true and given a payload, then the damaged blocks, marked false with an empty
// payload.
void appendParticleKindCorpus(std::vector<ParticleBlockCorpusFile>& out) {
    const auto valid = [&](const char* name, KindCorpusBytes block) {
        // The payload has to be made before the block is moved into the entry, since it is read
        // from the block's bytes.
        std::string payload = particleKindPayload(block);
        out.push_back({name, std::move(block), true, std::move(payload)});
    };
    // The returned list lives until the loop ends, so moving each block out of it is allowed and
    // spares a copy.
    for (auto& [name, block] : particleKindSampleBlocks()) valid(name, std::move(block));
    // The kinds at their limits, each beside its damaged forms below.
    valid("nested_groups_four_deep", kindCorpusNestedBlock(4));
    valid("a_chain_under_kind_8", kindCorpusHeadBlock());
    // One trail of each kind at a length near a bound: 1 and 2 points at the low end, 256 at the
    // top. The damaged trails of 0 and 257 points lie just outside.
    valid("trails_of_1_2_and_256_points",
          kindCorpusTrailBlock(
              {kindCorpusTrail(4, 1), kindCorpusTrail(5, 2), kindCorpusTrail(6, 256)}));
    // The mesh and chain builders without an edit, which shows that the base of their damaged
    // forms is itself meant to be accepted.
    valid("a_mesh_group", kindCorpusMeshBlock());
    valid("a_chain_alone", kindCorpusChainBlock());
    for (auto& [name, block] : particleKindDamagedBlocks())
        out.push_back({name, std::move(block), false, {}});
}

}  // namespace z64test
