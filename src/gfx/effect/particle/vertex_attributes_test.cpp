// Tests of the vertex attribute table: its rows and techniques as data, the encodings of every
// column on a probe camera, the per-corner encodings, the camera packs and the colour blend.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "gfx/effect/particle/effect_draw_record.h"
#include "gfx/effect/particle/vertex_attributes_detail.h"

namespace mgfx {
namespace {

// ---- Probe inputs ----------------------------------------------------------------------------

// Header colour: alpha D 0x80 over the 24-bit value 0x332211; strip and directed vertices get
// kAttrVertexColour as their argument.
constexpr std::uint32_t kAttrColour = 0x80332211u;
// Operations that need both colour words for packed vectors carry the 24-bit colour as a number in
// the extra value. It is below 2^24, so a float holds it exactly and the tests can compare it bit
// for bit.
constexpr float kAttrColourValue = 3351057.0f;  // 0x332211
// Differs from kAttrColour in its lower three bytes but has the same alpha, so an operation that
// takes its colour from the wrong source shows up in the result.
constexpr std::uint32_t kAttrVertexColour = 0x80665544u;
constexpr float kAttrVertexColourValue = 6706500.0f;  // 0x665544
// A size with a fractional half separates the two uses made of it: the raw half, 2.5, is expected
// in the extra value, and the rounded 3 inside u, where 0.5 x 0.5 + 3 gives 3.25.
constexpr float kAttrSize = 5.0f;                     // half 2.5, rounded up 3
constexpr float kAttrW = 6.5f;                        // rounded up 7

// What the geometry code leaves in a vertex before the operation runs.
constexpr float kAttrKeptX = 1.0f;
// A pattern that none of the expected encodings produces, so a colour word left alone can be told
// from one that was written.
constexpr std::uint32_t kAttrKeptColour = 0x5A5A5A5Au;
// Halving this leaves 0.25 as the fraction of u, next to a whole number added in front. A texture
// coordinate from 0 to 1 is at most 0.5 after halving, so the two parts do not run into each
// other.
constexpr float kAttrKeptU = 0.5f;
// Not equal to the kept u, so the tests notice when an operation writes to the wrong coordinate.
// Halved it leaves a fraction of 0.375.
constexpr float kAttrKeptV = 0.75f;

// Packs of the axis vectors: (c + 1) x 127.5 per byte.
constexpr std::uint32_t kAttrPosX = 0xFF7F7Fu;
// A component of 0 gives 127.5, which truncates to 0x7F, so zero and negative zero share one byte,
// while -1 gives 0x00 and 1 gives 0xFF.
constexpr std::uint32_t kAttrNegX = 0x007F7Fu;
constexpr std::uint32_t kAttrPosY = 0x7FFF7Fu;
constexpr std::uint32_t kAttrNegY = 0x7F007Fu;
constexpr std::uint32_t kAttrPosZ = 0x7F7FFFu;
constexpr std::uint32_t kAttrNegZ = 0x7F7F00u;

// The sprite corner normals (+-0.70710677 R +-0.70710677 U + 0.6 V) of the identity camera and
// their reflections in V. (1 - 0.70710677) x 127.5 = 37.3, 1.70710677 x 127.5 = 217.7 and
// 1.6 x 127.5 = 204; the reflection turns 0.6 into -0.6, and as 0.6 is single precision (just
// above 0.6) 1 - 0.6 lands just below 0.4, giving 50.
constexpr std::uint32_t kAttrCornerNormal[4] = {0x25D9CCu, 0x2525CCu, 0xD9D9CCu, 0xD925CCu};
// Same x and y bytes as the normals, with the last byte changed from 0xCC to 0x32, because the
// identity camera's forward row is the z axis.
constexpr std::uint32_t kAttrCornerReflection[4] = {0x25D932u, 0x252532u, 0xD9D932u, 0xD92532u};
// Corner i of a sprite turned a quarter (R' = U, U' = -R) lies where unturned corner
// kAttrQuarterTurn[i] does.
constexpr int kAttrQuarterTurn[4] = {1, 3, 0, 2};

// Puts an alpha byte over a packed vector or a 24-bit colour. rgb has to fit in 24 bits, since
// anything above would be merged into the alpha by the OR.
constexpr std::uint32_t attrArgb(std::uint32_t alpha, std::uint32_t rgb) {
    return (alpha << 24) | rgb;
}

// Gives the bit pattern of a float, so that a comparison is exact and also tells 0 from -0. memcpy
// is the well-defined way to read it; a pointer cast would break the aliasing rules.
std::uint32_t attrBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The identity camera at (0, 0, 10) looking down -z.
S_EFFECT_RENDER_CONTEXT attrIdentityContext() {
    // The third row is +z, towards the viewer, whereas the view direction passed beside it is -z.
    // The two are opposite in the cameras these tests set up, and expected normals that face the
    // eye are therefore +z.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    S_EFFECT_RENDER_CONTEXT context{};
    setRenderContextCamera(context, world, {0, 0, -1, 0});
    return context;
}

// Quad frames (rows axis X, axis Y, axis Z, position) seen from the identity camera.
enum class AttrFrame { front, back, edgeOn, scaled, turned, upright, tilted, withW };

// Builds the sixteen floats of a quad frame. Which side faces the eye follows from the vector from
// the frame's position to the eye at (0, 0, 10), dotted with axis Z. For back that is (0, 0, -10)
// . (0, 0, 1) = -10, for edgeOn (-5, 0, 0) . (0, 0, 1) = 0, and for tilted (0, 0, 10) . (0, 4, 3)
// = 30, so only the first of these is turned away.
std::array<float, 16> attrFrame(AttrFrame f) {
    switch (f) {
        case AttrFrame::front:  // faces the eye
            return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        case AttrFrame::back:  // beyond the eye: its normal points away
            return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 20, 1};
        case AttrFrame::edgeOn:  // the eye lies in its plane
            return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 10, 1};
        case AttrFrame::scaled:  // front with axes of lengths 3, 0.5 and 2
            return {3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
        case AttrFrame::turned:  // front, turned a quarter about its normal
            return {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        case AttrFrame::upright:  // normal perpendicular to the view axis
            return {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
        case AttrFrame::tilted:  // normal (0, 0.8, 0.6): |V . n| = 0.6
            return {1, 0, 0, 0, 0, 3, -4, 0, 0, 4, 3, 0, 0, 0, 0, 1};
        case AttrFrame::withW:  // front, with a fourth entry 1 in its y axis
            return {1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
    }
    // Every enumerator returns inside the switch; this covers values outside the enumeration and
    // gives all zeros.
    return {};
}

// The inputs of one table cell. The cases fill it with designated initialisers, which must follow
// the declaration order, so moving a field here breaks the cases that name it. The defaults
// describe an unturned sprite, a quad facing the eye and a direction along +z, and a case names
// just what it changes.
struct AttrInput {
    std::uint16_t type = 0;
    // Selects the operation within the row: 0 sprite, 1 rotated sprite, 2 quad, 3 directed vertex,
    // 4 strip vertex. It also decides where colour goes.
    int column = 0;
    std::uint16_t flags = 0;
    // With this value the alpha rules give four different bytes: 0x40 as it is, 0xC0 with the
    // flag, 0x20 halved and 0xA0 halved with the flag. A cell that applies the wrong rule
    // therefore fails.
    std::uint8_t a = 0x40;
    // Appears as the top byte of the second colour word in the grey cells, and as the whole number
    // in front of the halved u in the B cells: 0.25 + 9 = 9.25.
    std::uint8_t b = 9;
    std::uint32_t colour = kAttrColour;  // the header's (columns 0-2) or the argument (3-4)
    AttrFrame frame = AttrFrame::front;
    // The angle is passed as its sine and cosine. The defaults, 0 and 1, are a turn by zero; sine
    // 1 with cosine 0 is a quarter turn.
    float sine = 0.0f;
    float cosine = 1.0f;
    std::array<float, 3> direction = {0, 0, 1};
};

// Builds the draw record header an operation reads, starting from zeros so that fields not set
// here have a known value. The fields go in through the setters by offset, as the header is a
// plain byte array.
std::array<std::uint8_t, DRAW_HEADER_BYTES> attrHeader(const AttrInput& in) {
    std::array<std::uint8_t, DRAW_HEADER_BYTES> h{};
    setDrawRecordU16(h.data(), DRAW_FLAGS, in.flags);
    // The render type has to be in the header because several rows share one operation whose
    // result depends on the type: frameT serves types 24 and 49, which expect 0xA0 and 0xC0 from
    // the same A and flags.
    setDrawRecordU16(h.data(), DRAW_MATERIAL, in.type);
    h[DRAW_BYTE_A] = in.a;
    h[DRAW_BYTE_B] = in.b;
    // For columns 3 and 4 the case's colour is passed as an argument, so the header keeps the
    // probe colour. A strip operation that read the header would yield 0x332211 where 0x665544 is
    // expected.
    setDrawRecordU32(h.data(), DRAW_COLOUR, in.column <= 2 ? in.colour : kAttrColour);
    setDrawRecordFloat(h.data(), DRAW_WIDTH, kAttrSize);
    // Deliberately unlike the width: half of it is 5.5, so an operation that used the height in
    // place of the width would not give the expected 2.5 or 3.25.
    setDrawRecordFloat(h.data(), DRAW_HEIGHT, 11.0f);
    setDrawRecordFloat(h.data(), DRAW_DEPTH, kAttrW);
    return h;
}

using AttrQuad = std::array<S_EFFECT_VERTEX, 4>;

// Four vertices at the corners of the unit quad in the z = 0 plane, as the geometry left them.
AttrQuad attrQuad() {
    // The order is top left, bottom left, top right, bottom right, the same signs as kCornerX and
    // kCornerY. Expected values listed per corner rely on this order.
    const float corner[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    AttrQuad q{};
    for (int i = 0; i < 4; ++i) {
        // The initialiser follows the vertex layout: position, extra value, the two colour words,
        // then u and v. Everything after the position is a marker that should survive unless the
        // operation writes it.
        q[i] = {corner[i][0],    corner[i][1],    0,          kAttrKeptX,
                kAttrKeptColour, kAttrKeptColour, kAttrKeptU, kAttrKeptV};
    }
    return q;
}

// Runs the cell (in.type, in.column) of the table; columns 3 and 4 write vertex 0 only.
void attrRun(const S_EFFECT_RENDER_CONTEXT& context, const AttrInput& in, AttrQuad& q) {
    // The header and the frame are locals, so the pointers handed to the operation are good for
    // the duration of the call only.
    const auto header = attrHeader(in);
    const auto frame = attrFrame(in.frame);
    // The type indexes the table without a check, so a case has to stay below kRenderTypeCount.
    // Types from 58 on have no row, even where techniqueOfRenderType gives them a technique.
    const S_VERTEX_ATTRIBUTE_ROW& row = kVertexAttributeRows[in.type];
    switch (in.column) {
        case 0:
            row.fillSprite(context, q.data(), header.data());
            break;
        case 1:
            row.fillRotatedSprite(context, q.data(), header.data(), in.sine, in.cosine);
            break;
        case 2:
            row.fillQuad(context, q.data(), header.data(), frame.data());
            break;
        case 3:
            // The operation takes a single vertex, and q.data() is vertex 0; the caller can then
            // check that the other three were not touched. No header is passed in this column, so
            // flags, a and b of the case have no effect.
            row.fillDirectedVertex(context, q.data(), in.colour, in.direction.data());
            break;
        // Column 4 and any other value end up here, so a mistyped column would run the strip
        // operation instead of failing.
        default:
            row.fillVertex(context, q.data(), in.colour, header.data());
            break;
    }
}

// Compares the whole vertex byte by byte, which also covers the position and the coordinates an
// operation should leave alone. It is stricter than comparing floats: 0 and -0 count as different.
// The message leaves out the position, so a failure with matching values in the output points
// there.
void attrExpectSameVertex(const S_EFFECT_VERTEX& got, const S_EFFECT_VERTEX& want) {
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
        << "X " << got.extra << " C0 " << std::hex << got.c0 << " C1 " << got.c1 << std::dec
        << " u " << got.u << " v " << got.v;
}

// ---- The table as data -----------------------------------------------------------------------

struct AttrExpectedRow {
    // The plain technique number, without anything that may sit in the upper half of the table's
    // entry.
    std::uint32_t technique;
    S_VERTEX_ATTRIBUTE_ROW ops;
};

// Spells out the table a second time, so that a change to a row or a technique has to be made in
// both places to pass. The position in the vector is the render type: 9 rows, then 8 from the
// loop, then 41 make the 58 of the table, and inserting or dropping one shifts all that follow.
std::vector<AttrExpectedRow> attrExpectedRows() {
    using S = S_VERTEX_ATTRIBUTE_ROW;
    std::vector<AttrExpectedRow> rows = {
        {0, S{vattr::plain, vattr::plain, vattr::plain, vattr::point, vattr::strip}},
        {2, S{vattr::plain, vattr::plain, vattr::plain, vattr::point, vattr::strip}},
        {4, S{vattr::view, vattr::view, vattr::facing, vattr::pointFacing, vattr::strip}},
        {0, S{vattr::plain, vattr::plain, vattr::edgeAlpha, vattr::pointEdgeAlpha, vattr::strip}},
        {3, S{vattr::plain, vattr::plain, vattr::plain, vattr::point, vattr::strip}},
        {5, S{vattr::view, vattr::view, vattr::facing, vattr::pointFacing, vattr::strip}},
        {6, S{vattr::plain, vattr::plain, vattr::plain, vattr::point, vattr::strip}},
        {7, S{vattr::plain, vattr::plain, vattr::plain, vattr::point, vattr::strip}},
        {8, S{vattr::plain, vattr::plain, vattr::plain, vattr::point, vattr::strip}},
    };
    // In this range the technique equals the render type, which lets one loop stand for the eight
    // rows.
    for (std::uint32_t type = 9; type <= 16; ++type) {
        rows.push_back({type, S{vattr::grey, vattr::none, vattr::none, vattr::none, vattr::none}});
    }
    const std::vector<AttrExpectedRow> rest = {
        /* 17 */ {
            4, S{vattr::corner, vattr::rotCorner, vattr::bent, vattr::pointFacing, vattr::strip}},
        /* 18 */
        {5, S{vattr::corner, vattr::rotCorner, vattr::bent, vattr::pointFacing, vattr::strip}},
        /* 19 */ {17, S{vattr::size, vattr::size, vattr::none, vattr::none, vattr::none}},
        /* 20 */
        {19, S{vattr::sizeCorner, vattr::rotCornerSize, vattr::none, vattr::none, vattr::none}},
        /* 21 */
        {20, S{vattr::sizeCorner, vattr::rotCornerSize, vattr::none, vattr::none, vattr::none}},
        /* 22 */ {21, S{vattr::size, vattr::size, vattr::none, vattr::none, vattr::none}},
        /* 23 */
        {29, S{vattr::frame, vattr::rotFrame, vattr::quadFrame, vattr::none, vattr::stripFrame}},
        /* 24 */
        {30,
         S{vattr::frameT, vattr::rotFrameT, vattr::quadFrameT, vattr::none, vattr::stripFrameT}},
        /* 25 */
        {33, S{vattr::frameB, vattr::rotFrameB, vattr::quadFrameB, vattr::none, vattr::none}},
        /* 26 */ {22, S{vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none}},
        /* 27 */ {24, S{vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none}},
        /* 28 */ {25, S{vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none}},
        /* 29 */ {26, S{vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none}},
        /* 30 */ {27, S{vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none}},
        /* 31 */ {28, S{vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none}},
        /* 32 */ {24, S{vattr::none, vattr::none, vattr::bentW, vattr::none, vattr::none}},
        /* 33 */ {25, S{vattr::none, vattr::none, vattr::bentW, vattr::none, vattr::none}},
        /* 34 */ {18, S{vattr::size, vattr::size, vattr::none, vattr::none, vattr::none}},
        /* 35 */ {23, S{vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none}},
        /* 36 */
        {43, S{vattr::reflect, vattr::rotReflect, vattr::twoSided, vattr::none, vattr::none}},
        /* 37 */
        {44, S{vattr::reflect, vattr::rotReflect, vattr::twoSided, vattr::none, vattr::none}},
        /* 38 */
        {45, S{vattr::reflectC, vattr::rotReflectC, vattr::none, vattr::none, vattr::none}},
        /* 39 */
        {46, S{vattr::reflectC, vattr::rotReflectC, vattr::none, vattr::none, vattr::none}},
        /* 40 */ {47, S{vattr::none, vattr::none, vattr::twoSidedFacing, vattr::none, vattr::none}},
        /* 41 */ {48, S{vattr::none, vattr::none, vattr::twoSidedFacing, vattr::none, vattr::none}},
        /* 42 */
        {49,
         S{vattr::viewRight, vattr::rotViewRight, vattr::facingNormal, vattr::none, vattr::none}},
        /* 43 */
        {50,
         S{vattr::viewRight, vattr::rotViewRight, vattr::facingNormal, vattr::none, vattr::none}},
        /* 44 */
        {51, S{vattr::viewRightC, vattr::rotViewRightC, vattr::none, vattr::none, vattr::none}},
        /* 45 */
        {52, S{vattr::viewRightC, vattr::rotViewRightC, vattr::none, vattr::none, vattr::none}},
        /* 46 */ {53, S{vattr::none, vattr::none, vattr::facingNormalW, vattr::none, vattr::none}},
        /* 47 */ {54, S{vattr::none, vattr::none, vattr::facingNormalW, vattr::none, vattr::none}},
        /* 48 */
        {31,
         S{vattr::frameT, vattr::rotFrameT, vattr::quadFrameT, vattr::none, vattr::stripFrameT}},
        /* 49 */
        {34,
         S{vattr::frameT, vattr::rotFrameT, vattr::quadFrameT, vattr::none, vattr::stripFrameT}},
        /* 50 */
        {35, S{vattr::frameSize, vattr::rotFrameSize, vattr::none, vattr::none, vattr::none}},
        /* 51 */ {36, S{vattr::frameTC, vattr::rotFrameTC, vattr::none, vattr::none, vattr::none}},
        /* 52 */ {37, S{vattr::frameTC, vattr::rotFrameTC, vattr::none, vattr::none, vattr::none}},
        /* 53 */ {38, S{vattr::none, vattr::none, vattr::quadFrameN, vattr::none, vattr::none}},
        /* 54 */ {39, S{vattr::none, vattr::none, vattr::quadFrameView, vattr::none, vattr::none}},
        /* 55 */ {40, S{vattr::none, vattr::none, vattr::quadFrameView, vattr::none, vattr::none}},
        /* 56 */ {41, S{vattr::frameTC, vattr::rotFrameTC, vattr::none, vattr::none, vattr::none}},
        /* 57 */ {42, S{vattr::none, vattr::none, vattr::quadFrameView, vattr::none, vattr::none}},
    };
    // Appending has to come after the loop, because the first entry of rest must land at index 17.
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

TEST(VertexAttributeTable, EveryRowNamesItsFiveOperationsAndTechnique) {
    const std::vector<AttrExpectedRow> expected = attrExpectedRows();
    // A fatal check, so the loop below does not run past the end of the vector when the two tables
    // differ in length.
    ASSERT_EQ(expected.size(), kRenderTypeCount);
    for (std::uint32_t type = 0; type < kRenderTypeCount; ++type) {
        SCOPED_TRACE(::testing::Message() << "render type " << type);
        const S_VERTEX_ATTRIBUTE_ROW& got = kVertexAttributeRows[type];
        const S_VERTEX_ATTRIBUTE_ROW& want = expected[type].ops;
        // Compares function addresses and runs nothing, so a cell naming another operation fails
        // even if both would write the same values. What the operations write is left to the
        // encoding tests.
        EXPECT_TRUE(got.fillSprite == want.fillSprite) << "column 0";
        EXPECT_TRUE(got.fillRotatedSprite == want.fillRotatedSprite) << "column 1";
        EXPECT_TRUE(got.fillQuad == want.fillQuad) << "column 2";
        EXPECT_TRUE(got.fillDirectedVertex == want.fillDirectedVertex) << "column 3";
        EXPECT_TRUE(got.fillVertex == want.fillVertex) << "column 4";
        // Uses the same mask as techniqueOfRenderType, so bits in the upper half of an entry do
        // not matter. The next check takes the same number through the function, which covers its
        // table branch for all 58 types.
        EXPECT_EQ(kRenderTypeTechniques[type] & 0xFFFFu, expected[type].technique);
        EXPECT_EQ(techniqueOfRenderType(type), static_cast<std::int32_t>(expected[type].technique));
    }
}

TEST(VertexAttributeTable, TechniqueOfTheRenderTypesLowByte) {
    struct Case {
        std::uint32_t type;
        std::int32_t technique;
    };
    // Covers both ends of the table, 0 and 57, and both ends of the offset range, where 73 - 73 =
    // 0 and 255 - 73 = 182.
    const Case cases[] = {{0, 0},   {3, 0},  {9, 9},   {16, 16},
                          {57, 42}, {73, 0}, {92, 19}, {255, 182}};
    for (const Case& c : cases) {
        EXPECT_EQ(techniqueOfRenderType(c.type), c.technique) << "render type " << c.type;
    }
    // Runs through the whole gap including its edges; 57 and 73, the neighbours on either side,
    // are in the cases above and do have a technique.
    for (std::uint32_t type = 58; type <= 72; ++type) {
        EXPECT_EQ(techniqueOfRenderType(type), kNoTechnique) << "render type " << type;
    }
}

// ---- Encodings whose values are the same on every written vertex ------------------------------

struct AttrUniformCase {
    // One cell with the values expected on the vertices it writes. v has no field because the
    // cells listed under this type leave it alone; the operation that does change v has a test of
    // its own.
    const char* name;
    AttrInput in;
    std::uint32_t c0, c1;
    // The defaults for x and u are the markers attrQuad leaves, so a case that omits them asserts
    // that the operation does not write them.
    float x = kAttrKeptX;
    float u = kAttrKeptU;
};

// The flag adds or flips the top bit of an alpha. Flipping and adding differ when A already has
// that bit: 0xC1 becomes 0x41 as alphaS, while 0xFF halves to 127 and becomes 255 as alphaH.
constexpr std::uint16_t kAttrTop = DRAW_FLAG_ALPHA_TOP;
constexpr std::uint32_t kAttrKept = kAttrKeptColour;

// A case reads name, input, first and second colour word, extra value, u. Where both colour words
// carry packed vectors, the header's alpha, 0x80, stays in the first and its 24-bit colour moves
// to the extra value in the cells that keep it. For the edge cases, 128 / 0.6 is 213.3, hence
// 0xD5, and 192 is above 255 x 0.6 = 153, hence 0xFF. With k = 0 the test a >= 255 k holds even
// for alpha 0, so no division by zero takes place.
const AttrUniformCase kAttrUniformCases[] = {
    // Sprites: alphaS = A with its top bit inverted by flag bit 5.
    {"plain", {.type = 0}, kAttrColour, 0x40000000u},
    {"plain, alphaS flagged", {.type = 0, .flags = kAttrTop}, kAttrColour, 0xC0000000u},
    {"plain, alphaS of 0xC1 flagged",
     {.type = 1, .flags = kAttrTop, .a = 0xC1},
     kAttrColour,
     0x41000000u},
    {"view", {.type = 2}, kAttrColour, attrArgb(0x40, kAttrPosZ)},
    {"grey: raw W, B over grey(alphaS)", {.type = 9}, kAttrColour, 0x09404040u, kAttrW},
    {"grey flagged", {.type = 16, .flags = kAttrTop}, kAttrColour, 0x09C0C0C0u, kAttrW},
    {"size", {.type = 19}, kAttrColour, 0x40000000u, 2.5f},
    // alphaH = A / 2, plus 128 with flag bit 5.
    {"frame", {.type = 23}, attrArgb(0x80, kAttrPosX), attrArgb(0x20, kAttrNegY)},
    {"frame flagged",
     {.type = 23, .flags = kAttrTop},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0xA0, kAttrNegY)},
    {"frame, alphaH of 0xFF flagged",
     {.type = 23, .flags = kAttrTop, .a = 0xFF},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0xFF, kAttrNegY)},
    // alphaT: full for render types 49, 56 and 57, halved for the others.
    {"frameT of type 24 halves",
     {.type = 24, .flags = kAttrTop},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0xA0, kAttrNegY),
     kAttrColourValue},
    {"frameT of type 48 halves",
     {.type = 48, .flags = kAttrTop},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0xA0, kAttrNegY),
     kAttrColourValue},
    {"frameT of type 49 is full",
     {.type = 49, .flags = kAttrTop},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0xC0, kAttrNegY),
     kAttrColourValue},
    {"frameB: halfU(3) turns 0.5 into 3.25",
     {.type = 25, .b = 3},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0x20, kAttrNegY),
     kAttrColourValue,
     3.25f},
    {"frameSize", {.type = 50}, attrArgb(0x80, kAttrPosX), attrArgb(0x20, kAttrNegY), 2.5f},
    {"frameTC of type 51 halves",
     {.type = 51, .flags = kAttrTop},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0xA0, kAttrNegY),
     kAttrColourValue,
     3.25f},
    {"frameTC of type 56 is full",
     {.type = 56, .flags = kAttrTop},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0xC0, kAttrNegY),
     kAttrColourValue,
     3.25f},
    {"viewRight",
     {.type = 42},
     attrArgb(0x80, kAttrPosZ),
     attrArgb(0x40, kAttrPosX),
     kAttrColourValue},
    {"viewRightC",
     {.type = 44},
     attrArgb(0x80, kAttrPosZ),
     attrArgb(0x40, kAttrPosX),
     kAttrColourValue,
     3.25f},
    // Rotated sprites: plain, view and size ignore the angle; R' = U and -U' = R at a quarter.
    {"rotated plain", {.type = 0, .column = 1, .sine = 1, .cosine = 0}, kAttrColour, 0x40000000u},
    {"rotated view",
     {.type = 5, .column = 1, .sine = 1, .cosine = 0},
     kAttrColour,
     attrArgb(0x40, kAttrPosZ)},
    {"rotated size",
     {.type = 34, .column = 1, .sine = 1, .cosine = 0},
     kAttrColour,
     0x40000000u,
     2.5f},
    {"rotFrame, quarter turn",
     {.type = 23, .column = 1, .sine = 1, .cosine = 0},
     attrArgb(0x80, kAttrPosY),
     attrArgb(0x20, kAttrPosX)},
    {"rotFrame, half turn",
     {.type = 23, .column = 1, .sine = 0, .cosine = -1},
     attrArgb(0x80, kAttrNegX),
     attrArgb(0x20, kAttrPosY)},
    {"rotFrameT of type 49 is full",
     {.type = 49, .column = 1, .flags = kAttrTop, .sine = 1, .cosine = 0},
     attrArgb(0x80, kAttrPosY),
     attrArgb(0xC0, kAttrPosX),
     kAttrColourValue},
    {"rotFrameT of type 24 halves",
     {.type = 24, .column = 1, .flags = kAttrTop, .sine = 1, .cosine = 0},
     attrArgb(0x80, kAttrPosY),
     attrArgb(0xA0, kAttrPosX),
     kAttrColourValue},
    {"rotFrameB",
     {.type = 25, .column = 1, .sine = 1, .cosine = 0},
     attrArgb(0x80, kAttrPosY),
     attrArgb(0x20, kAttrPosX),
     kAttrColourValue,
     9.25f},
    {"rotFrameSize",
     {.type = 50, .column = 1, .sine = 1, .cosine = 0},
     attrArgb(0x80, kAttrPosY),
     attrArgb(0x20, kAttrPosX),
     2.5f},
    {"rotFrameTC",
     {.type = 52, .column = 1, .sine = 1, .cosine = 0},
     attrArgb(0x80, kAttrPosY),
     attrArgb(0x20, kAttrPosX),
     kAttrColourValue,
     3.25f},
    {"rotViewRight, quarter turn",
     {.type = 43, .column = 1, .sine = 1, .cosine = 0},
     attrArgb(0x80, kAttrPosZ),
     attrArgb(0x40, kAttrPosY),
     kAttrColourValue},
    {"rotViewRightC, half turn",
     {.type = 45, .column = 1, .sine = 0, .cosine = -1},
     attrArgb(0x80, kAttrPosZ),
     attrArgb(0x40, kAttrNegX),
     kAttrColourValue,
     3.25f},
    // Quads: s = -1 when the normal points away from the eye; in its plane counts as facing.
    {"quad plain", {.type = 4, .column = 2, .frame = AttrFrame::tilted}, kAttrColour, 0x40000000u},
    {"facing", {.type = 2, .column = 2}, kAttrColour, attrArgb(0x40, kAttrPosZ)},
    {"facing, turned away",
     {.type = 5, .column = 2, .frame = AttrFrame::back},
     kAttrColour,
     attrArgb(0x40, kAttrNegZ)},
    {"facing, eye in the plane",
     {.type = 2, .column = 2, .frame = AttrFrame::edgeOn},
     kAttrColour,
     attrArgb(0x40, kAttrPosZ)},
    {"facingW",
     {.type = 26, .column = 2, .frame = AttrFrame::back},
     kAttrColour,
     attrArgb(0x40, kAttrNegZ),
     kAttrW},
    {"quadFrame normalises its axes",
     {.type = 23, .column = 2, .frame = AttrFrame::scaled},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0x20, kAttrNegY)},
    {"quadFrame, turned frame",
     {.type = 23, .column = 2, .frame = AttrFrame::turned},
     attrArgb(0x80, kAttrPosY),
     attrArgb(0x20, kAttrPosX)},
    {"quadFrameT of type 24 halves",
     {.type = 24, .column = 2, .flags = kAttrTop},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0xA0, kAttrNegY),
     kAttrColourValue},
    {"quadFrameT of type 49 is full",
     {.type = 49, .column = 2, .flags = kAttrTop},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0xC0, kAttrNegY),
     kAttrColourValue},
    {"quadFrameB",
     {.type = 25, .column = 2},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0x20, kAttrNegY),
     kAttrColourValue,
     9.25f},
    {"quadFrameN: X is the packed normal",
     {.type = 53, .column = 2},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0x20, kAttrNegY),
     static_cast<float>(kAttrPosZ),
     7.25f},
    {"quadFrameN, turned away",
     {.type = 53, .column = 2, .frame = AttrFrame::back},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0x20, kAttrNegY),
     static_cast<float>(kAttrNegZ),
     7.25f},
    {"facingNormal, turned away",
     {.type = 42, .column = 2, .frame = AttrFrame::back},
     attrArgb(0x80, kAttrNegZ),
     attrArgb(0x40, kAttrNegX),
     kAttrColourValue},
    {"facingNormalW",
     {.type = 47, .column = 2},
     attrArgb(0x80, kAttrPosZ),
     attrArgb(0x40, kAttrPosX),
     kAttrColourValue,
     7.25f},
    // edgeAlpha: a' = 255 when a >= 255 k, else a / k, with k = |V . normal|.
    {"edgeAlpha, facing: k = 1", {.type = 3, .column = 2}, kAttrColour, 0x40000000u},
    {"edgeAlpha, edge-on: k = 0",
     {.type = 3, .column = 2, .frame = AttrFrame::upright},
     0xFF332211u,
     0x40000000u},
    {"edgeAlpha, edge-on with alpha 0",
     {.type = 3, .column = 2, .colour = 0x00332211u, .frame = AttrFrame::upright},
     0xFF332211u,
     0x40000000u},
    {"edgeAlpha, k = 0.6: 128 / 0.6",
     {.type = 3, .column = 2, .frame = AttrFrame::tilted},
     0xD5332211u,
     0x40000000u},
    {"edgeAlpha, k = 0.6: 192 above 153",
     {.type = 3, .column = 2, .colour = 0xC0332211u, .frame = AttrFrame::tilted},
     0xFF332211u,
     0x40000000u},
    // Directed vertices: the colour argument; s from the direction against V.
    {"point",
     {.type = 0, .column = 3, .colour = kAttrVertexColour},
     kAttrVertexColour,
     0x10000000u},
    {"pointFacing, away",
     {.type = 2, .column = 3, .colour = kAttrVertexColour, .direction = {0, 0, -1}},
     kAttrVertexColour,
     attrArgb(0x10, kAttrPosZ)},
    {"pointFacing, across",
     {.type = 17, .column = 3, .colour = kAttrVertexColour, .direction = {1, 0, 0}},
     kAttrVertexColour,
     attrArgb(0x10, kAttrPosX)},
    {"pointEdgeAlpha, k = 0.6",
     {.type = 3, .column = 3, .colour = kAttrVertexColour, .direction = {0, 0.8f, 0.6f}},
     0xD5665544u,
     0x10000000u},
    {"pointEdgeAlpha, k = 0",
     {.type = 3, .column = 3, .colour = kAttrVertexColour, .direction = {1, 0, 0}},
     0xFF665544u,
     0x10000000u},
    // Strip vertices: the colour argument, never the header's colour.
    {"strip",
     {.type = 0, .column = 4, .colour = kAttrVertexColour},
     kAttrVertexColour,
     0x40000000u},
    {"strip flagged",
     {.type = 18, .column = 4, .flags = kAttrTop, .colour = kAttrVertexColour},
     kAttrVertexColour,
     0xC0000000u},
    {"stripFrame",
     {.type = 23, .column = 4, .colour = kAttrVertexColour},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0x20, kAttrNegY)},
    {"stripFrameT of type 24 halves",
     {.type = 24, .column = 4, .flags = kAttrTop, .colour = kAttrVertexColour},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0xA0, kAttrNegY),
     kAttrVertexColourValue},
    {"stripFrameT of type 49 is full",
     {.type = 49, .column = 4, .flags = kAttrTop, .colour = kAttrVertexColour},
     attrArgb(0x80, kAttrPosX),
     attrArgb(0xC0, kAttrNegY),
     kAttrVertexColourValue},
    // none: what the geometry wrote stays.
    {"types 9-16 rotated: none", {.type = 12, .column = 1}, kAttrKept, kAttrKept},
    {"types 9-16 quad: none", {.type = 9, .column = 2}, kAttrKept, kAttrKept},
    {"types 9-16 directed: none", {.type = 14, .column = 3}, kAttrKept, kAttrKept},
    {"types 9-16 strip: none", {.type = 16, .column = 4}, kAttrKept, kAttrKept},
    {"sprite none", {.type = 26, .column = 0}, kAttrKept, kAttrKept},
    {"quad none", {.type = 19, .column = 2}, kAttrKept, kAttrKept},
    {"strip none", {.type = 25, .column = 4}, kAttrKept, kAttrKept},
};

