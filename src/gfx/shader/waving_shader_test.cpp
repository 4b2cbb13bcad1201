// The wave block, the waving values derived from it, and the colour and depth waving shaders
// made from writer-made files.
#include "gfx/shader/waving_shader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/shader/shader_accessory_test_support.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_slot_store.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_draw_state_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace waving_shader_test {

using Vec4 = std::array<float, 4>;

// An absolute tolerance. Near 1800 neighbouring floats lie about 0.00012 apart, so for kPhase1 and
// kPhase4 it accepts only the exact float; the time terms and periods used here allow that because
// every step of the formula is exact in binary.
constexpr float kNear = 1e-4f;

// Time terms used throughout: T0 0.25, T1 3600, T2 2.5 ("vTimer" x, z, y).
constexpr float kT0 = 0.25f, kT1 = 3600.0f, kT2 = 2.5f;
// frac(T2 / P) x T1 + T0 / P for P = 1, 2 and 4.
constexpr float kPhase1 = 1800.25f;
// 2.5 / 2 = 1.25, whose fraction 0.25 gives 0.25 x 3600 = 900; T0 / 2 adds 0.125.
constexpr float kPhase2 = 900.125f;
// 2.5 / 4 = 0.625 has no whole part to drop: 0.625 x 3600 = 2250, and T0 / 4 adds 0.0625.
constexpr float kPhase4 = 2250.0625f;

// Reads four floats whatever the slot's type, so for a shorter slot only the leading components
// mean anything. The slot must exist and hold its value inline, not a pointer.
Vec4 valueOf(CShaderParameterBlock* block, std::uint32_t n) {
    const float* f = block->slot(n)->value.f;
    return {f[0], f[1], f[2], f[3]};
}

// A failed ASSERT in these helpers records a fatal failure but returns from the helper only; the
// calling test runs on.
void set4(CShaderParameterBlock* block, std::uint32_t n, Vec4 v) {
    ASSERT_TRUE(block->setValue(n, SHADER_PARAM_FLOAT4, v.data()));
}
// Takes a Vec4 so that the tests can share constants between slot types; the fourth component is
// not part of the FLOAT3 value.
void set3(CShaderParameterBlock* block, std::uint32_t n, Vec4 v) {
    ASSERT_TRUE(block->setValue(n, SHADER_PARAM_FLOAT3, v.data()));
}
void set1(CShaderParameterBlock* block, std::uint32_t n, float v) {
    ASSERT_TRUE(block->setValue(n, SHADER_PARAM_FLOAT, &v));
}

// Set by a write that changed the slot's value. The tests clear m_dirty by hand to see what a
// single call marks.
bool dirty(const CShaderParameterBlock* block, std::uint32_t n) {
    return (block->m_dirty >> n) & 1;
}

// Pass 3 as the count for a FLOAT3 slot, whose fourth float is not part of the value.
void expectNear(Vec4 got, Vec4 want, std::size_t count = 4) {
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_NEAR(got[i], want[i], kNear) << "component " << i;
}

// Packs the three keys as consecutive 32-bit words in the host's byte order, 12 bytes in all,
// which is the record size wavingPlan declares as variationBytes.
std::vector<std::uint8_t> keyBytes(std::uint32_t k0, std::uint32_t k1, std::uint32_t k2) {
    std::vector<std::uint8_t> out(12);
    const std::uint32_t keys[3] = {k0, k1, k2};
    std::memcpy(out.data(), keys, sizeof keys);
    return out;
}

// Keys (mode, material, alpha): every mode and material, alpha 0 and 1 for the depth form
// (alpha fastest). Variation n's technique uses pixel code n % 2 in the depth form. The vertex
// code declares "waTatt" (c10) and "waPhs" (c11).
z64test::ShaderFilePlan wavingPlan(bool depth,
                                   std::vector<z64test::ShaderAccessory> accessories = {}) {
    z64test::ShaderFilePlan plan;
    plan.name = depth ? "waving_depth" : "waving";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(
        false, 3, 0, {{"waTatt", 2, 1, 3, 10, 1, 1, 4}, {"waPhs", 2, 0, 3, 11, 1, 1, 1}})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {}), z64test::codeBlob(true, 3, 0, {}, 7)};
    plan.variationBytes = 12;
    // The nesting fixes the variation numbers that the tests expect: mode x 2 + material in the
    // colour form, mode x 4 + material x 2 + alpha in the depth form. Mode 2 with material 1 is
    // variation 5 in colour; mode 2, material 0, alpha 1 is variation 9 in depth.
    for (std::uint32_t mode = 0; mode < 3; ++mode)
        for (std::uint32_t material = 0; material < 2; ++material)
            for (std::uint32_t alpha = 0; alpha < (depth ? 2u : 1u); ++alpha) {
                plan.variations.push_back(keyBytes(mode, material, alpha));
                // One technique is pushed with each variation, so both lists stay in step and
                // share their index. The colour form runs with alpha 0 alone and so uses just the
                // first pixel code.
                z64test::ShaderTechniqueRecord record;
                record.vertex = 0;
                record.pixel = static_cast<std::int16_t>(alpha);
                plan.techniques.push_back(record);
            }
    plan.accessories = std::move(accessories);
    return plan;
}

