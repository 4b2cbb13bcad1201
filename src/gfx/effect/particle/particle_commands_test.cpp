// Particle command lists: the runners' order, the record command groups, the routines the spawn
// groups share and the list check.
#include "gfx/effect/particle/particle_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "gfx/effect/particle/particle_test_support.h"
#include "testing/effect_random_reset.h"
#include "testing/particle_command_records.h"
#include "testing/particle_frame_records.h"

namespace mgfx {
namespace particle_commands_test {
namespace {

using z64test::CommandGroupPlan;
using z64test::CommandPair;

// A group with every command attribute, its list, a spawner and one particle record.
struct CommandRig {
    // Owns the bytes that group() and list() point into. Growing it can move them, so the
    // accessors work out their pointers anew on each call.
    z64test::CommandGroupBlock block;
    std::vector<std::uint8_t> spawnerBytes;
    std::vector<std::uint8_t> particle;

    // The group record sits inside the block, so edits to block.bytes are seen by the next run or
    // check.
    CParticleGroup* group() { return CParticleGroup::at(block.bytes.data() + block.placed.record); }
    const std::uint8_t* list() const { return block.bytes.data() + block.placed.spawnDescription; }
    S_PARTICLE_SPAWNER* spawner() { return S_PARTICLE_SPAWNER::at(spawnerBytes.data()); }
    // Uses the standard layout, not the plan's. When a test moves an attribute by adding a field
    // to the plan, this still gives the old place, so such tests address the particle bytes
    // directly.
    std::uint8_t* at(std::uint32_t id) {
        return particle.data() + z64test::commandAttributeOffset(id);
    }
    float real(std::uint32_t id) {
        float v;
        std::memcpy(&v, at(id), 4);
        return v;
    }
    void setReal(std::uint32_t id, float v) { std::memcpy(at(id), &v, 4); }
    bool check() {
        const std::uint8_t* begin = block.bytes.data();
        // The list may use everything from its start to the block's end, so a refusal here comes
        // from the contents rather than from a tight length.
        return checkCommandList(list(), block.bytes.size() - block.placed.spawnDescription, group(),
                                begin, begin + block.bytes.size());
    }
    void spawn(const float* frame, const float* position, S_EFFECT_TRANSFORM* node = nullptr) {
        runSpawnCommands(list(), group(), particle.data(), spawner(), frame, position, node);
    }
    void record() { runRecordCommands(list(), group(), particle.data()); }
};

// The usual starting plan, with the full command record size and the standard attribute fields.
// Tests append to 'fields' to move an attribute or, with offset -1, to remove it.
z64test::ParticleGroupPlan commandGroupPlan() {
    z64test::ParticleGroupPlan plan;
    plan.particleSize = z64test::kCommandParticleBytes;
    plan.fields = z64test::commandAttributeFields();
    return plan;
}

// Builds a complete rig from a list and a plan. The plan is taken by value and its own commands
// are replaced, so one plan can serve many lists. The particle starts all zero and has exactly the
// plan's size.
CommandRig commandRig(const std::vector<CommandPair>& commands,
                      CommandGroupPlan plan = CommandGroupPlan{commandGroupPlan()}) {
    plan.commands = commands;
    CommandRig rig;
    rig.block = z64test::commandGroupBlock(plan);
    rig.spawnerBytes = z64test::commandSpawnerRecord({});
    rig.particle.assign(plan.group.particleSize, 0);
    return rig;
}

constexpr float kCommandIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kCommandOrigin[4] = {0, 0, 0, 1};

void commandPutMatrix(std::uint8_t* at, const float* m) { std::memcpy(at, m, 64); }

std::vector<float> commandFloats(const std::uint8_t* at, std::size_t n) {
    std::vector<float> v(n);
    std::memcpy(v.data(), at, 4 * n);
    return v;
}

TEST(CommandLists, SpawnRunsForwardAndRecordRunsBackward) {
    // Spawn (10, 0) writes red's float; (15, 36) copies attribute 51 over it. Record (15, 51)
    // copies 51 into 36; (10, 0) packs 36 into the red byte.
    struct Case {
        std::vector<CommandPair> pairs;
        float spawnedRed;          // attribute 36 after the spawn runner
        std::uint8_t recordedRed;  // red byte after the record runner
    };
    // Rows 1 and 3 tell the directions apart. In row 1 a forward spawn writes 1.0 and then copies
    // 0.8 over it; backward it would end at 1.0. In row 3 a backward record copies 0.8 into 36 and
    // then packs 0.8 x 255 = 204; forward it would pack the 0.2 set below and give 51.
    const Case cases[] = {
        {{{10, 0}, {15, 36}}, 0.8f, 51},
        {{{15, 36}, {10, 0}}, 1.0f, 51},
        {{{10, 0}, {15, 51}}, 1.0f, 204},
        {{{15, 51}, {10, 0}}, 1.0f, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pairs[0].first << "," << c.pairs[0].second);
        CommandRig rig = commandRig(c.pairs);
        // Byte 2 of attribute 1 is red; 255 becomes 1.0 in attribute 36 when the spawn leaf runs.
        rig.at(1)[2] = 255;
        rig.setReal(51, 0.8f);
        rig.spawn(kCommandIdentity, kCommandOrigin);
        EXPECT_EQ(rig.real(36), c.spawnedRed);
        // The spawn run changed these floats, so both get new, different values: 0.2 packs to 51
        // and 0.8 to 204, and the byte tells which one was in 36 when it was packed.
        rig.setReal(36, 0.2f);
        rig.setReal(51, 0.8f);
        rig.record();
        EXPECT_EQ(rig.at(1)[2], c.recordedRed);
    }
    // Without a spawner, a frame or a position the spawn runner does nothing.
    CommandRig rig = commandRig({{10, 0}});
    // Had either run below gone ahead, this byte would have put 1.0 into attribute 36 instead of
    // leaving the initial 0.
    rig.at(1)[2] = 255;
    runSpawnCommands(rig.list(), rig.group(), rig.particle.data(), nullptr, kCommandIdentity,
                     kCommandOrigin, nullptr);
    runSpawnCommands(rig.list(), rig.group(), rig.particle.data(), rig.spawner(), nullptr,
                     kCommandOrigin, nullptr);
    EXPECT_EQ(rig.real(36), 0.0f);
}

TEST(CommandLists, FinishingAParticleRunsTheRecordList) {
    // The group's finish operation reads its list backward over the particle.
    CommandRig rig = commandRig({{10, 0}, {15, 51}});
    // Backward, (15, 51) first brings 0.5 into 36, which then packs to 127.5 and rounds to 128.
    // Forward, the 0 set on the next line would be packed.
    rig.setReal(51, 0.5f);
    rig.setReal(36, 0.0f);
    opsOf(rig.group()).finishParticle(rig.group(), rig.particle.data());
    EXPECT_EQ(rig.at(1)[2], 128);
}

TEST(CommandLists, RecordRunnerSkipsGroups18And19) {
    CommandRig rig = commandRig({{18, 2}, {19, 0}, {18, 3}});
    // Multiples of 7 modulo 256 repeat only after 256 bytes, so neighbouring words differ and a
    // copy between nearby attributes would show up in the comparison.
    for (std::size_t i = 0; i < rig.particle.size(); ++i)
        rig.particle[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::uint8_t> before = rig.particle;
    rig.record();
    EXPECT_EQ(rig.particle, before);
}

TEST(RecordCommands, Group10PacksColourFloats) {
    struct Case {
        std::int16_t leaf;
        float value;
        int byteIndex;
        std::uint8_t expected;
    };
    // The record side rounds to nearest: 0.998 x 255 = 254.49 gives 254, 0.999 x 255 = 254.745
    // gives 255, and 127.5 gives 128. Values outside 0 to 1 are clamped and NaN packs to 0. Leaves
    // 0 to 3 go to bytes 2, 1, 0 and 3.
    const Case cases[] = {
        {0, 1.0f, 2, 255},
        {0, 0.998f, 2, 254},
        {0, 0.999f, 2, 255},
        {0, 0.5f, 2, 128},
        {0, -0.1f, 2, 0},
        {0, 2.0f, 2, 255},
        {0, std::numeric_limits<float>::quiet_NaN(), 2, 0},
        {1, 0.5f, 1, 128},
        {2, 0.5f, 0, 128},
        {3, 0.5f, 3, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.leaf << " " << c.value);
        CommandRig rig = commandRig({{10, c.leaf}});
        // The filler makes a write to any byte other than the leaf's own visible.
        std::memset(rig.at(1), 0x11, 4);
        rig.setReal(36 + static_cast<std::uint32_t>(c.leaf), c.value);
        rig.record();
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(rig.at(1)[b], b == c.byteIndex ? c.expected : 0x11) << "byte " << b;
    }
}

TEST(RecordCommands, PartnersCopyIntoPresentPartnersOnly) {
    // 8 (the orientation's inverse) has 7 as its partner; 7's partner 19 is absent.
    const float rotation[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    // The rotation part is transposed and the translation becomes -(5, 6, 7) times that transpose,
    // which is (-6, 5, -7).
    const float inverse[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -6, 5, -7, 1};
    {
        // With 8 absent neither leaf reads or writes anything.
        CommandRig rig = commandRig({{12, 8}, {13, 8}, {12, 7}});
        commandPutMatrix(rig.at(7), rotation);
        const std::vector<std::uint8_t> before = rig.particle;
        rig.record();
        EXPECT_EQ(rig.particle, before);
    }
    {
        CommandGroupPlan plan{commandGroupPlan()};
        // Gives attribute 8 a place at byte 100. It is addressed by that number below, because
        // at() does not know about added fields.
        plan.group.fields.push_back({8, 100});
        CommandRig rig = commandRig({{12, 8}}, plan);
        commandPutMatrix(rig.particle.data() + 100, rotation);
        rig.record();  // 7 := rigidInverse (8)
        EXPECT_EQ(commandFloats(rig.at(7), 16), std::vector<float>(inverse, inverse + 16));
        // The same pair works the other way when spawning: the record run fills the partner from
        // the named attribute, the spawn run fills the named attribute from its partner.
        CommandRig spawn = commandRig({{12, 8}}, plan);
        commandPutMatrix(spawn.at(7), rotation);
        spawn.spawn(kCommandIdentity, kCommandOrigin);  // 8 := rigidInverse (7)
        EXPECT_EQ(commandFloats(spawn.particle.data() + 100, 16),
                  std::vector<float>(inverse, inverse + 16));
        // Group 13 moves the matrix unchanged where group 12 inverts it, so 7 must equal the
        // original rotation here.
        CommandRig copy = commandRig({{13, 8}}, plan);
        commandPutMatrix(copy.particle.data() + 100, rotation);
        copy.record();  // 7 := the 64 bytes of 8
        EXPECT_EQ(commandFloats(copy.at(7), 16), std::vector<float>(rotation, rotation + 16));
    }
    {
        // 14 and 23 are partners (16 bytes); 23 lives at 100.
        CommandGroupPlan plan{commandGroupPlan()};
        plan.group.fields.push_back({23, 100});
        CommandRig rig = commandRig({{14, 14}}, plan);
        const float v[4] = {1, 2, 3, 4};
        std::memcpy(rig.at(14), v, 16);
        rig.record();
        EXPECT_EQ(commandFloats(rig.particle.data() + 100, 4), std::vector<float>(v, v + 4));
    }
    {
        // Group 15 with the partner's offset -1 (51's partner 36 is absent) copies nothing.
        CommandGroupPlan plan{commandGroupPlan()};
        // This later entry takes 36 out of the group, although the standard fields include it.
        plan.group.fields.push_back({36, -1});
        CommandRig rig = commandRig({{15, 51}, {15, 0}}, plan);
        for (std::size_t i = 0; i < rig.particle.size(); ++i)
            rig.particle[i] = static_cast<std::uint8_t>(i * 3);
        const std::vector<std::uint8_t> before = rig.particle;
        rig.record();
        EXPECT_EQ(rig.particle, before);
        // With the partner present it copies the four bytes.
        CommandRig present = commandRig({{15, 51}});
        present.setReal(51, 0.25f);
        present.record();
        EXPECT_EQ(present.real(36), 0.25f);
    }
}

TEST(RecordCommands, Group0RestartsFrameStates) {
    struct Case {
        std::int16_t leaf;
        std::uint32_t state;  // frame state offset, 0: none
        bool rect;            // the rectangle at 64 from the animation
        int copiedByte;       // byte := the byte before it, or -1
        int clearedHalf;      // u16 := 0, or -1
        int minusOne;         // f32 := -1.0, or -1
    };
    // Leaves 0, 1 and 6 also refresh the rectangle; 3, 4 and 5 instead copy a byte, clear a half
    // word and set a float to -1. Leaf 4 has no frame state, and its state offset of 0 stands for
    // none.
    const Case cases[] = {
        {0, 96, true, -1, -1, -1},   {1, 144, true, -1, -1, -1},     {6, 144, true, -1, -1, -1},
        {3, 96, false, 83, 80, 160}, {5, 144, false, 131, 128, 272}, {4, 0, false, -1, 80, 160},
    };
    CommandGroupPlan plan{commandGroupPlan()};
    // Each frame has a different rectangle, so the copied one shows which frame was chosen.
    plan.group.frameAnimation = z64test::frameAnimationRecord(
        FRAME_ANIMATION_FIXED, 0.0f, {{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}, {3, 3, 4, 4}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        CommandRig rig = commandRig({{0, c.leaf}}, plan);
        std::uint8_t* p = rig.particle.data();
        std::memset(p, 0x5A, 400);
        if (c.state != 0) {
            // The first member names the start frame, 2. A restart must bring the current frame
            // back from 7.5 to 2.0 and the age from 1.25 to 0, leaving the third member at 3.0.
            const S_FRAME_STATE state{2, 7.5f, 3.0f, 1.25f};
            std::memcpy(p + c.state, &state, sizeof state);
        }
        // The source byte must differ from the 0x5A filler, or a missing copy would go unnoticed.
        if (c.copiedByte >= 0) p[c.copiedByte - 1] = 0x11;
        // Taken after the inputs are in place and then patched with the expected changes, so
        // comparing the whole record also catches stray writes.
        std::vector<std::uint8_t> expected = rig.particle;
        if (c.state != 0) {
            const S_FRAME_STATE restarted{2, 2.0f, 3.0f, 0.0f};
            std::memcpy(expected.data() + c.state, &restarted, sizeof restarted);
        }
        if (c.rect) {
            // This is the rectangle of frame 2, the start frame, and not of the frame that was
            // playing.
            const float rect[4] = {2, 2, 3, 3};
            std::memcpy(expected.data() + 64, rect, sizeof rect);
        }
        if (c.copiedByte >= 0) expected[c.copiedByte] = 0x11;
        if (c.clearedHalf >= 0) std::memset(expected.data() + c.clearedHalf, 0, 2);
        if (c.minusOne >= 0) {
            const float minus = -1.0f;
            std::memcpy(expected.data() + c.minusOne, &minus, 4);
        }
        rig.record();
        EXPECT_EQ(rig.particle, expected);
    }
}

TEST(RecordCommands, TransformResetAndRestart) {
    const float scaled[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    // The scale of 2 makes this more than a rigid inverse: a transpose would leave 2 on the
    // diagonal, where 0.5 is needed, with (1, 2, 3) turned into (-0.5, -1, -1.5).
    const float inverse[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -0.5f, -1, -1.5f, 1};
    auto word = [](const CommandRig& r, std::uint32_t at) {
        std::uint32_t v;
        std::memcpy(&v, r.particle.data() + at, 4);
        return v;
    };
    auto putWord = [](CommandRig& r, std::uint32_t at, std::uint32_t v) {
        std::memcpy(r.particle.data() + at, &v, 4);
    };
    {
        // Reset (leaf 2): entries, the matrix copied and inverted, the velocity area cleared.
        CommandRig rig = commandRig({{0, 2}});
        // A nonzero filler makes both the cleared ranges and the bytes that must stay untouched
        // visible.
        std::memset(rig.particle.data(), 0xAB, 400);
        commandPutMatrix(rig.particle.data() + 32, scaled);
        putWord(rig, 320, 9);
        putWord(rig, 328, 2);
        // Only the first word of each 12-byte entry is given. The reset must copy it into the
        // second word and clear the third.
        for (std::uint32_t i = 0; i < 2; ++i) putWord(rig, 332 + 12 * i, 11 + i);
        rig.record();
        EXPECT_EQ(word(rig, 320), 0u);
        EXPECT_EQ(word(rig, 328), 2u);
        for (std::uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(word(rig, 332 + 12 * i), 11 + i);
            EXPECT_EQ(word(rig, 336 + 12 * i), 11 + i);
            EXPECT_EQ(word(rig, 340 + 12 * i), 0u);
        }
        EXPECT_EQ(word(rig, 356), 0xABABABABu);  // the third entry is not one
        EXPECT_EQ(commandFloats(rig.particle.data() + 112, 16),
                  std::vector<float>(scaled, scaled + 16));
        EXPECT_EQ(commandFloats(rig.particle.data() + 176, 16),
                  std::vector<float>(inverse, inverse + 16));
        // The cleared area is 64 bytes long, and the byte right after it must still hold the
        // filler.
        for (std::uint32_t b = 240; b < 304; ++b) EXPECT_EQ(rig.particle[b], 0) << b;
        EXPECT_EQ(rig.particle[304], 0xAB);
    }
    {
        // A count the record cannot hold walks only the entries its size backs.
        CommandRig rig = commandRig({{0, 2}});
        putWord(rig, 328, 0xFFFFFFFFu);
        // The start of the last whole entry that fits the record. The value placed there must
        // appear in the entry's second word, which shows that the walk gets that far despite the
        // huge count.
        const std::uint32_t last = 332 + 12 * ((z64test::kCommandParticleBytes - 332) / 12 - 1);
        putWord(rig, last, 77);
        rig.record();
        EXPECT_EQ(word(rig, last + 4), 77u);
    }
    {
        // Restart (leaf 7): frame state at 128, words 372 and 376, the matrix at 64 into 160.
        CommandRig rig = commandRig({{0, 7}});
        std::memset(rig.particle.data(), 0xAB, 400);
        const S_FRAME_STATE state{3, 7.5f, 1.0f, 2.0f};
        std::memcpy(rig.particle.data() + 128, &state, sizeof state);
        commandPutMatrix(rig.particle.data() + 64, scaled);
        // The word at 368 is copied to 372, while 376 is cleared.
        putWord(rig, 368, 41);
        rig.record();
        S_FRAME_STATE after;
        std::memcpy(&after, rig.particle.data() + 128, sizeof after);
        EXPECT_EQ(after.frame, 3.0f);
        EXPECT_EQ(after.age, 0.0f);
        EXPECT_EQ(word(rig, 372), 41u);
        EXPECT_EQ(word(rig, 376), 0u);
        EXPECT_EQ(commandFloats(rig.particle.data() + 160, 16),
                  std::vector<float>(scaled, scaled + 16));
        EXPECT_EQ(commandFloats(rig.particle.data() + 224, 16),
                  std::vector<float>(inverse, inverse + 16));
        for (std::uint32_t b = 288; b < 352; ++b) EXPECT_EQ(rig.particle[b], 0) << b;
        EXPECT_EQ(rig.particle[352], 0xAB);
    }
}

TEST(RecordCommands, Group1DerivesWorldPositionsAndMatrices) {
    // P = (1, 2, 3, 1); L scales by 2 and moves by (10, 20, 30); the parent moves by (100, 0, 0).
    const float local[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1};
    const float rotation[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    S_EFFECT_TRANSFORM parent{};
    // An identity with x translation 100, so a result that went through the parent is larger by
    // exactly 100 in x.
    std::memcpy(parent.matrix, kCommandIdentity, 64);
    parent.matrix[12] = 100;
    // No expected result contains -7, so a vector still holding it was not written.
    constexpr float kUnset = -7.0f;
    const std::vector<float> unset4(4, kUnset);
    struct Case {
        std::int16_t leaf;
        bool withParent;
        std::vector<float> q;      // world position
        std::vector<float> wRow0;  // world matrix row 0 and row 3
        std::vector<float> wRow3;
    };
    const std::vector<float> r0 = {0, 1, 0, 0}, rl0 = {0, 2, 0, 0};
    // Vectors multiply from the left. P through L is (2 + 10, 4 + 20, 6 + 30) = (12, 24, 36), and
    // the parent adds 100 to x. The rotation's last row (5, 6, 7) through L gives (20, 32, 44).
    // Leaves 1 and 9 write nothing without a parent, while 7 and 15 then fall back to the local
    // result.
    const std::vector<Case> cases = {
        {0, true, unset4, unset4, unset4},           {1, true, {101, 2, 3, 1}, unset4, unset4},
        {1, false, unset4, unset4, unset4},          {2, true, {12, 24, 36, 1}, unset4, unset4},
        {4, false, {12, 24, 36, 1}, unset4, unset4}, {5, true, {112, 24, 36, 1}, unset4, unset4},
        {7, false, {12, 24, 36, 1}, unset4, unset4}, {8, true, unset4, unset4, unset4},
        {9, true, unset4, r0, {105, 6, 7, 1}},       {9, false, unset4, unset4, unset4},
        {10, true, unset4, rl0, {20, 32, 44, 1}},    {12, false, unset4, rl0, {20, 32, 44, 1}},
        {13, true, unset4, rl0, {120, 32, 44, 1}},   {15, false, unset4, rl0, {20, 32, 44, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.leaf << (c.withParent ? " parent" : ""));
        CommandRig rig = commandRig({{1, c.leaf}});
        // This grows the block's bytes, so pointers into them must be taken afterwards. The rig's
        // accessors do so, since record() asks for the list and group again.
        const std::size_t nodeArea = appendTestNodeArea(rig.block.bytes);
        const float p[4] = {1, 2, 3, 1};
        std::memcpy(rig.at(9), p, 16);
        commandPutMatrix(rig.at(12), local);
        commandPutMatrix(rig.at(7), rotation);
        for (int i = 0; i < 4; ++i) std::memcpy(rig.at(6) + 4 * i, &kUnset, 4);
        for (int i = 0; i < 16; ++i) std::memcpy(rig.at(5) + 4 * i, &kUnset, 4);
        // A null pointer is stored when the case has no parent, which the leaves see as a present
        // attribute with nothing behind it.
        const S_EFFECT_TRANSFORM* parentPointer =
            c.withParent ? putTestNode(rig.block.bytes, nodeArea, parent) : nullptr;
        std::memcpy(rig.at(27), &parentPointer, sizeof parentPointer);
        rig.record();
        EXPECT_EQ(commandFloats(rig.at(6), 4), c.q);
        EXPECT_EQ(commandFloats(rig.at(5), 4), c.wRow0);
        EXPECT_EQ(commandFloats(rig.at(5) + 48, 4), c.wRow3);
    }
}

TEST(FrameTables, StartIsZeroAtZeroAndPicksByWeight) {
    const std::vector<std::vector<float>> tables = {{}, {0.5f}, {0.25f, 0.75f}, {3, 1, 2, 5}};
    // Zero gives 0 whatever the table holds, including the empty table and the one that begins
    // with 3.
    for (const auto& t : tables) EXPECT_EQ(frameTableStart(t.data(), t.size(), 0.0f), 0.0f);
    const float w[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    struct Case {
        float x;
        float start;        // i = trunc (4x): entry i - 1, 0 for i = 0
        std::int32_t pick;  // from entry 3 down, x reduced by every entry not above it
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For 0.39 the start index is trunc(1.56) = 1, giving entry 0, or 0.1. The pick for 0.75 takes
    // off 0.4 and 0.3, leaving 0.05, which is below entry 1's 0.2, so it is 1. For 7.0 no entry is
    // larger than what remains, and the pick falls back to the last one, 3.
    const Case cases[] = {
        {0.0f, 0.0f, 3},
        {0.2f, 0.0f, 3},
        {0.25f, 0.1f, 3},
        {0.39f, 0.1f, 3},
        {0.5f, 0.2f, 2},
        {0.75f, 0.3f, 1},
        {0.95f, 0.3f, 0},
        {1.0f, 0.4f, 3},
        // Outside 0..1 the start stays inside the table.
        {-0.5f, 0.0f, 3},
        {7.0f, 0.4f, 3},
        {nan, 0.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(frameTableStart(w, 4, c.x), c.start);
        EXPECT_EQ(frameTablePick(w, 4, c.x), c.pick);
    }
    // An empty table has no entry to pick, and -1 says so.
    EXPECT_EQ(frameTablePick(w, 0, 0.5f), -1);
}

TEST(CommandRoutines, InitParticleTransform) {
    // The record's filler shows what is left unwritten, while the source is zero except for the
    // words set below.
    std::vector<std::uint8_t> record(400, 0xCD), source(400, 0);
    auto put = [](std::vector<std::uint8_t>& r, std::uint32_t at, std::uint32_t v) {
        std::memcpy(r.data() + at, &v, 4);
    };
    auto word = [&record](std::uint32_t at) {
        std::uint32_t v;
        std::memcpy(&v, record.data() + at, 4);
        return v;
    };
    put(source, 328, 2);
    put(source, 332, 70);
    put(source, 336, 99);  // not read: the entry's second word comes from its first
    put(source, 344, 71);
    initParticleTransform(record.data(), source.data(), 55);
    EXPECT_EQ(word(96), 224u);
    // The upper half still holds the filler, so the write was 16 bits wide.
    EXPECT_EQ(word(100), 0xCDCD0001u);  // a u16
    EXPECT_EQ(word(104), 1u);
    EXPECT_EQ(word(108), 0u);
    EXPECT_EQ(commandFloats(record.data() + 112, 16),
              std::vector<float>(kCommandIdentity, kCommandIdentity + 16));
    EXPECT_EQ(commandFloats(record.data() + 176, 16),
              std::vector<float>(kCommandIdentity, kCommandIdentity + 16));
    for (std::uint32_t b = 240; b < 308; ++b) EXPECT_EQ(record[b], 0) << b;
    EXPECT_EQ(word(308), 0xCDCDCDCDu);
    // The third argument of the call ends up in this word.
    EXPECT_EQ(word(320), 55u);
    EXPECT_EQ(word(328), 2u);
    // Both entries have their first word doubled into the second and the third cleared. The 99 in
    // the source does not appear.
    const std::uint32_t entries[] = {70, 70, 0, 71, 71, 0};
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(word(332 + 4 * i), entries[i]) << i;
    // The word right after the second entry keeps its filler, so the copy stops at the source's
    // count of 2.
    EXPECT_EQ(word(356), 0xCDCDCDCDu);
}

TEST(CommandRoutines, SpawnColourClampsProducts) {
    // Spawner programs: red 3.0, green 2.0, blue 1.5, alpha -0.5 (waits on the spawner).
    const std::vector<std::uint8_t> spawner =
        z64test::commandSpawnerRecord({{{S_PARTICLE_SPAWNER::RED_PROGRAM, 3.0f},
                                        {S_PARTICLE_SPAWNER::GREEN_PROGRAM, 2.0f},
                                        {S_PARTICLE_SPAWNER::BLUE_PROGRAM, 1.5f},
                                        {S_PARTICLE_SPAWNER::ALPHA_PROGRAM, -0.5f}},
                                       {}});
    std::vector<std::uint8_t> spawnerBytes = spawner;
    S_SPAWN_INFO info;
    info.spawner = S_PARTICLE_SPAWNER::at(spawnerBytes.data());
    const std::uint8_t base[4] = {200, 101, 10, 255};  // blue, green, red, alpha
    std::uint8_t out[4] = {1, 1, 1, 1};
    spawnColour(out, base, info);
    EXPECT_EQ(out[0], 255);  // 300 clamped
    EXPECT_EQ(out[1], 202);
    EXPECT_EQ(out[2], 30);
    EXPECT_EQ(out[3], 0);  // negative clamped
    // 0.5 x 255 = 127.5 truncates.
    std::vector<std::uint8_t> half =
        z64test::commandSpawnerRecord({{{S_PARTICLE_SPAWNER::RED_PROGRAM, 0.5f}}, {}});
    info.spawner = S_PARTICLE_SPAWNER::at(half.data());
    const std::uint8_t white[4] = {255, 255, 255, 255};
    spawnColour(out, white, info);
    // Spawning truncates 127.5 to 127, whereas group 10's record side rounds the same product to
    // 128.
    EXPECT_EQ(out[2], 127);
}

TEST(CommandRoutines, SpawnOrientation) {
    // No rotation programs: the spawner's initial rotation is the identity.
    const float frame[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 9, 9, 9, 1};
    const float position[4] = {1, 2, 3, 1};
    S_EFFECT_TRANSFORM node{};
    std::memcpy(node.matrix, kCommandIdentity, 64);
    // The node scales by 2 and raises y by 10, so the position (1, 2, 3) becomes (2, 4 + 10, 6)
    // and the rotation rows double.
    node.matrix[0] = node.matrix[5] = node.matrix[10] = 2.0f;
    node.matrix[13] = 10.0f;
    const std::vector<float> atBirth = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    const std::vector<float> throughNode = {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 2, 14, 6, 1};
    for (bool withNode : {false, true}) {
        SCOPED_TRACE(withNode);
        CommandRig rig = commandRig({});
        S_SPAWN_INFO info{rig.spawner(), frame, position, withNode ? &node : nullptr};
        spawnOrientation(rig.group(), rig.particle.data(), info);
        // The orientation attribute stays the identity with or without a node; the frame, position
        // and node act on the world matrix.
        EXPECT_EQ(commandFloats(rig.at(7), 16),
                  std::vector<float>(kCommandIdentity, kCommandIdentity + 16));
        EXPECT_EQ(commandFloats(rig.at(5), 16), withNode ? throughNode : atBirth);
    }
    // R in W's place: W's value wins.
    CommandGroupPlan plan{commandGroupPlan()};
    // Places 7 over 5, so both matrices are written to the same 64 bytes and the order of the
    // writes decides what remains.
    plan.group.fields.push_back({7, z64test::commandAttributeOffset(5)});
    CommandRig rig = commandRig({}, plan);
    S_SPAWN_INFO info{rig.spawner(), frame, position, nullptr};
    spawnOrientation(rig.group(), rig.particle.data(), info);
    EXPECT_EQ(commandFloats(rig.at(5), 16), atBirth);
    // The usual place of attribute 7 is still zero, so the orientation did go to the shared place
    // and was overwritten there.
    EXPECT_EQ(commandFloats(rig.particle.data() + z64test::commandAttributeOffset(7), 16),
              std::vector<float>(64 / 4, 0.0f));
}

// The list check.

CommandGroupPlan commandFullPlan() {
    // Has A and A2 but no A3 or weight table, so leaves 6 and 7 of group 0 need plans of their
    // own.
    CommandGroupPlan plan{commandGroupPlan()};
    const std::vector<z64test::FrameRect> frames = {{0, 0, 1, 1}, {1, 1, 2, 2}};
    plan.group.frameAnimation = z64test::frameAnimationRecord(FRAME_ANIMATION_FIXED, 0, frames);
    plan.secondAnimation = z64test::frameAnimationRecord(FRAME_ANIMATION_LOOP_TIME, 1, frames);
    return plan;
}

TEST(CommandListCheck, AcceptsWhatTheRunnersCanRead) {
    struct Case {
        const char* name;
        std::vector<CommandPair> pairs;
        CommandGroupPlan plan;
    };
    std::vector<CommandPair> every;
    // The number of leaves to try per group. Group 0 has 11 and group 1 has 16; groups 4 and 17
    // have one entry each because their index is ignored.
    const std::int16_t leaves[20] = {11, 16, 3,  3,  1,  8,  5, 5, 5, 5,
                                     4,  4,  76, 76, 76, 76, 3, 1, 4, 2};
    for (std::int16_t g = 0; g < 20; ++g) {
        for (std::int16_t i = 0; i < leaves[g]; ++i) {
            // 0's leaves 6 and 7 read the fields at 576 and 580 otherwise.
            if (g == 0 && (i == 6 || i == 7)) continue;
            if (g >= 12 && g <= 15) continue;  // below
            every.push_back({g, i});
        }
    }
    // Partners: matrices (12, 13), vectors (14) and values (15) that fit their widths.
    for (std::int16_t g : {12, 13}) {
        for (std::int16_t i : {0, 7, 12, 13}) every.push_back({g, i});
    }
    for (std::int16_t i : {9, 10, 14, 15, 16, 20}) every.push_back({14, i});
    for (std::int16_t i = 28; i < 63; ++i) {
        // Group 15 refuses an absent attribute, so only ids with a place in the record are listed.
        if (z64test::commandAttributeOffset(static_cast<std::uint32_t>(i)) >= 0)
            every.push_back({15, i});
    }
    CommandGroupPlan withA3 = commandFullPlan();
    withA3.secondAnimation.clear();
    withA3.thirdAnimation = z64test::frameAnimationRecord(0, 0, {{0, 0, 1, 1}});
    // The field at 576 holds mode 1 here instead of a link to A2, which is why the second
    // animation is removed. Two weights need 8 bytes at the link in 580.
    CommandGroupPlan weights = commandFullPlan();
    weights.secondAnimation.clear();
    weights.frameMode = 1;
    weights.weights = {0.5f, 0.5f};
    // Mode 2 uses no weight table, so none is supplied and the list must still pass.
    CommandGroupPlan unusedMode = commandFullPlan();
    unusedMode.secondAnimation.clear();
    unusedMode.frameMode = 2;
    CommandGroupPlan fixedOnly;
    fixedOnly.group.particleSize = 380;  // leaf 7's last word ends there
    fixedOnly.thirdAnimation = z64test::frameAnimationRecord(0, 0, {{0, 0, 1, 1}});
    CommandGroupPlan entries;
    // Exactly three entries fit: the record ends at 332 + 36 = 368, where the third entry ends.
    entries.group.particleSize = 332 + 12 * 3;
    entries.group.templateWords = {{328, 3}};
    const std::vector<Case> cases = {
        {"no pairs", {}, commandFullPlan()},
        {"every leaf", every, commandFullPlan()},
        {"group 4 and 17 with any index", {{4, 999}, {17, -5}}, commandFullPlan()},
        {"group 0 leaf 7 with A3", {{0, 7}}, withA3},
        {"group 0 leaf 6 picking by weight", {{0, 6}}, weights},
        {"group 0 leaf 6, a mode without a table", {{0, 6}}, unusedMode},
        {"fixed leaves in a record just long enough", {{0, 7}, {16, 1}}, fixedOnly},
        {"three transform entries", {{0, 2}}, entries},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig = commandRig(c.pairs, c.plan);
        EXPECT_TRUE(rig.check());
        const std::uint8_t* begin = rig.block.bytes.data();
        // The block check covers the command list too, so each accepted list must also get through
        // the full group check.
        EXPECT_TRUE(checkParticleGroup(begin + rig.block.placed.record, begin,
                                       begin + rig.block.bytes.size()));
    }
}

TEST(CommandListCheck, RefusesWhatTheRunnersCannotRead) {
    struct Case {
        std::string name;
        std::vector<CommandPair> pairs;
        CommandGroupPlan plan;
    };
    std::vector<Case> cases;
    auto add = [&](std::string name, std::vector<CommandPair> pairs,
                   CommandGroupPlan plan = commandFullPlan()) {
        cases.push_back({std::move(name), std::move(pairs), std::move(plan)});
    };
    auto withField = [](std::uint32_t id, std::int32_t at) {
        CommandGroupPlan p = commandFullPlan();
        // The added entry replaces the standard one for the same id, and -1 makes the attribute
        // absent.
        p.group.fields.push_back({id, at});
        return p;
    };
    // Groups and indices.
    for (std::int16_t g : {-1, 20, 0x7FFF}) add("group " + std::to_string(g), {{g, 0}});
    // Nearly all are the first index beyond their group's leaves, so a bound that is one too wide
    // would be noticed; the -1 entries test the lower end.
    const CommandPair past[] = {{0, 11},  {0, -1},  {1, 16}, {2, 3},  {3, 3},
                                {5, 8},   {6, 5},   {9, -1}, {10, 4}, {11, 4},
                                {12, 76}, {15, -1}, {16, 3}, {18, 4}, {19, 2}};
    for (const CommandPair& p : past)
        add("index " + std::to_string(p.second) + " of group " + std::to_string(p.first), {p});
    // The first two pairs pass and the third has no leaf 9, so the check has to reach the end of
    // the list.
    add("a bad pair behind good ones", {{10, 0}, {1, 3}, {7, 9}});
    // Attributes the leaves of 4, 5, 11, 15 and 17 write without looking.
    add("group 4 without the node slot", {{4, 0}}, withField(27, -1));
    add("group 5 without mass", {{5, 1}}, withField(28, -1));
    add("group 11 without blue", {{11, 2}}, withField(38, -1));
    add("group 15 without its attribute", {{15, 36}}, withField(36, -1));
    add("group 17 without the proxy slot", {{17, 0}}, withField(58, -1));
    // Attributes wider than the field table's own words.
    const std::int32_t end = static_cast<std::int32_t>(z64test::kCommandParticleBytes);
    // Eight bytes remain for an attribute of 16. The offset itself lies inside the record, so a
    // check of the offset without the width would accept it.
    add("local position past the record", {{1, 1}}, withField(9, end - 8));
    add("local matrix past the record", {{1, 2}}, withField(12, end - 16));
    add("velocity past the record", {{2, 0}}, withField(10, end - 4));
    // Attribute 7 fits; its partner 19 has 32 of the 64 bytes it needs. The refusal must come from
    // the partner.
    add("partner matrix past the record", {{12, 7}}, withField(19, end - 32));
    add("16-byte partner past the record", {{14, 9}}, withField(20, end - 4));
    add("birth orientation past the record", {{19, 1}}, withField(18, end - 60));
    // Template reads.
    CommandGroupPlan reduced = commandFullPlan();
    // At 200 the start size fits the record, so the template side alone refuses this one.
    reduced.group.fields.push_back({33, 200});
    reduced.group.templateBoundary = 100;
    reduced.group.templateSpan = 300;  // 200 lies above the boundary: 200 - 300 < 0
    add("template size below the left-out span", {{6, 1}}, reduced);
    CommandGroupPlan shortTemplate;
    // Leaf 8 needs 224 record bytes, which 300 satisfies, and 196 template bytes, which 150 does
    // not.
    shortTemplate.group.particleSize = 300;
    shortTemplate.group.templateSpan = 150;  // the template keeps 150 bytes
    add("template short of leaf 8's words", {{0, 8}}, shortTemplate);
    // Fixed bytes and the template's transform entries.
    CommandGroupPlan small;
    // Too short for either leaf: leaf 2 needs 332 bytes before its entries and leaf 7 needs 380.
    small.group.particleSize = 300;
    small.group.frameAnimation = z64test::frameAnimationRecord(0, 0, {{0, 0, 1, 1}});
    add("group 0 leaf 2 in a short record", {{0, 2}}, small);
    add("group 0 leaf 7 in a short record", {{0, 7}}, small);
    // One byte less than the 276 that the leaf needs.
    add("group 16 leaf 1 in a 275-byte record", {{16, 1}}, [] {
        CommandGroupPlan p;
        p.group.particleSize = 275;
        return p;
    }());
    CommandGroupPlan entries;
    entries.group.particleSize = 332 + 12 * 3;
    // Four entries would end at 332 + 48 = 380, beyond the 368-byte record.
    entries.group.templateWords = {{328, 4}};
    add("template entries past the record", {{0, 2}}, entries);
    // Frame animations.
    CommandGroupPlan noA = commandFullPlan();
    noA.group.frameAnimation.clear();
    add("leaf 0 without A", {{0, 0}}, noA);
    add("record leaf 1 without A", {{0, 1}}, noA);
    CommandGroupPlan noA2 = commandFullPlan();
    noA2.secondAnimation.clear();
    add("leaf 3 without A2", {{0, 3}}, noA2);
    // The full plan has no third animation, so the default plan is enough here.
    add("leaf 7 without A3", {{0, 7}});
    CommandGroupPlan badA2 = commandFullPlan();
    badA2.secondAnimation = z64test::frameAnimationRecord(7, 0, {{0, 0, 1, 1}});
    add("A2 of kind 7", {{0, 5}}, badA2);
    CommandGroupPlan shortA2 = commandFullPlan();
    // Claims 200 frames while the record holds two. The head still fits, so the refusal has to
    // come from the frames behind it.
    shortA2.secondAnimation[z64test::kFrameRecordCountOffset] = 200;
    add("A2 short of its frames", {{0, 3}}, shortA2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig = commandRig(c.pairs, c.plan);
        EXPECT_FALSE(rig.check());
    }

    // Edits of a good list and group.
    CommandRig rig = commandRig({{10, 0}, {1, 3}}, commandFullPlan());
    // The list must pass before it is changed, or the refusals below would prove nothing.
    ASSERT_TRUE(rig.check());
    // Both pointers stay in use until the link edit, so the block may be changed in place but not
    // resized.
    const std::uint8_t* begin = rig.block.bytes.data();
    const std::uint8_t* blockEnd = begin + rig.block.bytes.size();
    auto check = [&](const std::uint8_t* list, std::size_t available) {
        return checkCommandList(list, available, rig.group(), begin, blockEnd);
    };
    // The count takes 4 bytes and each of the two pairs 4 more, so 12 is the exact length.
    EXPECT_TRUE(check(rig.list(), 12));
    EXPECT_FALSE(check(rig.list(), 11));  // the second pair is cut
    EXPECT_FALSE(check(rig.list(), 3));   // no count
    // Four times this count is 2 to the power 32, which is 0 in 32-bit arithmetic. The list has
    // room for one pair and must be refused whatever its contents.
    const std::vector<std::uint8_t> huge = z64test::commandListWithCount(0x40000000, {{10, 0}});
    EXPECT_FALSE(check(huge.data(), huge.size()));
    EXPECT_FALSE(check(nullptr, 12));
    // The template's link leading out of the block.
    const std::uint32_t far = 0x40000000;
    std::memcpy(
        rig.block.bytes.data() + rig.block.placed.record + CParticleGroup::RENDER_DESCRIPTION, &far,
        4);
    EXPECT_FALSE(rig.check());
    // Leaf 6's weight table misaligned, leading out of the block, or missing.
    CommandGroupPlan table = commandFullPlan();
    table.secondAnimation.clear();
    table.frameMode = 1;
    table.weights = {0.5f, 0.5f};
    CommandRig picked = commandRig({{0, 6}}, table);
    // The table is accepted as built, so each refusal in the loop is due to the changed link.
    ASSERT_TRUE(picked.check());
    std::uint8_t* weightsLink = picked.block.bytes.data() + picked.block.placed.record + 580;
    std::uint32_t link;
    // The good link is kept so that the misaligned case can be formed from it: adding 2 to an
    // accepted link breaks the 4-byte alignment.
    std::memcpy(&link, weightsLink, 4);
    for (std::uint32_t wrong : {link + 2, far, 0u}) {
        std::memcpy(weightsLink, &wrong, 4);
        EXPECT_FALSE(picked.check()) << wrong;
    }
    // The block check refuses a group whose list the command check refuses.
    CommandRig bad = commandRig({{20, 0}}, commandFullPlan());
    const std::uint8_t* badBegin = bad.block.bytes.data();
    EXPECT_FALSE(checkParticleGroup(badBegin + bad.block.placed.record, badBegin,
                                    badBegin + bad.block.bytes.size()));
}

}  // namespace
}  // namespace particle_commands_test
}  // namespace mgfx
