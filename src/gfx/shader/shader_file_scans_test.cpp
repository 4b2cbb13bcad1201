// Tests of the shader file's best-match scans and technique-record numbering. Every expected
// index and exact flag is worked by hand from the entries' scores (noted per row).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/shader/shader_file.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace shader_file_scans_test {

using mgfx::CShaderFile;
using z64test::ShaderFilePlan;

// Loads a writer-made file for one row and releases it at the end of the row.
class Loaded {
public:
    explicit Loaded(const ShaderFilePlan& plan) : m_bytes(z64test::shaderFile(plan)) {
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(m_bytes.data(), 0, static_cast<std::uint32_t>(m_bytes.size()));
        m_file = mgfx::loadShaderFile(&stream, &m_allocator, &m_allocator);
    }
    ~Loaded() {
        if (m_file) m_file->release();
        EXPECT_EQ(m_allocator.live(), 0);
    }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    const CShaderFile* operator->() const { return m_file; }
    explicit operator bool() const { return m_file != nullptr; }

private:
    std::vector<std::uint8_t> m_bytes;
    z64test::FailingAllocator m_allocator;
    CShaderFile* m_file = nullptr;
};

ShaderFilePlan withPadding() {
    ShaderFilePlan plan;
    plan.partAPadding = 4;
    return plan;
}

template <class Entry, class Key>
struct ScanRow {
    const char* what;
    std::vector<Entry> entries;
    Key key;
    std::int32_t index;
    bool exact;
};

using Light = z64test::ShaderLightEntry;

mgfx::S_SHADER_STATE0 lightKey(std::uint32_t flags, std::array<std::uint32_t, 4> counts,
                               std::array<std::uint32_t, 6> v) {
    return {flags, {counts[0], counts[1], counts[2], counts[3]}, v[0], v[1], v[2], v[3], v[4], v[5],
            0};
}

TEST(ShaderFileScans, Table0) {
    const std::vector<ScanRow<Light, mgfx::S_SHADER_STATE0>> rows = {
        {"empty table", {}, lightKey(0, {}, {}), -1, false},
        // Key flag 1, one light of kind 0. Scores: 65536 (flag 1 missing); then perfect
        // entries with spares 2, 1, 0 (flag bit 0 lets extra lights count as spare); the
        // spare of 0 stops the scan before the last entry.
        {"smallest spare among perfect entries",
         {{0x0, {1, 0, 0, 0}},
          {0x1, {3, 0, 0, 0}},
          {0x1, {2, 0, 0, 0}},
          {0x1, {1, 0, 0, 0}},
          {0x1, {1, 0, 0, 0}}},
         lightKey(0x1, {1, 0, 0, 0}, {}),
         3,
         true},
        // An extra flag outside the key gives a spare of 1: the later perfect entry with
        // spare 0 wins over it.
        {"extra flags are spare", {{0x2, {}}, {0x0, {}}}, lightKey(0x0, {}, {}), 1, true},
        // Shadow D = 4: entry 0 perfect (spare 1 from flag 0x100); entry 1 F = 10 > 7 with
        // D bit 2 scores 4 - 10 = -6 and replaces it; entry 2 is perfect with spare 0 but a
        // perfect score does not beat -6.
        {"a negative score replaces a perfect entry",
         {{0x100, {}, 0, 0, 0, 4}, {0x100, {}, 0, 0, 0, 10}, {0x0, {}, 0, 0, 0, 4}},
         lightKey(0, {}, {0, 0, 0, 4, 0, 0}),
         1,
         true},
        // Key lights {2, 1}, V5 1, fog 3 / 2. Scores: 256 (one light short); 16 (one light
        // more, no flag; fog mode 5 against 3 is free); 4096 (V5 differs by 1); 1 + 2 = 3
        // (fog mode 4 vs 3, fog target 0 vs 2).
        {"lights, main light and fog",
         {{0x0, {1, 1, 0, 0}, 1, 3, 2},
          {0x0, {3, 1, 0, 0}, 1, 5, 2},
          {0x0, {2, 1, 0, 0}, 2, 3, 2},
          {0x0, {2, 1, 0, 0}, 1, 4, 0}},
         lightKey(0, {2, 1, 0, 0}, {1, 3, 2, 0, 0, 0}),
         3,
         false},
        // Key fog mode 4: fog mode 5 is not free against it (|5 - 4| = 1), and still beats
        // the entry whose fog target is 2 away.
        {"fog mode 5 is free only against modes other than 4",
         {{0x0, {}, 0, 4, 2}, {0x0, {}, 0, 5, 0}},
         lightKey(0, {}, {0, 4, 0, 0, 0, 0}),
         1,
         false},
        // Shadow D = 8, V9 2, V10 1. Scores: F 9 and D both >= 7 and different: 1; F 3 < D:
        // 5 (V10 5 against 1 is free); |V9| 1 x 4096; |V10| 2 x 256.
        {"shadow terms",
         {{0x100, {}, 0, 0, 0, 9, 2, 1},
          {0x100, {}, 0, 0, 0, 3, 2, 5},
          {0x0, {}, 0, 0, 0, 8, 3, 1},
          {0x0, {}, 0, 0, 0, 8, 2, 3}},
         lightKey(0, {}, {0, 0, 0, 8, 2, 1}),
         0,
         false},
        // Key flags 0x881 (0x800 is not compared): flag 1 missing costs 65536, flag 0x80
        // missing only 128.
        {"a missing flag 0x80 weighs least",
         {{0x80, {}}, {0x01, {}}},
         lightKey(0x881, {}, {}),
         1,
         false},
        // Fog off in the key: the entry's fog mode counts as spare (3, then 0).
        {"fog mode is spare without key fog",
         {{0x0, {}, 0, 3}, {0x0, {}, 0, 0}},
         lightKey(0, {}, {}),
         1,
         true},
    };
    for (const auto& row : rows) {
        ShaderFilePlan plan = withPadding();
        plan.table0 = row.entries;
        Loaded file(plan);
        ASSERT_TRUE(file) << row.what;
        bool exact = !row.exact;
        EXPECT_EQ(file->findStateEntry0(row.key, exact), row.index) << row.what;
        EXPECT_EQ(exact, row.exact) << row.what;
    }
}

