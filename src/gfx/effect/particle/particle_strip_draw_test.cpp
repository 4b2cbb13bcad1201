// The strip kinds' draw callbacks on hand-made particles through a real batcher (ribbons, line
// strips, edge ribbons, head sprites and chain segments), and the chain group: its row, its
// record check, its segment builders under the culling and the sample chain effect.
#include "gfx/effect/particle/particle_strip_draw.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/effect/effect_camera.h"
#include "gfx/effect/particle/effect_batcher.h"
#include "gfx/effect/particle/effect_draw_record.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_chain.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_nested.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_test_support.h"
#include "gfx/effect/particle/particle_trail.h"
#include "system/mgfx/system_test_support.h"
#include "testing/effect_random_reset.h"
#include "testing/failing_allocator.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_chain_records.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_group_records.h"
#include "testing/particle_operator_records.h"
#include "testing/recording_effect_engine.h"

namespace mgfx {
namespace particle_strip_draw_test {

using Vec = std::array<float, 4>;

// The marker sits above the alpha byte, so a filled vertex has a non-zero C1: colour 0x80405060
// gives 0xC4000080. stripFilled hands the vertex over with C1 at 0, so a pair whose second vertex
// skipped the copy of the first one's words would show.
constexpr std::uint32_t kStripTestC1 = 0xC4000000u;  // what the traced column 4 writes in C1
// A global because the row's columns are free functions with no place to keep state. Only the
// per-vertex column adds to it, so head sprites and quads leave it alone and it counts strip and
// chain vertices. SetUp puts it back to 0.
int g_stripTestFills = 0;

// Column 4 leaves a trace: C0 the colour it was given, C1 a marker and that colour's alpha.
void stripTestFillVertex(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX* v, std::uint32_t colour,
                         const std::uint8_t*) {
    ++g_stripTestFills;
    v->c0 = colour;
    v->c1 = kStripTestC1 | colour >> 24;
}
// Takes the colour from the draw header instead of an argument and gives it to all four corners.
// C1 stays as the builder left it, and the fill count is not raised.
void stripTestFillSprite(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX* v,
                         const std::uint8_t* h) {
    std::uint32_t colour;
    std::memcpy(&colour, h + DRAW_COLOUR, 4);
    for (int i = 0; i < 4; ++i) v[i].c0 = colour;
}
void stripTestFillQuad(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                       const float*) {
    stripTestFillSprite(c, v, h);
}
// The fifth column is the one stripFilled calls. It tolerates a null there, but then C0 would stay
// the plain colour, C1 would stay 0 and the fill counts below would not move.
constexpr S_VERTEX_ATTRIBUTE_ROW kStripTestRow = {stripTestFillSprite, nullptr, stripTestFillQuad,
                                                  nullptr, stripTestFillVertex};

// Particles and records are plain byte buffers addressed by offset, so these writers copy bytes,
// as the callbacks' readers do. That asks for no alignment at the offset and avoids reading one
// type through another.
void stripPutFloat(std::uint8_t* p, std::uint32_t at, float v) { std::memcpy(p + at, &v, 4); }
void stripPutWord(std::uint8_t* p, std::uint32_t at, std::uint32_t v) {
    std::memcpy(p + at, &v, 4);
}
void stripPutHalf(std::uint8_t* p, std::uint32_t at, std::uint16_t v) {
    std::memcpy(p + at, &v, 2);
}
void stripPutVec(std::uint8_t* p, std::uint32_t at, const Vec& v) {
    std::memcpy(p + at, v.data(), 16);
}
// Stores the pointer itself, sizeof(void*) bytes, not what it points at. A null is written like
// any other value, which is how the cases below unbind a group or a head.
void stripPutPointer(std::uint8_t* p, std::uint32_t at, const void* v) {
    std::memcpy(p + at, &v, sizeof v);
}
Vec stripGetVec(const std::uint8_t* p, std::uint32_t at) {
    Vec v;
    std::memcpy(v.data(), p + at, 16);
    return v;
}
// The group plan takes its record words as integers, so a float such as the trail's interval has
// to go in as its bit pattern. The sort key is compared the same way.
std::uint32_t stripWordOf(float f) { return std::bit_cast<std::uint32_t>(f); }
// The kind-6 place or the kinds-4-and-5 one.
std::uint32_t stripPick(bool ribbon, std::uint32_t kind6, std::uint32_t trail) {
    return ribbon ? kind6 : trail;
}

// A batcher with a target of 256 vertex slots and 16 commands, the camera looking down -z from
// (0, 0, 10), every render type with the traced row.
class StripDrawTest : public ::testing::Test {
protected:
    // Besides the framework's call before a test, the looping tests call this themselves at the
    // start of a case, so that the vertices, the command count and the fill count begin afresh and
    // one case cannot feed the next.
    void SetUp() override {
        g_stripTestFills = 0;
        rows.fill(kStripTestRow);
        for (std::uint32_t m = 0; m < kRenderTypeCount; ++m) blends[m] = 100 + m;
        // The view direction and the camera's forward axis are opposite here. The ribbon callback
        // reads only the position and the right axis: the position turns the sides, and (1, 0, 0)
        // is what a ribbon seen end-on falls back to.
        context.viewDir = {0, 0, -1, 0};
        context.cameraRight = {1, 0, 0, 0};
        context.cameraUp = {0, 1, 0, 0};
        context.cameraForward = {0, 0, 1, 0};
        context.cameraPos = {0, 0, 10, 1};
        context.colourRows = rows.data();
        context.blendIndices = blends.data();
        // A pattern no test draws, so a slot that still reads 0xABABABAB was not written. The
        // refused reservation test depends on it.
        std::memset(vertices.data(), 0xAB, sizeof vertices);
        useTarget(vertices.size());
    }
    // Starts an empty batch over the same storage with room for the given number of slots. Tests
    // call it again after SetUp to make the target too small; with 3 slots even a quad of 4
    // vertices is refused. The vertices are not refilled here.
    void useTarget(std::size_t slots) {
        target = {};
        target.writePosition = reinterpret_cast<std::uint8_t*>(vertices.data());
        target.vertexBytes = static_cast<std::uint32_t>(slots * sizeof(S_EFFECT_VERTEX));
        target.commands = commands.data();
        target.commandCapacity = static_cast<std::uint32_t>(commands.size());
        target.renderContext = &context;
        // A value other than 0, so that the ribbon tests can tell a command that took the frame's
        // pass (2) from the batcher's own pass after commitDrawClearPass (0).
        target.passValue = 2;
        // With no list there is nothing to draw; the call only binds the batcher to the target.
        // The sort key is set after it, so that it belongs to the new batch.
        batcher.buildBatch(nullptr, target, 1000);
        batcher.setSortKey(0.75f);
    }
    // Copies as many slots as the batcher counts as used. With vertex memory taken away the count
    // still grows while nothing is written, so the copy means something only for a batch that had
    // memory.
    std::vector<S_EFFECT_VERTEX> written() const {
        return {vertices.begin(), vertices.begin() + batcher.used};
    }

    std::array<S_VERTEX_ATTRIBUTE_ROW, kRenderTypeCount> rows;
    std::array<std::uint32_t, kRenderTypeCount> blends;
    S_EFFECT_RENDER_CONTEXT context;
    std::array<S_EFFECT_VERTEX, 256> vertices;
    std::array<S_EFFECT_COMMAND, 16> commands;
    S_EFFECT_BATCH_TARGET target;
    CEffectBatcher batcher;
};

// ---- Trails ----------------------------------------------------------------------------------

struct StripPoint {
    // The fourth component is the half width to either side of the point in a camera-facing
    // ribbon. For kind 6 the rig uses it as the distance between the two recorded edges instead.
    Vec position;  // x, y, z, width
    float age;
    std::uint32_t colour;
};

// A trail group (kind 4, 5 or 6) in a block of its own and one of its particles made by hand:
// the draw header, the colour and width, the position (kinds 4, 5) or the world matrix (6), and
// the points from the head on.
class StripTrailRig {
public:
    // These offsets count only because the constructor names them in the group's field table,
    // where stripTrailOf looks the width up. self() writes to the same offset; if the two parted,
    // the callback would read a width of 0.
    static constexpr std::uint32_t kWidthAt = 88;    // field 33, kinds 4 and 5
    static constexpr std::uint32_t kWidthAt6 = 144;  // kind 6

    StripTrailRig(std::uint32_t kind, std::uint16_t length, std::uint16_t flags,
                  float interval = 0.25f, std::vector<std::uint8_t> animation576 = {})
        : m_kind(kind) {
        // The record ends exactly where the last ring point ends. stripTrailOf refuses a ring that
        // reaches past the particle size, so this is the smallest size it accepts, and one point
        // less would make each trail draw nothing.
        const bool ribbon = kind == 6;
        m_size = ribbon ? RIBBON_RING + RIBBON_POINT_BYTES * length
                        : TRAIL_RING + TRAIL_POINT_BYTES * length;
        z64test::ParticleGroupPlan plan;
        plan.kind = kind;
        plan.particleSize = m_size;
        // Width is the only field declared. Without an age field the callbacks take the age from
        // the particle's frame state, which stays 0 in the zeroed record.
        plan.fields = {
            {kTrailWidthField, static_cast<std::int32_t>(ribbon ? kWidthAt6 : kWidthAt)}};
        // Flags and length are two halves of one word, the flags in the low one: length 8 with no
        // flags is 0x00080000. The callbacks read them back as separate 16-bit values.
        plan.recordWords = {{TRAIL_FLAGS, flags | std::uint32_t{length} << 16},
                            {TRAIL_INTERVAL, stripWordOf(interval)}};
        if (!animation576.empty()) {
            // The animation is captured by value because the plan keeps this function and runs it
            // later, while the group is being placed. The link is relative to the group's own
            // record at r.
            plan.placeKindRecords = [animation576](z64test::ParticleBlockWriter& w, std::size_t r) {
                w.link(r + TRAIL_FRAME_ANIMATION, w.place(animation576));
            };
        }
        z64test::ParticleBlockWriter w;
        placeTestNodeHead(w);
        // The result is kept as an offset, not an address, because the bytes move from the writer
        // into m_block on the next line. group() adds the two again on each call.
        m_record = z64test::placeParticleGroup(w, plan).record;
        m_block = w.bytes();
        particle.assign(m_size, 0);
        header(0, 0);
        // The particle now points into m_block, and a copied rig would still point into the block
        // of the one it was copied from. Rigs are therefore built where they are used and left
        // there.
        stripPutPointer(particle.data(), TRAIL_CONTEXT, group());
    }
    CParticleGroup* group() { return CParticleGroup::at(m_block.data() + m_record); }
    // The draw record begins 32 bytes into the particle. stripTrailOf subtracts the same 32 to get
    // from the record back to the particle's fields, so a record must always be part of a whole
    // particle.
    std::uint8_t* record() { return particle.data() + 32; }
    // Writes the words of the draw header but no colour, since self() owns that. Tests call it a
    // second time to change the flags or the render type. Texture 3 is what the line strip test
    // looks for in its command.
    void header(std::uint16_t flags, std::uint16_t renderType) {
        std::uint8_t* h = record();
        stripPutHalf(h, DRAW_KIND, DRAW_KIND_CALLBACK);
        stripPutHalf(h, DRAW_FLAGS, flags);
        stripPutHalf(h, DRAW_LAYER, 1);
        stripPutHalf(h, DRAW_MATERIAL, renderType);
        stripPutHalf(h, DRAW_TEXTURE, 3);
    }
    // The particle's own values: colour, width and position (kind 6: the edge axis in row 1 and
    // the position in row 3 of an identity matrix).
    void self(std::uint32_t colour, float width, const Vec& position,
              const Vec& axis = {0, 1, 0, 0}) {
        const bool ribbon = m_kind == 6;
        stripPutWord(particle.data(), stripPick(ribbon, RIBBON_COLOUR, TRAIL_COLOUR), colour);
        stripPutFloat(particle.data(), ribbon ? kWidthAt6 : kWidthAt, width);
        // The identity has to be written before the axis and the position, because both are rows
        // inside this matrix and would be overwritten by it. The head quad reads the whole matrix,
        // the ribbon only those two rows.
        if (ribbon) {
            const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            std::memcpy(particle.data() + RIBBON_MATRIX, identity, sizeof identity);
            stripPutVec(particle.data(), RIBBON_AXIS, axis);
            stripPutVec(particle.data(), RIBBON_POSITION, position);
        } else {
            stripPutVec(particle.data(), TRAIL_POSITION, position);
        }
    }
    // The points in use from the head: head, head + 1, ... (wrapping) to the tail. Kind 6: edge
    // B is edge A moved by (0, width, 0).
    void points(std::uint32_t head, const std::vector<StripPoint>& pts, std::uint32_t length) {
        const bool ribbon = m_kind == 6;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            // Ring slots wrap at the length: three points from head 6 in a ring of 8 go to slots
            // 6, 7 and 0, and the tail becomes 0. The callbacks walk from head to tail in the same
            // way.
            const std::uint32_t i = (head + static_cast<std::uint32_t>(k)) % length;
            std::uint8_t* q = particle.data() + (ribbon ? RIBBON_RING + RIBBON_POINT_BYTES * i
                                                        : TRAIL_RING + TRAIL_POINT_BYTES * i);
            const StripPoint& p = pts[k];
            if (ribbon) {
                stripPutVec(q, RIBBON_POINT_EDGE_A, p.position);
                // Edge B gets the height of A plus the width: a point (4, 0, 0) of width 1 has B
                // at (4, 1, 0). The fourth component is copied along and not used by the edge
                // ribbon.
                Vec b = p.position;
                b[1] += p.position[3];
                stripPutVec(q, RIBBON_POINT_EDGE_B, b);
                stripPutFloat(q, RIBBON_POINT_AGE, p.age);
                stripPutWord(q, RIBBON_POINT_COLOUR, p.colour);
            } else {
                stripPutVec(q, TRAIL_POINT_POSITION, p.position);
                stripPutFloat(q, TRAIL_POINT_AGE, p.age);
                stripPutWord(q, TRAIL_POINT_COLOUR, p.colour);
            }
        }
        particle[stripPick(ribbon, RIBBON_HEAD, TRAIL_HEAD)] = static_cast<std::uint8_t>(head);
        // At least one point is required. With none the tail would land one before the head (head
        // 3, length 8: tail 2), which the callbacks count as a full ring of 8 points. One point
        // makes head and tail equal.
        particle[stripPick(ribbon, RIBBON_TAIL, TRAIL_TAIL)] =
            static_cast<std::uint8_t>((head + pts.size() - 1) % length);
    }

