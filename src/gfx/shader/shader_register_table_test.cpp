// Register tables: creation, the merges of a build over writer-made shader files (one table of
// cases), direct merges, the walk over state sets and variations, and the hand-over to the state
// manager.
#include "gfx/shader/shader_register_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_block_test_support.h"
#include "gfx/shader/shader_register_set.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/register_table_plans.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace regtable_test {

using SM = CShaderStateManager;
using Bytes = std::vector<std::uint8_t>;
using Constants = std::vector<z64test::BlobConstant>;

// kV and kP are combined with OR in the flags field, so vBoth takes an entry on the vertex side
// and another on the pixel side, with a register of its own on each.
constexpr std::uint8_t kV = SHADER_PARAM_VERTEX;
constexpr std::uint8_t kP = SHADER_PARAM_PIXEL;

// Vertex orders: vA 0, mM 1, vB 2, aL 3, vBoth 4; pixel orders: vP 0, vBoth 1.
const SShaderParamDesc kOwnParams[] = {
    {"vA", kV, SHADER_PARAM_FLOAT4, 0}, {"mM", kV, SHADER_PARAM_MATRIX, 0},
    {"vB", kV, SHADER_PARAM_FLOAT4, 0}, {"aL", kV, SHADER_PARAM_FLOAT4, 3},
    {"vP", kP, SHADER_PARAM_FLOAT4, 0}, {"vBoth", kV | kP, SHADER_PARAM_FLOAT4, 0},
};
// The 6 has to match kOwnParams. A parameter's position in that array is its slot index in the own
// block, which differs from its order on a side: vBoth is slot 5, but vertex order 4 and pixel
// order 1.
const SShaderParamTable kOwnTable{nullptr, 0, 6, kOwnParams};
// Four vertex-only parameters plus vBoth. ownVertex counts back from the end of the side by this
// number, so a parameter added to kOwnParams has to be counted here or the lookups land on the
// wrong entries.
constexpr std::uint32_t kOwnVertex = 5;
// vP and vBoth; ownPixel depends on it in the same way.
constexpr std::uint32_t kOwnPixel = 2;

// With the default file 2 the stored word compares equal to f(reg). One merge case passes file 3
// to get a register that the table has to refuse.
z64test::BlobConstant vec(const std::string& name, std::uint16_t reg, std::uint8_t file = 2) {
    return z64test::registerVector(name, reg, file);
}
// The merge takes four registers for a matrix whatever count is written here. The case with
// register 1022 and count 2 shows it: two registers would end at 1023 and fit a file of 1024,
// while four would reach 1025, and the merge is expected to fail.
z64test::BlobConstant mat(const std::string& name, std::uint16_t reg, std::uint16_t count = 4) {
    return z64test::registerMatrix(name, reg, count);
}
// An array of n covers reg to reg + n - 1: with register 20 and n = 3 it takes 20 to 22, so 23 is
// the first free register after it.
z64test::BlobConstant arr(const std::string& name, std::uint16_t reg, std::uint16_t n) {
    return z64test::registerArray(name, reg, n);
}

using Variation = z64test::RegisterTableVariation;

// A nonzero globalMask adds global slots to the shader. Their entries lie before the own block,
// and the table's block mask changes with them.
z64test::ShaderFilePlan variationPlan(const std::vector<Variation>& variations,
                                      std::uint64_t globalMask = 0) {
    return z64test::registerTablePlan(variations, globalMask);
}