TEST(ShaderFileScans, Table1) {
    const std::vector<ScanRow<std::uint32_t, std::uint32_t>> rows = {
        {"empty table", {}, 0x30, -1, false},
        {"nearest by XOR", {0x10, 0x30}, 0x31, 1, false},  // XOR 0x21 and 0x01
        {"equal word", {0x10, 0x30}, 0x30, 1, true},
        // Key bits outside 0xF1FF1 are not compared: 0x10E is matched as 0x100.
        {"masked key", {0x10E, 0x100, 0x100}, 0x10E, 1, true},
        {"first equal entry stops", {0x7, 0x1, 0x1}, 0x1, 1, true},
    };
    for (const auto& row : rows) {
        ShaderFilePlan plan = withPadding();
        plan.table1 = row.entries;
        Loaded file(plan);
        ASSERT_TRUE(file) << row.what;
        bool exact = !row.exact;
        EXPECT_EQ(file->findStateEntry1(row.key, exact), row.index) << row.what;
        EXPECT_EQ(exact, row.exact) << row.what;
    }
}

using Skin = z64test::ShaderSkinEntry;

TEST(ShaderFileScans, Table2) {
    const std::vector<ScanRow<Skin, mgfx::S_SHADER_STATE2>> rows = {
        {"empty table", {}, {0, 0, 0, 0}, -1, false},
        // Key {flag 1, A 3, B 0, C 3}. Scores: 65536 (flag 1 missing); 4096 + 1 (A one short:
        // need 4, have 3); C 1 of 3: 2 x 65536; flag 0x20 extra 65536 + C 0: 16777216; with
        // flag bit 0, A is not compared (need 4, have 6): perfect.
        {"flags, A and C",
         {{0x00, 3, 0, 3}, {0x01, 2, 0, 3}, {0x01, 3, 0, 1}, {0x21, 3, 0, 0}, {0x03, 5, 0, 3}},
         {0x01, 3, 0, 3},
         4,
         true},
        // Key {flag 0x40, B 2}. Scores: 0xC0 bits differ 16777216; B one zero: 65536 + need
        // 2 over 1: 4096; with flag bit 2 only 4096; C 2 against 0: 16777216 + 69632.
        {"B and the 0xC0 bits",
         {{0x00, 0, 2, 0}, {0x40, 0, 0, 0}, {0x44, 0, 0, 0}, {0x40, 0, 0, 2}},
         {0x40, 0, 2, 0},
         2,
         false},
        // Key B 1 against entry B 0: the sum is 1, score 1; ties keep the first.
        {"B sum of one", {{0, 0, 0, 0}, {0, 0, 0, 0}}, {0, 0, 1, 0}, 0, false},
        // An entry B of 2 serves a key B of 1 perfectly (need 1, have 2).
        {"larger B is perfect", {{0, 0, 0, 0}, {0, 0, 2, 0}}, {0, 0, 1, 0}, 1, true},
    };
    for (const auto& row : rows) {
        ShaderFilePlan plan = withPadding();
        plan.table2 = row.entries;
        Loaded file(plan);
        ASSERT_TRUE(file) << row.what;
        bool exact = !row.exact;
        EXPECT_EQ(file->findStateEntry2(row.key, exact), row.index) << row.what;
        EXPECT_EQ(exact, row.exact) << row.what;
    }
}