    std::vector<std::uint8_t> particle;

private:
    std::uint32_t m_kind;
    std::uint32_t m_size;
    std::size_t m_record = 0;
    std::vector<std::uint8_t> m_block;
};

// Compares within 1e-5 because the sides go through a square root and a division, so their
// components need not be exact.
void expectPosition(const S_EFFECT_VERTEX& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// Head and tail are both 3, so one point is in use. The camera-facing ribbon needs two and leaves
// before it reserves; the line strip adds the particle itself as its first vertex and so has a
// line of two.
TEST_F(StripDrawTest, OnePointMakesNoRibbonButALineOfTwo) {
    StripTrailRig ribbon(4, 8, 0);
    ribbon.self(0xFF102030u, 0.5f, {0, 0, 0, 1});
    ribbon.points(3, {{{1, 0, 0, 0.5f}, 0.1f, 0xFF405060u}}, 8);
    EXPECT_TRUE(drawCameraFacingRibbon(ribbon.record(), &batcher, nullptr));
    // Zero used and zero dropped together show that no reservation was made at all. A refused one
    // would have been counted in dropped.
    EXPECT_EQ(batcher.used, 0u);
    EXPECT_EQ(batcher.dropped, 0u);
    EXPECT_EQ(target.commandCount, 0u);

    StripTrailRig line(5, 8, 0);
    line.self(0xFF102030u, 0.5f, {0, 0, 0, 1});
    line.points(3, {{{1, 2, 3, 0.5f}, 0.1f, 0x80405060u}}, 8);
    EXPECT_TRUE(drawTrailLineStrip(line.record(), &batcher, nullptr));
    ASSERT_EQ(batcher.used, 2u);
    ASSERT_EQ(target.commandCount, 1u);
    EXPECT_EQ(commands[0].primitive(), EFFECT_PRIMITIVE_LINE_STRIP);
    EXPECT_EQ(commands[0].vertexCount(), 2u);
    EXPECT_EQ(commands[0].texture(), 3u);
    const std::vector<S_EFFECT_VERTEX> v = written();
    expectPosition(v[0], 0, 0, 0);
    expectPosition(v[1], 1, 2, 3);
    // With no effect matrix the weight is 1.0, and without the alpha test flag the multiplier
    // stays 1.0, so colours arrive unchanged, including the point's alpha of 0x80.
    EXPECT_EQ(v[0].c0, 0xFF102030u);
    EXPECT_EQ(v[1].c0, 0x80405060u);
    for (const S_EFFECT_VERTEX& x : v) {
        EXPECT_EQ(x.extra, 1.0f);
        EXPECT_EQ(x.u, 0.0f);
        EXPECT_EQ(x.v, 0.0f);
    }
    EXPECT_EQ(g_stripTestFills, 2);  // once per line vertex
}

// For the straight case the eye is 10 in front of the particle and the first point lies along +x:
// (0, 0, 10) x (1, 0, 0) = (0, 10, 0), normalised to up. Edge A is then the point plus up times
// its own width, and B the point minus it.
TEST_F(StripDrawTest, RibbonSidesFaceTheCameraAndDoNotTwist) {
    struct Case {
        const char* name;
        std::vector<StripPoint> points;
        // The side of the particle's pair and of each point's pair (edge A minus the point).
        std::vector<Vec> sides;
    };
    const std::uint32_t c = 0xFF000000u;
    const Case cases[] = {
        // Along the line of sight: no side turns, so the camera's right axis.
        {"line of sight",
         {{{0, 0, -1, 0.5f}, 0.1f, c}, {{0, 0, -2, 0.5f}, 0.2f, c}},
         {{0.5f, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.5f, 0, 0, 0}}},
        // Out along +x and back: the side at the head would point down, and is flipped.
        {"turning back",
         {{{1, 0, 0, 0.5f}, 0.1f, c}, {{-1, 0, 0, 0.25f}, 0.2f, c}},
         {{0, 0.5f, 0, 0}, {0, 0.5f, 0, 0}, {0, 0.25f, 0, 0}}},
        // Straight along +x: the side is (E - P) x (p - P) normalised, up.
        {"straight",
         {{{1, 0, 0, 0.5f}, 0.1f, c}, {{2, 0, 0, 0.5f}, 0.2f, c}, {{3, 0, 0, 1.0f}, 0.3f, c}},
         {{0, 0.5f, 0, 0}, {0, 0.5f, 0, 0}, {0, 0.5f, 0, 0}, {0, 1.0f, 0, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        StripTrailRig rig(4, 8, 0);
        rig.self(0xFF102030u, 0.5f, {0, 0, 0, 1});
        // Head 6 in a ring of 8 puts two points in slots 6 and 7; only the case with three points
        // reaches slot 0, where the tail index is smaller than the head and the used count needs
        // the length added.
        rig.points(6, k.points, 8);  // wraps past the ring's end
        ASSERT_TRUE(drawCameraFacingRibbon(rig.record(), &batcher, nullptr));
        // One pair belongs to the particle itself and one to each point, which is why the callback
        // reserves 2 x used + 2 vertices.
        const std::size_t pairs = k.points.size() + 1;
        ASSERT_EQ(batcher.used, 2 * pairs);
        ASSERT_EQ(target.commandCount, 1u);
        EXPECT_EQ(commands[0].primitive(), EFFECT_PRIMITIVE_TRIANGLE_STRIP);
        EXPECT_EQ(commands[0].pass(), 2u);  // the frame's pass, then cleared
        EXPECT_EQ(batcher.pass, 0u);
        const std::vector<S_EFFECT_VERTEX> v = written();
        for (std::size_t i = 0; i < pairs; ++i) {
            SCOPED_TRACE(i);
            const Vec p = i == 0 ? Vec{0, 0, 0, 1} : k.points[i - 1].position;
            const Vec& s = k.sides[i];
            expectPosition(v[2 * i], p[0] + s[0], p[1] + s[1], p[2] + s[2]);
            expectPosition(v[2 * i + 1], p[0] - s[0], p[1] - s[1], p[2] - s[2]);
            // Column 4 once per pair; the second vertex keeps the first one's colour words.
            EXPECT_EQ(v[2 * i + 1].c0, v[2 * i].c0);
            EXPECT_EQ(v[2 * i + 1].c1, v[2 * i].c1);
            EXPECT_EQ(v[2 * i].extra, 1.0f);
        }
        EXPECT_EQ(g_stripTestFills, static_cast<int>(pairs));
    }
}

TEST_F(StripDrawTest, TextureStepsAlongTheTrail) {
    // A sheet frame (0.25, 0.5)..(0.75, 1.0) picked by the current frame byte; n = 5 and an
    // interval of 0.25, so a point aged 1.0 is at the far end.
    struct Case {
        std::uint16_t flags;
        float a0[2], b0[2];  // the bases (age 0)
        float a1[2], b1[2];  // at age 1.0
    };
    const Case cases[] = {
        {0, {0.25f, 0.5f}, {0.25f, 1.0f}, {0.75f, 0.5f}, {0.75f, 1.0f}},
        {TRAIL_ALONG_V, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 1.0f}, {0.75f, 1.0f}},
        {TRAIL_REVERSED, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.25f, 0.5f}, {0.25f, 1.0f}},
        // Both edges start at v1 and run towards v0 as the points age.
        {TRAIL_ALONG_V | TRAIL_REVERSED,
         {0.25f, 1.0f},
         {0.75f, 1.0f},
         {0.25f, 0.5f},
         {0.75f, 0.5f}},
    };
    // Frame 0 is a different, much smaller rectangle, so a callback that ignored the particle's
    // frame byte would give coordinates no case expects.
    const std::vector<std::uint8_t> frames =
        z64test::frameAnimationRecord(0, 0.0f, {{0, 0, 0.1f, 0.1f}, {0.25f, 0.5f, 0.75f, 1.0f}});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flags);
        // Kinds 4 and 6 work out their texture with the same function but keep the frame byte and
        // the ages at different places in the particle, so one table serves both layouts.
        for (std::uint32_t kind : {4u, 6u}) {
            SCOPED_TRACE(kind);
            SetUp();
            StripTrailRig rig(kind, 5, k.flags, 0.25f, frames);
            rig.particle[stripPick(kind == 6, RIBBON_FRAME, TRAIL_FRAME)] = 1;
            rig.self(0xFF000000u, 0.5f, {0, 0, 0, 1});
            rig.points(
                0, {{{1, 0, 0, 0.5f}, 0.5f, 0xFF000000u}, {{2, 0, 0, 0.5f}, 1.0f, 0xFF000000u}}, 5);
            ASSERT_TRUE(kind == 6 ? drawEdgeRibbon(rig.record(), &batcher, nullptr)
                                  : drawCameraFacingRibbon(rig.record(), &batcher, nullptr));
            ASSERT_EQ(batcher.used, 6u);
            const std::vector<S_EFFECT_VERTEX> v = written();
            // The first pair is the particle's own and is drawn at age 0 whatever its real age, so
            // it shows the bases. Vertices 2 and 3 are the point aged 0.5, 4 and 5 the one aged
            // 1.0.
            EXPECT_FLOAT_EQ(v[0].u, k.a0[0]);
            EXPECT_FLOAT_EQ(v[0].v, k.a0[1]);
            EXPECT_FLOAT_EQ(v[1].u, k.b0[0]);
            EXPECT_FLOAT_EQ(v[1].v, k.b0[1]);
            EXPECT_FLOAT_EQ(v[2].u, (k.a0[0] + k.a1[0]) / 2);  // aged 0.5: half way
            EXPECT_FLOAT_EQ(v[3].v, (k.b0[1] + k.b1[1]) / 2);
            EXPECT_FLOAT_EQ(v[4].u, k.a1[0]);
            EXPECT_FLOAT_EQ(v[4].v, k.a1[1]);
            EXPECT_FLOAT_EQ(v[5].u, k.b1[0]);
            EXPECT_FLOAT_EQ(v[5].v, k.b1[1]);
        }
    }
}

// The particle's own pair is computed from its axis: (1, 2, 3) + (0, 0, 0.5) x 2 = (1, 2, 4). The
// other pairs are the recorded edges as they stand, with no camera in it. Head 2 in a ring of 4
// uses slots 2 and 3.
TEST_F(StripDrawTest, EdgeRibbonRunsBetweenTheRecordedEdges) {
    StripTrailRig rig(6, 4, 0);
    rig.self(0xFF112233u, 2.0f, {1, 2, 3, 1}, {0, 0, 0.5f, 0});
    rig.points(2, {{{4, 0, 0, 1.0f}, 0.1f, 0x80000001u}, {{5, 0, 0, 0.5f}, 0.2f, 0x40000002u}}, 4);
    ASSERT_TRUE(drawEdgeRibbon(rig.record(), &batcher, nullptr));
    ASSERT_EQ(batcher.used, 6u);
    ASSERT_EQ(target.commandCount, 1u);
    EXPECT_EQ(commands[0].primitive(), EFFECT_PRIMITIVE_TRIANGLE_STRIP);
    EXPECT_EQ(commands[0].pass(), 2u);
    EXPECT_EQ(batcher.pass, 0u);
    const std::vector<S_EFFECT_VERTEX> v = written();
    expectPosition(v[0], 1, 2, 3);
    expectPosition(v[1], 1, 2, 4);  // A + axis x width
    expectPosition(v[2], 4, 0, 0);
    expectPosition(v[3], 4, 1, 0);
    expectPosition(v[4], 5, 0, 0);
    expectPosition(v[5], 5, 0.5f, 0);
    EXPECT_EQ(v[0].c0, 0xFF112233u);
    EXPECT_EQ(v[2].c0, 0x80000001u);
    EXPECT_EQ(v[5].c0, 0x40000002u);
    // Three pairs and three fills: edge B copies the colour words of edge A instead of going
    // through the column again.
    EXPECT_EQ(g_stripTestFills, 3);
}

TEST_F(StripDrawTest, EffectMatrixMovesVerticesAndItsWeightFades) {
    // A translation by (10, 0, 0) carrying the weight 0.5 in [1][3].
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0.5f / kEffectWeightScale, 0, 0, 1, 0, 10, 0, 0, 1};
    StripTrailRig rig(5, 8, 0);
    rig.self(0xC8102030u, 1.0f, {0, 0, 0, 1});
    rig.points(0, {{{1, 2, 3, 0.5f}, 0.1f, 0x33405060u}}, 8);
    ASSERT_TRUE(drawTrailLineStrip(rig.record(), &batcher, matrix));
    const std::vector<S_EFFECT_VERTEX> v = written();
    ASSERT_EQ(v.size(), 2u);
    // The callback writes untransformed positions and only hands the matrix to the batcher, which
    // moves each vertex as it is written. The shift by 10 must therefore appear exactly once.
    expectPosition(v[0], 10, 0, 0);
    expectPosition(v[1], 11, 2, 3);
    EXPECT_EQ(v[0].c0, 0x64102030u);  // 200 x 0.5
    EXPECT_EQ(v[1].c0, 0x19405060u);  // 51 x 0.5 = 25.5, truncated
    // The record has no alpha test flag, so the weight goes into the vertex alphas and the
    // reference is reset to 0.
    EXPECT_EQ(batcher.alphaInvert, 0u);
}

