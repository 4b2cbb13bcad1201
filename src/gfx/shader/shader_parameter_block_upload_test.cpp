// Parameter block uploads, read back from the stand-in device's call log, register files and
// constant tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/shader/shader_block_test_support.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_register_set.h"
#include "testing/code_blob_writer.h"

namespace mgfx {
namespace {

using z64test::BlobConstant;

constexpr std::uint16_t uploadFloatReg(std::uint32_t n) {
    return makeShaderRegisterWord(SHADER_REGISTER_FLOAT, n);
}

using UploadBlock = testing::TestBlock;
using UploadMap = testing::TestConstantMap;

// The map of a compiled shader for the given names, filled the way shaders fill theirs: the
// handle by name, the register word and element count from the constant's description.
UploadMap uploadMapFor(const CDX9ShaderConstTable* shader, const std::vector<const char*>& names) {
    // Entries follow the order of the names, so the names must be given in the order of the
    // block's parameters.
    std::vector<SShaderConstantMapEntry> entries;
    for (const char* name : names) {
        // A name the shader lacks keeps this entry: no handle, no register and no elements, which
        // leaves its slot unused.
        SShaderConstantMapEntry e{0, kNoShaderRegister, 0};
        d3d9::D3DXHANDLE h = shader->m_constants->GetConstantByName(0, name);
        d3d9::D3DXCONSTANT_DESC desc{};
        // The count goes in as the room for descriptions and comes back as the number found, hence
        // the check for 1 after the call.
        d3d9::UINT count = 1;
        if (h && shader->m_constants->GetConstantDesc(h, &desc, &count) == d3d9::D3D_OK &&
            count == 1) {
            e.handle = static_cast<std::uint32_t>(h);
            e.registerWord = makeShaderRegisterWord(desc.RegisterSet, desc.RegisterIndex);
            e.elements = static_cast<std::uint16_t>(desc.Elements);
        }
        entries.push_back(e);
    }
    return UploadMap(entries);
}

// The fixture pairs the test device with up to one shader of each kind. It owns the shaders stored
// in its members, and a test that sets none uploads by register alone.
class ShaderBlockUploadTest : public testing::DeviceTest {
protected:
    // Built anew on each call from the fixture's own pointers, so a test can upload to a shader
    // without binding it on the device.
    SShaderUploadTarget target() const { return {d3d(), vertexShader, pixelShader}; }

    CDX9HLVertexShader* makeVertexShader(const std::vector<BlobConstant>& constants) {
        std::vector<std::uint8_t> blob = z64test::codeBlob(false, 3, 0, constants);
        // The blob's length must be a multiple of 4: the vector has room for size / 4 words while
        // the copy writes the full byte size. The copy also gives the code the alignment of 32-bit
        // words.
        std::vector<std::uint32_t> words(blob.size() / 4);
        std::memcpy(words.data(), blob.data(), blob.size());
        return device->createVertexShader(words.data(), static_cast<std::uint32_t>(blob.size()));
    }

    // The shaders are released before the base fixture's own teardown runs.
    void TearDown() override {
        if (vertexShader) vertexShader->release();
        if (pixelShader) pixelShader->release();
        DeviceTest::TearDown();
    }

    // The register file is a flat array with four floats per register, so register 3 starts at
    // float 12.
    const float* vertexF(std::uint32_t reg) const { return d3d()->vertexConstantsF() + reg * 4; }
    const float* pixelF(std::uint32_t reg) const { return d3d()->pixelConstantsF() + reg * 4; }
    std::vector<float> floats(const float* p, std::size_t n) const { return {p, p + n}; }