// The collection's slots: one reference per slot.
class WavingSlotStore : public IShaderSlotStore {
public:
    // Gives back the reference held by each filled slot. A test's local store does this when the
    // test body ends.
    ~WavingSlotStore() override {
        for (auto& [n, shader] : shaders)
            if (shader) shader->release();
    }
    void setShaderSlot(std::uint32_t n, CShader* shader) override {
        // The new shader gains its reference before the old one loses its own, so storing the same
        // shader again cannot drop its count to zero in between.
        if (shader) shader->addRef();
        if (shaders[n]) shaders[n]->release();
        shaders[n] = shader;
    }
    void setShaderSlotName(std::uint32_t, const char*) override {}
    std::map<std::uint32_t, CShader*> shaders;
};

// Adds to the shared shader fixture a fixed frame time, wave blocks it owns, and helpers that run
// one draw and count parameter uploads in the device log. Since the time never moves, each draw
// sees the same terms and expected phases are constants.
class WavingShaderTest : public testing::ShaderFixture {
protected:
    void SetUp() override {
        ShaderFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only, so the manager
        // may not be usable yet.
        if (HasFatalFailure()) return;
        // T2 goes into y and T1 into z, so the array is not in the order of the term numbers.
        const float timer[4] = {kT0, kT2, kT1, 0.0f};
        setCachedShaderVector(manager->block(CShaderStateManager::BLOCK_GLOBAL),
                              CShaderStateManager::G_TIMER, timer);
    }
    void releaseExtras() override {
        // Expecting 0 makes this a leak check as well: a reference that a shader failed to return
        // would keep the count above zero. The shaders must therefore be gone before this runs.
        for (CShaderParameterBlock* b : blocks) EXPECT_EQ(b->release(), 0);
        if (textures) textures->release();
        // The stage is emptied before the test drops its own texture reference, so the device is
        // not left pointing at it.
        device->setTextureStage(0, nullptr);
        if (texture) texture->Release();
    }

    template <class T>
    T* make(const z64test::ShaderFilePlan& plan, std::vector<CShaderParameterBlock*> given = {}) {
        return makeShader<T>(plan, static_cast<std::uint32_t>(given.size()), given.data());
    }
    CShaderParameterBlock* waveBlock() {
        // The list owns the creation reference, so tests must not release the returned block
        // themselves. Its order is that of creation, which lets a test fetch the first one again
        // by front().
        blocks.push_back(createWaveBlock(&allocator));
        return blocks.back();
    }
    // Constant-table uploads of a parameter logged since the last clear.
    std::size_t uploadsOf(const std::string& name) const {
        std::size_t n = 0;
        // The opening bracket and the comma around the name make it match whole, so a name that is
        // part of a longer one is not counted. Call clearLog() first to count one commit only.
        for (const std::string& line : log())
            if (line.find("(" + name + ",") != std::string::npos) ++n;
        return n;
    }
    // One draw: activate, the technique count, technique 0 and commit.
    bool drawRun(CShader* s) {
        // Each step runs only when the one before it succeeded, and technique 0 is asked for only
        // once the count shows there is one.
        if (!s->activate()) return false;
        if (s->getTechniqueCount() == 0) return false;
        if (!s->setTechnique(0)) return false;
        return s->commit();
    }

    std::vector<CShaderParameterBlock*> blocks;
    CDX9TexContext* textures = nullptr;
    S_DX9_GD_TEXTURE records[1]{};
    d3d9::IDirect3DTexture9* texture = nullptr;
};

// ---- The wave block ------------------------------------------------------------------------

