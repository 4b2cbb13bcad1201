// The general shader: its parameter table, the block it builds with defaults, texture capture
// and binding per technique, and destruction.
#include "gfx/shader/general_shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace {

using GsBytes = std::vector<std::uint8_t>;
using GsSM = CShaderStateManager;

// These take slots 0 and 1, so records added from a file start at slot 2. vTint also appears in a
// test table, to show that a name already present is left alone.
const SShaderParamDesc kGsOwnParams[] = {
    {"vTint", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"nCount", SHADER_PARAM_VERTEX, SHADER_PARAM_INT, 0},
};
const SShaderParamTable kGsOwnTable{nullptr, 0, 2, kGsOwnParams};

// One technique per count, vertex and pixel shader 0, the given sampler bindings.
z64test::ShaderFilePlan gsPlan(std::uint32_t techniques = 1,
                               const std::vector<z64test::ShaderSamplerBinding>& bindings = {}) {
    z64test::ShaderFilePlan plan;
    plan.name = "general";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = techniques;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {{"vTint", 2, 1, 3, 10, 1, 1, 4}})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {{"vTint", 2, 1, 3, 5, 1, 1, 4}})};
    z64test::fillShaderTechniques(plan, bindings);
    // Each plan carries a parameter table; a test fills in just the records and texture entries it
    // needs.
    plan.hasParameterTable = true;
    return plan;
}

// prefix followed by the number (snprintf: the string forms trip a false -O3 warning).
std::string gsName(const char* prefix, unsigned n) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%u", prefix, n);
    return text;
}

// A counted resource that only counts.
class GsCounted : public CResource {
public:
    // Counting instead of freeing lets a test keep the resource on the stack and check how often
    // its last reference went away.
    void onFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

class GsTexSet : public CDX9TexContext {
public:
    // Empty because the tests keep the set on the stack, where the last release must not free
    // anything.
    void onFinalRelease() override {}
};

class GsTexture : public CDX9Texture {
public:
    // Left empty for the same reason: the texture is a local of the test that uses it.
    void onFinalRelease() override {}
};

// Holds one file and one shader at a time and checks at the end that everything was given back.
// Tests build a plan, pass it to make, and read the resulting slots by name.
class GeneralShaderTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        manager = GsSM::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
    }
    void TearDown() override {
        // The shader goes before the file because its table and parameter names point into the
        // file's data. The manager must then drop its last reference, and only after that can the
        // live counts be expected to be 0.
        if (shader) shader->release();
        if (file) file->release();
        EXPECT_EQ(manager->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(fileAllocator.live(), 0);
        DeviceTest::TearDown();
    }
    CShaderFile* load(const z64test::ShaderFilePlan& plan) {
        return load(z64test::shaderFile(plan));
    }
    CShaderFile* load(const GsBytes& bytes) {
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        // Replacing the file here is fine for make, which has already released the shader that was
        // reading the old one.
        if (file) file->release();
        file = loadShaderFile(&stream, &fileAllocator, &fileAllocator);
        return file;
    }
    CGeneralShader* make(const z64test::ShaderFilePlan& plan,
                         const SShaderParamTable* own = &kGsOwnTable) {
        return make(z64test::shaderFile(plan), own);
    }
    CGeneralShader* make(const GsBytes& bytes, const SShaderParamTable* own = &kGsOwnTable) {
        // The pointer is cleared at once, so that a creation that fails further down leaves
        // TearDown nothing to release a second time.
        if (shader) shader->release();
        shader = nullptr;
        SShaderCreateInfo info;
        info.device = device;
        info.allocator = &allocator;
        info.data = load(bytes);
        info.ownTable = own;
        info.stateManager = manager;
        if (!info.data) return nullptr;
        shader = createShader<CGeneralShader>(info);
        return shader;
    }
    // Looks the name up through the block's own table, so it finds the parameters of the parent
    // table as well as the added ones. Null means the name has no slot. The shader must exist and
    // have an own block.
    const SShaderParamSlot* slotNamed(const char* name) const {
        CShaderParameterBlock* b = shader->ownBlock();
        const std::int32_t i = findShaderParameterIndex(b->m_table, name);
        return i < 0 ? nullptr : b->slot(static_cast<std::uint32_t>(i));
    }

    GsSM* manager = nullptr;
    SViewRecord view{};
    CShaderFile* file = nullptr;
    CGeneralShader* shader = nullptr;
    // Separate from the file's allocator so that live() counts only what the shader side took.
    z64test::FailingAllocator allocator;
    z64test::FailingAllocator fileAllocator;
};

