// Tests of the height-field data object: loading writer-made files, the refusals, and the
// height under a point over each triangle case.
#include "gfx/collision/height_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/height_field_writer.h"

namespace hf_height_field_test {

using mgfx::CCollisionHeightFieldData;

// 2 x 2 cells of size 2; rows of samples along z. Cell (0, 0) is cut by flag 0, cell (1, 0) by
// flag 1, cell (0, 1) by flag 7 (taken as 1), cell (1, 1) by flag 0.
z64test::HeightFieldSource twoByTwo() {
    z64test::HeightFieldSource source;
    source.cellsX = 2;
    source.cellsZ = 2;
    source.cellSize = 2.0f;
    // Samples are stored row by row with x running fastest, so sample (i, j) is entry j * 3 + i:
    // (1, 0) is 4 and (0, 1) is 8. Two cells each way need three samples each way.
    source.heights = {0, 4, 2,  //
                      8, 0, 6,  //
                      2, 4, 0};
    // Each sample carries a flag, but a cell reads only the one at its lowest corner. The last
    // column and last row therefore cut no cell. The 7 is there to show that the raw flag survives
    // loading while the height code merely asks whether it is zero.
    source.diagonals = {0, 1, 0,  //
                        7, 0, 0,  //
                        0, 0, 0};
    return source;
}

// Gives null for a refused file, otherwise an object with one reference that the caller must
// release. The stream can be local because load copies everything it needs into its own block
// before it returns.
CCollisionHeightFieldData* loadBytes(const std::vector<std::uint8_t>& file,
                                     mgfx::IMemoryAllocator* allocator) {
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
    return CCollisionHeightFieldData::load(&stream, allocator);
}

TEST(HeightFieldDataTest, LoadsAWriterFileIntoOneBlock) {
    const z64test::HeightFieldSource source = twoByTwo();
    const std::vector<std::uint8_t> file = z64test::heightFieldFile(source);
    z64test::FailingAllocator allocator;
    CCollisionHeightFieldData* data = loadBytes(file, &allocator);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getRefCount(), 1);
    EXPECT_EQ(allocator.live(), 1);
    // Head and file share one allocation: 48 bytes of head plus 32 of header plus 9 samples of 4
    // bytes, 116 in all, booked under the tag kAllocationTag.
    EXPECT_EQ(allocator.getTagUsedSize(28), CCollisionHeightFieldData::headSize() + file.size());
    // The head is a multiple of 16 bytes, so an aligned block also puts the file image on a
    // 16-byte boundary.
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
    // Compared exactly, with the constant given by its bits: a scale of plain 2^-24 differs in the
    // last place and would fail here.
    EXPECT_EQ(data->heightScale(), 8.0f * std::bit_cast<float>(0x33800001u));
    EXPECT_EQ(data->width(), 4.0f);
    EXPECT_EQ(data->depth(), 4.0f);
    EXPECT_EQ(data->offsetX(), 0.0f);
    EXPECT_EQ(data->offsetY(), 0.0f);
    EXPECT_EQ(data->offsetZ(), 0.0f);
    for (std::uint32_t j = 0; j < 3; ++j) {
        for (std::uint32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << i << ", " << j);
            const std::size_t k = j * 3 + i;
            // One quantum of an 8-unit range is about 4.8e-7; the tolerance allows two of them for
            // the writer's rounding and the float arithmetic.
            EXPECT_NEAR(data->sampleHeight(i, j), source.heights[k], 8.0f / 16777215.0f * 2);
            EXPECT_EQ(data->diagonalFlag(i, j), source.diagonals[k]);
            // The quantised height fills the upper 24 bits of a sample and the flag the low 8, so
            // shifting by 8 must give back the writer's quantum without any trace of the flag.
            EXPECT_EQ(data->sample(i, j) >> 8,
                      z64test::heightFieldQuantum(source.heights[k], 0.0f, 8.0f));
        }
    }
    data->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST(HeightFieldDataTest, CreateFromImageCopiesTheCallersBuffer) {
    std::vector<std::uint8_t> file = z64test::heightFieldFile(twoByTwo());
    z64test::FailingAllocator allocator;
    CCollisionHeightFieldData* data =
        CCollisionHeightFieldData::createFromImage(file.data(), &allocator);
    ASSERT_NE(data, nullptr);
    const float before = data->sampleHeight(1, 0);
    // Leaves the 32-byte header alone and overwrites every sample. An object still reading the
    // caller's memory would now find the highest quantum at (1, 0) and answer 8 instead of 4.
    std::fill(file.begin() + 32, file.end(), 0xFF);
    EXPECT_EQ(data->sampleHeight(1, 0), before);
    EXPECT_EQ(data->getRefCount(), 1);
    // The extra reference goes to 2 and back to 1, so the block must still be live afterwards;
    // only the next release may free it.
    data->addRef();
    data->release();
    EXPECT_EQ(allocator.live(), 1);
    data->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST(HeightFieldDataTest, RefusesBadFilesWithoutLeavingAnything) {
    // Nine samples of 4 bytes and the header, 68 bytes. It has to stay a constant expression,
    // because the lambdas below use it without a capture and must convert to plain function
    // pointers.
    const std::size_t full = 9 * 4 + 32;
    struct Case {
        std::string what;
        void (*damage)(z64test::HeightFieldSource&);
        bool validHeader;  // the header passes: load allocates, then fails on the body
    };
    const std::vector<Case> cases = {
        {"short header", [](z64test::HeightFieldSource& s) { s.length = 31; }, false},
        {"tag", [](z64test::HeightFieldSource& s) { s.tag = 0x5A484D5E; }, false},
        {"version above", [](z64test::HeightFieldSource& s) { s.version = 0x30303230; }, false},
        {"version below", [](z64test::HeightFieldSource& s) { s.version = 0x30303030; }, false},
        {"size field short", [](z64test::HeightFieldSource& s) { s.sizeField = full - 4; }, false},
        {"size field long", [](z64test::HeightFieldSource& s) { s.sizeField = full + 4; }, false},
        {"size field wrapping",
         [](z64test::HeightFieldSource& s) {
             // (65535 + 1)(65535 + 1) 4 + 32 wraps to 32 in 32 bits.
             s.cellsX = 65535;
             s.cellsZ = 65535;
             s.heights.clear();
             s.diagonals.clear();
             // 32 is what 32-bit arithmetic would compute for this grid. The 64-bit size is 2^34 +
             // 32 = 17179869216, which no 32-bit field can equal, so the header is refused before
             // anything is allocated.
             s.sizeField = 32;
             s.length = 64;
         },
         false},
        {"short body", [](z64test::HeightFieldSource& s) { s.length = full - 1; }, true},
        {"header only", [](z64test::HeightFieldSource& s) { s.length = 32; }, true},
    };
    // Every case starts from a fresh good source and its own allocator, so the request count
    // belongs to that one damage alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::HeightFieldSource source = twoByTwo();
        c.damage(source);
        const std::vector<std::uint8_t> file = z64test::heightFieldFile(source);
        z64test::FailingAllocator allocator;
        EXPECT_EQ(loadBytes(file, &allocator), nullptr);
        // A bad header must be refused before memory is asked for. With a good header and a short
        // body there is one request, and the live count below shows that the block was given back.
        EXPECT_EQ(allocator.requests(), c.validHeader ? 1 : 0);
        EXPECT_EQ(allocator.live(), 0);
        // isValidImage reads a full 32-byte header, so the 31-byte file must not be handed to it.
        if (file.size() >= 32) {
            EXPECT_EQ(CCollisionHeightFieldData::isValidImage(file.data()), c.validHeader);
        }
        if (!c.validHeader && file.size() >= 32) {
            EXPECT_EQ(CCollisionHeightFieldData::createFromImage(file.data(), &allocator), nullptr);
            EXPECT_EQ(allocator.requests(), 0);
        }
    }
    // A failing allocation, a null stream and a null image.
    const std::vector<std::uint8_t> file = z64test::heightFieldFile(twoByTwo());
    z64test::FailingAllocator failing(0);
    // The file itself is good, so a null result here comes from the allocation and not from a
    // check of the contents.
    EXPECT_EQ(loadBytes(file, &failing), nullptr);
    z64test::FailingAllocator failingToo(0);
    EXPECT_EQ(CCollisionHeightFieldData::createFromImage(file.data(), &failingToo), nullptr);
    EXPECT_EQ(failing.live() + failingToo.live(), 0);
    EXPECT_EQ(CCollisionHeightFieldData::load(nullptr, &failing), nullptr);
    EXPECT_EQ(CCollisionHeightFieldData::createFromImage(nullptr, &failing), nullptr);
    EXPECT_FALSE(CCollisionHeightFieldData::isValidImage(nullptr));
}