using Draw = z64test::ShaderDrawEntry;

TEST(ShaderFileScans, Table3) {
    const std::vector<ScanRow<Draw, mgfx::S_SHADER_STATE3>> rows = {
        {"empty table", {}, {0, 0}, -1, false},
        {"equal word stops", {{0, 0x12}, {0, 0x34}, {0, 0x34}}, {0, 0x34}, 1, true},
        // Key flags 3: entry 0 lacks flag 2, d = 2 x 65536, score 4d; entry 1 differs in bit 0,
        // which its wildcard nibble 0 (word 0x1) clears: d 0, one nibble used, score 1, exact.
        {"flags and a wildcard nibble", {{0x1, 0x00}, {0x3, 0x01}}, {0x3, 0x00}, 1, true},
        // d 0x2A: the wildcard clears nibble 0, d 0x20, score 1 + 0x80; entry 1 d 5, score 20.
        {"a partly wildcard entry", {{0x1, 0x0F}, {0x0, 0x20}}, {0x0, 0x25}, 1, false},
        // Entry 0 d 1, score 4; entry 1 with nibble 0 wildcard: score 1, exact, scan goes on;
        // entry 2 matches exactly and stops.
        {"an exact entry after a wildcard one",
         {{0x0, 0x04}, {0x1, 0x0F}, {0x0, 0x05}},
         {0x0, 0x05},
         2,
         true},
        {"wildcard entry wins", {{0x0, 0x04}, {0x1, 0x0F}}, {0x0, 0x05}, 1, true},
    };
    for (const auto& row : rows) {
        ShaderFilePlan plan = withPadding();
        plan.table3 = row.entries;
        Loaded file(plan);
        ASSERT_TRUE(file) << row.what;
        bool exact = !row.exact;
        EXPECT_EQ(file->findStateEntry3(row.key, exact), row.index) << row.what;
        EXPECT_EQ(exact, row.exact) << row.what;
    }
}

using Stage = z64test::ShaderStageEntry;

Stage stage(std::uint32_t flags, std::uint32_t count, std::uint16_t h,
            std::array<std::uint16_t, 4> pairs = {10, 20, 30, 40}) {
    Stage s;
    s.flags = flags;
    s.count = count;
    s.h = h;
    for (std::size_t i = 0; i < pairs.size(); ++i) s.pairs[i] = pairs[i];
    return s;
}

mgfx::S_SHADER_STATE4 stageKey(std::uint32_t flags, std::uint32_t count, std::uint16_t h) {
    mgfx::S_SHADER_STATE4 key{};
    key.flags = flags;
    key.count = count;
    key.h = h;
    const std::uint16_t pairs[4] = {10, 20, 30, 40};
    for (int i = 0; i < 4; ++i) key.pairs[i] = pairs[i];
    return key;
}