// Runs every uniform case on one shared camera and compares full vertices, so it checks both what
// a cell writes and what it must leave. The cells without an operation go through the same path,
// with the markers as their expected values.
TEST(VertexAttributeEncodings, EachCellWritesItsWordsAndKeepsTheRest) {
    const S_EFFECT_RENDER_CONTEXT context = attrIdentityContext();
    for (const AttrUniformCase& c : kAttrUniformCases) {
        SCOPED_TRACE(c.name);
        AttrQuad q = attrQuad();
        // The copy has to be taken before the operation runs, as the expected vertices are built
        // from it.
        const AttrQuad before = q;
        attrRun(context, c.in, q);
        // Columns 3 and 4 write a single vertex, so vertices 1 to 3 are expected to equal their
        // copies.
        const int written = c.in.column >= 3 ? 1 : 4;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(::testing::Message() << "vertex " << i);
            S_EFFECT_VERTEX want = before[i];
            if (i < written) {
                want.extra = c.x;
                want.c0 = c.c0;
                want.c1 = c.c1;
                want.u = c.u;
            }
            attrExpectSameVertex(q[i], want);
        }
    }
}

// ---- Encodings with a value per corner -------------------------------------------------------

struct AttrCornerCase {
    // Like the uniform case, but with both colour words given per vertex, in the order of
    // attrQuad's corners. The extra value and u are still the same on all four.
    const char* name;
    AttrInput in;
    std::array<std::uint32_t, 4> c0, c1;
    float x = kAttrKeptX;
    float u = kAttrKeptU;
};