// In this mode the weight moves only the reference: the vertices are multiplied by 255 / 51 = 5 in
// both cases, and half the weight changes 204 into 230 while the colours stay the same.
TEST_F(StripDrawTest, AlphaTestModeSetsTheReferenceAndScalesAlphas) {
    struct Case {
        const char* name;
        float weight;
        std::uint8_t reference;
        std::uint32_t first, point;
    };
    const Case cases[] = {
        // 255 - 51 = 204; the alphas are scaled by 255 / 51 = 5 instead.
        {"full", 1.0f, 204, 0xFF102030u, 0xC8405060u},
        {"half faded", 0.5f, 230, 0xFF102030u, 0xC8405060u},  // 255 - trunc(25.5)
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, k.weight / kEffectWeightScale,
                            0, 0, 1, 0, 0, 0, 0, 1};
        StripTrailRig rig(5, 8, 0);
        // The flag has to be in the header before the draw, because it is read from the particle's
        // own record and not from the group.
        rig.header(DRAW_FLAG_OPAQUE_ALPHA, 0);
        rig.self(0x33102030u, 1.0f, {0, 0, 0, 1});                 // alpha 51
        rig.points(0, {{{1, 0, 0, 0.5f}, 0.1f, 0x28405060u}}, 8);  // alpha 40
        ASSERT_TRUE(
            drawTrailLineStrip(rig.record(), &batcher, k.weight == 1.0f ? nullptr : matrix));
        EXPECT_EQ(batcher.alphaInvert, k.reference);
        const std::vector<S_EFFECT_VERTEX> v = written();
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0].c0, k.first);  // 51 x 5 = 255
        EXPECT_EQ(v[1].c0, k.point);  // 40 x 5 = 200
        // The reference is also carried by the command, since the batcher's own value is
        // overwritten by the next record that is drawn.
        EXPECT_EQ(commands[0].alphaInvert(), k.reference);
    }
}

// The sprite is built before the ribbon reserves anything, so it is command 0 with 4 vertices, and
// the ribbon is command 1 with 2 x 2 + 2 = 6.
TEST_F(StripDrawTest, HeadSpritesComeFirstAndAFailedOneEndsTheCallback) {
    // Kind 4: a camera-facing sprite twice the width wide and high at the particle; kind 6: a
    // quad across the edge, centred half the width along the edge axis.
    for (std::uint32_t kind : {4u, 6u}) {
        SCOPED_TRACE(kind);
        SetUp();
        StripTrailRig rig(kind, 8, TRAIL_HEAD_SPRITE);
        rig.self(0x80102030u, 0.5f, {1, 2, 3, 1});
        rig.points(0, {{{1, 0, 0, 0.5f}, 0.1f, 0xFF000000u}, {{2, 0, 0, 0.5f}, 0.2f, 0xFF000000u}},
                   8);
        const bool drawn = kind == 4 ? drawCameraFacingRibbon(rig.record(), &batcher, nullptr)
                                     : drawEdgeRibbon(rig.record(), &batcher, nullptr);
        ASSERT_TRUE(drawn);
        ASSERT_EQ(target.commandCount, 2u);
        ASSERT_EQ(batcher.used, 4u + 6u);
        EXPECT_EQ(commands[0].vertexCount(), 4u);
        EXPECT_EQ(commands[1].vertexCount(), 6u);
        const std::vector<S_EFFECT_VERTEX> v = written();
        EXPECT_EQ(v[0].c0, 0x80102030u);
        // The sprite's corners in order (-r + u, -r - u, +r + u, +r - u).
        if (kind == 4) {
            // Kind 4 is 2 x 0.5 = 1 wide and high around (1, 2, 3), so its corners lie 0.5 from
            // the centre: x from 0.5 to 1.5, y from 2.5 down to 1.5.
            expectPosition(v[0], 0.5f, 2.5f, 3);
            expectPosition(v[3], 1.5f, 1.5f, 3);
        } else {
            // The position row (1, 2, 3) moved by 0.25 along the edge axis (0, 1, 0); a square
            // of 0.5: from A to B across.
            expectPosition(v[0], 0.75f, 2.5f, 3);
            // The quad's centre is at y = 2 + 0.5 x 0.5 = 2.25 and its half size is 0.25, giving y
            // from 2.5 down to 2.0 and x from 0.75 to 1.25. Its lower edge is thus level with the
            // particle.
            expectPosition(v[3], 1.25f, 2.0f, 3);
        }
    }
    struct Case {
        const char* name;
        std::uint16_t renderType;
        std::size_t slots;
        std::uint32_t dropped;
    };
    // With no attribute row the sprite fails before it asks for room, so nothing is dropped. With
    // 3 slots its 4 vertices are refused; had the ribbon gone on, its 6 would have made the count
    // 10.
    const Case failing[] = {{"no attribute row", 60, 256, 0}, {"no room", 0, 3, 4}};
    for (const Case& k : failing) {
        for (std::uint32_t kind : {4u, 6u}) {
            SCOPED_TRACE(::testing::Message() << k.name << " kind " << kind);
            SetUp();
            useTarget(k.slots);
            StripTrailRig rig(kind, 8, TRAIL_HEAD_SPRITE);
            rig.header(0, k.renderType);
            rig.self(0x80102030u, 0.5f, {1, 2, 3, 1});
            rig.points(0, {{{1, 0, 0, 0.5f}, 0.1f, 0xFF000000u}, {{2, 0, 0, 0.5f}, 0.2f, 0}}, 8);
            // False is kept for a head sprite that could not be drawn. A ribbon refused for lack
            // of room answers true, as the next test shows.
            EXPECT_FALSE(kind == 4 ? drawCameraFacingRibbon(rig.record(), &batcher, nullptr)
                                   : drawEdgeRibbon(rig.record(), &batcher, nullptr));
            EXPECT_EQ(target.commandCount, 0u);
            EXPECT_EQ(batcher.used, 0u);
            EXPECT_EQ(batcher.dropped, k.dropped);  // no ribbon was asked for
        }
    }
}

TEST_F(StripDrawTest, RefusedReservationsAndMissingVertexMemoryDrawNothing) {
    // Three points: ribbons ask for 8 vertices, the line strip for 4.
    const std::vector<StripPoint> pts = {{{1, 0, 0, 0.5f}, 0.1f, 0xFF000000u},
                                         {{2, 0, 0, 0.5f}, 0.2f, 0xFF000000u},
                                         {{3, 0, 0, 0.5f}, 0.3f, 0xFF000000u}};
    for (bool noMemory : {false, true}) {
        for (std::uint32_t kind : {4u, 5u, 6u}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << (noMemory ? " no memory" : ""));
            SetUp();
            // Three slots are fewer than either request, so both the ribbons' 8 and the line
            // strip's 4 are refused as a whole; no part of a strip is written.
            useTarget(noMemory ? 256 : 3);
            // Both write pointers have to go. The target keeps its 256 slots, so the reservation
            // is counted in full although there is nowhere to write, and the callback must stop
            // without touching a vertex.
            if (noMemory) batcher.writeCursor = batcher.writeBytes = nullptr;
            StripTrailRig rig(kind, 8, 0);
            rig.self(0xFF000000u, 0.5f, {0, 0, 0, 1});
            rig.points(0, pts, 8);
            const bool answer = kind == 4 ? drawCameraFacingRibbon(rig.record(), &batcher, nullptr)
                                : kind == 5 ? drawTrailLineStrip(rig.record(), &batcher, nullptr)
                                            : drawEdgeRibbon(rig.record(), &batcher, nullptr);
            EXPECT_TRUE(answer);
            const std::uint32_t asked = kind == 5 ? 4 : 8;
            // Without memory the vertices count as used; without room, as refused.
            EXPECT_EQ(batcher.used, noMemory ? asked : 0u);
            EXPECT_EQ(batcher.dropped, noMemory ? 0u : asked);
            EXPECT_EQ(target.commandCount, 0u);
            EXPECT_EQ(g_stripTestFills, 0);
            EXPECT_EQ(vertices[0].c0, 0xABABABABu);
            // The line strip turns the switch off before it reserves and back on after the
            // attempt, whether or not that succeeded. A return in between would leave it off for
            // the records that follow.
            EXPECT_TRUE(batcher.wordSwitch);
        }
    }
}

