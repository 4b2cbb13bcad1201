// Spawn command groups: each group's leaves on a particle, from a template, a spawner with
// constant programs, a birth frame and position and an emitter transform node.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_commands.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "testing/effect_random_reset.h"
#include "testing/particle_command_records.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_shape_records.h"

namespace mgfx {
namespace spawn_commands_test {
namespace {

using z64test::CommandGroupPlan;
using z64test::CommandPair;
using z64test::CommandSpawnerPlan;
using Floats = std::vector<float>;
using Spawner = S_PARTICLE_SPAWNER;

// One group with its list, a reset spawner and one particle record.
struct SpawnRig {
    // Owns the bytes that hold the command list, the group and its template. The accessors below
    // compute their pointers from it on each call, so a rig can be returned by value without
    // holding stale addresses.
    z64test::CommandGroupBlock block;
    std::vector<std::uint8_t> spawnerBytes;
    std::vector<std::uint8_t> particle;

    CParticleGroup* group() { return CParticleGroup::at(block.bytes.data() + block.placed.record); }
    std::uint8_t* templ() { return block.bytes.data() + block.placed.renderDescription; }
    Spawner* spawner() { return Spawner::at(spawnerBytes.data()); }
    // Uses the fixed test layout and not the group's field table, so an attribute can still be
    // reached in a rig whose group has that field taken out.
    std::uint8_t* at(std::uint32_t id) {
        return particle.data() + z64test::commandAttributeOffset(id);
    }
    Floats floats(std::uint32_t id, std::size_t n) { return floatsAt(at(id), n); }
    static Floats floatsAt(const std::uint8_t* p, std::size_t n) {
        Floats v(n);
        std::memcpy(v.data(), p, 4 * n);
        return v;
    }
    // Copies as many floats as the vector holds, so one call can fill several neighbouring
    // attributes, as the tests do for 33 and 34 or 61 and 62.
    void put(std::uint8_t* p, const Floats& v) { std::memcpy(p, v.data(), 4 * v.size()); }
    // Runs the complete command list of the block through runSpawnCommands, so a case is isolated
    // by giving the rig a list with a single command.
    void spawn(const float* frame, const float* position, S_EFFECT_TRANSFORM* node) {
        runSpawnCommands(block.bytes.data() + block.placed.spawnDescription, group(),
                         particle.data(), spawner(), frame, position, node);
    }
};

// Starts from a group that has the fields of the common test layout. A test that needs an
// attribute to be missing changes the returned plan.
z64test::ParticleGroupPlan spawnGroupPlan() {
    z64test::ParticleGroupPlan plan;
    plan.particleSize = z64test::kCommandParticleBytes;
    plan.fields = z64test::commandAttributeFields();
    return plan;
}

SpawnRig spawnRig(const std::vector<CommandPair>& commands,
                  CommandGroupPlan plan = CommandGroupPlan{spawnGroupPlan()},
                  const CommandSpawnerPlan& spawner = {}) {
    // The list passed in replaces whatever the plan carries. The plan is a copy, so one plan can
    // serve several rigs.
    plan.commands = commands;
    SpawnRig rig;
    rig.block = z64test::commandGroupBlock(plan);
    rig.spawnerBytes = z64test::commandSpawnerRecord(spawner);
    // The spawner is reset before any spawn. Values that a test writes straight into the record,
    // such as the spawn velocity, must therefore be written after this function returns.
    rig.spawner()->reset();
    // The particle starts as zeros, so an attribute that no command writes reads 0. Tests that
    // expect a written 0 fill the bytes with something else first.
    rig.particle.assign(plan.group.particleSize, 0);
    return rig;
}

const float kSpawnIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kSpawnOrigin[4] = {0, 0, 0, 1};
// A quarter turn about z (x to y) at (1, 2, 3).
const float kSpawnTurned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};

S_EFFECT_TRANSFORM spawnNode(const Floats& matrix) {
    S_EFFECT_TRANSFORM node{};
    // Takes 64 bytes, so the vector must hold sixteen floats. All other fields of the node are
    // zero.
    std::memcpy(node.matrix, matrix.data(), 64);
    return node;
}

TEST(SpawnCommands, Group10UnpacksColourBytes) {
    struct Case {
        std::int16_t leaf;
        int byteIndex;  // of the packed colour: blue, green, red, alpha
        std::uint8_t byte;
        float expected;
    };
    // The expected values are whole multiples of 1/4096, which a float holds exactly, so they can
    // be compared without a tolerance. Byte 128 gives (4096 x 128 + 254) / 255 = 2057, and 2057 /
    // 4096 = 0.502197265625.
    const Case cases[] = {
        {0, 2, 255, 1.0f},
        {0, 2, 128, 0.502197265625f},
        {0, 2, 0, 0.0f},
        {3, 3, 255, 1.0f},
        {3, 3, 128, 2057.0f / 4096.0f},
        {3, 3, 0, 0.0f},
        {1, 1, 128, 0.502197265625f},
        {2, 0, 1, 17.0f / 4096.0f},  // (4096 + 254) / 255 = 17
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.leaf << " " << int{c.byte});
        SpawnRig rig = spawnRig({{10, c.leaf}});
        // The other three bytes get 0x77, so a leaf that read the wrong channel would give 1912 /
        // 4096 and fail.
        std::memset(rig.at(1), 0x77, 4);
        rig.at(1)[c.byteIndex] = c.byte;
        rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
        EXPECT_EQ(rig.floats(36 + static_cast<std::uint32_t>(c.leaf), 1)[0], c.expected);
    }
}

TEST(SpawnCommands, Group1LocalFrameLeafUndoesATranslation) {
    SpawnRig rig = spawnRig({{1, 6}});
    const Floats f = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const float b[4] = {1, 2, 3, 1};
    // The birth position equals the frame's translation, so the position local to the frame has to
    // be the origin, while L stays the frame itself and Q stays B.
    rig.spawn(f.data(), b, nullptr);
    EXPECT_EQ(rig.floats(9, 4), (Floats{0, 0, 0, 1}));
    EXPECT_EQ(rig.floats(12, 16), f);
    EXPECT_EQ(rig.floats(6, 4), (Floats{1, 2, 3, 1}));
}

TEST(SpawnCommands, Group1Places) {
    // F turns x to y and sits at (1, 2, 3); B = (4, 5, 6, 1); N doubles and moves by (0, 10, 0).
    // The spawner has no rotation program: its initial rotation is the identity.
    const float b[4] = {4, 5, 6, 1};
    S_EFFECT_TRANSFORM node = spawnNode({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 10, 0, 1});
    // An empty vector stands for an attribute the leaf must leave alone; the check below turns it
    // into the fill value.
    const Floats none;  // not written
    // The first row of L tells whether the node was multiplied in: (0, 1, 0) is the frame's own
    // axis, and (0, 2, 0) is that axis doubled by N.
    const Floats axisRow0 = {0, 1, 0, 0}, nodeRow0 = {0, 2, 0, 0};
    struct Case {
        std::int16_t leaf;
        bool withNode;
        Floats q, p, lRow0, lRow3, wRow3, rRow3;
    };
    // Q is (4 x 2, 5 x 2 + 10, 6 x 2) = (8, 20, 12). P is B - (1, 2, 3) = (3, 3, 3) turned back a
    // quarter to (3, -3, 3), or (4, 5, 6) turned back to (5, -4, 6) when L has no translation. L's
    // own translation (1, 2, 3) becomes (2, 14, 6) through the node.
    const std::vector<Case> cases = {
        {0, true, {8, 20, 12, 1}, none, none, none, none, none},
        {0, false, {4, 5, 6, 1}, none, none, none, none, none},
        {1, true, {8, 20, 12, 1}, {4, 5, 6, 1}, none, none, none, none},
        {5, true, {8, 20, 12, 1}, {0, 0, 0, 1}, axisRow0, {4, 5, 6, 1}, none, none},
        {6, false, {4, 5, 6, 1}, {3, -3, 3, 1}, axisRow0, {1, 2, 3, 1}, none, none},
        {7, true, {8, 20, 12, 1}, {5, -4, 6, 1}, axisRow0, {0, 0, 0, 1}, none, none},
        {2, true, {8, 20, 12, 1}, {0, 0, 0, 1}, nodeRow0, {8, 20, 12, 1}, none, none},
        {2, false, {4, 5, 6, 1}, {0, 0, 0, 1}, axisRow0, {4, 5, 6, 1}, none, none},
        {3, true, {8, 20, 12, 1}, {3, -3, 3, 1}, nodeRow0, {2, 14, 6, 1}, none, none},
        {4, true, {8, 20, 12, 1}, {5, -4, 6, 1}, nodeRow0, {0, 10, 0, 1}, none, none},
        {8, true, none, none, none, none, {8, 20, 12, 1}, {8, 20, 12, 1}},
        {9, true, none, none, none, none, {8, 20, 12, 1}, {4, 5, 6, 1}},
        {9, false, none, none, none, none, {4, 5, 6, 1}, {4, 5, 6, 1}},
        {10, true, none, none, nodeRow0, {8, 20, 12, 1}, {8, 20, 12, 1}, {0, 0, 0, 1}},
        {13, true, none, none, axisRow0, {4, 5, 6, 1}, {8, 20, 12, 1}, {0, 0, 0, 1}},
        {14, true, none, {3, -3, 3, 1}, axisRow0, {1, 2, 3, 1}, {8, 20, 12, 1}, {0, 0, 0, 1}},
        {11, true, none, {3, -3, 3, 1}, nodeRow0, {2, 14, 6, 1}, {8, 20, 12, 1}, {0, 0, 0, 1}},
        {15, false, none, {5, -4, 6, 1}, axisRow0, {0, 0, 0, 1}, {4, 5, 6, 1}, {0, 0, 0, 1}},
        {12, true, none, {5, -4, 6, 1}, nodeRow0, {0, 10, 0, 1}, {8, 20, 12, 1}, {0, 0, 0, 1}},
    };
    // No expected value contains -7, so a component that still holds it was not written.
    const Floats unset(16, -7.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.leaf << (c.withNode ? " node" : ""));
        SpawnRig rig = spawnRig({{1, c.leaf}});
        // The list names the attributes that group 1 can write, directly or through
        // spawnOrientation: W is 5, Q is 6, R is 7, P is 9 and L is 12.
        for (std::uint32_t id : {5u, 6u, 7u, 9u, 12u}) rig.put(rig.at(id), unset);
        rig.spawn(kSpawnTurned, b, c.withNode ? &node : nullptr);
        auto expect = [&](const Floats& want, const std::uint8_t* at, const char* what) {
            const Floats got = SpawnRig::floatsAt(at, 4);
            // Four floats are compared at a time, a whole vector or one matrix row. An empty
            // expectation demands that the fill value survived.
            EXPECT_EQ(got, want.empty() ? Floats(4, -7.0f) : want) << what;
        };
        expect(c.q, rig.at(6), "Q");
        expect(c.p, rig.at(9), "P");
        expect(c.lRow0, rig.at(12), "L row 0");
        // Row 3 starts 48 bytes in, after three rows of four floats.
        expect(c.lRow3, rig.at(12) + 48, "L row 3");
        expect(c.wRow3, rig.at(5) + 48, "W row 3");
        expect(c.rRow3, rig.at(7) + 48, "R row 3");
    }
}