// Puts one alpha over four corner packs. With quarterTurn the packs are reordered rather than
// recomputed: corner 0, at -0.707 R + 0.707 U, becomes -0.707 U - 0.707 R after the turn, which is
// where corner 1 lies. The parameter is a reference to an array of four, so an array of another
// length does not compile.
std::array<std::uint32_t, 4> attrCorners(const std::uint32_t (&packs)[4], std::uint32_t alpha,
                                         bool quarterTurn = false) {
    std::array<std::uint32_t, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[i] = attrArgb(alpha, packs[quarterTurn ? kAttrQuarterTurn[i] : i]);
    return out;
}

// For cells whose first word is the header colour on all four corners.
constexpr std::array<std::uint32_t, 4> kAttrColours = {kAttrColour, kAttrColour, kAttrColour,
                                                       kAttrColour};

TEST(VertexAttributeEncodings, CornerNormalsReflectionsAndBentQuads) {
    const auto& n = kAttrCornerNormal;
    const auto& r = kAttrCornerReflection;
    const AttrCornerCase cases[] = {
        {"corner", {.type = 17}, kAttrColours, attrCorners(n, 0x40)},
        {"sizeCorner", {.type = 20, .flags = kAttrTop}, kAttrColours, attrCorners(n, 0xC0), 2.5f},
        {"rotCorner, no turn", {.type = 17, .column = 1}, kAttrColours, attrCorners(n, 0x40)},
        {"rotCorner, quarter turn",
         {.type = 18, .column = 1, .sine = 1, .cosine = 0},
         kAttrColours,
         attrCorners(n, 0x40, true)},
        {"rotCornerSize, quarter turn",
         {.type = 21, .column = 1, .sine = 1, .cosine = 0},
         kAttrColours,
         attrCorners(n, 0x40, true),
         2.5f},
        {"reflect", {.type = 36}, attrCorners(n, 0x80), attrCorners(r, 0x40), kAttrColourValue},
        {"reflectC",
         {.type = 39},
         attrCorners(n, 0x80),
         attrCorners(r, 0x40),
         kAttrColourValue,
         3.25f},
        {"rotReflect, quarter turn",
         {.type = 37, .column = 1, .sine = 1, .cosine = 0},
         attrCorners(n, 0x80, true),
         attrCorners(r, 0x40, true),
         kAttrColourValue},
        {"rotReflectC, quarter turn",
         {.type = 38, .column = 1, .sine = 1, .cosine = 0},
         attrCorners(n, 0x80, true),
         attrCorners(r, 0x40, true),
         kAttrColourValue,
         3.25f},
        // A quad facing the identity camera bends its corners like the sprite corners; turned
        // away they bend the other way.
        {"bent", {.type = 17, .column = 2}, kAttrColours, attrCorners(n, 0x40)},
        {"bent, turned away",
         {.type = 18, .column = 2, .frame = AttrFrame::back},
         kAttrColours,
         attrCorners(r, 0x40)},
        {"bentW", {.type = 32, .column = 2}, kAttrColours, attrCorners(n, 0x40), kAttrW},
        // Fourth entries +-0.70710677 x 127.5 + 64: 154.2, and -26.2 clamped to 0.
        {"bent alpha from the fourth entries",
         {.type = 33, .column = 2, .frame = AttrFrame::withW},
         kAttrColours,
         {attrArgb(154, n[0]), attrArgb(0, n[1]), attrArgb(154, n[2]), attrArgb(0, n[3])},
         kAttrW},
        {"twoSided ignores the side",
         {.type = 36, .column = 2, .frame = AttrFrame::back},
         attrCorners(n, 0x80),
         attrCorners(r, 0x40),
         kAttrColourValue},
        {"twoSidedFacing",
         {.type = 41, .column = 2},
         attrCorners(n, 0x80),
         attrCorners(r, 0x40),
         kAttrColourValue,
         7.25f},
        {"twoSidedFacing, turned away",
         {.type = 40, .column = 2, .frame = AttrFrame::back},
         attrCorners(r, 0x80),
         attrCorners(n, 0x40),
         kAttrColourValue,
         7.25f},
    };
    const S_EFFECT_RENDER_CONTEXT context = attrIdentityContext();
    for (const AttrCornerCase& c : cases) {
        SCOPED_TRACE(c.name);
        AttrQuad q = attrQuad();
        const AttrQuad before = q;
        attrRun(context, c.in, q);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(::testing::Message() << "vertex " << i);
            // Starting from the copy keeps the position and v as expected values, so writes to
            // them are caught as well.
            S_EFFECT_VERTEX want = before[i];
            want.extra = c.x;
            want.c0 = c.c0[i];
            want.c1 = c.c1[i];
            want.u = c.u;
            attrExpectSameVertex(q[i], want);
        }
    }
}