TEST_F(WavingShaderTest, WaveBlockStartsWithItsDefaultsAndOwnStorage) {
    CShaderParameterBlock* b = waveBlock();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_table, &kWavingWindTable);
    EXPECT_EQ(valueOf(b, WAVE_WIND), (Vec4{0, 0, 0, 0}));
    EXPECT_EQ(b->slot(WAVE_PHASE)->value.f[0], 0.0f);
    EXPECT_EQ(b->slot(WAVE_CYCLE)->value.f[0], 1.0f);
    SWaveBlockStorage* storage = waveBlockStorage(b);
    ASSERT_NE(storage, nullptr);
    // The tables and the mask point into the block's own storage, whole.
    struct Row {
        std::uint32_t slot;
        const void* data;
        std::uint16_t elements;
    };
    // Besides the address, the element count matters: it shows that the slot covers all rows of
    // its array and not just the first.
    for (const Row& r :
         {Row{WAVE_ANIMATION, storage->animation, 16},
          Row{WAVE_OSCILLATION, storage->oscillation, 16}, Row{WAVE_MASK, storage->mask, 4}}) {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(b->slot(r.slot)->value.ref.data, r.data);
        EXPECT_EQ(b->slot(r.slot)->elementCount, r.elements);
    }
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(storage->animation[i][c], 0.0f);
            EXPECT_EQ(storage->oscillation[i][c], 0.0f);
        }
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(storage->mask[i][c], i == c ? 1.0f : 0.0f);
    // The scene writes the tables through the block.
    const float row[4] = {1, 2, 3, 4};
    // Row 15 is the last one, so this write touches the end of the table. The spare row directly
    // behind it in the storage must still read zero, which shows that the write did not run over.
    ASSERT_TRUE(b->setValues(WAVE_OSCILLATION, SHADER_PARAM_FLOAT4, 15, 1, row));
    EXPECT_EQ(storage->oscillation[15][3], 4.0f);
    EXPECT_EQ(storage->spare[0], 0.0f);

    // A block of the table made without storage is not taken for one.
    CShaderParameterBlock* bare = createParameterBlock(&allocator, &kWavingWindTable, 0);
    ASSERT_NE(bare, nullptr);
    blocks.push_back(bare);
    // The table matches here; what gives the block away is its animation slot, which does not
    // point at the bytes behind the block.
    EXPECT_EQ(waveBlockStorage(bare), nullptr);
    // Memory that fails leaves nothing.
    const long live = allocator.live();
    // Arms the allocator so that the very next request fails, then compares the live count to show
    // that the failed creation kept nothing.
    allocator.failAt(allocator.requests());
    EXPECT_EQ(createWaveBlock(&allocator), nullptr);
    EXPECT_EQ(allocator.live(), live);
}