TEST_F(StripDrawTest, TheLineStripTurnsItsWordSwitchBackOn) {
    StripTrailRig rig(5, 8, 0);
    rig.self(0xFF000000u, 0.5f, {0, 0, 0, 1});
    rig.points(0, {{{1, 0, 0, 0.5f}, 0.1f, 0xFF000000u}}, 8);
    ASSERT_TRUE(drawTrailLineStrip(rig.record(), &batcher, nullptr));
    ASSERT_EQ(target.commandCount, 1u);
    // The batcher holds the key 0.75 from SetUp, so a zero here shows that the command was made
    // while the switch was off, and the last check that the key itself was not lost.
    EXPECT_EQ(commands[0].words[2], 0u);  // drawn with the switch off: no sort key
    EXPECT_TRUE(batcher.wordSwitch);
    EXPECT_EQ(batcher.sortKey, stripWordOf(0.75f));
}

// Valid indices for a ring of 8 are 0 to 7, so tail 8 is the first value past the end and head 9
// lies beyond it. Either would have the callbacks read points outside the ring.
TEST_F(StripDrawTest, ARingThatDoesNotHoldDrawsNothing) {
    struct Case {
        const char* name;
        std::uint8_t head, tail;
        bool noGroup;
    };
    const Case cases[] = {{"head past the length", 9, 0, false},
                          {"tail past the length", 0, 8, false},
                          {"no group bound", 0, 1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        for (std::uint32_t kind : {4u, 5u}) {
            // The head sprite flag is set so that an index accepted by mistake would show at once:
            // a kind 4 sprite would add vertices before the ribbon looked at its points.
            StripTrailRig rig(kind, 8, TRAIL_HEAD_SPRITE);
            rig.self(0xFF000000u, 0.5f, {0, 0, 0, 1});
            // The indices are written straight into the particle because points() takes them
            // modulo the length and could not produce these values.
            rig.particle[TRAIL_HEAD] = k.head;
            rig.particle[TRAIL_TAIL] = k.tail;
            if (k.noGroup) stripPutPointer(rig.particle.data(), TRAIL_CONTEXT, nullptr);
            EXPECT_TRUE(kind == 4 ? drawCameraFacingRibbon(rig.record(), &batcher, nullptr)
                                  : drawTrailLineStrip(rig.record(), &batcher, nullptr));
        }
        // The batcher is reset once per case, so the sum covers both kinds, and covers a refused
        // reservation as well as a successful one.
        EXPECT_EQ(batcher.used + batcher.dropped, 0u);
        EXPECT_EQ(target.commandCount, 0u);
    }
}

// ---- Chain segments --------------------------------------------------------------------------

constexpr std::uint32_t kChainTestParticleBytes = 224;

// A chain group in a block of its own, a head particle (its draw header and frame state) and one
// segment's particle filled by hand as the culling and a builder would leave it.
class ChainSegmentRig {
public:
    // The defaults describe segment 1 of a chain of 5 with white colours, a half width of 1 and up
    // to 8 pieces each way, so a test sets only what it is about. The record points at head.data()
    // and into m_block, so neither buffer may be resized, nor the rig copied, after this.
    explicit ChainSegmentRig(z64test::ChainGroupPlan plan = {}) {
        plan.group.particleSize = kChainTestParticleBytes;
        z64test::ParticleBlockWriter w;
        placeTestNodeHead(w);
        m_record = z64test::placeParticleGroup(w, z64test::chainGroupPlan(plan)).record;
        m_block = w.bytes();
        head.assign(CHAIN_HEAD_AGE + 4, 0);
        segment.assign(kChainTestParticleBytes, 0);
        headHeader(0xFFFFFFFFu, 2.0f);
        std::uint8_t* r = record();
        stripPutHalf(r, DRAW_KIND, DRAW_KIND_CALLBACK);
        stripPutPointer(r, DRAW_CALLBACK_WORD, group());
        stripPutPointer(r, CHAIN_SEGMENT_HEAD, head.data());
        numbering(5, 1);
        limits(8, 8);
        colours(0xFFFFFFFFu, 0xFFFFFFFFu);
        widths(1.0f, 1.0f);
    }
    CParticleGroup* group() { return CParticleGroup::at(m_block.data() + m_record); }
    std::uint8_t* record() { return segment.data() + 32; }
    // The look of a segment comes from here and not from its own record: layer, texture, flags, a
    // colour multiplied into both end colours, and the size, half of which scales the end widths.
    void headHeader(std::uint32_t colour, float size, std::uint16_t flags = 0) {
        std::uint8_t* h = head.data() + CHAIN_HEAD_DRAW_HEADER;
        stripPutHalf(h, DRAW_FLAGS, flags);
        stripPutHalf(h, DRAW_LAYER, 2);
        stripPutHalf(h, DRAW_TEXTURE, 5);
        stripPutWord(h, DRAW_COLOUR, colour);
        stripPutFloat(h, DRAW_WIDTH, size);
    }
    void numbering(std::uint16_t count, std::uint16_t number) {
        stripPutHalf(record(), CHAIN_SEGMENT_COUNT, count);
        stripPutHalf(record(), CHAIN_SEGMENT_NUMBER, number);
    }
    // Upper bounds for the number of pieces, which is trunc(angle / pi x limit) + 1. A limit of 0
    // or 1 gives a single piece at any angle.
    void limits(std::uint8_t across, std::uint8_t along) {
        record()[CHAIN_SEGMENT_LIMIT_ACROSS] = across;
        record()[CHAIN_SEGMENT_LIMIT_ALONG] = along;
    }
    void colours(std::uint32_t start, std::uint32_t end) {
        stripPutWord(record(), CHAIN_SEGMENT_START_COLOUR, start);
        stripPutWord(record(), CHAIN_SEGMENT_END_COLOUR, end);
    }
    // Factors on half the head's size, not widths of their own: 1.0 with a head size of 2 puts the
    // corners 1 unit to either side of the segment's end.
    void widths(float start, float end) {
        stripPutFloat(record(), CHAIN_SEGMENT_START_WIDTH, start);
        stripPutFloat(record(), CHAIN_SEGMENT_END_WIDTH, end);
    }
    void ends(const Vec& startPosition, const Vec& startSide, const Vec& endPosition,
              const Vec& endSide) {
        stripPutVec(record(), CHAIN_SEGMENT_START_POSITION, startPosition);
        stripPutVec(record(), CHAIN_SEGMENT_START_SIDE, startSide);
        stripPutVec(record(), CHAIN_SEGMENT_END_POSITION, endPosition);
        stripPutVec(record(), CHAIN_SEGMENT_END_SIDE, endSide);
    }

    std::vector<std::uint8_t> head;
    std::vector<std::uint8_t> segment;

private:
    std::size_t m_record = 0;
    std::vector<std::uint8_t> m_block;
};

// The corners C00, C01, C10, C11 of a segment (position - side x half width, + side x half
// width, at either end) and the point (a along, b across) blended from them.
struct ChainTestCorners {
    std::array<Vec, 4> c;
    // Blends across at either end first and then along, which equals the callback's four corner
    // weights. Only x, y and z are blended; the fourth stays 0.
    Vec at(float a, float b) const {
        Vec p{};
        for (int i = 0; i < 3; ++i)
            p[i] =
                (1 - a) * ((1 - b) * c[0][i] + b * c[1][i]) + a * ((1 - b) * c[2][i] + b * c[3][i]);
        return p;
    }
};
// The order C00, C01, C10, C11 is start minus, start plus, end minus, end plus. It is the order in
// which the plain quad is written, so the corners there form a triangle strip without reordering.
ChainTestCorners chainTestCorners(const Vec& sp, const Vec& ss, float h0, const Vec& ep,
                                  const Vec& es, float h1) {
    ChainTestCorners k;
    for (int i = 0; i < 3; ++i) {
        k.c[0][i] = sp[i] - ss[i] * h0;
        k.c[1][i] = sp[i] + ss[i] * h0;
        k.c[2][i] = ep[i] - es[i] * h1;
        k.c[3][i] = ep[i] + es[i] * h1;
    }
    return k;
}

TEST_F(StripDrawTest, ChainStraightSegmentIsOneQuad) {
    struct Case {
        const char* name;
        std::uint32_t headColour;
        std::uint16_t headFlags;
        std::uint32_t start, end;  // after the head's colour and the alpha test
        std::uint8_t reference;
    };
    const Case cases[] = {
        // Each channel times the head's over 255: (0x80 x 0xFF) / 255 = 0x80, 0xFF x 0x80 / 255.
        {"plain", 0x80FFFFFFu, 0, 0x80804020u, 0x32102030u, 0},
        // Alpha test with the head's alpha 51: reference 204, the corner alphas times 5
        // (255 x 51 / 255 = 51 -> 255; 100 x 51 / 255 = 20 -> 100).
        {"alpha test", 0x33FFFFFFu, DRAW_FLAG_OPAQUE_ALPHA, 0xFF804020u, 0x64102030u, 204},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        ChainSegmentRig rig;
        rig.headHeader(k.headColour, 2.0f, k.headFlags);  // half width 1
        rig.colours(0xFF804020u, 0x64102030u);
        // Straight and parallel: both limits 8, still one quad.
        rig.ends({0, 0, 0, 0.75f}, {1, 0, 0, 0}, {0, 0, -4, 0.5f}, {1, 0, 0, 0});
        ASSERT_TRUE(drawChainSegment(rig.record(), &batcher, nullptr));
        ASSERT_EQ(target.commandCount, 1u);
        EXPECT_EQ(commands[0].primitive(), EFFECT_PRIMITIVE_TRIANGLE_STRIP);
        EXPECT_EQ(commands[0].vertexCount(), 4u);
        // The segment's own record leaves its layer and texture at 0, so 2 and 5 can only have
        // been taken from the head.
        EXPECT_EQ(commands[0].layer(), 2u);  // the head's draw header
        EXPECT_EQ(commands[0].texture(), 5u);
        EXPECT_EQ(commands[0].alphaInvert(), k.reference);
        const std::vector<S_EFFECT_VERTEX> v = written();
        ASSERT_EQ(v.size(), 4u);
        expectPosition(v[0], -1, 0, 0);
        expectPosition(v[1], 1, 0, 0);
        expectPosition(v[2], -1, 0, -4);
        expectPosition(v[3], 1, 0, -4);
        // The extra value is the fourth component of the end's position.
        EXPECT_EQ(v[0].extra, 0.75f);
        EXPECT_EQ(v[1].extra, 0.75f);
        EXPECT_EQ(v[2].extra, 0.5f);
        EXPECT_EQ(v[3].extra, 0.5f);
        EXPECT_EQ(v[0].c0, k.start);
        EXPECT_EQ(v[1].c0, k.start);
        EXPECT_EQ(v[2].c0, k.end);
        EXPECT_EQ(v[3].c0, k.end);
        // Segment 1 of 5 covers a quarter to a half of the chain along u; v across.
        const float uv[4][2] = {{0.25f, 0}, {0.25f, 1}, {0.5f, 0}, {0.5f, 1}};
        for (int i = 0; i < 4; ++i) {
            // The parameters are number / (count - 1) and (number + 1) / (count - 1), so 1/4 and
            // 2/4 here. Neighbouring segments thus meet at the same texture coordinate.
            EXPECT_FLOAT_EQ(v[i].u, uv[i][0]) << i;
            EXPECT_FLOAT_EQ(v[i].v, uv[i][1]) << i;
        }
        EXPECT_EQ(g_stripTestFills, 4);
    }
}

// For the first case 0.87 / pi x 4 = 1.1 gives k1 = 2, and 0.75 x 3 = 2.25 gives k2 = 3. The
// smaller count becomes the rows and the larger one the pairs in a row, which keeps the number of
// joins between rows low.
TEST_F(StripDrawTest, ChainSubdividedSegmentIsOneStripOfJoinedRows) {
    struct Case {
        const char* name;
        Vec endPosition, endSide;
        std::uint8_t limitAcross, limitAlong;
        std::uint32_t k1, k2;
    };
    const float c135 = -0.70710677f, s135 = 0.70710677f;
    const float c100 = -0.17364818f, s100 = 0.98480775f;
    const Case cases[] = {
        // Edges 0.87 rad apart (limit 4: k1 = 2), sides 3/4 pi (limit 3: k2 = 3): two rows
        // across of four pairs each.
        {"rows across", {0, 0, -4, 1}, {c135, s135, 0, 0}, 4, 3, 2, 3},
        // Edges 1.99 rad apart (limit 4: k1 = 3), sides 100 degrees (limit 2: k2 = 2): two rows
        // along the chain of four pairs each.
        {"rows along", {0, 0, -1, 1}, {c100, s100, 0, 0}, 4, 2, 3, 2},
    };
    const std::uint32_t startColour = 0xFF0000FFu, endColour = 0x00FF00FFu;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        ChainSegmentRig rig;
        rig.limits(k.limitAcross, k.limitAlong);
        rig.colours(startColour, endColour);
        // The start's fourth component is 0.25 and the end's is 1. A subdivided segment gives all
        // its vertices the start's value, unlike the quad, where either end keeps its own.
        const Vec sp{0, 0, 0, 0.25f}, ss{1, 0, 0, 0};
        rig.ends(sp, ss, k.endPosition, k.endSide);
        ASSERT_TRUE(drawChainSegment(rig.record(), &batcher, nullptr));
        // (max + 2) x min x 2 - 2 = 18 in both.
        ASSERT_EQ(batcher.used, 18u);
        ASSERT_EQ(target.commandCount, 1u);
        EXPECT_EQ(commands[0].vertexCount(), 18u);
        const std::vector<S_EFFECT_VERTEX> v = written();
        const ChainTestCorners corners =
            chainTestCorners(sp, ss, 1.0f, k.endPosition, k.endSide, 1.0f);
        // The expected run: (along, across, colour weight) per vertex, rows joined by repeating
        // the last vertex of a row and the first of the next.
        struct At {
            float a, b, t;
        };
        std::vector<At> run;
        // Equal counts would go the other way, with rows along the chain, just as the callback
        // decides with its strict k1 < k2.
        const bool across = k.k1 < k.k2;
        const std::uint32_t rows = across ? k.k1 : k.k2, pairs = (across ? k.k2 : k.k1) + 1;
        for (std::uint32_t r = 0; r < rows; ++r) {
            std::vector<At> row;
            for (std::uint32_t c = 0; c < pairs; ++c) {
                if (across) {
                    const float a = static_cast<float>(c) / static_cast<float>(k.k2);
                    row.push_back({a, static_cast<float>(r) / static_cast<float>(k.k1), a});
                    row.push_back({a, static_cast<float>(r + 1) / static_cast<float>(k.k1), a});
                } else {
                    const float b = static_cast<float>(c) / static_cast<float>(k.k1);
                    const float a0 = static_cast<float>(r) / static_cast<float>(k.k2);
                    const float a1 = static_cast<float>(r + 1) / static_cast<float>(k.k2);
                    // The two vertices of a pair lie at different places along the chain here, so
                    // they differ in colour, while the pairs within a row repeat the same two
                    // colours.
                    row.push_back({a0, b, a0});
                    row.push_back({a1, b, a1});
                }
            }
            // The two repeated vertices make triangles without area between the rows. A row has 8
            // vertices and the join adds 2, so the next row again starts at an even place in the
            // strip and its triangles keep their facing.
            if (r > 0) run.push_back(row.front());
            run.insert(run.end(), row.begin(), row.end());
            if (r + 1 < rows) run.push_back(row.back());
        }
        ASSERT_EQ(run.size(), 18u);
        for (std::size_t i = 0; i < run.size(); ++i) {
            SCOPED_TRACE(i);
            const Vec p = corners.at(run[i].a, run[i].b);
            expectPosition(v[i], p[0], p[1], p[2]);
            EXPECT_EQ(v[i].extra, 0.25f);
            // Expected values come from the program's own colour blend, so what is checked is the
            // weight given to each vertex, not the blend itself. The white head leaves both end
            // colours as they are.
            EXPECT_EQ(v[i].c0, lerpColour(startColour, endColour, run[i].t));
            // The texture blends like the position: u from 0.25 to 0.5 along, v 0 to 1 across.
            EXPECT_NEAR(v[i].u, 0.25f + 0.25f * run[i].a, 1e-6f);
            EXPECT_NEAR(v[i].v, run[i].b, 1e-6f);
        }
    }
}