// ---- The parameter table ----------------------------------------------------------------------

TEST_F(GeneralShaderTest, OnlyKnownVersionsAddParameters) {
    struct Case {
        const char* version;
        bool read;
    };
    for (const Case& c : {Case{"4000", true}, Case{"5000", true}, Case{"3000", false},
                          Case{"4001", false}, Case{"0000", false}}) {
        SCOPED_TRACE(c.version);
        z64test::ShaderFilePlan plan = gsPlan();
        plan.parameterTable.version = c.version;
        // The fields are flags, type, count, name and default. Count 0 means a single value, here
        // one float4.
        plan.parameterTable.parameters = {{0, 4, 0, "vAdded", {1, 2, 3, 4}}};
        // The fields are technique bits with flags, binding code, second id, more flags, fixed
        // stage (-1 for none) and name.
        plan.parameterTable.textures = {{1, 5, 0, 0, -1, "tBase"}};
        ASSERT_NE(make(plan), nullptr);
        EXPECT_EQ(slotNamed("vAdded") != nullptr, c.read);
        // The two own parameters plus vAdded make 3. With an unknown version the creation still
        // succeeds and just the own two remain.
        EXPECT_EQ(shader->ownBlock()->m_slotCount, c.read ? 3u : 2u);
        EXPECT_EQ(shader->textureCount(), c.read ? 1u : 0u);
        EXPECT_EQ(allocator.live(), c.read ? 2 : 1);  // the shader, and the table's memory
    }
}

TEST_F(GeneralShaderTest, SkippedAndPresentNamesAreNeitherAddedNorDefaulted) {
    z64test::ShaderFilePlan plan = gsPlan();
    plan.parameterTable.parameters = {
        {0, 4, 0, "vTint", {9, 9, 9, 9}},   // already in the own block
        {8, 4, 0, "vSkip", {7, 7, 7, 7}},   // skipped
        {1, 4, 0, "vPixel", {1, 2, 3, 4}},  // not read by vertex shaders
        {2, 1, 0, "fVertex", {}},           // not read by pixel shaders
    };
    ASSERT_NE(make(plan), nullptr);
    const SShaderParamTable& added = shader->addedTable();
    EXPECT_EQ(added.parent, &kGsOwnTable);
    EXPECT_EQ(added.base, 2u);
    ASSERT_EQ(added.count, 2u);
    EXPECT_STREQ(added.params[0].name, "vPixel");
    // The record's flag 1 takes the vertex stage away, so pixel alone is left; fVertex below shows
    // the opposite with flag 2.
    EXPECT_EQ(added.params[0].flags, SHADER_PARAM_PIXEL);
    EXPECT_EQ(added.params[0].type, SHADER_PARAM_FLOAT4);
    EXPECT_STREQ(added.params[1].name, "fVertex");
    EXPECT_EQ(added.params[1].flags, SHADER_PARAM_VERTEX);

    CShaderParameterBlock* block = shader->ownBlock();
    EXPECT_EQ(block->m_slotCount, 4u);
    EXPECT_EQ(findShaderParameterIndex(block->m_table, "vSkip"), -1);
    EXPECT_EQ(findShaderParameterIndex(block->m_table, "vTint"), 0);
    // Added slots follow the own two in record order. The skipped records use up no number, so
    // vPixel gets 2 and fVertex 3.
    EXPECT_EQ(findShaderParameterIndex(block->m_table, "vPixel"), 2);
    EXPECT_EQ(findShaderParameterIndex(block->m_table, "fVertex"), 3);
    // The record for vTint carries 9 in all four components; zeros here prove that its default was
    // not written over the own parameter.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(block->slot(0)->value.f[i], 0.0f) << i;
    EXPECT_EQ(block->slot(2)->value.f[3], 4.0f);
    EXPECT_EQ(block->slot(3)->value.f[0], 0.0f);  // no default
}