// Checks the one kind of cell here that changes v. The four vertices get positions of their own,
// while the frame is the same for all, so a result computed from the frame's position instead of
// the vertex would give one code for all four.
TEST(VertexAttributeEncodings, QuadFrameViewPacksEachVertexsViewAngleIntoV) {
    const S_EFFECT_RENDER_CONTEXT context = attrIdentityContext();
    // Seen from (0, 0, 10): straight on twice, then along (-3, 0, 4) / 5 and (0, -4, 3) / 5.
    const float positions[4][3] = {{0, 0, 0}, {0, 0, 5}, {3, 0, 6}, {0, 4, 7}};
    // The normal is +z, so |d . n| is the z part of the direction: 0.8 x 4096 = 3276.8 goes up to
    // 3277 and 0.6 x 4096 = 2457.6 up to 2458. Straight on gives 4096 whatever the distance, as
    // the first two positions show.
    const float angleCodes[4] = {4096, 4096, 3277, 2458};  // ceil(4096 |d . n|)
    struct Case {
        std::uint16_t type;
        std::uint32_t alpha;  // alphaT of A 0x40 with flag bit 5
    };
    // A of 0x40 with the flag gives 0x20 + 0x80 = 0xA0 where it is halved and 0xC0 where it is
    // used in full. All three types share one operation, so the difference has to come from the
    // type in the header.
    for (const Case& c : {Case{54, 0xA0}, Case{55, 0xA0}, Case{57, 0xC0}}) {
        SCOPED_TRACE(::testing::Message() << "render type " << c.type);
        AttrQuad q = attrQuad();
        // Replaces the positions of the unit quad only; the markers in the other fields stay.
        for (int i = 0; i < 4; ++i) {
            q[i].x = positions[i][0];
            q[i].y = positions[i][1];
            q[i].z = positions[i][2];
        }
        attrRun(context, {.type = c.type, .column = 2, .flags = kAttrTop}, q);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(attrBits(q[i].extra), attrBits(kAttrColourValue));
            EXPECT_EQ(q[i].c0, attrArgb(0x80, kAttrPosX));
            EXPECT_EQ(q[i].c1, attrArgb(c.alpha, kAttrNegY));
            EXPECT_EQ(q[i].u, 7.25f);
            // The code is the whole part and the halved v, 0.375, the fraction. Both fit a float
            // exactly at this size, so an exact comparison such as 4096.375 is valid.
            EXPECT_EQ(q[i].v, kAttrKeptV * 0.5f + angleCodes[i]) << "vertex " << i;
        }
    }
}