TEST(SpawnCommands, Group0Leaf6ScaleWordAndFramePick) {
    // One row checks how the scale is split between byte 47 and the word at 152, or that both keep
    // the template's bytes for a code that is not scaled.
    struct Case {
        std::uint16_t code;  // the render type at template byte 42
        bool sizeFree;       // group flag bit 17
        float templateScale;
        std::uint8_t byte47;
        // Zero can serve as the marker because no scaled row here expects it: the exponent is
        // stored with 128 added.
        std::uint32_t word152;  // 0: the template's word
    };
    // The spawner's size-scale program is 1.5.
    const Case cases[] = {
        {152, true, 3.0f, 127, 130},   // frexp: 0.75 x 2^2
        {152, false, 2.0f, 127, 130},  // 1.5 x 2.0
        {150, true, 1.0f, 0, 129},    {165, true, 0.75f, 127, 128},
        {157, false, 1.0f, 127, 129},  // 1.5: 0.75 x 2
        {154, false, 1.0f, 0x47, 0},  {149, false, 1.0f, 0x47, 0},
    };
    // Worked for 1.0: frexp gives 0.5 x 2^1, so the byte is (2 x 0.5 - 1) x 255 = 0 and the word
    // is 129. For 0.75 the exponent is 0, which gives 127 and 128.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " " << c.templateScale);
        CommandGroupPlan plan{spawnGroupPlan()};
        // With the flag set, the program's 1.5 must have no influence: a template scale of 3.0
        // then gives the same result as 1.5 x 2.0 without the flag.
        plan.group.flags = c.sizeFree ? 1u << 17 : 0u;
        plan.group.drawHeader.renderType = c.code;
        plan.group.frameAnimation = z64test::frameAnimationRecord(0, 0, {{0, 0, 1, 1}});
        std::uint32_t scaleBits;
        std::memcpy(&scaleBits, &c.templateScale, 4);
        // The word is laid out little-endian: its top byte lands at 47 and the halfword at 44
        // stays 0. Codes 154 and 149 must leave that 0x47 in place.
        plan.group.templateWords = {{44, 0x47000000u}, {152, scaleBits}};  // byte 47 = 0x47
        SpawnRig rig = spawnRig({{0, 6}}, plan, {{{Spawner::SIZE_SCALE_PROGRAM, 1.5f}}, {}});
        rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
        EXPECT_EQ(rig.particle[47], c.byte47);
        std::uint32_t word;
        std::memcpy(&word, rig.particle.data() + 152, 4);
        // For unscaled codes the template's float must arrive with its bits unchanged.
        EXPECT_EQ(word, c.word152 != 0 ? c.word152 : scaleBits);
    }
    // The frame pick at 156 by the mode at group byte 576, u drawn from the generator.
    const std::vector<float> weights = {0.25f, 0.5f, 0.25f};
    // Modes 0 and 2 are the ones that must do nothing; 1, 3 and 5 must draw one number and store a
    // pick.
    for (std::uint16_t mode : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(mode);
        CommandGroupPlan plan{spawnGroupPlan()};
        plan.group.frameAnimation = z64test::frameAnimationRecord(0, 0, {{0, 0, 1, 1}});
        plan.frameMode = mode;
        plan.weights = weights;
        SpawnRig rig = spawnRig({{0, 6}}, plan);
        // A fill pattern at 156 shows whether the word was written at all, since a pick of 0 would
        // look like an untouched zero.
        std::memset(rig.particle.data() + 156, 0xEE, 4);
        // The generator is reset twice to the same seed: once to learn the first number u, and
        // again so that the spawn draws that same number. This works only as long as leaf 6 draws
        // nothing before its pick.
        z64test::resetEffectRandom(99);
        const float u = effectRandomUnit();
        z64test::resetEffectRandom(99);
        rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
        std::uint32_t word;
        std::memcpy(&word, rig.particle.data() + 156, 4);
        float value;
        std::memcpy(&value, &word, 4);
        if (mode == 1) {
            // The word is compared as an integer for mode 1 and as a float for modes 3 and 5,
            // since the leaf stores different types in the same place.
            EXPECT_EQ(word, static_cast<std::uint32_t>(frameTablePick(weights.data(), 3, u)));
        } else if (mode == 3 || mode == 5) {
            EXPECT_EQ(value, frameTableStart(weights.data(), 3, u));
        } else {
            EXPECT_EQ(word, 0xEEEEEEEEu);
            // After a spawn without a draw the generator still stands at its start, so the next
            // number must be u.
            EXPECT_EQ(effectRandomUnit(), u);  // no draw was taken
        }
    }
}