// Tables get an allocator of their own, apart from the one for files and shaders, so a test can
// make a table's allocation fail or count live tables without the shader's memory getting in the
// way.
class RegisterTableTest : public testing::DeviceTest {
protected:
    // The base class runs first because the state manager is obtained for its device.
    void SetUp() override {
        DeviceTest::SetUp();
        manager = SM::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
    }
    // Expects each test to have released its shaders and tables already. The files go next, then
    // the manager, whose release has to answer 0 because nobody else may still hold it. The
    // allocators are checked after that, when nothing should be left alive, and the base class's
    // tear-down comes last.
    void TearDown() override {
        for (CShaderFile* f : files) f->release();
        EXPECT_EQ(manager->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(tableAllocator.live(), 0);
        DeviceTest::TearDown();
    }

    // Writes the plan out as a shader file, loads it and creates a shader over it. Null when
    // loading or creation fails, so callers assert on the result. The caller releases the shader;
    // the file stays with the fixture.
    CShader* make(const z64test::ShaderFilePlan& plan) {
        const Bytes bytes = z64test::shaderFile(plan);
        CByteArrayInputStream stream;
        // The stream reads from the local vector, so bytes has to stay alive and unchanged until
        // loadShaderFile returns.
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CShaderFile* file = loadShaderFile(&stream, &allocator, &allocator);
        if (!file) return nullptr;
        // Recorded before the shader is created, so that TearDown releases the file even if
        // createShader fails.
        files.push_back(file);
        SShaderCreateInfo info;
        info.device = device;
        info.allocator = &allocator;
        info.data = file;
        info.ownTable = &kOwnTable;
        // Shaders made here share the fixture's manager, so activating one changes the blocks that
        // useRegisterTable is checked against.
        info.stateManager = manager;
        return createShader<CShader>(info);
    }

    SM* manager = nullptr;
    SViewRecord view{};
    // Holds one reference per loaded file, given back in TearDown.
    std::vector<CShaderFile*> files;
    z64test::FailingAllocator allocator;
    z64test::FailingAllocator tableAllocator;
};

// The own block's entries sit at the end of each side (no external blocks).
const SShaderConstantMapEntry& ownVertex(const CShaderRegisterTable& t, std::uint32_t order) {
    // Counting from the end keeps the lookup right however many fixed and global entries come
    // first. On a side of 20 entries, mM (order 1) is at 20 - 5 + 1 = 16.
    return t.vertexEntries()[t.vertexCount() - kOwnVertex + order];
}
const SShaderConstantMapEntry& ownPixel(const CShaderRegisterTable& t, std::uint32_t order) {
    return t.pixelEntries()[t.pixelCount() - kOwnPixel + order];
}

// The register word expected for float register n.
constexpr std::uint16_t f(std::uint32_t n) {
    return makeShaderRegisterWord(SHADER_REGISTER_FLOAT, n);
}
// Expected where no merge placed the parameter, including the one whose placement was refused.
constexpr std::uint16_t kNone = kNoShaderRegister;

// The order is the position within the own block on one side, not the slot index. The length is 0
// for a plain parameter; aL is declared as an array and has length 1 while a shader uses just one
// register of it.
struct Expected {
    std::uint32_t order;
    std::uint16_t word;
    std::uint16_t length;
};

// The variations are merged in the order listed, so the first one to use a parameter fixes its
// register and later ones have to agree. built is false as soon as either side fails, even if the
// other stays usable.
struct MergeCase {
    const char* name;
    std::vector<Variation> variations;
    bool kindFlag;
    bool built, vertexUsable, pixelUsable;
    // Entries left out of these lists are not checked; an empty list does not mean that the side
    // is unassigned.
    std::vector<Expected> vertex;  // own-block entries by vertex order
    std::vector<Expected> pixel;
};

// Shorthand for a one-pass variation.
Variation one(std::uint32_t key, Constants vertex, Constants pixel = {}) {
    // The inner braces make a single pass from the two constant lists. A variation with two passes
    // has to be spelled out in full, as the last merge case does.
    return {key, {{std::move(vertex), std::move(pixel)}}};
}

constexpr std::uint32_t kBase = 0x10000000;  // above 0xFFFF: merged into every table

// Builds a table per case and compares the result, the usable sides and the stored entries. A
// failed build is compared too: what was merged before the failure stays in the table, and the
// refused placement leaves its entry as it was.
TEST_F(RegisterTableTest, MergesOverVariations) {
    // The order of variations matters for arrays. With aL plain at 20, only register 20 is taken,
    // so vB fits at 22. When the array of 3 then asks for 20 to 22 it meets vB, the side fails and
    // aL keeps length 1. Without vB in between, the length is simply raised to 3, and a later vB
    // at 23 still fits.
    const std::vector<MergeCase> cases = {
        {"one register in two variations",
         {one(kBase, {vec("vA", 10)}), one(kBase, {vec("vA", 10), vec("vB", 11)})},
         false,
         true,
         true,
         true,
         {{0, f(10), 0}, {2, f(11), 0}, {1, kNone, 0}},
         {}},
        {"one parameter at two registers",
         {one(kBase, {vec("vA", 10)}), one(kBase, {vec("vA", 11)})},
         false,
         false,
         false,
         true,
         {{0, f(10), 0}},
         {}},
        {"matrix at 10 spans 10..13 and meets a parameter at 12",
         {one(kBase, {mat("mM", 10)}), one(kBase, {vec("vB", 12)})},
         false,
         false,
         false,
         true,
         {{1, f(10), 0}, {2, kNone, 0}},
         {}},
        {"a parameter at 12 and then the matrix at 10",
         {one(kBase, {vec("vB", 12)}), one(kBase, {mat("mM", 10)})},
         false,
         false,
         false,
         true,
         {{2, f(12), 0}, {1, kNone, 0}},
         {}},
        {"matrix at 10 and a parameter at 14",
         {one(kBase, {mat("mM", 10)}), one(kBase, {vec("vB", 14)})},
         false,
         true,
         true,
         true,
         {{1, f(10), 0}, {2, f(14), 0}},
         {}},
        {"plain and then an array of 3 raises the length",
         {one(kBase, {vec("aL", 20)}), one(kBase, {arr("aL", 20, 3)}), one(kBase, {vec("vB", 23)})},
         false,
         true,
         true,
         true,
         {{3, f(20), 3}, {2, f(23), 0}},
         {}},
        {"the raised array meets a parameter placed before",
         {one(kBase, {vec("aL", 20)}), one(kBase, {vec("vB", 22)}), one(kBase, {arr("aL", 20, 3)})},
         false,
         false,
         false,
         true,
         {{3, f(20), 1}, {2, f(22), 0}},
         {}},
        {"a parameter within the raised array",
         {one(kBase, {arr("aL", 20, 3)}), one(kBase, {vec("vB", 21)})},
         false,
         false,
         false,
         true,
         {{3, f(20), 3}, {2, kNone, 0}},
         {}},
        {"a matrix span past the float file",
         {one(kBase, {mat("mM", 1022, 2)})},
         false,
         false,
         false,
         true,
         {{1, kNone, 0}},
         {}},
        {"a register outside the constant files",
         {one(kBase, {vec("vA", 0, 3)})},
         false,
         false,
         false,
         true,
         {{0, kNone, 0}},
         {}},
        {"kind flag 0 skips kind 0x1000",
         {one(kBase, {vec("vA", 10)}), one(0x1001, {vec("vA", 11)}), one(0x2001, {vec("vA", 10)})},
         false,
         true,
         true,
         true,
         {{0, f(10), 0}},
         {}},
        {"kind flag 1 merges kind 0x1000",
         {one(kBase, {vec("vA", 10)}), one(0x1001, {vec("vA", 11)}), one(0x2001, {vec("vA", 10)})},
         true,
         false,
         false,
         true,
         {{0, f(10), 0}},
         {}},
        {"kind flag 1 skips the other kinds",
         {one(0x1001, {vec("vA", 11)}), one(0x2001, {vec("vA", 10)}), one(0x0000, {vec("vA", 12)})},
         true,
         true,
         true,
         true,
         {{0, f(11), 0}},
         {}},
        {"a flags word above 0xFFFF is always merged",
         {one(0x1001, {vec("vA", 11)}), one(0x30000000, {vec("vA", 10)})},
         true,
         false,
         false,
         true,
         {{0, f(11), 0}},
         {}},
        {"a pixel conflict leaves the vertex side usable",
         {one(kBase, {vec("vA", 10)}, {vec("vP", 0)}), one(kBase, {vec("vA", 10)}, {vec("vP", 1)})},
         false,
         false,
         true,
         false,
         {{0, f(10), 0}},
         {{0, f(0), 0}}},
        {"one parameter on both sides keeps a register per side",
         {one(kBase, {vec("vBoth", 7)}, {vec("vBoth", 2)})},
         false,
         true,
         true,
         true,
         {{4, f(7), 0}},
         {{1, f(2), 0}, {0, kNone, 0}}},
        {"two passes of one variation",
         {{kBase, {{{vec("vA", 10)}, {}}, {{vec("vA", 11)}, {}}}}},
         false,
         false,
         false,
         true,
         {{0, f(10), 0}},
         {}},
    };
    // Shader and table are made anew for each case, so no register or unusable mark carries over
    // to the next.
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CShader* s = make(variationPlan(c.variations));
        ASSERT_NE(s, nullptr);
        CShaderRegisterTable* t = CShaderRegisterTable::create(s, &tableAllocator);
        ASSERT_NE(t, nullptr);
        // The kind flag decides which variations meet. For the keys kBase, 0x1001 and 0x2001 with
        // vA at 10, 11 and 10, flag 0 skips 0x1001 and sees 10 twice, which succeeds. Flag 1 skips
        // 0x2001 and sees 10 and then 11, which fails.
        EXPECT_EQ(buildRegisterTable(s, t, c.kindFlag), c.built);
        EXPECT_EQ(t->vertexUsable(), c.vertexUsable);
        EXPECT_EQ(t->pixelUsable(), c.pixelUsable);
        for (const Expected& e : c.vertex) {
            EXPECT_EQ(ownVertex(*t, e.order).registerWord, e.word) << "vertex " << e.order;
            // A refused change must leave the length alone as well as the register word.
            EXPECT_EQ(ownVertex(*t, e.order).elements, e.length) << "vertex " << e.order;
        }
        for (const Expected& e : c.pixel) {
            EXPECT_EQ(ownPixel(*t, e.order).registerWord, e.word) << "pixel " << e.order;
            EXPECT_EQ(ownPixel(*t, e.order).elements, e.length) << "pixel " << e.order;
        }
        // The layout hands over only the usable sides.
        EXPECT_EQ(t->layout()->vertexEntries != nullptr, c.vertexUsable);
        EXPECT_EQ(t->layout()->pixelEntries != nullptr, c.pixelUsable);
        // Index 6 is the variation. It has to be back at 0 after a failed build too, not left
        // where the merge stopped.
        EXPECT_EQ(s->selectedIndex(6), 0u);
        EXPECT_EQ(t->release(), 0);
        EXPECT_EQ(s->release(), 0);
    }
}

