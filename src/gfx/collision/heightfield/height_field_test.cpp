// Tests of the height-field data object: the file and its refusals, the grid parameters, the
// addressing and cell triangles, the height under a point, and the kind-7 description.
#include "gfx/collision/heightfield/height_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gfx/collision/collision_test_expect.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/shape/collision_vector.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/height_field_writer.h"
#include "testing/known_answer.h"

namespace hf_height_field_test {

using mgfx::CCollisionHeightFieldData;
using z64test::HeightFieldSource;

// 2 x 2 cells of size 2; rows of samples along z. Cell (0, 0) is cut by flag 0, cell (1, 0) by
// flag 1, cell (0, 1) by flag 7 (taken as 1), cell (1, 1) by flag 0.
HeightFieldSource twoByTwo() {
    HeightFieldSource source;
    source.cellsX = 2;
    source.cellsZ = 2;
    source.cellSize = 2.0f;
    // Two cells need three samples per axis, and sample (i, j) is entry 3 j + i: the 6 is sample
    // (2, 1).
    source.heights = {0, 4, 2,  //
                      8, 0, 6,  //
                      2, 4, 0};
    // The last column and the last row start no cell. Their flags are stored in the file but cut
    // nothing.
    source.diagonals = {0, 1, 0,  //
                        7, 0, 0,  //
                        0, 0, 0};
    return source;
}

// Loads through a stream that ends with the call. A result that is not null carries one reference,
// which the caller must release.
CCollisionHeightFieldData* loadBytes(const std::vector<std::uint8_t>& file,
                                     mgfx::IMemoryAllocator* allocator) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
    return CCollisionHeightFieldData::load(&stream, allocator);
}

// Releases a test object at scope end.
struct Held {
    CCollisionHeightFieldData* data;
    // Takes over the caller's reference without adding one; copying is deleted so that it is
    // released once. Null is accepted, which lets a test assert on data after construction.
    explicit Held(CCollisionHeightFieldData* d) : data(d) {}
    ~Held() {
        if (data != nullptr) data->release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    CCollisionHeightFieldData* operator->() const { return data; }
};

TEST(HeightFieldFileTest, LoadsAWriterFileIntoOneBlock) {
    const HeightFieldSource source = twoByTwo();
    const std::vector<std::uint8_t> file = z64test::heightFieldFile(source);
    z64test::FailingAllocator allocator;
    CCollisionHeightFieldData* data = loadBytes(file, &allocator);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getRefCount(), 1);
    EXPECT_EQ(allocator.live(), 1);
    // Head and image share one block: 48 bytes of head and 9 * 4 + 32 = 68 bytes of file make 116
    // under tag 28.
    EXPECT_EQ(allocator.getTagUsedSize(28), CCollisionHeightFieldData::headSize() + file.size());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 16, 0u);
    EXPECT_EQ(CCollisionHeightFieldData::headSize(), 48u);
    EXPECT_EQ(std::memcmp(data->image(), file.data(), file.size()), 0);
    EXPECT_EQ(data->allocator(), &allocator);

    EXPECT_EQ(data->cellsX(), 2);
    EXPECT_EQ(data->cellsZ(), 2);
    EXPECT_EQ(data->cellSize(), 2.0f);
    EXPECT_EQ(data->minHeight(), 0.0f);
    EXPECT_EQ(data->maxHeight(), 8.0f);
    EXPECT_EQ(data->heightRange(), 8.0f);
    EXPECT_EQ(data->width(), 4.0f);
    EXPECT_EQ(data->depth(), 4.0f);
    EXPECT_EQ(data->offsetX(), 0.0f);
    EXPECT_EQ(data->offsetY(), 0.0f);
    EXPECT_EQ(data->offsetZ(), 0.0f);
    for (std::uint32_t j = 0; j < 3; ++j) {
        for (std::uint32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << i << ", " << j);
            const std::size_t k = j * 3 + i;
            // One quantum is 8 / 16777215 high. Two of them are allowed, for the truncation when
            // writing and the rounding when reading.
            EXPECT_NEAR(data->sampleHeight(i, j), source.heights[k], 8.0f / 16777215.0f * 2);
            EXPECT_EQ(data->diagonalFlag(i, j), source.diagonals[k]);
            // The upper 24 bits of a sample word hold the height quantum, the low 8 bits the
            // diagonal flag.
            EXPECT_EQ(data->sample(i, j) >> 8,
                      z64test::heightFieldQuantum(source.heights[k], 0.0f, 8.0f));
        }
    }
    // The copy from memory is the same object, independent of the caller's buffer.
    std::vector<std::uint8_t> buffer = file;
    CCollisionHeightFieldData* copy =
        CCollisionHeightFieldData::createFromImage(buffer.data(), buffer.size(), &allocator);
    ASSERT_NE(copy, nullptr);
    // Overwrites the samples behind the 32-byte header, so an object still reading the caller's
    // buffer would fail the comparison that follows.
    std::fill(buffer.begin() + 32, buffer.end(), 0xFF);
    EXPECT_EQ(std::memcmp(copy->image(), file.data(), file.size()), 0);
    EXPECT_EQ(copy->getRefCount(), 1);
    copy->release();
    // The added reference must keep the object alive through the first release; the block goes
    // back to the allocator with the last one.
    data->addRef();
    data->release();
    EXPECT_EQ(allocator.live(), 1);
    data->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST(HeightFieldFileTest, TheOneCellKnownAnswerFileLoadsWithItsValues) {
    const std::vector<std::uint8_t> file =
        z64test::readKnownAnswer("src/gfx/collision/testdata/one_cell.mhz");
    ASSERT_EQ(file.size(), 48u);
    z64test::FailingAllocator allocator;
    Held data(CCollisionHeightFieldData::createFromImage(file.data(), file.size(), &allocator));
    ASSERT_NE(data.data, nullptr);
    EXPECT_EQ(data->cellsX(), 1);
    EXPECT_EQ(data->cellsZ(), 1);
    EXPECT_EQ(data->cellSize(), 2.0f);
    EXPECT_EQ(data->minHeight(), 1.0f);
    EXPECT_EQ(data->maxHeight(), 9.0f);
    // Quanta trunc((h - 1) / 8 * 16777215); the flag of the only cell is 1.
    EXPECT_EQ(data->sample(0, 0), 0x00000001u);
    // 0x3FFFFF is 4194303, a quarter of 16777215 cut down from 4194303.75. It stands for height 1
    // + 8 / 4 = 3, and the low byte holds flag 0.
    EXPECT_EQ(data->sample(1, 0), 0x3FFFFF00u);
    EXPECT_EQ(data->sample(0, 1), 0x7FFFFF00u);
    EXPECT_EQ(data->sample(1, 1), 0xFFFFFF00u);
    // The highest quantum must decode to the upper limit. The centre height below then tells the
    // two cuts apart: the flag-1 diagonal averages 1 and 9 to 5, the other one would average 3 and
    // 5 to 4.
    EXPECT_NEAR(data->sampleHeight(1, 1), 9.0f, 1e-5f);
    // The centre of a flag-1 cell lies on its diagonal from (0, 0) to (1, 1).
    EXPECT_NEAR(data->heightAt(1.0f, 1.0f), 5.0f, 1e-5f);

    Held streamed(loadBytes(file, &allocator));
    ASSERT_NE(streamed.data, nullptr);
    EXPECT_EQ(std::memcmp(streamed->image(), data->image(), 48), 0);
}