TEST(SpawnCommands, Group0FrameStartsAndColours) {
    // The leaves share one sequence and differ in where they put the parts, so a row is mostly a
    // set of particle offsets.
    struct Case {
        std::int16_t leaf;
        std::uint32_t state;   // frame state offset
        bool rect;             // the rectangle at 64 from the state
        int wrapByte;          // bytes w and w + 1 := A2's wrapped index, or -1
        std::uint32_t colour;  // offset of the spawned colour
    };
    const Case cases[] = {
        {0, 96, true, -1, 48},  {1, 144, true, -1, 48},    {6, 160, true, -1, 48},
        {3, 96, false, 82, 84}, {5, 160, false, 130, 132},
    };
    CommandGroupPlan plan{spawnGroupPlan()};
    // Frame k has the rectangle (k, k, k + 1, k + 1), so the four floats at 64 reveal which frame
    // was used. The pick of 7 over five frames gives frame 2, hence (2, 2, 3, 3).
    plan.group.frameAnimation = z64test::frameAnimationRecord(
        0, 0, {{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}, {3, 3, 4, 4}, {4, 4, 5, 5}});
    // Two frames here against five in the first animation, so the same pick of 7 gives index 1 and
    // cannot be confused with the start frame 2.
    plan.secondAnimation = z64test::frameAnimationRecord(1, 1, {{0, 0, 1, 1}, {0, 0, 1, 1}});
    // Template: head bytes 32..47 (render type 5 at 42, value 3 at 44), colours at 48, 84, 132.
    plan.group.drawHeader.renderType = 5;
    // The same colour is placed at the three offsets the leaves read from, so one expected result
    // fits every row. The last word is 3.0 as a float.
    plan.group.templateWords = {
        {44, 3}, {48, 0xFF326496u}, {84, 0xFF326496u}, {132, 0xFF326496u}, {60, 0x40400000u}};
    // pickValue 4, pickValue3 7 (5 frames: start 2; A2's 2 frames: 1); colour programs halve.
    const CommandSpawnerPlan spawner{{{Spawner::RED_PROGRAM, 0.5f},
                                      {Spawner::GREEN_PROGRAM, 0.5f},
                                      {Spawner::BLUE_PROGRAM, 0.5f},
                                      {Spawner::ALPHA_PROGRAM, 0.5f}},
                                     {{Spawner::BASE_VALUE, 4}, {Spawner::BASE_VALUE3, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        SpawnRig rig = spawnRig({{0, c.leaf}}, plan, spawner);
        std::uint8_t* d = rig.particle.data();
        // Start values that differ from the expected ones: frame 9 and age 1.5 must be replaced,
        // while the life of 4 must survive the start.
        const S_FRAME_STATE before{0, 9.0f, 4.0f, 1.5f};
        std::memcpy(d + c.state, &before, sizeof before);
        rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
        // The comparison stops before 42; the halfword at 44 is checked on its own because the
        // spawner's pick is added to it.
        EXPECT_EQ(std::memcmp(d + 32, rig.templ() + 32, 10), 0);  // head bytes up to 42
        std::uint16_t picked;
        std::memcpy(&picked, d + 44, 2);
        // Template value 3 plus a pick of 4.
        EXPECT_EQ(picked, 7);
        S_FRAME_STATE state;
        std::memcpy(&state, d + c.state, sizeof state);
        EXPECT_EQ(state.startFrame, 2u);
        EXPECT_EQ(state.frame, 2.0f);
        EXPECT_EQ(state.life, 4.0f);
        EXPECT_EQ(state.age, 0.0f);
        if (c.rect) {
            EXPECT_EQ(SpawnRig::floatsAt(d + 64, 4), (Floats{2, 2, 3, 3}));
        }
        // Only leaves 3 and 5 have a wrapped index. They also copy bytes 48 to 63 from the
        // template, which the other leaves cannot be checked for, as their spawned colour lands at
        // 48.
        if (c.wrapByte >= 0) {
            EXPECT_EQ(d[c.wrapByte], 1);
            EXPECT_EQ(d[c.wrapByte + 1], 1);
            EXPECT_EQ(std::memcmp(d + 48, rig.templ() + 48, 16), 0);
        }
        // In memory order the channels 150, 100, 50 and 255 become 75, 50, 25 and 127: the half of
        // 255 is truncated, not rounded.
        const std::uint8_t halved[4] = {0x4B, 0x32, 0x19, 0x7F};  // 0x96, 0x64, 0x32, 0xFF / 2
        EXPECT_EQ(std::memcmp(d + c.colour, halved, 4), 0);
        if (c.leaf == 0) {
            // The draw header's flag word at 32 is 0: the template's f32 at 60 comes along.
            EXPECT_EQ(SpawnRig::floatsAt(d + 60, 1)[0], 3.0f);
        }
    }
}

TEST(SpawnCommands, Group0OtherLeaves) {
    CommandGroupPlan plan{spawnGroupPlan()};
    // Leaf 7 takes its animation from here. It has two frames and the pick is 1, so the expected
    // start frame is 1, which differs from both zero and the fill pattern.
    plan.thirdAnimation = z64test::frameAnimationRecord(0, 0, {{0, 0, 1, 1}, {1, 1, 2, 2}});
    plan.group.templateWords = {{48, 0x10203040u}, {64, 0x80808080u}, {84, 0x02020202u},
                                {192, 1234},       {328, 1},          {332, 66},
                                {368, 0x3F800000u}};
    const CommandSpawnerPlan spawner{{}, {{Spawner::BASE_VALUE3, 1}}};
    // Reads raw bits, so floats and integers can be compared by their words; 0x3F800000 is 1.0.
    auto word = [](const SpawnRig& r, std::uint32_t at) {
        std::uint32_t v;
        std::memcpy(&v, r.particle.data() + at, 4);
        return v;
    };
    {
        SpawnRig rig = spawnRig({{0, 2}}, plan, spawner);
        rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
        EXPECT_EQ(word(rig, 96), 224u);
        EXPECT_EQ(word(rig, 320), 0u);
        // These two words show the shift between the records: the template's word at 328 arrives
        // at the same offset, but its word at 332 arrives at 336 in the particle.
        EXPECT_EQ(word(rig, 328), 1u);
        EXPECT_EQ(word(rig, 336), 66u);
    }
    {
        // Leaf 4: the template's bytes 48..63, f32 108 := 0, colour at 84 (no programs: 0).
        SpawnRig rig = spawnRig({{0, 4}}, plan, spawner);
        // Filled with ones because the expected result is zero, which a fresh particle would show
        // even if leaf 4 wrote nothing.
        std::memset(rig.particle.data() + 84, 0xFF, 4);
        std::memset(rig.particle.data() + 108, 0xFF, 4);
        rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
        EXPECT_EQ(word(rig, 48), 0x10203040u);
        EXPECT_EQ(word(rig, 108), 0u);
        // The template's colour at 84 is not zero, so the zero here comes from the spawner, which
        // has no colour programs in this plan.
        EXPECT_EQ(word(rig, 84), 0u);
    }
    {
        // Leaf 7: words 140, 368, 372, 376 and a frame start at 128 with the animation at 580.
        SpawnRig rig = spawnRig({{0, 7}}, plan, spawner);
        std::memset(rig.particle.data() + 128, 0xFF, 16);
        // Covers the three words at 368, 372 and 376. The template gives a value for 368 alone,
        // and the leaf must store it in the first two.
        std::memset(rig.particle.data() + 368, 0xFF, 12);
        rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
        S_FRAME_STATE state;
        std::memcpy(&state, rig.particle.data() + 128, sizeof state);
        EXPECT_EQ(state.startFrame, 1u);
        EXPECT_EQ(state.age, 0.0f);  // also word 140
        EXPECT_EQ(word(rig, 368), 0x3F800000u);
        EXPECT_EQ(word(rig, 372), 0x3F800000u);
        EXPECT_EQ(word(rig, 376), 0u);
    }
    {
        // Leaf 8: words 220 and 192, colour at 64.
        SpawnRig rig = spawnRig({{0, 8}}, plan, spawner);
        // The pattern proves that the zero at 220 is written by the leaf.
        std::memset(rig.particle.data() + 220, 0xFF, 4);
        rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
        EXPECT_EQ(word(rig, 220), 0u);
        EXPECT_EQ(word(rig, 192), 1234u);
        EXPECT_EQ(word(rig, 48), 0x10203040u);
    }
}

TEST(SpawnCommands, SizeGroupsScaleTemplateValues) {
    // Template: 33..35 = 1.5, 2.5, 3.5; 14 = (1, 2, 3, 4); 15 = (1, 0, 0, 5); 16 = (1, 1, 1, 7).
    // The particle's W doubles and sits at (10, 0, 0); its mass is 3. Programs: size scale 2,
    // mass 0.5.
    constexpr std::uint32_t kSizeFree = 1u << 17, kOffsetFree = 1u << 18;
    const Floats none;
    // An empty expectation means that the leaf must not touch the value: the vectors then stay at
    // zero, and W keeps its row (10, 0, 0, 1).
    struct Case {
        std::int16_t group, leaf;
        std::uint32_t flags;
        bool mass;  // the particle has attribute 28
        Floats sizes, v14, v15, v16, wRow3;
    };
    // For {7, 0} without flags, the offset (1, 0, 0) is scaled to 2, doubled by W to 4 and added
    // to 10, giving 14; the fourth element is 1 + 5 = 6. With the offset flag it is 1 x 2 + 10 =
    // 12. For group 8 the factor is 2 x 2 x 3 = 12, or 3 when sizes are free.
    const std::vector<Case> cases = {
        {6, 1, 0, true, {3, 0, 0}, none, none, none, none},
        {6, 3, 0, true, {3, 5, 7}, none, none, none, none},
        {6, 3, kSizeFree, true, {1.5f, 2.5f, 3.5f}, none, none, none, none},
        {6, 4, 0, true, {0, 0, 0}, {2, 4, 6, 4}, none, none, none},
        {6, 4, kSizeFree, true, {0, 0, 0}, {1, 2, 3, 4}, none, none, none},
        {7, 0, 0, true, {0, 0, 0}, none, {2, 0, 0, 5}, none, {14, 0, 0, 6}},
        {7, 0, kOffsetFree, true, {0, 0, 0}, none, {1, 0, 0, 5}, none, {12, 0, 0, 6}},
        {7, 2, kSizeFree, true, {1.5f, 2.5f, 0}, none, {1, 0, 0, 5}, none, {12, 0, 0, 6}},
        {8, 0, 0, true, {0, 0, 0}, none, none, {12, 12, 12, 7}, none},
        {8, 0, kSizeFree, true, {0, 0, 0}, none, none, {3, 3, 3, 7}, none},
        {8, 0, 0, false, {0, 0, 0}, none, none, {2, 2, 2, 7}, none},
        {9, 1, 0, true, {3, 0, 0}, none, {2, 0, 0, 5}, {12, 12, 12, 7}, {14, 0, 0, 6}},
        {9, 1, kSizeFree, true, {1.5f, 0, 0}, none, {1, 0, 0, 5}, {3, 3, 3, 7}, {12, 0, 0, 6}},
    };
    auto bits = [](float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.group << "," << c.leaf << " flags " << c.flags);
        CommandGroupPlan plan{spawnGroupPlan()};
        plan.group.flags = c.flags;
        // An offset of -1 added for attribute 28 makes the group report it as missing. The leaf
        // must then use the mass program: 2 x 2 x 0.5 = 2.
        if (!c.mass) plan.group.fields.push_back({28, -1});
        const std::pair<std::uint32_t, Floats> templateValues[] = {
            {33, {1.5f, 2.5f, 3.5f}}, {14, {1, 2, 3, 4}}, {15, {1, 0, 0, 5}}, {16, {1, 1, 1, 7}}};
        // Values are written as consecutive words from the attribute's offset, so the entry for 33
        // fills 34 and 35 too.
        for (const auto& [id, values] : templateValues) {
            for (std::size_t i = 0; i < values.size(); ++i) {
                plan.group.templateWords.push_back(
                    {static_cast<std::uint32_t>(z64test::commandAttributeOffset(id)) + 4 * i,
                     bits(values[i])});
            }
        }
        SpawnRig rig =
            spawnRig({{c.group, c.leaf}}, plan,
                     {{{Spawner::SIZE_SCALE_PROGRAM, 2.0f}, {Spawner::MASS_PROGRAM, 0.5f}}, {}});
        // Groups 7 and 9 change a matrix that is already there, so it is put in place before the
        // spawn. Its scale of 2 shows whether the offset was turned through it or added as it was.
        rig.put(rig.at(5), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1});
        // The stored mass of 3 differs from the program's 0.5, so the result tells which of the
        // two was used.
        if (c.mass) rig.put(rig.at(28), {3.0f});
        rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
        EXPECT_EQ(rig.floats(33, 3), c.sizes);
        EXPECT_EQ(rig.floats(14, 4), c.v14.empty() ? Floats(4, 0.0f) : c.v14);
        EXPECT_EQ(rig.floats(15, 4), c.v15.empty() ? Floats(4, 0.0f) : c.v15);
        EXPECT_EQ(rig.floats(16, 4), c.v16.empty() ? Floats(4, 0.0f) : c.v16);
        EXPECT_EQ(SpawnRig::floatsAt(rig.at(5) + 48, 4),
                  c.wRow3.empty() ? (Floats{10, 0, 0, 1}) : c.wRow3);
    }
    // The reduced template offset: 33 above the boundary is read at its offset minus the span.
    CommandGroupPlan plan{spawnGroupPlan()};
    // Attribute 33 lies at 804, above the boundary of 700, so its template value must be read at
    // 804 - 100 = 704. The size scale of 2 then turns 1.25 into 2.5.
    plan.group.templateBoundary = 700;
    plan.group.templateSpan = 100;
    plan.group.templateWords = {{804 - 100, bits(1.25f)}};
    SpawnRig rig = spawnRig({{6, 1}}, plan, {{{Spawner::SIZE_SCALE_PROGRAM, 2.0f}}, {}});
    rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
    EXPECT_EQ(rig.floats(33, 1)[0], 2.5f);
}