    CDX9HLVertexShader* vertexShader = nullptr;
    CDX9HLPixelShader* pixelShader = nullptr;
};

// A parameter's position here is its slot index in the tests below. The last field is the declared
// array count, and 0 makes a single value.
const SShaderParamDesc kUploadSingles[] = {
    {"fA", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT, 0},
    {"vB", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
    {"iC", SHADER_PARAM_VERTEX, SHADER_PARAM_INT, 0},
    {"iD", SHADER_PARAM_VERTEX, SHADER_PARAM_INT, 0},
    {"bE", SHADER_PARAM_VERTEX, SHADER_PARAM_BOOL, 0},
    {"bF", SHADER_PARAM_VERTEX, SHADER_PARAM_BOOL, 0},
    {"mG", SHADER_PARAM_VERTEX, SHADER_PARAM_MATRIX, 0},
};
// The 7 has to match the length of the array above.
const SShaderParamTable kUploadSinglesTable{nullptr, 0, 7, kUploadSingles};

// Checks the conversions of the register path for single values: which call each type takes, and
// what lands in the components the value does not fill.
TEST_F(ShaderBlockUploadTest, SingleValuesGoToTheirRegisterFiles) {
    UploadBlock b(&kUploadSinglesTable);
    CShaderParameterBlock* block = b.block;
    // Entry i describes slot i as handle, register word and element count. The zero handles force
    // the register path.
    UploadMap map({{0, uploadFloatReg(3), 1},
                   {0, uploadFloatReg(4), 1},
                   {0, makeShaderRegisterWord(SHADER_REGISTER_INT, 2), 1},
                   {0, uploadFloatReg(5), 1},  // an int in a float register
                   {0, makeShaderRegisterWord(SHADER_REGISTER_BOOL, 4), 1},
                   {0, uploadFloatReg(6), 1},  // a bool in a float register
                   {0, uploadFloatReg(8), 1}});
    // Seven vertex entries and no pixel entries, so vB gets no pixel register although it is
    // declared for both kinds.
    const SShaderRegisterLayout layout{0, 7, 0, map.map->entries(), nullptr};
    block->bindRegisterLayout(layout, 0, 0, true, false);
    // 0x7F is the seven low bits, one for each slot.
    EXPECT_EQ(block->m_used, 0x7Fu);

    float a = 1.5f;
    const float v[4] = {1, 2, 3, 4};
    std::int32_t seven = 7, minus = -2;
    d3d9::BOOL yes = 1;
    float matrix[16];
    for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(i);
    ASSERT_TRUE(block->setValue(0, SHADER_PARAM_FLOAT, &a));
    ASSERT_TRUE(block->setValue(1, SHADER_PARAM_FLOAT4, v));
    ASSERT_TRUE(block->setValue(2, SHADER_PARAM_INT, &seven));
    ASSERT_TRUE(block->setValue(3, SHADER_PARAM_INT, &minus));
    ASSERT_TRUE(block->setValue(4, SHADER_PARAM_BOOL, &yes));
    ASSERT_TRUE(block->setValue(5, SHADER_PARAM_BOOL, &yes));
    // A matrix slot reads its data through a pointer, so storage is bound before the value is set.
    // It has to live until the upload is done.
    float held[16] = {};
    ASSERT_TRUE(block->setDataPointer(6, held, sizeof held));
    ASSERT_TRUE(block->setValue(6, SHADER_PARAM_MATRIX, matrix));
    block->upload(target());
    EXPECT_EQ(block->m_dirty, 0u);

    // A single float leaves the rest of its register at 0, while the int and the bool in float
    // registers below are repeated in all four components.
    EXPECT_EQ(floats(vertexF(3), 4), (std::vector<float>{1.5f, 0, 0, 0}));
    EXPECT_EQ(floats(vertexF(4), 4), (std::vector<float>{1, 2, 3, 4}));
    // Int registers also have four components, so register 2 starts at int 8.
    const int* ints = d3d()->vertexConstantsI() + 2 * 4;
    EXPECT_EQ((std::vector<int>{ints, ints + 4}), (std::vector<int>{7, 0, 1, 0}));
    EXPECT_EQ(floats(vertexF(5), 4), (std::vector<float>{-2, -2, -2, -2}));
    // Bool registers are single values, so the register number is the index.
    EXPECT_EQ(d3d()->vertexConstantsB()[4], 1);
    EXPECT_EQ(floats(vertexF(6), 4), (std::vector<float>{1, 1, 1, 1}));
    // Transposed: register 8 + k holds column k.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // For k = 1 the expected register holds 1, 5, 9, 13.
        EXPECT_EQ(floats(vertexF(8 + k), 4),
                  (std::vector<float>{matrix[k], matrix[4 + k], matrix[8 + k], matrix[12 + k]}));
    }
    // One call only, because iD has a float register and went out through the float call.
    EXPECT_EQ(calls("SetVertexShaderConstantI"),
              (std::vector<std::string>{"SetVertexShaderConstantI(2,1)"}));
    EXPECT_EQ(calls("SetVertexShaderConstantB"),
              (std::vector<std::string>{"SetVertexShaderConstantB(4,1)"}));
    EXPECT_TRUE(calls("SetPixelShaderConstant").empty());  // the pixel side has no layout

    // Set twice, uploaded once; a clean block sends nothing.
    clearLog();
    float b2 = 2.5f;
    // Both changes fall on the same dirty bit, and the first upload clears it. The second upload
    // finds an empty mask.
    ASSERT_TRUE(block->setValue(0, SHADER_PARAM_FLOAT, &b2));
    ASSERT_TRUE(block->setValue(0, SHADER_PARAM_FLOAT, &b2));
    block->upload(target());
    block->upload(target());
    EXPECT_EQ(calls("SetVertexShaderConstant"),
              (std::vector<std::string>{"SetVertexShaderConstantF(3,1)"}));
    EXPECT_EQ(vertexF(3)[0], 2.5f);
}

// The counts differ from type to type so that a wrong element size or register step shows up in
// the values read back. Slot 0 is used alone in the range test and left out in the type test.
const SShaderParamDesc kUploadArrays[] = {
    {"vArr", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 16},
    {"fArr", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT, 3},
    {"f2Arr", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT2, 2},
    {"f3Arr", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT3, 2},
    {"bArr", SHADER_PARAM_VERTEX, SHADER_PARAM_BOOL, 5},
    {"iArr", SHADER_PARAM_VERTEX, SHADER_PARAM_INT, 2},
    {"mArr", SHADER_PARAM_VERTEX, SHADER_PARAM_MATRIX, 2},
};
const SShaderParamTable kUploadArraysTable{nullptr, 0, 7, kUploadArrays};

// A layout of seven vertex entries: the given one, then six absent.
std::vector<SShaderConstantMapEntry> uploadFirstOfSeven(SShaderConstantMapEntry entry) {
    std::vector<SShaderConstantMapEntry> entries(7,
                                                 SShaderConstantMapEntry{0, kNoShaderRegister, 0});
    entries[0] = entry;
    return entries;
}

// The layout points into the map's entries, so the map must outlive the binding call that reads
// it.
SShaderRegisterLayout uploadVertexLayout(const UploadMap& map) {
    return {0, map.map->count, 0, map.map->entries(), nullptr};
}

// Follows the dirty range of one array through three cases: the first binding, a partial change
// after an upload, and a second binding that widens the register range.
TEST_F(ShaderBlockUploadTest, ArraysSendTheirDirtyElementsByRegister) {
    UploadBlock b(&kUploadArraysTable);
    CShaderParameterBlock* block = b.block;
    // Component c of element i holds i * 10 + c, so a value read back tells which element reached
    // a register.
    float vArr[16][4];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c) vArr[i][c] = static_cast<float>(i * 10 + c);
    ASSERT_TRUE(block->setDataPointer(0, vArr, sizeof vArr));
    // After an upload, elements 5..7 mark 0..7: registers +0..+7 are sent.
    UploadMap sixteen(uploadFirstOfSeven({0, uploadFloatReg(20), 16}));
    // The first binding marks all 16 elements, and since float4 data has the layout of registers
    // they go in a single call.
    block->bindRegisterLayout(uploadVertexLayout(sixteen), 0, 0, false, false);
    block->upload(target());
    EXPECT_EQ(calls("SetVertexShaderConstant"),
              (std::vector<std::string>{"SetVertexShaderConstantF(20,16)"}));
    clearLog();
    const float three[3][4] = {{5, 5, 5, 5}, {6, 6, 6, 6}, {7, 7, 7, 7}};
    // The first changed element is 5 and the count is 3.
    ASSERT_TRUE(block->setValues(0, SHADER_PARAM_FLOAT4, 5, 3, three));
    block->upload(target());
    // The earlier upload left an empty range at element 0, so the new range covers 0 to 7: eight
    // registers from 20 on.
    EXPECT_EQ(calls("SetVertexShaderConstant"),
              (std::vector<std::string>{"SetVertexShaderConstantF(20,8)"}));
    // Register 27 is 20 + 7, the last changed element. Register 21 is element 1, sent again with
    // its old value.
    EXPECT_EQ(floats(vertexF(27), 4), (std::vector<float>{7, 7, 7, 7}));
    EXPECT_EQ(floats(vertexF(21), 4), (std::vector<float>{10, 11, 12, 13}));