// A turn by zero gives what the unturned sprite gives, for every row, on a camera that is not
// axis-aligned (the rotated codes recompute what the unturned ones take from the packs).
TEST(VertexAttributeEncodings, RotatedColumnAtZeroAngleMatchesTheSpriteColumn) {
    // The camera is turned by 30 degrees about y (cosine 0.8660254, sine 0.5), and the view
    // direction is again the negative of the third row. The components are no longer just 0 and 1,
    // so a mixed-up axis or sign is less likely to go unnoticed.
    const float world[16] = {0.8660254f, 0, -0.5f,      0, 0, 1, 0, 0,
                             0.5f,       0, 0.8660254f, 0, 3, 2, 8, 1};
    S_EFFECT_RENDER_CONTEXT context{};
    setRenderContextCamera(context, world, {-0.5f, 0, -0.8660254f, 0});
    for (std::uint32_t type = 0; type < kRenderTypeCount; ++type) {
        const S_VERTEX_ATTRIBUTE_ROW& row = kVertexAttributeRows[type];
        // Rows with no rotated operation are skipped, as some of them do have a sprite operation
        // and would not match: type 9 has grey. The cast is needed because none is overloaded and
        // a bare name in a comparison does not say which one is meant.
        if (row.fillRotatedSprite == static_cast<vattr::RotatedSpriteOp*>(vattr::none)) continue;
        SCOPED_TRACE(::testing::Message() << "render type " << type);
        // An odd A makes halving lose a bit: 0x57 is 87 and gives 43, so two columns that rounded
        // differently would disagree. The sine and cosine keep their defaults, which are the turn
        // by zero.
        const AttrInput in = {
            .type = static_cast<std::uint16_t>(type), .flags = kAttrTop, .a = 0x57};
        AttrQuad sprite = attrQuad();
        AttrQuad rotated = attrQuad();
        attrRun(context, in, sprite);
        AttrInput turned = in;
        turned.column = 1;
        attrRun(context, turned, rotated);
        // The match is bit for bit, although one side computes its vectors and the other copies
        // packs. A change in how either side computes them can move a component across a byte
        // boundary and fail here.
        for (int i = 0; i < 4; ++i) attrExpectSameVertex(rotated[i], sprite[i]);
    }
}