TEST(SpawnCommands, Group4TakesAUseOfTheNode) {
    S_EFFECT_TRANSFORM node = spawnNode(Floats(kSpawnIdentity, kSpawnIdentity + 16));
    // Starts above zero, so the test sees an increase by one and not a plain assignment.
    node.unused8 = 2;
    SpawnRig rig = spawnRig({{4, 0}});
    rig.spawn(kSpawnIdentity, kSpawnOrigin, &node);
    EXPECT_EQ(node.unused8, 3u);
    S_EFFECT_TRANSFORM* stored;
    std::memcpy(&stored, rig.at(27), sizeof stored);
    EXPECT_EQ(stored, &node);
    // Without a node the slot holds null.
    std::memset(rig.at(27), 0xFF, 8);
    rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
    std::memcpy(&stored, rig.at(27), sizeof stored);
    EXPECT_EQ(stored, nullptr);
}

TEST(SpawnCommands, Groups5And11FillTheirAttributes) {
    struct Case {
        std::int16_t group, leaf;
        std::uint32_t id;
        float expected;
    };
    // The twelve expected values all differ, so a leaf that read another leaf's program would
    // fail. Leaf 5 of group 5 has no program and must give the constant 1.0.
    const Case cases[] = {
        {5, 0, 4, 1.25f},   {5, 1, 28, 2.5f},  {5, 2, 29, 3.75f},  {5, 3, 30, 5.0f},
        {5, 4, 40, 6.25f},  {5, 5, 41, 1.0f},  {5, 6, 31, 7.5f},   {5, 7, 32, 8.75f},
        {11, 0, 36, 0.25f}, {11, 1, 37, 0.5f}, {11, 2, 38, 0.75f}, {11, 3, 39, 2.0f},
    };
    const CommandSpawnerPlan spawner{{{Spawner::LIFETIME_PROGRAM, 1.25f},
                                      {Spawner::MASS_PROGRAM, 2.5f},
                                      {Spawner::VALUE29_PROGRAM, 3.75f},
                                      {Spawner::VALUE30_PROGRAM, 5.0f},
                                      {Spawner::ROTATION_ANGLE_PROGRAM, 6.25f},
                                      {Spawner::VALUE31_PROGRAM, 7.5f},
                                      {Spawner::VALUE32_PROGRAM, 8.75f},
                                      {Spawner::RED_PROGRAM, 0.25f},
                                      {Spawner::GREEN_PROGRAM, 0.5f},
                                      {Spawner::BLUE_PROGRAM, 0.75f},
                                      {Spawner::ALPHA_PROGRAM, 2.0f}},
                                     {}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.group << "," << c.leaf);
        SpawnRig rig = spawnRig({{c.group, c.leaf}}, CommandGroupPlan{spawnGroupPlan()}, spawner);
        // A copy taken before the spawn, against which the complete particle is compared
        // afterwards.
        const std::vector<std::uint8_t> before = rig.particle;
        rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
        EXPECT_EQ(rig.floats(c.id, 1)[0], c.expected);
        // Nothing else changed.
        std::vector<std::uint8_t> after = rig.particle;
        // The four expected bytes are set back to zero, their start value, so any other difference
        // is a write outside the attribute.
        std::memset(after.data() + z64test::commandAttributeOffset(c.id), 0, 4);
        EXPECT_EQ(after, before);
    }
}