// Follows a table from creation through reset, build and a second reset. The global slot puts an
// entry in front of the own block, so the counts and the lookups from the end are tried with one
// present.
TEST_F(RegisterTableTest, CreationCountsAndFreshTable) {
    CShader* s = make(variationPlan({one(kBase, {vec("vA", 10)}, {vec("vP", 3)})},
                                    std::uint64_t{1} << SM::G_STAGE_NUM));
    ASSERT_NE(s, nullptr);
    // The constant maps are made up front because their counts are compared with the table's
    // before any build has run.
    ASSERT_TRUE(s->createAllConstantTables());
    EXPECT_EQ(CShaderRegisterTable::create(nullptr, &tableAllocator), nullptr);
    // Makes the table's allocation fail. create has to answer null and leave nothing allocated;
    // failAt(-1) then lets allocations succeed again.
    tableAllocator.failAt(0);
    EXPECT_EQ(CShaderRegisterTable::create(s, &tableAllocator), nullptr);
    EXPECT_EQ(tableAllocator.live(), 0);
    tableAllocator.failAt(-1);

    CShaderRegisterTable* t = CShaderRegisterTable::create(s, &tableAllocator);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getRefCount(), 1);
    EXPECT_EQ(tableAllocator.live(), 1);
    EXPECT_GT(tableAllocator.getTagUsedSize(6), 0u);
    EXPECT_EQ(t->owner(), &tableAllocator);
    EXPECT_EQ(t->blockMask(), std::uint64_t{1} << SM::G_STAGE_NUM);
    // The sides count what the shader's maps count, the global slot included.
    EXPECT_EQ(t->vertexCount(), s->vertexMap(0)->count);
    EXPECT_EQ(t->pixelCount(), s->pixelMap(0)->count);
    // A new table has bit 15 set beside the count: 20 entries would read 0x8014. The masked count
    // stays valid while the side is unusable, which pixelEntries needs to find where the pixel
    // side begins.
    EXPECT_EQ(t->vertexCountWord(), t->vertexCount() | CShaderRegisterTable::kUnusable);
    EXPECT_EQ(t->pixelCountWord(), t->pixelCount() | CShaderRegisterTable::kUnusable);
    EXPECT_FALSE(t->vertexUsable());
    EXPECT_FALSE(t->pixelUsable());
    EXPECT_EQ(t->layout()->vertexEntries, nullptr);
    EXPECT_EQ(t->layout()->pixelEntries, nullptr);

    // Looks at the register words and not at the lengths. It reads t at the time of the call, so
    // it serves both before and after the build.
    auto allUnassigned = [&] {
        for (std::uint32_t i = 0; i < t->vertexCount(); ++i)
            if (t->vertexEntries()[i].registerWord != kNone) return false;
        for (std::uint32_t i = 0; i < t->pixelCount(); ++i)
            if (t->pixelEntries()[i].registerWord != kNone) return false;
        return true;
    };
    EXPECT_TRUE(allUnassigned());
    // A side without any assignment still counts as usable after a reset, and its layout points
    // straight at the table's own entries.
    t->reset();
    EXPECT_TRUE(t->vertexUsable());
    EXPECT_TRUE(t->pixelUsable());
    EXPECT_EQ(t->layout()->vertexEntries, t->vertexEntries());
    EXPECT_EQ(t->layout()->pixelEntries, t->pixelEntries());

    ASSERT_TRUE(buildRegisterTable(s, t, false));
    EXPECT_EQ(ownVertex(*t, 0).registerWord, f(10));
    EXPECT_EQ(ownPixel(*t, 0).registerWord, f(3));
    // Marks a side of a filled table, so that the next reset has both a mark and assigned
    // registers to clear.
    t->markVertexUnusable();
    t->reset();  // unusable again cleared, entries unassigned
    EXPECT_TRUE(t->vertexUsable());
    EXPECT_TRUE(allUnassigned());
    EXPECT_EQ(t->release(), 0);
    EXPECT_EQ(s->release(), 0);
}