// ---- Camera packs and byte rules -------------------------------------------------------------

TEST(VertexAttributeCamera, PackClampsEachByteBeforeTruncating) {
    // Covers the limits, values beyond them on both sides, a fraction that is cut off, and NaN,
    // which becomes 0 because clampByte tests for "greater than zero" and a comparison with NaN is
    // false.
    struct Case {
        float x, y, z;
        std::uint32_t packed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1, 0, 0, 0xFF7F7Fu},     {-1, 0, 0, 0x007F7Fu}, {0, 0, 0, 0x7F7F7Fu},
        {2, -3, 0.5f, 0xFF00BFu},  // 255 and 0 clamped; 1.5 x 127.5 = 191.25
        {nan, 1, -1, 0x00FF00u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vattr::pack(c.x, c.y, c.z), c.packed) << c.x << " " << c.y << " " << c.z;
    }
}

// Checks that the rows are copied unchanged and the packs match them, first through
// setRenderContextCamera and then through prepareCameraAttributes alone. The second camera
// permutes the axes, so a pack built from the wrong row or component differs from the expected
// one.
TEST(VertexAttributeCamera, SetCameraCopiesTheRowsAndPreparesThePacks) {
    struct Case {
        const char* name;
        float world[16];
        Vector4 viewDir;
        std::uint32_t packV, packR, packNegU;
        std::uint32_t cornerNormal[4], cornerReflection[4];
    };
    const Case cases[] = {
        {"identity",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1},
         {0, 0, -1, 0},
         kAttrPosZ,
         kAttrPosX,
         kAttrNegY,
         {kAttrCornerNormal[0], kAttrCornerNormal[1], kAttrCornerNormal[2], kAttrCornerNormal[3]},
         {kAttrCornerReflection[0], kAttrCornerReflection[1], kAttrCornerReflection[2],
          kAttrCornerReflection[3]}},
        // R = -z, U = y, V = x: corner i's normal is (0.6, y_i, -x_i), its reflection
        // (-0.6, y_i, -x_i).
        {"turned about y",
         {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 6, 7, 1},
         {-1, 0, 0, 0},
         kAttrPosX,
         kAttrNegZ,
         kAttrNegY,
         {0xCCD9D9u, 0xCC25D9u, 0xCCD925u, 0xCC2525u},
         {0x32D9D9u, 0x3225D9u, 0x32D925u, 0x322525u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S_EFFECT_RENDER_CONTEXT context{};
        // Fills the packs with a pattern first, so that one left unwritten does not pass by
        // happening to be zero.
        std::memset(&context.attributes, 0xA5, sizeof context.attributes);
        setRenderContextCamera(context, c.world, c.viewDir);
        const Vector4* rows[4] = {&context.cameraRight, &context.cameraUp, &context.cameraForward,
                                  &context.cameraPos};
        for (int r = 0; r < 4; ++r) {
            // Row r starts at float 4r of the matrix. The comparison takes in all four floats, so
            // the fourth entry, 0 for the axes and 1 for the position, has to be copied too.
            EXPECT_EQ(std::memcmp(rows[r], c.world + 4 * r, sizeof(Vector4)), 0) << "row " << r;
        }
        EXPECT_EQ(std::memcmp(&context.viewDir, &c.viewDir, sizeof(Vector4)), 0);
        // A reference, not a copy, so the checks after the second preparation see the new packs.
        const S_EFFECT_CAMERA_ATTRIBUTES& a = context.attributes;
        EXPECT_EQ(a.packV, c.packV);
        EXPECT_EQ(a.packR, c.packR);
        // The second copy of the right axis must equal the first; the cases therefore hold no
        // value of its own for it.
        EXPECT_EQ(a.packR2, c.packR);
        EXPECT_EQ(a.packNegU, c.packNegU);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(a.cornerNormal[i], c.cornerNormal[i]) << "corner " << i;
            EXPECT_EQ(a.cornerReflection[i], c.cornerReflection[i]) << "corner " << i;
        }
        // Moving the rows by hand and preparing again follows them.
        context.cameraRight = {0, 1, 0, 0};
        context.cameraUp = {-1, 0, 0, 0};
        // Assigning the rows does not touch the packs, so this call is what brings them up to
        // date. The new axes are the old ones turned a quarter: right is +y and up is -x, so the
        // negated up axis packs as +x.
        prepareCameraAttributes(context);
        EXPECT_EQ(a.packR, kAttrPosY);
        EXPECT_EQ(a.packNegU, kAttrPosX);
    }
}