TEST(ShaderFileScans, Table4) {
    const std::vector<ScanRow<Stage, mgfx::S_SHADER_STATE4>> rows = {
        {"empty table", {}, stageKey(0, 3, 5), -1, false},
        // Key J 3, H 5, pairs (10, 20), (30, 40). Scores: H 0: 16; H 6: 4; first pair off by
        // (1, 2): 48; with flag bit 0 one stage more: 1, below 16, exact.
        {"stage count, H and pairs",
         {stage(0, 3, 0), stage(0, 3, 6), stage(0, 3, 5, {11, 18, 30, 40}), stage(1, 4, 5)},
         stageKey(0, 3, 5),
         3,
         true},
        // Scores 16 (H 0) and 16 (J 2 of 3, flag bit 0: (3 - 2) x 16): the first is kept and
        // 16 is not exact.
        {"sixteen is not exact", {stage(0, 3, 0), stage(1, 2, 5)}, stageKey(0, 3, 5), 0, false},
        // H 6 costs 4; flag 0x100 skips H (and its mask term is 0); flag 2 skips H and pairs.
        {"perfect entry stops",
         {stage(0, 3, 6), stage(2, 3, 6, {0, 0, 0, 0}), stage(0x100, 3, 6)},
         stageKey(0, 3, 5),
         1,
         true},
        // Key flags 0x41: entry 0 misses both (0x41 x 65536) and its mask term is 2 x 2097152;
        // entry 1 (0x31) has 1 and 0x20 besides: 2, its mask term skipped by flag 0x10; entry 2
        // (0x101) has 1 and 0x100: 1.
        {"flag 0x40 falls back",
         {stage(0x0, 0, 0), stage(0x31, 0, 0), stage(0x101, 0, 0)},
         stageKey(0x41, 0, 0),
         2,
         true},
        // Key 0x20: an entry with 0x80 besides costs 1 (flag 0x10 skips the mask term).
        {"bit 7 against the key",
         {stage(0xB0, 0, 0), stage(0x30, 0, 0)},
         stageKey(0x20, 0, 0),
         1,
         true},
        // Key 0x280 becomes 0x208 (0x80 dropped without 0x20, 0x8 added by 0x200): entry 0
        // misses 0x8 (8 x 65536), entry 1 has all.
        {"normalised key flags",
         {stage(0x290, 0, 0), stage(0x218, 0, 0)},
         stageKey(0x280, 0, 0),
         1,
         true},
        // Key J 0: no H or pair terms; J 2 against 0 costs 32 (not exact).
        {"no stages in the key", {stage(0, 2, 9, {1, 1, 1, 1})}, stageKey(0, 0, 5), 0, false},
    };
    for (const auto& row : rows) {
        ShaderFilePlan plan = withPadding();
        plan.table4 = row.entries;
        Loaded file(plan);
        ASSERT_TRUE(file) << row.what;
        bool exact = !row.exact;
        EXPECT_EQ(file->findStateEntry4(row.key, exact), row.index) << row.what;
        EXPECT_EQ(exact, row.exact) << row.what;
    }
    ShaderFilePlan plan = withPadding();
    Loaded file(plan);
    ASSERT_TRUE(file);
    bool exact = true;
    std::uint32_t normalised = 0;
    EXPECT_EQ(file->findStateEntry4(stageKey(0x1F80, 0, 0), exact, &normalised), -1);
    EXPECT_EQ(normalised, 0xF08u);
    EXPECT_FALSE(exact);
    EXPECT_EQ(file->findStateEntry4(stageKey(0x70, 0, 0), exact, &normalised), -1);
    EXPECT_EQ(normalised, 0x70u);
}

using Keys5 = std::array<std::int8_t, 3>;

mgfx::S_SHADER_STATE5 key5(std::int8_t a, std::int8_t b, std::int8_t c) { return {{a, b, c}, 0}; }

TEST(ShaderFileScans, Table5) {
    const std::vector<ScanRow<Keys5, mgfx::S_SHADER_STATE5>> rows = {
        {"empty table", {}, key5(0, 0, 0), -1, false},
        // 1 x 65536 against 100 x 256 + 100: the first byte weighs most.
        {"first byte weighs most", {{1, 0, 0}, {0, 100, 100}}, key5(0, 0, 0), 1, false},
        // Signed bytes: |-1 - 1| = 2 in the first byte against 127 in the third.
        {"signed bytes", {{-1, 0, 0}, {1, 0, -127}}, key5(1, 0, 0), 1, false},
        {"equal entry stops", {{1, 2, 3}, {4, 5, 6}, {4, 5, 6}}, key5(4, 5, 6), 1, true},
        {"ties keep the first", {{0, 0, 2}, {0, 0, -2}}, key5(0, 0, 0), 0, false},
    };
    for (const auto& row : rows) {
        ShaderFilePlan plan = withPadding();
        plan.table5 = row.entries;
        Loaded file(plan);
        ASSERT_TRUE(file) << row.what;
        bool exact = !row.exact;
        EXPECT_EQ(file->findStateEntry5(row.key, exact), row.index) << row.what;
        EXPECT_EQ(exact, row.exact) << row.what;
    }
}