// With zero width all four corners fall together and the edges have no length, which counts as an
// angle of 0. The two bent cases have sides a quarter turn apart, which a limit of 8 would cut
// into trunc(0.5 x 8) + 1 = 5 pieces.
TEST_F(StripDrawTest, ChainDegenerateSegmentsNeitherSubdivideNorGiveNaN) {
    struct Case {
        const char* name;
        Vec sp, ss, ep, es;
        float width;
        std::uint8_t limits;
    };
    const Case cases[] = {
        {"a point", {1, 2, 3, 1}, {1, 0, 0, 0}, {1, 2, 3, 1}, {1, 0, 0, 0}, 0.0f, 8},
        {"no side axes", {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, -3, 1}, {0, 0, 0, 0}, 1.0f, 8},
        // Parallel edges v and 3 v (v = (9.93, -7.44, 5.41): the end side v, the end at 2 v) whose
        // cosine rounds to 1 + 2^-22.
        {"parallel, rounding past 1",
         {0, 0, 0, 1},
         {0, 0, 0, 0},
         {2 * 9.93f, 2 * -7.44f, 2 * 5.41f, 1},
         {9.93f, -7.44f, 5.41f, 0},
         1.0f,
         255},
        {"bent, limits 1", {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, -1, 1}, {0, 1, 0, 0}, 1.0f, 1},
        {"bent, limits 0", {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, -1, 1}, {0, 1, 0, 0}, 1.0f, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        ChainSegmentRig rig;
        rig.limits(k.limits, k.limits);
        rig.widths(k.width, k.width);
        rig.ends(k.sp, k.ss, k.ep, k.es);
        ASSERT_TRUE(drawChainSegment(rig.record(), &batcher, nullptr));
        ASSERT_EQ(batcher.used, 4u);
        for (const S_EFFECT_VERTEX& x : written()) {
            EXPECT_TRUE(std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.z));
            EXPECT_TRUE(std::isfinite(x.u) && std::isfinite(x.v));
        }
    }
}

// Along u the start is 0.25 and the span 0.5, giving 0.25 + 0.5 x 0.25 = 0.375 and 0.5. Repeated,
// the span becomes 0.5 x 5 / 2 = 1.25, giving 0.5625 and 0.875. Reversed, it starts at 0.75 with a
// span of -0.5.
TEST_F(StripDrawTest, ChainTextureRunsAlongTheChain) {
    // The chain's frame animation at 580, frame trunc(1.7) = 1 of the head: (0.25, 0.5) to
    // (0.75, 1.0). Segment 1 of 5: parameters 0.25 to 0.5.
    struct Case {
        const char* name;
        std::uint16_t flags, repeat;
        float uv[4][2];  // C00, C01, C10, C11
    };
    const Case cases[] = {
        {"along u", 0, 0, {{0.375f, 0.5f}, {0.375f, 1.0f}, {0.5f, 0.5f}, {0.5f, 1.0f}}},
        {"along v",
         CHAIN_TEXTURE_ALONG_V,
         0,
         {{0.25f, 0.625f}, {0.75f, 0.625f}, {0.25f, 0.75f}, {0.75f, 0.75f}}},
        {"reversed",
         CHAIN_TEXTURE_REVERSED,
         0,
         {{0.625f, 0.5f}, {0.625f, 1.0f}, {0.5f, 0.5f}, {0.5f, 1.0f}}},
        // The span times the count (5) over the repeat length (2).
        {"repeated",
         CHAIN_TEXTURE_REPEAT,
         2,
         {{0.5625f, 0.5f}, {0.5625f, 1.0f}, {0.875f, 0.5f}, {0.875f, 1.0f}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        z64test::ChainGroupPlan plan;
        plan.flags = k.flags;
        plan.repeat = k.repeat;
        plan.frameAnimation = z64test::frameAnimationRecord(
            0, 0.0f, {{0, 0, 0.1f, 0.1f}, {0.25f, 0.5f, 0.75f, 1.0f}});
        ChainSegmentRig rig(plan);
        // The head's frame value is a float and is cut toward zero, so 1.7 selects frame 1.
        // Rounding would ask for frame 2, which the animation does not have.
        stripPutFloat(rig.head.data(), CHAIN_HEAD_FRAME, 1.7f);
        rig.ends({0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, -4, 1}, {1, 0, 0, 0});
        ASSERT_TRUE(drawChainSegment(rig.record(), &batcher, nullptr));
        const std::vector<S_EFFECT_VERTEX> v = written();
        ASSERT_EQ(v.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v[i].u, k.uv[i][0]) << i;
            EXPECT_FLOAT_EQ(v[i].v, k.uv[i][1]) << i;
        }
    }
}

TEST_F(StripDrawTest, ChainSegmentWithoutHeadGroupOrRowDrawsNothing) {
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        SetUp();
        ChainSegmentRig rig;
        rig.ends({0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, -4, 1}, {1, 0, 0, 0});
        if (c == 0) stripPutPointer(rig.record(), CHAIN_SEGMENT_HEAD, nullptr);
        if (c == 1) stripPutPointer(rig.record(), DRAW_CALLBACK_WORD, nullptr);
        // Render type 58 has no attribute row, so the batcher refuses the header and the callback
        // leaves before it reserves; only the case without room counts its 4 vertices as dropped.
        if (c == 2) stripPutHalf(rig.head.data() + CHAIN_HEAD_DRAW_HEADER, DRAW_MATERIAL, 58);
        if (c == 3) useTarget(3);  // no room: refused and counted
        EXPECT_TRUE(drawChainSegment(rig.record(), &batcher, nullptr));
        EXPECT_EQ(target.commandCount, 0u);
        EXPECT_EQ(batcher.used, 0u);
        EXPECT_EQ(batcher.dropped, c == 3 ? 4u : 0u);
    }
}

// ---- Chain groups --------------------------------------------------------------------------

constexpr std::uint8_t kChainTestShown = PARTICLE_ALIVE | PARTICLE_VISIBLE | PARTICLE_EMITTING;
// Alive but not visible: the particle still takes part in its chain as the end of the segment
// before it, while the segment that starts at it is not built.
constexpr std::uint8_t kChainTestHidden = PARTICLE_ALIVE | PARTICLE_EMITTING;

// A chain group hanging under a parent group in a block of their own, both with standalone pool
// blocks of hand-made particles; the first chain particle names a live parent particle, the
// head (base width at its byte 52).
constexpr std::uint32_t kChainTestHeadBytes = 160;