TEST(HeightFieldFileTest, RefusesBadFilesWithNothingAllocated) {
    // The right size of the twoByTwo file, 68 bytes. It must stay a compile-time constant: the
    // lambdas below use it without a capture, and a lambda with a capture would not convert to the
    // function pointer in Case.
    const std::uint32_t full = 9 * 4 + 32;
    struct Case {
        std::string what;
        void (*damage)(HeightFieldSource&);
        bool validHeader;  // the header passes: load allocates, then fails on the body
    };
    const std::vector<Case> cases = {
        {"short header", [](HeightFieldSource& s) { s.length = 31; }, false},
        {"tag", [](HeightFieldSource& s) { s.tag = 0x5A484D5E; }, false},
        {"version 0000", [](HeightFieldSource& s) { s.version = 0x30303030; }, false},
        {"version 0101", [](HeightFieldSource& s) { s.version = 0x31303130; }, false},
        {"size field short", [](HeightFieldSource& s) { s.sizeField = full - 4; }, false},
        {"size field long", [](HeightFieldSource& s) { s.sizeField = full + 4; }, false},
        {"size field wrapping",
         [](HeightFieldSource& s) {
             // (65535 + 1)(65535 + 1) 4 + 32 wraps to 32 in 32 bits.
             s.cellsX = 65535;
             s.cellsZ = 65535;
             // Matches the wrapped product, so a size check done in 32 bits would accept these
             // counts. The refusal has to come from wider arithmetic or a limit on the counts.
             s.sizeField = 32;
             s.length = 64;
         },
         false},
        {"no cells along x",
         [](HeightFieldSource& s) {
             s.cellsX = 0;
             // The size that fits the damaged counts, (0 + 1) * (2 + 1) samples. With it the size
             // check has nothing to object to, and the zero count itself must be what is refused.
             s.sizeField = 3 * 4 + 32;
         },
         false},
        {"no cells along z",
         [](HeightFieldSource& s) {
             s.cellsZ = 0;
             // Agrees with (2 + 1) * (0 + 1) samples, for the same reason as along x.
             s.sizeField = 3 * 4 + 32;
         },
         false},
        {"cell size 0", [](HeightFieldSource& s) { s.cellSize = 0.0f; }, false},
        {"cell size negative", [](HeightFieldSource& s) { s.cellSize = -2.0f; }, false},
        {"cell size not a number",
         [](HeightFieldSource& s) { s.cellSize = std::numeric_limits<float>::quiet_NaN(); }, false},
        {"cell size infinite",
         [](HeightFieldSource& s) { s.cellSize = std::numeric_limits<float>::infinity(); }, false},
        {"lowest height not a number",
         [](HeightFieldSource& s) { s.minHeight = std::numeric_limits<float>::quiet_NaN(); },
         false},
        {"highest height infinite",
         [](HeightFieldSource& s) { s.maxHeight = std::numeric_limits<float>::infinity(); }, false},
        {"short body", [](HeightFieldSource& s) { s.length = full - 1; }, true},
        {"header only", [](HeightFieldSource& s) { s.length = 32; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from an undamaged source for each case, so a refusal can be put down to that one
        // change.
        HeightFieldSource source = twoByTwo();
        c.damage(source);
        const std::vector<std::uint8_t> file = z64test::heightFieldFile(source);
        z64test::FailingAllocator allocator;
        EXPECT_EQ(loadBytes(file, &allocator), nullptr);
        // A bad header must be refused before memory is requested. A short body shows only while
        // reading, after the one request, and the block must then be given back.
        EXPECT_EQ(allocator.requests(), c.validHeader ? 1 : 0);
        EXPECT_EQ(allocator.live(), 0);
        // isValidImage takes no byte count and needs the full 32-byte header, so the 31-byte file
        // must not reach it.
        if (file.size() >= 32) {
            EXPECT_EQ(CCollisionHeightFieldData::isValidImage(file.data()), c.validHeader);
        }
        // From memory the byte count stands in for the stream's end.
        EXPECT_EQ(CCollisionHeightFieldData::createFromImage(file.data(), file.size(), &allocator),
                  nullptr);
        // The count is the same as after the stream load: createFromImage knows the byte count
        // beforehand and refuses a short body without a request of its own.
        EXPECT_EQ(allocator.requests(), c.validHeader ? 1 : 0);
        EXPECT_EQ(allocator.live(), 0);
    }
    EXPECT_EQ(CCollisionHeightFieldData::load(nullptr, nullptr), nullptr);
    EXPECT_EQ(CCollisionHeightFieldData::createFromImage(nullptr, 100, nullptr), nullptr);
    EXPECT_FALSE(CCollisionHeightFieldData::isValidImage(nullptr));
}

TEST(HeightFieldFileTest, TheImageByteCountBoundsTheCopy) {
    std::vector<std::uint8_t> file = z64test::heightFieldFile(twoByTwo());
    z64test::FailingAllocator allocator;
    // A size field above the byte count is refused before anything is copied.
    EXPECT_EQ(CCollisionHeightFieldData::createFromImage(file.data(), file.size() - 1, &allocator),
              nullptr);
    // 31 bytes cannot hold the header, so this must be refused on the count alone.
    EXPECT_EQ(CCollisionHeightFieldData::createFromImage(file.data(), 31, &allocator), nullptr);
    EXPECT_EQ(allocator.requests(), 0);
    // Bytes past the image are not part of it.
    file.resize(file.size() + 7, 0xAB);
    Held data(CCollisionHeightFieldData::createFromImage(file.data(), file.size(), &allocator));
    ASSERT_NE(data.data, nullptr);
    // The block follows the image's own size, not the count passed in: 48 + 75 - 7 = 116 bytes.
    EXPECT_EQ(allocator.getTagUsedSize(28), 48u + file.size() - 7);
}

TEST(HeightFieldFileTest, AFailingAllocationAtAnyRequestGivesNull) {
    const std::vector<std::uint8_t> file = z64test::heightFieldFile(twoByTwo());
    // Raises the allocators' failure setting by one per pass until loading succeeds, so that a
    // failure is tried at each request on the way. Both ways of creating the object must fail and
    // succeed at the same n.
    for (long n = 0;; ++n) {
        SCOPED_TRACE(n);
        z64test::FailingAllocator streamAllocator(n);
        z64test::FailingAllocator copyAllocator(n);
        CCollisionHeightFieldData* loaded = loadBytes(file, &streamAllocator);
        CCollisionHeightFieldData* copied =
            CCollisionHeightFieldData::createFromImage(file.data(), file.size(), &copyAllocator);
        EXPECT_EQ(loaded == nullptr, copied == nullptr);
        if (loaded != nullptr) loaded->release();
        if (copied != nullptr) copied->release();
        // Holds for failed and successful passes alike: whatever was allocated before a failure
        // must have been freed.
        EXPECT_EQ(streamAllocator.live() + copyAllocator.live(), 0);
        if (loaded != nullptr) break;
        // Ends the test if loading still fails at n = 8; without it a load that cannot succeed
        // would loop forever.
        ASSERT_LT(n, 8);
    }
}

TEST(HeightFieldFileTest, InitializeTurnsABlockIntoALiveObject) {
    z64test::FailingAllocator allocator;
    const std::vector<std::uint8_t> file = z64test::heightFieldFile(twoByTwo());
    const mgfx::S_ALLOCATION_INFO info{28, 0};
    // initialize works on a block laid out beforehand: 16-byte aligned, 48 bytes left for the head
    // and the image directly behind them.
    void* block = allocator.allocateAligned(48 + file.size(), 16, &info);
    ASSERT_NE(block, nullptr);
    std::memcpy(static_cast<std::uint8_t*>(block) + 48, file.data(), file.size());
    CCollisionHeightFieldData* data = CCollisionHeightFieldData::initialize(block, &allocator);
    // The object is built in place, so its address is the block's. From here on the last release
    // frees the block through the allocator given to initialize, and the caller must not free it
    // as well.
    ASSERT_EQ(static_cast<void*>(data), block);
    EXPECT_EQ(data->getRefCount(), 1);
    EXPECT_EQ(data->width(), 4.0f);
    data->release();
    EXPECT_EQ(allocator.live(), 0);

    // A block whose image fails the checks stays the caller's.
    HeightFieldSource bad = twoByTwo();
    bad.cellSize = -1.0f;
    const std::vector<std::uint8_t> badFile = z64test::heightFieldFile(bad);
    block = allocator.allocateAligned(48 + badFile.size(), 16, &info);
    std::memcpy(static_cast<std::uint8_t*>(block) + 48, badFile.data(), badFile.size());
    EXPECT_EQ(CCollisionHeightFieldData::initialize(block, &allocator), nullptr);
    // After the refusal the block is still allocated, and freeing it falls to the caller.
    EXPECT_EQ(allocator.live(), 1);
    allocator.free(block);
}

TEST(HeightFieldDataTest, GridParametersRecomputeTheDerivedValues) {
    // Range 1: the height scale is the quantum factor itself.
    HeightFieldSource unit = z64test::heightFieldSlope(3, 2, 1.5f, 0.0f, 0.0f, 0.0f);
    unit.minHeight = 0.0f;
    unit.maxHeight = 1.0f;
    Held data(z64test::makeHeightField(unit));
    ASSERT_NE(data.data, nullptr);
    // These bits are 1 / 16777215 rounded to float, one step above 2^-24. Comparing bits catches a
    // factor of 1 / 16777216, which a tolerance would let through.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(data->heightScale()), 0x33800001u);
    EXPECT_EQ(data->width(), 4.5f);
    EXPECT_EQ(data->depth(), 3.0f);

    data->setOffset(1.0f, 2.0f, 3.0f);
    // Cells are square, so the x factor sets their size on both axes: 1.5 * 2 = 3, and the depth
    // becomes 2 * 3 = 6 although the z factor is 4. Heights take the y factor. The x and z offsets
    // take their own factors, 1 * 2 and 3 * 4, while the y offset stays at 2.
    data->scale(Vector4{2.0f, 3.0f, 4.0f, 0.0f});
    EXPECT_EQ(data->cellSize(), 3.0f);
    EXPECT_EQ(data->width(), 9.0f);
    EXPECT_EQ(data->depth(), 6.0f);
    EXPECT_EQ(data->maxHeight(), 3.0f);
    EXPECT_EQ(data->minHeight(), 0.0f);
    EXPECT_EQ(data->heightRange(), 3.0f);
    EXPECT_EQ(data->heightScale(), 3.0f * std::bit_cast<float>(0x33800001u));
    EXPECT_EQ(data->offsetX(), 2.0f);
    EXPECT_EQ(data->offsetY(), 2.0f);
    EXPECT_EQ(data->offsetZ(), 12.0f);

    // The arguments are cell size, highest and lowest height, in that order. The range becomes 10
    // - (-6) = 16 and the width 3 * 0.5 = 1.5. The stored quanta stay and are read against the new
    // limits.
    data->setDimensions(0.5f, 10.0f, -6.0f);
    EXPECT_EQ(data->cellSize(), 0.5f);
    EXPECT_EQ(data->maxHeight(), 10.0f);
    EXPECT_EQ(data->minHeight(), -6.0f);
    EXPECT_EQ(data->heightRange(), 16.0f);
    EXPECT_EQ(data->width(), 1.5f);
    EXPECT_EQ(data->depth(), 1.0f);
    // The new limits reach the samples: quantum 0 is the lowest height.
    EXPECT_EQ(data->sampleHeight(0, 0), -6.0f);

    // Grid to world subtracts the offsets, which setDimensions has left at (2, 2, 12): 5 - 2, 5 -
    // 2 and 5 - 12. The w of 7 must pass through unchanged.
    Vector4 point{5.0f, 5.0f, 5.0f, 7.0f};
    data->gridToWorld(point);
    collisionExpectNear4(point, Vector4{3.0f, 3.0f, -7.0f, 7.0f}, 0.0f);
}

TEST(HeightFieldDataTest, AddressingFollowsTheRowLayout) {
    Held data(z64test::makeHeightField(z64test::heightFieldRandomDiagonals(3, 4, 2.0f, 5)));
    ASSERT_NE(data.data, nullptr);
    // Three cells along x make rows of four samples, so sample (1, 2) has index 1 + 4 * 2 = 9.
    // Cell ids count rows of three: cell (2, 3) is 2 + 3 * 3 = 11.
    EXPECT_EQ(data->sampleIndex(0, 0), 0u);
    EXPECT_EQ(data->sampleIndex(3, 0), 3u);
    EXPECT_EQ(data->sampleIndex(1, 2), 9u);
    EXPECT_EQ(data->sampleIndex(3, 4), 19u);
    EXPECT_EQ(data->cellId(2, 3), 11u);
    for (std::uint32_t id = 0; id < 12; ++id) {
        const mgfx::SHeightFieldCell cell = data->cellCoordinates(id);
        // cellCoordinates must undo cellId. The column check rules out a split such as column 3,
        // row 0 for id 3, which would give the same id.
        EXPECT_EQ(data->cellId(cell.column, cell.row), id);
        EXPECT_LT(cell.column, 3u);
    }
    const Vector4 vertex = data->sampleVertex(3, 1);
    collisionExpectNear4(vertex, Vector4{6.0f, data->sampleHeight(3, 1), 2.0f, 1.0f}, 0.0f);
    // The word is read in little-endian order from its index.
    const std::uint8_t* word = data->image() + 32 + 4 * data->sampleIndex(2, 3);
    // Put together from single bytes, so the expected value does not depend on the byte order of
    // the machine.
    EXPECT_EQ(data->sample(2, 3), std::uint32_t{word[0]} | std::uint32_t{word[1]} << 8 |
                                      std::uint32_t{word[2]} << 16 | std::uint32_t{word[3]} << 24);
    EXPECT_EQ(data->diagonalFlag(2, 3), word[0]);
}

TEST(HeightFieldDataTest, CellAtClampsToTheGrid) {
    Held data(z64test::makeHeightField(3, 2, 2.0f, {}));
    ASSERT_NE(data.data, nullptr);
    struct Case {
        float x, z;
        std::uint32_t column, row;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The grid is 6 by 4. A point on an inner line belongs to the next cell, so z = 2 is row 1,
    // but the far edges x = 6 and z = 4 stay in the last cell. Infinities and 1e30, too large for
    // a 32-bit integer, must be clamped before the conversion. NaN of either sign gives cell 0 on
    // its axis.
    const std::vector<Case> cases = {
        {0.0f, 0.0f, 0, 0},   {1.99f, 2.0f, 0, 1}, {4.0f, 3.9f, 2, 1}, {6.0f, 4.0f, 2, 1},
        {-0.1f, -5.0f, 0, 0}, {1e30f, inf, 2, 1},  {nan, -inf, 0, 0},  {-nan, nan, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        const mgfx::SHeightFieldCell cell = data->cellAt(c.x, c.z);
        EXPECT_EQ(cell.column, c.column);
        EXPECT_EQ(cell.row, c.row);
    }
}

TEST(HeightFieldDataTest, CellTrianglesFollowTheFourCases) {
    // Cell (1, 2) of a 3 x 4 grid: corner (i, j) is sample i + 4 j.
    HeightFieldSource source = z64test::heightFieldRandomDiagonals(3, 4, 2.0f, 9);
    // Replaces the random cut of all twelve cells by flag 0; the heights stay random, so the two
    // fields differ in one flag.
    source.cellDiagonals.assign(12, 0);
    Held plain(z64test::makeHeightField(source));
    // Cell (1, 2) has id 1 + 3 * 2 = 7.
    source.cellDiagonals[7] = 1;
    Held cut(z64test::makeHeightField(source));
    ASSERT_NE(plain.data, nullptr);
    ASSERT_NE(cut.data, nullptr);
    using Indices = mgfx::HeightFieldTriangleIndices;
    // The cell's corners are samples 9 and 10 in its near row and 13 and 14 in the far one. Cases
    // 0 and 1 share the diagonal 10 to 13, cases 2 and 3 the diagonal 9 to 14. Each list begins
    // with the corner at the right angle, and the order after it decides which way the triangle
    // faces.
    EXPECT_EQ(plain->case0SampleIndices(1, 2), (Indices{9, 13, 10}));
    EXPECT_EQ(plain->case1SampleIndices(1, 2), (Indices{14, 10, 13}));
    EXPECT_EQ(plain->case2SampleIndices(1, 2), (Indices{13, 14, 9}));
    EXPECT_EQ(plain->case3SampleIndices(1, 2), (Indices{10, 9, 14}));
    // The flag chooses the pair of cases and the bool the triangle within it: true gives case 0 or
    // 2, false case 1 or 3.
    EXPECT_EQ(plain->triangleSampleIndices(1, 2, true), (Indices{9, 13, 10}));
    EXPECT_EQ(plain->triangleSampleIndices(1, 2, false), (Indices{14, 10, 13}));
    EXPECT_EQ(cut->triangleSampleIndices(1, 2, true), (Indices{13, 14, 9}));
    EXPECT_EQ(cut->triangleSampleIndices(1, 2, false), (Indices{10, 9, 14}));

    mgfx::SCollisionTriangle pair[2];
    cut->getCellTriangles(pair, 1, 2);
    const Vector4 corners[3] = {cut->sampleVertex(1, 3), cut->sampleVertex(2, 3),
                                cut->sampleVertex(1, 2)};
    for (int k = 0; k < 3; ++k) collisionExpectNear4(pair[0].vertices[k], corners[k], 0.0f);
    collisionExpectNear4(pair[1].vertices[0], cut->sampleVertex(2, 2), 0.0f);
    collisionExpectNear4(pair[1].vertices[1], cut->sampleVertex(1, 2), 0.0f);
    collisionExpectNear4(pair[1].vertices[2], cut->sampleVertex(2, 3), 0.0f);
    // A tolerance of 0 holds because the plane comes from the same corners in the same order;
    // another order could round differently or turn the normal over.
    collisionExpectNear4(pair[0].plane, mgfx::planeFromPoints(corners[0], corners[1], corners[2]),
                         0.0f);
}

TEST(HeightFieldDataTest, HeightAtCutsEachCellByItsDiagonal) {
    Held data(z64test::makeHeightField(twoByTwo()));
    ASSERT_NE(data.data, nullptr);
    struct Case {
        std::string what;
        float x, z, want;
    };
    // Worked in fractions of a cell. At (0.5, 0.5) both are 0.25 in cell (0, 0), and case 0 starts
    // from its corner 0: 0 + 0.25 * 4 + 0.25 * 8 = 3. At (2.5, 1.5) they are 0.25 and 0.75 in cell
    // (1, 0), and case 2 starts from the far left corner 0: 0.25 * 6 + 0.25 * 4 = 2.5. A point on
    // the diagonal falls to case 1 or case 2.
    const std::vector<Case> cases = {
        {"corner sample", 0.0f, 0.0f, 0.0f},
        {"flag 0, case 0", 0.5f, 0.5f, 3.0f},
        {"flag 0, case 1", 1.5f, 1.0f, 4.0f},
        {"flag 0 centre: case 1, the diagonal's average", 1.0f, 1.0f, (4.0f + 8.0f) / 2},
        {"flag 1, case 2", 2.5f, 1.5f, 2.5f},
        {"flag 1, case 3", 3.5f, 0.5f, 3.5f},
        {"flag 1 centre: case 2, the diagonal's average", 3.0f, 1.0f, (4.0f + 6.0f) / 2},
        {"flag 7 counts as 1", 0.5f, 3.5f, 4.0f},
        {"far x edge", 4.0f, 3.0f, 3.0f},
        {"far z edge", 3.0f, 4.0f, 2.0f},
        {"far corner: sample (2, 2)", 4.0f, 4.0f, 0.0f},
        {"inner edge: the next cell, same height", 2.0f, 0.5f, 3.0f},
        {"before the grid: cell 0 extended", -1.0f, 1.0f, 2.0f},
        {"before the grid on both axes", -1.0f, -1.0f, -6.0f},
        {"past the grid: the last cell, coordinates wrapped", 5.0f, 1.0f, 5.0f},
    };
    // The two outsides differ. At x = -1 the fraction stays -0.5, which continues the first
    // triangle: -0.5 * 4 + 0.5 * 8 = 2. At x = 5 the fraction 1.5 in the last cell becomes 0.5, so
    // the height is that of x = 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(data->heightAt(c.x, c.z), c.want, 1e-5f);
    }
    // cellAt sends a NaN to cell 0, but the fraction within the cell is still NaN and must reach
    // the result instead of a plausible height.
    EXPECT_TRUE(std::isnan(data->heightAt(std::numeric_limits<float>::quiet_NaN(), 0.5f)));

    // The offsets move the grid (world + offset = grid); the y offset is not applied.
    data->setOffset(10.0f, 3.0f, -20.0f);
    // World x = -9.5 plus the offset 10 is grid x = 0.5. Heights stay those of the grid although
    // the y offset is 3; a caller who wants world height subtracts offsetY itself.
    EXPECT_NEAR(data->heightAt(0.5f - 10.0f, 0.5f + 20.0f), 3.0f, 1e-5f);
    EXPECT_NEAR(data->heightAt(3.5f - 10.0f, 0.5f + 20.0f), 3.5f, 1e-5f);
}

TEST(HeightFieldDataTest, APlaneStaysAPlaneUnderAnyDiagonals) {
    // Every triangle of a sloped grid (9 x 7.5) lies in one plane, whichever way its cell is
    // cut, and so does the extension of the first cells up to one cell before the grid.
    HeightFieldSource source = z64test::heightFieldSlope(6, 5, 1.5f, 2.0f, 0.25f, -0.5f);
    // Takes just the cuts from a random field with the same cell counts; the heights remain those
    // of the slope.
    source.cellDiagonals = z64test::heightFieldRandomDiagonals(6, 5, 1.5f, 11).cellDiagonals;
    Held data(z64test::makeHeightField(source));
    ASSERT_NE(data.data, nullptr);
    std::mt19937 random(3);
    // The lower limit stays within one cell of 1.5 before the grid. The upper limit is the grid's
    // edge, because beyond it the coordinates wrap and the height leaves the plane.
    std::uniform_real_distribution<float> alongX(-1.49f, 9.0f);
    std::uniform_real_distribution<float> alongZ(-1.49f, 7.5f);
    for (int k = 0; k < 400; ++k) {
        const float x = alongX(random);
        const float z = alongZ(random);
        SCOPED_TRACE(testing::Message() << x << ", " << z);
        EXPECT_NEAR(data->heightAt(x, z), 2.0f + 0.25f * x - 0.5f * z, 2e-4f);
    }
}

TEST(HeightFieldDataTest, HeightAtLiesOnTheChosenCellTriangle) {
    Held data(z64test::makeHeightField(z64test::heightFieldRandomDiagonals(5, 4, 2.0f, 21)));
    ASSERT_NE(data.data, nullptr);
    std::mt19937 random(8);
    // The grid is 10 by 8, so 8 as the upper limit keeps both coordinates inside it.
    std::uniform_real_distribution<float> along(0.0f, 8.0f);
    int onFirst = 0;
    int onSecond = 0;
    for (int k = 0; k < 400; ++k) {
        const float x = along(random);
        const float z = along(random);
        SCOPED_TRACE(testing::Message() << x << ", " << z);
        const mgfx::SHeightFieldCell cell = data->cellAt(x, z);
        // The position inside the cell, from 0 to 2. On the diagonal itself flag 0 takes the
        // second triangle and flag 1 the first, the same choice as heightAt makes at a cell's
        // centre.
        const float fx = x - static_cast<float>(cell.column) * 2.0f;
        const float fz = z - static_cast<float>(cell.row) * 2.0f;
        // Triangle 0 of the cell: case 0 below its flag-0 diagonal, case 2 above the flag-1 one.
        const bool first =
            data->diagonalFlag(cell.column, cell.row) == 0 ? fx + fz < 2.0f : fz >= fx;
        mgfx::SCollisionTriangle triangle;
        data->getCellTriangle(triangle, cell.column, cell.row, first);
        const Vector4 point{x, data->heightAt(x, z), z, 1.0f};
        // A plane's product with a point whose w is 1 is zero when the point lies on it, so this
        // checks the interpolated height against separately built geometry.
        EXPECT_NEAR(mgfx::dot4(triangle.plane, Vector4{point.x, point.y, point.z, 1.0f}), 0.0f,
                    1e-4f);
        (first ? onFirst : onSecond)++;
    }
    // Makes sure that the random points really tried both triangles; otherwise an error in one of
    // them could go unnoticed.
    EXPECT_GT(onFirst, 50);
    EXPECT_GT(onSecond, 50);
    // The exact far corner belongs to the last cell's far side.
    EXPECT_NEAR(data->heightAt(10.0f, 8.0f), data->sampleHeight(5, 4), 1e-5f);
    EXPECT_NEAR(data->heightAt(10.0f, 0.0f), data->sampleHeight(5, 0), 1e-5f);
    EXPECT_NEAR(data->heightAt(0.0f, 8.0f), data->sampleHeight(0, 4), 1e-5f);
}

TEST(HeightFieldDataTest, EveryCaseFacesUp) {
    HeightFieldSource source = z64test::heightFieldRandomDiagonals(4, 4, 1.0f, 13);
    Held data(z64test::makeHeightField(source));
    ASSERT_NE(data.data, nullptr);
    // Offsets other than zero, and different on each axis, make grid and world planes differ, so a
    // missing or swapped offset shows.
    data->setOffset(1.0f, 2.0f, 3.0f);
    int flagged = 0;
    for (std::uint32_t r = 0; r < 4; ++r) {
        for (std::uint32_t c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << c << ", " << r);
            const std::uint32_t flag = data->diagonalFlag(c, r) != 0 ? 1 : 0;
            flagged += static_cast<int>(flag);
            mgfx::SCollisionTriangle pair[2];
            data->getCellTriangles(pair, c, r);
            for (int t = 0; t < 2; ++t) {
                EXPECT_GT(pair[t].plane.y, 0.0f);
                for (const Vector4& v : pair[t].vertices) EXPECT_EQ(v.w, 1.0f);
            }
            mgfx::SHeightFieldCellPlane record;
            // The record carries both input and output: cellId and caseNumber go in, the plane and
            // the four corners come back.
            record.cellId = data->cellId(c, r);
            // Asks for all four cases whatever the cell's flag is, so the two that the cell does
            // not use must face up as well.
            for (std::uint32_t caseNumber = 0; caseNumber < 4; ++caseNumber) {
                record.caseNumber = caseNumber;
                data->cellTrianglePlane(record);
                EXPECT_GT(record.plane.y, 0.0f);
                // The cell's own cases match its grid-space triangles, moved by the offsets.
                if (caseNumber / 2 == flag) {
                    // caseNumber / 2 is the diagonal and caseNumber % 2 the triangle: case 3 is
                    // the second triangle of a flag-1 cell.
                    const Vector4& plane = pair[caseNumber % 2].plane;
                    // A grid point is the world point plus the offsets. Putting that into the
                    // plane equation leaves the normal alone and adds normal times offset to w.
                    const Vector4 moved{plane.x, plane.y, plane.z,
                                        plane.w + plane.x * 1.0f + plane.y * 2.0f + plane.z * 3.0f};
                    collisionExpectNear4(record.plane, moved, 1e-5f);
                }
            }
            // The corners go round the cell from its first sample: next row, opposite corner, next
            // column. They are in world space, so the y offset of 2 is taken off the heights here.
            collisionExpectNear4(record.corners[0],
                                 Vector4{c - 1.0f, data->sampleHeight(c, r) - 2.0f, r - 3.0f, 1.0f},
                                 0.0f);
            collisionExpectNear4(
                record.corners[1],
                Vector4{c - 1.0f, data->sampleHeight(c, r + 1) - 2.0f, r + 1 - 3.0f, 1.0f}, 0.0f);
            collisionExpectNear4(
                record.corners[2],
                Vector4{c + 1 - 1.0f, data->sampleHeight(c + 1, r + 1) - 2.0f, r + 1 - 3.0f, 1.0f},
                0.0f);
            collisionExpectNear4(
                record.corners[3],
                Vector4{c + 1 - 1.0f, data->sampleHeight(c + 1, r) - 2.0f, r - 3.0f, 1.0f}, 0.0f);
        }
    }
    // Between 3 and 13 of the 16 cells must be flagged, so that both diagonals take part in the
    // comparison above.
    EXPECT_GT(flagged, 2);
    EXPECT_LT(flagged, 14);
}

TEST(HeightFieldDataTest, AFlatFieldIsOneHeightAndOnePlane) {
    Held data(z64test::makeHeightField(z64test::heightFieldFlat(3, 3, 2.0f, 4.5f)));
    ASSERT_NE(data.data, nullptr);
    // Includes points before and beyond the 6-wide grid, where extending or wrapping a flat
    // surface must still give exactly 4.5.
    for (float x : {-1.0f, 0.0f, 1.0f, 2.0f, 3.3f, 6.0f, 7.5f}) {
        for (float z : {-0.5f, 0.0f, 2.0f, 4.1f, 6.0f}) EXPECT_EQ(data->heightAt(x, z), 4.5f);
    }
    for (std::uint32_t id = 0; id < 9; ++id) {
        const mgfx::SHeightFieldCell cell = data->cellCoordinates(id);
        mgfx::SCollisionTriangle pair[2];
        data->getCellTriangles(pair, cell.column, cell.row);
        for (const mgfx::SCollisionTriangle& t : pair) {
            // The upward plane at height 4.5: its w is minus the height, so that a point on it
            // gives 4.5 - 4.5 = 0.
            collisionExpectNear4(t.plane, Vector4{0.0f, 1.0f, 0.0f, -4.5f}, 1e-6f);
        }
    }
}

TEST(HeightFieldDescriptionTest, MirrorsTheDataAndMovesItsCentre) {
    Held data(z64test::makeHeightField(z64test::heightFieldSlope(4, 2, 2.5f, 1.0f, 0.5f, 0.0f)));
    ASSERT_NE(data.data, nullptr);
    // Heights 1 .. 6 over 10 x 5.
    mgfx::SCollisionHeightField shape{data.data};
    mgfx::SCollisionHeightField other{data.data};
    // The description holds copies of the grid's values, and they count as current only after a
    // refresh.
    shape.refresh();
    EXPECT_EQ(shape.width, 10.0f);
    EXPECT_EQ(shape.depth, 5.0f);
    EXPECT_EQ(shape.minHeight, 1.0f);
    EXPECT_EQ(shape.maxHeight, 6.0f);
    // The middle of the box: 10 / 2, (1 + 6) / 2 and 5 / 2.
    collisionExpectNear4(shape.getCentre(), Vector4{5.0f, 3.5f, 2.5f, 0.0f}, 0.0f);

    const Vector4 p{-40.0f, 7.25f, 12.5f, 0.0f};
    // Moves the shared data object, not just this description. The offsets become grid centre
    // minus world centre: 5 + 40 = 45, 3.5 - 7.25 = -3.75 and 2.5 - 12.5 = -10.
    shape.setCentre(p);
    collisionExpectNear4(shape.getCentre(), p, 1e-5f);
    EXPECT_EQ(shape.offsetX, data->offsetX());
    EXPECT_EQ(shape.offsetY, data->offsetY());
    EXPECT_EQ(shape.offsetZ, data->offsetZ());
    const mgfx::SCollisionAABB box = shape.getBounds();
    // The centre plus half the extents 10, 5 and 5: -40 + 5, 7.25 + 2.5 and 12.5 + 2.5.
    collisionExpectNear4(box.max, Vector4{-35.0f, 9.75f, 15.0f, 0.0f}, 1e-5f);
    collisionExpectNear4(box.min, Vector4{-45.0f, 4.75f, 10.0f, 0.0f}, 1e-5f);

    // A second description sees the shared offsets after its refresh.
    EXPECT_EQ(other.offsetX, 0.0f);
    other.refresh();
    collisionExpectNear4(other.getCentre(), p, 1e-5f);

    // The surface over the grid's first corner is the lowest sample, moved like the bounds.
    const float surface = box.min.y;
    // A point exactly on the surface counts as below it; a hundredth higher does not.
    EXPECT_TRUE(shape.isPointBelowSurface(Vector4{-45.0f, surface, 10.0f, 0.0f}));
    EXPECT_FALSE(shape.isPointBelowSurface(Vector4{-45.0f, surface + 0.01f, 10.0f, 0.0f}));
    // The slope rises along x alone, so at the far x edge the surface reaches the top of the
    // bounds whatever z is.
    EXPECT_TRUE(shape.isPointBelowSurface(Vector4{-35.0f, box.max.y - 0.01f, 12.0f, 0.0f}));
    EXPECT_FALSE(shape.isPointBelowSurface(Vector4{-35.0f, box.max.y + 0.01f, 12.0f, 0.0f}));

    // Scaling a kind-7 shape is the data object's scale, then refresh.
    data->scale(Vector4{2.0f, 2.0f, 2.0f, 0.0f});
    shape.refresh();
    EXPECT_EQ(shape.width, 20.0f);
    EXPECT_EQ(shape.maxHeight, 12.0f);

    // Without data, refresh and setCentre must do nothing harmful, and no point lies below the
    // surface.
    mgfx::SCollisionHeightField empty;
    empty.refresh();
    empty.setCentre(p);
    EXPECT_FALSE(empty.isPointBelowSurface(p));
}

TEST(HeightFieldWriterTest, QuantisesAndPlacesCellFlags) {
    HeightFieldSource source;
    source.cellsX = 2;
    source.cellsZ = 1;
    // Two cells by one need 3 x 2 samples. The lowest is 0 and the highest 10, so 5 lies half way.
    source.heights = {0, 5, 10, 10, 10, 10};
    source.diagonals = {0, 0, 3, 0, 0, 2};
    // One flag per cell, in cell order. A cell's flag replaces that of the sample at its first
    // corner; samples that start no cell keep their own.
    source.cellDiagonals = {1, 0};
    const std::vector<std::uint8_t> file = z64test::heightFieldFile(source);
    ASSERT_EQ(file.size(), 6u * 4 + 32);
    // Copies the four bytes out instead of casting the pointer, so alignment does not matter. The
    // value is read in the machine's byte order.
    const auto word = [&file](std::size_t k) {
        std::uint32_t w = 0;
        std::memcpy(&w, file.data() + 32 + 4 * k, 4);
        return w;
    };
    EXPECT_EQ(word(0), 0u << 8 | 1);         // cell (0, 0)'s flag
    // Half of 16777215 is 8388607.5, and the writer truncates it to 8388607.
    EXPECT_EQ(word(1), 8388607u << 8 | 0);   // cell (1, 0)'s flag over the sample's
    EXPECT_EQ(word(2), 16777215u << 8 | 3);  // last column: the sample's flag
    EXPECT_EQ(word(5), 16777215u << 8 | 2);
    // Sample 4 lies in the last row, so it starts no cell. The file must hold the same word that
    // heightFieldSampleWord computes for it.
    EXPECT_EQ(word(4), z64test::heightFieldSampleWord(source, 4));
}

}  // namespace hf_height_field_test