TEST_F(WavingShaderTest, PhaseFromTheTimeTermsAndTheCycle) {
    struct Case {
        const char* what;
        float cycle;
        float phase;  // "waPhs" after the update, from 0
    };
    const Case cases[] = {
        {"cycle 1", 1.0f, kPhase1},
        {"cycle 2", 2.0f, kPhase2},
        {"cycle 4", 4.0f, kPhase4},
        {"cycle 0 leaves the phase", 0.0f, 0.0f},
        {"a cycle near zero leaves it too", 1e-5f, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CShaderParameterBlock* b = waveBlock();
        ASSERT_NE(b, nullptr);
        set1(b, WAVE_CYCLE, k.cycle);
        // Clears the marks left by creation and by setting the cycle, so that a mark found below
        // can only come from the update.
        b->m_dirty = 0;
        updateWavePhase(b, kT0, kT1, kT2);
        EXPECT_NEAR(b->slot(WAVE_PHASE)->value.f[0], k.phase, kNear);
        // A phase that stays at its starting 0 must not be marked, as an unchanged value needs no
        // upload.
        EXPECT_EQ(dirty(b, WAVE_PHASE), k.phase != 0.0f);
        // The terms are kept either way.
        const SWaveBlockStorage* storage = waveBlockStorage(b);
        // Exact comparison is right here, since the terms are copied without arithmetic. For the
        // zero cycles this shows that they are stored before the early return.
        EXPECT_EQ(storage->timeTerms[0], kT0);
        EXPECT_EQ(storage->timeTerms[1], kT1);
        EXPECT_EQ(storage->timeTerms[2], kT2);
        // The same terms again mark nothing.
        b->m_dirty = 0;
        updateWavePhase(b, kT0, kT1, kT2);
        // The whole mask is tested, so no other slot of the block may be marked either.
        EXPECT_EQ(b->m_dirty, 0u);
    }
    // The phase of any period comes from the kept terms; a period near zero is its own phase.
    CShaderParameterBlock* b = blocks.front();
    EXPECT_NEAR(wavePhase(b, 1.0f), kPhase1, kNear);
    EXPECT_NEAR(wavePhase(b, 2.0f), kPhase2, kNear);
    // Compared exactly because the period itself comes back, with no division. 1e-5 lies just
    // below kWaveEpsilon, about 1.19e-5.
    EXPECT_EQ(wavePhase(b, 1e-5f), 1e-5f);
    EXPECT_EQ(wavePhase(b, 0.0f), 0.0f);
    // A block without storage keeps no terms but still gets its phase.
    CShaderParameterBlock* bare = createParameterBlock(&allocator, &kWavingWindTable, 0);
    ASSERT_NE(bare, nullptr);
    blocks.push_back(bare);
    set1(bare, WAVE_CYCLE, 2.0f);
    // The phase is computed from the arguments, so it is right even here. The later wavePhase call
    // has no kept terms to read and gets frac(0) x 0 + 0 / 2 = 0.
    updateWavePhase(bare, kT0, kT1, kT2);
    EXPECT_NEAR(bare->slot(WAVE_PHASE)->value.f[0], kPhase2, kNear);
    EXPECT_EQ(wavePhase(bare, 2.0f), 0.0f);
}

// ---- Derived values --------------------------------------------------------------------------

class WaveParametersTest : public WavingShaderTest {
protected:
    // Sets up an own block and a wave block with no shader around them, so that
    // computeWaveParameters can be called directly with chosen marks. The own block gets no
    // defaults: each test writes the inputs it needs.
    void SetUp() override {
        WavingShaderTest::SetUp();
        if (HasFatalFailure()) return;
        own = createParameterBlock(&allocator, &kWavingAnimationShaderTable, 0);
        ASSERT_NE(own, nullptr);
        blocks.push_back(own);
        wave = waveBlock();
        ASSERT_NE(wave, nullptr);
        // Stores the terms that the leaf and trunk phases are computed from; without this call
        // each phase would be 0.
        updateWavePhase(wave, kT0, kT1, kT2);
        // With no marks left on the wave block, the wind terms are not recomputed until a test
        // changes the wind or cycle.
        wave->m_dirty = 0;
    }
    CShaderParameterBlock* own = nullptr;
    CShaderParameterBlock* wave = nullptr;
};

TEST_F(WaveParametersTest, WindTermsFromTheWindAndTheCycle) {
    struct Case {
        const char* what;
        Vec4 wind;
        float cycle;
        Vec4 terms;
    };
    const Case cases[] = {
        {"wind over |xyz|^2 x cycle", {1, 2, 2, 5}, 2.0f, {1 / 18.f, 2 / 18.f, 2 / 18.f, 5 / 18.f}},
        {"cycle 1", {0, 0, 2, 1}, 1.0f, {0, 0, 0.5f, 0.25f}},
        {"cycle 0", {1, 2, 2, 5}, 0.0f, {0, 0, 0, 0}},
        {"no horizontal wind", {0, 0, 0, 7}, 1.0f, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The 9s are a sentinel: where the expected terms are zero, reading zero proves that the
        // function wrote them instead of skipping the slot.
        set4(own, WAVING_WIND_TERMS, {9, 9, 9, 9});
        // For (1, 2, 2, 5) and cycle 2 the divisor is (1 + 4 + 4) x 2 = 18. In the last case x, y
        // and z are zero, so the 7 in w does not count and the terms become zero.
        set4(wave, WAVE_WIND, k.wind);
        set1(wave, WAVE_CYCLE, k.cycle);
        computeWaveParameters(own, wave, WAVING_BOTH);
        expectNear(valueOf(own, WAVING_WIND_TERMS), k.terms);
    }
    // Nothing changed in the wave block since the last upload: the terms are left alone.
    set4(wave, WAVE_WIND, {0, 0, 2, 1});
    // Clearing the marks stands in for an upload, so the wind just set no longer counts as
    // changed.
    wave->m_dirty = 0;
    set4(own, WAVING_WIND_TERMS, {9, 9, 9, 9});
    computeWaveParameters(own, wave, WAVING_BOTH);
    EXPECT_EQ(valueOf(own, WAVING_WIND_TERMS), (Vec4{9, 9, 9, 9}));
    // A cycle change alone recomputes them.
    set1(wave, WAVE_CYCLE, 2.0f);
    computeWaveParameters(own, wave, WAVING_BOTH);
    expectNear(valueOf(own, WAVING_WIND_TERMS), {0, 0, 0.25f, 0.125f});
}

TEST_F(WaveParametersTest, EachModeDerivesOnlyItsOwnTerms) {
    struct Case {
        std::uint32_t mode;
        bool leaves, trunk;
    };
    const Case cases[] = {{WAVING_TRUNK_ONLY, false, true},
                          {WAVING_LEAVES_ONLY, true, false},
                          {WAVING_BOTH, true, true}};
    const Vec4 sentinel{7, 7, 7, 7};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        // The outputs get a value that no derivation here produces, so a term that a mode must not
        // touch can be told from one that was written.
        for (std::uint32_t n : {WAVING_TRUNK_TERMS, WAVING_UV}) set4(own, n, sentinel);
        set3(own, WAVING_LEAF_TERMS, sentinel);
        set4(own, WAVING_TEXTURE, {0, 0, 1, 1});
        // The leaf period is 2 and the trunk period 1, so their phases differ and a mix-up of the
        // two would show.
        set3(own, WAVING_LEAF, {2, 0.3f, 0.01f, 0});
        set4(own, WAVING_TRUNK, {1, 0.3f, 0.01f, 1});
        // The marks are set by hand for two reasons: from the second round on the inputs equal the
        // ones already there and would not be marked, and the marks left by the sentinel writes
        // must go so that the checks on the outputs see this call alone.
        own->m_dirty = (std::uint64_t{1} << WAVING_TEXTURE) | (std::uint64_t{1} << WAVING_LEAF) |
                       (std::uint64_t{1} << WAVING_TRUNK);
        computeWaveParameters(own, wave, k.mode);
        if (k.leaves) {
            expectNear(valueOf(own, WAVING_UV), {0, 0, 0.70710678f, 0.70710678f});
            expectNear(valueOf(own, WAVING_LEAF_TERMS), {kPhase2, 0.3f, 0.0025f, 0}, 3);
        } else {
            EXPECT_EQ(valueOf(own, WAVING_UV), sentinel);
            // Looks at the first component only, because a FLOAT3 write does not vouch for the
            // fourth.
            EXPECT_EQ(valueOf(own, WAVING_LEAF_TERMS)[0], 7.0f);
            EXPECT_FALSE(dirty(own, WAVING_UV));
            EXPECT_FALSE(dirty(own, WAVING_LEAF_TERMS));
        }
        if (k.trunk) {
            expectNear(valueOf(own, WAVING_TRUNK_TERMS), {kPhase1, 0.3f, 0.005f, 0.00166667f});
        } else {
            EXPECT_EQ(valueOf(own, WAVING_TRUNK_TERMS), sentinel);
            EXPECT_FALSE(dirty(own, WAVING_TRUNK_TERMS));
        }
    }
}

TEST_F(WaveParametersTest, DegenerateTextureRectAndTrunkLength) {
    // Both corners coincide, so there is no direction to normalise and it becomes (0, 0), while
    // the corner itself still passes through.
    set4(own, WAVING_TEXTURE, {0.5f, 0.25f, 0.5f, 0.25f});
    // A zero last component skips both divisions: the third term stays 0 and the fourth keeps that
    // zero.
    set4(own, WAVING_TRUNK, {4, 0.5f, 0.02f, 0});
    computeWaveParameters(own, wave, WAVING_BOTH);
    EXPECT_EQ(valueOf(own, WAVING_UV), (Vec4{0.5f, 0.25f, 0, 0}));
    expectNear(valueOf(own, WAVING_TRUNK_TERMS), {kPhase4, 0.5f, 0, 0});
    // A rectangle along one axis only, and a negative period.
    set4(own, WAVING_TEXTURE, {1, 1, 1, -2});
    // The period gives 0.75 x 3600 - 0.125 = 2699.875. The other terms are 0.06 / 2 = 0.03 and
    // 0.06 / (6 x -1) = -0.01.
    set4(own, WAVING_TRUNK, {-2, 0, 0.06f, -1});
    computeWaveParameters(own, wave, WAVING_BOTH);
    EXPECT_EQ(valueOf(own, WAVING_UV), (Vec4{1, 1, 0, -1}));
    // frac(2.5 / -2) = 0.75.
    expectNear(valueOf(own, WAVING_TRUNK_TERMS), {0.75f * kT1 - kT0 / 2, 0, 0.03f, -0.01f});
}

// ---- The colour form -------------------------------------------------------------------------

TEST_F(WavingShaderTest, CommitDerivesTheWavingFromTheFrameTime) {
    CWavingAnimationShader* s = make<CWavingAnimationShader>(wavingPlan(false));
    ASSERT_NE(s, nullptr);
    CShaderParameterBlock* own = s->ownBlock();
    CShaderParameterBlock* wave = s->waveBlock();
    ASSERT_TRUE(own && wave);
    EXPECT_EQ(own->m_table, &kWavingAnimationShaderTable);
    EXPECT_EQ(valueOf(own, WAVING_MARGIN)[0], 1.0f);
    EXPECT_EQ(valueOf(own, WAVING_MARGIN)[1], 1.0f);
    // Leaves only: the trunk keeps its zero terms although its defaults are pending.
    s->setPendingKey(0, WAVING_LEAVES_ONLY);
    clearLog();
    ASSERT_TRUE(drawRun(s));
    // The phase moved from 0 to kPhase1, so it goes up once.
    EXPECT_EQ(uploadsOf("waPhs"), 1u);
    EXPECT_EQ(s->currentKey(0), WAVING_LEAVES_ONLY);
    EXPECT_NEAR(wave->slot(WAVE_PHASE)->value.f[0], kPhase1, kNear);
    expectNear(valueOf(own, WAVING_UV), {0, 0, 0.70710678f, 0.70710678f});
    expectNear(valueOf(own, WAVING_LEAF_TERMS), {kPhase1, 0.3f, 0.0025f, 0}, 3);
    EXPECT_EQ(valueOf(own, WAVING_TRUNK_TERMS), (Vec4{0, 0, 0, 0}));
    // The commit uploaded what changed: the next one, with nothing new, uploads no waving value.
    clearLog();
    // The frame time is the same, so the phase comes out equal and the compare-and-set leaves it
    // unmarked.
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(uploadsOf("waTatt"), 0u);
    EXPECT_EQ(uploadsOf("waPhs"), 0u);
    // Both modes, with a new trunk: its terms follow at the next commit and are uploaded.
    s->setPendingKey(0, WAVING_BOTH);
    const float trunk[4] = {1, 0.3f, 0.01f, 1};
    const float other[4] = {2, 0.3f, 0.01f, 1};
    // Writing the default trunk over itself would mark nothing. Going through another value first
    // marks the slot, although it ends up with the value it began with.
    own->setValue(WAVING_TRUNK, SHADER_PARAM_FLOAT4, other);
    own->setValue(WAVING_TRUNK, SHADER_PARAM_FLOAT4, trunk);
    clearLog();
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(s->currentKey(0), WAVING_BOTH);
    expectNear(valueOf(own, WAVING_TRUNK_TERMS), {kPhase1, 0.3f, 0.005f, 0.00166667f});
    EXPECT_EQ(uploadsOf("waTatt"), 1u);
    // The time has not moved, so a new trunk must not cause the phase to be uploaded again.
    EXPECT_EQ(uploadsOf("waPhs"), 0u);
}

TEST_F(WavingShaderTest, ZeroCycleLeavesPhaseAndWindTermsZero) {
    CWavingAnimationShader* s = make<CWavingAnimationShader>(wavingPlan(false));
    ASSERT_NE(s, nullptr);
    CShaderParameterBlock* wave = s->waveBlock();
    // Set before the first draw, so the phase has never been anything but zero and must stay that
    // way.
    set1(wave, WAVE_CYCLE, 0.0f);
    set4(wave, WAVE_WIND, {1, 2, 2, 0});
    ASSERT_TRUE(drawRun(s));
    EXPECT_EQ(wave->slot(WAVE_PHASE)->value.f[0], 0.0f);
    EXPECT_EQ(valueOf(s->ownBlock(), WAVING_WIND_TERMS), (Vec4{0, 0, 0, 0}));
    // The wind is left as it was: changing the cycle alone must bring both the phase and the wind
    // terms to life in the next draw.
    set1(wave, WAVE_CYCLE, 2.0f);
    ASSERT_TRUE(drawRun(s));
    EXPECT_NEAR(wave->slot(WAVE_PHASE)->value.f[0], kPhase2, kNear);
    expectNear(valueOf(s->ownBlock(), WAVING_WIND_TERMS), {1 / 18.f, 2 / 18.f, 2 / 18.f, 0});
}

TEST_F(WavingShaderTest, VariationsMatchOnModeMaterialAndAlpha) {
    CWavingAnimationShader* colour = make<CWavingAnimationShader>(wavingPlan(false));
    CWavingAnimationDepthShader* depth = make<CWavingAnimationDepthShader>(wavingPlan(true));
    ASSERT_TRUE(colour && depth);
    struct Case {
        std::array<std::uint32_t, 3> record, pending;
        bool colour, depth;
    };
    const Case cases[] = {
        {{1, 1, 0}, {1, 5, 0}, true, true},    // material keys by truth
        {{1, 0, 0}, {1, 1, 0}, false, false},  // material off against on
        {{0, 0, 0}, {2, 0, 0}, false, false},  // another mode
        {{2, 1, 1}, {2, 3, 9}, true, true},    // alpha keys by truth
        {{2, 1, 0}, {2, 1, 1}, true, false},   // the colour form ignores key 2
    };
    for (const Case& k : cases) {
        const auto r = keyBytes(k.record[0], k.record[1], k.record[2]);
        const auto p = keyBytes(k.pending[0], k.pending[1], k.pending[2]);
        SCOPED_TRACE(std::to_string(k.record[0]) + std::to_string(k.record[1]) +
                     std::to_string(k.record[2]));
        // The same pair goes through both forms, which differ only in the case where the alpha
        // keys disagree.
        EXPECT_EQ(colour->acceptVariation(r.data(), p.data()), k.colour);
        EXPECT_EQ(depth->acceptVariation(r.data(), p.data()), k.depth);
    }
    // A pending mode picks its variation at the next commit.
    colour->setPendingKey(0, WAVING_BOTH);
    colour->setPendingKey(1, 3);
    ASSERT_TRUE(drawRun(colour));
    // The pending material 3 counts as on and matches the record with 1, so the choice is 2 x 2 +
    // 1 = 5.
    EXPECT_EQ(colour->selectedIndex(6), 5u);
}

// ---- Sharing the wave block ------------------------------------------------------------------

TEST_F(WavingShaderTest, AGivenWaveBlockIsSharedOtherwiseEachMakesItsOwn) {
    CShaderParameterBlock* given = waveBlock();
    ASSERT_NE(given, nullptr);
    auto* a = make<CWavingAnimationShader>(wavingPlan(false), {given});
    auto* b = make<CWavingAnimationDepthShader>(wavingPlan(true), {given});
    ASSERT_TRUE(a && b);
    // The depth form derives from the colour form, so one loop can check both through the base
    // pointer.
    for (CWavingAnimationShader* s : {a, static_cast<CWavingAnimationShader*>(b)}) {
        EXPECT_EQ(s->waveBlock(), given);
        EXPECT_EQ(s->externalBlock(0), given);
        // An empty second place shows that the shader attached no wave block of its own beside the
        // given one.
        EXPECT_EQ(s->externalBlock(1), nullptr);
    }
    EXPECT_EQ(given->m_refCount, 5);  // the test's, and two per shader
    // The wind reaches the shader's terms.
    set4(given, WAVE_WIND, {0, 0, 2, 1});
    // The default cycle 1 makes the divisor 2 x 2 x 1 = 4, hence 2 / 4 and 1 / 4.
    ASSERT_TRUE(a->commit());
    expectNear(valueOf(a->ownBlock(), WAVING_WIND_TERMS), {0, 0, 0.5f, 0.25f});

    // Without one each shader makes its own and attaches it.
    auto* c = make<CWavingAnimationShader>(wavingPlan(false));
    auto* d = make<CWavingAnimationShader>(wavingPlan(false));
    ASSERT_TRUE(c && d);
    EXPECT_NE(c->waveBlock(), d->waveBlock());
    for (CWavingAnimationShader* s : {c, d}) {
        ASSERT_NE(s->waveBlock(), nullptr);
        EXPECT_NE(s->waveBlock(), given);
        EXPECT_EQ(s->externalBlock(0), s->waveBlock());
        // One reference belongs to the shader's wave block member, passed on from creation, and
        // one to its accessory list.
        EXPECT_EQ(s->waveBlock()->m_refCount, 2);
        EXPECT_NE(waveBlockStorage(s->waveBlock()), nullptr);
    }
    // Letting the shaders go returns every reference (the fixture checks the memory).
    for (CShader* s : shaders) EXPECT_EQ(s->release(), 0);
    shaders.clear();
    // Only the test's own reference is left, so both sharing shaders returned the two they held.
    EXPECT_EQ(given->m_refCount, 1);
}

TEST_F(WavingShaderTest, TheKindFactoryHandsTheWindBlockOn) {
    // Being local, the store lets go of its shaders at the end of the test body, before the wave
    // blocks' counts are checked.
    WavingSlotStore store;
    CShaderParameterBlock* wind = waveBlock();
    // A block of the wind table made elsewhere, without storage, serves as well.
    CShaderParameterBlock* bare = createParameterBlock(&allocator, &kWavingWindTable, 0);
    ASSERT_TRUE(wind && bare);
    blocks.push_back(bare);
    // A block made without createWaveBlock has none of its defaults, so the cycle is set here; a
    // zero cycle would leave the phase alone.
    set1(bare, WAVE_CYCLE, 1.0f);
    testing::RecordingAccessoryCreator creator("WavingAcc", nullptr);
    const std::vector<std::uint8_t> plain = z64test::shaderFile(wavingPlan(false));
    const std::vector<std::uint8_t> decorated =
        z64test::shaderFile(wavingPlan(false, {{"WavingAcc", 0, {}}}));
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* bytes;
        CShaderParameterBlock* block;
        bool decorated;
    };
    const Case cases[] = {{"yzqwqQ", &plain, wind, false},
                          {"yzqwqQ-2", &decorated, wind, true},
                          {"yzqwqQ", &plain, bare, false}};
    std::uint32_t slot = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(slot);
        CByteArrayInputStream stream;
        stream.setBuffer(k.bytes->data(), 0, static_cast<std::uint32_t>(k.bytes->size()));
        CShaderParameterBlock* given[] = {k.block};
        ASSERT_TRUE(createShaderOfKind(&store, &stream, device, &allocator, k.name, slot, nullptr,
                                       1, nullptr, given, 0));
        // The cast must succeed for the decorated shader too, as the decorator still is a
        // CWavingAnimationShader.
        auto* s = dynamic_cast<CWavingAnimationShader*>(store.shaders[slot]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(k.decorated,
                  dynamic_cast<CShaderDecorator<CWavingAnimationShader>*>(s) != nullptr);
        EXPECT_EQ(s->waveBlock(), k.block);
        ASSERT_TRUE(drawRun(s));
        // Holds for the block without storage as well, because its phase is computed straight from
        // the frame's terms.
        EXPECT_NEAR(k.block->slot(WAVE_PHASE)->value.f[0], kPhase1, kNear);
        ++slot;
    }
}

