// The state manager's per-draw operations: draw-state colour over the base light colours, the
// fog switch, blend modes, and the current and previous-frame bone palettes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {
namespace {

using PrimStateSM = CShaderStateManager;
using PrimStateV = std::vector<float>;

// Gives each test its own manager on the test device, with the call log emptied after creation so
// that it shows only what the test causes.
class PrimStateManagerTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        manager = PrimStateSM::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        clearLog();
    }
    void TearDown() override {
        // The manager is null if SetUp failed. A result of 0 proves that the test left no
        // reference behind; the release comes before the base TearDown, while the device still
        // exists.
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        DeviceTest::TearDown();
    }
    CShaderParameterBlock* blk(std::uint32_t b) const { return manager->block(b); }
    // Copies the four floats, so a result stays fixed when the slot changes later. It suits only
    // slots that hold their value inline, not those that refer to a palette.
    PrimStateV value(std::uint32_t b, std::uint32_t slot) const {
        const float* f = blk(b)->slot(slot)->value.f;
        return {f, f + 4};
    }
    // Clean dirty state of a block, and of one slot's element range.
    void cleanSlot(std::uint32_t b, std::uint32_t slot) const {
        // The dirty word is cleared for the whole block, but the element range only for the given
        // slot.
        blk(b)->m_dirty = 0;
        blk(b)->slot(slot)->dirtyStart = 0;
        blk(b)->slot(slot)->dirtyCount = 0;
    }
    // Consecutive values make each element distinct, so a shifted or misplaced copy cannot compare
    // equal.
    static std::vector<float> counting(std::size_t n, float base) {
        std::vector<float> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = base + static_cast<float>(i);
        return v;
    }

    PrimStateSM* manager = nullptr;
};

TEST_F(PrimStateManagerTest, DrawStateColourScalesTheBaseColoursIntoDiffuseAndAmbient) {
    const float white[4] = {1, 1, 1, 1};
    EXPECT_EQ(PrimStateV(manager->drawStateColor(), manager->drawStateColor() + 4),
              PrimStateV(white, white + 4));
    CShaderParameterBlock* m = blk(PrimStateSM::BLOCK_MATERIAL);
    const std::uint64_t both = (1u << PrimStateSM::M_DIFF) | (1u << PrimStateSM::M_AMB);

    // White at creation: the products equal the base colours.
    const float first[4] = {0.5f, 1.0f, 2.0f, 1.0f};
    const float second[4] = {1.0f, 0.25f, 1.0f, 0.5f};
    // Cleared before each step, so the exact comparison afterwards shows that this step marked
    // both slots and no others.
    m->m_dirty = 0;
    manager->setBaseLightColors(first, second);
    EXPECT_EQ(value(PrimStateSM::BLOCK_MATERIAL, PrimStateSM::M_DIFF),
              PrimStateV(first, first + 4));
    EXPECT_EQ(value(PrimStateSM::BLOCK_MATERIAL, PrimStateSM::M_AMB),
              PrimStateV(second, second + 4));
    EXPECT_EQ(m->m_dirty, both);

    const float colour[4] = {0.5f, 2.0f, 0.25f, 4.0f};
    m->m_dirty = 0;
    manager->setDrawStateColor(colour);
    EXPECT_EQ(PrimStateV(manager->drawStateColor(), manager->drawStateColor() + 4),
              PrimStateV(colour, colour + 4));
    // Component by component over the first base colour: 0.5 * 0.5, 1 * 2, 2 * 0.25 and 1 * 4.
    EXPECT_EQ(value(PrimStateSM::BLOCK_MATERIAL, PrimStateSM::M_DIFF),
              (PrimStateV{0.25f, 2.0f, 0.5f, 4.0f}));
    // The second base colour has its own product: 1 * 0.5, 0.25 * 2, 1 * 0.25 and 0.5 * 4.
    EXPECT_EQ(value(PrimStateSM::BLOCK_MATERIAL, PrimStateSM::M_AMB),
              (PrimStateV{0.5f, 0.5f, 0.25f, 2.0f}));
    EXPECT_EQ(m->m_dirty, both);

    // An equal colour changes nothing, even over values written since.
    const float other[4] = {9, 9, 9, 9};
    // The nines go in behind the manager's back; any recomputation for the equal colour would
    // overwrite them.
    m->setValue(PrimStateSM::M_DIFF, SHADER_PARAM_FLOAT4, other);
    m->m_dirty = 0;
    const float same[4] = {0.5f, 2.0f, 0.25f, 4.0f};
    manager->setDrawStateColor(same);
    EXPECT_EQ(m->m_dirty, 0u);
    EXPECT_EQ(value(PrimStateSM::BLOCK_MATERIAL, PrimStateSM::M_DIFF),
              PrimStateV(other, other + 4));

    // New base colours are scaled by the held colour.
    manager->setBaseLightColors(white, white);
    EXPECT_EQ(value(PrimStateSM::BLOCK_MATERIAL, PrimStateSM::M_DIFF),
              PrimStateV(colour, colour + 4));
    EXPECT_EQ(value(PrimStateSM::BLOCK_MATERIAL, PrimStateSM::M_AMB),
              PrimStateV(colour, colour + 4));
    // A change in one component alone is a change.
    m->m_dirty = 0;
    const float alphaOnly[4] = {0.5f, 2.0f, 0.25f, 1.0f};
    manager->setDrawStateColor(alphaOnly);
    EXPECT_EQ(m->m_dirty, both);
    EXPECT_EQ(value(PrimStateSM::BLOCK_MATERIAL, PrimStateSM::M_AMB),
              PrimStateV(alphaOnly, alphaOnly + 4));
}