// With no own table there is no parent and no base, yet the shader still ends up with an own
// block, made from the file's records alone.
TEST_F(GeneralShaderTest, WithoutOwnBlockTheTableStartsAtZero) {
    z64test::ShaderFilePlan plan = gsPlan();
    plan.parameterTable.parameters = {{0, 1, 0, "fOnly", {0.25f}}};
    ASSERT_NE(make(plan, nullptr), nullptr);
    EXPECT_EQ(shader->addedTable().parent, nullptr);
    EXPECT_EQ(shader->addedTable().base, 0u);
    ASSERT_NE(shader->ownBlock(), nullptr);
    EXPECT_EQ(shader->ownBlock()->slot(0)->value.f[0], 0.25f);
}

TEST(GeneralShaderSizes, StorageAndDefaultBytes) {
    struct Case {
        std::uint32_t type, count;
        std::size_t storage, defaults;
    };
    // Storage and default size differ in two cases. Up to four ints live in the slot and need no
    // storage, though their default still fills 16 bytes of the file; one matrix needs 64 bytes of
    // storage but has a 16-byte row as default.
    const Case cases[] = {
        {4, 4, 64, 64},
        {5, 4, 0, 16},
        {5, 5, 20, 20},
        {6, 4, 0, 16},
        {6, 5, 20, 20},
        {7, 0, 64, 16},
        {7, 2, 128, 128},
        {1, 0, 0, 4},
        {3, 0, 0, 12},
        {3, 3, 36, 36},
        {0x104, 1, 16, 16},  // only the low byte is the type
        {9, 3, 0, 0},        // unknown type
        {4, 0xFFFF, 16 * 0xFFFF, 16 * 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " x " << c.count);
        EXPECT_EQ(general_shader_detail::storageBytes(c.type, c.count), c.storage);
        EXPECT_EQ(general_shader_detail::defaultBytes(c.type, c.count), c.defaults);
    }
}

TEST_F(GeneralShaderTest, StoragePiecesAreRoundedAndBound) {
    z64test::ShaderFilePlan plan = gsPlan();
    plan.parameterTable.parameters = {
        {0, 4, 4, "aVec", {}},          // 64 bytes
        {0, 5, 4, "aInt4", {}},         // inline
        {0, 5, 5, "aInt5", {}},         // 20 bytes, rounded to 32
        {0, 7, 0, "mOne", {}},          // 64 bytes
        {0, 12, 3, "xOdd", {1, 2, 3}},  // unknown type: no storage, no default
        {0, 8, 0, "cByte", {1}},
    };
    ASSERT_NE(make(plan), nullptr);
    const SShaderParamSlot* vec = slotNamed("aVec");
    const SShaderParamSlot* int4 = slotNamed("aInt4");
    const SShaderParamSlot* int5 = slotNamed("aInt5");
    const SShaderParamSlot* matrix = slotNamed("mOne");
    ASSERT_TRUE(vec && int4 && int5 && matrix);
    EXPECT_EQ(vec->storage, SHADER_STORAGE_POINTER_ALT);
    EXPECT_EQ(vec->value.ref.size, 64);
    // Four ints fit into the slot itself, so this array takes no piece and does not move the ones
    // after it.
    EXPECT_EQ(int4->storage, SHADER_STORAGE_INLINE);  // no storage of its own
    // The slot keeps the true size of 20; rounding to 32 affects only where the next piece starts.
    EXPECT_EQ(int5->value.ref.size, 20);
    EXPECT_EQ(matrix->value.ref.size, 64);
    const auto* v = static_cast<const std::uint8_t*>(vec->value.ref.data);
    // aVec fills bytes 0 to 63, so aInt5 starts at 64. Its 20 bytes are rounded to 32, which puts
    // the matrix at 96.
    EXPECT_EQ(static_cast<const std::uint8_t*>(int5->value.ref.data) - v, 64);
    EXPECT_EQ(static_cast<const std::uint8_t*>(matrix->value.ref.data) - v, 96);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v) % 16, 0u);
    // An unknown type still gets a descriptor and a slot, so the name is found, but its default is
    // ignored and the value stays 0.
    ASSERT_NE(slotNamed("xOdd"), nullptr);
    EXPECT_EQ(slotNamed("xOdd")->value.i[0], 0);
    EXPECT_EQ(slotNamed("cByte")->value.i[0], 0);
}