// Feeds hand-made maps to the merge functions, which gives single entries that a written shader
// file would not easily produce. The two shaders differ in their global mask, so their blocks do
// not match.
TEST_F(RegisterTableTest, DirectMergeRefusals) {
    CShader* s = make(variationPlan({one(kBase, {vec("vA", 10)})}));
    CShader* other = make(variationPlan({one(kBase, {vec("vA", 10)})}, 1));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(other, nullptr);
    CShaderRegisterTable* t = CShaderRegisterTable::create(s, &tableAllocator);
    ASSERT_NE(t, nullptr);
    SShaderRegisterScratch scratch;
    // prepare fills in the blocks and counts that a merge compares with the table, so it has to
    // come before the first merge.
    ASSERT_TRUE(scratch.prepare(*s));
    // An index in the numbering of the whole side, which is also what failedEntry reports.
    const std::uint32_t vA = t->vertexCount() - kOwnVertex;
    const std::uint32_t mM = vA + 1;

    // Builds a map of count entries that are unused, with handle 0 and no register, apart from
    // those given in set. The fields are handle, register word and length; a nonzero handle marks
    // the parameter as used by the shader.
    auto mapWith = [&](std::uint32_t count,
                       std::vector<std::pair<std::uint32_t, SShaderConstantMapEntry>> set) {
        std::vector<SShaderConstantMapEntry> entries(count, {0, kNone, 0});
        for (auto& [at, e] : set) entries[at] = e;
        return testing::TestConstantMap(entries);
    };

    // create leaves both sides unusable, so the table is reset before the usable flags can show
    // what a merge did.
    t->reset();
    const testing::TestConstantMap good = mapWith(t->vertexCount(), {{vA, {1, f(10), 1}}});
    EXPECT_TRUE(mergeVertexMap(t, scratch, good.map));
    EXPECT_EQ(scratch.failedEntry, -1);
    // An entry without a handle is not used by the shader, whatever its register says.
    const testing::TestConstantMap unused = mapWith(t->vertexCount(), {{vA, {0, f(11), 1}}});
    // Register 11 would contradict vA at 10 if this entry were merged, so success together with an
    // unchanged word shows that it was skipped.
    EXPECT_TRUE(mergeVertexMap(t, scratch, unused.map));
    EXPECT_EQ(t->vertexEntries()[vA].registerWord, f(10));

    // A used parameter without a register.
    const testing::TestConstantMap absent = mapWith(t->vertexCount(), {{mM, {1, kNone, 1}}});
    EXPECT_FALSE(mergeVertexMap(t, scratch, absent.map));
    EXPECT_EQ(scratch.failedEntry, static_cast<std::int32_t>(mM));
    EXPECT_FALSE(t->vertexUsable());
    EXPECT_TRUE(t->pixelUsable());

    // The table's registers count as taken for a scratch that never saw them.
    t->reset();
    SShaderRegisterScratch fresh;
    ASSERT_TRUE(fresh.prepare(*s));
    ASSERT_TRUE(mergeVertexMap(t, fresh, good.map));
    // Preparing again clears the scratch's taken registers, while the table still has vA at 10.
    // The next merge can notice the overlap only from the table's own entries.
    ASSERT_TRUE(fresh.prepare(*s));
    const testing::TestConstantMap over = mapWith(t->vertexCount(), {{mM, {1, f(8), 1}}});
    EXPECT_FALSE(mergeVertexMap(t, fresh, over.map));  // 8..11 meets vA at 10
    EXPECT_EQ(fresh.failedEntry, static_cast<std::int32_t>(mM));

    // Block mismatches: a map of another count, a scratch of another shader's blocks.
    t->reset();
    const testing::TestConstantMap shorter = mapWith(t->vertexCount() - 1, {});
    EXPECT_FALSE(mergeVertexMap(t, scratch, shorter.map));
    EXPECT_FALSE(t->vertexUsable());
    t->reset();
    SShaderRegisterScratch foreign;
    ASSERT_TRUE(foreign.prepare(*other));
    // The refusal marks just the side being merged, so the vertex side stays usable.
    EXPECT_FALSE(mergePixelMap(t, foreign, nullptr));
    EXPECT_FALSE(t->pixelUsable());
    EXPECT_TRUE(t->vertexUsable());
    t->reset();
    EXPECT_FALSE(buildRegisterTable(other, t, false));  // stops at the first (vertex) merge
    EXPECT_FALSE(t->vertexUsable());
    EXPECT_FALSE(mergeVertexMap(nullptr, scratch, good.map));

    EXPECT_EQ(t->release(), 0);
    EXPECT_EQ(other->release(), 0);
    EXPECT_EQ(s->release(), 0);
}

