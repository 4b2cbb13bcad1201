// The shader state manager: singleton and defaults, lights, fog and scattering, shadow terms,
// camera constants and commit, read back from the stand-in device's call log and registers.
#include "gfx/shader/shader_state_manager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/shader_block_test_support.h"
#include "gfx/shader/shader_register_set.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"

namespace mgfx {
namespace {

using SM = CShaderStateManager;

// A register for each named slot of a block (others absent), laid out the way the block binds
// them: by vertex order, or over the listed slots for the global block.
struct ManagerRegisterLayout {
    // SShaderRegisterLayout takes a pointer into this vector, so the caller owns the storage and
    // keeps it alive for as long as the binding is used.
    std::vector<SShaderConstantMapEntry> entries;
};

// One slot and the first float register it is given. The tests leave elements at 0 for plain
// values and single matrices and set it for arrays; "mW2P" with 0 still uploads its four registers
// in the commit test.
struct SlotRegister {
    std::uint32_t slot;
    std::uint32_t reg;
    std::uint16_t elements;
};

// Builds a table with one entry per vertex parameter and hands it to the block. Slots not named in
// regs keep the absent marker. The global block needs the list, because its table runs over the
// slots the current shader selected and not over the whole block.
void bindManagerRegisters(CShaderParameterBlock* block, const std::vector<SlotRegister>& regs,
                          ManagerRegisterLayout& keep,
                          const SShaderGlobalSlotList* list = nullptr) {
    // Position in the table to slot number. Slots with a negative vertexOrder have no place in the
    // vertex table and are left out.
    std::vector<std::uint32_t> order;
    if (list) {
        for (std::uint32_t i = 0; i < list->count; ++i)
            if (block->slot(list->slots[i])->vertexOrder >= 0) order.push_back(list->slots[i]);
    } else {
        // vertexOrder is used as an index here, so the block's values have to lie between 0 and
        // m_vertexCount - 1 with no gaps; a gap would leave a 0 that reads as slot 0.
        order.resize(block->m_vertexCount);
        for (std::uint32_t n = 0; n < block->m_slotCount; ++n)
            if (block->slot(n)->vertexOrder >= 0) order[block->slot(n)->vertexOrder] = n;
    }
    // Starts with every position absent, so the loop below has to fill in just the positions whose
    // slot is listed in regs.
    keep.entries.assign(order.size(), SShaderConstantMapEntry{0, kNoShaderRegister, 0});
    for (std::size_t p = 0; p < order.size(); ++p)
        for (const SlotRegister& r : regs)
            if (r.slot == order[p])
                keep.entries[p] = {0, makeShaderRegisterWord(SHADER_REGISTER_FLOAT, r.reg),
                                   r.elements};
    // The layout itself is a local that may go away after the call; the entries it points to
    // belong to keep.
    SShaderRegisterLayout layout{0, static_cast<std::uint32_t>(keep.entries.size()), 0,
                                 keep.entries.data(), nullptr};
    block->bindRegisterLayout(layout, 0, 0, true, false, list);
}

// Holds one counted reference to the shared manager for the length of a test and checks at the end
// that no other reference was left behind.
class StateManagerTest : public testing::DeviceTest {
protected:
    // The log is cleared last, so calls made while the manager was being created do not show up in
    // what a test compares.
    void SetUp() override {
        DeviceTest::SetUp();
        manager = SM::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        clearLog();
    }
    // A test that takes a further reference must release it, or the count here is not 0. A test
    // that releases the fixture's own reference must set manager to null, which skips the release.
    // The manager goes before the device it was created with.
    void TearDown() override {
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        EXPECT_EQ(SM::instance(), nullptr);
        DeviceTest::TearDown();
    }

    CShaderParameterBlock* blk(std::uint32_t b) const { return manager->block(b); }
    // For slots that hold their four floats in the slot itself. Matrices and arrays are held by
    // reference and have to be read with boundData instead.
    std::vector<float> value(std::uint32_t b, std::uint32_t slot) const {
        const float* f = blk(b)->slot(slot)->value.f;
        return {f, f + 4};
    }
    std::vector<std::int32_t> ints(std::uint32_t b, std::uint32_t slot, int n) const {
        const std::int32_t* i = blk(b)->slot(slot)->value.i;
        return {i, i + n};
    }
    // Returns the live storage and not a copy: a pointer fetched once shows later changes, which
    // several tests rely on when they commit again and reread it.
    const float* boundData(std::uint32_t b, std::uint32_t slot) const {
        return static_cast<const float*>(blk(b)->slot(slot)->value.ref.data);
    }
    // Reads back what reached the device. A register is four floats, so register 20 starts at
    // float 80.
    std::vector<float> vertexF(std::uint32_t reg, std::uint32_t n = 1) const {
        const float* p = d3d()->vertexConstantsF() + reg * 4;
        return {p, p + 4 * n};
    }
    // The tolerance grows with the expected value: for 0 it is 0.00001, for 99 it is 0.001. Above
    // 1e30 the comparison is exact, since a tolerance scaled to FLT_MAX would let enormous
    // differences pass. A size mismatch ends this helper but not the calling test.
    void expectNear(const std::vector<float>& got, const std::vector<float>& want) const {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            if (std::fabs(want[i]) > 1e30f) {
                EXPECT_EQ(got[i], want[i]);
            } else {
                EXPECT_NEAR(got[i], want[i], 1e-5f * (1.0f + std::fabs(want[i])));
            }
        }
    }
    // Makes a shader current with just a global mask and light requests. The pointer is a bare
    // number with no object behind it, so it can serve as an identity but must not be
    // dereferenced; tests pass different numbers to stand for different shaders.
    void makeCurrent(std::uint64_t mask, const std::uint32_t* requested = nullptr,
                     CShader* shader = reinterpret_cast<CShader*>(0x10)) {
        SShaderBindings b;
        b.globalMask = mask;
        b.requestedLights = requested;
        manager->setShader(shader, b);
    }

    // The fixture's own reference; null once a test has given it up.
    SM* manager = nullptr;
    CCamera camera;
    // Zeroed, so a view has no camera and no lights until the test fills them in. It keeps
    // pointers to the test's local arrays, which must outlive the calls that read them.
    SViewRecord view{};
};

// ---- Manager ---------------------------------------------------------------------------------

TEST_F(StateManagerTest, OneSharedInstanceCountedAndClearedByTheLastRelease) {
    // The second call hands back the existing object and raises its count to 2. release returns
    // the count that remains, so 1 means the object is still there and 0 means it is gone.
    SM* again = SM::getInstance(device, nullptr);
    EXPECT_EQ(again, manager);
    EXPECT_EQ(manager->getRefCount(), 2);
    EXPECT_EQ(again->release(), 1);
    EXPECT_EQ(SM::instance(), manager);
    EXPECT_EQ(manager->release(), 0);
    manager = nullptr;
    EXPECT_EQ(SM::instance(), nullptr);
    // A new one can be made afterwards.
    manager = SM::getInstance(device, nullptr);
    // The new manager is released by TearDown, which is why it goes into the fixture's member.
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getRefCount(), 1);
}