TEST(HeightFieldDataTest, HeightAtCutsEachCellByItsDiagonal) {
    CCollisionHeightFieldData* data = CCollisionHeightFieldData::createFromImage(
        z64test::heightFieldFile(twoByTwo()).data(), z64test::heightFieldTestAllocator());
    ASSERT_NE(data, nullptr);
    struct Case {
        std::string what;
        float x, z, want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Expected heights follow from the samples. At (0.5, 0.5) in cell (0, 0): 0 + 0.25 * 8 + 0.25
    // * 4 = 3. At (2.5, 1.5) in cell (1, 0): 0 + 0.25 * 6 + 0.25 * 4 = 2.5. At (-1, 1) the x
    // remainder is -1, so 0.5 * 8 - 0.5 * 4 = 2. At (5, 1) the x remainder is 1 in the last
    // column, so 0.5 * 6 + 0.5 * 4 = 5.
    const std::vector<Case> cases = {
        {"corner sample", 0.0f, 0.0f, 0.0f},
        {"flag 0, case 0", 0.5f, 0.5f, 3.0f},
        {"flag 0, case 1", 1.5f, 1.0f, 4.0f},
        {"flag 0 diagonal (case 1)", 1.0f, 1.0f, 6.0f},
        {"flag 1, case 2", 2.5f, 1.5f, 2.5f},
        {"flag 1, case 3", 3.5f, 0.5f, 3.5f},
        {"flag 1 diagonal (case 2)", 3.0f, 1.0f, 5.0f},
        {"flag 7 counts as 1", 0.5f, 3.5f, 4.0f},
        {"far x edge", 4.0f, 3.0f, 3.0f},
        {"far z edge", 3.0f, 4.0f, 2.0f},
        {"far corner", 4.0f, 4.0f, 0.0f},
        {"inner edge: the next cell, same height", 2.0f, 0.5f, 3.0f},
        {"before the grid: the first cell extended", -1.0f, 1.0f, 2.0f},
        {"past the grid: the last cell, coordinates wrapped", 5.0f, 1.0f, 5.0f},
        {"x not a number: the first column", nan, 0.5f, std::nanf("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Not-a-number compares unequal to everything, itself included, so a tolerance check could
        // not pass for it.
        if (std::isnan(c.want)) {
            EXPECT_TRUE(std::isnan(data->heightAt(c.x, c.z)));
        } else {
            EXPECT_NEAR(data->heightAt(c.x, c.z), c.want, 1e-5f);
        }
    }

    // The offsets move the grid (world + offset = grid); the y offset is not applied.
    data->setOffset(10.0f, 3.0f, -20.0f);
    // World x -9.5 plus 10 and world z 20.5 minus 20 give grid (0.5, 0.5) again. The answer stays
    // 3 although the y offset is 3.
    EXPECT_NEAR(data->heightAt(0.5f - 10.0f, 0.5f + 20.0f), 3.0f, 1e-5f);
    EXPECT_NEAR(data->heightAt(3.5f - 10.0f, 0.5f + 20.0f), 3.5f, 1e-5f);
    data->release();
}

TEST(HeightFieldDataTest, CellAtClampsToTheGrid) {
    // cellAt uses only the cell counts and the cell size, so the sample heights play no part in
    // this test.
    CCollisionHeightFieldData* data = z64test::makeHeightField(3, 2, 2.0f, {});
    ASSERT_NE(data, nullptr);
    struct Case {
        float x, z;
        std::uint32_t column, row;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With size 2, x 1.99 is still column 0 while z 2.0 already starts row 1. The far edge x 6
    // divides to 3 and is clamped to column 2. 1e30 and infinity must be clamped before they are
    // converted to an integer.
    const std::vector<Case> cases = {
        {0.0f, 0.0f, 0, 0},   {1.99f, 2.0f, 0, 1}, {4.0f, 3.9f, 2, 1}, {6.0f, 4.0f, 2, 1},
        {-0.1f, -5.0f, 0, 0}, {1e30f, inf, 2, 1},  {nan, -inf, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        const mgfx::SHeightFieldCell cell = data->cellAt(c.x, c.z);
        EXPECT_EQ(cell.column, c.column);
        EXPECT_EQ(cell.row, c.row);
    }
    data->release();
}

TEST(HeightFieldDataTest, FlatAndCellFreeGridsStayInside) {
    // Equal heights give range 0: every sample is the minimum.
    CCollisionHeightFieldData* flat = z64test::makeHeightField(1, 1, 1.0f, {5, 5, 5, 5});
    ASSERT_NE(flat, nullptr);
    // Range 0 makes the scale 0, so each sample decodes to exactly 5 and the interpolation adds
    // only zero differences. That is why an exact comparison holds.
    EXPECT_EQ(flat->heightAt(0.5f, 0.25f), 5.0f);
    flat->release();

    // A grid without cells is a valid file; its height is the minimum.
    z64test::HeightFieldSource line;
    line.cellsX = 0;
    line.cellsZ = 3;
    line.heights = {1, 2, 3, 4};
    const std::vector<std::uint8_t> file = z64test::heightFieldFile(line);
    z64test::FailingAllocator allocator;
    CCollisionHeightFieldData* data = loadBytes(file, &allocator);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->width(), 0.0f);
    EXPECT_EQ(data->heightAt(0.0f, 1.0f), 1.0f);
    data->release();
    EXPECT_EQ(allocator.live(), 0);
}

}  // namespace hf_height_field_test