// Sets 0, 2 and 4 with two choices, set 3 with one, set 1 with two (not walked), two
// variations: a conflicting vertex shader in one technique record.
struct WalkCase {
    const char* name;
    std::uint32_t indices[7];  // the record of the conflict: sets 0..5, variation
    // True only where the conflicting record lies outside the walk.
    bool built;
};

// One technique record uses a vertex shader with vA at 11, the others one with vA at 10. The build
// fails exactly when the walk reaches that record. If it is met first, the table takes 11 and the
// following merge, with 10, is the one that fails.
TEST_F(RegisterTableTest, BuildWalksStateSetsAndVariationsAndEndsAtZero) {
    const WalkCase cases[] = {
        {"the last walked combination", {1, 1, 1, 0, 1, 0, 1}, false},
        {"the first walked combination", {0, 1, 0, 0, 0, 0, 0}, false},
        {"a middle combination", {1, 1, 0, 0, 1, 0, 0}, false},
        {"a choice of set 1 that is not selected", {1, 0, 1, 0, 1, 0, 1}, true},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        z64test::ShaderFilePlan plan =
            variationPlan({one(kBase, {vec("vA", 10)}), one(kBase, {vec("vA", 10)})});
        // The sizes of the tables have to agree with counts below, or the computed record index
        // would name another combination.
        plan.table0.resize(2);
        plan.table1 = {1, 2};
        plan.table2.resize(2);
        plan.table3.resize(1);
        plan.table4.resize(2);
        plan.vertexCode = {z64test::codeBlob(false, 3, 0, {vec("vA", 10)}),
                           z64test::codeBlob(false, 3, 0, {vec("vA", 11)})};
        plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
        // Points the records at vertex code 0 and pixel code 0. It comes after the tables have
        // their sizes, since those decide how many records there are: 2 * 2 * 2 * 1 * 2 * 1 * 2 =
        // 32.
        z64test::fillShaderTechniques(plan, z64test::ShaderTechniqueRecord{0, 0, {}});
        const std::uint32_t counts[7] = {2, 2, 2, 1, 2, 1, 2};
        std::size_t record = 0;
        // Turns the seven choices into a record index, with the variation changing fastest. For 1,
        // 1, 1, 0, 1, 0, 1 the value runs 1, 3, 7, 7, 15, 15, 31, the last of the 32 records.
        for (std::uint32_t k = 0; k < 7; ++k) record = record * counts[k] + c.indices[k];
        // Has to follow fillShaderTechniques, which would otherwise overwrite the conflict.
        plan.techniques[record].vertex = 1;

        CShader* s = make(plan);
        ASSERT_NE(s, nullptr);
        // Set 1 is fixed at choice 1, so the walk covers the 16 records with that choice. Set 4
        // and the variation also start at 1, so finding them at 0 afterwards shows that the build
        // moved them.
        ASSERT_TRUE(s->selectStateSetIndex(1, 1));
        ASSERT_TRUE(s->selectStateSetIndex(4, 1));
        ASSERT_TRUE(s->selectVariationIndex(1));
        CShaderRegisterTable* t = CShaderRegisterTable::create(s, &tableAllocator);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(buildRegisterTable(s, t, false), c.built);
        EXPECT_EQ(t->vertexUsable(), c.built);
        // Checked for the failing cases as well: a build that stops early still has to put the
        // walked sets and the variation back to 0.
        for (std::uint32_t k : {0u, 2u, 3u, 4u}) EXPECT_EQ(s->selectedIndex(k), 0u) << k;
        EXPECT_EQ(s->selectedIndex(1), 1u);  // set 1 is left as selected
        EXPECT_EQ(s->selectedIndex(6), 0u);
        EXPECT_EQ(t->release(), 0);
        EXPECT_EQ(s->release(), 0);
    }
}