class ChainPoolRig {
public:
    // Both groups go into one block, whose first word receives the total size once everything has
    // been placed. The link from the chain to its parent is set afterwards, because it is an
    // address in the final buffer and not an offset.
    explicit ChainPoolRig(z64test::ChainGroupPlan plan = {}) {
        plan.group.particleSize = kChainTestParticleBytes;
        plan.group.poolA = 0;
        plan.group.poolB = 0;
        z64test::ParticleBlockWriter w;
        placeTestNodeHead(w);
        m_record = z64test::placeParticleGroup(w, z64test::chainGroupPlan(plan)).record;
        z64test::ParticleGroupPlan parentPlan;
        parentPlan.particleSize = kChainTestHeadBytes;
        parentPlan.poolA = 0;
        parentPlan.poolB = 0;
        m_parent = z64test::placeParticleGroup(w, parentPlan).record;
        w.putWord(0, static_cast<std::uint32_t>(w.size()));
        m_block = w.bytes();
        group()->setPointer(CParticleGroup::CHILD_PARENT_GROUP, parent());
        head = addParentParticles(1).front();
        stripPutFloat(head + CHAIN_HEAD_DRAW_HEADER, DRAW_WIDTH, 0.2f);
    }
    // The groups are bytes in m_block with no destructor to free their particles, so both block
    // lists go back to the allocator here. The count that follows must be 0, which also covers
    // blocks a test added on the way.
    ~ChainPoolRig() {
        for (CParticleGroup* g : {group(), parent()}) {
            freeBlockChain(g->firstBlock());
            g->setFirstBlock(nullptr);
        }
        EXPECT_EQ(m_allocator.live(), 0);
    }
    // A copy would free the same particle blocks a second time, and its groups would point into
    // the other rig's buffer.
    ChainPoolRig(const ChainPoolRig&) = delete;
    ChainPoolRig& operator=(const ChainPoolRig&) = delete;

    CParticleGroup* group() { return CParticleGroup::at(m_block.data() + m_record); }
    CParticleGroup* parent() { return CParticleGroup::at(m_block.data() + m_parent); }
    // One block of 'count' particles in list order, the first of them heading the chain.
    std::vector<std::uint8_t*> particles(std::uint32_t count, std::uint32_t mode) {
        const std::vector<std::uint8_t*> out = addBlock(group(), count);
        for (std::uint8_t* p : out) p[kParticleFlagByte] = kChainTestShown;
        if (out.empty()) return out;
        // Mode and head are written to the first particle only, since it speaks for the whole
        // chain. Whatever the others hold in these places must not matter.
        stripPutWord(out.front(), CULL_CHAIN_MODE, mode);
        stripPutPointer(out.front(), CULL_CHAIN_BASE, head);
        return out;
    }
    // A block of 'count' live parent particles behind the parent's others.
    std::vector<std::uint8_t*> addParentParticles(std::uint32_t count) {
        return addBlock(parent(), count);
    }
    z64test::FailingAllocator& allocator() { return m_allocator; }

    std::uint8_t* head = nullptr;

private:
    // Appends the new block behind the ones the group already has, linked both ways, so that
    // particles handed out earlier keep their addresses and the new ones come last.
    std::vector<std::uint8_t*> addBlock(CParticleGroup* g, std::uint32_t count) {
        S_PARTICLE_BLOCK* block =
            createStandaloneBlock(&m_allocator, g->renderDescription(), count);
        EXPECT_NE(block, nullptr);
        if (block == nullptr) return {};
        if (S_PARTICLE_BLOCK* last = g->firstBlock()) {
            while (last->next != nullptr) last = last->next;
            last->next = block;
            block->prev = last;
        } else {
            g->setFirstBlock(block);
        }
        std::vector<std::uint8_t*> out;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Each record goes in front of those taken before it, because the one taken last
            // stands first in the block's list. The result runs in the order in which the chain is
            // walked.
            out.insert(out.begin(), takeRecord(block, nullptr));
            EXPECT_NE(out.front(), nullptr);
        }
        return out;
    }

    z64test::FailingAllocator m_allocator;
    std::size_t m_record = 0;
    std::size_t m_parent = 0;
    std::vector<std::uint8_t> m_block;
};

// Clip X = x + w, Y = y, Z = z / 16 + w / 2, W = -z / 8 (points at z = -8 are in view); the
// eye at (0, 0, 10); a view-projection whose inverse has rows (0, -0.5, 0, 0) and
// (0, 0, 0.25, 0) first and third.
CEffectCamera chainTestCamera() {
    CEffectCamera camera;
    // Points are row vectors, so the last row is the translation. At z = -8 this gives W = 1 and Z
    // = 0, which puts the test particles midway in depth and leaves x and y to decide the view.
    const float cull[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.0625f, -0.125f, 1, 0, 0.5f, 0};
    std::memcpy(camera.effectViewProjection, cull, sizeof cull);
    camera.effectProjection[0] = 2.0f;
    camera.effectProjection[5] = 4.0f;
    camera.effectProjection[10] = -0.75f;
    camera.effectProjection[11] = -0.25f;
    camera.nearDistance = 1.0f;
    camera.farDistance = 2.0f;
    const float eye[4] = {0, 0, 10, 1};
    std::memcpy(camera.eye, eye, sizeof eye);
    // Kept apart from the culling matrix because the fixed side modes use only the inverse of this
    // one. Its axes are swapped and scaled so that a row taken without normalising, or a wrong
    // row, gives a different side.
    const float vp[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    std::memcpy(camera.viewProjection, vp, sizeof vp);
    return camera;
}

// (to - from) x (eye - from), normalised; w 0.
Vec chainTestFacing(const Vec& from, const Vec& to) {
    // The factors stand in the opposite order to the ribbon's, so a chain running along +x gets
    // (0, -1, 0) and not up. The two points must differ, since the result is divided by its
    // length.
    const float a[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float e[3] = {0 - from[0], 0 - from[1], 10 - from[2]};
    Vec n{a[1] * e[2] - a[2] * e[1], a[2] * e[0] - a[0] * e[2], a[0] * e[1] - a[1] * e[0], 0};
    const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i) n[i] /= l;
    return n;
}

void expectVec(const Vec& got, const Vec& want) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "component " << i;
}

// Five particles make four segments. Segment i lives in the record of particle i and ends at
// particle i + 1, so the last particle never receives sides of its own.
TEST(ChainBuilders, EachModeGivesTheSegmentsTheirSideAxes) {
    // Five particles in view along a zigzag; their own axes of different lengths.
    const Vec positions[5] = {{-1.5f, 0, -8, 1},
                              {-1, 0.3f, -8, 1},
                              {-0.5f, 0, -8, 1},
                              {0, 0.2f, -8, 1},
                              {0.4f, 0, -8, 1}};
    const Vec axes[5] = {{0, 3, 0, 1}, {4, 0, 0, 2}, {0, 0, 2, 3}, {0, 0, 0, 4}, {0, 5, 0, 5}};
    // Only x, y and z are normalised and the fourth component is passed on. The axis of length 0
    // must come through as 0 and not as NaN.
    const Vec unitAxes[5] = {{0, 1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 4}, {0, 1, 0, 5}};
    const Vec sentinel{7, 7, 7, 7};
    struct Case {
        const char* name;
        std::uint32_t mode;
        std::uint32_t hidden;  // a particle whose segment is not built (5: none)
    };
    const Case cases[] = {{"along the chain", 0, 5}, {"along, a segment hidden", 0, 1},
                          {"own axes", 1, 5},        {"fixed right", 2, 5},
                          {"fixed back", 3, 5},      {"fixed, a segment hidden", 2, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ChainPoolRig rig;
        const std::vector<std::uint8_t*> p = rig.particles(5, k.mode);
        for (std::size_t i = 0; i < 5; ++i) {
            stripPutVec(p[i], CULL_CHAIN_POSITION, positions[i]);
            stripPutVec(p[i], CULL_CHAIN_AXIS, axes[i]);
            stripPutFloat(p[i], CULL_CHAIN_WIDTH, 1.0f);
            // The sentinel tells a side that was written from one that was left alone, which is
            // how the hidden particle's record is shown to be untouched.
            stripPutVec(p[i], 32 + CHAIN_SEGMENT_START_SIDE, sentinel);
            stripPutVec(p[i], 32 + CHAIN_SEGMENT_END_SIDE, sentinel);
        }
        if (k.hidden < 5) p[k.hidden][kParticleFlagByte] = kChainTestHidden;
        z64test::RecordingEffectEngine engine;
        CEffectCamera camera = chainTestCamera();
        particleGroupOps(9)->drawParticles(rig.group(), &engine, &camera);
        // Hiding one particle costs one segment, not two: the segment before still ends at it.
        ASSERT_EQ(engine.draws.size(), k.hidden < 5 ? 3u : 4u);

        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const Vec start = stripGetVec(p[i], 32 + CHAIN_SEGMENT_START_SIDE);
            const Vec end = stripGetVec(p[i], 32 + CHAIN_SEGMENT_END_SIDE);
            if (i == k.hidden) {
                expectVec(start, sentinel);
                expectVec(end, sentinel);
                continue;
            }
            switch (k.mode) {
                case 0: {
                    // The start side carries on from the segment before, or, after a segment
                    // the window passed without building, is the segment's own.
                    expectVec(start, chainTestFacing(positions[i], positions[i + 1]));
                    // The end side is that of the next segment, so that two neighbours share the
                    // side where they meet. Segment 3 has no successor (3 + 2 = 5 is past the
                    // end), so its own direction serves for both ends.
                    const std::size_t q = i + 2 < 5 ? i + 2 : i + 1;
                    expectVec(end, chainTestFacing(positions[q - 1], positions[q]));
                    break;
                }
                case 1:
                    expectVec(start, unitAxes[i]);
                    expectVec(end, unitAxes[i + 1]);
                    break;
                // The first row of the inverse view-projection, (0, -0.5, 0), normalised. The
                // default case is the third row, (0, 0, 0.25), normalised and negated. Neither
                // depends on the particles, so start and end agree.
                case 2:
                    expectVec(start, {0, -1, 0, 0});
                    expectVec(end, {0, -1, 0, 0});
                    break;
                default:
                    expectVec(start, {0, 0, -1, 0});
                    expectVec(end, {0, 0, -1, 0});
                    break;
            }
        }
    }
}

TEST(ChainBuilders, TheWindowCarriesTheEndSideAndRecomputesAfterASkip) {
    // Mode 0 driven by hand: the builder starts from the carried side once the window's
    // previous particle is the one last built, and from its own pair otherwise.
    ChainPoolRig rig;
    const std::vector<std::uint8_t*> p = rig.particles(4, 0);
    const Vec positions[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 1, 0, 1}, {3, 1, 0, 1}};
    for (std::size_t i = 0; i < 4; ++i) stripPutVec(p[i], CULL_CHAIN_POSITION, positions[i]);
    S_CHAIN_SEGMENT_STATE state{};
    state.eye[2] = 10.0f;
    state.eye[3] = 1.0f;
    state.previous = p[0];
    state.current = p[1];
    state.next = p[2];
    // No real side could be this: p0 and p1 lie along +x, which would give (0, -1, 0). Finding it
    // in the start side therefore shows that the carried value was used and not worked out anew.
    const Vec carried{0, 0, 1, 0};
    std::memcpy(state.carried, carried.data(), 16);
    state.lastBuilt = p[0];  // as if p0 had been built: the carried side is used as it is
    buildSegmentAlongChain(p[0] + 32, p[1] + 32, &state);
    expectVec(stripGetVec(p[0], 32 + CHAIN_SEGMENT_START_SIDE), carried);
    expectVec(stripGetVec(p[0], 32 + CHAIN_SEGMENT_END_SIDE),
              chainTestFacing(positions[1], positions[2]));
    EXPECT_EQ(state.lastBuilt, p[1]);
    // The builder moves the window on by one particle itself, so a caller advances it by hand only
    // for a segment it does not build.
    EXPECT_EQ(state.previous, p[1]);
    EXPECT_EQ(state.current, p[2]);
    EXPECT_EQ(state.next, p[3]);
    // The window slid once more without building: p2's pair gets its own start side, and with
    // no particle after p3 the end side is the start side.
    advanceChainWindow(&state);
    EXPECT_EQ(state.next, nullptr);
    buildSegmentAlongChain(p[2] + 32, p[3] + 32, &state);
    const Vec own = chainTestFacing(positions[2], positions[3]);
    expectVec(stripGetVec(p[2], 32 + CHAIN_SEGMENT_START_SIDE), own);
    expectVec(stripGetVec(p[2], 32 + CHAIN_SEGMENT_END_SIDE), own);
}

