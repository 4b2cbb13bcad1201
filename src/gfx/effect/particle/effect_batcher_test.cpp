// Tests of the effect batcher: batches and their counters, the builders' geometry, the frame
// cross-fade, the diagonal rule, the commands, the reservations of the strip callbacks and the
// device objects it keeps.
#include "gfx/effect/particle/effect_batcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "testing/effect_draw_record_writer.h"

namespace mgfx {
namespace effect_batcher_test {

using z64test::EffectDrawPlan;
using z64test::EffectListVertexPlan;
using z64test::kDrawRecordIdentity;
using Record = std::vector<std::uint8_t>;
using Matrix = std::array<float, 16>;

// Colour rows that leave a trace: C0 the colour they were given, C1 the column in bits 8-15
// and the alpha they saw in bits 0-7. The quad column keeps the frame it was given.
float g_quadFrame[16];

// The record is a plain byte buffer, so its colour is copied out of bytes 16 to 19 instead of
// being read through a cast pointer, which would break the aliasing rules. The bytes land as red,
// green, blue, alpha from the low end: {10, 20, 30, 40} reads back as 0x281E140A.
std::uint32_t headerColour(const std::uint8_t* header) {
    std::uint32_t colour;
    std::memcpy(&colour, header + 16, sizeof colour);
    return colour;
}
// The shifts bind tighter than the |, so column 1 with a colour of alpha 40 gives c1 = 0x128. A
// test can then tell from a single vertex which function of the row ran and which alpha that
// function was shown.
void traceColumn(S_EFFECT_VERTEX* v, int count, std::uint32_t colour, std::uint32_t column) {
    for (int i = 0; i < count; ++i) {
        v[i].c0 = colour;
        v[i].c1 = column << 8 | colour >> 24;
    }
}
// Takes the colour from the header the batcher passes in, not from the test's own record, so a
// weighted or opaque colour that the batcher substitutes shows up in the vertices.
void fillSpriteTrace(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    traceColumn(v, 4, headerColour(h), 0);
}
void fillRotatedTrace(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                      float, float) {
    traceColumn(v, 4, headerColour(h), 1);
}
// A row holds plain function pointers, which can't capture anything, so the frame goes out through
// a global. It stays there until the next quad is built, which is why a test can build a mesh
// after the quad and still compare the quad's frame.
void fillQuadTrace(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                   const float* frame) {
    std::memcpy(g_quadFrame, frame, sizeof g_quadFrame);
    traceColumn(v, 4, headerColour(h), 2);
}
// Handles one vertex per call and uses the colour passed for that vertex, ignoring the header.
// Vertex lists give each vertex its own colour, so the header colour would be the wrong one to
// trace.
void fillVertexTrace(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX* v, std::uint32_t colour,
                     const std::uint8_t*) {
    traceColumn(v, 1, colour, 4);
}

// The entries sit in the order of the column numbers they write: 0, 1, 2, then a null fourth
// entry, then 4 for the vertex function. Moving an entry without changing its number would make
// the trace lie.
constexpr S_VERTEX_ATTRIBUTE_ROW kTraceRow = {fillSpriteTrace, fillRotatedTrace, fillQuadTrace,
                                              nullptr, fillVertexTrace};

// Each render type gets the same row, so the material of a record has no influence on the traced
// colours. Tests that care about which row was chosen compare its address within the array
// instead.
std::array<S_VERTEX_ATTRIBUTE_ROW, kRenderTypeCount> traceRows() {
    std::array<S_VERTEX_ATTRIBUTE_ROW, kRenderTypeCount> rows;
    rows.fill(kTraceRow);
    return rows;
}

// Blend index 100 + m for material m, except a few around the special ranges.
std::array<std::uint32_t, kRenderTypeCount> testBlendIndices() {
    // The upper half is filled with 0xABCD so that a command which failed to cut the index to its
    // low 16 bits would show it. Material 9 holds 0xABCD006D here, and its command must report
    // 109.
    std::array<std::uint32_t, kRenderTypeCount> blends{};
    for (std::uint32_t m = 0; m < kRenderTypeCount; ++m) blends[m] = 0xABCD0000u | (100 + m);
    // These values sit on both sides of the limits of the special ranges: 49, 54, 81 and 84 are
    // inside, 48, 55, 80 and 85 just outside. They go to materials 1 to 8, so the tests that
    // expect 100 + m use other materials.
    const std::uint32_t specials[] = {54, 55, 81, 84, 80, 85, 49, 48};
    for (std::uint32_t i = 0; i < 8; ++i) blends[1 + i] = specials[i];
    return blends;
}

float keyOf(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Matrices here hold one axis per group of four floats, with the position in elements 12 to 14. A
// point is transformed as x times the first axis plus y times the second plus z times the third
// plus the position.
Matrix translation(float x, float y, float z) {
    Matrix m = kDrawRecordIdentity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// The instance record at a slot: three rows of four floats, then eight u16.
struct Instance {
    // The twelve floats and eight 16-bit values make 48 + 16 = 64 bytes, the room of two 32-byte
    // vertices, so one mesh instance uses up two slots of the vertex array.
    float rows[12];
    std::uint16_t packed[8];
};

class EffectBatcherTest : public ::testing::Test {
protected:
    // Besides running before each test, this is called again at the start of many loop passes, to
    // refill the arrays and reset the target and camera. It leaves the batcher, its settings and
    // the two tables as they are, and it undoes changes to the context, so a pass must make its
    // own changes after the call.
    void SetUp() override {
        context.viewDir = {0.0f, 0.0f, -1.0f, 0.0f};
        context.cameraRight = {1.0f, 0.0f, 0.0f, 0.0f};
        context.cameraUp = {0.0f, 1.0f, 0.0f, 0.0f};
        context.cameraForward = {0.0f, 0.0f, 1.0f, 0.0f};
        context.cameraPos = {0.0f, 0.0f, 10.0f, 1.0f};
        context.colourRows = rows.data();
        context.blendIndices = blends.data();
        // The two fill patterns differ and neither is zero, so a write of zeros is noticed too,
        // and a word that the batcher skipped can be recognised: an unwritten command word reads
        // 0xCDCDCDCD.
        std::memset(vertices.data(), 0xAB, sizeof vertices);
        std::memset(commands.data(), 0xCD, sizeof commands);
        useTarget(vertices.size(), commands.size());
    }

    // The whole target is cleared first, so fields such as baseVertex and passValue must be set
    // after this call or they are lost. Passing fewer slots than the arrays hold leaves real
    // memory behind the limit, where a write past the end can be detected without corrupting
    // anything else.
    void useTarget(std::size_t vertexSlots, std::uint32_t commandSlots) {
        target = {};
        target.writePosition = reinterpret_cast<std::uint8_t*>(vertices.data());
        target.vertexBytes = static_cast<std::uint32_t>(vertexSlots * sizeof(S_EFFECT_VERTEX));
        target.commands = commands.data();
        target.commandCapacity = commandSlots;
        target.renderContext = &context;
    }

    // One batch of the records, item i with key 0.125 (i + 1).
    void build(const std::vector<Record*>& records, std::uint32_t limit = 1000) {
        // The list is sized before any pointer into it is taken; growing it while linking could
        // move the items and leave the next pointers dangling. The items stay in the fixture so
        // that they outlive the build.
        items.assign(records.size(), S_EFFECT_DRAW_ITEM{});
        for (std::size_t i = 0; i < records.size(); ++i) {
            items[i].record = records[i]->data();
            // Multiples of 0.125 are exact in binary for these small counts, so tests can compare
            // the bits of the key stored in a command: item 0 has 0.125 and item 1 has 0.25.
            items[i].key = 0.125f * static_cast<float>(i + 1);
            items[i].next = i + 1 < records.size() ? &items[i + 1] : nullptr;
        }
        // An empty vector may have no valid data pointer, so an empty batch is passed as a null
        // list head. The default limit of 1000 lies far above the 12 command slots and doesn't
        // take effect unless a test passes a smaller one.
        batcher.buildBatch(items.empty() ? nullptr : items.data(), target, limit);
    }
    // An empty batch, so that records can be built one by one.
    void startBatch() { batcher.buildBatch(nullptr, target, 1000); }

    // Compares byte by byte because the memory may hold a partly written vertex or command; one
    // changed byte is enough to fail. The fill must match the array: 0xAB for vertices, 0xCD for
    // commands.
    bool untouched(const void* p, std::size_t bytes, std::uint8_t fill) const {
        const auto* b = static_cast<const std::uint8_t*>(p);
        for (std::size_t i = 0; i < bytes; ++i) {
            if (b[i] != fill) return false;
        }
        return true;
    }
    // Copies 64 bytes, which spans this slot and the next, so the highest slot that may be passed
    // is the last but one. The copy avoids reading vertex memory through another type.
    Instance instanceAt(std::size_t slot) const {
        Instance out;
        std::memcpy(&out, &vertices[slot], sizeof out);
        return out;
    }

    // The context points straight into this array and the next, so they must live as long as the
    // context is used. Changing an entry later would be visible through it.
    std::array<S_VERTEX_ATTRIBUTE_ROW, kRenderTypeCount> rows = traceRows();
    std::array<std::uint32_t, kRenderTypeCount> blends = testBlendIndices();
    S_EFFECT_RENDER_CONTEXT context;
    std::array<S_EFFECT_VERTEX, 64> vertices;
    // Twelve commands are fewer than the 16 sprites that fit in 64 vertex slots, so a large batch
    // of sprites runs out of commands first.
    std::array<S_EFFECT_COMMAND, 12> commands;
    std::vector<S_EFFECT_DRAW_ITEM> items;
    S_EFFECT_BATCH_TARGET target;
    // The tests of this fixture don't call init, since building batches writes to plain memory and
    // needs no device. Its settings last for the whole test, even across repeated SetUp calls.
    CEffectBatcher batcher;
};

// Width and height differ, which makes the half extents 1 and 2, so swapping the two axes in a
// builder can't go unnoticed.
EffectDrawPlan spritePlan(std::uint16_t material = 0) {
    EffectDrawPlan plan;
    plan.material = material;
    plan.width = 2.0f;
    plan.height = 4.0f;
    return plan;
}

Record sprite(const EffectDrawPlan& plan, std::array<float, 4> position = {0, 0, 0, 1}) {
    return z64test::effectSpriteRecord(plan, position);
}

// ---- Batches -------------------------------------------------------------------------------

TEST_F(EffectBatcherTest, ATargetWithoutRoomWritesNothingAndClearsItsCounters) {
    // A target lacking any one of its needs must be turned away before the first record is looked
    // at. The records then count neither as used nor as dropped, and the counters still have to be
    // reset so that a caller doesn't act on those of an earlier batch.
    struct Case {
        const char* name;
        bool nullWrite;
        bool nullCommands;
        std::uint32_t commandCapacity;
        std::uint32_t limit;
    };
    const Case cases[] = {
        {"no command room", false, false, 0, 1000},
        {"no command array", false, true, 12, 1000},
        {"limit 0", false, false, 12, 0},
        {"no write position", true, false, 12, 1000},
    };
    Record a = sprite(spritePlan()), b = sprite(spritePlan());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The target is rebuilt with the capacity of the case first and the pointers are nulled
        // after it, because useTarget would set them again.
        useTarget(vertices.size(), c.commandCapacity);
        if (c.nullWrite) target.writePosition = nullptr;
        if (c.nullCommands) target.commands = nullptr;
        // Stale nonzero counters stand for an earlier batch; starting from zero, the test couldn't
        // tell clearing from doing nothing.
        target.commandCount = target.frontCount = target.backCount = target.specialCount = 7;
        target.vertexTotal = 7;
        build({&a, &b}, c.limit);
        EXPECT_EQ(target.commandCount, 0u);
        EXPECT_EQ(target.frontCount, 0u);
        EXPECT_EQ(target.backCount, 0u);
        EXPECT_EQ(target.specialCount, 0u);
        EXPECT_EQ(target.vertexTotal, 0u);
        EXPECT_EQ(batcher.used, 0u);
        EXPECT_EQ(batcher.dropped, 0u);
        EXPECT_TRUE(untouched(vertices.data(), sizeof vertices, 0xAB));
        EXPECT_TRUE(untouched(commands.data(), sizeof commands, 0xCD));
    }
}

// Ten slots hold two sprites of four vertices. The third finds two slots left and is refused
// whole, so 8 are used and 4 dropped, and vertexTotal reports the 12 that would have been needed.
// The two spare slots stay untouched because a run isn't split.
TEST_F(EffectBatcherTest, RunsThatDoNotFitAreCountedAsDropped) {
    useTarget(10, 12);
    target.baseVertex = 100;
    Record a = sprite(spritePlan()), b = sprite(spritePlan()), c = sprite(spritePlan());
    build({&a, &b, &c});
    EXPECT_EQ(batcher.capacity, 10u);
    EXPECT_EQ(batcher.used, 8u);
    EXPECT_EQ(batcher.dropped, 4u);
    EXPECT_EQ(target.vertexTotal, 12u);
    ASSERT_EQ(target.commandCount, 2u);
    // The first vertex in a command is counted from baseVertex, not from the write position: 100 +
    // 0, then 100 + 4.
    EXPECT_EQ(commands[0].firstVertex(), 100u);
    EXPECT_EQ(commands[1].firstVertex(), 104u);
    EXPECT_EQ(commands[0].words[2], std::bit_cast<std::uint32_t>(0.125f));
    EXPECT_EQ(commands[1].words[2], std::bit_cast<std::uint32_t>(0.25f));
    EXPECT_TRUE(untouched(&vertices[8], 2 * sizeof(S_EFFECT_VERTEX), 0xAB));
}

// Reaching the command limit ends the batch before the third record reserves anything. That is why
// dropped stays 0 here, unlike the case where the vertex memory runs out.
TEST_F(EffectBatcherTest, ABatchStopsAtItsCommandLimit) {
    Record a = sprite(spritePlan()), b = sprite(spritePlan()), c = sprite(spritePlan());
    build({&a, &b, &c}, 2);
    EXPECT_EQ(target.commandCount, 2u);
    EXPECT_EQ(batcher.used, 8u);
    EXPECT_EQ(batcher.dropped, 0u);
    EXPECT_TRUE(untouched(&vertices[8], 4 * sizeof(S_EFFECT_VERTEX), 0xAB));
}

// These records fail their checks before a reservation is made, so neither used nor dropped moves.
// If a refusal came after the reservation, the slots would be lost and a hole would be left in the
// vertex memory.
TEST_F(EffectBatcherTest, RecordsThatCannotBeDrawnWriteNothing) {
    EffectDrawPlan outOfTable = spritePlan(58);
    EffectDrawPlan badKind = spritePlan();
    badKind.kind = DRAW_KIND_COUNT;
    EffectDrawPlan lastKind = spritePlan();
    lastKind.kind = 0xFFFF;
    EffectDrawPlan mesh = spritePlan(72);  // low byte below 73: no instanced technique
    mesh.kind = DRAW_KIND_MESH;
    EffectDrawPlan plainMesh = spritePlan(127);  // blend index 54: a vertex run's, not a mesh's
    plainMesh.kind = DRAW_KIND_MESH;
    EffectDrawPlan strip;
    strip.kind = DRAW_KIND_STRIP;
    EffectDrawPlan lines;
    lines.kind = DRAW_KIND_LINE_LIST;
    const z64test::EffectListVertexPlan v{};
    Record records[] = {
        sprite(outOfTable), sprite(badKind), sprite(lastKind),
        z64test::effectFrameRecord(mesh, kDrawRecordIdentity),
        z64test::effectFrameRecord(plainMesh, kDrawRecordIdentity),
        // Too short for one triangle or one line.
        z64test::effectVertexListRecord(strip, kDrawRecordIdentity, {v, v}),
        z64test::effectVertexListRecord(lines, kDrawRecordIdentity, {v}),
        z64test::effectVertexListRecord(strip, kDrawRecordIdentity, {}),
        z64test::effectCallbackRecord(EffectDrawPlan{.kind = DRAW_KIND_CALLBACK}, nullptr)};
    // An indirect record whose inner record is null, with a valid matrix, so the refusal can be
    // due to the missing record alone.
    S_EFFECT_INDIRECT_RECORD indirect{DRAW_KIND_INDIRECT, {}, nullptr, kDrawRecordIdentity.data()};
    startBatch();
    // buildRecord is called directly here because its result shows the refusal of each record; a
    // batch would show just the sums.
    for (Record& r : records) EXPECT_FALSE(batcher.buildRecord(r.data()));
    EXPECT_FALSE(batcher.buildRecord(reinterpret_cast<std::uint8_t*>(&indirect)));
    EXPECT_FALSE(batcher.buildRecord(nullptr));
    EXPECT_EQ(batcher.used, 0u);
    EXPECT_EQ(batcher.dropped, 0u);
    EXPECT_EQ(target.commandCount, 0u);
    EXPECT_TRUE(untouched(vertices.data(), sizeof vertices, 0xAB));
}

// ---- Sprites ------------------------------------------------------------------------------

TEST_F(EffectBatcherTest, ASpriteFacesTheCamera) {
    // Half the width (1) goes along the camera's right axis and half the height (2) along its up
    // axis. The corners come in strip order, upper left, lower left, upper right, lower right, and
    // the upper ones take the smaller v, so the picture stands upright.
    EffectDrawPlan plan = spritePlan(9);
    plan.layer = 3;
    plan.texture = 0x123;
    plan.flags = DRAW_FLAG_STATE;
    plan.uv = {0.25f, 0.5f, 0.75f, 1.0f};
    plan.colour = {10, 20, 30, 40};
    Record r = sprite(plan);
    build({&r});
    ASSERT_EQ(target.commandCount, 1u);
    const float expected[4][4] = {
        {-1, 2, 0.25f, 0.5f}, {-1, -2, 0.25f, 1.0f}, {1, 2, 0.75f, 0.5f}, {1, -2, 0.75f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vertices[i].x, expected[i][0]);
        EXPECT_EQ(vertices[i].y, expected[i][1]);
        EXPECT_EQ(vertices[i].z, 0.0f);
        EXPECT_EQ(vertices[i].extra, 1.0f);
        EXPECT_EQ(vertices[i].u, expected[i][2]);
        EXPECT_EQ(vertices[i].v, expected[i][3]);
        // The colour bytes 10, 20, 30, 40 are 0x0A, 0x14, 0x1E and 0x28, with red in the lowest
        // byte and alpha in the highest.
        EXPECT_EQ(vertices[i].c0, 0x281E140Au);
        EXPECT_EQ(vertices[i].c1, 40u);  // column 0, alpha 40
    }
    const S_EFFECT_COMMAND& c = commands[0];
    EXPECT_EQ(c.primitive(), EFFECT_PRIMITIVE_TRIANGLE_STRIP);
    EXPECT_EQ(c.layer(), 3u);
    EXPECT_EQ(c.pass(), 0u);
    EXPECT_EQ(c.texture(), 0x123u);
    EXPECT_EQ(c.vertexCount(), 4u);
    // Material 9 maps to 0xABCD006D in the test table; the command keeps the low half, 0x6D = 109.
    EXPECT_EQ(c.blendIndex(), 109u);
    EXPECT_EQ(c.alphaInvert(), 0u);
    EXPECT_EQ(c.stateFlags(), 1u);
    EXPECT_EQ(c.words[3], 0xCDCDCDCDu);  // not written
}

// A rotated sprite takes its angle in radians from the depth field. At pi / 2 the upper left
// corner, which is (-1, 2) from the centre when unturned, moves to (-2, -1), so with the centre at
// (5, 6) it lands on (3, 5): a positive angle turns counterclockwise.
TEST_F(EffectBatcherTest, RotatedSpritesTurnTheCameraAxes) {
    const float pi = 3.14159265f;
    for (const float angle : {0.0f, pi / 2, pi, -pi / 6}) {
        SCOPED_TRACE(angle);
        SetUp();
        EffectDrawPlan plan = spritePlan();
        plan.kind = DRAW_KIND_ROTATED_SPRITE;
        plan.depth = angle;
        Record r = sprite(plan, {5, 6, 0, 1});
        build({&r});
        const float s = std::sin(angle), c = std::cos(angle);
        const float rx = c, ry = s;           // the turned right axis, times width / 2 = 1
        const float ux = -2 * s, uy = 2 * c;  // the turned up axis, times height / 2 = 2
        const float expected[4][2] = {{5 - rx + ux, 6 - ry + uy},
                                      {5 - rx - ux, 6 - ry - uy},
                                      {5 + rx + ux, 6 + ry + uy},
                                      {5 + rx - ux, 6 + ry - uy}};
        for (int i = 0; i < 4; ++i) {
            // The angles are rounded and go through sine and cosine, so exact comparison would
            // fail on the last bits.
            EXPECT_NEAR(vertices[i].x, expected[i][0], 1e-4);
            EXPECT_NEAR(vertices[i].y, expected[i][1], 1e-4);
            EXPECT_EQ(vertices[i].c1 >> 8, 1u);
        }
    }
}

// With the flag, the colour function sees alpha 255 while the command keeps 255 - 60 = 195, from
// which the real alpha can still be recovered. Without it the alpha of 60 passes through and the
// inverse field stays 0.
TEST_F(EffectBatcherTest, OpaqueAlphaShowsTheColourFunctionFullAlphaAndKeepsItsInverse) {
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque);
        SetUp();
        EffectDrawPlan plan = spritePlan();
        plan.colour = {1, 2, 3, 60};
        plan.flags = opaque ? DRAW_FLAG_OPAQUE_ALPHA : 0;
        Record r = sprite(plan);
        const Record before = r;
        build({&r});
        EXPECT_EQ(vertices[0].c1 & 0xFF, opaque ? 255u : 60u);
        EXPECT_EQ(commands[0].alphaInvert(), opaque ? 195u : 0u);
        // The record must read the same after the build as before it, since a record drawn again
        // would otherwise start from the altered alpha.
        EXPECT_EQ(r, before);
    }
}

// ---- Own-frame quads and their bases --------------------------------------------------------

TEST_F(EffectBatcherTest, OwnFrameBases) {
    struct Case {
        const char* name;
        std::uint16_t flags;
        Matrix placement;
        Matrix frame;
    };
    // Camera at (0, 0, 10).
    const Case cases[] = {
        {"own matrix",
         0,
         {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1},
         {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}},
        {"axis billboard turned to the eye",
         DRAW_FLAG_AXIS_BILLBOARD,
         {0, 0, -2, 0, 0, 1, 0, 0, 3, 0, 0, 0, 0, 0, 0, 1},
         {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}},
        {"axis billboard whose axis points at the eye",
         DRAW_FLAG_AXIS_BILLBOARD,
         {3, 0, 0, 0, 0, 0, 2, 0, 0, -5, 0, 0, 0, 0, 0, 1},
         {3, 0, 0, 0, 0, 0, 2, 0, 0, -5, 0, 0, 0, 0, 0, 1}},
        {"camera billboard",
         DRAW_FLAG_CAMERA_BILLBOARD,
         {2, 0, 0, 7, 0, 3, 0, 7, 0, 0, 1, 7, 4, 5, 6, 0},
         {0, 0, -2, 0, 0, 3, 0, 0, 1, 0, 0, 0, 4, 5, 6, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // With the default camera the billboard would equal the placement's own axes and the case
        // would prove nothing, so the camera is turned about the up axis. The right axis of length
        // 2 then becomes (0, 0, -2). The stray 7s and the 0 in the fourth column must come out as
        // 0, 0, 0, 1.
        if (c.flags == DRAW_FLAG_CAMERA_BILLBOARD) {
            context.cameraRight = {0, 0, -1, 0};
            context.cameraForward = {1, 0, 0, 0};
        }
        EffectDrawPlan plan = spritePlan();
        plan.kind = DRAW_KIND_QUAD;
        plan.flags = c.flags;
        Record quad = z64test::effectFrameRecord(plan, c.placement);
        plan.kind = DRAW_KIND_MESH;
        plan.material = 150;  // an instanced technique
        // An instance's rows are scaled by width, height and depth, so unit sizes are needed for
        // them to equal the frame.
        plan.width = plan.height = plan.depth = 1.0f;
        Record mesh = z64test::effectFrameRecord(plan, c.placement);
        build({&quad, &mesh});
        ASSERT_EQ(target.commandCount, 2u);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(g_quadFrame[i], c.frame[i], 1e-5) << i;
        // The corners: frame position -+ x (width 2 / 2) +- y (height 4 / 2).
        const float* f = c.frame.data();
        // Worked for the first case: the position x is 1, the x axis has no x part and the y axis
        // has -3, so the first corner is at 1 - 0 + 2 * -3 = -5.
        EXPECT_NEAR(vertices[0].x, f[12] - f[0] + 2 * f[4], 1e-5);
        EXPECT_NEAR(vertices[3].z, f[14] + f[2] - 2 * f[6], 1e-5);
        // The instance record holds the same frame transposed.
        const Instance instance = instanceAt(4);
        for (int row = 0; row < 3; ++row) {
            for (int axis = 0; axis < 4; ++axis) {
                EXPECT_NEAR(instance.rows[4 * row + axis], f[4 * axis + row], 1e-5)
                    << row << " " << axis;
            }
        }
    }
}

// Alpha is multiplied by the size of the cosine between the quad's normal and the direction to the
// eye. For the normal (0, 3, 4), of length 5, that is 4 / 5, and 200 becomes 160. A normal
// pointing away gives the same as one pointing towards the eye, and the normal's length has no
// effect.
TEST_F(EffectBatcherTest, EdgeFadeScalesAlphaByTheNormalTowardsTheEye) {
    struct Case {
        std::array<float, 3> normal;
        std::array<float, 3> position;
        std::uint32_t alpha;
    };
    // Camera at (0, 0, 10); alpha 200. The last quad sits at the eye: no direction, no fade.
    const Case cases[] = {
        {{0, 0, 2}, {0, 0, 0}, 200}, {{0, 0, -3}, {0, 0, 0}, 200}, {{0, 1, 0}, {0, 0, 0}, 0},
        {{0, 3, 4}, {0, 0, 0}, 160}, {{0, 0, 1}, {0, 0, 10}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        SetUp();
        EffectDrawPlan plan = spritePlan();
        plan.kind = DRAW_KIND_QUAD;
        plan.flags = DRAW_FLAG_EDGE_FADE;
        plan.colour = {9, 8, 7, 200};
        Matrix placement = kDrawRecordIdentity;
        // The normal is the third axis, elements 8 to 10, and the position is elements 12 to 14;
        // the other axes stay those of the identity.
        std::copy(c.normal.begin(), c.normal.end(), placement.begin() + 8);
        std::copy(c.position.begin(), c.position.end(), placement.begin() + 12);
        Record r = z64test::effectFrameRecord(plan, placement);
        build({&r});
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(vertices[i].c0 >> 24, c.alpha);
            // The fade touches alpha alone. Colour {9, 8, 7} stays 0x070809 even for the quad
            // whose alpha falls to 0.
            EXPECT_EQ(vertices[i].c0 & 0xFFFFFFu, 0x070809u);
        }
    }
}

// Materials 17-21 but 19, 32-33 and 36-41 draw the strip over the diagonal that lies flatter
// along the view direction.
TEST_F(EffectBatcherTest, TheDiagonalRule) {
    // x axis (1, 0, 1) and y axis (0, 1, 0) at the origin, width and height 2: P3 - P0 is
    // (2, -2, 2) and P2 - P1 (2, 2, 2).
    const Matrix placement = {1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float r = 0.70710678f;
    // The two triangles of a strip share the edge between its second and third vertex: P1 to P2 as
    // normally written, P0 to P3 when swapped. Seen along P0 to P3, that diagonal has a dot
    // product of about 2.83 with the view and the other has 0, so the normal order stays. The
    // third view gives both the same size, and the tie goes to the swapped order.
    const Vector4 alongP0P3 = {0, -r, r, 0}, alongP1P2 = {0, r, r, 0}, across = {0, 0, -1, 0};
    struct Case {
        Vector4 view;
        bool swapped;  // written P1, P0, P3, P2 by the rule materials
    };
    const Case views[] = {{alongP0P3, false}, {alongP1P2, true}, {across, true}};
    for (std::uint16_t material = 0; material < kRenderTypeCount; ++material) {
        const bool rule = (material >= 17 && material <= 21 && material != 19) || material == 32 ||
                          material == 33 || (material >= 36 && material <= 41);
        for (const Case& v : views) {
            SCOPED_TRACE(::testing::Message() << "material " << material << " view " << v.view.y);
            SetUp();
            // Must follow SetUp, which puts the default view direction back.
            context.viewDir = v.view;
            EffectDrawPlan plan;
            plan.kind = DRAW_KIND_QUAD;
            plan.material = material;
            plan.width = plan.height = 2.0f;
            Record q = z64test::effectFrameRecord(plan, placement);
            build({&q});
            const float p0[2] = {-1, 1}, p1[2] = {-1, -1};
            // For materials outside the rule the normal order is expected whatever the view, so a
            // rule applied too widely fails here as well.
            const float* first = rule && v.swapped ? p1 : p0;
            const float* second = rule && v.swapped ? p0 : p1;
            EXPECT_EQ(vertices[0].x, first[0]);
            EXPECT_EQ(vertices[0].y, first[1]);
            EXPECT_EQ(vertices[1].y, second[1]);
            // The texture coordinate has to travel with its corner: when P1 is written first, it
            // brings its v of 1. Swapping positions alone would mirror the picture.
            EXPECT_EQ(vertices[0].v, rule && v.swapped ? 1.0f : 0.0f);
        }
    }
}

// ---- Frame cross-fade ---------------------------------------------------------------------

TEST_F(EffectBatcherTest, CrossFadeByColourDrawsTheNextFrameBeside) {
    EffectDrawPlan plan = spritePlan();
    plan.flags = DRAW_FLAG_FADE_COLOUR;
    plan.layer = 3;
    plan.colour = {200, 100, 40, 128};
    plan.uv = {0.0f, 0.0f, 0.25f, 0.5f};
    plan.framePosition = 2.25f;  // weights 192 and trunc(255 x 0.25) = 63
    Record r = sprite(plan);
    const Record before = r;
    build({&r});
    ASSERT_EQ(target.commandCount, 2u);
    EXPECT_EQ(vertices[0].c0,
              (128u << 24) | (40u * 192 >> 8) << 16 | (100u * 192 >> 8) << 8 | (200u * 192 >> 8));
    EXPECT_EQ(vertices[4].c0,
              (128u << 24) | (40u * 63 >> 8) << 16 | (100u * 63 >> 8) << 8 | (200u * 63 >> 8));
    EXPECT_EQ(commands[0].layer(), 3u);
    EXPECT_EQ(commands[1].layer(), 3u);
    EXPECT_EQ(vertices[0].u, 0.0f);
    EXPECT_EQ(vertices[3].u, 0.25f);
    // The next frame lies one frame width to the right, so u runs from 0.25 to 0.5 while v keeps
    // its range.
    EXPECT_EQ(vertices[4].u, 0.25f);
    EXPECT_EQ(vertices[7].u, 0.5f);
    EXPECT_EQ(vertices[7].v, 0.5f);
    EXPECT_EQ(r, before);
}

// Without the colour flag the weights go into alpha and the colour stays whole: 128 becomes 64 and
// 63. On layer 0 a black sprite with the unweighted alpha is drawn first, and the two frames move
// up to layer 1. A record already on a higher layer gets no first pass and keeps its layer.
TEST_F(EffectBatcherTest, CrossFadeByAlphaWithAFirstPass) {
    for (const std::uint16_t layer : {0, 2}) {
        SCOPED_TRACE(layer);
        SetUp();
        EffectDrawPlan plan = spritePlan();
        plan.flags = DRAW_FLAG_FADE_FIRST_PASS;
        plan.layer = layer;
        plan.colour = {200, 100, 40, 128};
        plan.framePosition = 0.5f;  // weights 128 and 127
        Record r = sprite(plan);
        build({&r});
        const std::uint32_t passes = layer == 0 ? 3 : 2;
        ASSERT_EQ(target.commandCount, passes);
        // The slot is the first vertex of the current frame: 4 when the first pass came before it,
        // 0 otherwise.
        std::uint32_t slot = 0;
        if (layer == 0) {
            EXPECT_EQ(vertices[0].c0, 128u << 24);
            EXPECT_EQ(commands[0].layer(), 0u);
            slot = 4;
        }
        const std::uint32_t rgb = 0x2864C8u;
        EXPECT_EQ(vertices[slot].c0, (128u * 128 >> 8) << 24 | rgb);
        EXPECT_EQ(vertices[slot + 4].c0, (128u * 127 >> 8) << 24 | rgb);
        // Both frames must land on the same layer, so the last two commands are compared with one
        // value.
        const std::uint32_t expectedLayer = layer == 0 ? 1u : layer;
        EXPECT_EQ(commands[passes - 2].layer(), expectedLayer);
        EXPECT_EQ(commands[passes - 1].layer(), expectedLayer);
    }
}

// The next frame is one frame width further right. If its right edge would pass 1 by more than a
// small tolerance, it starts again at u = 0 one frame height lower, and from the last row it
// returns to v = 0. In the third case the edge would be 1.25, so u becomes 0 to 0.25 and v 0.25 to
// 0.5. The tolerance keeps rounded coordinates, with an edge at 1.001, from wrapping a frame too
// early.
TEST_F(EffectBatcherTest, TheNextFrameWrapsRows) {
    struct Case {
        std::array<float, 4> uv;
        std::array<float, 4> next;
    };
    const Case cases[] = {
        {{0.5f, 0.0f, 0.75f, 0.5f}, {0.75f, 0.0f, 1.0f, 0.5f}},
        {{0.5f, 0.0f, 0.7505f, 0.5f}, {0.7505f, 0.0f, 1.001f, 0.5f}},  // within the tolerance
        {{0.75f, 0.0f, 1.0f, 0.25f}, {0.0f, 0.25f, 0.25f, 0.5f}},
        {{0.75f, 0.75f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uv[0] + 10 * c.uv[1]);
        SetUp();
        EffectDrawPlan plan = spritePlan();
        plan.flags = DRAW_FLAG_FADE_COLOUR;
        plan.uv = c.uv;
        Record r = sprite(plan);
        build({&r});
        ASSERT_EQ(target.commandCount, 2u);
        // Vertices 4 and 7 are the upper left and lower right corners of the second sprite, which
        // together give its whole texture rectangle.
        EXPECT_FLOAT_EQ(vertices[4].u, c.next[0]);
        EXPECT_FLOAT_EQ(vertices[4].v, c.next[1]);
        EXPECT_FLOAT_EQ(vertices[7].u, c.next[2]);
        EXPECT_FLOAT_EQ(vertices[7].v, c.next[3]);
    }
}

// Switching frameBlend off overrides both flags: there is no next frame, no first pass, and the
// colour is written without weights. The setting belongs to the batcher, not to the target.
TEST_F(EffectBatcherTest, WithoutFrameBlendTheRecordIsDrawnOnce) {
    batcher.frameBlend = 0;
    EffectDrawPlan plan = spritePlan();
    plan.flags = DRAW_FLAG_FADE_COLOUR | DRAW_FLAG_FADE_FIRST_PASS;
    plan.colour = {200, 100, 40, 128};
    plan.framePosition = 2.25f;
    Record r = sprite(plan);
    build({&r});
    ASSERT_EQ(target.commandCount, 1u);
    EXPECT_EQ(vertices[0].c0, 0x802864C8u);
}

// ---- Commands --------------------------------------------------------------------------------

TEST_F(EffectBatcherTest, OpaqueCommandsFillTheListFromItsEnd) {
    // Materials 1..8 have blend indices 54, 55, 81, 84, 80, 85, 49, 48.
    const bool special[8] = {true, false, true, true, false, false, true, false};
    std::vector<Record> records;
    for (std::uint16_t m = 1; m <= 8; ++m) {
        EffectDrawPlan plan = spritePlan(m);
        plan.layer = 6;
        records.push_back(sprite(plan));
        if (m == 3 || m == 6) records.push_back(sprite(spritePlan(20)));  // front, layer 0
    }
    // A mesh's blend index is the low byte of its material less 73, so 73 + 81 gives 81, inside
    // the special ranges without going through the blend table.
    EffectDrawPlan mesh = spritePlan(73 + 81);  // an instanced blend index that is special
    mesh.kind = DRAW_KIND_MESH;
    mesh.layer = 6;
    records.push_back(z64test::effectFrameRecord(mesh, kDrawRecordIdentity));
    // The pointers are gathered after the last push_back, because growth of the vector moves its
    // elements and would leave earlier pointers dangling.
    std::vector<Record*> list;
    for (Record& r : records) list.push_back(&r);
    // Eleven slots for eleven commands: the front and back parts meet exactly, with no gap between
    // them. The twelfth command of the array lies beyond the capacity and must stay untouched.
    useTarget(vertices.size(), 11);
    build(list);
    EXPECT_EQ(target.commandCount, 11u);
    EXPECT_EQ(target.frontCount, 2u);
    EXPECT_EQ(target.backCount, 9u);
    // Four of the eight sprites have special indices (54, 81, 84 and 49), and the mesh adds the
    // fifth.
    EXPECT_EQ(target.specialCount, 5u);
    EXPECT_EQ(commands[0].blendIndex(), 120u);
    EXPECT_EQ(commands[1].blendIndex(), 120u);
    for (std::uint32_t i = 0; i < 8; ++i) {
        // The first layer 6 record goes to the last slot, 10, and the eighth to slot 3; the mesh,
        // built last, ends at slot 2 next to the two front commands.
        const S_EFFECT_COMMAND& c = commands[10 - i];
        EXPECT_EQ(c.layer(), 6u) << i;
        EXPECT_EQ(isSpecialBlendIndex(c.blendIndex()), special[i]) << i;
        EXPECT_EQ(c.blendIndex(), blends[1 + i] & 0xFFFF) << i;
    }
    EXPECT_EQ(commands[2].blendIndex(), 81u);  // the mesh instance
    // The layer of a mesh command is read here from bits 28 to 30 of the first word, below the top
    // bit.
    EXPECT_EQ(commands[2].words[0] >> 28 & 7, 6u);
    EXPECT_EQ(commands[11].words[0], 0xCDCDCDCDu);
}

TEST_F(EffectBatcherTest, TheSpecialBlendIndices) {
    for (std::uint32_t blend = 0; blend < 100; ++blend) {
        const bool expected = (blend >= 49 && blend <= 54) || (blend >= 81 && blend <= 84);
        EXPECT_EQ(isSpecialBlendIndex(blend), expected) << blend;
    }
}

// ---- Matrix forms ------------------------------------------------------------------------

// A translation by (5, -1, 2) that carries the weight.
Matrix weighted(float weight) {
    Matrix m = translation(5, -1, 2);
    // The weight sits in the fourth float of the y axis, normally 0, scaled down by 2 to the power
    // 112. A weight of 0.5 is stored as 2 to the power -113, still a normal float and therefore
    // exact, yet so small that it has no visible effect if it takes part in a transform. A reader
    // must scale it back up by the same power.
    m[7] = std::ldexp(weight, -112);
    return m;
}

// An indirect record pairs an inner record with a matrix that is applied on top of the inner one's
// own placement. The upper left corner (-1, 2, 0) moves by (5, -1, 2) to (4, 1, 2), and the weight
// is multiplied into alpha, with the fraction cut off.
TEST_F(EffectBatcherTest, MatrixFormsMoveTheRecordAndWeightItsAlpha) {
    const Matrix m = weighted(0.5f);
    struct Case {
        const char* name;
        std::uint16_t kind;
    };
    const Case cases[] = {{"sprite", DRAW_KIND_SPRITE},
                          {"rotated sprite", DRAW_KIND_ROTATED_SPRITE},
                          {"quad", DRAW_KIND_QUAD}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EffectDrawPlan plan = spritePlan();
        plan.kind = c.kind;
        // For the rotated sprite depth is the angle, so 0 lets it share the expected corners with
        // the other kinds.
        plan.depth = 0.0f;
        plan.colour = {1, 2, 3, 201};
        Record r = c.kind == DRAW_KIND_QUAD ? z64test::effectFrameRecord(plan, kDrawRecordIdentity)
                                            : sprite(plan);
        const Record before = r;
        // The indirect record holds just pointers, so the inner record and the matrix must stay
        // alive until buildRecord returns.
        S_EFFECT_INDIRECT_RECORD indirect{DRAW_KIND_INDIRECT, {}, r.data(), m.data()};
        startBatch();
        EXPECT_TRUE(batcher.buildRecord(reinterpret_cast<std::uint8_t*>(&indirect)));
        ASSERT_EQ(target.commandCount, 1u);
        EXPECT_NEAR(vertices[0].x, 4.0f, 1e-5);
        EXPECT_NEAR(vertices[0].y, 1.0f, 1e-5);
        EXPECT_NEAR(vertices[0].z, 2.0f, 1e-5);
        EXPECT_EQ(vertices[0].c0 >> 24, 100u);  // trunc(201 x 0.5)
        // The matrix and weight must not be left behind in the inner record; several indirect
        // records may point to the same one.
        EXPECT_EQ(r, before);
    }
}

// The mesh instance takes slots 0 and 1, so the strip's first vertex is at slot 2. For the strip,
// its own matrix applies first and the indirect one after it, and the weight scales the alpha of
// its vertex colours: 0xC8 = 200 becomes 50 = 0x32, with the colour bytes left alone.
TEST_F(EffectBatcherTest, MatrixFormsOfMeshesListsAndCallbacks) {
    const Matrix m = weighted(0.25f);
    EffectDrawPlan meshPlan = spritePlan(170);
    meshPlan.kind = DRAW_KIND_MESH;
    meshPlan.colour = {1, 2, 3, 200};
    Record mesh = z64test::effectFrameRecord(meshPlan, kDrawRecordIdentity);
    EffectDrawPlan listPlan;
    listPlan.kind = DRAW_KIND_STRIP;
    Record strip = z64test::effectVertexListRecord(
        listPlan, translation(0, 10, 0),
        {{{1, 0, 0, 1}, 0xC8112233u, 0, 0}, {{0, 0, 0, 1}, 0, 0, 0}, {{0, 0, 0, 1}, 0, 0, 0}});
    startBatch();
    S_EFFECT_INDIRECT_RECORD toMesh{DRAW_KIND_INDIRECT, {}, mesh.data(), m.data()};
    S_EFFECT_INDIRECT_RECORD toStrip{DRAW_KIND_INDIRECT, {}, strip.data(), m.data()};
    EXPECT_TRUE(batcher.buildRecord(reinterpret_cast<std::uint8_t*>(&toMesh)));
    EXPECT_TRUE(batcher.buildRecord(reinterpret_cast<std::uint8_t*>(&toStrip)));
    const Instance instance = instanceAt(0);
    EXPECT_EQ(instance.rows[3], 5.0f);
    EXPECT_EQ(instance.rows[7], -1.0f);
    EXPECT_EQ(instance.rows[11], 2.0f);
    EXPECT_EQ(instance.packed[3] & 0xFF, 50u);  // 200 x 0.25
    // The list's matrix, then m: (1, 0, 0) + (0, 10, 0) + (5, -1, 2).
    EXPECT_EQ(vertices[2].x, 6.0f);
    EXPECT_EQ(vertices[2].y, 9.0f);
    EXPECT_EQ(vertices[2].z, 2.0f);
    EXPECT_EQ(vertices[2].c0, 0x32112233u);  // alpha 200 x 0.25
    EXPECT_EQ(target.commandCount, 2u);
}

TEST_F(EffectBatcherTest, MatrixFormsReachedWithoutAMatrixDrawAsTheirPlainKind) {
    EffectDrawPlan plan = spritePlan(7);
    plan.colour = {1, 2, 3, 200};
    plan.uv = {0.1f, 0.2f, 0.3f, 0.4f};
    const Matrix placement = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    // Adding 9 to a plain kind gives its matrix form. Kind 5, the callback, is left out because it
    // draws nothing by itself; the callback test covers its form, 14.
    for (const std::uint16_t kind : {0, 1, 2, 3, 4, 6}) {
        SCOPED_TRACE(kind);
        // The shape of the record is chosen by the outer kind, while k is just the number stored
        // in it. Both records of a pair therefore differ in nothing but their kind.
        auto make = [&](std::uint16_t k) {
            EffectDrawPlan p = plan;
            p.kind = k;
            // A mesh needs a material whose low byte names an instanced technique; material 7,
            // used for the other kinds, would be refused.
            if (kind == 6) p.material = 199;
            if (kind == 3 || kind == 4) {
                return z64test::effectVertexListRecord(p, placement,
                                                       {{{1, 2, 3, 1}, 0x80FF0000u, 0, 1},
                                                        {{4, 5, 6, 1}, 0u, 1, 0},
                                                        {{7, 8, 9, 1}, 0u, 1, 1}});
            }
            return kind == 0 || kind == 1 ? sprite(p, {1, 2, 3, 1})
                                          : z64test::effectFrameRecord(p, placement);
        };
        Record plain = make(kind), matrixForm = make(static_cast<std::uint16_t>(kind + 9));
        SetUp();
        build({&plain});
        // The results are copied before the second SetUp refills the arrays. As both builds start
        // from the same fill, comparing whole arrays also covers the slots that neither should
        // touch.
        const auto plainVertices = vertices;
        const auto plainCommands = commands;
        SetUp();
        build({&matrixForm});
        EXPECT_EQ(std::memcmp(&vertices, &plainVertices, sizeof vertices), 0);
        EXPECT_EQ(std::memcmp(&commands, &plainCommands, sizeof commands), 0);
        EXPECT_EQ(target.commandCount, 1u);
    }
}

// A callback that counts its calls and keeps what it was given.
struct CallbackTrace {
    int calls = 0;
    std::uint8_t* record = nullptr;
    CEffectBatcher* batcher = nullptr;
    const float* matrix = nullptr;
};
CallbackTrace g_callback;
// Returns false on purpose of the trace: the tests expect buildRecord to answer true all the same,
// so a callback's own result doesn't decide whether its record counts as handled.
bool traceCallback(std::uint8_t* record, CEffectBatcher* batcher, const float* matrix) {
    ++g_callback.calls;
    g_callback.record = record;
    g_callback.batcher = batcher;
    g_callback.matrix = matrix;
    return false;
}

// A callback gets the matrix of the indirect record that led to it, or null when it was reached
// directly, even if its kind is the matrix form. Kinds that draw nothing, and an indirect record
// inside another one, answer true without a command, whereas a matrix form inside an indirect
// record answers false.
TEST_F(EffectBatcherTest, CallbacksAndTheKindsThatDrawNothing) {
    const Matrix m = weighted(1.0f);
    // The record stores the callback as a general function pointer. It has to be cast back to its
    // real type before the call, since calling through a different type is undefined.
    auto callback = reinterpret_cast<void (*)()>(&traceCallback);
    Record plain =
        z64test::effectCallbackRecord(EffectDrawPlan{.kind = DRAW_KIND_CALLBACK}, callback, 7);
    Record withMatrix = z64test::effectCallbackRecord(EffectDrawPlan{.kind = 14}, callback);
    Record nothing = sprite(EffectDrawPlan{.kind = DRAW_KIND_NOTHING});
    Record nested = sprite(EffectDrawPlan{.kind = DRAW_KIND_INDIRECT});
    startBatch();
    g_callback = {};
    EXPECT_TRUE(batcher.buildRecord(plain.data()));
    EXPECT_EQ(g_callback.calls, 1);
    EXPECT_EQ(g_callback.record, plain.data());
    EXPECT_EQ(g_callback.batcher, &batcher);
    EXPECT_EQ(g_callback.matrix, nullptr);
    S_EFFECT_INDIRECT_RECORD toCallback{DRAW_KIND_INDIRECT, {}, plain.data(), m.data()};
    EXPECT_TRUE(batcher.buildRecord(reinterpret_cast<std::uint8_t*>(&toCallback)));
    EXPECT_EQ(g_callback.calls, 2);
    EXPECT_EQ(g_callback.matrix, m.data());
    EXPECT_TRUE(batcher.buildRecord(withMatrix.data()));  // no matrix: as kind 5
    EXPECT_EQ(g_callback.calls, 3);
    EXPECT_EQ(g_callback.matrix, nullptr);
    EXPECT_TRUE(batcher.buildRecord(nothing.data()));
    for (Record* inner : {&nothing, &nested}) {
        S_EFFECT_INDIRECT_RECORD indirect{DRAW_KIND_INDIRECT, {}, inner->data(), m.data()};
        EXPECT_TRUE(batcher.buildRecord(reinterpret_cast<std::uint8_t*>(&indirect)));
    }
    Record beyond = sprite(EffectDrawPlan{.kind = DRAW_KIND_MATRIX_BASE});
    S_EFFECT_INDIRECT_RECORD toMatrixForm{DRAW_KIND_INDIRECT, {}, beyond.data(), m.data()};
    EXPECT_FALSE(batcher.buildRecord(reinterpret_cast<std::uint8_t*>(&toMatrixForm)));
    // Still three calls: neither the empty kinds nor the refused matrix form ran the callback.
    EXPECT_EQ(g_callback.calls, 3);
    EXPECT_EQ(target.commandCount, 0u);
    EXPECT_EQ(batcher.used, 0u);
}

// ---- Vertex lists --------------------------------------------------------------------------

TEST_F(EffectBatcherTest, VertexListsGoThroughTheirMatrix) {
    // Scale 2 about x, then a move by (1, 2, 3).
    const Matrix matrix = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const std::vector<EffectListVertexPlan> source = {
        {{1, 1, 1, 0.5f}, 0x11223344u, 0.1f, 0.2f},
        {{-1, 0, 2, 1}, 0x55667788u, 0.3f, 0.4f},
        {{0, 0, 0, 1}, 0x99AABBCCu, 0.5f, 0.6f},
    };
    struct Case {
        std::uint16_t kind;
        std::uint32_t primitive;
        // When set, this is the count written in the record in place of the size of the source
        // list. The last case gives 2 for three source vertices, so the third must not be drawn.
        std::optional<std::uint32_t> count;
        std::uint32_t drawn;
    };
    const Case cases[] = {
        {DRAW_KIND_STRIP, EFFECT_PRIMITIVE_TRIANGLE_STRIP, {}, 3},
        {DRAW_KIND_LINE_LIST, EFFECT_PRIMITIVE_LINE_LIST, {}, 3},
        {DRAW_KIND_LINE_LIST, EFFECT_PRIMITIVE_LINE_LIST, 2u, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        EffectDrawPlan plan;
        plan.kind = c.kind;
        plan.material = 11;
        plan.layer = 2;
        plan.texture = 5;
        Record r = z64test::effectVertexListRecord(plan, matrix, source, c.count);
        build({&r});
        ASSERT_EQ(target.commandCount, 1u);
        EXPECT_EQ(commands[0].primitive(), c.primitive);
        EXPECT_EQ(commands[0].vertexCount(), c.drawn);
        EXPECT_EQ(commands[0].layer(), 2u);
        EXPECT_EQ(commands[0].texture(), 5u);
        EXPECT_EQ(commands[0].blendIndex(), 111u);
        EXPECT_EQ(batcher.used, c.drawn);
        const float expected[3][3] = {{3, 3, 4}, {-1, 2, 5}, {1, 2, 3}};
        for (std::uint32_t i = 0; i < c.drawn; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(vertices[i].x, expected[i][0]);
            EXPECT_EQ(vertices[i].y, expected[i][1]);
            EXPECT_EQ(vertices[i].z, expected[i][2]);
            EXPECT_EQ(vertices[i].extra, source[i].position[3]);
            EXPECT_EQ(vertices[i].c0, source[i].colour);
            // Column 4 shows that list vertices go through the per-vertex function and not through
            // one of the functions that fill four corners.
            EXPECT_EQ(vertices[i].c1 >> 8, 4u);
            EXPECT_EQ(vertices[i].u, source[i].u);
            EXPECT_EQ(vertices[i].v, source[i].v);
        }
        EXPECT_TRUE(untouched(&vertices[c.drawn], sizeof(S_EFFECT_VERTEX), 0xAB));
    }
}

// ---- Mesh instances ------------------------------------------------------------------------

TEST_F(EffectBatcherTest, TheInstanceRecordAndItsCommand) {
    EffectDrawPlan plan;
    plan.kind = DRAW_KIND_MESH;
    plan.material = 0x93A4;  // bit 15, bits 8-9 = 3, bit 12, low byte 164: blend index 91
    plan.layer = 5;
    plan.texture = 0xABC;
    plan.flags = DRAW_FLAG_STATE;
    plan.instanceA = 0x41;
    plan.instanceB = 0x77;
    plan.colour = {0x10, 0x20, 0x30, 0x40};
    plan.width = 2;
    plan.height = 3;
    plan.depth = 4;
    plan.uv = {0.25f, 0.5f, 0.75f, 1.0f};
    plan.sortValue = 0x12345678u;
    plan.instanceWord = 0x1234;
    Record r = z64test::effectFrameRecord(plan, translation(7, 8, 9));
    useTarget(vertices.size(), 12);
    target.baseVertex = 40;
    build({&r});
    ASSERT_EQ(target.commandCount, 1u);
    EXPECT_EQ(batcher.used, 2u);
    const Instance instance = instanceAt(0);
    const float rowsExpected[12] = {2, 0, 0, 7, 0, 3, 0, 8, 0, 0, 4, 9};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(instance.rows[i], rowsExpected[i]) << i;
    EXPECT_EQ(instance.packed[0], 0x4130);
    EXPECT_EQ(instance.packed[1], 0x7720);
    EXPECT_EQ(instance.packed[2], 0x3410);
    EXPECT_EQ(instance.packed[3], 0x0140);
    // The texture rectangle is stored as origin and size in units of 1 / 4096: 0.25 gives 1024,
    // 0.5 gives 2048, and the sizes 0.75 - 0.25 and 1 - 0.5 give 2048 each.
    EXPECT_EQ(instance.packed[4], 1024);
    EXPECT_EQ(instance.packed[5], 2048);
    EXPECT_EQ(instance.packed[6], 2048);
    EXPECT_EQ(instance.packed[7], 2048);
    const std::uint32_t key = std::bit_cast<std::uint32_t>(0.125f);
    const S_EFFECT_COMMAND& c = commands[0];
    // A mesh command has its sort key in the first word, shortened by its lowest four bits,
    // because the third word holds the start of the instance data. A sprite command has the full
    // key in that third word.
    EXPECT_EQ(c.words[0], (key >> 4 & 0x0FFFFFFFu) | 5u << 28 | 1u << 31);
    EXPECT_EQ(c.words[1], 3u | 0xABCu << 2);
    EXPECT_EQ(c.words[2], 40u);
    EXPECT_EQ(c.words[3], 0u);  // no mesh part: the sort value is not the part
    EXPECT_EQ(c.words[4], 91u | 1u << 24);
}

// For low bytes 146, 149, 158, 161 and 163 the byte is halved and the flag sets the free top bit:
// 0x41 becomes 0x20, or 0xA0 with the flag. For the other listed materials the flag flips the top
// bit, so 0x41 becomes 0xC1 and 0xC1 becomes 0x41. The neighbours 145, 150, 157, 159, 160 and 164
// guard the edges of the halved set.
TEST_F(EffectBatcherTest, TheFirstInstanceByte) {
    struct Case {
        std::uint16_t material;
        bool topBit;
        std::uint8_t byteA;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {170, false, 0x41, 0x41},         {170, true, 0x41, 0xC1},  {170, true, 0xC1, 0x41},
        {146, false, 0x41, 0x20},         {146, true, 0x41, 0xA0},  {149, true, 0xFF, 0xFF},
        {158, true, 0x02, 0x81},          {161, false, 0x80, 0x40}, {163, true, 0x00, 0x80},
        {145, true, 0x41, 0xC1},          {150, true, 0x41, 0xC1},  {157, true, 0x41, 0xC1},
        {159, true, 0x41, 0xC1},          {160, true, 0x41, 0xC1},  {164, true, 0x41, 0xC1},
        {0x0100 | 146, true, 0x41, 0xA0},  // the low byte decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.material << " " << c.topBit);
        SetUp();
        EffectDrawPlan plan;
        plan.kind = DRAW_KIND_MESH;
        plan.material = c.material;
        plan.instanceA = c.byteA;
        plan.flags = c.topBit ? DRAW_FLAG_ALPHA_TOP : 0;
        plan.colour = {0, 0, 0x5A, 0};
        Record r = z64test::effectFrameRecord(plan, kDrawRecordIdentity);
        build({&r});
        ASSERT_EQ(target.commandCount, 1u);
        // The low byte of the same value is the blue of the colour, 0x5A, which the changes to the
        // upper byte must leave alone.
        EXPECT_EQ(instanceAt(0).packed[0], c.expected << 8 | 0x5A);
    }
}

// The instance gets alpha 0xFF, and the command keeps 0xFF - 0x30 = 0xCF in bits 16 to 23 of its
// last word, the same rule as for sprites.
TEST_F(EffectBatcherTest, AnOpaqueMeshWritesFullAlpha) {
    EffectDrawPlan plan;
    plan.kind = DRAW_KIND_MESH;
    plan.material = 150;
    plan.flags = DRAW_FLAG_OPAQUE_ALPHA;
    plan.colour = {0, 0, 0, 0x30};
    Record r = z64test::effectFrameRecord(plan, kDrawRecordIdentity);
    build({&r});
    EXPECT_EQ(instanceAt(0).packed[3], 0x00FF);
    EXPECT_EQ(commands[0].words[4] >> 16 & 0xFF, 0xCFu);
}

// ---- Reservations and the strip callbacks' writer ---------------------------------------------

TEST_F(EffectBatcherTest, ARefusedReservationChangesNothingButTheRefusedCount) {
    useTarget(8, 12);
    startBatch();
    ASSERT_TRUE(batcher.reserveStrip(6));
    std::uint8_t* const write = batcher.writeCursor;
    std::uint8_t* const freeBytes = batcher.writeBytes;
    // After a reservation writeCursor stands at the start of the run and writeBytes at its end,
    // here 6 vertices of 32 bytes further on.
    EXPECT_EQ(freeBytes - write, 6 * 32);
    EXPECT_EQ(batcher.reserveVertices(3, EFFECT_PRIMITIVE_LINE_STRIP), nullptr);
    EXPECT_FALSE(batcher.reserveLineStrip(3));
    EXPECT_FALSE(batcher.reserveQuad());
    EXPECT_EQ(batcher.reserveQuadVertices(), nullptr);
    EXPECT_EQ(batcher.writeCursor, write);
    EXPECT_EQ(batcher.writeBytes, freeBytes);
    EXPECT_EQ(batcher.used, 6u);
    EXPECT_EQ(batcher.dropped, 14u);
    EXPECT_EQ(batcher.primitive, EFFECT_PRIMITIVE_TRIANGLE_STRIP);
    EXPECT_EQ(batcher.vertexCount, 6u);
    EXPECT_TRUE(batcher.reserveLineStrip(2));  // an exact fit
    EXPECT_EQ(batcher.used, 8u);
}

// The memory has room for 5000 vertices, so it is the length of the run that refuses 4096, not a
// lack of space. The refused sizes add up in dropped: 4096 twice is 8192, and the list's 5000 make
// 13192.
TEST_F(EffectBatcherTest, RunsOfMoreThan4095VerticesAreRefused) {
    std::vector<S_EFFECT_VERTEX> big(5000);
    target.writePosition = reinterpret_cast<std::uint8_t*>(big.data());
    target.vertexBytes = static_cast<std::uint32_t>(big.size() * sizeof(S_EFFECT_VERTEX));
    startBatch();
    EXPECT_FALSE(batcher.reserveStrip(4096));
    EXPECT_FALSE(batcher.allocateRun(4096, EFFECT_PRIMITIVE_LINE_LIST));
    EXPECT_EQ(batcher.used, 0u);
    EXPECT_EQ(batcher.dropped, 8192u);
    EffectDrawPlan plan;
    plan.kind = DRAW_KIND_STRIP;
    // The record claims 5000 vertices but is given none, so it must be refused on its count before
    // any vertex is read.
    Record list = z64test::effectVertexListRecord(plan, kDrawRecordIdentity, {}, 5000u);
    EXPECT_FALSE(batcher.buildRecord(list.data()));
    EXPECT_EQ(batcher.dropped, 13192u);
    EXPECT_TRUE(batcher.reserveStrip(4095));
    EXPECT_EQ(batcher.used, 4095u);
    // A reservation alone makes no command; that takes a commit.
    EXPECT_EQ(target.commandCount, 0u);
}

// Null pointers with room left in the count: reservations still advance used, by 4 + 4 + 3 = 11,
// and nothing is dropped, but the answer is false so that a caller doesn't write. The sprite adds
// 4 more and makes no command for vertices that don't exist.
TEST_F(EffectBatcherTest, WithoutVertexMemoryReservationsCountButAnswerFalse) {
    startBatch();
    batcher.writeCursor = batcher.writeBytes = nullptr;
    EXPECT_FALSE(batcher.reserveStrip(4));
    EXPECT_FALSE(batcher.reserveQuad());
    EXPECT_EQ(batcher.reserveVertices(3, EFFECT_PRIMITIVE_LINE_STRIP), nullptr);
    EXPECT_EQ(batcher.used, 11u);
    EXPECT_EQ(batcher.dropped, 0u);
    Record r = sprite(spritePlan());
    EXPECT_FALSE(batcher.buildRecord(r.data()));
    EXPECT_EQ(batcher.used, 15u);
    EXPECT_EQ(target.commandCount, 0u);
}

// Follows the calls a strip callback makes: choose a header, set the matrix, reserve, write,
// commit. The header supplies layer, texture, material and state for the commit, so it must be
// chosen before it.
TEST_F(EffectBatcherTest, TheStripCallbacksPath) {
    // Set after SetUp, which clears the target. reserveStripForPass brings this value into the
    // command, while a plain reservation leaves the pass at 0.
    target.passValue = 2;
    startBatch();
    batcher.setSortKey(0.75f);
    EffectDrawPlan header = spritePlan(4);
    header.layer = 6;
    header.texture = 33;
    header.flags = DRAW_FLAG_STATE;
    Record h = sprite(header);
    ASSERT_TRUE(batcher.selectDrawHeader(h.data()));
    EXPECT_EQ(batcher.colourOps, &rows[4]);
    EXPECT_EQ(batcher.blendIndex, 84u);
    // writeEffectVertex moves positions through currentMatrix, so (1, 2, 3) becomes (11, 22, 33).
    // Colours, texture coordinates and extra pass through unchanged.
    Matrix move = translation(10, 20, 30);
    std::memcpy(batcher.currentMatrix, move.data(), sizeof batcher.currentMatrix);
    ASSERT_TRUE(batcher.reserveStripForPass(2));
    S_EFFECT_VERTEX v{1, 2, 3, 0.5f, 0x11, 0x22, 0.25f, 0.75f};
    batcher.writeEffectVertex(v);
    v.x = -1;
    batcher.writeEffectVertex(v);
    batcher.writeEffectVertex(v);  // past the run: not written
    batcher.commitDrawClearPass();
    // Clearing the pass after the commit keeps the value 2 from leaking into the runs reserved
    // next; the command itself still has it.
    EXPECT_EQ(batcher.pass, 0u);
    const S_EFFECT_VERTEX expected[2] = {{11, 22, 33, 0.5f, 0x11, 0x22, 0.25f, 0.75f},
                                         {9, 22, 33, 0.5f, 0x11, 0x22, 0.25f, 0.75f}};
    EXPECT_EQ(std::memcmp(&vertices[0], expected, sizeof expected), 0);
    EXPECT_TRUE(untouched(&vertices[2], sizeof(S_EFFECT_VERTEX), 0xAB));
    const S_EFFECT_COMMAND& c = commands[11];  // layer 6: from the back
    EXPECT_EQ(target.backCount, 1u);
    EXPECT_EQ(target.specialCount, 1u);
    EXPECT_EQ(c.primitive(), EFFECT_PRIMITIVE_TRIANGLE_STRIP);
    EXPECT_EQ(c.pass(), 2u);
    EXPECT_EQ(c.texture(), 33u);
    EXPECT_EQ(c.vertexCount(), 2u);
    EXPECT_EQ(c.words[2], std::bit_cast<std::uint32_t>(0.75f));
    EXPECT_EQ(c.stateFlags(), 1u);

    // A line strip with the word switch off carries no sort key; switched on, the key returns.
    header.layer = 1;
    Record line = sprite(header);
    batcher.selectDrawHeader(line.data());
    batcher.setDescriptorWordSwitch(false);
    ASSERT_TRUE(batcher.reserveLineStrip(2));
    batcher.commitDraw();
    batcher.setDescriptorWordSwitch(true);
    ASSERT_TRUE(batcher.reserveLineStrip(2));
    batcher.commitDraw();
    EXPECT_EQ(commands[0].words[2], 0u);
    EXPECT_EQ(commands[0].primitive(), EFFECT_PRIMITIVE_LINE_STRIP);
    // The strip used slots 0 and 1 and each line strip takes two more, so the runs start at 2 and
    // 4. The vertices needn't be written for the commands to be made.
    EXPECT_EQ(commands[0].firstVertex(), 2u);
    EXPECT_EQ(commands[1].words[2], std::bit_cast<std::uint32_t>(0.75f));
    EXPECT_EQ(commands[1].firstVertex(), 4u);

    // A material outside the table must also clear the chosen row. If the row of the previous
    // header stayed, a callback that ignored the result would go on with the wrong colours.
    Record outside = sprite(spritePlan(60));
    EXPECT_FALSE(batcher.selectDrawHeader(outside.data()));
    EXPECT_EQ(batcher.colourOps, nullptr);
}

// ---- With the program's attribute table ------------------------------------------------------

TEST_F(EffectBatcherTest, TheProgramsAttributeTableAndTechniques) {
    struct Case {
        std::uint16_t material;
        std::uint16_t flags;
        std::uint16_t blendIndex;
        std::uint32_t c1;
        float extra;
    };
    // A = 0x40; width 6. plain: C1 alpha alphaS; size: also X = size / 2.
    const Case cases[] = {
        {0, DRAW_FLAG_ALPHA_TOP, 0, 0xC0000000u, 1.0f},
        {1, 0, 2, 0x40000000u, 1.0f},
        {4, 0, 3, 0x40000000u, 1.0f},
        {19, 0, 17, 0x40000000u, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        SetUp();
        // These must be set after SetUp, which points the context back at the trace tables.
        context.colourRows = kVertexAttributeRows;
        context.blendIndices = kRenderTypeTechniques;
        EffectDrawPlan plan = spritePlan(c.material);
        plan.flags = c.flags;
        plan.instanceA = 0x40;
        plan.width = 6.0f;
        plan.colour = {1, 2, 3, 4};
        Record r = sprite(plan);
        build({&r});
        ASSERT_EQ(target.commandCount, 1u);
        EXPECT_EQ(commands[0].blendIndex(), c.blendIndex);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(vertices[i].c0, 0x04030201u);
            EXPECT_EQ(vertices[i].c1, c.c1);
            EXPECT_EQ(vertices[i].extra, c.extra);
        }
    }
}

// ---- Device objects -----------------------------------------------------------------------

class EffectBatcherDeviceTest : public testing::DeviceTest {};

// Counts the device's references around the life of a batcher: one while it is started, none after
// release, and a further start after release must work. The inner block ends that life before the
// last check, so the destructor's release is counted too.
TEST_F(EffectBatcherDeviceTest, InitMakesTheWhiteTextureAndTwoDeclarations) {
    const std::int32_t references = device->getRefCount();
    {
        CEffectBatcher batcher;
        EXPECT_FALSE(batcher.init(nullptr));
        ASSERT_TRUE(batcher.init(device));
        ASSERT_TRUE(batcher.init(device));  // a second start keeps one reference
        EXPECT_EQ(device->getRefCount(), references + 1);
        ASSERT_NE(batcher.whiteTexture, nullptr);
        S_DX9_GD_LOCKED locked{};
        ASSERT_EQ(batcher.whiteTexture->lockLevel(0, 0, &locked), 0);
        ASSERT_NE(locked.data, nullptr);
        std::uint32_t texel = 0;
        std::memcpy(&texel, locked.data, sizeof texel);
        // The level is unlocked before the texel is checked, so a failed check can't leave the
        // texture locked.
        batcher.whiteTexture->unlockLevel(0);
        EXPECT_EQ(texel, 0xFFFFFFFFu);
        S_DX9_GD_VERTEX_ELEMENT elements[16];
        ASSERT_NE(batcher.declarationA, nullptr);
        ASSERT_NE(batcher.declarationB, nullptr);
        EXPECT_EQ(batcher.declarationA->getElements(elements), 5);
        EXPECT_EQ(batcher.declarationB->getElements(elements), 4);

        // Makes the batcher's own declaration the current one on the device. Release must take it
        // out of the device's cache first, or the device would be left pointing at a declaration
        // that is gone.
        device->setVertexDeclaration(batcher.declarationB);
        batcher.release();
        EXPECT_EQ(device->getCachedVertexDeclaration(), nullptr);
        EXPECT_EQ(batcher.whiteTexture, nullptr);
        EXPECT_EQ(batcher.declarationA, nullptr);
        EXPECT_EQ(batcher.device, nullptr);
        EXPECT_EQ(device->getRefCount(), references);
        ASSERT_TRUE(batcher.init(device));
    }
    EXPECT_EQ(device->getRefCount(), references);  // the destructor released it again
}

}  // namespace effect_batcher_test
}  // namespace mgfx