// Records numbered in file order: record n has vertex index n.
ShaderFilePlan numberedRecords(ShaderFilePlan plan) {
    const std::size_t records = z64test::shaderTechniqueRecordCount(plan);
    for (std::size_t n = 0; n < records; ++n)
        plan.techniques.push_back({static_cast<std::int16_t>(n), -1, {}});
    return plan;
}

TEST(ShaderFileTechniques, RecordNumbering) {
    {
        // Every count 1 and T 1: one record.
        ShaderFilePlan plan;
        plan.techniqueCount = 1;
        plan.table0.resize(1);
        plan.table1 = {0};
        plan.table2.resize(1);
        plan.table3.resize(1);
        plan.table4.resize(1);
        plan.table5.resize(1);
        plan.variationBytes = 4;
        plan.variations = {{0, 0, 0, 0}};
        plan = numberedRecords(plan);
        ASSERT_EQ(plan.techniques.size(), 1u);
        Loaded file(plan);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->techniqueRecord(0, 0, 0, 0, 0, 0, 0), file->data() + file->headerWord(148));
        EXPECT_EQ(file->techniqueRecord(0, 1, 0, 0, 0, 0, 0), nullptr);
    }
    {
        // N0 0, N1 3, T 2: six records; technique 1 of table-1 index 2 is record 5.
        ShaderFilePlan plan;
        plan.techniqueCount = 2;
        plan.table1 = {0, 0, 0};
        plan = numberedRecords(plan);
        ASSERT_EQ(plan.techniques.size(), 6u);
        Loaded file(plan);
        ASSERT_TRUE(file);
        const std::uint8_t* row = file->techniqueRecord(0, 2, 0, 0, 0, 0, 0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(CShaderFile::readTechnique(row + 8).vertex, 5);
        EXPECT_EQ(CShaderFile::readTechnique(file->techniqueRecord(0, 1, 0, 0, 0, 0, 0)).vertex, 2);
        EXPECT_EQ(file->techniqueRecord(1, 0, 0, 0, 0, 0, 0), nullptr);  // N0 0 has index 0 only
        EXPECT_EQ(file->techniqueRecord(0, 3, 0, 0, 0, 0, 0), nullptr);
    }
    {
        // Mixed radix over every dimension: (i0 .. i5, v) = (1, 0, 1, 2, 0, 1, 1) of counts
        // (2, 1, 2, 3, 1, 2, 2) with T 3: ((((((1 x 1 + 0) x 2 + 1) x 3 + 2) x 1 + 0) x 2 + 1)
        // x 2 + 1) x 3 = 3 x 47 = 141.
        ShaderFilePlan plan;
        plan.techniqueCount = 3;
        plan.table0.resize(2);
        plan.table1 = {0};
        plan.table2.resize(2);
        plan.table3.resize(3);
        plan.table4.resize(1);
        plan.table5.resize(2);
        plan.variationBytes = 0;
        plan.variations.resize(2);
        plan = numberedRecords(plan);
        Loaded file(plan);
        ASSERT_TRUE(file);
        const std::uint8_t* row = file->techniqueRecord(1, 0, 1, 2, 0, 1, 1);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(CShaderFile::readTechnique(row).vertex, 141);
        EXPECT_EQ(CShaderFile::readTechnique(row + 16).vertex, 143);
    }
    {
        // No techniques: no records, and no record address.
        ShaderFilePlan plan = withPadding();
        plan.table1 = {1, 2};
        Loaded file(plan);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->techniqueRecord(0, 0, 0, 0, 0, 0, 0), nullptr);
    }
}

}  // namespace shader_file_scans_test