// ---- A head that may be gone -------------------------------------------------------------

class ChainSafetyTest : public StripDrawTest {
protected:
    // Five chain particles in view under 'rig', bound to the callback; the head white with a
    // grey look (0xFF808080), the segments white.
    std::vector<std::uint8_t*> chain(ChainPoolRig& rig) {
        std::vector<std::uint8_t*> p = rig.particles(5, 1);
        // The group is not restarted here, so the callback and its context are put into each
        // particle by hand at the places where the restart would leave them.
        const EffectDrawCallback callback = drawChainSegment;
        for (std::size_t i = 0; i < p.size(); ++i) {
            chainSafetyParticle(p[i], static_cast<float>(i));
            std::memcpy(p[i] + 32 + DRAW_CALLBACK, &callback, sizeof callback);
            stripPutPointer(p[i] + 32, DRAW_CALLBACK_WORD, rig.group());
        }
        chainSafetyHead(rig.head);
        return p;
    }
    static void chainSafetyParticle(std::uint8_t* p, float i) {
        stripPutVec(p, CULL_CHAIN_POSITION, {-1.8f + 0.4f * i, 0, -8, 1});
        stripPutVec(p, CULL_CHAIN_AXIS, {0, 1, 0, 0});
        stripPutFloat(p, CULL_CHAIN_WIDTH, 1.0f);
        stripPutWord(p, CULL_CHAIN_COLOUR, 0xFFFFFFFFu);
    }
    static void chainSafetyHead(std::uint8_t* head) {
        stripPutWord(head + CHAIN_HEAD_DRAW_HEADER, DRAW_COLOUR, 0xFF808080u);
        stripPutFloat(head + CHAIN_HEAD_DRAW_HEADER, DRAW_WIDTH, 0.2f);
    }
    // Serves both for the segment's record and for the particle's own chain word, depending on the
    // offset. The pointer is only handed back for comparison and not followed.
    static const std::uint8_t* headOf(const std::uint8_t* p, std::uint32_t at) {
        const std::uint8_t* head;
        std::memcpy(&head, p + at, sizeof head);
        return head;
    }
    // The first particle and the rig must change together, because the tests compare the heads
    // carried by the segments with rig.head.
    static void newHead(ChainPoolRig& rig, std::vector<std::uint8_t*>& p, std::uint8_t* head) {
        stripPutPointer(p.front(), CULL_CHAIN_BASE, head);
        rig.head = head;
    }
    // The culling, then every registered segment drawn through its callback: the heads the
    // segments carried.
    std::vector<const std::uint8_t*> cullAndDraw(ChainPoolRig& rig) {
        z64test::RecordingEffectEngine engine;
        CEffectCamera camera = chainTestCamera();
        particleGroupOps(9)->drawParticles(rig.group(), &engine, &camera);
        std::vector<const std::uint8_t*> heads;
        // Each registered record is drawn through the callback it holds, as the batcher would do
        // it, so a segment registered with a dead head would be read right here.
        for (const auto& d : engine.draws) {
            heads.push_back(headOf(d.record, CHAIN_SEGMENT_HEAD));
            EffectDrawCallback callback = nullptr;
            std::memcpy(&callback, d.record + DRAW_CALLBACK, sizeof callback);
            EXPECT_EQ(callback, &drawChainSegment);
            if (callback != nullptr) callback(d.record, &batcher, nullptr);
        }
        return heads;
    }
};

