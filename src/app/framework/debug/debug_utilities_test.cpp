// The debug tools' helpers as tables: rectangles, remap, points, free runs, the rectangle
// fall-off, grid weights, segments, the draw-priority toggle, stream ranges, cloth records and
// string find.
#include "app/framework/debug/debug_utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "gfx/cloth/chara/cloth_records.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "testing/test_model_builder.h"

namespace debug_utilities_test {
namespace {

// Runs each debug helper on small inputs whose answers can be worked out by hand. Most tests loop
// over a local table of cases and name the failing case in the message. Outputs are often filled
// with a marker value first, so a refused call can be shown to have written nothing. The tests
// share no changing state; the priority test builds its own models, and the stream test takes its
// device from a fixture.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// A point on the right or bottom edge is outside, so rectangles that share an edge never both hold
// a point. NaN is outside because every ordered comparison with it is false.
TEST(DebugUtilities, PointInRectangleTakesLeftAndTopEdgesOnly) {
    const S_DEBUG_RECT r{10, 20, 30, 40};
    struct Case {
        float a, b;
        bool inside;
    };
    const Case cases[] = {
        {10, 20, true},      {29.999f, 39.999f, true}, {30, 25, false}, {15, 40, false},
        {9.999f, 25, false}, {15, 19.999f, false},     {20, 30, true},  {kNan, 30, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(debugPointInRect(r, c.a, c.b), c.inside) << c.a << "," << c.b;
    }
}

TEST(DebugUtilities, RemapDistanceAndPointHelpers) {
    struct RemapCase {
        float a, b, c, d, e, want;
    };
    // The first case is 5 / 10 x 100 + 100 = 150. The input 15 gives 1.5, so nothing is clamped.
    // The last two run one range backwards: (2 - 4) / (0 - 4) = 0.5, then 0.5 x 2 - 1 = 0; and 0.5
    // x -10 + 10 = 5.
    const RemapCase remaps[] = {
        {5, 0, 10, 100, 200, 150}, {0, 0, 10, 100, 200, 100}, {10, 0, 10, 100, 200, 200},
        {15, 0, 10, 0, 1, 1.5f},   {2, 4, 0, -1, 1, 0},       {3, 2, 4, 10, 0, 5},
    };
    for (const RemapCase& c : remaps) {
        EXPECT_FLOAT_EQ(debugRemap(c.a, c.b, c.c, c.d, c.e), c.want) << c.a;
    }

    EXPECT_FLOAT_EQ(debugDistance({1, 2, 3, 9}, {4, 6, 3, -9}), 5.0f);  // w is not used
    EXPECT_FLOAT_EQ(debugDistance({0, 0, 0, 0}, {2, 3, 6, 0}), 7.0f);

    Vector4 out{};
    // The w of 7 comes from the source point; the direction's w of 5 must not be mixed in.
    debugOffsetPoint(&out, {1, 2, 3, 7}, {1, 0, -1, 5}, 2.0f);
    EXPECT_EQ(out.x, 3);
    EXPECT_EQ(out.y, 2);
    EXPECT_EQ(out.z, 1);
    EXPECT_EQ(out.w, 7);
    // The factor is 1 / 4, so 2 becomes 0.5. Powers of two keep the results exact, which is why
    // plain equality works here.
    debugScalePoint(&out, {2, 4, -8, 3}, 4.0f);
    EXPECT_EQ(out.x, 0.5f);
    EXPECT_EQ(out.y, 1.0f);
    EXPECT_EQ(out.z, -2.0f);
    EXPECT_EQ(out.w, 3.0f);
    debugSubtractPoint(&out, {5, 5, 5, 6}, {1, 2, 3, 100});
    EXPECT_EQ(out.x, 4);
    EXPECT_EQ(out.y, 3);
    EXPECT_EQ(out.z, 2);
    EXPECT_EQ(out.w, 6);
}

TEST(DebugUtilities, FreeRunsAreMaximalRunsOfClearEntries) {
    struct Case {
        const char* taken;  // one character per entry, 'x' taken
        std::vector<S_DEBUG_RUN> runs;
    };
    // The cases cover no entries, no free entry, one run over the whole array, and runs that touch
    // the first or last entry. A run that reaches the end has no taken entry after it to close it.
    const Case cases[] = {
        {"", {}},
        {"xxx", {}},
        {"...", {{0, 2}}},
        {"x..x.", {{1, 2}, {4, 4}}},
        {".x.xx..", {{0, 0}, {2, 2}, {5, 6}}},
    };
    for (const Case& c : cases) {
        const auto n = static_cast<std::uint32_t>(std::strlen(c.taken));
        std::vector<S_DEBUG_RUN_ENTRY> entries(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::memset(&entries[i], 0xFE, sizeof entries[i]);  // every other bit set
            // Taken and free entries differ in bit 0 of this byte alone, so a helper that tested
            // the whole byte, or another one, would fail.
            entries[i].flags = c.taken[i] == 'x' ? 0xFF : 0xFE;
        }
        // With a null output the helper only counts, so a caller can size its array first, as the
        // next lines do.
        EXPECT_EQ(findDebugFreeRuns(entries.data(), n, nullptr, 0), c.runs.size()) << c.taken;
        // One slot more than needed, filled with 99, shows that the helper stops after the last
        // run even when there is room.
        std::vector<S_DEBUG_RUN> got(c.runs.size() + 1, S_DEBUG_RUN{99, 99});
        ASSERT_EQ(findDebugFreeRuns(entries.data(), n, got.data(),
                                    static_cast<std::uint32_t>(got.size())),
                  c.runs.size())
            << c.taken;
        for (std::size_t r = 0; r < c.runs.size(); ++r) {
            EXPECT_EQ(got[r].first, c.runs[r].first) << c.taken << " run " << r;
            EXPECT_EQ(got[r].last, c.runs[r].last) << c.taken << " run " << r;
        }
        EXPECT_EQ(got[c.runs.size()].first, 99u) << "nothing past the runs";
    }
    // A short output takes the first runs and the count stays whole.
    std::vector<S_DEBUG_RUN_ENTRY> entries(5);
    entries[1].flags = 1;
    entries[3].flags = 1;
    S_DEBUG_RUN one[1] = {{99, 99}};
    // The vector starts its entries at zero, so entries 0, 2 and 4 are free: three runs of one
    // entry each, of which only the first fits.
    EXPECT_EQ(findDebugFreeRuns(entries.data(), 5, one, 1), 3u);
    EXPECT_EQ(one[0].first, 0u);
    EXPECT_EQ(one[0].last, 0u);
}

// Outer [0, 100) x [0, 60), inner [20, 80) x [10, 40): left and right bands 20 wide, top 10 and
// bottom 20 high; the outer value 0, the inner value 1.
constexpr S_RECT_FALLOFF kFalloff{{0, 0, 100, 60}, {20, 10, 80, 40}, 0.0f, 1.0f};

TEST(DebugUtilities, RectangleFalloffInEveryBand) {
    struct Case {
        const char* band;
        float a, b;
        float want;
    };
    // The diagonal point lies 7.07 left of the inner corner in a band 20 wide, and 3.54 above it
    // in a band 10 high. Both shares are 0.354, and the root of their squares' sum is 0.5.
    const float halfway = 1.0f - 0.5f;  // a corner point halfway to the ellipse
    // Side bands blend by distance over band width: at (50, 45) the point is 5 into a band 20
    // high, giving 1 - 0.25 = 0.75. Corners use the ellipse: (1, 59) has shares of 0.95 and 0.95,
    // a length of 1.34, so it gets the outer value though it is inside the outer rectangle. The
    // 9.999999 rows sit just above the inner top edge to reach the corner blend and not the side
    // band.
    const Case cases[] = {
        {"inner", 50, 25, 1},
        {"inner top-left edge", 20, 10, 1},
        {"outside right", 100, 25, 0},
        {"outside below", 50, 60, 0},
        {"outside far", -5, -5, 0},
        {"left band, outer edge", 0, 25, 0},
        {"left band, middle", 10, 25, 0.5f},
        {"right band", 90, 20, 0.5f},
        {"right band at the inner edge", 80, 20, 1},  // outside the inner, the blend's end
        {"top band", 50, 5, 0.5f},
        {"bottom band", 50, 45, 0.75f},
        {"left band on the inner top edge's row", 10, 10, 0.5f},
        {"top-left corner on the ellipse's x axis", 10, 9.999999f, 0.5f},
        {"top-left corner, diagonal halfway", 20 - 10 * std::sqrt(0.5f), 10 - 5 * std::sqrt(0.5f),
         halfway},
        {"top-right corner on the ellipse's x axis", 90, 9.999999f, 0.5f},
        {"bottom-right corner, vertical", 80, 50, 0.5f},
        {"bottom-left corner past the ellipse", 1, 59, 0},
        {"bottom-right corner at the corner", 80, 40, 1},
        {"bottom-right corner within epsilon", 80.0011f, 40, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(rectFalloffValue(kFalloff, c.a, c.b), c.want, 1e-4f) << c.band;
    }
    // Just past epsilon the elliptic blend starts: nearly, but not exactly, the inner value.
    const float past = rectFalloffValue(kFalloff, 80.0013f, 40);
    EXPECT_LT(past, 1.0f);
    EXPECT_GT(past, 0.999f);
    EXPECT_EQ(rectFalloffValue(kFalloff, kNan, 25), 0.0f) << "NaN is outside";
    // Other values than 0 and 1.
    const S_RECT_FALLOFF scaled{{0, 0, 100, 60}, {20, 10, 80, 40}, 2.0f, -2.0f};
    // An outer value above the inner one must blend downwards. Halfway gives 2 + 0.5 x -4 = 0; at
    // 85 the point is a quarter of the way out, so 2 + 0.75 x -4 = -1.
    EXPECT_NEAR(rectFalloffValue(scaled, 10, 25), 0.0f, 1e-5f);
    EXPECT_NEAR(rectFalloffValue(scaled, 85, 25), -1.0f, 1e-5f);
}

TEST(DebugUtilities, GridWeightsFollowTheFalloffOfRowAndColumnShares) {
    // Three columns by three rows, uneven spacing: columns at x 0, 1, 4; rows at y 0, 3, 4.
    const float xs[3] = {0, 1, 4};
    // The spacing is uneven so that shares by length differ from shares by index: the middle
    // column is at 1 / 4 = 0.25, not 0.5, and the middle row at 3 / 4 = 0.75.
    const float ys[3] = {0, 3, 4};
    Vector4 grid[9];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) grid[r * 3 + c] = {xs[c], ys[r], 0, 1};
    }
    // A fall-off over the unit square: inner [0.25, 1) x [0.5, 1) with value 1, outer value 0.
    const S_RECT_FALLOFF unit{{0, 0, 1, 1}, {0.25f, 0.5f, 1, 1}, 0.0f, 1.0f};
    float weights[9];
    std::fill(std::begin(weights), std::end(weights), -1.0f);
    S_GRID_WEIGHT_CHUNK chunk{kGridWeightTag, 9, weights};
    ASSERT_TRUE(writeGridWeights(&chunk, grid, 9, 3, unit));
    // Row shares 0, 0.25, 1; column shares 0, 0.75, 1. Shares of 1 fall outside the outer
    // rectangle (its right and bottom edges are exclusive).
    const float want[9] = {1, 1, 1, rectFalloffValue(unit, 0, 0.75f), 1, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(weights[i], want[i]) << i;
    EXPECT_FLOAT_EQ(want[3], 0.0f) << "the left band's outer edge";

    struct Refusal {
        const char* why;
        std::uint32_t tag, room, count, columns;
    };
    const Refusal refusals[] = {
        {"another tag", 0x424C5731, 9, 9, 3},
        {"too little room", kGridWeightTag, 8, 9, 3},
        {"no columns", kGridWeightTag, 9, 9, 0},
        {"not whole rows", kGridWeightTag, 9, 8, 3},
    };
    for (const Refusal& r : refusals) {
        std::fill(std::begin(weights), std::end(weights), -1.0f);
        S_GRID_WEIGHT_CHUNK c{r.tag, r.room, weights};
        EXPECT_FALSE(writeGridWeights(&c, grid, r.count, r.columns, unit)) << r.why;
        // An accepted call would have put 1.0 in the first weight, so the -1 left there shows that
        // the check comes before any write.
        EXPECT_EQ(weights[0], -1.0f) << r.why << ": nothing written";
    }
    // A grid whose points coincide has no length: every share is 0.
    Vector4 flat[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    S_GRID_WEIGHT_CHUNK c{kGridWeightTag, 4, weights};
    ASSERT_TRUE(writeGridWeights(&c, flat, 4, 2, unit));
    // Vertices 2 and 3 are in the second row, where the fall-off is used. Their row and column
    // lengths total 0, and a plain division would give NaN.
    EXPECT_EQ(weights[2], rectFalloffValue(unit, 0, 0));
    EXPECT_EQ(weights[3], rectFalloffValue(unit, 0, 0));
}

TEST(DebugUtilities, SegmentLengthsOfChainsAndOfTwoNodes) {
    const Vector4 nodes[6] = {{0, 0, 0, 1}, {5, 5, 5, 1}, {3, 4, 0, 1},
                              {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 13, 1}};
    S_DEBUG_SEGMENT segments[3] = {};
    // Chain k runs from node k x 3 to k x 3 + 2. The length is the straight line between the end
    // nodes: (0, 0, 0) to (3, 4, 0) is 5, and the middle node at (5, 5, 5) adds nothing.
    ASSERT_TRUE(buildChainSegments(segments, nodes, 6, 3, 2));
    EXPECT_EQ(segments[0].first, 0u);
    EXPECT_EQ(segments[0].last, 2u);
    EXPECT_FLOAT_EQ(segments[0].length, 5.0f);
    EXPECT_EQ(segments[1].first, 3u);
    EXPECT_EQ(segments[1].last, 5u);
    EXPECT_FLOAT_EQ(segments[1].length, 12.0f);
    // With one node per chain the first and last node are the same, so the length is 0; this is
    // accepted, unlike a chain of no nodes.
    ASSERT_TRUE(buildChainSegments(segments, nodes, 6, 1, 3));  // one-node chains
    EXPECT_EQ(segments[2].first, 2u);
    EXPECT_EQ(segments[2].last, 2u);
    EXPECT_EQ(segments[2].length, 0.0f);

    // The sevens are a marker; they must outlast all three refused calls below.
    segments[0] = {7, 7, 7};
    EXPECT_FALSE(buildChainSegments(segments, nodes, 6, 4, 2)) << "eight nodes needed";
    EXPECT_FALSE(buildChainSegments(segments, nodes, 6, 0, 2));
    // The product is 2 to the power 62, which is 0 in 32 bits and would seem to fit in six nodes.
    // The node count has to be worked out without that wrap.
    EXPECT_FALSE(buildChainSegments(segments, nodes, 6, 0x80000000u, 0x80000000u));
    EXPECT_EQ(segments[0].first, 7u);

    S_DEBUG_SEGMENT one{};
    // The nodes may be given in falling order and are kept that way. The length is the root of 1 +
    // 1 + 169 = 171.
    ASSERT_TRUE(buildSegment(&one, nodes, 6, 5, 0));
    EXPECT_EQ(one.first, 5u);
    EXPECT_EQ(one.last, 0u);
    EXPECT_FLOAT_EQ(one.length, std::sqrt(171.0f));
    // Index 6 is one past the last node; it is refused on either end, and the segment keeps its
    // earlier values.
    EXPECT_FALSE(buildSegment(&one, nodes, 6, 6, 0));
    EXPECT_FALSE(buildSegment(&one, nodes, 6, 0, 6));
    EXPECT_EQ(one.first, 5u);
}

TEST(DebugUtilities, ThePriorityToggleMovesKindOneEntriesByTenThousandKeepingTheSign) {
    struct Case {
        std::uint16_t word;
        std::uint16_t on, off;
    };
    // Words at 10000 or more lose 10000 first, so 10042 is unchanged by "on" and becomes 42 by
    // "off". The two largest words show that "on" does not carry into bit 15: 32767 goes down to
    // 22767 and back up. Each sign variant must give the same low bits as its plain twin.
    const Case cases[] = {
        {0, 10000, 0},
        {42, 10042, 42},
        {10042, 10042, 42},
        {0x8000 | 42, 0x8000 | 10042, 0x8000 | 42},
        {0x8000 | 10042, 0x8000 | 10042, 0x8000 | 42},
        {0x7FFF, 0x7FFF, 0x7FFF - 10000},
        {0xFFFF, 0xFFFF, 0x8000 | (0x7FFF - 10000)},
    };
    z64test::TestModelSpec spec;
    z64test::TestHeaderList list;
    for (const Case& c : cases) {
        z64test::TestDrawHeader h;
        h.kind = 1;
        // The priority word is stored in the header's materialNumber, and the checks below read it
        // back from the mesh under the same name.
        h.materialNumber = c.word;
        list.main.push_back(h);
    }
    z64test::TestDrawHeader other;  // kind 2: untouched
    other.kind = 2;
    other.materialNumber = 42;
    // It goes in the second part of the list, so the checks find it after all the cases, at index
    // std::size(cases).
    list.second.push_back(other);
    spec.casters[0].push_back(list);
    spec.casters[1].push_back(list);  // a second group with the same entries

    // Each direction from the words as built; a second "on" changes nothing (a second "off"
    // would take 10000 off words of 20000 and more again).
    for (const bool on : {true, false}) {
        // A new model for each direction makes the first toggle start from the words in the table,
        // not from the other direction's results.
        z64test::TestModelData* model = z64test::TestModelData::create(spec);
        ASSERT_NE(model, nullptr);
        for (int pass = 0; pass < (on ? 2 : 1); ++pass) {
            toggleModelDrawPriority(model, on);
            for (std::uint32_t g = 0; g < 2; ++g) {
                mgfx::S_MODEL_MESH* const* meshes = model->meshGroups->groups()[g]->meshes();
                for (std::size_t i = 0; i < std::size(cases); ++i) {
                    // The meshes are expected in the order the headers were added, so index i
                    // matches case i in both groups.
                    EXPECT_EQ(meshes[i]->materialNumber(), on ? cases[i].on : cases[i].off)
                        << "word " << cases[i].word << (on ? " on" : " off") << ", group " << g;
                }
                EXPECT_EQ(meshes[std::size(cases)]->materialNumber(), 42u) << "kind 2";
            }
        }
        // Off after on gives back the words below 10000.
        toggleModelDrawPriority(model, true);
        toggleModelDrawPriority(model, false);
        mgfx::S_MODEL_MESH* const* meshes = model->meshGroups->groups()[0]->meshes();
        // Meshes 1 and 3 were built with 42, without and with the sign bit. Both must come back to
        // it whichever direction the loop ran first.
        EXPECT_EQ(meshes[1]->materialNumber(), 42u);
        EXPECT_EQ(meshes[3]->materialNumber(), 0x8000u | 42u);
        model->release();
    }
    // A null model is accepted and nothing happens.
    toggleModelDrawPriority(nullptr, true);
}

TEST(DebugUtilities, ClothListsRegisterTheHolderUnderKeyOneAndRemoveIt) {
    mgfx::CClothRecordList cloth[4];
    int otherRecord = 0;
    // This object already has a record under another key, so adding the holder must give two
    // records, and removing it must leave this one.
    cloth[0].registerClothRecord(&otherRecord, 2);
    mgfx::CClothRecordList* first[2] = {&cloth[0], nullptr};  // a null entry is passed over
    mgfx::CClothRecordList* third[2] = {&cloth[1], &cloth[2]};
    mgfx::CClothRecordList* fifth[1] = {&cloth[3]};
    // The fourth list is null yet has a count of 4, so the helper must check the list pointer
    // before it trusts the count.
    S_DEBUG_CLOTH_HOLDER holder{{first, nullptr, third, nullptr, fifth}, {2, 0, 2, 4, 1}};

    setDebugClothRecords(&holder, true);
    for (const mgfx::CClothRecordList& c : cloth) {
        EXPECT_TRUE(c.hasClothRecord(&holder, kDebugClothKey));
    }
    EXPECT_EQ(cloth[0].clothRecordCount(), 2u);
    setDebugClothRecords(&holder, true);  // again: kept once
    // The second "on" must not add a duplicate, so cloth[1], which had no other record, still
    // holds exactly one.
    EXPECT_EQ(cloth[1].clothRecordCount(), 1u);

    setDebugClothRecords(&holder, false);
    for (const mgfx::CClothRecordList& c : cloth) {
        EXPECT_FALSE(c.hasClothRecord(&holder, kDebugClothKey));
    }
    EXPECT_TRUE(cloth[0].hasClothRecord(&otherRecord, 2)) << "other keys stay";
    // A null holder is accepted and does nothing.
    setDebugClothRecords(nullptr, true);
}

TEST(DebugUtilities, StringFindAnswersTheFirstOccurrence) {
    const char text[] = "abcabcd";
    struct Case {
        const char* pattern;
        int at;  // -1: absent
    };
    // "abcd" matches three characters at 0 and then fails, so the search has to start again and
    // find it at 3. "abcabcde" is one character longer than the text, so the comparison must stop
    // at the text's end.
    const Case cases[] = {{"abc", 0}, {"bca", 1},  {"cd", 5}, {"d", 6},
                          {"", 0},    {"abcd", 3}, {"x", -1}, {"abcabcde", -1}};
    for (const Case& c : cases) {
        const char* found = findDebugString(text, c.pattern);
        if (c.at < 0) {
            EXPECT_EQ(found, nullptr) << c.pattern;
        } else {
            EXPECT_EQ(found, text + c.at) << c.pattern;
        }
    }
    // A null text or a null pattern gives null, unlike an empty pattern, which gives the text
    // itself.
    EXPECT_EQ(findDebugString(nullptr, "a"), nullptr);
    EXPECT_EQ(findDebugString(text, nullptr), nullptr);
}

class DebugUtilitiesStream : public mgfx::testing::DeviceTest {};

TEST_F(DebugUtilitiesStream, ARangeLockGivesTheAddressInsideTheStream) {
    mgfx::CDX9VertexStream* stream = device->createVertexStream(nullptr, 256, 1);
    ASSERT_NE(stream, nullptr);
    void* at = nullptr;
    // The range ends exactly at the stream's size, 64 + 192 = 256, the largest size allowed from
    // this offset.
    ASSERT_TRUE(lockDebugStreamRange(stream, 64, 192, &at));
    ASSERT_NE(at, nullptr);
    std::memset(at, 0x5A, 192);
    stream->unlock();
    const std::uint8_t* bytes = stream->m_buffer->bytes();
    // The byte before the range is still 0, so the returned address really starts at offset 64;
    // the last byte of the stream shows that the whole range was reached.
    EXPECT_EQ(bytes[63], 0);
    EXPECT_EQ(bytes[64], 0x5A);
    EXPECT_EQ(bytes[255], 0x5A);

    struct Refusal {
        const char* why;
        std::uint32_t offset, size;
    };
    // The first range ends at 257, one byte too far. The second sums to 0x10 in 32 bits, which
    // looks like a small valid end, so the check must not rely on that wrapped sum.
    const Refusal refusals[] = {{"past the end", 64, 193}, {"wrapping", 0xFFFFFFF0u, 0x20}};
    for (const Refusal& r : refusals) {
        // The output starts as some non-null address, so the null seen afterwards must have been
        // written by the refused call.
        at = stream;
        EXPECT_FALSE(lockDebugStreamRange(stream, r.offset, r.size, &at)) << r.why;
        EXPECT_EQ(at, nullptr) << r.why;
        // A refused call must not leave the buffer locked, since a caller that gets false has no
        // reason to unlock.
        EXPECT_FALSE(stream->m_buffer->locked()) << r.why;
    }
    // Without a buffer: null and false.
    d3d9::IDirect3DVertexBuffer9* buffer = stream->m_buffer;
    // The buffer is only taken out for this check. It goes back before release, so that the stream
    // ends with the buffer it was created with.
    stream->m_buffer = nullptr;
    at = stream;
    EXPECT_FALSE(lockDebugStreamRange(stream, 0, 4, &at));
    EXPECT_EQ(at, nullptr);
    stream->m_buffer = buffer;
    at = stream;
    // A null stream is refused in the same way, and the output is still set to null.
    EXPECT_FALSE(lockDebugStreamRange(nullptr, 0, 4, &at));
    EXPECT_EQ(at, nullptr);
    stream->release();
}

}  // namespace
}  // namespace debug_utilities_test
