// Tests of the test writers' draw-state forms: typed state-table entries and binding lists read
// back through the shader file reader, and the byte layout of stage layouts and materials.
#include "testing/shader_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/shader/shader_file.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/shader_draw_state_writer.h"

namespace shader_file_writer_test {

using mgfx::CShaderFile;
using z64test::ShaderFilePlan;

// Joins two bytes with the low byte first, so the result does not depend on the host's byte order
// or on alignment: EF BE reads as 0xBEEF. The caller must make sure that at + 1 is still inside
// the buffer.
std::uint16_t halfAt(const std::uint8_t* bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Each byte is widened to 32 unsigned bits before its shift; a plain byte would be promoted to
// int, and a top byte of 0x80 or more shifted by 24 would run into the sign bit.
std::uint32_t wordAt(const std::uint8_t* bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// Copies the entry out with memcpy, so the file's bytes need no alignment for T. T must be
// trivially copyable and have the entry's layout. A null entry yields a zeroed value, which then
// fails in the comparisons that expect something other than zero.
template <class T>
T entryAs(const CShaderFile* file, CShaderFile::Count table, std::uint32_t n) {
    T value{};
    const std::uint8_t* at = file->entry(table, n);
    if (at) std::memcpy(&value, at, sizeof value);
    return value;
}

// Entries that are each the best match of themselves and of no earlier key.
ShaderFilePlan typedPlan() {
    ShaderFilePlan plan;
    plan.name = "typed";
    plan.techniqueCount = 2;
    // The light entries divide the work: entry 1 carries the flags and the first three counts,
    // entry 2 the hemisphere count and the values after it. TypedEntriesKeepTheirFields reads them
    // back by these positions, so the order matters.
    plan.table0 = {
        z64test::shaderLightEntry({}),
        z64test::shaderLightEntry({0x10, 2, 3, 1, 0, 1, 2, 1, 0, 0, 0}),
        z64test::shaderLightEntry({0x0, 1, 0, 0, 1, 4, 1, 2, 0x5, 15, 2}),
    };
    plan.table2 = {z64test::shaderSkinEntry({0x0, 0, 0, 0}),
                   z64test::shaderSkinEntry({0x20, 2, 4, 1})};
    plan.table3 = {z64test::shaderDrawEntry({0x0, 0x1111}),
                   z64test::shaderDrawEntry({0x3, z64test::shaderDrawStateWord(1, 0, 1, 0, 7)})};
    // A stage's pair sits at pairs[2 * (stage - 1)], so stage 1 is read from pairs[0] and
    // pairs[1], and stage 7, holding {13, 14}, from pairs[12] and pairs[13].
    plan.table4 = {
        z64test::shaderStageEntry({0x0, 1, 0, {}}),
        z64test::shaderStageEntry(
            {z64test::kStageSphereMap | z64test::kStagePairsFree, 2, 3, {{5, 6}}}),
        z64test::shaderStageEntry(
            {z64test::kStageCountIsMaximum,
             8,
             1,
             {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {99, 99}}}),
    };
    z64test::ShaderTechniqueRecord record;
    record.vertex = -1;
    record.pixel = -1;
    // The three bindings cover a first code alone, both codes, and a second code alone. Entry 60
    // is written through shaderBindingCode and becomes 132, while 131 is given directly as a code.
    record.bindings = z64test::shaderBindingList({
        {3, 0, 1, -1, "sBase"},
        {z64test::shaderBindingCode(60), z64test::shaderBindingCode(2), 0x41, 7, "sBoth"},
        {0, 131, 16, 8, "sSecond"},
    });
    // Has to come after the tables and techniqueCount are set, because the number of records
    // follows from them: 3 * 2 * 2 * 3 entries times 2 techniques gives 72.
    z64test::fillShaderTechniques(plan, record);
    return plan;
}

class WrittenFile : public ::testing::Test {
protected:
    // The bytes go into a member so that the buffer outlives the stream, which ends with this
    // call. Call it once per test: a second call would overwrite the pointer without releasing the
    // first file. The result may be null, so tests assert on it before use.
    void load(const ShaderFilePlan& plan) {
        m_bytes = z64test::shaderFile(plan);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(m_bytes.data(), 0, static_cast<std::uint32_t>(m_bytes.size()));
        file = mgfx::loadShaderFile(&stream, &m_allocator, &m_allocator);
    }
    // The file is released before the count is read, since its own memory comes from the same
    // allocator. This also runs after a failed ASSERT, hence the null check.
    void TearDown() override {
        if (file) file->release();
        EXPECT_EQ(m_allocator.live(), 0);
    }
    CShaderFile* file = nullptr;

private:
    std::vector<std::uint8_t> m_bytes;
    z64test::FailingAllocator m_allocator;
};

TEST_F(WrittenFile, TypedEntriesKeepTheirFields) {
    load(typedPlan());
    ASSERT_NE(file, nullptr);

    const auto light = entryAs<mgfx::S_SHADER_STATE0>(file, CShaderFile::TABLE0, 2);
    const auto mid = entryAs<mgfx::S_SHADER_STATE0>(file, CShaderFile::TABLE0, 1);
    const auto skin = entryAs<mgfx::S_SHADER_STATE2>(file, CShaderFile::TABLE2, 1);
    const auto draw = entryAs<mgfx::S_SHADER_STATE3>(file, CShaderFile::TABLE3, 1);
    const auto sphere = entryAs<mgfx::S_SHADER_STATE4>(file, CShaderFile::TABLE4, 1);
    const auto full = entryAs<mgfx::S_SHADER_STATE4>(file, CShaderFile::TABLE4, 2);
    // Widening both sides to 32 bits lets fields of different widths share one comparison, and the
    // field text tells which row failed.
    struct Row {
        const char* field;
        std::uint32_t read, written;
    };
    // The draw word comes from shaderDrawStateWord(1, 0, 1, 0, 7): 1 in the lowest four bits, 1
    // shifted by 8 and 7 shifted by 16 make 0x70101.
    const Row rows[] = {
        {"t0 flags", mid.flags, 0x10},
        {"t0 directional", mid.counts[0], 2},
        {"t0 point", mid.counts[1], 3},
        {"t0 spot", mid.counts[2], 1},
        {"t0 hemisphere", light.counts[3], 1},
        {"t0 main-light kind", light.v5, 4},
        {"t0 fog mode", light.v6, 1},
        {"t0 fog target", light.v7, 2},
        {"t0 shadow word", light.v8, 0x5},
        {"t0 shadow mode", light.v9, 15},
        {"t0 shadow value", light.v10, 2},
        {"t0 reserved", light.reserved, 0},
        {"t2 flags", skin.flags, 0x20},
        {"t2 weights", skin.a, 2},
        {"t2 bone limit", skin.b, 4},
        {"t2 fourth", skin.c, 1},
        {"t3 flags", draw.flags, 0x3},
        {"t3 word", draw.word, 0x70101},
        {"t4 flags", sphere.flags, 0x22},
        {"t4 stage count", sphere.count, 2},
        {"t4 reserved", sphere.reserved, 0},
        {"t4 special stage", sphere.h, 3},
        {"t4 stage 1 operation", sphere.pairs[0], 5},
        {"t4 stage 1 argument", sphere.pairs[1], 6},
        {"t4 unused pair", sphere.pairs[2], 0},
        {"t4 stage 7 operation", full.pairs[12], 13},
        {"t4 stage 7 argument", full.pairs[13], 14},
    };
    for (const Row& row : rows) EXPECT_EQ(row.read, row.written) << row.field;
}

// Uses each stored entry as its own search key. Getting back its own index also proves that no
// earlier entry is preferred, which is the property typedPlan's values are chosen for.
TEST_F(WrittenFile, EveryEntryIsTheExactMatchOfItself) {
    load(typedPlan());
    ASSERT_NE(file, nullptr);
    for (std::uint32_t i = 0; i < 3; ++i) {
        bool exact = false;
        EXPECT_EQ(file->findStateEntry0(
                      entryAs<mgfx::S_SHADER_STATE0>(file, CShaderFile::TABLE0, i), exact),
                  static_cast<std::int32_t>(i));
        EXPECT_TRUE(exact) << "table 0 entry " << i;
        // Cleared again so that a true left by the table 0 search cannot make the table 4 check
        // pass.
        exact = false;
        EXPECT_EQ(file->findStateEntry4(
                      entryAs<mgfx::S_SHADER_STATE4>(file, CShaderFile::TABLE4, i), exact),
                  static_cast<std::int32_t>(i));
        EXPECT_TRUE(exact) << "table 4 entry " << i;
    }
    for (std::uint32_t i = 0; i < 2; ++i) {
        bool exact = false;
        EXPECT_EQ(file->findStateEntry2(
                      entryAs<mgfx::S_SHADER_STATE2>(file, CShaderFile::TABLE2, i), exact),
                  static_cast<std::int32_t>(i));
        EXPECT_TRUE(exact) << "table 2 entry " << i;
        exact = false;
        EXPECT_EQ(file->findStateEntry3(
                      entryAs<mgfx::S_SHADER_STATE3>(file, CShaderFile::TABLE3, i), exact),
                  static_cast<std::int32_t>(i));
        EXPECT_TRUE(exact) << "table 3 entry " << i;
    }
}

// Walks all nine pairs of table 0 and table 4 entries with both techniques of each, 18 records in
// all, and expects the same three bindings in each one.
TEST_F(WrittenFile, BindingListsCarryBothCodesInEveryRecord) {
    const ShaderFilePlan plan = typedPlan();
    load(plan);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(plan.techniques.size(), 3u * 2 * 2 * 3 * 2);
    struct Expected {
        std::uint16_t codeA, codeB;
        std::int16_t samplerRegister, coordinateSlot;
        const char* name;
    };
    // The code 132 is what entry 60 turns into: 60 - 56 = 4, plus 128.
    const Expected expected[] = {
        {3, 0, 1, -1, "sBase"}, {132, 2, 0x41, 7, "sBoth"}, {0, 131, 16, 8, "sSecond"}};
    for (std::uint32_t i0 = 0; i0 < 3; ++i0)
        for (std::uint32_t i4 = 0; i4 < 3; ++i4) {
            const std::uint8_t* row = file->techniqueRecord(i0, 0, 1, 1, i4, 0, 0);
            ASSERT_NE(row, nullptr);
            for (std::uint32_t t = 0; t < 2; ++t) {
                // Technique records of one row lie side by side, 8 bytes each, so the second
                // starts at row + 8.
                const mgfx::S_SHADER_TECHNIQUE technique = CShaderFile::readTechnique(row + 8 * t);
                EXPECT_EQ(technique.vertex, -1);
                // This stops the test on a wrong count, because the loop below reads three entries
                // without a further bound.
                ASSERT_EQ(file->bindingCount(technique.bindings), 3);
                const std::uint8_t* entries = file->bindingEntries(technique.bindings);
                ASSERT_NE(entries, nullptr);
                for (std::size_t b = 0; b < 3; ++b) {
                    // A binding entry is 12 bytes: four halves at 0, 2, 4 and 6, then a word at 8
                    // that gives the name's offset from the start of the file data.
                    const std::uint8_t* e = entries + 12 * b;
                    EXPECT_EQ(halfAt(e, 0), expected[b].codeA) << b;
                    EXPECT_EQ(halfAt(e, 2), expected[b].codeB) << b;
                    // The cast to a signed half is needed for slots such as -1, which is stored as
                    // 0xFFFF.
                    EXPECT_EQ(static_cast<std::int16_t>(halfAt(e, 4)), expected[b].samplerRegister);
                    EXPECT_EQ(static_cast<std::int16_t>(halfAt(e, 6)), expected[b].coordinateSlot);
                    EXPECT_STREQ(reinterpret_cast<const char*>(file->data() + wordAt(e, 8)),
                                 expected[b].name);
                }
            }
        }
}

TEST(ShaderBindingCode, CoversBothRangesOfAHalf) {
    const std::pair<unsigned, std::uint16_t> rows[] = {{0, 0},    {1, 1},    {55, 55},
                                                       {56, 128}, {60, 132}, {63, 135}};
    for (const auto& [entry, code] : rows) EXPECT_EQ(z64test::shaderBindingCode(entry), code);
    for (unsigned entry = 0; entry < 64; ++entry) {
        const unsigned code = z64test::shaderBindingCode(entry);
        // Undoes the encoding: the low seven bits, plus 56 when the top bit is set. For 132 that
        // is 4 + 56 = 60, and for 55 it is 55 itself.
        EXPECT_EQ((code & 0x7f) + 56 * (code >> 7), entry);
    }
}

TEST(ShaderStageLayoutWriter, FieldsSitAtTheirOffsets) {
    z64test::ShaderStageLayout layout;
    layout.stageCount = 2;
    layout.specialRecord = 3;
    layout.word6 = 0xBEEF;
    for (std::uint16_t i = 0; i < 18; ++i)  // two more than the record holds
        layout.records.push_back(
            {static_cast<std::uint16_t>(0x100 + i), static_cast<std::uint16_t>(0x200 + i),
             static_cast<std::uint16_t>(0x300 + i), static_cast<std::uint16_t>(0x400 + i),
             static_cast<std::uint16_t>(0x500 + i), static_cast<std::uint16_t>(0x600 + i)});
    layout.recordCount = 16;
    const auto bytes = z64test::shaderStageLayout(layout);
    // An 8-byte header and 16 records of 12 bytes make 8 + 192 = 200.
    static_assert(sizeof bytes == 200);
    struct Row {
        const char* field;
        std::size_t offset;
        std::uint16_t value;
    };
    // Field offsets follow 8 + 12 * record + 2 * field. Record 15 therefore starts at 188, its
    // code B is at 188 + 6 = 194 and its argument at 198, the last half of the layout.
    const Row rows[] = {
        {"record count", 0, 16},     {"stage count", 2, 2},
        {"special record", 4, 3},    {"word 6", 6, 0xBEEF},
        {"r0 texture", 8, 0x100},    {"r0 coordinate set", 10, 0x200},
        {"r0 code A", 12, 0x300},    {"r0 code B / kind", 14, 0x400},
        {"r0 operation", 16, 0x500}, {"r0 argument", 18, 0x600},
        {"r1 texture", 20, 0x101},   {"r15 texture", 188, 0x10F},
        {"r15 code B", 194, 0x40F},  {"r15 argument", 198, 0x60F},
    };
    for (const Row& row : rows) EXPECT_EQ(halfAt(bytes.data(), row.offset), row.value) << row.field;

    // With only two blank records given, the record count is taken from the list, the special
    // record reads 0xFFFF and everything after the header stays zero.
    z64test::ShaderStageLayout empty;
    empty.records = {{}, {}};
    const auto none = z64test::shaderStageLayout(empty);
    EXPECT_EQ(halfAt(none.data(), 0), 2);  // from the records
    EXPECT_EQ(halfAt(none.data(), 4), 0xFFFF);
    for (std::size_t at = 8; at < 200; ++at) EXPECT_EQ(none[at], 0) << at;
}

TEST(ShaderMaterialWriter, ColoursAndWordSitWhereTheShaderReadsThem) {
    z64test::ShaderMaterial material;
    material.diffuse = {0.5f, 0.25f, 1, 2};
    material.ambient = {3, 4, 5, 6};
    material.specular = {7, 8, 9, 10};
    material.emissive = {11, 12, 13, -1};
    const auto bytes = z64test::shaderMaterialRecord(material);
    static_assert(sizeof bytes == 64);
    struct Row {
        std::size_t offset;
        float value;
    };
    // Each colour takes 16 bytes, in the order diffuse, ambient, specular, emissive. Offset 28 is
    // thus 16 + 12, the fourth component of ambient, which is 6.
    const Row rows[] = {{0, 0.5f}, {4, 0.25f}, {12, 2},  {16, 3}, {28, 6},
                        {32, 7},   {44, 10},   {48, 11}, {60, -1}};
    for (const Row& row : rows) {
        float read = 0;
        std::memcpy(&read, bytes.data() + row.offset, sizeof read);
        EXPECT_EQ(read, row.value) << row.offset;
    }

    // The last row shows the masking: the first four arguments keep only their low four bits, so
    // 0x1F, 0x12, 0x3 and 0xF4 give F, 2, 3 and 4, or 0x432F, below the fifth argument in the
    // upper half.
    const std::pair<std::uint32_t, std::uint32_t> words[] = {
        {z64test::shaderDrawStateWord(1, 0, 0, 0), 0x1},
        {z64test::shaderDrawStateWord(0, 1, 0, 0), 0x10},
        {z64test::shaderDrawStateWord(0, 0, 1, 0), 0x100},
        {z64test::shaderDrawStateWord(0, 0, 0, 1), 0x1000},
        {z64test::shaderDrawStateWord(0x1F, 0x12, 0x3, 0xF4, 0xABCD), 0xABCD432F},
    };
    for (const auto& [built, word] : words) EXPECT_EQ(built, word);
}

}  // namespace shader_file_writer_test