TEST_F(GeneralShaderTest, DefaultsTruncateIntsAndRepeatOneMatrixRow) {
    // NaN, a value too large for an int, and negative fractions are the cases where a plain cast
    // would be undefined or where rounding down would differ from truncation.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    z64test::ShaderFilePlan plan = gsPlan();
    plan.parameterTable.parameters = {
        {0, 5, 0, "nThree", {3.75f}},
        {0, 6, 0, "bHalf", {0.5f}},
        {0, 5, 0, "nNeg", {-1.5f}},
        {0, 5, 0, "nNan", {nan}},
        {0, 5, 0, "nHuge", {1e20f}},
        {0, 5, 3, "aInts", {2.9f, -1.5f, 7.0f}},
        {0, 6, 5, "aBools", {0.5f, 1.0f, 0.0f, 2.0f, -0.9f}},
        {0, 2, 0, "vTwo", {1.5f, -2.5f}},
        {0, 4, 2, "aVecs", {1, 2, 3, 4, 5, 6, 7, 8}},
        {0, 7, 0, "mRow", {1, 2, 3, 4}},
        {0, 7, 2, "aMats", std::vector<float>(32, 0.5f)},
    };
    ASSERT_NE(make(plan), nullptr);
    EXPECT_EQ(slotNamed("nThree")->value.i[0], 3);
    // A bool is truncated like an int, not tested for being nonzero: 0.5 gives 0 here, and 2.0 in
    // aBools gives 2.
    EXPECT_EQ(slotNamed("bHalf")->value.i[0], 0);
    EXPECT_EQ(slotNamed("bHalf")->storage, SHADER_STORAGE_INLINE);
    EXPECT_EQ(slotNamed("nNeg")->value.i[0], -1);
    EXPECT_EQ(slotNamed("nNan")->value.i[0], 0);
    EXPECT_EQ(slotNamed("nHuge")->value.i[0], 0x7FFFFFFF);
    const SShaderParamSlot* ints = slotNamed("aInts");
    EXPECT_EQ(ints->value.i[0], 2);
    EXPECT_EQ(ints->value.i[1], -1);
    EXPECT_EQ(ints->value.i[2], 7);
    // Five elements are past the inline limit of four, so these are read through the storage
    // pointer, unlike the three of aInts.
    const auto* bools = static_cast<const std::int32_t*>(slotNamed("aBools")->value.ref.data);
    EXPECT_EQ(std::vector<std::int32_t>(bools, bools + 5),
              (std::vector<std::int32_t>{0, 1, 0, 2, 0}));
    EXPECT_EQ(slotNamed("vTwo")->value.f[0], 1.5f);
    EXPECT_EQ(slotNamed("vTwo")->value.f[1], -2.5f);
    const auto* vecs = static_cast<const float*>(slotNamed("aVecs")->value.ref.data);
    EXPECT_EQ(vecs[0], 1.0f);
    EXPECT_EQ(vecs[7], 8.0f);
    const auto* row = static_cast<const float*>(slotNamed("mRow")->value.ref.data);
    // The single stored row 1 2 3 4 must appear four times, so element 6 is 6 % 4 + 1 = 3.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(row[i], static_cast<float>(i % 4 + 1)) << i;
    const auto* mats = static_cast<const float*>(slotNamed("aMats")->value.ref.data);
    // An array of matrices has its full default in the file and repeats no row; index 31 is the
    // last float of the second matrix.
    EXPECT_EQ(mats[31], 0.5f);
    // Defaults go through the block's setters, so the new block must come out with changed slots
    // marked.
    EXPECT_NE(shader->ownBlock()->m_dirty, 0u);
}