// Goes through both ends, which must return the inputs unchanged, and values of t inside and
// outside 0 to 1. In the 0.25 case neighbouring bytes move in opposite directions, 255 x 0.75 =
// 191.25 next to 255 x 0.25 = 63.75, so bytes that influenced each other would show.
TEST(VertexAttributeCamera, LerpColourBlendsEachByteOnItsOwn) {
    struct Case {
        std::uint32_t a, b;
        float t;
        std::uint32_t blended;
    };
    const Case cases[] = {
        {0x12345678u, 0x9ABCDEF0u, 0.0f, 0x12345678u},
        {0x12345678u, 0x9ABCDEF0u, 1.0f, 0x9ABCDEF0u},
        {0xFF00FF00u, 0x00FF00FFu, 0.25f, 0xBF3FBF3Fu},  // 191.25 and 63.75 truncated
        {0x00000000u, 0x000000FFu, 0.5f, 0x0000007Fu},   // no carry out of a byte
        {0x00000000u, 0x80808080u, 2.0f, 0xFFFFFFFFu},   // 256 clamped
        {0x10101010u, 0xFFFFFFFFu, -1.0f, 0x00000000u},  // 32 - 255 clamped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lerpColour(c.a, c.b, c.t), c.blended)
            << std::hex << c.a << " " << c.b << " " << c.t;
    }
}

}  // namespace
}  // namespace mgfx