    // A shader with more registers marks only what it adds: exactly those registers go.
    UploadBlock c(&kUploadArraysTable);
    ASSERT_TRUE(c.block->setDataPointer(0, vArr, sizeof vArr));
    // Both maps start at register 40 and differ only in length, so the second binding adds
    // elements 4 to 6.
    UploadMap at40four(uploadFirstOfSeven({0, uploadFloatReg(40), 4}));
    UploadMap at40seven(uploadFirstOfSeven({0, uploadFloatReg(40), 7}));
    c.block->bindRegisterLayout(uploadVertexLayout(at40four), 0, 0, false, false);
    c.block->upload(target());
    // The log still holds the first block's call, so only the newest entry is compared.
    EXPECT_EQ(calls("SetVertexShaderConstant").back(), "SetVertexShaderConstantF(40,4)");
    clearLog();
    c.block->bindRegisterLayout(uploadVertexLayout(at40seven), 0, 0, false, false);
    // Here the range starts at 4 with a count of 3, which gives register 40 + 4 and three
    // registers.
    c.block->upload(target());
    EXPECT_EQ(calls("SetVertexShaderConstant"),
              (std::vector<std::string>{"SetVertexShaderConstantF(44,3)"}));
    EXPECT_EQ(floats(vertexF(44), 4), (std::vector<float>{40, 41, 42, 43}));
}

// Checks how packed array data of each remaining type is spread over registers.
TEST_F(ShaderBlockUploadTest, ArrayTypesByRegister) {
    UploadBlock b(&kUploadArraysTable);
    CShaderParameterBlock* block = b.block;
    float fArr[3] = {1, 2, 3};
    float f2Arr[2][2] = {{4, 5}, {6, 7}};
    float f3Arr[2][3] = {{8, 9, 10}, {11, 12, 13}};
    d3d9::BOOL bArr[5] = {1, 0, 1, 1, 0};
    std::int32_t iArr[2] = {3, 4};
    float mArr[2][16];
    // The numbers run on from one matrix to the next, so the second begins with 16.
    for (int i = 0; i < 32; ++i) mArr[i / 16][i % 16] = static_cast<float>(i);
    ASSERT_TRUE(block->setDataPointer(1, fArr, sizeof fArr));
    ASSERT_TRUE(block->setDataPointer(2, f2Arr, sizeof f2Arr));
    ASSERT_TRUE(block->setDataPointer(3, f3Arr, sizeof f3Arr));
    ASSERT_TRUE(block->setDataPointer(4, bArr, sizeof bArr));
    // Two ints take 8 bytes and fit in the slot itself, so this array needs no data pointer and
    // covers the inline branch.
    ASSERT_TRUE(block->setValues(5, SHADER_PARAM_INT, 0, 2, iArr));  // inline
    ASSERT_TRUE(block->setDataPointer(6, mArr, sizeof mArr));
    // Slot 0 gets no register and no elements, so its missing data pointer does not matter. The
    // float ranges do not overlap: 0 to 2, 3 to 4, 5 to 6, and 10 to 17 for the two matrices.
    UploadMap map({{0, 0xFFFF, 0},
                   {0, uploadFloatReg(0), 3},
                   {0, uploadFloatReg(3), 2},
                   {0, uploadFloatReg(5), 2},
                   {0, makeShaderRegisterWord(SHADER_REGISTER_BOOL, 1), 5},
                   {0, makeShaderRegisterWord(SHADER_REGISTER_INT, 6), 2},
                   {0, uploadFloatReg(10), 2}});
    block->bindRegisterLayout({0, 7, 0, map.map->entries(), nullptr}, 0, 0, true, false);
    block->upload(target());
    // Each lone float fills its whole register, while the float2 and float3 elements below are
    // padded with zeros.
    EXPECT_EQ(floats(vertexF(0), 12), (std::vector<float>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(floats(vertexF(3), 8), (std::vector<float>{4, 5, 0, 0, 6, 7, 0, 0}));
    EXPECT_EQ(floats(vertexF(5), 8), (std::vector<float>{8, 9, 10, 0, 11, 12, 13, 0}));
    EXPECT_EQ((std::vector<int>(d3d()->vertexConstantsB() + 1, d3d()->vertexConstantsB() + 6)),
              (std::vector<int>{1, 0, 1, 1, 0}));
    const int* ints = d3d()->vertexConstantsI() + 6 * 4;
    // Each int takes a register of its own, with 0, 1, 0 behind the value.
    EXPECT_EQ((std::vector<int>(ints, ints + 8)), (std::vector<int>{3, 0, 1, 0, 4, 0, 1, 0}));
    EXPECT_EQ(floats(vertexF(14), 4), (std::vector<float>{16, 20, 24, 28}));  // column 0 of the 2nd
    // The five bools go in one call, unlike the ints, because their packed layout matches the bool
    // registers.
    EXPECT_EQ(calls("SetVertexShaderConstantB"),
              (std::vector<std::string>{"SetVertexShaderConstantB(1,5)"}));
    // The prefixes match the first register of each matrix, 10 and 10 + 4, so the sum is 2 when
    // each matrix is sent once.
    EXPECT_EQ(
        calls("SetVertexShaderConstantF(10").size() + calls("SetVertexShaderConstantF(14").size(),
        2u);
}

// Uses a shader with a real constant table, so values are checked in the table and the device's
// register calls must stay silent.
TEST_F(ShaderBlockUploadTest, HandlesUploadThroughTheConstantTable) {
    vertexShader = makeVertexShader({
        {"vB", 2, 1, 3, 7, 1, 1, 4, 1},
        {"vArr", 2, 1, 3, 10, 16, 1, 4, 16},
        {"iC", 1, 0, 2, 3, 1, 1, 1, 1},
        {"mG", 2, 3, 3, 30, 4, 4, 4, 1},
    });
    ASSERT_NE(vertexShader, nullptr);
    const SShaderParamDesc params[] = {
        {"vB", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
        {"vArr", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 16},
        {"iC", SHADER_PARAM_VERTEX, SHADER_PARAM_INT, 0},
        {"mG", SHADER_PARAM_VERTEX, SHADER_PARAM_MATRIX, 0},
        {"vMissing", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    };
    const SShaderParamTable table{nullptr, 0, 5, params};
    UploadBlock b(&table);
    CShaderParameterBlock* block = b.block;
    // The shader above has no vMissing, so the fifth entry stays empty. That is why m_used has
    // four bits and slot 4 has no handle.
    UploadMap map = uploadMapFor(vertexShader, {"vB", "vArr", "iC", "mG", "vMissing"});
    EXPECT_EQ(map.map->entries()[1].registerWord, uploadFloatReg(10));
    EXPECT_EQ(map.map->entries()[1].elements, 16);
    block->bindVertexConstantTable(map.map, 0, false);
    EXPECT_EQ(block->m_used, 0b1111u);
    EXPECT_EQ(block->slot(4)->vertexHandle, 0u);

    const float v[4] = {1, 2, 3, 4};
    float arr[16][4] = {};
    arr[2][0] = 9;
    std::int32_t five = 5;
    float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    float held[16] = {};
    ASSERT_TRUE(block->setValue(0, SHADER_PARAM_FLOAT4, v));
    ASSERT_TRUE(block->setDataPointer(1, arr, sizeof arr));
    // The source is the bound array's own element, so the contents stay the same and what counts
    // is the marking of element 2.
    ASSERT_TRUE(block->setValues(1, SHADER_PARAM_FLOAT4, 2, 1, arr[2]));
    ASSERT_TRUE(block->setValue(2, SHADER_PARAM_INT, &five));
    ASSERT_TRUE(block->setDataPointer(3, held, sizeof held));
    ASSERT_TRUE(block->setValue(3, SHADER_PARAM_MATRIX, matrix));
    // Clearing the log after the setup lets the log size below count the calls of this upload
    // alone.
    clearLog();
    block->upload(target());

    // A handle wins over the register the map also gives: nothing goes by register.
    EXPECT_TRUE(calls("SetVertexShaderConstant").empty());
    d3d9::ID3DXConstantTable* constants = vertexShader->m_constants;
    auto bytesOf = [](const void* p, std::size_t n) {
        const auto* u = static_cast<const std::uint8_t*>(p);
        return std::vector<std::uint8_t>(u, u + n);
    };
    EXPECT_EQ(constants->currentValue("vB"), bytesOf(v, 16));
    // From element 0 to the end of the dirty range: all 16 after the first binding.
    EXPECT_EQ(constants->currentValue("vArr"), bytesOf(arr, 16 * 16));
    EXPECT_EQ(constants->currentValue("iC"), bytesOf(&five, 4));
    EXPECT_EQ(constants->currentValue("mG"), bytesOf(matrix, 64));  // not transposed by handle
    // One table call for each of the four used slots.
    EXPECT_EQ(log().size(), 4u);

    // A range set after an upload goes from element 0 to its end.
    clearLog();
    ASSERT_TRUE(block->setValues(1, SHADER_PARAM_FLOAT4, 2, 1, arr[2]));
    block->upload(target());
    // With the range emptied by the upload, setting element 2 gives n = 3, which is 48 bytes from
    // element 0.
    EXPECT_EQ(constants->currentValue("vArr"), bytesOf(arr, 3 * 16));
}

// Checks the form of upload that takes the device itself and finds the shader from its current
// bindings.
TEST_F(ShaderBlockUploadTest, DeviceFormUploadsToTheShaderBoundThroughTheCaches) {
    vertexShader = makeVertexShader({{"vB", 2, 1, 3, 7, 1, 1, 4, 1}});
    ASSERT_NE(vertexShader, nullptr);
    const SShaderParamDesc params[] = {{"vB", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0}};
    const SShaderParamTable table{nullptr, 0, 1, params};
    UploadBlock b(&table);
    UploadMap map = uploadMapFor(vertexShader, {"vB"});
    b.block->bindVertexConstantTable(map.map, 0, false);
    const float v[4] = {4, 3, 2, 1};
    ASSERT_TRUE(b.block->setValue(0, SHADER_PARAM_FLOAT4, v));

    // Going from no shader to this one shows that the target follows the device's binding in both
    // states.
    device->setVertexShader(nullptr);
    EXPECT_EQ(uploadTargetOf(*device).vertexShader, nullptr);
    device->setVertexShader(vertexShader);
    EXPECT_EQ(uploadTargetOf(*device).vertexShader, vertexShader);
    EXPECT_EQ(uploadTargetOf(*device).device, d3d());
    b.block->upload(*device);
    // One float4 is 16 bytes, so the value reached the table of the bound shader.
    EXPECT_EQ(vertexShader->m_constants->currentValue("vB").size(), 16u);
    EXPECT_EQ(b.block->m_dirty, 0u);
    // The shader is unbound here, before TearDown releases the fixture's reference to it.
    device->setVertexShader(nullptr);
}

// Gives one slot a vertex handle and a pixel register, then checks which of the two each form of
// upload reaches.
TEST_F(ShaderBlockUploadTest, ByHandleFormsSendOneShaderKind) {
    UploadBlock b(&kUploadSinglesTable);
    CShaderParameterBlock* block = b.block;
    vertexShader = makeVertexShader({{"vB", 2, 1, 3, 0, 1, 1, 4, 1}});
    ASSERT_NE(vertexShader, nullptr);
    // Of the seven names the shader has only vB, so slot 1 alone gets a handle.
    UploadMap vmap = uploadMapFor(vertexShader, {"fA", "vB", "iC", "iD", "bE", "bF", "mG"});
    // A single entry is enough for the pixel side, since vB is the one parameter declared for
    // pixel shaders.
    UploadMap pmap({{0, uploadFloatReg(9), 1}});
    block->bindVertexConstantTable(vmap.map, 0, false);
    block->bindRegisterLayout({0, 0, 1, nullptr, pmap.map->entries()}, 0, 0, false, false);
    const float v[4] = {4, 3, 2, 1};
    ASSERT_TRUE(block->setValue(1, SHADER_PARAM_FLOAT4, v));
    clearLog();
    // Nothing is sent, yet the slot counts as clean afterwards, as the mask check shows.
    block->uploadPixelByHandle(target());  // the pixel side has a register only
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(block->m_dirty, 0u);
    // Bit 1 stands for slot 1. It is set by hand because the previous upload cleared it.
    block->m_dirty = 2;
    block->uploadVertexByHandle(target());
    // The single call is the one to the vertex constant table. The pixel register is left alone.
    EXPECT_EQ(log().size(), 1u);
    EXPECT_TRUE(calls("SetPixelShaderConstant").empty());
    block->m_dirty = 2;
    block->upload(target());
    // The full upload serves both sides of the slot, the pixel side through register 9.
    EXPECT_EQ(floats(pixelF(9), 4), (std::vector<float>{4, 3, 2, 1}));
}

TEST_F(ShaderBlockUploadTest, ListedFormVisitsOnlyTheListedSlots) {
    // With 44 slots, an index such as 40 needs the 64-bit masks. The array is static, so it
    // outlasts the block built on it.
    static SShaderParamDesc globals[44];
    for (SShaderParamDesc& d : globals) d = {"g", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0};
    const SShaderParamTable table{nullptr, 0, 44, globals};
    UploadBlock b(&table);
    CShaderParameterBlock* block = b.block;
    SShaderGlobalSlotList list;
    // Bit 50 lies past the block's 44 slots: ignored.
    list.assign((std::uint64_t{1} << 5) | (std::uint64_t{1} << 40) | (std::uint64_t{1} << 50), 44);
    // The map has one entry per listed slot, not per parameter: the first goes to slot 5 and the
    // second to slot 40.
    UploadMap map({{0, uploadFloatReg(100), 1}, {0, uploadFloatReg(140), 1}});
    block->bindRegisterLayout({list.mask, 0, 2, nullptr, map.map->entries()}, 0, 0, false, true,
                              &list);
    // Every slot is given a value, listed or not, and slot n carries n in its first component so
    // its source can be told.
    for (std::uint32_t n = 0; n < 44; ++n) {
        const float v[4] = {static_cast<float>(n), 0, 0, 0};
        setCachedShaderVector(block, n, v);
    }
    // The equality also shows that bit 50 was dropped when the list was assigned, since the block
    // has no such slot.
    EXPECT_EQ(block->m_used, list.mask);
    block->uploadListed(list, target());
    EXPECT_EQ(calls("SetPixelShaderConstant"),
              (std::vector<std::string>{"SetPixelShaderConstantF(100,1)",
                                        "SetPixelShaderConstantF(140,1)"}));
    // Register 140 holds 40, so the second entry was paired with slot 40.
    EXPECT_EQ(pixelF(140)[0], 40.0f);
    // The mask ends empty although 42 of the slots that were set are not on the list.
    EXPECT_EQ(block->m_dirty, 0u);
}

}  // namespace
}  // namespace mgfx
