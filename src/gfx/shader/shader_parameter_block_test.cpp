// Parameter blocks without a device: tables, slots, setters, binding and register fit.
#include "gfx/shader/shader_parameter_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/shader/shader_block_test_support.h"
#include "gfx/shader/shader_register_set.h"
#include "testing/failing_allocator.h"

namespace mgfx {
namespace {

// Parent: 3 parameters at 0..2; child: 4 at 3..6.
const SShaderParamDesc kBlockTestParentParams[] = {
    {"fScale", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT, 0},
    {"vColor", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
    {"mWorld", SHADER_PARAM_VERTEX, SHADER_PARAM_MATRIX, 0},
};
const SShaderParamTable kBlockTestParent{nullptr, 0, 3, kBlockTestParentParams};
const SShaderParamDesc kBlockTestChildParams[] = {
    {"vArr", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 16},
    {"iSmall", SHADER_PARAM_PIXEL, SHADER_PARAM_INT, 3},
    {"bBig", SHADER_PARAM_PIXEL | 0x3C, SHADER_PARAM_BOOL, 8},
    {"vColor", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT3, 0},  // hides nothing: child first
};
// Base 3 follows the parent's three parameters, so the chain has 7 slots.
const SShaderParamTable kBlockTestChild{&kBlockTestParent, 3, 4, kBlockTestChildParams};

// Holds an embedded block in 64-bit words, which gives the block its alignment. Dividing by 8 and
// adding 1 rounds the byte size up.
struct BlockTestMemory {
    explicit BlockTestMemory(const SShaderParamTable* table)
        : bytes(CShaderParameterBlock::bytesFor(table) / 8 + 1) {
        block = CShaderParameterBlock::createAt(bytes.data(), table);
    }
    // The block lives inside this vector and has no allocator, so tests never release it and must
    // not use it after this object is gone.
    std::vector<std::uint64_t> bytes;
    CShaderParameterBlock* block = nullptr;
};

TEST(ShaderParameterBlock, InitialisesTheChainParentsFirst) {
    BlockTestMemory b(&kBlockTestChild);
    CShaderParameterBlock* block = b.block;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->m_slotCount, 7u);
    // fScale, the parent's vColor, mWorld and vArr carry the vertex flag.
    EXPECT_EQ(block->m_vertexCount, 4u);
    // Both vColor parameters count, along with vArr, iSmall and bBig.
    EXPECT_EQ(block->m_pixelCount, 5u);
    EXPECT_EQ(block->m_refCount, 1);
    EXPECT_EQ(block->m_dirty, 0u);
    EXPECT_EQ(block->m_used, 0u);
    struct Expect {
        std::int16_t type;
        std::uint16_t storage, elements;
        std::int16_t vertexOrder, pixelOrder;
    };
    // Row n describes slot n. The order numbers run over the whole chain, separately for each
    // kind: vArr is vertex parameter 3 but pixel parameter 1.
    const Expect expect[] = {
        {SHADER_PARAM_FLOAT, SHADER_STORAGE_INLINE, 0, 0, -1},
        {SHADER_PARAM_FLOAT4, SHADER_STORAGE_INLINE, 0, 1, 0},
        {SHADER_PARAM_MATRIX, SHADER_STORAGE_NONE, 0, 2, -1},  // matrices are held by pointer
        {SHADER_PARAM_FLOAT4, SHADER_STORAGE_NONE, 16, 3, 1},
        {SHADER_PARAM_INT, SHADER_STORAGE_INLINE, 3, -1, 2},  // short int arrays live inline
        {SHADER_PARAM_BOOL, SHADER_STORAGE_NONE, 8, -1, 3},
        {SHADER_PARAM_FLOAT3, SHADER_STORAGE_INLINE, 0, -1, 4},
    };
    for (std::uint32_t n = 0; n < 7; ++n) {
        SCOPED_TRACE(n);
        const SShaderParamSlot* s = block->slot(n);
        // slotAddress does no range check, slot() does; inside the block they must agree.
        EXPECT_EQ(s, slotAddress(block, n));
        EXPECT_EQ(s->type, expect[n].type);
        EXPECT_EQ(s->storage, expect[n].storage);
        EXPECT_EQ(s->elementCount, expect[n].elements);
        EXPECT_EQ(s->vertexOrder, expect[n].vertexOrder);
        EXPECT_EQ(s->pixelOrder, expect[n].pixelOrder);
        EXPECT_EQ(s->vertexRegister, kNoShaderRegister);
        EXPECT_EQ(s->pixelRegister, kNoShaderRegister);
        EXPECT_EQ(s->vertexHandle, 0u);
    }
    // The first index past the end gives null, not an address behind the records.
    EXPECT_EQ(block->slot(7), nullptr);
}

TEST(ShaderParameterBlock, RefusesChainsOfMoreThan64Slots) {
    // Equal names do no harm here, since only the table sizes decide.
    static SShaderParamDesc many[65];
    for (SShaderParamDesc& d : many) d = {"p", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT, 0};
    const SShaderParamTable fits{nullptr, 0, 64, many};
    const SShaderParamTable tooMany{nullptr, 0, 65, many};
    const SShaderParamTable parent{nullptr, 0, 40, many};
    // Neither table is too long alone, but 40 + 25 makes 65 slots.
    const SShaderParamTable childTooMany{&parent, 40, 25, many};
    // A parent reaching past its child's slots would write outside the block.
    const SShaderParamTable wideParent{nullptr, 0, 10, many};
    // The child ends at 2 + 3 = 5 slots while its parent covers 0 to 9.
    const SShaderParamTable shortChild{&wideParent, 2, 3, many};

    z64test::FailingAllocator allocator;
    CShaderParameterBlock* block = createParameterBlock(&allocator, &fits, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->m_slotCount, 64u);
    EXPECT_EQ(block->release(), 0);
    for (const SShaderParamTable* t : {&tooMany, &childTooMany, &shortChild}) {
        EXPECT_EQ(CShaderParameterBlock::bytesFor(t), 0u);
        EXPECT_EQ(createParameterBlock(&allocator, t, 0), nullptr);
    }
    // A null table is refused like an oversized chain.
    EXPECT_EQ(createParameterBlock(&allocator, nullptr, 0), nullptr);
    // Covers both the released block and the refused chains, which must leave no memory behind.
    EXPECT_EQ(allocator.live(), 0);
}

TEST(ShaderParameterBlock, CreationFailsCleanlyForEveryFailingRequest) {
    // Tries a fresh allocator with a higher n until a creation succeeds. Each failure must give
    // null and leave nothing live.
    for (long n = 0;; ++n) {
        z64test::FailingAllocator allocator(n);
        CShaderParameterBlock* block = createParameterBlock(&allocator, &kBlockTestChild, 32);
        if (!block) {
            EXPECT_EQ(allocator.live(), 0) << n;
            continue;
        }
        EXPECT_EQ(block->m_allocator, &allocator);
        EXPECT_EQ(block->m_slotCount, 7u);
        // The 32 extra bytes share the block's single allocation, behind the slot records.
        EXPECT_GE(allocator.getBlockSize(block),
                  CShaderParameterBlock::bytesFor(&kBlockTestChild) + 32);
        // With two references, the first release leaves the block alive and the second frees it;
        // the pointer is dead from there on.
        block->addRef();
        EXPECT_EQ(block->release(), 1);
        EXPECT_EQ(allocator.live(), 1);
        EXPECT_EQ(block->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
        // Shows that at least one failing request was met before the success.
        EXPECT_GE(n, 1);
        break;
    }
}

TEST(ShaderParameterBlock, NameLookupsWalkTheChain) {
    BlockTestMemory b(&kBlockTestChild);
    struct Case {
        const char* name;
        std::int32_t index, handle;
    };
    // The low byte is the global index and the next one the position in its own table: bBig is
    // third in the child, so 3 + 2 = 5 and position 2 give 0x0205. Names match in full and by
    // case.
    const Case cases[] = {
        {"fScale", 0, 0x0000}, {"mWorld", 2, 0x0202}, {"vArr", 3, 0x0003},
        {"bBig", 5, 0x0205},   {"vColor", 6, 0x0306},  // the child's, found first
        {"vcolor", -1, -1},    {"vArrX", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findShaderParameterIndex(&kBlockTestChild, c.name), c.index);
        EXPECT_EQ(findShaderParameterHandle(&kBlockTestChild, c.name), c.handle);
        EXPECT_EQ(b.block->resolveHandle(-1, c.name), c.handle);
    }
    // A search starting at the parent does not see the child's parameter of the same name.
    EXPECT_EQ(findShaderParameterIndex(&kBlockTestParent, "vColor"), 1);
    // Hints: the right index; a stale index with the right position; a wrong hint.
    EXPECT_EQ(b.block->resolveHandle(0x0001, "vColor"), 0x0101);  // the parent's, by index
    // Index 5 is bBig, so the index does not match the name; position 1 of the child does, and the
    // answer carries the corrected index 4.
    EXPECT_EQ(b.block->resolveHandle(0x0105, "iSmall"), 0x0104);  // position 1 in the child
    // Position 1 in the child is iSmall, so the parent's position 1 is tried and matches. Without
    // the hint the name would give 0x0306.
    EXPECT_EQ(b.block->resolveHandle(0x0105, "vColor"), 0x0101);  // position 1 in the parent
    // 0x3F is 63 both as index and as position, and neither exists in this chain.
    EXPECT_EQ(b.block->resolveHandle(0x3F3F, "bBig"), 0x0205);    // full scan
    // Without a name the index alone is trusted, and the position is filled in from the table.
    EXPECT_EQ(b.block->resolveHandle(0x0004, nullptr), 0x0104);
    // Index 9 is past the 7 slots, so the hint cannot stand for itself.
    EXPECT_EQ(b.block->resolveHandle(0x0009, nullptr), -1);
}

TEST(ShaderParameterBlock, EqualSingleValuesMarkNothing) {
    BlockTestMemory b(&kBlockTestChild);
    CShaderParameterBlock* block = b.block;
    float one = 1.0f;
    EXPECT_TRUE(block->setValue(0, SHADER_PARAM_FLOAT, &one));
    EXPECT_EQ(block->m_dirty, 1u);
    // Clearing the mask by hand stands in for an upload.
    block->m_dirty = 0;
    EXPECT_TRUE(block->setValue(0, SHADER_PARAM_FLOAT, &one));
    EXPECT_EQ(block->m_dirty, 0u);
    float two = 2.0f;
    EXPECT_TRUE(block->setValue(0, SHADER_PARAM_FLOAT, &two));
    EXPECT_EQ(block->m_dirty, 1u);

    const float v[4] = {1, 2, 3, 4};
    block->m_dirty = 0;
    // The helper and setValue share the inline bytes, so the same vector given to setValue below
    // is found equal.
    setCachedShaderVector(block, 1, v);
    EXPECT_EQ(block->m_dirty, 2u);
    block->m_dirty = 0;
    setCachedShaderVector(block, 1, v);
    EXPECT_EQ(block->m_dirty, 0u);
    EXPECT_TRUE(block->setValue(1, SHADER_PARAM_FLOAT4, v));
    EXPECT_EQ(block->m_dirty, 0u);

    // A matrix compares the 64 bytes at its pointer.
    float matrix[16] = {};
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A matrix has no inline form, so without caller memory there is nowhere to write it.
    EXPECT_FALSE(block->setValue(2, SHADER_PARAM_MATRIX, identity));  // no storage yet
    ASSERT_TRUE(block->setDataPointer(2, matrix, sizeof matrix));
    EXPECT_TRUE(block->setValue(2, SHADER_PARAM_MATRIX, identity));
    // The value went through the pointer into the caller's own array.
    EXPECT_EQ(matrix[15], 1.0f);
    EXPECT_EQ(block->m_dirty, 4u);
    block->m_dirty = 0;
    EXPECT_TRUE(block->setValue(2, SHADER_PARAM_MATRIX, identity));
    EXPECT_EQ(block->m_dirty, 0u);

    // Wrong type, array slot, slot out of range.
    EXPECT_FALSE(block->setValue(0, SHADER_PARAM_INT, &one));
    // Array slots are written through setValues only, even for one element.
    EXPECT_FALSE(block->setValue(3, SHADER_PARAM_FLOAT4, v));
    EXPECT_FALSE(block->setValue(7, SHADER_PARAM_FLOAT, &one));
    // None of the refused calls may leave a dirty bit.
    EXPECT_EQ(block->m_dirty, 0u);
}

TEST(ShaderParameterBlock, ArraySettersWidenTheDirtyRange) {
    BlockTestMemory b(&kBlockTestChild);
    CShaderParameterBlock* block = b.block;
    float storage[16][4] = {};
    const float values[3][4] = {{5, 5, 5, 5}, {6, 6, 6, 6}, {7, 7, 7, 7}};
    EXPECT_FALSE(block->setValues(3, SHADER_PARAM_FLOAT4, 5, 3, values));  // nothing bound
    ASSERT_TRUE(block->setDataPointer(3, storage, sizeof storage));
    EXPECT_TRUE(block->setValues(3, SHADER_PARAM_FLOAT4, 5, 3, values));
    const SShaderParamSlot* s = block->slot(3);
    EXPECT_EQ(block->m_dirty, 8u);
    // Joining the empty range at 0 with 5..8 gives 0..8, so elements 0 to 4 are included too.
    EXPECT_EQ(s->dirtyStart, 0);  // from a reset range 0..0
    EXPECT_EQ(s->dirtyCount, 8);
    // Source row 1 lands at element 5 + 1.
    EXPECT_EQ(storage[6][0], 6.0f);
    // 14 + 3 is 17, one more than the 16 elements.
    EXPECT_FALSE(block->setValues(3, SHADER_PARAM_FLOAT4, 14, 3, values));  // past the end
    // The element type is checked for arrays as well: FLOAT3 does not fit a FLOAT4 slot.
    EXPECT_FALSE(block->setValues(3, SHADER_PARAM_FLOAT3, 0, 1, values));

    // Short int arrays compare element by element.
    block->m_dirty = 0;
    const std::int32_t ints[3] = {0, 9, 0};
    EXPECT_TRUE(block->setValues(4, SHADER_PARAM_INT, 0, 3, ints));
    EXPECT_EQ(block->m_dirty, 16u);
    EXPECT_EQ(block->slot(4)->dirtyCount, 3);
    block->m_dirty = 0;
    // Element 1 already holds 9, so writing it again marks nothing.
    EXPECT_TRUE(block->setValues(4, SHADER_PARAM_INT, 1, 1, ints + 1));
    EXPECT_EQ(block->m_dirty, 0u);
    // 2 + 2 is 4, and the slot has 3 elements.
    EXPECT_FALSE(block->setValues(4, SHADER_PARAM_INT, 2, 2, ints));  // 3 elements only

    // An array slot holding an inline vector keeps its writes inside the 16 inline bytes.
    const float vec[4] = {1, 2, 3, 4};
    // The helper checks neither type nor array size: it overwrites the pointer in the value union
    // and turns the slot inline.
    setCachedShaderVector(block, 3, vec);
    EXPECT_TRUE(block->setValues(3, SHADER_PARAM_FLOAT4, 0, 1, values));
    // Element 1 would begin at byte 16, just behind the inline value.
    EXPECT_FALSE(block->setValues(3, SHADER_PARAM_FLOAT4, 1, 1, values));
    ASSERT_TRUE(block->setDataPointer(3, storage, sizeof storage));

    // markShaderConstantsDirty only touches slots bound to caller data.
    block->m_dirty = 0;
    // Slot 0 is inline, so it has no caller data that could have changed unseen.
    markShaderConstantsDirty(block, 0, 0, 1);
    EXPECT_EQ(block->m_dirty, 0u);
    SShaderParamSlot* arr = block->slot(3);
    // The range 4..6 joined with 10..12 becomes 4..12, hence a count of 8; the gap between them is
    // covered too.
    arr->dirtyStart = 4;
    arr->dirtyCount = 2;
    markShaderConstantsDirty(block, 3, 10, 2);
    EXPECT_EQ(block->m_dirty, 8u);
    EXPECT_EQ(arr->dirtyStart, 4);
    EXPECT_EQ(arr->dirtyCount, 8);
    // Joining 4..12 with 1..2 gives 1..12, which is 11 elements.
    widenDirtyRange(arr, 1, 1);
    EXPECT_EQ(arr->dirtyStart, 1);
    EXPECT_EQ(arr->dirtyCount, 11);
}

TEST(ShaderParameterBlock, CallerStorageClipsAndUnbinds) {
    BlockTestMemory b(&kBlockTestChild);
    CShaderParameterBlock* block = b.block;
    float storage[16][4] = {};
    SShaderParamSlot* s = block->slot(3);
    ASSERT_TRUE(block->setDataPointer(3, storage, sizeof storage));
    s->dirtyStart = 0;
    s->dirtyCount = 16;
    block->m_dirty = 8;
    // 160 bytes hold 10 float4 elements, so the element count shrinks and the dirty range is cut
    // to match; otherwise an upload could read past the caller's memory.
    ASSERT_TRUE(block->setDataPointer(3, storage, 10 * 16));
    EXPECT_EQ(s->storage, SHADER_STORAGE_POINTER);
    EXPECT_EQ(s->elementCount, 10);
    EXPECT_EQ(s->dirtyStart, 0);
    EXPECT_EQ(s->dirtyCount, 10);
    ASSERT_TRUE(block->setDataPointerAlt(3, storage, 4 * 16));
    EXPECT_EQ(s->storage, SHADER_STORAGE_POINTER_ALT);
    EXPECT_EQ(s->dirtyCount, 4);
    // Unbinding restores the declared 16 elements and drops the dirty bit, as there is no data
    // left to send.
    ASSERT_TRUE(block->setDataPointer(3, nullptr, 0));
    EXPECT_EQ(s->storage, SHADER_STORAGE_NONE);
    EXPECT_EQ(s->elementCount, 16);
    EXPECT_EQ(s->value.ref.data, nullptr);
    EXPECT_EQ(block->m_dirty, 0u);

    // Refused: a single non-matrix value, a short int array, a negative size.
    EXPECT_FALSE(block->setDataPointer(1, storage, 16));
    EXPECT_FALSE(block->setDataPointer(4, storage, 16));
    // bBig has 8 elements and may be bound, so here only the size is wrong.
    EXPECT_FALSE(block->setDataPointer(5, storage, -4));
    EXPECT_FALSE(block->setDataPointer(2, storage, 16));  // less than one matrix

    // A buffer block: the slot points at the current buffer, the size word back to the header.
    alignas(8) unsigned char buffers[16 + 3 * 32] = {};
    // Three buffers of 32 bytes, with buffer 2 current: its data starts at 16 + 2 * 32 = 80.
    const std::int32_t header[4] = {32, 0, 2, 0};
    std::memcpy(buffers, header, sizeof header);
    ASSERT_TRUE(block->setDataBlock(5, buffers));
    s = block->slot(5);
    EXPECT_EQ(s->storage, SHADER_STORAGE_BUFFER_BLOCK);
    EXPECT_EQ(s->value.ref.data, buffers + 16 + 64);
    // Subtracting 80 from the data pointer leads back to the header.
    EXPECT_EQ(s->value.ref.size, -(16 + 64));
    // 32 bytes hold eight 4-byte BOOLs.
    EXPECT_EQ(s->elementCount, 8);
    EXPECT_TRUE(isBoundToCallerData(*s));
}

TEST(ShaderParameterBlock, MarkAllDirtyCoversTheRegistersInUse) {
    BlockTestMemory b(&kBlockTestChild);
    CShaderParameterBlock* block = b.block;
    float storage[16][4] = {};
    ASSERT_TRUE(block->setDataPointer(3, storage, sizeof storage));
    // Set by hand, because no shader is bound in this test.
    block->slot(3)->vertexRegisterCount = 6;
    block->slot(3)->pixelRegisterCount = 9;
    block->markAllDirty();
    // Slots 0, 1, 4 and 6 are inline, 3 is bound; the matrix and bBig have no storage.
    EXPECT_EQ(block->m_dirty, 0b1011011u);
    // The larger of the two kinds' counts, so both shaders' registers are covered.
    EXPECT_EQ(block->slot(3)->dirtyCount, 9);
    // The slot's bit is set although no shader declares elements of it yet.
    EXPECT_EQ(block->slot(4)->dirtyCount, 0);
}

using BlockTestMap = testing::TestConstantMap;

constexpr std::uint16_t blockFloatReg(std::uint32_t n) {
    return makeShaderRegisterWord(SHADER_REGISTER_FLOAT, n);
}

TEST(ShaderParameterBlock, BindingMarksWhatTheShaderChanges) {
    BlockTestMemory b(&kBlockTestChild);
    CShaderParameterBlock* block = b.block;
    float storage[16][4] = {};
    ASSERT_TRUE(block->setDataPointer(3, storage, sizeof storage));
    // Two unrelated entries first, then the four vertex parameters.
    BlockTestMap first({{0, 0xFFFF, 0},
                        {0, 0xFFFF, 0},
                        {1, blockFloatReg(0), 1},
                        {0, 0xFFFF, 0},  // vColor absent
                        {3, blockFloatReg(4), 1},
                        {4, blockFloatReg(8), 4}});
    // Starting at entry 2 passes over the two foreign entries; the vertex order counts from there.
    block->bindVertexConstantTable(first.map, 2, false);
    EXPECT_EQ(block->m_map, first.map);
    // Slots 0, 2 and 3 are present; used does not depend on storage, so the unbound matrix counts.
    EXPECT_EQ(block->m_used, 0b1101u);
    const SShaderParamSlot* arr = block->slot(3);
    EXPECT_EQ(arr->vertexHandle, 4u);
    EXPECT_EQ(arr->vertexRegister, blockFloatReg(8));
    EXPECT_EQ(arr->vertexRegisterCount, 4);
    EXPECT_EQ(arr->dirtyStart, 0);
    // The array holds 16 elements, but this shader reaches only 4.
    EXPECT_EQ(arr->dirtyCount, 4);
    EXPECT_EQ(block->m_dirty, 0b1001u);  // the matrix has no storage
    EXPECT_EQ(block->slot(1)->vertexRegister, kNoShaderRegister);

    // Same registers, more elements: only the added ones, from a clean range.
    block->m_dirty = 0;
    // Together with the cleared mask this is the state after an upload, so the next bind starts
    // from an empty range.
    block->slot(3)->dirtyCount = 0;
    BlockTestMap more({{0, 0xFFFF, 0},
                       {0, 0xFFFF, 0},
                       {1, blockFloatReg(0), 1},
                       {0, 0xFFFF, 0},
                       {3, blockFloatReg(4), 1},
                       {4, blockFloatReg(8), 7}});
    block->bindVertexConstantTable(more.map, 2, false);
    // fScale stays unmarked: its register is unchanged and a single value cannot grow.
    EXPECT_EQ(block->m_dirty, 0b1000u);
    EXPECT_EQ(arr->dirtyStart, 4);
    EXPECT_EQ(arr->dirtyCount, 3);
    EXPECT_EQ(arr->vertexRegisterCount, 7);
    // Forced: everything the shader reaches again.
    block->bindVertexConstantTable(more.map, 2, true);
    EXPECT_EQ(arr->dirtyStart, 0);
    EXPECT_EQ(arr->dirtyCount, 7);
    EXPECT_EQ(block->m_dirty, 0b1001u);

    // The pixel side keeps slots alive that the vertex side drops.
    BlockTestMap pixel({{5, blockFloatReg(1), 1},
                        {6, blockFloatReg(2), 16},
                        {0, 0xFFFF, 0},
                        {0, 0xFFFF, 0},
                        {7, blockFloatReg(3), 1}});
    block->bindPixelConstantTable(pixel.map, 0, false);
    // Vertex slots 0, 2 and 3 joined with pixel slots 1, 3 and 6.
    EXPECT_EQ(block->m_used, 0b1001111u);
    // A map too short for the block drops every vertex slot.
    BlockTestMap shortMap({{1, blockFloatReg(0), 1}});
    // One entry cannot serve four vertex parameters, so even fScale, whose entry exists, is
    // dropped.
    block->bindVertexConstantTable(shortMap.map, 0, false);
    EXPECT_EQ(block->slot(0)->vertexHandle, 0u);
    EXPECT_EQ(block->slot(3)->vertexRegister, kNoShaderRegister);
    // Slots 1, 3 and 6 remain through their pixel entries.
    EXPECT_EQ(block->m_used, 0b1001010u);
    block->bindPixelConstantTable(nullptr, 0, false);
    EXPECT_EQ(block->m_used, 0u);
}

TEST(ShaderParameterBlock, GlobalListIgnoresMaskBitsPastTheBlock) {
    static SShaderParamDesc globals[44];
    for (SShaderParamDesc& d : globals) d = {"g", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0};
    globals[2].flags = SHADER_PARAM_PIXEL;  // no vertex order: takes no vertex entry
    const SShaderParamTable table{nullptr, 0, 44, globals};
    BlockTestMemory b(&table);
    SShaderGlobalSlotList list;
    // With 44 slots, bit 43 is the last one kept; bits 44 and 63 fall away.
    list.assign((std::uint64_t{1} << 1) | (std::uint64_t{1} << 2) | (std::uint64_t{1} << 43) |
                    (std::uint64_t{1} << 44) | (std::uint64_t{1} << 63),
                44);
    EXPECT_EQ(list.count, 3u);
    EXPECT_EQ(list.mask,
              (std::uint64_t{1} << 1) | (std::uint64_t{1} << 2) | (std::uint64_t{1} << 43));
    EXPECT_EQ(list.slots[2], 43);

    CShaderParameterBlock* block = b.block;
    const float v[4] = {1, 1, 1, 1};
    for (std::uint32_t n : {0u, 1u, 43u}) setCachedShaderVector(block, n, v);
    BlockTestMap map({{9, 0xFFFF, 0}, {1, blockFloatReg(10), 1}, {2, blockFloatReg(11), 1}});
    // Entry 0 is passed over. Slot 1 takes entry 1, slot 2 takes none, and slot 43 takes entry 2.
    block->bindGlobalVertexConstantTable(list, map.map, 1, false);
    EXPECT_EQ(block->slot(1)->vertexHandle, 1u);
    EXPECT_EQ(block->slot(43)->vertexHandle, 2u);
    EXPECT_EQ(block->slot(43)->vertexRegister, blockFloatReg(11));
    EXPECT_EQ(block->m_used, list.mask & ~(std::uint64_t{1} << 2));
}

TEST(ShaderParameterBlock, RegisterFitRefusesOverlaps) {
    const SShaderParamDesc params[] = {
        {"mBones", SHADER_PARAM_VERTEX, SHADER_PARAM_MATRIX, 2},
        {"vA", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 4},
        {"vB", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    };
    const SShaderParamTable table{nullptr, 0, 3, params};
    {
        BlockTestMemory b(&table);
        ShaderRegisterSet set;
        // Two matrices need 2 * 4 = 8 registers, 10 to 17, so the one at 12 blocks slot 0.
        set.take(blockFloatReg(12), 1);
        BlockTestMap map({{1, blockFloatReg(10), 2}, {0, 0xFFFF, 0}, {0, 0xFFFF, 0}});
        EXPECT_EQ(b.block->checkVertexRegisterFit(map.map, 0, set), 0);
    }
    {
        BlockTestMemory b(&table);
        ShaderRegisterSet set;
        BlockTestMap map(
            {{1, blockFloatReg(10), 2}, {2, blockFloatReg(18), 4}, {3, blockFloatReg(30), 1}});
        // The slots take 10 to 17, 18 to 21 and 30, leaving 22 to 29 free, as tested below.
        EXPECT_EQ(b.block->checkVertexRegisterFit(map.map, 0, set), -1);
        EXPECT_TRUE(set.test(blockFloatReg(17), 1));
        EXPECT_TRUE(set.test(blockFloatReg(21), 1));
        EXPECT_FALSE(set.test(blockFloatReg(22), 8));
        EXPECT_TRUE(set.test(blockFloatReg(30), 1));
        EXPECT_EQ(b.block->slot(0)->vertexRegister, blockFloatReg(10));
        EXPECT_EQ(b.block->slot(1)->vertexRegisterCount, 4);
        // Growing vA into vB's register fails; a moved register fails.
        BlockTestMap grown(
            {{1, blockFloatReg(10), 2}, {2, blockFloatReg(18), 13}, {3, blockFloatReg(30), 1}});
        // 13 elements from 18 reach register 30, which vB already holds.
        EXPECT_EQ(b.block->checkVertexRegisterFit(grown.map, 0, set), 1);
        BlockTestMap moved(
            {{1, blockFloatReg(40), 2}, {2, blockFloatReg(18), 4}, {3, blockFloatReg(30), 1}});
        // mBones was placed at 10 by the first check, so the same block cannot accept 40.
        EXPECT_EQ(b.block->checkVertexRegisterFit(moved.map, 0, set), 0);
        BlockTestMap noRegister(
            {{1, blockFloatReg(10), 2}, {2, blockFloatReg(18), 4}, {3, 0xFFFF, 1}});
        // A handle without a register means the shader has the parameter but it cannot be placed;
        // slots 0 and 1 still agree.
        EXPECT_EQ(b.block->checkVertexRegisterFit(noRegister.map, 0, set), 2);
    }
    {
        // A start inside another slot's registered range of this block.
        BlockTestMemory b(&table);
        // The range 10 to 17 is recorded in the slot only and the set stays empty, so the refusal
        // at 15 must come from comparing the block's own slots.
        b.block->slot(0)->vertexRegister = blockFloatReg(10);
        b.block->slot(0)->vertexRegisterCount = 2;
        ShaderRegisterSet set;
        BlockTestMap map({{0, 0xFFFF, 0}, {2, blockFloatReg(15), 1}, {0, 0xFFFF, 0}});
        EXPECT_EQ(b.block->checkVertexRegisterFit(map.map, 0, set), 1);
    }
}

TEST(ShaderRegisterSet, TestsTakesAndReleasesRanges) {
    ShaderRegisterSet set;
    // Registers 60 to 67 cross the boundary at 64, so both sides of it are tested.
    set.take(blockFloatReg(60), 8);  // straddles two words
    EXPECT_TRUE(set.test(blockFloatReg(63), 1));
    EXPECT_TRUE(set.test(blockFloatReg(64), 1));
    EXPECT_FALSE(set.test(blockFloatReg(68), 100));
    // One taken register is enough: 0 to 60 includes only 60.
    EXPECT_TRUE(set.test(blockFloatReg(0), 61));
    // 1020 + 5 ends at 1025, beyond the 1024 float registers, and counts as taken though nothing
    // there was.
    EXPECT_TRUE(set.test(blockFloatReg(1020), 5));  // runs past the file
    set.take(makeShaderRegisterWord(SHADER_REGISTER_INT, 31), 1);
    EXPECT_TRUE(set.test(makeShaderRegisterWord(SHADER_REGISTER_INT, 30), 2));
    EXPECT_FALSE(set.test(makeShaderRegisterWord(SHADER_REGISTER_BOOL, 30), 2));
    // Nothing is taken in this file; the range ends past its 32 registers.
    EXPECT_TRUE(set.test(makeShaderRegisterWord(SHADER_REGISTER_BOOL, 31), 2));
    EXPECT_FALSE(set.test(makeShaderRegisterWord(3, 0), 1000));  // other files: never taken
    // Frees 62 to 64 across the same boundary and leaves the rest of the range taken.
    set.release(blockFloatReg(62), 3);
    EXPECT_FALSE(set.test(blockFloatReg(62), 3));
    EXPECT_TRUE(set.test(blockFloatReg(65), 1));
    set.clear();
    // The whole file from 0 fits exactly, so the limit itself is allowed.
    EXPECT_FALSE(set.test(blockFloatReg(0), 1024));
    EXPECT_FALSE(set.test(makeShaderRegisterWord(SHADER_REGISTER_INT, 0), 32));
}

}  // namespace
}  // namespace mgfx