TEST_F(WavingShaderTest, NotReadyWithoutRoomOrMemoryForTheWaveBlock) {
    // Four other blocks leave no place for a wave block of its own.
    CShaderParameterBlock* four[4];
    // These blocks use the shader's own table, not the wind table, so the search for a wave block
    // finds none and the shader has to make one. The reference in the loop stores each new block
    // into the array.
    for (auto*& b : four) {
        b = createParameterBlock(&allocator, &kWavingAnimationShaderTable, 0);
        ASSERT_NE(b, nullptr);
        blocks.push_back(b);
    }
    const long live = allocator.live();
    EXPECT_EQ(make<CWavingAnimationShader>(wavingPlan(false), {four[0], four[1], four[2], four[3]}),
              nullptr);
    // The failed creation must hand back whatever references it took on the given blocks.
    for (CShaderParameterBlock* b : four) EXPECT_EQ(b->m_refCount, 1);
    EXPECT_EQ(allocator.live(), live);
    // Every request of a creation failing in turn leaves nothing behind, the wave block's too.
    bool made = false;
    // Round n lets n requests pass and fails the next one. The loop ends at the first round in
    // which creation succeeds, that is, once n has gone past the last request; 64 merely bounds
    // it.
    for (long n = 0; n < 64 && !made; ++n) {
        SCOPED_TRACE(n);
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(wavingPlan(false));
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        // The file is loaded afresh in each round, before the failure is armed, so that only
        // requests made by the creation itself can fail.
        CShaderFile* file = loadShaderFile(&stream, &allocator, &allocator);
        ASSERT_NE(file, nullptr);
        allocator.failAt(allocator.requests() + n);
        CWavingAnimationShader* s = createFromData<CWavingAnimationShader>(
            device, file, 0, nullptr, &allocator, true, manager);
        // Disarmed at once, so that neither the checks nor the next round's loading can hit the
        // failure.
        allocator.failAt(-1);
        made = s != nullptr;
        if (s) {
            EXPECT_NE(s->waveBlock(), nullptr);
            EXPECT_EQ(s->release(), 0);
        }
        // The baseline was taken before the file was loaded, so the file too must be gone, whether
        // or not a shader came out.
        EXPECT_EQ(allocator.live(), live);
    }
    EXPECT_TRUE(made);
}