TEST_F(PrimStateManagerTest, UpdateFogAppliesAChangedSwitchToTheHeldRecord) {
    SFogRecord fog{};
    // A nonzero type and mode are both needed for active fog; without them the state would read 0
    // whatever the switch says.
    fog.type = 1;
    fog.start = 10;
    fog.end = 20;
    // Target 0 selects the fixed-function path, the one that turns on the device's fog state.
    manager->setFogMode(1, 0);
    manager->setFog(fog);
    EXPECT_TRUE(manager->fogEnabled());
    manager->setFogEnable(false);
    EXPECT_FALSE(manager->fogEnabled());
    // Drops the calls made so far, so the single expected entry must come from updateFog.
    clearLog();
    manager->updateFog();
    EXPECT_EQ(calls("SetRenderState(28"), std::vector<std::string>{"SetRenderState(28,0)"});
    manager->setFogEnable(true);
    clearLog();
    manager->updateFog();
    EXPECT_EQ(calls("SetRenderState(28"), std::vector<std::string>{"SetRenderState(28,1)"});
}

TEST_F(PrimStateManagerTest, BlendModesSetTheirWordAndOthersKeepThePassBlend) {
    EXPECT_EQ(manager->blendMode(), 0u);
    const std::uint32_t passWord = 0x114411;
    struct Case {
        std::uint32_t mode, held, word;
    };
    // Only the low four bits of a mode are held: 17 becomes 1, 0x23 becomes 3 and 16 becomes 0.
    // Modes 1 to 3 have their own blend word; the others leave the pass word in place.
    const Case cases[] = {
        {0, 0, passWord},    {1, 1, 0x554400},  {2, 2, 0x114400},   {3, 3, 0x114422},
        {4, 4, passWord},    {9, 9, passWord},  {15, 15, passWord}, {17, 1, 0x554400},
        {0x23, 3, 0x114422}, {16, 0, passWord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Restored for each case, or a word set by the previous one would pass for the pass blend.
        device->setBlendMode(passWord);
        manager->setBlendMode(c.mode);
        EXPECT_EQ(manager->blendMode(), c.held);
        EXPECT_EQ(device->getCachedBlend(), c.word);
    }
}

TEST_F(PrimStateManagerTest, PreviousPaletteIsBoundWrittenAndClamped) {
    CShaderParameterBlock* t = blk(PrimStateSM::BLOCK_TRANSFORM);
    SShaderParamSlot* prev = t->slot(PrimStateSM::T_L2W_PREV);
    EXPECT_EQ(prev->value.ref.data, manager->previousPaletteStorage());
    EXPECT_EQ(prev->elementCount, PrimStateSM::kPaletteRegisters);

    cleanSlot(PrimStateSM::BLOCK_TRANSFORM, PrimStateSM::T_L2W_PREV);
    // Two matrices of three rows: 24 floats, which are the 6 registers expected in the dirty
    // range.
    const std::vector<float> two = counting(24, 1.0f);
    manager->setPreviousPalette(two.data(), 2);
    const float* stored = manager->previousPaletteStorage();
    EXPECT_EQ(std::vector<float>(stored, stored + 24), two);
    // The first float past the two matrices shows that the copy stopped there.
    EXPECT_EQ(stored[24], 0.0f);
    EXPECT_EQ(t->m_dirty, std::uint64_t{1} << PrimStateSM::T_L2W_PREV);
    EXPECT_EQ(prev->dirtyStart, 0);
    EXPECT_EQ(prev->dirtyCount, 6);
    // A shorter write keeps the range wide.
    manager->setPreviousPalette(two.data(), 1);
    EXPECT_EQ(prev->dirtyCount, 6);

    // Past the storage: 128 three-row matrices fill it, nothing more is written.
    cleanSlot(PrimStateSM::BLOCK_TRANSFORM, PrimStateSM::T_L2W_PREV);
    const std::vector<float> many = counting(200 * 12, 100.0f);
    manager->setPreviousPalette(many.data(), 200);
    // 128 matrices of 3 registers are 384 registers, or 1536 floats; the remaining 72 matrices are
    // ignored.
    EXPECT_EQ(std::vector<float>(stored, stored + 384 * 4),
              std::vector<float>(many.begin(), many.begin() + 384 * 4));
    EXPECT_EQ(prev->dirtyCount, PrimStateSM::kPaletteRegisters);

    // Nothing for no matrices.
    cleanSlot(PrimStateSM::BLOCK_TRANSFORM, PrimStateSM::T_L2W_PREV);
    manager->setPreviousPalette(two.data(), 0);
    // Both a zero count and a null pointer must leave the storage and dirty bits alone; the 100
    // below is from the clamped write.
    manager->setPreviousPalette(nullptr, 3);
    EXPECT_EQ(t->m_dirty, 0u);
    EXPECT_EQ(stored[0], 100.0f);
}

TEST_F(PrimStateManagerTest, BonePaletteBlockWritesWholeMatricesAndClamps) {
    CShaderParameterBlock* t = blk(PrimStateSM::BLOCK_TRANSFORM);
    SShaderParamSlot* palette = t->slot(PrimStateSM::T_L2W);
    float* stored = manager->paletteStorage();
    EXPECT_EQ(palette->value.ref.data, stored);

    cleanSlot(PrimStateSM::BLOCK_TRANSFORM, PrimStateSM::T_L2W);
    // 16 bytes per register. The zeros let the check on element 48 detect a write past the third
    // matrix.
    std::memset(stored, 0, PrimStateSM::kPaletteRegisters * 16);
    // Here the matrices have four rows, 16 floats each, so three of them cover 12 registers
    // instead of 9.
    const std::vector<float> three = counting(48, 1.0f);
    manager->setBonePaletteBlock(three.data(), 3);
    EXPECT_EQ(std::vector<float>(stored, stored + 48), three);
    EXPECT_EQ(stored[48], 0.0f);
    EXPECT_EQ(t->m_dirty, std::uint64_t{1} << PrimStateSM::T_L2W);
    EXPECT_EQ(palette->dirtyStart, 0);
    EXPECT_EQ(palette->dirtyCount, 12);

    cleanSlot(PrimStateSM::BLOCK_TRANSFORM, PrimStateSM::T_L2W);
    // 100 matrices would need 400 registers; the 384 available hold 96 of them.
    const std::vector<float> many = counting(100 * 16, 7.0f);
    manager->setBonePaletteBlock(many.data(), 100);
    EXPECT_EQ(std::vector<float>(stored, stored + 384 * 4),
              std::vector<float>(many.begin(), many.begin() + 384 * 4));
    EXPECT_EQ(palette->dirtyCount, PrimStateSM::kPaletteRegisters);
    // The previous-frame palette beside it is untouched.
    EXPECT_EQ(manager->previousPaletteStorage()[0], 0.0f);

    cleanSlot(PrimStateSM::BLOCK_TRANSFORM, PrimStateSM::T_L2W);
    // The pointer is valid here, so the zero count alone must keep the slot from being marked.
    manager->setBonePaletteBlock(three.data(), 0);
    EXPECT_EQ(t->m_dirty, 0u);
}

}  // namespace
}  // namespace mgfx