TEST_F(ChainSafetyTest, OnlyAHeadAliveInTheParentIsDrawnThrough) {
    struct Case {
        const char* name;
        void (*change)(ChainPoolRig&, std::vector<std::uint8_t*>&);
        bool draws;
    };
    const Case cases[] = {
        {"a live head", [](ChainPoolRig&, std::vector<std::uint8_t*>&) {}, true},
        {"a live head in the parent's second block",
         [](ChainPoolRig& rig, std::vector<std::uint8_t*>& p) {
             // The middle one of three particles in a second block, so a search that stopped after
             // the first block or after a block's first record would miss it.
             std::uint8_t* head = rig.addParentParticles(3)[1];
             chainSafetyHead(head);
             newHead(rig, p, head);
         },
         true},
        {"no head",
         [](ChainPoolRig& rig, std::vector<std::uint8_t*>& p) { newHead(rig, p, nullptr); }, false},
        {"no parent (a top-level chain)",
         [](ChainPoolRig& rig, std::vector<std::uint8_t*>&) {
             rig.group()->setPointer(CParticleGroup::CHILD_PARENT_GROUP, nullptr);
         },
         false},
        {"a particle of another group",
         [](ChainPoolRig& rig, std::vector<std::uint8_t*>& p) { newHead(rig, p, p[2]); }, false},
        {"an address inside a parent record",
         [](ChainPoolRig& rig, std::vector<std::uint8_t*>& p) { newHead(rig, p, rig.head + 8); },
         false},
        {"a killed head",
         [](ChainPoolRig& rig, std::vector<std::uint8_t*>&) {
             // The block and its memory stay, only the particle is gone, so the address remains
             // readable and the particle's state alone must rule it out.
             killParticle(rig.parent(), rig.parent()->firstBlock(), rig.head);
         },
         false},
        {"a parent whose records are too short for a head",
         [](ChainPoolRig& rig, std::vector<std::uint8_t*>&) {
             rig.parent()->renderDescription()[0] = CHAIN_HEAD_BYTES - 4;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ChainPoolRig rig;
        std::vector<std::uint8_t*> p = chain(rig);
        // The others name heads of their own, long gone: only p0's counts.
        // Kept as bits: the value is only stored, never followed.
        std::uintptr_t gone = 0;
        {
            const std::vector<std::uint8_t> freed(CHAIN_HEAD_BYTES);
            gone = reinterpret_cast<std::uintptr_t>(freed.data());
        }
        for (std::size_t i = 1; i < p.size(); ++i) {
            std::memcpy(p[i] + CULL_CHAIN_BASE, &gone, sizeof gone);
        }
        c.change(rig, p);
        const std::vector<const std::uint8_t*> heads = cullAndDraw(rig);
        if (!c.draws) {
            EXPECT_TRUE(heads.empty());
            // A head that is refused is also cleared from the first particle, so the stale address
            // is not there for the next culling.
            EXPECT_EQ(headOf(p.front(), CULL_CHAIN_BASE), nullptr);
            EXPECT_EQ(batcher.used, 0u);
            continue;
        }
        ASSERT_EQ(heads.size(), 4u);
        for (const std::uint8_t* h : heads) EXPECT_EQ(h, rig.head);
        // Every segment drawn with the head's grey: column 4 saw white times the head's colour.
        ASSERT_GT(batcher.used, 0u);
        // The segments are white, so each channel is 255 x 128 / 255 = 128 and the alpha stays
        // 255. Any other colour would mean a look that was not the head's.
        for (const S_EFFECT_VERTEX& v : written()) EXPECT_EQ(v.c0, 0xFF808080u);
    }
}

// The first culling shows that the chain does draw with its head alive; without it the empty
// results further down would prove nothing.
TEST_F(ChainSafetyTest, AHeadWhoseBlockWasFreedIsNeverReadAndANewOneDrawsAgain) {
    ChainPoolRig rig;
    std::vector<std::uint8_t*> p = chain(rig);
    ASSERT_EQ(cullAndDraw(rig).size(), 4u);
    // The parent's particle dies and its block goes back to the allocator (as a borrowed heap
    // block does); the chain lives on, its particles naming freed memory.
    CParticleGroup* parent = rig.parent();
    const long before = rig.allocator().live();
    killParticle(parent, parent->firstBlock(), rig.head);
    freeBlockChain(parent->firstBlock());
    parent->setFirstBlock(nullptr);
    // Exactly one block was returned, so from here on the head's address points at memory that is
    // no longer the group's.
    EXPECT_EQ(rig.allocator().live(), before - 1);
    SetUp();
    EXPECT_TRUE(cullAndDraw(rig).empty());
    EXPECT_EQ(batcher.used, 0u);
    // Losing the head stops the drawing only: the chain's five particles live on, which is what
    // allows a new head to bring it back.
    EXPECT_EQ(liveParticlesOf(rig.group()).size(), 5u);
    // Until a later parent particle heads it: the chain's first particle names it.
    std::uint8_t* head = rig.addParentParticles(1).front();
    chainSafetyHead(head);
    // The refused culling has cleared this word, so it has to be written again. The other four
    // particles need no change.
    stripPutPointer(p.front(), CULL_CHAIN_BASE, head);
    const std::vector<const std::uint8_t*> heads = cullAndDraw(rig);
    ASSERT_EQ(heads.size(), 4u);
    for (const std::uint8_t* h : heads) EXPECT_EQ(h, head);
}

// The sample chain whose head dies between an update and the drawing: its links stay, and draw
// nothing.
class ChainSafetySampleTest : public SystemFixture {};

TEST_F(ChainSafetySampleTest, AChainThatOutlivesItsHeadDrawsNothing) {
    // A fixed seed makes the emitter's random values, and with them the counts below, the same on
    // each run.
    z64test::resetEffectRandom(3);
    const std::vector<std::uint8_t> bytes = z64test::sampleChainBlock();
    z64test::FailingAllocator allocator;
    {
        std::vector<std::uint8_t> record(84, 0);
        record.insert(record.end(), bytes.begin(), bytes.end());
        const std::uint8_t* cursor = record.data() + 4;
        CParticleEffect* effect = CParticleEffect::createFromMemory(&cursor, record.size() - 4,
                                                                    &allocator, nullptr, nullptr);
        ASSERT_NE(effect, nullptr);
        CParticleGroup* head = effect->group(0);
        CParticleGroup* chain = nestedChild(head, 0);
        ASSERT_NE(chain, nullptr);
        const float view[16] = {0.05f, 0, 0, 0, 0, 0.05f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1};
        CEffectCamera camera;
        std::memcpy(camera.effectViewProjection, view, sizeof view);
        // A new recording engine for each call, so the answer is the number of draws of that one
        // frame and not a running total.
        auto draws = [&] {
            z64test::RecordingEffectEngine engine;
            effect->draw(&engine, &camera);
            return engine.draws.size();
        };
        for (int step = 0; step < 60; ++step) effect->advance(1.0f / 60.0f);
        const std::size_t links = liveParticlesOf(chain).size();
        ASSERT_GE(links, 2u);
        EXPECT_EQ(draws(), links - 1);
        const std::vector<std::uint8_t*> heads = liveParticlesOf(head);
        ASSERT_EQ(heads.size(), 1u);
        // No advance follows, so the chain has had no update in which to notice the loss, and the
        // culling alone must keep its segments from being drawn.
        killParticle(head, head->firstBlock(), heads.front());
        EXPECT_EQ(draws(), 0u);
        EXPECT_EQ(liveParticlesOf(chain).size(), links);
        effect->release();
    }
    EXPECT_EQ(allocator.live(), 0);
}

// The template is laid out like a particle with its draw record at byte 32. New particles start
// from it, so binding the callback and the group there is enough for the particles born later.
TEST(ChainRow, RestartBindsTheCallbackAndTheRowAnswersItsOwnValues) {
    ChainPoolRig rig;
    CParticleGroup* g = rig.group();
    const S_PARTICLE_GROUP_OPS* ops = particleGroupOps(9);
    ASSERT_NE(ops, nullptr);
    ops->restart(g);
    std::uint8_t* templ = g->renderDescription();
    EffectDrawCallback callback = nullptr;
    std::memcpy(&callback, templ + 32 + DRAW_CALLBACK, sizeof callback);
    EXPECT_EQ(callback, &drawChainSegment);
    void* context = nullptr;
    std::memcpy(&context, templ + 32 + DRAW_CALLBACK_WORD, sizeof context);
    EXPECT_EQ(context, g);
    EXPECT_EQ(ops->getVerticesPerParticle(g), 2);
    EXPECT_EQ(ops->getColourLocation(g, templ), templ + 64);
    EXPECT_EQ(ops->drawParticles, &drawChainParticles);

    // Operation 17 binds every node of a list: the first at the list's byte 24, the next at
    // each node's byte 16.
    std::vector<std::uint8_t> list(32, 0), a(64, 0), b(64, 0);
    stripPutPointer(list.data(), 24, a.data());
    stripPutPointer(a.data(), 16, b.data());
    ops->bindStripCallbacks(g, list.data());
    for (const std::vector<std::uint8_t>* node : {&a, &b}) {
        std::memcpy(&callback, node->data() + 48, sizeof callback);
        std::memcpy(&context, node->data() + 56, sizeof context);
        EXPECT_EQ(callback, &drawChainSegment);
        EXPECT_EQ(context, g);
    }
}

TEST(ChainRow, MessagesMoveTheStartColourAndWidthAndColourTheChain) {
    ChainPoolRig rig;
    CParticleGroup* g = rig.group();
    const S_PARTICLE_GROUP_OPS* ops = particleGroupOps(9);
    ops->restart(g);
    std::uint8_t* templ = g->renderDescription();
    std::uint8_t block[32] = {};
    stripPutWord(block, 0, 0x11223344u);
    stripPutFloat(block, 4, 1.5f);
    S_EFFECT_VALUE value;
    value.value.pointer = block;
    // Operations 12 and 13 are a pair: the first copies a colour and a width from the caller's
    // block into the template, the second copies them out. The colour is kept at byte 64 and the
    // width at byte 72.
    const std::uint32_t toTemplate = 0x93u << 8;
    ops->handleMessage(g, 12 | toTemplate, &value, 0);
    EXPECT_EQ(std::memcmp(templ + 64, block, 4), 0);
    EXPECT_EQ(std::memcmp(templ + 72, block + 4, 4), 0);
    std::uint8_t back[32] = {};
    value.value.pointer = back;
    // Changed between writing and reading, so that 0.25 can only come from the template and not
    // from the 1.5 sent earlier.
    stripPutFloat(templ, 72, 0.25f);
    ops->handleMessage(g, 13 | toTemplate, &value, 0);
    std::uint32_t colour;
    float width;
    std::memcpy(&colour, back, 4);
    std::memcpy(&width, back + 4, 4);
    EXPECT_EQ(colour, 0x11223344u);
    EXPECT_EQ(width, 0.25f);

    // A colour for the template lands where the chain keeps it; the callback stays bound.
    S_EFFECT_VALUE red;
    red.id = 11;
    red.format = kEffectValueIntFormat;
    red.value.i = 0x7F;
    ops->handleMessage(g, 6 | toTemplate, &red, 0);
    // The third byte of the colour word in memory, bits 16 to 23, which is red in the 0xAARRGGBB
    // colours used here.
    EXPECT_EQ(templ[64 + 2], 0x7F);
    EffectDrawCallback callback = nullptr;
    std::memcpy(&callback, templ + 48, sizeof callback);
    EXPECT_EQ(callback, &drawChainSegment);
    // Control operations reach the shared handler: operation 0 turns updates off.
    g->setFlags(g->flags() | PARTICLE_GROUP_UPDATES);
    ops->handleMessage(g, 0, nullptr, 0);
    EXPECT_EQ(g->flags() & PARTICLE_GROUP_UPDATES, 0u);
}

TEST(ChainRecordCheck, TheKindsWordsAndRunTimeSlots) {
    struct Case {
        const char* name;
        z64test::ChainGroupPlan plan;
        bool accepted;
    };
    // Starts from a plan that the check accepts and changes one thing, so a refusal can be put
    // down to that change alone.
    auto with = [](auto change) {
        z64test::ChainGroupPlan plan;
        plan.group.particleSize = kChainTestParticleBytes;
        change(plan);
        return plan;
    };
    std::vector<Case> cases = {
        {"plain", with([](auto&) {}), true},
        {"texture words and an animation", with([](auto& p) {
             p.flags = CHAIN_TEXTURE_REPEAT | CHAIN_TEXTURE_ALONG_V;
             p.repeat = 3;
             p.frameAnimation = z64test::frameAnimationRecord(0, 0.0f, {{0, 0, 1, 1}});
         }),
         true},
        {"repeated without a length", with([](auto& p) { p.flags = CHAIN_TEXTURE_REPEAT; }), false},
        {"a parent group in data", with([](auto& p) { p.parentGroupWord = 1; }), false},
        {"a parent particle in data", with([](auto& p) { p.parentParticleWord = 1; }), false},
        {"an animation outside the block", with([](auto& p) { p.frameAnimationLink = 1 << 20; }),
         false},
        {"an animation of no frames", with([](auto& p) {
             p.frameAnimation = z64test::frameAnimationRecord(0, 0.0f, {{0, 0, 1, 1}});
             p.frameAnimation[12] = 0;
         }),
         false},
        {"a callback in the template", with([](auto& p) { p.templateCallbackWord = 1; }), false},
        {"a context in the template", with([](auto& p) { p.templateContextWord = 1; }), false},
        {"a head in the template", with([](auto& p) { p.templateHeadWord = 1; }), false},
        {"a field over the head", with([](auto& p) {
             // A field at 204 is refused here and one at 208 is accepted further down, so the head
             // pointer ends at byte 208. A field laid over it would let data overwrite an address.
             p.group.fields = {{PARTICLE_FIELD_AGE, 204}};
         }),
         false},
        {"a field over the callback", with([](auto& p) {
             p.group.fields = {{6, 40}};
         }),
         false},  // 16 bytes from 40
        {"a field beside them", with([](auto& p) {
             p.group.fields = {{6, 64}, {3, 208}};
         }),
         true},
        {"a particle too short for the segment", with([](auto& p) { p.group.particleSize = 204; }),
         false},
        {"an operator writing the head", with([](auto& p) {
             p.group.fields = {{PARTICLE_FIELD_AGE, 208}};
             // Operators are held to the same limits as fields: one writing at byte 200 would
             // change the head pointer while the effect plays, one writing at 212 misses it.
             p.group.modifiers = {
                 z64test::operatorRecord(z64test::curveOperator(1, 200, 208, 1.0f, 0.0f, 0.0f))};
         }),
         false},
        {"an operator beside it", with([](auto& p) {
             p.group.fields = {{PARTICLE_FIELD_AGE, 208}};
             p.group.modifiers = {
                 z64test::operatorRecord(z64test::curveOperator(1, 212, 208, 1.0f, 0.0f, 0.0f))};
         }),
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<std::uint8_t> block =
            z64test::particleSystemBlock({}, [&k](z64test::ParticleBlockWriter& w) {
                return std::vector<std::size_t>{
                    z64test::placeParticleGroup(w, z64test::chainGroupPlan(k.plan)).record};
            });
        EXPECT_EQ(checkParticleSystemBlock(block.data(), block.size()), k.accepted);
    }
}

// ---- The sample chain -------------------------------------------------------------------------

class ChainSampleTest : public SystemFixture {};

// Follows one chain from its data through the check, a second of play, the culling and the batcher
// with nothing made by hand in between, where the tests above take these steps one at a time.
TEST_F(ChainSampleTest, TheSampleChainPassesTheCheckPlaysAndDraws) {
    z64test::resetEffectRandom(3);
    const std::vector<std::uint8_t> bytes = z64test::sampleChainBlock();
    ASSERT_TRUE(checkParticleSystemBlock(bytes.data(), bytes.size()));
    z64test::FailingAllocator allocator;
    {
        std::vector<std::uint8_t> record(84, 0);
        record.insert(record.end(), bytes.begin(), bytes.end());
        const std::uint8_t* cursor = record.data() + 4;
        CParticleEffect* effect = CParticleEffect::createFromMemory(&cursor, record.size() - 4,
                                                                    &allocator, nullptr, nullptr);
        ASSERT_NE(effect, nullptr);
        for (int i = 0; i < 60; ++i) effect->advance(1.0f / 60.0f);
        CParticleGroup* head = effect->group(0);
        ASSERT_EQ(nestedChildCount(head), 1u);
        CParticleGroup* chain = nestedChild(head, 0);
        ASSERT_EQ(chain->kind(), 9u);
        // Eight links a second, each living a second.
        const std::size_t links = liveParticlesOf(chain).size();
        EXPECT_GE(links, 7u);
        EXPECT_LE(links, 8u);

        // Everything within 20 units is in view (W = 1).
        CEffectCamera camera;
        const float view[16] = {0.05f, 0, 0, 0, 0, 0.05f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1};
        std::memcpy(camera.effectViewProjection, view, sizeof view);
        const float eye[4] = {0, 2, 10, 1};
        std::memcpy(camera.eye, eye, sizeof eye);
        z64test::RecordingEffectEngine engine;
        effect->draw(&engine, &camera);
        ASSERT_EQ(engine.draws.size(), links - 1);
        // Sized before the loop, because the items point at one another and a vector that grew
        // would move them.
        std::vector<S_EFFECT_DRAW_ITEM> items(engine.draws.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EffectDrawCallback callback = nullptr;
            std::memcpy(&callback, engine.draws[i].record + DRAW_CALLBACK, sizeof callback);
            EXPECT_EQ(callback, &drawChainSegment);
            items[i].record = engine.draws[i].record;
            items[i].key = engine.draws[i].depth;
            items[i].next = i + 1 < items.size() ? &items[i + 1] : nullptr;
        }

        // Drawn through the batcher with the program's attribute table: one strip a segment,
        // the bent ones cut up.
        S_EFFECT_RENDER_CONTEXT context;
        context.cameraRight = {1, 0, 0, 0};
        context.cameraUp = {0, 1, 0, 0};
        context.cameraForward = {0, 0, 1, 0};
        context.cameraPos = {0, 2, 10, 1};
        std::vector<S_EFFECT_VERTEX> vertices(2048);
        std::vector<S_EFFECT_COMMAND> commands(16);
        S_EFFECT_BATCH_TARGET target;
        target.writePosition = reinterpret_cast<std::uint8_t*>(vertices.data());
        target.vertexBytes = static_cast<std::uint32_t>(vertices.size() * sizeof(S_EFFECT_VERTEX));
        target.commands = commands.data();
        target.commandCapacity = static_cast<std::uint32_t>(commands.size());
        target.renderContext = &context;
        CEffectBatcher batcher;
        batcher.buildBatch(items.data(), target, 16);
        // One command for each segment, whatever its subdivision, since the rows of a bent segment
        // are joined into a single strip. The capacity of 16 leaves room for the at most 7
        // segments of 8 links.
        EXPECT_EQ(target.commandCount, items.size());
        EXPECT_EQ(batcher.dropped, 0u);
        std::uint32_t subdivided = 0;
        for (std::uint32_t i = 0; i < target.commandCount; ++i) {
            EXPECT_EQ(commands[i].primitive(), EFFECT_PRIMITIVE_TRIANGLE_STRIP);
            // A plain segment is a quad of 4 vertices, and the smallest cut one, 1 x 2 pieces,
            // takes (2 + 2) x 1 x 2 - 2 = 6, so more than 4 means subdivided.
            if (commands[i].vertexCount() > 4) ++subdivided;
        }
        EXPECT_GT(subdivided, 0u);
        for (std::uint32_t i = 0; i < batcher.used; ++i)
            EXPECT_TRUE(std::isfinite(vertices[i].x) && std::isfinite(vertices[i].y)) << i;
        // The effect has to go before the allocator is asked for its live count, which must then
        // be 0.
        effect->release();
    }
    EXPECT_EQ(allocator.live(), 0);
}

}  // namespace particle_strip_draw_test
}  // namespace mgfx