TEST(SpawnCommands, Group17ClearsTheProxyOnlyWithACollisionScene) {
    SpawnRig rig = spawnRig({{17, 0}});
    // The pattern must survive the first spawn, because without a collision object the command
    // returns before it touches the slot.
    std::memset(rig.at(58), 0xAB, 8);
    const std::vector<std::uint8_t> before = rig.particle;
    rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
    EXPECT_EQ(rig.particle, before);
    // Only the address matters: it is the non-null pointer that lets the command go on. The object
    // behind it is a plain integer.
    int scene = 0;
    rig.group()->setPointer(CParticleGroup::COLLISION_OBJECT, &scene);
    rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
    void* proxy;
    std::memcpy(&proxy, rig.at(58), sizeof proxy);
    // No proxy comes out of this setup, so the null shows that the slot was cleared and no longer
    // holds the pattern.
    EXPECT_EQ(proxy, nullptr);
    // The integer is a local declared after the rig and is destroyed before it, so the group must
    // not keep its address.
    rig.group()->setPointer(CParticleGroup::COLLISION_OBJECT, nullptr);
}

TEST(SpawnCommands, VelocityAndSpinTurnedByFrameAndNode) {
    // Velocity: no shape, the spawner's own velocity (1, 2, 3). Spin: a point axis at (1, 0, 0)
    // times a speed of 2. F is the quarter turn; N turns back and scales its rows by 3, 4, 5.
    z64test::EmissionShapeRecord point;
    point.kind = 10;
    point.matrix = z64test::shapeScaleTranslateMatrix(1, 1, 1, 1, 0, 0);
    const CommandSpawnerPlan spawner{
        {{Spawner::SPIN_SPEED_PROGRAM, 2.0f}},
        {},
        {{Spawner::SPIN_AXIS_SHAPE, z64test::emissionShapeRecord(point)}}};
    // The rows have lengths 3, 4 and 5, so the velocity cases show the scale while the spin cases
    // must not. The translation of 7 must appear in neither, as vectors are only turned.
    S_EFFECT_TRANSFORM node = spawnNode({0, 3, 0, 0, -4, 0, 0, 0, 0, 0, 5, 0, 7, 7, 7, 1});
    struct Case {
        std::int16_t group, leaf;
        bool withNode;
        Floats expected;
    };
    // Spin: (2, 0, 0) is turned by F to (0, 2, 0), and the node's unit row 1 takes that to (-2, 0,
    // 0). Velocity: leaf 0 gives 1 x (0, 3, 0) + 2 x (-4, 0, 0) + 3 x (0, 0, 5) = (-8, 3, 15), and
    // leaf 2 uses F alone for (-2, 1, 3).
    const std::vector<Case> cases = {
        {2, 0, true, {-8, 3, 15, 0}}, {2, 0, false, {1, 2, 3, 0}}, {2, 1, true, {1, 2, 3, 0}},
        {2, 2, true, {-2, 1, 3, 0}},  {3, 0, true, {-2, 0, 0, 2}}, {3, 0, false, {0, 2, 0, 2}},
        {3, 1, true, {0, 2, 0, 2}},   {3, 2, true, {2, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.group << "," << c.leaf << (c.withNode ? " node" : ""));
        SpawnRig rig = spawnRig({{c.group, c.leaf}}, CommandGroupPlan{spawnGroupPlan()}, spawner);
        const float velocity[3] = {1, 2, 3};
        // Written after spawnRig has reset the spawner, and before the spawn that reads it.
        std::memcpy(rig.spawnerBytes.data() + Spawner::SPAWN_VELOCITY, velocity, 12);
        rig.spawn(kSpawnTurned, kSpawnOrigin, c.withNode ? &node : nullptr);
        // The fourth element is checked too: it is 0 for a velocity, and for a spin it carries the
        // speed of 2, which the turns must leave alone.
        EXPECT_EQ(rig.floats(c.group == 2 ? 10 : 11, 4), c.expected);
    }
}

TEST(SpawnCommands, Groups18And19) {
    // N's rows have lengths 3 and 5 (and 2).
    S_EFFECT_TRANSFORM node = spawnNode({0, 3, 0, 0, 3, 0, 4, 0, 2, 0, 0, 0, 9, 9, 9, 1});
    struct Case {
        std::int16_t leaf;
        bool withNode;
        float v61, v62;
    };
    // 61 and 62 start at 2 and 4; 33 and 34 hold 7 and 8.
    const Case cases[] = {
        {0, true, 6, 4},  {0, false, 2, 4}, {1, true, 6, 20},
        {1, false, 2, 4}, {2, true, 7, 4},  {3, false, 7, 8},
    };
    // With the node, leaf 0 gives 2 x 3 = 6 and leaf 1 also gives 4 x 5 = 20. Without one, both
    // leave the values alone. Leaves 2 and 3 copy 7 and 8 and do not look at the node.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.leaf << (c.withNode ? " node" : ""));
        SpawnRig rig = spawnRig({{18, c.leaf}});
        // Two floats from 61 onward fill 62 as well; the same holds for 33 and 34 below.
        rig.put(rig.at(61), {2, 4});
        rig.put(rig.at(33), {7, 8});
        rig.spawn(kSpawnIdentity, kSpawnOrigin, c.withNode ? &node : nullptr);
        EXPECT_EQ(rig.floats(61, 2), (Floats{c.v61, c.v62}));
    }
    // 19: the frame's rows at unit length, times the node's (0: with the node).
    const Floats frame = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 0.5f, 0, 5, 5, 5, 1};
    // The frame's row lengths 2, 3 and 0.5 and its translation of 5 are gone, and the signs of the
    // axes stay.
    const Floats alone = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Node rows at unit length: (0, 1, 0), (0.6, 0, 0.8), (1, 0, 0).
    const Floats withNode = {0.6f, 0, 0.8f, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    // The node counts only for leaf 0. There the frame's rows select node rows: (0, 1, 0) takes
    // row 1, (-1, 0, 0) takes row 0 negated, and (0, 0, 1) takes row 2. The other three
    // combinations must give the frame alone.
    for (std::int16_t leaf : {0, 1}) {
        for (bool given : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "19," << leaf << (given ? " node" : ""));
            SpawnRig rig = spawnRig({{19, leaf}});
            rig.spawn(frame.data(), kSpawnOrigin, given ? &node : nullptr);
            EXPECT_EQ(rig.floats(18, 16), leaf == 0 && given ? withNode : alone);
        }
    }
}

TEST(SpawnCommands, Group16FixedWords) {
    CommandGroupPlan plan{spawnGroupPlan()};
    plan.word568 = 0x12345678u;
    // The three leaves write separate bytes, so they can run in one list and be checked together.
    SpawnRig rig = spawnRig({{16, 0}, {16, 1}, {16, 2}}, plan);
    // The filled range reaches past the highest byte written, 275, so the comparison of the whole
    // record also catches a write that is too wide, such as four bytes at 80 in place of two.
    std::memset(rig.particle.data(), 0xCC, 400);
    std::vector<std::uint8_t> expected = rig.particle;
    const float minus = -1.0f;
    std::memset(expected.data() + 80, 0, 2);
    std::memcpy(expected.data() + 160, &minus, 4);
    std::memset(expected.data() + 128, 0, 2);
    std::memcpy(expected.data() + 272, &minus, 4);
    // The parent particle slot is a pointer: all of its bytes.
    std::memcpy(expected.data() + 200, rig.group()->bytes() + 568, sizeof(void*));
    rig.spawn(kSpawnIdentity, kSpawnOrigin, nullptr);
    EXPECT_EQ(rig.particle, expected);
}

}  // namespace
}  // namespace spawn_commands_test
}  // namespace mgfx