// ---- The depth form --------------------------------------------------------------------------

TEST_F(WavingShaderTest, DepthFormKeyTwoFollowsTheDeviceAndGatesTheMaterialTexture) {
    CWavingAnimationDepthShader* s = make<CWavingAnimationDepthShader>(wavingPlan(true));
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->status() & CShader::DEPTH_STAGES, 0u);
    EXPECT_TRUE(s->alphaAware);
    // The own table has 8 entries, numbered 0 to 7, so the added parameter comes right after them
    // and the waving indexes keep their values.
    ASSERT_EQ(s->ownParameterIndex("atest"), 8);
    EXPECT_EQ(s->ownBlock()->slot(8)->value.f[0], 0.9f);
    EXPECT_EQ(s->ownParameterIndex("waTex"), static_cast<std::int32_t>(WAVING_TEXTURE));
    // A material with one texture stage.
    ASSERT_EQ(d3d()->CreateTexture(4, 4, 1, 0, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_MANAGED,
                                   &texture, nullptr),
              d3d9::D3D_OK);
    records[0].texture = texture;
    textures = device->createTexContext(1, nullptr);
    ASSERT_NE(textures, nullptr);
    textures->m_textures[0] = &records[0];
    z64test::ShaderStageLayout layout;
    layout.stageCount = 1;
    layout.records = {z64test::ShaderStageRecord{0, 0, 0, 1}};
    const auto bytes = z64test::shaderStageLayout(layout);
    s->setPendingKey(0, WAVING_BOTH);
    struct Case {
        const char* what;
        bool blend, test;
        std::uint32_t key2;
    };
    const Case cases[] = {
        {"nothing on", false, false, 0},   {"blending on", true, false, 1},
        {"blending off", false, false, 0}, {"alpha test on", false, true, 1},
        {"both on", true, true, 1},        {"both off", false, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        setAlphaBlendEnableCached(device, 0, k.blend);
        device->setAlphaTestEnable(k.test);
        s->applySceneState(bytes.data(), textures, 0);
        // Stage and slot are reset after the scene state is applied, so a binding seen after the
        // draw was made by that draw and not left over from an earlier case.
        device->setTextureStage(0, nullptr);
        s->setTextureSlot(0, CShader::unmanaged());
        clearLog();
        ASSERT_TRUE(drawRun(s));
        EXPECT_EQ(s->currentKey(2), k.key2);
        EXPECT_EQ(s->currentKey(0), WAVING_BOTH);
        // Variation (mode 2, material 0, alpha): 8 plain, 9 alpha-tested.
        EXPECT_EQ(s->selectedIndex(6), 8u + k.key2);
        // One material stage gives exactly one SetTexture call for an alpha-tested draw and none
        // otherwise; clearing the log just before the draw keeps earlier calls out.
        EXPECT_EQ(calls("SetTexture(").size(), k.key2 ? 1u : 0u);
        EXPECT_EQ(s->textureSlot(0), k.key2 ? &records[0] : CShader::unmanaged());
        EXPECT_EQ(s->status() & 0x3c0u, 0u);
        // The waving runs in the depth pass too.
        EXPECT_NEAR(s->waveBlock()->slot(WAVE_PHASE)->value.f[0], kPhase1, kNear);
        expectNear(valueOf(s->ownBlock(), WAVING_TRUNK_TERMS),
                   {kPhase1, 0.3f, 0.005f, 0.00166667f});
    }
    // Without alphaAware the key stays where it was set.
    s->alphaAware = false;
    // The last case left blending and alpha test off, and blending is switched off again below, so
    // a shader that still followed the device would put key 2 back to 0 in this draw.
    s->setAlphaKey(true);
    setAlphaBlendEnableCached(device, 0, false);
    ASSERT_TRUE(drawRun(s));
    EXPECT_EQ(s->currentKey(2), 1u);
}

}  // namespace waving_shader_test
}  // namespace mgfx