// Starts from a file that loads and overwrites one word per case, so each failure comes from that
// word alone.
TEST_F(GeneralShaderTest, TableLeavingPartAFailsTheCreation) {
    z64test::ShaderFilePlan plan = gsPlan();
    plan.parameterTable.parameters = {{0, 4, 0, "vAdded", {1, 2, 3, 4}}};
    plan.parameterTable.textures = {{1, 5, 0, 0, -1, "tBase"}};
    const GsBytes good = z64test::shaderFile(plan);
    const std::uint32_t sizeA = z64test::shaderWord(good, z64test::kShaderSizeAField);
    const std::uint32_t table = z64test::shaderWord(good, z64test::kShaderParameterTableField);
    // The offsets are followed as the reader does it: lists from the table's start, records and
    // entries from the start of their list.
    const std::uint32_t plist = table + z64test::shaderWord(good, table + 20);
    const std::uint32_t record = plist + z64test::shaderWord(good, plist);
    const std::uint32_t tlist = table + z64test::shaderWord(good, table + 24);
    const std::uint32_t entry = tlist + z64test::shaderWord(good, tlist);
    // Far outside a file this small, whichever base it is added to.
    constexpr std::uint32_t kFar = 0x7FFFFFF0u;
    struct Case {
        const char* what;
        std::uint32_t at, value;
        bool created;
    };
    // Two cases sit on the boundary. A default at sizeA - record - 16 ends exactly where part A
    // ends and is accepted; 8 bytes further on, the 16-byte value sticks out and is refused. The
    // counts of 0x40000000 would make a list size of 0 in 32-bit arithmetic, and 0xFFFF float4
    // values need 1048560 bytes.
    const Case cases[] = {
        {"unchanged", table + 8, 1, true},
        {"default ends at part A's end", record + 32, sizeA - record - 16, true},
        {"parameter count", table + 8, 0x40000000u, false},
        {"texture count", table + 12, 0x40000000u, false},
        {"parameter list", table + 20, kFar, false},
        {"texture list", table + 24, kFar, false},
        {"record offset", plist, kFar, false},
        {"record name", record + 16, kFar, false},
        {"record default", record + 32, kFar, false},
        {"default crosses part A's end", record + 32, sizeA - record - 8, false},
        {"array default too long", record + 8, 0xFFFF, false},
        {"entry offset", tlist, kFar, false},
        {"entry name", entry + 28, kFar, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GsBytes bytes = good;
        z64test::putShaderWord(bytes, c.at, c.value);
        EXPECT_EQ(make(bytes) != nullptr, c.created);
        if (!c.created) {
            // The shader itself must be gone too, not only the memory for the table.
            EXPECT_EQ(allocator.live(), 0);
        }
    }
}

TEST_F(GeneralShaderTest, TableBeyondSixtyFourSlotsFailsTheCreation) {
    // With the two own parameters, 62 records give exactly 64 slots and 63 give one too many.
    for (std::uint32_t added : {62u, 63u}) {
        SCOPED_TRACE(added);
        z64test::ShaderFilePlan plan = gsPlan();
        for (std::uint32_t i = 0; i < added; ++i)
            plan.parameterTable.parameters.push_back({0, 1, 0, gsName("p", i), {}});
        const bool fits = 2 + added <= 64;
        EXPECT_EQ(make(plan) != nullptr, fits);
        if (fits) {
            EXPECT_EQ(shader->ownBlock()->m_slotCount, 64u);
        } else {
            EXPECT_EQ(allocator.live(), 0);
        }
    }
}

TEST_F(GeneralShaderTest, FailedMemoryFailsTheCreationWithNothingKept) {
    z64test::ShaderFilePlan plan = gsPlan();
    plan.parameterTable.parameters = {{0, 4, 0, "vAdded", {1, 2, 3, 4}}};
    ASSERT_NE(load(plan), nullptr);
    // A creation with a table makes two allocations, the shader and then the table's memory, so
    // the two values let each of them fail once. In the second round the shader already exists and
    // has to be freed again.
    for (long failing : {0L, 1L}) {
        SCOPED_TRACE(failing);
        z64test::FailingAllocator failingAllocator(failing);
        SShaderCreateInfo info;
        info.device = device;
        info.allocator = &failingAllocator;
        // Both rounds read the file loaded above; the fixture still owns it and releases it in
        // TearDown.
        info.data = file;
        info.ownTable = &kGsOwnTable;
        info.stateManager = manager;
        EXPECT_EQ(createShader<CGeneralShader>(info), nullptr);
        EXPECT_EQ(failingAllocator.live(), 0);
    }
}

TEST_F(GeneralShaderTest, TexturesOnlyAllocateTheirArrays) {
    z64test::ShaderFilePlan plan = gsPlan();
    // Stages 3, 20 and 1 come in this order so that the result, 4, shows two things: 20 is outside
    // the counted range, and a lower stage coming later does not reduce the end.
    plan.parameterTable.textures = {
        {1, 5, 0, 0, 3, "tA"}, {1, 6, 0, 0, 20, "tB"}, {1, 7, 0, 0, 1, "tC"}};
    ASSERT_NE(make(plan), nullptr);
    EXPECT_EQ(shader->textureCount(), 3u);
    EXPECT_EQ(shader->ownBlock()->m_table, &kGsOwnTable);  // the creation's block stays
    EXPECT_EQ(shader->fixedStageEnd(), 4u);                // stage 20 is not counted
    // The second allocation holds just the texture arrays, two pointers for each of the three
    // entries.
    EXPECT_EQ(allocator.live(), 2);
}

// ---- Textures ---------------------------------------------------------------------------------

// Entries against a binding list that routes codes 5..12 and 129 to registers.
class GeneralShaderTextures : public GeneralShaderTest {
protected:
    static z64test::ShaderFilePlan texturePlan() {
        std::vector<z64test::ShaderSamplerBinding> bindings;
        // Position k belongs to code 5 + k: code 5 goes to register 2, code 11 to register 8, and
        // code 12 has no register.
        const std::int16_t registers[] = {2, 3, 4, 5, 6, 7, 8, -1};
        for (std::uint16_t k = 0; k < 8; ++k)
            bindings.push_back(
                {static_cast<std::uint16_t>(5 + k), 0, registers[k], -1, gsName("s", k)});
        bindings.push_back({129, 0, 9, -1, "sHigh"});
        // Two techniques are needed so that entries with technique bit 1 or 2 can be told apart.
        z64test::ShaderFilePlan plan = gsPlan(2, bindings);
        plan.parameterTable.textures = {
            {0x001, 5, 40, 0, -1, "tTech0"},     // register 2, technique 0 only
            {0x002, 6, 41, 0, -1, "tTech1"},     // register 3, technique 1 only
            {0x003, 7, 0, 0, 1, "tFixed"},       // fixed stage without 0x100: never
            {0x103, 8, 0, 0, 1, "tForced"},      // fixed stage with 0x100: register 5
            {0x203, 9, 0, 0, -1, "tNever"},      // 0x200: never
            {0x003, 10, 0, 0x10, -1, "tOwn10"},  // 0x30 bits: never
            {0x003, 11, 0, 0x20, -1, "tOwn20"},  // 0x30 bits: never
            {0x003, 12, 0, 0, -1, "tNoReg"},     // its binding has no register
            {0x003, 0, 50, 0, -1, "tNoCode"},    // code 0: never
            {0x003, 69, 0, 0, -1, "tBadCode"},   // outside the codes: names no entry
            {0x003, 129, 0, 0, -1, "tHigh"},     // register 9
        };
        return plan;
    }
    void SetUp() override {
        GeneralShaderTest::SetUp();
        ASSERT_NE(make(texturePlan()), nullptr);
        // Gives each entry the record with its own index, so a bound slot shows which entry it
        // came from. Entry 8 has binding code 0 and is therefore reached by its second id, 50.
        for (std::uint32_t i = 0; i < 11; ++i)
            shader->onSetParameter(i == 8 ? 50 : codeOf(i), &records[i], nullptr);
    }
    static std::uint32_t codeOf(std::uint32_t i) {
        const std::uint32_t codes[] = {5, 6, 7, 8, 9, 10, 11, 12, 0, 69, 129};
        return codes[i];
    }
    // The contents do not matter; the tests compare addresses only.
    S_DX9_GD_TEXTURE records[11]{};
};

TEST_F(GeneralShaderTextures, BoundOnlyForTheCurrentTechniqueBit) {
    struct Case {
        std::int32_t technique;
        std::vector<std::pair<std::uint32_t, std::int32_t>> slots;  // register, entry (-1: none)
    };
    // Entry 3 is bound under both techniques because its bits name both, and entry 10 likewise.
    // Entries 0 and 1 change places with the technique. Registers 4 and 6 to 8 belong to entries
    // that are never bound.
    const Case cases[] = {
        {0, {{2, 0}, {3, -1}, {4, -1}, {5, 3}, {6, -1}, {7, -1}, {8, -1}, {9, 10}}},
        {1, {{2, -1}, {3, 1}, {4, -1}, {5, 3}, {6, -1}, {7, -1}, {8, -1}, {9, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technique);
        // Each slot is first set to the unmanaged marker, so that a register the commit left alone
        // differs from one it set to null or to a record.
        for (std::uint32_t s = 0; s < CShader::kTextureSlots; ++s)
            shader->setTextureSlot(s, CShader::unmanaged());
        ASSERT_TRUE(shader->setTechnique(c.technique));
        shader->commit();
        for (const auto& [reg, entry] : c.slots) {
            SCOPED_TRACE(reg);
            if (entry < 0)
                EXPECT_EQ(shader->textureSlot(reg), CShader::unmanaged());
            else
                EXPECT_EQ(shader->textureSlot(reg), &records[entry]);
        }
    }
}

// One rule with the base commit, which binds technique 0's shaders when none is set.
TEST_F(GeneralShaderTextures, WithoutATechniqueTechniqueZerosTexturesAreBound) {
    // Technique 1 is set first so that the clearing is really tested: its entry for register 3
    // must not be bound afterwards.
    ASSERT_TRUE(shader->setTechnique(1));
    shader->clearTechnique();
    ASSERT_LT(shader->technique(), 0);
    shader->commit();
    EXPECT_EQ(shader->textureSlot(2), &records[0]);
    EXPECT_EQ(shader->textureSlot(3), CShader::unmanaged());
    EXPECT_EQ(shader->textureSlot(5), &records[3]);
    EXPECT_EQ(shader->textureSlot(9), &records[10]);
}

TEST_F(GeneralShaderTextures, CaptureByIdSecondIdAndName) {
    GsCounted first, second;
    S_DX9_GD_TEXTURE a{}, b{};
    // Code 5 is entry 0. The captured resource starts without references, so a count of 1 is the
    // one the shader took.
    shader->onSetParameter(5, &a, &first);  // binding code
    EXPECT_EQ(shader->textureValue(0), &a);
    EXPECT_EQ(shader->textureResource(0), &first);
    EXPECT_EQ(first.getRefCount(), 1);
    // 40 is the second id of the same entry, so this replaces the value and drops the reference to
    // the first resource, its last one.
    shader->onSetParameter(40, &b, &second);  // second id replaces and releases
    EXPECT_EQ(shader->textureValue(0), &b);
    EXPECT_EQ(first.getRefCount(), 0);
    EXPECT_EQ(first.finalReleases, 1);
    EXPECT_EQ(second.getRefCount(), 1);
    // An id that matches no entry must not take a reference either, or nothing would ever release
    // it.
    shader->onSetParameter(999, &a, &first);  // no entry: ignored
    EXPECT_EQ(first.getRefCount(), 0);

    GsTexSet set;
    S_DX9_GD_TEXTURE setRecords[2]{};
    S_DX9_GD_TEXTURE* setTextures[2] = {&setRecords[0], &setRecords[1]};
    set.m_count = 2;
    set.m_textures = setTextures;
    EXPECT_TRUE(shader->setTextureFromSet("tTech1", &set, 1));
    EXPECT_EQ(shader->textureValue(1), &setRecords[1]);
    EXPECT_EQ(shader->textureResource(1), &set);
    EXPECT_EQ(set.getRefCount(), 1);
    // Index 2 is past the two textures, yet the name matches, so the call returns true, empties
    // the value and keeps the set as resource. The count stays 1 because the old reference to the
    // set is given up as the new one is taken.
    EXPECT_TRUE(shader->setTextureFromSet("tTech1", &set, 2));  // outside the set
    EXPECT_EQ(shader->textureValue(1), nullptr);
    EXPECT_EQ(set.getRefCount(), 1);
    EXPECT_FALSE(shader->setTextureFromSet("tMissing", &set, 0));
    EXPECT_FALSE(shader->setTextureFromSet(nullptr, &set, 0));

    GsTexture texture;
    EXPECT_TRUE(shader->setTexture("tHigh", &texture));
    // The captured value is the address of the record inside the texture, so the texture must live
    // as long as it is captured.
    EXPECT_EQ(shader->textureValue(10), &texture.m_record);
    EXPECT_EQ(texture.getRefCount(), 1);

    // Released here and not in TearDown, which runs after the local resources are gone; the shader
    // still holds references to three of them and must drop each one.
    shader->release();
    shader = nullptr;
    EXPECT_EQ(second.getRefCount(), 0);
    EXPECT_EQ(set.getRefCount(), 0);
    EXPECT_EQ(texture.getRefCount(), 0);
}

TEST_F(GeneralShaderTextures, ReplacedValueLeavesNoSlot) {
    ASSERT_TRUE(shader->setTechnique(0));
    shader->commit();
    ASSERT_EQ(shader->textureSlot(2), &records[0]);
    S_DX9_GD_TEXTURE other{};
    shader->onSetParameter(5, &other, nullptr);
    // The old record leaves its register as soon as it is replaced, before the next commit, so no
    // slot keeps pointing at a record the shader no longer holds.
    EXPECT_EQ(shader->textureSlot(2), nullptr);
    shader->commit();
    EXPECT_EQ(shader->textureSlot(2), &other);
}

// ---- Destruction ------------------------------------------------------------------------------

TEST_F(GeneralShaderTest, DestructionDropsTheManagersShaderBlock) {
    z64test::ShaderFilePlan plan = gsPlan();
    plan.parameterTable.parameters = {{0, 4, 0, "vAdded", {1, 2, 3, 4}}};
    for (bool held : {true, false}) {
        SCOPED_TRACE(held);
        ASSERT_NE(make(plan), nullptr);
        // Comes from the same allocator as the shader, so it counts in live() and has to be
        // released before the check at the end.
        CShaderParameterBlock* other = createParameterBlock(&allocator, &kGsOwnTable, 0);
        manager->setBlock(GsSM::BLOCK_SHADER, held ? shader->ownBlock() : other);
        shader->release();
        shader = nullptr;
        EXPECT_EQ(manager->block(GsSM::BLOCK_SHADER), held ? nullptr : other);
        // Takes the other block out of the manager before the test gives up its own reference; in
        // the first round the entry is already null.
        manager->setBlock(GsSM::BLOCK_SHADER, nullptr);
        other->release();
        EXPECT_EQ(allocator.live(), 0);
    }
}

}  // namespace
}  // namespace mgfx