// Takes a table through the manager: refused, accepted, kept across a change of variation,
// dropped, and finally freed while held.
TEST_F(RegisterTableTest, HandOverToTheStateManager) {
    // vA is placed only by the first variation, vB only by the second.
    const std::uint64_t mask = std::uint64_t{1} << SM::G_STAGE_NUM;
    // Together the variations place vA at 10, vB at 11, mM at 12 to 15 and nStageNum at 30, with
    // vP at 4 and vBoth at 5 on the pixel side. Nothing overlaps, so one table can serve both.
    CShader* s =
        make(variationPlan({one(kBase, {vec("vA", 10), vec("nStageNum", 30)}, {vec("vP", 4)}),
                            one(kBase, {vec("vB", 11), mat("mM", 12)}, {vec("vBoth", 5)})},
                           mask));
    CShader* other = make(variationPlan({one(kBase, {vec("vA", 10)})}));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(other, nullptr);
    CShaderRegisterTable* t = CShaderRegisterTable::create(s, &tableAllocator);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(buildRegisterTable(s, t, false));

    // Refused for another shader (another mask), accepted for its own.
    ASSERT_TRUE(other->activate());
    EXPECT_FALSE(useRegisterTable(manager, t));
    EXPECT_EQ(manager->registerLayout(), nullptr);
    ASSERT_TRUE(s->activate());
    ASSERT_TRUE(useRegisterTable(manager, t));
    // The manager holds the table's own layout by pointer, which is why a freed table has to be
    // dropped from it.
    EXPECT_EQ(manager->registerLayout(), t->layout());

    // The block slots take the table's registers: the entry numbering is the bind's.
    const CShaderParameterBlock* own = s->ownBlock();
    // slot() takes the position in kOwnParams. Variation 0 is selected here, yet vB and mM, which
    // only variation 1 uses, already have registers because the table covers both.
    EXPECT_EQ(own->slot(0)->vertexRegister, f(10));  // vA
    EXPECT_EQ(own->slot(1)->vertexRegister, f(12));  // mM
    EXPECT_EQ(own->slot(2)->vertexRegister, f(11));  // vB
    EXPECT_EQ(own->slot(3)->vertexRegister, kNone);  // aL: never placed
    EXPECT_EQ(own->slot(4)->pixelRegister, f(4));    // vP
    EXPECT_EQ(own->slot(5)->pixelRegister, f(5));    // vBoth
    const CShaderParameterBlock* global = manager->block(SM::BLOCK_GLOBAL);
    EXPECT_EQ(global->slot(SM::G_STAGE_NUM)->vertexRegister, f(30));

    // Switching to a variation that lacks vA keeps its register while the table is held; once
    // dropped, the variation's own map binds again.
    ASSERT_TRUE(s->selectVariationIndex(1));
    ASSERT_TRUE(s->activate());
    EXPECT_EQ(own->slot(0)->vertexRegister, f(10));
    // Handing over null succeeds when there is a manager; without one the answer is false, as the
    // last call shows.
    EXPECT_TRUE(useRegisterTable(manager, nullptr));
    EXPECT_EQ(manager->registerLayout(), nullptr);
    // Activating again binds from the selected variation's own map, and variation 1 does not use
    // vA.
    ASSERT_TRUE(s->activate());
    EXPECT_EQ(own->slot(0)->vertexRegister, kNone);

    // An unusable side is not covered; a table freed while held is dropped first.
    t->markPixelUnusable();
    ASSERT_TRUE(useRegisterTable(manager, t));
    EXPECT_EQ(manager->registerLayout()->pixelEntries, nullptr);
    EXPECT_NE(manager->registerLayout()->vertexEntries, nullptr);
    // The release answers 0 although the manager still holds the table, so the manager's hold is
    // not a counted reference. The final release runs destroy, which makes the manager let go
    // before the memory is freed.
    EXPECT_EQ(t->release(), 0);
    EXPECT_EQ(manager->registerLayout(), nullptr);
    EXPECT_FALSE(useRegisterTable(nullptr, nullptr));

    EXPECT_EQ(other->release(), 0);
    EXPECT_EQ(s->release(), 0);
}

}  // namespace regtable_test
}  // namespace mgfx