// The fixture's manager has to go first: while one exists, getInstance returns it and the failing
// allocator would never be asked. A failed creation must also leave instance() null, so that a
// later call can try again.
TEST_F(StateManagerTest, FailedAllocationGivesNoManager) {
    ASSERT_EQ(manager->release(), 0);
    manager = nullptr;
    z64test::FailingAllocator failing(0);
    EXPECT_EQ(SM::getInstance(device, &failing), nullptr);
    EXPECT_EQ(SM::instance(), nullptr);
}

// Fixes the values and dirty marks a new manager starts with, before a view or shader has been
// set.
TEST_F(StateManagerTest, CreationDefaults) {
    using V = std::vector<float>;
    EXPECT_EQ(value(SM::BLOCK_MATERIAL, SM::M_DIFF), (V{1, 1, 1, 1}));
    EXPECT_EQ(value(SM::BLOCK_MATERIAL, SM::M_AMB), (V{1, 1, 1, 1}));
    EXPECT_EQ(value(SM::BLOCK_MATERIAL, SM::M_SPEC), (V{0, 0, 0, 1}));
    EXPECT_EQ(value(SM::BLOCK_MATERIAL, SM::M_EMIS), (V{0, 0, 0, 1}));
    EXPECT_EQ(value(SM::BLOCK_MATERIAL, SM::M_DIFF_SRC), (V{0, 0, 1, 1}));
    EXPECT_EQ(ints(SM::BLOCK_MATERIAL, SM::M_SPEC_ON, 1), (std::vector<std::int32_t>{0}));
    // 0x5F covers slots 0 to 4 and slot 6. Slot 5 is outside the mask, so its mark is not checked
    // here.
    EXPECT_EQ(blk(SM::BLOCK_MATERIAL)->m_dirty & 0x5F, 0x5Fu);
    EXPECT_EQ(value(SM::BLOCK_GLOBAL, SM::G_TIMER), (V{0, 0, 3600.0f, 0}));
    EXPECT_EQ(value(SM::BLOCK_GLOBAL, SM::G_JITTER), (V{1, 1, 1, 1}));
    EXPECT_EQ(ints(SM::BLOCK_GLOBAL, SM::G_SKIN, 3), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(ints(SM::BLOCK_GLOBAL, SM::G_SM, 3), (std::vector<std::int32_t>{0, 0, 0}));
    // One bit per slot in 64 bits; slot n is tested by shifting right by n.
    std::uint64_t g = blk(SM::BLOCK_GLOBAL)->m_dirty;
    for (std::uint32_t n : {SM::G_BLOOP, SM::G_SKIN, SM::G_SM, SM::G_TIMER, SM::G_JITTER, SM::G_L2P,
                            SM::G_L2WT, SM::G_WV}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE((g >> n) & 1);
    }
    const V identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    auto matrixAt = [](const float* p) { return V(p, p + 16); };
    EXPECT_EQ(matrixAt(boundData(SM::BLOCK_GLOBAL, SM::G_L2P)), identity);
    EXPECT_EQ(matrixAt(boundData(SM::BLOCK_GLOBAL, SM::G_WV)), identity);
    EXPECT_EQ(matrixAt(boundData(SM::BLOCK_TRANSFORM, SM::T_W2P)), identity);
    // "mW2S" and "mP2S" are arrays of four matrices stored back to back, 16 floats apart.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(matrixAt(boundData(SM::BLOCK_TRANSFORM, SM::T_W2S) + 16 * i), identity);
        EXPECT_EQ(matrixAt(boundData(SM::BLOCK_TRANSFORM, SM::T_P2S) + 16 * i), identity);
    }
    // Three rows of four floats and not a full matrix, so the fourth row of an identity is absent.
    const float* l2wt = boundData(SM::BLOCK_GLOBAL, SM::G_L2WT);
    EXPECT_EQ(V(l2wt, l2wt + 12), (V{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(blk(SM::BLOCK_GLOBAL)->slot(SM::G_CTRL)->storage, SHADER_STORAGE_NONE);
    // Walks a range of slot numbers, so it depends on the slots from L_DIR to L_COS staying next
    // to each other.
    for (std::uint32_t n = SM::L_DIR; n <= SM::L_COS; ++n)
        EXPECT_EQ(blk(SM::BLOCK_LIGHTING)->slot(n)->storage, 5);
    EXPECT_EQ(manager->fogTarget(), 1u);
    EXPECT_EQ(manager->fogMode(), 0u);
    EXPECT_EQ(std::vector<float>(manager->sceneColorFactor(), manager->sceneColorFactor() + 4),
              (V{1, 1, 1, 1}));
    EXPECT_EQ(manager->currentShader(), nullptr);
}

// The global block has slots 0 to 43. Bits 44 and 63 are set on purpose and must be neither
// counted nor kept in the list's mask.
TEST_F(StateManagerTest, GlobalMaskBitsPastTheGlobalSlotsAreIgnored) {
    std::uint64_t mask = (std::uint64_t{1} << SM::G_BLOOP) | (std::uint64_t{1} << SM::G_TEX_BLEND) |
                         (std::uint64_t{1} << 44) | (std::uint64_t{1} << 63);
    makeCurrent(mask);
    EXPECT_EQ(manager->globalSlotList().count, 2u);
    EXPECT_EQ(manager->globalSlotList().mask, mask & ((std::uint64_t{1} << 44) - 1));
    // A mask of 0 leaves just the blocks that do not depend on the shader's choice: 5 + 7 + 9 + 2
    // = 23.
    std::uint32_t shared = manager->countVertexParameters(0);
    EXPECT_EQ(manager->countVertexParameters(mask), shared + 1);  // nBLoop is vertex only
    // "texBlend" is the pixel side's one addition. Both slots are in the mask, yet each count
    // rises by 1, so neither slot is counted twice.
    EXPECT_EQ(manager->countPixelParameters(mask), manager->countPixelParameters(0) + 1);
    // Transform 5, material 7, lighting 9, view 2 vertex parameters.
    EXPECT_EQ(shared, 23u);

    // Null unbinds the shader's blocks and the list.
    testing::TestBlock own(CShadowMapper::defaultParameterTable());
    SShaderBindings b;
    b.own = own.block;
    manager->setShader(reinterpret_cast<CShader*>(0x20), b);
    EXPECT_EQ(manager->block(SM::BLOCK_SHADER), own.block);
    // The bindings still name a block, but a null shader overrides them: the block pointer and the
    // slot list are both dropped.
    manager->setShader(nullptr, b);
    EXPECT_EQ(manager->block(SM::BLOCK_SHADER), nullptr);
    EXPECT_EQ(manager->globalSlotList().count, 0u);
}

// ---- Lights --------------------------------------------------------------------------------

TEST_F(StateManagerTest, LightCountsWithMainAndLocalLights) {
    // A directional light takes eight floats: four for the direction and four for the colour.
    float dirs[2 * 8] = {};
    float local[8] = {};
    view.lightCounts[LIGHT_DIRECTIONAL] = 2;
    view.lights[LIGHT_DIRECTIONAL] = dirs;
    // With main kind 1, one of the view's two directional lights is left out of the shader's
    // count, which gives 1. The local light set below is added to that and gives 2.
    manager->setMainLightKind(1);
    manager->setView(&view);
    EXPECT_EQ(ints(SM::BLOCK_GLOBAL, SM::G_DIR_LIT, 1)[0], 1);
    manager->setLocalLights(LIGHT_DIRECTIONAL, 1, local);
    EXPECT_EQ(ints(SM::BLOCK_GLOBAL, SM::G_DIR_LIT, 1)[0], 2);

    // Kind 4 acts as 0: the previous kind's count goes back to the view's, and views count
    // all their lights.
    manager->setLocalLights(LIGHT_DIRECTIONAL, 0, nullptr);
    // Sets the view again after the local light is gone, so the count starts from 1 before the
    // main kind changes.
    manager->setView(&view);
    EXPECT_EQ(ints(SM::BLOCK_GLOBAL, SM::G_DIR_LIT, 1)[0], 1);
    manager->setMainLightKind(4);
    EXPECT_EQ(manager->mainLightKind(), 0u);
    EXPECT_EQ(ints(SM::BLOCK_GLOBAL, SM::G_DIR_LIT, 1)[0], 2);
    manager->setView(&view);
    EXPECT_EQ(ints(SM::BLOCK_GLOBAL, SM::G_DIR_LIT, 1)[0], 2);
}

// Gives the four light arrays register ranges that do not overlap: 20, 60, 100 and 140, 40
// registers each. 40 is more than any of these slots holds, so a shorter upload shows the slot's
// own limit and not the layout's.
class StateManagerLightUploadTest : public StateManagerTest {
protected:
    void SetUp() override {
        StateManagerTest::SetUp();
        bindManagerRegisters(
            blk(SM::BLOCK_LIGHTING),
            {{SM::L_DIR, 20, 40}, {SM::L_POS, 60, 40}, {SM::L_COL, 100, 40}, {SM::L_ATT, 140, 40}},
            regs);
        // Drops the marks left from creation, so a test starts with a clean lighting block.
        blk(SM::BLOCK_LIGHTING)->m_dirty = 0;
    }
    // A member and not a local of SetUp, because the uploads that use these entries happen later,
    // in the test body.
    ManagerRegisterLayout regs;
};

// The shader asks for three point lights and the view has one. The two missing ones are placed at
// the camera's eye, (7, 8, 9, 1), with attenuation (1, 0, 0, 0), so the shader's loop reads
// defined values in place of old register contents.
TEST_F(StateManagerLightUploadTest, MissingLightsTakeDefaults) {
    // Sixteen floats per point light: position first, colour at float 4, attenuation at float 12.
    float point[16] = {1, 2, 3, 1, 0.5f, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0.25f, 0.125f, 0, 0};
    camera.eye[0] = 7;
    camera.eye[1] = 8;
    camera.eye[2] = 9;
    view.camera = &camera;
    view.lightCounts[LIGHT_POINT] = 1;
    view.lights[LIGHT_POINT] = point;
    manager->setView(&view);
    clearLog();
    const std::uint32_t requested[4] = {0, 3, 0, 0};
    manager->uploadLights(requested);
    expectNear(vertexF(60, 3), {1, 2, 3, 1, 7, 8, 9, 1, 7, 8, 9, 1});
    expectNear(vertexF(140, 3), {0.25f, 0.125f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    // The counts are packed one byte per kind, with point lights in the second byte. It records
    // the one light that was supplied, not the three requested.
    EXPECT_EQ(manager->lastLightCounts(), 1u << 8);
}

// Both the requests and the view's 30 lights exceed what the slots hold. An upload that went by
// either number would run past the end of the slot's storage.
TEST_F(StateManagerLightUploadTest, RequestsBeyondALightingSlotAreCut) {
    // Floats per light differ by kind: 8 for directional, 24 for spot and 12 for hemisphere
    // lights.
    std::vector<float> dirs(2 * 4 * 30, 0.5f), spots(6 * 4 * 30, 0.25f), hemis(3 * 4 * 30, 0.75f);
    view.lightCounts[LIGHT_DIRECTIONAL] = 30;
    view.lights[LIGHT_DIRECTIONAL] = dirs.data();
    view.lightCounts[LIGHT_SPOT] = 30;
    view.lights[LIGHT_SPOT] = spots.data();
    view.lightCounts[LIGHT_HEMISPHERE] = 30;
    view.lights[LIGHT_HEMISPHERE] = hemis.data();
    manager->setView(&view);
    clearLog();
    // The first request is the largest 32-bit value. Adding 20 to it wraps round to 19, so a total
    // formed before the cut would look small and hide the overflow.
    const std::uint32_t requested[4] = {0xFFFFFFFFu, 20, 20, 20};
    manager->uploadLights(requested);
    // Each slot gets at most what it holds: litDir 24, litPos 16, litCol 32.
    EXPECT_EQ(calls("SetVertexShaderConstantF"),
              (std::vector<std::string>{
                  "SetVertexShaderConstantF(20,24)", "SetVertexShaderConstantF(60,16)",
                  "SetVertexShaderConstantF(100,32)", "SetVertexShaderConstantF(140,16)"}));
}

// Making a shader current compares its light counts with those of the last upload. Equal counts
// keep the lights clean even though the shader is another one; a change in either direction marks
// them.
TEST_F(StateManagerLightUploadTest, PackedCountChangeMarksTheLightsForTheNextCommit) {
    float dirs[8] = {0, 0, 1, 0, 1, 1, 1, 1};
    view.lightCounts[LIGHT_DIRECTIONAL] = 1;
    view.lights[LIGHT_DIRECTIONAL] = dirs;
    manager->setView(&view);
    // Clears whatever setView marked, so that the next check sees the effect of the shader change
    // alone.
    manager->clearLightsDirty();
    const std::uint32_t one[4] = {1, 0, 0, 0};
    const std::uint32_t none[4] = {0, 0, 0, 0};
    makeCurrent(0, one, reinterpret_cast<CShader*>(0x10));
    EXPECT_TRUE(manager->lightsDirty());
    // The upload records the counts that later shader changes are compared with. Without it the
    // second shader would be compared with the counts from before the first one.
    manager->uploadLights(one);
    manager->clearLightsDirty();
    makeCurrent(0, one, reinterpret_cast<CShader*>(0x20));  // same counts
    EXPECT_FALSE(manager->lightsDirty());
    makeCurrent(0, none, reinterpret_cast<CShader*>(0x30));
    EXPECT_TRUE(manager->lightsDirty());
}

// Directions are turned and scaled but not moved, and their fourth float passes through; positions
// take the translation too.
TEST_F(StateManagerLightUploadTest, TransformedUploadRotatesDirectionsAndMovesPositions) {
    float dirs[8] = {2, 0, 0, 0.5f, 1, 1, 1, 1};
    float point[16] = {1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0};
    view.lightCounts[LIGHT_DIRECTIONAL] = 1;
    view.lights[LIGHT_DIRECTIONAL] = dirs;
    view.lightCounts[LIGHT_POINT] = 1;
    view.lights[LIGHT_POINT] = point;
    manager->setView(&view);
    // A quarter turn about z (x to y), scale 3, moved by (10, 20, 30).
    const float m[16] = {0, 3, 0, 0, -3, 0, 0, 0, 0, 0, 3, 0, 10, 20, 30, 1};
    const std::uint32_t requested[4] = {1, 1, 0, 0};
    manager->uploadLightsTransformed(requested, m, false);
    // (2, 0, 0) turns onto y and is scaled by 3, giving (0, 6, 0). The point (1, 0, 0) becomes (0,
    // 3, 0) and then (10, 23, 30).
    expectNear(vertexF(20), {0, 6, 0, 0.5f});
    expectNear(vertexF(60), {10, 23, 30, 1});
    // The last argument asks for unit directions: (0, 6, 0) becomes (0, 1, 0), and 0.5 stays as it
    // was.
    manager->uploadLightsTransformed(requested, m, true);
    expectNear(vertexF(20), {0, 1, 0, 0.5f});
}

// Here the constant is reached by a handle from the shader's own table, and the array length
// declared there is the limit, not the slot's capacity.
TEST_F(StateManagerTest, LightUploadByHandleIsLimitedToTheShadersElements) {
    std::vector<std::uint8_t> code =
        z64test::codeBlob(false, 3, 0, {{"litCol", 2, 1, 3, 12, 4, 1, 4, 4}});
    // The device takes the code as 32-bit words, so the bytes are copied into a vector with that
    // alignment instead of casting the byte pointer.
    std::vector<std::uint32_t> words(code.size() / 4);
    std::memcpy(words.data(), code.data(), code.size());
    CDX9HLVertexShader* shader =
        device->createVertexShader(words.data(), static_cast<std::uint32_t>(code.size()));
    ASSERT_NE(shader, nullptr);
    device->setVertexShader(shader);
    d3d9::D3DXHANDLE h = shader->m_constants->GetConstantByName(0, "litCol");
    ASSERT_NE(h, 0u);
    // Nine entries, one for each vertex parameter of the lighting block. All are absent except
    // "litCol", so no other slot can reach the device.
    std::vector<SShaderConstantMapEntry> entries(9,
                                                 SShaderConstantMapEntry{0, kNoShaderRegister, 0});
    entries[SM::L_COL] = {static_cast<std::uint32_t>(h),
                          makeShaderRegisterWord(SHADER_REGISTER_FLOAT, 12), 4};
    testing::TestConstantMap map(entries);
    blk(SM::BLOCK_LIGHTING)->bindVertexConstantTable(map.map, 0, true);

    float dirs[16] = {0, 1, 0, 0, 1, 2, 3, 4, 0, 1, 0, 0, 5, 6, 7, 8};
    view.lightCounts[LIGHT_DIRECTIONAL] = 2;
    view.lights[LIGHT_DIRECTIONAL] = dirs;
    manager->setView(&view);
    clearLog();
    // Six lights are requested, the view has two and the shader's array holds four. The upload is
    // 4 x 16 = 64 bytes: two real colours, then two black ones for the missing lights.
    const std::uint32_t requested[4] = {6, 0, 0, 0};
    manager->uploadLights(requested);
    EXPECT_EQ(calls("SetVectorArray"), (std::vector<std::string>{"SetVectorArray(litCol,64)"}));
    std::vector<float> want{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> bytes = shader->m_constants->currentValue("litCol");
    ASSERT_EQ(bytes.size(), 64u);
    std::vector<float> got(16);
    std::memcpy(got.data(), bytes.data(), 64);
    EXPECT_EQ(got, want);
    EXPECT_EQ(manager->lastLightCounts(), 2u);
    // The device is told to let go of the shader before the test drops its own reference.
    device->setVertexShader(nullptr);
    shader->release();
}

// ---- Fog -----------------------------------------------------------------------------------

struct FogCase {
    const char* name;
    std::uint32_t mode;
    std::int32_t type;
    std::uint32_t target;  // 0 fixed function, 1 shaders
    bool enabled;
    std::vector<std::string> states;
    std::vector<float> fog;  // expected "fog"
};

// Start 10 and end 20 give f = 1 / (20 - 10) = 0.1. For shaders the linear result is the amount of
// fog, d x 0.1 - 1, which is 0 at 10 and 1 at 20. For fixed function it is what remains visible, 2
// - d x 0.1, which runs from 1 down to 0.
TEST_F(StateManagerTest, FogTable) {
    // The exponential modes reach L at the end distance, and 2 to the power L is 0.05: five
    // percent still shows there. For the fixed exponential mode, 20 x L x f - 10 x L x f = L.
    const float L = std::log2(0.05f);
    const float f = 0.1f;  // start 10, end 20
    // For the squared mode, scale and offset apply to the distance squared: 400 x s3 - 100 x s3 =
    // L at 20, and 0 at 10. The shader form scales the plain distance by sqrt(-L) instead, and its
    // square at 20 is -L.
    const float s3 = L / (400.0f - 100.0f);
    // (1, 0.5, 0, 0.25) x 255, truncated: alpha 63, red 255, green 127, blue 0.
    const std::string color = "SetRenderState(34," + std::to_string(0x3FFF7F00u) + ")";
    // Expected whenever shaders compute the fog or the fog is inactive. The colour state is not
    // sent in those cases.
    const std::vector<std::string> off{"SetRenderState(28,0)", "SetRenderState(35,0)"};
    // The inactive rows must come out as no fog: scale 0 with offset 1 for the linear fixed form,
    // where 1 is fully visible, and 0, 0 for the exponential and shader forms.
    const FogCase cases[] = {
        {"linear fixed",
         1,
         1,
         0,
         true,
         {"SetRenderState(28,1)", "SetRenderState(35,0)", color},
         {-f, 20 * f, 0, 0}},
        {"exp fixed",
         2,
         1,
         0,
         true,
         {"SetRenderState(28,1)", "SetRenderState(35,0)", color},
         {L * f, -10 * L * f, 0, 0}},
        {"exp2 fixed",
         3,
         1,
         0,
         true,
         {"SetRenderState(28,1)", "SetRenderState(35,0)", color},
         {s3, -100 * s3, 0, 0}},
        {"record type fixed",
         5,
         2,
         0,
         true,
         {"SetRenderState(28,1)", "SetRenderState(35,0)", color},
         {L * f, -10 * L * f, 0, 2}},
        {"linear shaders", 1, 1, 1, true, off, {f, -10 * f, 0, 0}},
        {"exp shaders", 2, 1, 1, true, off, {-L * f, 10 * L * f, 0, 0}},
        {"exp2 shaders", 3, 1, 1, true, off, {std::sqrt(-L) * f, -10 * std::sqrt(-L) * f, 0, 0}},
        {"record type shaders", 5, 1, 1, true, off, {f, -10 * f, 0, 1}},
        {"type past the table", 7, 1, 1, true, off, {0, 0, 0, 0}},
        {"inactive linear fixed", 1, 0, 0, true, off, {0, 1, 0, 0}},
        {"disabled record type 1", 5, 1, 0, false, off, {0, 1, 0, 1}},
        {"inactive exp fixed", 2, 1, 0, false, off, {0, 0, 0, 0}},
        {"inactive shaders", 1, 1, 1, false, off, {0, 0, 0, 0}},
    };
    SFogRecord fog{};
    const float fogColor[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    std::memcpy(fog.color, fogColor, sizeof fogColor);
    fog.start = 10;
    fog.end = 20;
    for (const FogCase& c : cases) {
        SCOPED_TRACE(c.name);
        fog.type = c.type;
        // Enable and mode are set before the log is cleared, so the states compared below come
        // from setFog alone.
        manager->setFogEnable(c.enabled);
        manager->setFogMode(c.mode, c.target);
        clearLog();
        manager->setFog(fog);
        EXPECT_EQ(calls("SetRenderState"), c.states);
        expectNear(value(SM::BLOCK_LIGHTING, SM::L_FOG), c.fog);
        EXPECT_EQ(value(SM::BLOCK_LIGHTING, SM::L_FOG_COLOR),
                  std::vector<float>(fogColor, fogColor + 4));
    }
}

TEST_F(StateManagerTest, FogEdgesScatteringModeAndThreePointTerms) {
    SFogRecord fog{};
    fog.type = 1;
    // Equal start and end would divide by zero; the scale is held at FLT_MAX instead.
    fog.start = fog.end = 5;
    manager->setFogMode(1, 1);
    manager->setFog(fog);
    EXPECT_EQ(value(SM::BLOCK_LIGHTING, SM::L_FOG)[0], FLT_MAX);

    // Mode 4: the fixed-function states off, scattering driven instead.
    fog.end = 15;
    // The target is fixed function here, yet the result is the shader form: (d - 5) / 10, so 0.1
    // and -0.5. setFog just marks the scattering, and commit works it out and clears the mark.
    manager->setFogMode(4, 0);
    clearLog();
    manager->setFog(fog);
    EXPECT_EQ(calls("SetRenderState"),
              (std::vector<std::string>{"SetRenderState(28,0)", "SetRenderState(35,0)"}));
    EXPECT_TRUE(manager->scatteringDirty());
    manager->commit();
    EXPECT_FALSE(manager->scatteringDirty());
    EXPECT_EQ(value(SM::BLOCK_LIGHTING, SM::L_FOG), (std::vector<float>{0.1f, -0.5f, 0, 0}));
    // Inactive mode 4 with fixed-function fog clears the scattering output.
    fog.type = 0;
    manager->setFog(fog);
    const float* scat = boundData(SM::BLOCK_GLOBAL, SM::G_SCAT);
    // Fifteen zeros and a 1 at the end. The output is written by setFog itself, which is why
    // nothing is left dirty.
    std::vector<float> cleared(16, 0.0f);
    cleared[15] = 1.0f;
    EXPECT_EQ(std::vector<float>(scat, scat + 16), cleared);
    EXPECT_FALSE(manager->scatteringDirty());

    // Three-point fog.
    fog.type = 6;
    // The two stretches have lengths 14 - 10 = 4 and 30 - 14 = 16, which give the factors -1/4 and
    // -1/16. The middle value 1.5 is cut to 1. The second vector equals color minus color2 in each
    // component, for example 1 - 0.25 = 0.75.
    fog.start = 10;
    fog.middleDistance = 14;
    fog.end = 30;
    fog.middleValue = 1.5f;  // clamped
    const float c1[4] = {1, 1, 1, 1}, c2[4] = {0.25f, 0.5f, 0.75f, 0};
    std::memcpy(fog.color, c1, sizeof c1);
    std::memcpy(fog.color2, c2, sizeof c2);
    manager->setFogMode(6, 1);
    manager->setFog(fog);
    EXPECT_EQ(value(SM::BLOCK_LIGHTING, SM::L_FOG), (std::vector<float>{14, 30, 0, 0}));
    EXPECT_EQ(value(SM::BLOCK_GLOBAL, SM::G_FOG3PL1),
              (std::vector<float>{-0.25f, -1.0f / 16.0f, 1.0f, 0.0f}));
    EXPECT_EQ(value(SM::BLOCK_GLOBAL, SM::G_FOG3PL2), (std::vector<float>{0.75f, 0.5f, 0.25f, 1}));
    // The first stretch now has length 0, so its factor becomes FLT_MAX rather than the result of
    // a division by zero.
    fog.middleDistance = 10;  // no room before the middle
    manager->setFog(fog);
    EXPECT_EQ(value(SM::BLOCK_GLOBAL, SM::G_FOG3PL1)[0], FLT_MAX);
}

// Follows one view through setView and commit to the four output vectors. Red and green use round
// numbers, while blue uses terms near zero to show that tiny coefficients still give finite
// results.
TEST_F(StateManagerTest, ScatteringForAHandWorkedRecord) {
    float dirs[8] = {0, -1, 0, 0, 2, 4, 8, 1};
    float hemis[12] = {0, 1, 0, 0, 9, 9, 9, 9, 0.5f, 0.25f, 0.125f, 1};
    view.lightCounts[LIGHT_DIRECTIONAL] = 1;
    view.lights[LIGHT_DIRECTIONAL] = dirs;
    view.lightCounts[LIGHT_HEMISPHERE] = 1;
    view.lights[LIGHT_HEMISPHERE] = hemis;
    const float ambient[4] = {0.5f, 0.75f, 0.875f, 2};
    std::memcpy(view.ambient, ambient, sizeof ambient);
    SFogRecord& fog = view.fog;
    fog.type = 1;
    fog.start = 0;
    fog.end = 100;
    const float fogColor[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    std::memcpy(fog.color, fogColor, sizeof fogColor);
    fog.sunIntensity = 2;
    fog.rayleigh[0] = 1;
    fog.rayleigh[1] = 0.5f;
    fog.rayleigh[2] = 0.000001f;  // with the Mie term below: a near-zero sum
    fog.mie[0] = 1;
    fog.mie[1] = 1.5f;
    fog.mie[2] = 0.000002f;
    fog.distanceScale = 4;
    fog.mieG = 0.5f;
    manager->setFogMode(4, 1);
    manager->setView(&view);
    manager->commit();
    const float pi = 3.14159265358979f;
    // Dividing by ln 2 turns a falloff in base e into one in base 2: 2 to the power -beta x d / ln
    // 2 equals e to the power -beta x d.
    const float ln2 = std::log(2.0f);
    const float* scat = boundData(SM::BLOCK_GLOBAL, SM::G_SCAT);
    // beta = (2, 2, 3e-6); k = (2, 2, 3e-6).
    const float b2 = 0.000003f;
    // The last two vectors are sun colour x k x the Rayleigh or Mie term x a constant. With mieG
    // 0.5 the remaining numbers are (1 - 0.5) squared = 0.25, -2 x 0.5 = -1 and 1 + 0.5 squared =
    // 1.25. The ambient alpha, 2 + 1 = 3, is not doubled.
    std::vector<float> want{-2 / ln2, -2 / ln2, -b2 / ln2, 0.8f,
                            // ambient + hemisphere second colour, times 2
                            2.0f, 2.0f, 2.0f, 3.0f, 2 * 2 * 1 * 3 / (16 * pi),
                            4 * 2 * 0.5f * 3 / (16 * pi), 8 * b2 * 0.000001f * 3 / (16 * pi), -1.0f,
                            2 * 2 * 1 * 0.25f / (4 * pi), 4 * 2 * 1.5f * 0.25f / (4 * pi),
                            8 * b2 * 0.000002f * 0.25f / (4 * pi), 1.25f};
    expectNear(std::vector<float>(scat, scat + 16), want);

    // Without the hemisphere switch the fog colour is the source.
    manager->setScatterAmbientFromHemisphere(false);
    // The switch takes effect through a new setView and commit. scat still points at the live
    // output; the colour is doubled and the alpha 0.8 is kept.
    manager->setView(&view);
    manager->commit();
    expectNear(std::vector<float>(scat + 4, scat + 8), {0.4f, 0.8f, 1.2f, 0.8f});
}

// ---- Shadow terms and camera constants
// -------------------------------------------------------------

TEST_F(StateManagerTest, ShadowFilterModes) {
    struct Row {
        std::uint32_t mode;
        std::vector<std::int32_t> sm;
        std::int32_t loop;  // -1: not set
        float jitterZ;
    };
    // Modes 4 and 7 also set a loop count and a jitter scale. Modes 8 and 9 lie past those and
    // still turn all three switches on, but must leave the loop and jitter untouched.
    const Row rows[] = {
        {0, {0, 0, 0}, -1, 1}, {1, {1, 0, 0}, -1, 1},        {2, {1, 1, 0}, -1, 1},
        {3, {1, 0, 1}, -1, 1}, {4, {1, 1, 1}, 4, 1.0f / 16}, {7, {1, 1, 1}, 28, 1.0f / 64},
        {8, {1, 1, 1}, -1, 1}, {9, {1, 1, 1}, -1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        const float reset[4] = {1, 1, 1, 1};
        // Puts known values in before each row. Without this, mode 8 would still show the 28 and
        // 1/64 left by mode 7, and a value that was not written could not be told from one that
        // was.
        setCachedShaderVector(blk(SM::BLOCK_GLOBAL), SM::G_JITTER, reset);
        const std::int32_t none = -1;
        blk(SM::BLOCK_GLOBAL)->setValue(SM::G_SS_LOOP, SHADER_PARAM_INT, &none);
        manager->setShadowFilter(r.mode);
        EXPECT_EQ(ints(SM::BLOCK_GLOBAL, SM::G_SM, 3), r.sm);
        EXPECT_EQ(ints(SM::BLOCK_GLOBAL, SM::G_SS_LOOP, 1)[0], r.loop);
        EXPECT_EQ(value(SM::BLOCK_GLOBAL, SM::G_JITTER)[2], r.jitterZ);
    }
}

// The plane comes from the fourth column of the world-to-projection matrix, (2, 4, 6, 18). Taking
// the far distance 10 from the last term gives 8, and the scale is -1 / (10 - 2).
TEST_F(StateManagerTest, DepthPlaneOnBothSidesOfNearBelowFar) {
    float w2p[16] = {1, 0, 0, 2, 0, 1, 0, 4, 0, 0, 1, 6, 0, 0, 0, 18};
    manager->setWorldToProjection(w2p);
    // Writes straight into the manager's first shadow matrix, as the test needs one with a known
    // inverse. i % 5 == 0 picks the diagonal, the last element included, so the inverse halves all
    // four plane terms.
    float* w2s = const_cast<float*>(boundData(SM::BLOCK_TRANSFORM, SM::T_W2S));
    for (int i = 0; i < 16; ++i) w2s[i] = (i % 5 == 0) ? 2.0f : 0.0f;  // scale 2
    manager->setShadowDistances(2, 10);
    manager->setDepthPlane();
    // P = (2, 4, 6, 8) x (-1/8); the inverse halves it.
    EXPECT_EQ(value(SM::BLOCK_GLOBAL, SM::G_SDPLANE),
              (std::vector<float>{-0.125f, -0.25f, -0.375f, -0.5f}));
    // With no distance between near and far the plane falls back to (0, 0, 0, 1), which the
    // inverse halves to 0.5.
    manager->setShadowDistances(10, 10);
    manager->setDepthPlane();
    EXPECT_EQ(value(SM::BLOCK_GLOBAL, SM::G_SDPLANE), (std::vector<float>{0, 0, 0, 0.5f}));
    // A singular shadow matrix leaves the plane alone.
    std::memset(w2s, 0, 64);
    manager->setShadowDistances(2, 10);
    manager->setDepthPlane();
    EXPECT_EQ(value(SM::BLOCK_GLOBAL, SM::G_SDPLANE), (std::vector<float>{0, 0, 0, 0.5f}));
}

// Lays out stage pairs as setTextureBlendStages reads them: the count in byte 2, then 12 bytes per
// stage from byte 16, with the pair's two values in bytes 0 and 2 of the stage. The loop stops at
// the end of the buffer, while the count byte keeps the full number.
std::vector<std::uint8_t> blendLayout(const std::vector<std::pair<int, int>>& stages) {
    std::vector<std::uint8_t> bytes(200, 0);
    bytes[2] = static_cast<std::uint8_t>(stages.size());
    for (std::size_t i = 0; i < stages.size() && 16 + i * 12 + 4 <= bytes.size(); ++i) {
        bytes[16 + i * 12] = static_cast<std::uint8_t>(stages[i].first);
        bytes[16 + i * 12 + 2] = static_cast<std::uint8_t>(stages[i].second);
    }
    return bytes;
}

TEST_F(StateManagerTest, TextureBlendTermsPerMode) {
    // One row of five terms for each mode from 0 to 5. Each pair uses one row for its first value
    // and one for its second.
    const float terms[6][5] = {{0, 0, 1, 0, 0},  {1, 0, 0, 0, 0}, {1, 0, 1, 0, 0},
                               {0, 1, 1, -1, 0}, {0, 0, 0, 0, 1}, {0, 1, 1, 0, 0}};
    const float* texBlend = boundData(SM::BLOCK_GLOBAL, SM::G_TEX_BLEND);
    for (int a = 0; a <= 6; ++a) {
        // Runs through 0 to 6 on the second side as well, never equal to a: 4 goes with 6, 5 with
        // 0 and 6 with 1.
        int b = (a + 2) % 7;  // 6 reads as 0
        SCOPED_TRACE(a);
        // The leading stage (9, 9) does not feed the first three vectors of "texBlend"; those come
        // from the second stage.
        std::vector<std::uint8_t> layout = blendLayout({{9, 9}, {a, b}});
        manager->setTextureBlendStages(layout.data(), layout.size());
        const float* A = terms[a <= 5 ? a : 0];
        const float* B = terms[b <= 5 ? b : 0];
        EXPECT_EQ(std::vector<float>(texBlend, texBlend + 12),
                  (std::vector<float>{A[0], B[0], B[1], A[1], A[2], B[2], B[3], A[3], A[4], A[4],
                                      A[4], B[4]}));
        // The pairs are kept as given: a 6 stays 6 here, although the terms are taken from row 0.
        EXPECT_EQ(manager->textureBlendPairs()[2], a);
        EXPECT_EQ(manager->textureBlendPairs()[3], b);
    }
    // A long layout fills the 7 pairs "texBlend" holds and no more.
    std::vector<std::pair<int, int>> stages(12, {4, 4});
    std::vector<std::uint8_t> layout = blendLayout(stages);
    // Reset so that the 21 below is the work of this call: 7 pairs x 3 vectors.
    blk(SM::BLOCK_GLOBAL)->slot(SM::G_TEX_BLEND)->dirtyCount = 0;
    manager->setTextureBlendStages(layout.data(), layout.size());
    EXPECT_EQ(blk(SM::BLOCK_GLOBAL)->slot(SM::G_TEX_BLEND)->dirtyCount, 21);
    // The last vector of the seventh pair holds the fifth terms, which are 1 for mode 4. It shows
    // that the fill reaches the end of the array.
    EXPECT_EQ(std::vector<float>(texBlend + 20 * 4, texBlend + 21 * 4),
              (std::vector<float>{1, 1, 1, 1}));
    // The storage behind "texBlend" ("Scat") is untouched.
    const float* scat = boundData(SM::BLOCK_GLOBAL, SM::G_SCAT);
    EXPECT_EQ(std::vector<float>(scat, scat + 16), std::vector<float>(16, 0.0f));
}

// With the bit, depth runs from 0 to 1: at distance 1 the result is 9/8 - 9/8 = 0, at distance 9
// it is (81/8 - 9/8) / 9 = 1. Without it, depth runs from -1 to 1: 10/8 - 18/8 = -1 at the near
// plane.
TEST(StateManagerMatrixTest, PerspectiveWithAndWithoutFlagBit1) {
    float m[16];
    // The last argument, 2, multiplies the tangent of half the angle, so it widens the view and
    // halves the scale. The aspect of 2 then divides the x scale alone.
    const float e = 1.0f / (std::tan(0.5f) * 2.0f);
    makePerspective(m, 1.0f, 2.0f, 1.0f, 9.0f, 2, 2.0f);
    EXPECT_FLOAT_EQ(m[0], e / 2);
    EXPECT_FLOAT_EQ(m[5], e);
    EXPECT_EQ(m[10], 9.0f / -8.0f);
    EXPECT_EQ(m[11], -1.0f);
    EXPECT_EQ(m[14], 9.0f / -8.0f);
    EXPECT_EQ(m[15], 0.0f);
    makePerspective(m, 1.0f, 2.0f, 1.0f, 9.0f, 0, 2.0f);
    EXPECT_EQ(m[10], 10.0f / -8.0f);
    EXPECT_EQ(m[14], 18.0f / -8.0f);
    EXPECT_EQ(m[1] + m[2] + m[3] + m[4] + m[6] + m[7] + m[8] + m[9] + m[12] + m[13], 0.0f);
}

TEST_F(StateManagerTest, SetViewGivesTheCameraConstants) {
    camera.eye[0] = 1;
    camera.eye[1] = 2;
    camera.eye[2] = 3;
    camera.nearDistance = 2;
    camera.farDistance = 10;
    for (int i = 0; i < 16; ++i) camera.view[i] = static_cast<float>(i);
    view.camera = &camera;
    // Clears the marks from creation, so the bits tested below can come from setView alone.
    blk(SM::BLOCK_TRANSFORM)->m_dirty = 0;
    blk(SM::BLOCK_GLOBAL)->m_dirty = 0;
    manager->setView(&view);
    EXPECT_EQ(value(SM::BLOCK_VIEW, SM::V_EYE), (std::vector<float>{1, 2, 3, 1}));
    // Near 2 and far 10 give 1/8 and -2/8, which map distance to 0 at near and 1 at far, followed
    // by the range 8 and the near distance 2.
    EXPECT_EQ(value(SM::BLOCK_VIEW, SM::V_CAMD), (std::vector<float>{0.125f, -0.25f, 8, 2}));
    const float* wv = boundData(SM::BLOCK_GLOBAL, SM::G_WV);
    // The view matrix is stored transposed: its first column 0, 4, 8, 12 becomes the first row.
    EXPECT_EQ(std::vector<float>(wv, wv + 8), (std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13}));
    EXPECT_TRUE((blk(SM::BLOCK_GLOBAL)->m_dirty >> SM::G_WV) & 1);
    EXPECT_GE(blk(SM::BLOCK_GLOBAL)->slot(SM::G_WV)->dirtyCount, 3);
    // The camera's identity equals the stored "mW2P": not marked.
    EXPECT_FALSE(blk(SM::BLOCK_TRANSFORM)->m_dirty & (1u << SM::T_W2P));
    // One changed element is enough for the matrix to count as different, to be stored and to be
    // marked.
    camera.viewProjection[3] = 5;
    manager->setView(&view);
    EXPECT_TRUE(blk(SM::BLOCK_TRANSFORM)->m_dirty & (1u << SM::T_W2P));
    EXPECT_EQ(boundData(SM::BLOCK_TRANSFORM, SM::T_W2P)[3], 5.0f);
}

// ---- Commit -----------------------------------------------------------------------------------

class StateManagerCommitTest : public StateManagerTest {
protected:
    // Writes one transposed 3 x 4 matrix into the palette and marks its three rows. The raw write
    // leaves no mark of its own, and commit would not notice it.
    void setPalette(const float rows[12]) {
        std::memcpy(manager->paletteStorage(), rows, 48);
        markShaderConstantsDirty(blk(SM::BLOCK_TRANSFORM), SM::T_L2W, 0, 3);
    }
    std::vector<float> l2p() const {
        const float* p = boundData(SM::BLOCK_GLOBAL, SM::G_L2P);
        return {p, p + 16};
    }
    std::vector<float> l2wt() const {
        const float* p = boundData(SM::BLOCK_GLOBAL, SM::G_L2WT);
        return {p, p + 12};
    }
};

// Steps through what commit derives from the palette and "mW2P". Results depend on the step
// before, so the order matters.
TEST_F(StateManagerCommitTest, LocalMatricesAreDerivedOnlyWhenUsedAndDirty) {
    // M: scale (2, 4, 8), moved by (1, 2, 3); as three transposed rows.
    const float rows[12] = {2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 8, 3};
    const float w2p[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    manager->setWorldToProjection(w2p);
    setPalette(rows);
    makeCurrent(0);  // neither used
    manager->commit();
    // Still the identity from creation: the palette is dirty, but the current shader uses neither
    // derived matrix, so the work is skipped.
    EXPECT_EQ(l2p()[0], 1.0f);

    makeCurrent((1u << SM::G_L2P) | (1u << SM::G_L2WT), nullptr, reinterpret_cast<CShader*>(0x20));
    setPalette(rows);
    manager->commit();
    // The palette matrix is applied first and the projection second, so the translations add up: 1
    // + 10, 2 + 20, 3 + 30.
    EXPECT_EQ(l2p(), (std::vector<float>{2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 11, 22, 33, 1}));
    // The inverse transpose of the upper 3 x 3 part, so the scales 2, 4 and 8 become 1/2, 1/4 and
    // 1/8.
    EXPECT_EQ(l2wt(), (std::vector<float>{0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0}));

    // Clean: a changed palette not marked is not read.
    manager->paletteStorage()[0] = 4;
    manager->commit();
    EXPECT_EQ(l2p()[0], 2.0f);
    // A singular M leaves "mL2WT" as it was, "mL2P" still follows.
    const float flat[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    // The third row is zero, so there is no inverse; the last good "mL2WT" is kept.
    setPalette(flat);
    manager->commit();
    EXPECT_EQ(l2p()[10], 0.0f);
    EXPECT_EQ(l2wt()[0], 0.5f);
    // Only "mW2P" dirty: "mL2P" follows, "mL2WT" is not recomputed.
    setPalette(rows);
    manager->commit();
    const float w2p2[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    manager->paletteStorage()[0] = 1;  // would change "mL2WT" if it were read
    manager->setWorldToProjection(w2p2);
    manager->commit();
    // 1 x 2 = 2 shows that the palette was read again for "mL2P"; the old value would have given 2
    // x 2 = 4. "mL2WT" would be 1 had it been recomputed.
    EXPECT_EQ(l2p()[0], 2.0f);
    EXPECT_EQ(l2wt()[0], 0.5f);
}

// Registers ten apart tell from the log which block sent a value. The order is transform,
// material, lighting, view, global, the shader's own block, then the accessories.
TEST_F(StateManagerCommitTest, UploadsRunInBlockOrder) {
    std::uint64_t mask = (1u << SM::G_BLOOP) | (1u << SM::G_JITTER);
    testing::TestBlock own(CShadowMapper::defaultParameterTable());
    testing::TestBlock accessory(CShadowMapper::defaultParameterTable());
    SShaderBindings b;
    b.own = own.block;
    // Entries 0 and 1 stay empty, so the upload has to step over unused accessories.
    b.accessories[2] = accessory.block;
    b.globalMask = mask;
    // Comes before the bindings below, because it builds the slot list that the global block's
    // layout is laid over.
    manager->setShader(reinterpret_cast<CShader*>(0x40), b);
    ManagerRegisterLayout l[7];
    bindManagerRegisters(blk(SM::BLOCK_TRANSFORM), {{SM::T_W2P, 10, 0}}, l[0]);
    bindManagerRegisters(blk(SM::BLOCK_MATERIAL), {{SM::M_DIFF, 20, 0}}, l[1]);
    bindManagerRegisters(blk(SM::BLOCK_LIGHTING), {{SM::L_FOG_COLOR, 30, 0}}, l[2]);
    bindManagerRegisters(blk(SM::BLOCK_VIEW), {{SM::V_EYE, 40, 0}}, l[3]);
    bindManagerRegisters(blk(SM::BLOCK_GLOBAL), {{SM::G_BLOOP, 50, 0}}, l[4],
                         &manager->globalSlotList());
    bindManagerRegisters(own.block, {{0, 60, 0}}, l[5]);
    bindManagerRegisters(accessory.block, {{0, 70, 0}}, l[6]);
    // From here each block gets something to send, except the material block, whose marks from
    // creation are still pending. G_JITTER is in the mask but has no register, so it causes no
    // call.
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    own.block->setValue(0, SHADER_PARAM_FLOAT4, one);
    accessory.block->setValue(0, SHADER_PARAM_FLOAT4, one);
    float w2p[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};
    manager->setWorldToProjection(w2p);
    SFogRecord fog{};
    fog.color[0] = 0.5f;
    manager->setFog(fog);
    const float eye[4] = {1, 2, 3, 1};
    setCachedShaderVector(blk(SM::BLOCK_VIEW), SM::V_EYE, eye);
    const std::int32_t loops = 2;
    blk(SM::BLOCK_GLOBAL)->setValue(SM::G_BLOOP, SHADER_PARAM_INT, &loops);
    clearLog();
    manager->commit();
    std::vector<std::string> got;
    for (const std::string& line : calls("SetVertexShaderConstant")) got.push_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "SetVertexShaderConstantF(10,4)", "SetVertexShaderConstantF(20,1)",
                       "SetVertexShaderConstantF(30,1)", "SetVertexShaderConstantF(40,1)",
                       "SetVertexShaderConstantF(50,1)", "SetVertexShaderConstantF(60,1)",
                       "SetVertexShaderConstantF(70,1)"}));
    EXPECT_EQ(vertexF(50)[0], 2.0f);  // an int in a float register
    // Everything sent: a second commit sends nothing.
    clearLog();
    manager->commit();
    EXPECT_TRUE(calls("SetVertexShaderConstant").empty());
    // The two test blocks end with this scope, while the manager lives on until TearDown.
    // Unbinding first keeps it from holding pointers to destroyed blocks.
    manager->setShader(nullptr, SShaderBindings{});
}

// ---- Shadow mapper ----------------------------------------------------------------------------

TEST(ShadowMapperTest, BlockAndNoReceiverTexturesAtFirst) {
    testing::TestBlock block(CShadowMapper::defaultParameterTable());
    CShadowMapper mapper(nullptr, block.block);
    EXPECT_EQ(mapper.parameterBlock(), block.block);
    EXPECT_EQ(findShaderParameterIndex(CShadowMapper::defaultParameterTable(), "sbias"), 0);
    for (const CDX9Texture* texture : mapper.receiverTextures) EXPECT_EQ(texture, nullptr);
    // "sbias" is four floats, holding the defaults after construction.
    const SShaderParamSlot* bias = block.block->slot(0);
    ASSERT_NE(bias, nullptr);
    EXPECT_EQ(bias->type, SHADER_PARAM_FLOAT4);
    EXPECT_EQ(std::vector<float>(bias->value.f, bias->value.f + 4),
              (std::vector<float>{0.5f, 0.0f, 1.0f, 0.8f}));
}

}  // namespace
}  // namespace mgfx
