// The water shaders: ready defaults and the range block, reflectance and lighting terms against
// hand-worked cases, the normal texture and its key, calm-water frames and the mirror and
// refraction cameras.
#include "gfx/shader/water_shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace water_shader_test {

// Variation keys (key 0, key 1 = lighting mode, key 2, key 3 = scaled normal texture).
std::vector<std::uint8_t> waterKeys(std::uint32_t k0, std::uint32_t k1, std::uint32_t k3) {
    // Sixteen zeroed bytes hold four 32-bit keys. The size has to agree with variationBytes in
    // waterPlan, because that is how the file's variation records are divided.
    std::vector<std::uint8_t> bytes(16, 0);
    const std::uint32_t keys[4] = {k0, k1, 0, k3};
    std::memcpy(bytes.data(), keys, sizeof keys);
    return bytes;
}

// Two material stages, so that the extra stages start at 2.
z64test::ShaderFilePlan waterPlan() {
    z64test::ShaderFilePlan plan;
    plan.name = "WATER";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    z64test::ShaderStageConfig stages;
    stages.stageCount = 2;
    plan.table4 = {z64test::shaderStageEntry(stages)};
    plan.variationBytes = 16;
    // The combination of key 0 = 1 with lighting mode 1 is not in this list, so a test that asks
    // for both would have no matching record. Extend the list before adding such a case.
    plan.variations = {waterKeys(0, 0, 0), waterKeys(0, 1, 0), waterKeys(0, 0, 1),
                       waterKeys(0, 1, 1), waterKeys(1, 0, 0), waterKeys(1, 0, 1)};
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return plan;
}

// A texture frame with an optional user record of kind 0 (a float), as texture files tag them.
struct WaterFrame {
    // The record points into this object's own tagged array, so a copy of a frame with a user
    // value would still point at the original. Keep the frame in place for as long as a shader may
    // read it. Without a user value taggedRecords stays null.
    explicit WaterFrame(const float* userValue = nullptr) {
        if (userValue) {
            // The eight bytes are a two-byte key, a word count, a last-record flag and then the
            // four bytes of the float. memcpy writes them without relying on the alignment of the
            // byte array.
            const std::uint16_t key = 0;
            std::memcpy(tagged, &key, 2);
            tagged[2] = 1;  // one word
            tagged[3] = 1;  // the last record
            std::memcpy(tagged + 4, userValue, 4);
            record.taggedRecords = tagged;
        }
    }
    S_DX9_GD_TEXTURE record{};
    std::uint8_t tagged[8] = {};
};

// A texture set over caller frames that counts its final releases.
class WaterTextureSet : public CDX9TexContext {
public:
    // m_textures borrows the storage of the pointers member, so that vector must not grow or
    // shrink after construction. The frames belong to the caller and have to outlive the set.
    explicit WaterTextureSet(std::vector<S_DX9_GD_TEXTURE*> frames) : pointers(std::move(frames)) {
        m_count = static_cast<std::uint32_t>(pointers.size());
        m_textures = pointers.data();
    }
    // The override only counts, which lets a test keep the set on its stack. The reference count
    // starts at zero, so the first shader that takes the set brings it to 1 and its release
    // triggers this call.
    void onFinalRelease() override { ++finalReleases; }
    std::vector<S_DX9_GD_TEXTURE*> pointers;
    int finalReleases = 0;
};

// A single texture with the same counting release, for the setters that take a texture object
// instead of a set.
class WaterTexture : public CDX9Texture {
public:
    void onFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

// A missing slot gives an empty vector, which then fails the size check in expectNear instead of
// reading through null. This reads the inline values only; slots that refer to outside data, such
// as WATER_W2E, have to be read through value.ref.data. The caller must not ask for more floats
// than the slot holds.
std::vector<float> slotValues(const CShaderParameterBlock* block, std::uint32_t n,
                              std::size_t count) {
    const SShaderParamSlot* s = block->slot(n);
    if (!s) return {};
    return std::vector<float>(s->value.f, s->value.f + count);
}

// The tolerance is absolute for small values and relative for large ones: about 1e-5 near zero,
// but about 0.1 for an expected 10000. A size mismatch leaves this helper alone, and the calling
// test carries on with its next line.
void expectNear(const std::vector<float>& actual, const std::vector<double>& expected,
                const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5 + 1e-5 * std::fabs(expected[i]))
            << what << "[" << i << "]";
}

// The fixture keeps the light arrays and the camera as members because the view stores pointers to
// them. A test can therefore edit an array element between commits and the next commit sees the
// change.
class WaterShaderTest : public testing::ShaderFixture {
protected:
    // Reading a shader file goes through fileAllocator, and nothing taken from it may remain once
    // the test is over.
    void releaseExtras() override { EXPECT_EQ(fileAllocator.live(), 0); }
    // Builds the file in memory, reads it through a stream and records the shader in the fixture's
    // list. A test that releases a shader itself must also take it out of that list, or it would
    // be released a second time. The result is null when creation fails, and then nothing is
    // recorded.
    template <class T = CCalmWaterShader>
    T* make(std::uint32_t externalCount = 0, CShaderParameterBlock* const* externals = nullptr) {
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(waterPlan());
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        T* s = createFromFile<T>(device, &stream, externalCount, externals, &allocator, true,
                                 manager, &fileAllocator);
        if (s) shaders.push_back(s);
        return s;
    }
    // Scene colour (c0, c1, c2, c3).
    void setSceneColor(float r, float g, float b, float a) {
        float* c = manager->sceneColorFactor();
        c[0] = r;
        c[1] = g;
        c[2] = b;
        c[3] = a;
    }
    void setTimer(float t0, float t1, float t2) {
        // The parameter keeps T2 in its second place and T1 in its third, so the arguments are
        // reordered here. Passing them straight through would swap the two in the phase formula.
        const float timer[4] = {t0, t2, t1, 0};
        manager->block(CShaderStateManager::BLOCK_GLOBAL)
            ->setValue(CShaderStateManager::G_TIMER, SHADER_PARAM_FLOAT4, timer);
    }
    // The lighting case worked by hand below.
    void setWorkedScene() {
        setSceneColor(0.5f, 0.25f, 1.0f, 0.75f);
        view.lightCounts[LIGHT_DIRECTIONAL] = 2;
        // The view gets the array itself, eight floats for each directional light: four of
        // direction, then four of colour. The sun therefore starts at element 8.
        view.lights[LIGHT_DIRECTIONAL] = directional;
        view.lightCounts[LIGHT_POINT] = 1;
        view.lights[LIGHT_POINT] = point;
        const float ambient[4] = {0.2f, 0.4f, 0.6f, 1.0f};
        std::memcpy(view.ambient, ambient, sizeof ambient);
        // Eye minus target is (0, 3, 4), of length 5, so the view direction has a height of 3/5 =
        // 0.6. The expected terms rest on that ratio.
        const float eye[4] = {0, 3, 4, 1};
        const float target[4] = {0, 0, 0, 1};
        std::memcpy(camera.eye, eye, sizeof eye);
        std::memcpy(camera.target, target, sizeof target);
        view.camera = &camera;
    }

    CCamera camera;
    // A horizontal light first (it is not the sun), then the sun from y = 0.6 above.
    float directional[16] = {1, 0,     0,     0, 0.1f, 0.1f, 0.1f,  0,
                             0, -0.6f, -0.8f, 0, 1,    0.5f, 0.25f, 1};
    // Position, colour, second colour, attenuation.
    float point[16] = {5, 5, 5, 1, 0.1f, 0.2f, 0.3f, 0, 0.05f, 0.05f, 0.05f, 0, 1, 0, 0, 0};
    // Kept apart from the allocator used for the shader objects, so the failure test counts and
    // fails object allocations only, not the reading of the file.
    z64test::FailingAllocator fileAllocator;
};

// ---- Ready defaults and the range block --------------------------------------------------------

TEST_F(WaterShaderTest, ReadyWritesTheDefaultsAndMakesItsOwnRangeBlock) {
    CCalmWaterShader* s = make();
    ASSERT_NE(s, nullptr);
    CShaderParameterBlock* own = s->ownBlock();
    EXPECT_EQ(s->textureScale(), 1.0f);
    expectNear(slotValues(own, WATER_AMP, 1), {0.1}, "wtAmp");
    expectNear(slotValues(own, WATER_RFIDX, 4), {1.33299, 1.33299, 1.33299, 1.0}, "wtRfIdx");
    expectNear(slotValues(own, WATER_DEP, 1), {1.0}, "wtDep");
    expectNear(slotValues(own, WATER_RGBS, 1), {1.0}, "wtRGBS");
    expectNear(slotValues(own, WATER_RFCOL, 3), {1, 1, 1}, "wtRfCol");
    // Slot 15 is given as a number because its meaning depends on the shader class: it is "cwScl"
    // here and "cwTrs" in CCalmWaterShader2 below.
    EXPECT_EQ(own->slot(15)->storage, SHADER_STORAGE_INLINE);  // "cwScl" (0, 0, 0, 0)
    expectNear(slotValues(own, 15, 4), {0, 0, 0, 0}, "cwScl");
    // "wtW2E" points at identity rows.
    const auto* rows = static_cast<const float*>(own->slot(WATER_W2E)->value.ref.data);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(std::vector<float>(rows, rows + 12),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    ASSERT_NE(own->slot(WATER_W2T)->value.ref.data, nullptr);
    // A range block of its own, attached as an accessory block.
    CShaderParameterBlock* range = s->rangeBlock();
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->m_table, &kWaterDepthRangeTable);
    EXPECT_EQ(s->externalBlock(0), range);
    // One reference belongs to the shader's range field and the other to its place among the
    // accessory blocks.
    EXPECT_EQ(range->m_refCount, 2);
    expectNear(slotValues(range, 0, 4), {0, 0, 0, 0}, "wtDRange");

    CCalmWaterShader2* s2 = make<CCalmWaterShader2>();
    ASSERT_NE(s2, nullptr);
    // The default step 0.01 agrees with the default cycle: 1 / 100 = 0.01, and the second cycle
    // value of 0 leaves the scroll at 0.
    expectNear(slotValues(s2->ownBlock(), 15, 4), {0.01, 0, 0, 0}, "cwTrs");
    expectNear(slotValues(s2->ownBlock(), 16, 2), {100, 0}, "cwCyc");
    EXPECT_NE(s2->rangeBlock(), range);  // no block given: each makes its own
}

TEST_F(WaterShaderTest, RangeBlockAmongTheAccessoryBlocksIsShared) {
    // The first block has a different parameter table and the range block stands second, so the
    // shader has to look through the blocks and recognise the range block instead of taking the
    // first one.
    CShaderParameterBlock* other = createParameterBlock(&allocator, &kCalmWaterShaderTable, 0);
    CShaderParameterBlock* range = CWaterShaderBase::createRangeBlock(&allocator);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(range, nullptr);
    CShaderParameterBlock* blocks[2] = {other, range};
    CCalmWaterShader* a = make(2, blocks);
    CCalmWaterShader2* b = make<CCalmWaterShader2>(2, blocks);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->rangeBlock(), range);
    EXPECT_EQ(b->rangeBlock(), range);
    EXPECT_EQ(a->externalBlock(2), nullptr);  // nothing attached beside the given blocks
    EXPECT_EQ(range->m_refCount, 5);          // the test's, two accessory places, two fields
    // Releasing both shaders must give back their four references to the range block, leaving only
    // the one the test holds from creating it.
    for (CShader* s : shaders) EXPECT_EQ(s->release(), 0);
    shaders.clear();
    EXPECT_EQ(range->m_refCount, 1);
    range->release();
    other->release();
}

TEST_F(WaterShaderTest, FailedAllocationLeavesNothingBehind) {
    const long before = allocator.requests();
    // A successful creation first shows how many allocations are needed. That shader is released
    // before the loop, because the check for zero live allocations would otherwise count its
    // memory.
    ASSERT_NE(make(), nullptr);
    const long needed = allocator.requests() - before;
    EXPECT_EQ(shaders.back()->release(), 0);
    shaders.clear();
    for (long n = 0; n < needed; ++n) {
        SCOPED_TRACE(n);
        // failAt takes a request number counted from the allocator's beginning, so the current
        // total is added. With n = 0 the very next request fails, and the last pass fails the
        // final one that a creation needs. This relies on every creation making the same number of
        // requests.
        allocator.failAt(allocator.requests() + n);
        EXPECT_EQ(make(), nullptr);
        // Whatever was allocated before the failing request must have been given back by the time
        // creation returns null.
        EXPECT_EQ(allocator.live(), 0);
    }
    // A negative number matches no request, so failure is switched off before the fixture cleans
    // up.
    allocator.failAt(-1);
}

// ---- Reflectance terms -------------------------------------------------------------------------

TEST_F(WaterShaderTest, ReflectanceFollowsTheIndexColourAndMode) {
    CCalmWaterShader* s = make();
    ASSERT_NE(s, nullptr);
    CShaderParameterBlock* own = s->ownBlock();
    // n = 1.33299: F0 = (0.33299 / 2.33299)^2 = 0.020372.
    ASSERT_TRUE(s->commit());
    expectNear(slotValues(own, WATER_F0, 4), {0.020372, 0.020372, 0.020372, 1.0}, "F0 single");
    // F1 is what F0 leaves over: 1 - 0.020372 = 0.979628 in the colour channels and 1 - 1 = 0 in
    // the fourth.
    expectNear(slotValues(own, WATER_F1, 4), {0.979628, 0.979628, 0.979628, 0.0}, "F1 single");
    EXPECT_NEAR(slotValues(own, WATER_F0, 1)[0], 0.0204, 5e-5);
    // Colour (0.5, 1, 2) scales each channel; the logarithmic mode's w0 = 3 / (3 x 1.33299).
    const float color[3] = {0.5f, 1.0f, 2.0f};
    ASSERT_TRUE(s->setParameterByName("wtRfCol", SHADER_PARAM_FLOAT3, 1, color));
    // A pending key takes effect at the next commit, which selects the matching variation and
    // makes it the current key. The terms that depend on the mode can be checked only after that.
    s->setPendingKey(1, 1);
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(s->currentKey(1), 1u);
    expectNear(slotValues(own, WATER_F0, 4), {0.010186, 0.020372, 0.040744, 0.750193}, "F0 log");
    // The colour scales both terms, so red gives 0.979628 x 0.5 = 0.489814. The fourth value is 1
    // - 0.750193 = 0.249807 and is not scaled.
    expectNear(slotValues(own, WATER_F1, 4), {0.489814, 0.979628, 1.959256, 0.249807}, "F1 log");
    // Index 2 in red only: ((2 - 1) / 3)^2 = 1/9; w0 = 3 / (2 + 2 x 1.33299) = 0.642952.
    const float index[4] = {2.0f, 1.33299f, 1.33299f, 1.0f};
    // The colour set above is still in force, so red is expected as 0.5 x 1/9, while green and
    // blue keep their earlier values because their index is unchanged.
    ASSERT_TRUE(s->setParameterByName("wtRfIdx", SHADER_PARAM_FLOAT4, 1, index));
    ASSERT_TRUE(s->commit());
    expectNear(slotValues(own, WATER_F0, 4), {0.5 / 9.0, 0.020372, 0.040744, 0.642952}, "F0 n");
}

// ---- Lighting terms
// ------------------------------------------------------------------------------

// Worked by hand. Scene colour (0.5, 0.25, 1, 0.75), depth 1: k = -0.5 ln(0.25) = ln 2 =
// 0.693147; a = (0.694989, 0.694298, 0.694068); s = c k / a = (0.498675, 0.249585, 0.998673).
// Sun direction y = -0.6, so y = 0.6: g = sqrt(0.36 + 0.7768625) = 1.066238, T = 0.960852.
// L = (0.1, 0.1, 0.1, 0) + (1, 0.5, 0.25, 1) + (0.1, 0.2, 0.3, 0) + (0.05, 0.05, 0.05, 0)
//   = (1.25, 0.85, 0.7, 1). A = (0.2, 0.4, 0.6); A' = 0.8267001 A = (0.165340, 0.330680,
// 0.496020). Eye - target = (0, 3, 4): d = 0.6, v = 1 / 1.6. m = -1.442695;
// E = 2^(m a (1/0.6 + 1)) = (0.156720, 0.157005, 0.157101).
struct WaterLightingCase {
    const char* name;
    std::uint32_t mode;
    // These are the expected slot contents after one commit on a new shader. The last two lists
    // have three values, since only the colour channels of those parameters are compared.
    std::vector<double> col0, col1, col2, fad, fdif, famb;
};

TEST_F(WaterShaderTest, LightingModesMatchTheWorkedCase) {
    const std::vector<WaterLightingCase> cases = {
        {"single scattering",
         0,
         {0.598941, 0.203842, 0.671704, 0},
         {0.051532, 0.051583, 0.309601, 1},
         {0.008076, 0.008099, 0.048640, -0.846191},
         {-1.002658, -1.001661, -1.001329, 1.666667},
         {0, 0, 0},  // left alone
         {0, 0, 0}},
        {"logarithmic",
         1,
         {0.598941, 0.203842, 0.671704, 0},
         {0.082451, 0.082533, 0.495362, 0},
         {0.723078, 0.311982, 1.298275, 0},
         {-1.002658, -1.001661, -1.001329, 1.666667},
         {-0.271739, -0.614007, -0.950699},
         {-3.132545, -1.918420, -1.390041}},
    };
    setWorkedScene();
    for (const WaterLightingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new shader for each mode means that the zeros expected in single scattering are
        // untouched defaults, not values left by the other case.
        CCalmWaterShader* s = make();
        ASSERT_NE(s, nullptr);
        s->setPendingKey(1, c.mode);
        ASSERT_TRUE(s->commit());
        // The mode must really have become current, otherwise the comparisons below would test the
        // formulas of the wrong mode.
        ASSERT_EQ(s->currentKey(1), c.mode);
        CShaderParameterBlock* own = s->ownBlock();
        // This is s T L in both modes. Red: 0.498675 x 0.960852 x 1.25 = 0.598941.
        expectNear(slotValues(own, WATER_COL0, 4), c.col0, "wtCol0");
        // The logarithmic mode stores s A', in red 0.498675 x 0.165340 = 0.082451. Single
        // scattering multiplies that by v = 0.625, giving 0.051532, and has 1 instead of 0 in the
        // fourth place.
        expectNear(slotValues(own, WATER_COL1, 4), c.col1, "wtCol1");
        // The two modes fill this differently. Single scattering gives the previous colour times
        // E, in red 0.051532 x 0.156720 = 0.008076. The logarithmic mode gives s (L + A), in red
        // 0.498675 x (1.25 + 0.2) = 0.723078.
        expectNear(slotValues(own, WATER_COL2, 4), c.col2, "wtCol2");
        // The colour channels are m a, in red -1.442695 x 0.694989 = -1.002658, and the fourth
        // value is the reciprocal of the sun's height, 1 / 0.6.
        expectNear(slotValues(own, WATER_FAD, 4), c.fad, "wtFad");
        // In the logarithmic mode this is the base-2 logarithm of the direct light's share, T L /
        // (L + A). Red: log2(0.960852 x 1.25 / 1.45) = -0.271739.
        expectNear(slotValues(own, WATER_FDIF, 3), c.fdif, "wtFDif");
        // The ambient counterpart is log2(A' / (L + A)). Red: log2(0.165340 / 1.45) = -3.132545.
        expectNear(slotValues(own, WATER_FAMB, 3), c.famb, "wtFAmb");
    }
}

TEST_F(WaterShaderTest, NoDepthOrNoSunGivesNoScatteringOrNoTransmission) {
    struct Row {
        const char* name;
        float depth;
        float sunY;  // the sun's direction y
        std::vector<double> col0, fad;
    };
    // Depth 0: k = 0, so s = 0 and a is the bare absorption, m = 0.
    // A sun on or below the horizon: T = 0 and 1/y = 10000.
    const std::vector<Row> rows = {
        {"depth 0", 0.0f, -0.6f, {0, 0, 0, 0}, {0, 0, 0, 1.666667}},
        {"sun horizontal", 1.0f, 0.0f, {0, 0, 0, 0}, {-1.002658, -1.001661, -1.001329, 10000}},
        {"sun below", 1.0f, 0.5f, {0, 0, 0, 0}, {-1.002658, -1.001661, -1.001329, 10000}},
    };
    setWorkedScene();
    view.lightCounts[LIGHT_DIRECTIONAL] = 1;
    // Skipping eight floats passes over the horizontal light, so the only directional light left
    // is the one whose height the rows change.
    view.lights[LIGHT_DIRECTIONAL] = directional + 8;  // the sun alone
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Element 9 is the y of the sun's direction. The view already points at this array, so
        // writing the element is enough. A direction pointing down means a sun above the horizon,
        // which is why 0.5 stands for a sun below it.
        directional[9] = r.sunY;
        CCalmWaterShader* s = make();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->setParameterByName("wtDep", SHADER_PARAM_FLOAT, 1, &r.depth));
        ASSERT_TRUE(s->commit());
        CShaderParameterBlock* own = s->ownBlock();
        expectNear(slotValues(own, WATER_COL0, 4), r.col0, "wtCol0");
        expectNear(slotValues(own, WATER_FAD, 4), r.fad, "wtFad");
        // The scattering factor s multiplies these colours, so they vanish at depth 0. Only the
        // three channels are compared, because the fourth value is not a scattering colour.
        if (r.depth == 0.0f) {
            expectNear(slotValues(own, WATER_COL1, 3), {0, 0, 0}, "wtCol1");
            expectNear(slotValues(own, WATER_COL2, 3), {0, 0, 0}, "wtCol2");
        }
    }
}

// Checks the caching of the computed terms: commit compares its inputs with those of the previous
// commit and rewrites a group only when one of them differs. The value 42 serves as a marker that
// a recomputation would overwrite.
TEST_F(WaterShaderTest, SecondCommitWithoutChangeMarksNothing) {
    setWorkedScene();
    CCalmWaterShader* s = make();
    ASSERT_NE(s, nullptr);
    CShaderParameterBlock* own = s->ownBlock();
    ASSERT_TRUE(s->commit());
    // Stored terms altered behind the shader's back stay as they are: nothing is recomputed.
    own->slot(WATER_COL0)->value.f[0] = 42.0f;
    own->slot(WATER_F0)->value.f[0] = 42.0f;
    // The first commit has marked the slots it wrote. Clearing the mask makes any bit seen later
    // the work of the next commit.
    own->m_dirty = 0;
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(own->m_dirty, 0u);
    EXPECT_EQ(own->slot(WATER_COL0)->value.f[0], 42.0f);
    EXPECT_EQ(own->slot(WATER_F0)->value.f[0], 42.0f);
    // A changed scene colour is a changed input: the colours change, the reflectance does not.
    setSceneColor(0.5f, 0.25f, 1.0f, 0.5f);
    ASSERT_TRUE(s->commit());
    constexpr std::uint64_t kColours =
        (1u << WATER_COL0) | (1u << WATER_COL1) | (1u << WATER_COL2) | (1u << WATER_FAD);
    // Equality also proves that the reflectance slots stay unmarked, since they depend on the
    // index, the colour and the mode but not on the scene colour.
    EXPECT_EQ(own->m_dirty, kColours);
    // So is a moved light.
    own->m_dirty = 0;
    // Element 12 is the red of the sun's colour, raised from 1 to 2 while its direction stays the
    // same.
    directional[12] = 2.0f;
    ASSERT_TRUE(s->commit());
    // Here only a subset is required: no slot outside the four may be marked, and WATER_COL0 must
    // be, because it contains the summed light L. Terms that do not depend on the sun's colour may
    // keep their values.
    EXPECT_EQ(own->m_dirty & ~kColours, 0u);
    EXPECT_NE(own->m_dirty & (1u << WATER_COL0), 0u);
}

// ---- Normal texture and keys
// ---------------------------------------------------------------------

TEST_F(WaterShaderTest, NormalTextureUserValueSetsKeyThree) {
    const float one = 1.0f, two = 2.0f, half = 0.5f;
    struct Row {
        const char* name;
        const float* userValue;
        std::uint32_t key3;
        float scale;
    };
    const std::vector<Row> rows = {
        {"no user value", nullptr, 0, 1.0f},
        {"user value 1", &one, 0, 1.0f},
        {"user value 2", &two, 1, 2.0f},
        {"user value 0.5", &half, 1, 0.5f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CCalmWaterShader* s = make();
        ASSERT_NE(s, nullptr);
        WaterFrame frame(r.userValue);
        WaterTextureSet set({&frame.record});
        // The frame's user value is read at this call, so the pending key and the scale are
        // already set before the commit. A value of exactly 1 counts as unscaled and leaves key 3
        // at 0, just like a missing value.
        s->onSetParameter(kWaterNormalTextureKind, &frame.record, &set);
        EXPECT_EQ(s->pendingKey(3), r.key3);
        EXPECT_EQ(s->textureScale(), r.scale);
        EXPECT_EQ(set.getRefCount(), 1);
        ASSERT_TRUE(s->commit());
        EXPECT_EQ(s->currentKey(3), r.key3);
        expectNear(slotValues(s->ownBlock(), WATER_RGBS, 1), {r.scale}, "wtRGBS");
        EXPECT_EQ(s->textureSlot(s->firstExtraStage()), &frame.record);
        // The set is a local of the loop body, so the shader has to drop its reference before the
        // body ends. Removing it from the list keeps the fixture from releasing it again.
        EXPECT_EQ(s->release(), 0);
        shaders.pop_back();
        EXPECT_EQ(set.finalReleases, 1);
    }
}

TEST_F(WaterShaderTest, OtherKindsAndANoneFrameLeaveTheKeyAlone) {
    CCalmWaterShader* s = make();
    ASSERT_NE(s, nullptr);
    const float two = 2.0f;
    WaterFrame frame(&two);
    WaterTextureSet set({&frame.record});
    // A parameter of another kind must take neither the frame nor a reference to the set.
    s->onSetParameter(5, &frame.record, &set);  // not the water normal texture
    EXPECT_EQ(s->normalTexture(), nullptr);
    EXPECT_EQ(set.getRefCount(), 0);
    s->setNormalTextureFromSet(&set, 0);
    EXPECT_EQ(s->pendingKey(3), 1u);
    EXPECT_EQ(set.getRefCount(), 1);
    // Out of the set's range: no frame, the set still taken, the key as it was.
    s->setNormalTextureFromSet(&set, 1);
    EXPECT_EQ(s->normalTexture(), nullptr);
    EXPECT_EQ(s->normalTextureObject(), &set);
    EXPECT_EQ(s->pendingKey(3), 1u);
    // Taking the same set again must balance its references: the count stays at 1 instead of
    // growing or reaching zero on the way.
    EXPECT_EQ(set.getRefCount(), 1);
    ASSERT_TRUE(s->commit());
    // Key 3 still asks for a scaled texture, yet the commit succeeds and the stage is simply left
    // empty.
    EXPECT_EQ(s->textureSlot(s->firstExtraStage()), nullptr);
    EXPECT_EQ(s->release(), 0);
    shaders.clear();
    EXPECT_EQ(set.finalReleases, 1);
}

TEST_F(WaterShaderTest, ListIndexOutsideTheEntriesChangesNothing) {
    CCalmWaterShader* s = make();
    ASSERT_NE(s, nullptr);
    const float two = 2.0f;
    WaterFrame scaled(&two), plain;
    WaterTextureSet set({&scaled.record, &plain.record});
    const float scales[2] = {2.0f, 0.0f};
    const std::int32_t kinds[2] = {1, 0};
    // The entries are parallel arrays: the index picks the frame in the set, its scale and its
    // kind, and the final 2 is the number of entries. The kind goes to key 0, and a scale other
    // than 1 sets key 3.
    const SWaterNormalTextureList list{&set, scales, kinds, 2};
    s->setNormalTextureFromList(&list, 0);
    EXPECT_EQ(s->pendingKey(0), 1u);
    EXPECT_EQ(s->pendingKey(3), 1u);
    EXPECT_EQ(s->normalTexture(), &scaled.record);
    EXPECT_EQ(s->textureScale(), 2.0f);
    // The index 2 is the first past the end. The largest 32-bit value would pass a signed
    // comparison as -1 and would wrap to 0 if 1 were added, so it tests the bounds check at its
    // other extreme.
    for (std::uint32_t index : {2u, 0xFFFFFFFFu}) {
        s->setNormalTextureFromList(&list, index);
        EXPECT_EQ(s->pendingKey(0), 1u);
        EXPECT_EQ(s->pendingKey(3), 1u);
        EXPECT_EQ(s->normalTexture(), &scaled.record);
        EXPECT_EQ(s->textureScale(), 2.0f);
    }
    // A null list is ignored in the same way and leaves the earlier frame in place.
    s->setNormalTextureFromList(nullptr, 0);
    EXPECT_EQ(s->normalTexture(), &scaled.record);
    // Entry 1: kind 0, no scale, a frame without user value.
    s->setNormalTextureFromList(&list, 1);
    EXPECT_EQ(s->pendingKey(0), 0u);
    EXPECT_EQ(s->pendingKey(3), 0u);
    EXPECT_EQ(s->normalTexture(), &plain.record);
    EXPECT_EQ(s->textureScale(), 1.0f);
    EXPECT_EQ(set.getRefCount(), 1);
    EXPECT_EQ(s->release(), 0);
    shaders.clear();
}

TEST_F(WaterShaderTest, AcceptVariationComparesKeysAndKeyThreeByTruth) {
    CCalmWaterShader* s = make();
    ASSERT_NE(s, nullptr);
    struct Row {
        // The first four keys are those of a variation in the file, the other four those the
        // shader asks for. Each rejected row differs in a single key, so together the rows show
        // that every key takes part.
        std::uint32_t record[4], pending[4];
        bool accepted;
    };
    const std::vector<Row> rows = {
        {{0, 1, 0, 0}, {0, 1, 0, 0}, true},  {{0, 1, 0, 2}, {0, 1, 0, 1}, true},
        {{0, 1, 0, 0}, {0, 1, 0, 1}, false}, {{1, 0, 0, 0}, {0, 0, 0, 0}, false},
        {{0, 0, 0, 0}, {0, 1, 0, 0}, false}, {{0, 0, 3, 0}, {0, 0, 0, 0}, false},
    };
    for (const Row& r : rows) {
        std::uint8_t record[16], pending[16];
        std::memcpy(record, r.record, 16);
        std::memcpy(pending, r.pending, 16);
        // Keys 0 to 2 must be equal, while key 3 only has to be zero or non-zero on both sides: 2
        // against 1 is accepted, 0 against 1 is not.
        EXPECT_EQ(s->acceptVariation(record, pending), r.accepted)
            << r.record[0] << r.record[1] << r.record[2] << r.record[3] << " / " << r.pending[0]
            << r.pending[1] << r.pending[2] << r.pending[3];
    }
}

TEST_F(WaterShaderTest, ExtraStagesTakeTheNormalAndSecondTextures) {
    CCalmWaterShader* s = make();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->firstExtraStage(), 2u);
    WaterFrame frame;
    WaterTextureSet set({&frame.record});
    WaterTexture second;
    s->setNormalTextureFromSet(&set, 0);
    s->setSecondTexture(&second);
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(s->textureSlot(2), &frame.record);
    EXPECT_EQ(s->textureSlot(3), &second.m_record);
    s->setSecondTexture(nullptr);
    // The shader drops its reference as soon as the setter is called. The stage itself is emptied
    // by the following commit, so that commit must come before the stage is checked.
    EXPECT_EQ(second.finalReleases, 1);
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(s->textureSlot(3), nullptr);
    s->setExtraStageTexture(13, &frame.record);  // past the last stage: ignored
    EXPECT_EQ(s->release(), 0);
    shaders.clear();
    EXPECT_EQ(set.finalReleases, 1);
}

TEST_F(WaterShaderTest, DetachClearsTheFirstTwoDeviceStages) {
    CCalmWaterShader* s = make();
    ASSERT_NE(s, nullptr);
    CDX9Texture* texture = device->createTexture(8, 8, 1, 1, 0, 0);
    ASSERT_NE(texture, nullptr);
    // Three stages are filled although two should be cleared, so the log would show it if the
    // detach went further.
    for (std::uint32_t stage : {0u, 1u, 2u}) device->setTextureStage(stage, &texture->m_record);
    // The binding calls just made must leave the log, or they would be listed together with those
    // of the detach.
    clearLog();
    s->detachTextureSet();
    EXPECT_EQ(calls("SetTexture("),
              (std::vector<std::string>{"SetTexture(0,null)", "SetTexture(1,null)"}));
    EXPECT_NE(s->status() & CShader::STAGE_TEXTURES_STALE, 0u);  // the base's step ran too
    // Stage 2 still refers to the texture's record, so it is unbound before the texture is
    // released.
    device->setTextureStage(2, nullptr);
    texture->release();
}

// ---- Calm water
// ----------------------------------------------------------------------------------

TEST_F(WaterShaderTest, CalmFrameFollowsThePhaseAndOutOfRangeBindsNone) {
    WaterFrame f0, f1, f2, f3;
    WaterTextureSet frames({&f0.record, &f1.record, &f2.record, &f3.record});
    struct Row {
        const char* name;
        float t0, t1, t2, speed;
        int frame;  // -1: none
    };
    // phase(s) = frac(frac(T2 s) T1 + T0 s); index = int(4 x phase).
    const std::vector<Row> rows = {
        {"start", 0.0f, 0.0f, 0.0f, 1.0f, 0},
        {"half", 0.5f, 0.0f, 0.0f, 1.0f, 2},
        {"periods", 0.0f, 10.0f, 0.3f, 0.25f, 3},  // frac(0.075) x 10 = 0.75
        {"wrapped", 3.3f, 0.0f, 0.0f, 1.0f, 1},    // frac(3.3) = 0.3
        // A phase that rounds up to 1 gives index 4, the count: nothing is bound.
        {"reaching the count", 1.0f, 0.0f, 0.0f, -1e-9f, -1},
    };
    CCalmWaterShader* s = make();
    ASSERT_NE(s, nullptr);
    const S_DX9_GD_TEXTURE* records[4] = {&f0.record, &f1.record, &f2.record, &f3.record};
    // The normal texture and the second texture take the first two extra stages, so the animated
    // frame goes to the third.
    const std::uint32_t stage = s->firstExtraStage() + 2;
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(s->textureSlot(stage), nullptr);  // no sequence
    s->setFrameSequence(&frames);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        setTimer(r.t0, r.t1, r.t2);
        s->setSequenceSpeed(r.speed);
        ASSERT_TRUE(s->commit());
        // The last row follows one that bound a frame, so the null expected there shows that an
        // index out of range clears the stage and does not keep the old frame.
        EXPECT_EQ(s->textureSlot(stage), r.frame < 0 ? nullptr : records[r.frame]);
    }
    EXPECT_EQ(frames.getRefCount(), 1);
    EXPECT_EQ(s->release(), 0);
    shaders.clear();
    EXPECT_EQ(frames.finalReleases, 1);
}

TEST_F(WaterShaderTest, CalmWater2ScrollsByItsCycleAndBindsItsTextures) {
    CCalmWaterShader2* s = make<CCalmWaterShader2>();
    ASSERT_NE(s, nullptr);
    WaterTexture a, b;
    s->setCalmTextures(&a, &b);
    setTimer(0.25f, 0.0f, 0.0f);
    // "cwCyc" (4, 2): s = 1/4, p = 1/2, phase(p) = frac(0.25 x 0.5) = 0.125.
    const float cycle[2] = {4.0f, 2.0f};
    ASSERT_TRUE(s->setParameterByName("cwCyc", SHADER_PARAM_FLOAT2, 1, cycle));
    ASSERT_TRUE(s->commit());
    // The first value is 1 / 4. The next two are the phase and its negative, so the two layers
    // scroll in opposite directions.
    expectNear(slotValues(s->ownBlock(), 15, 4), {0.25, 0.125, -0.125, 0}, "cwTrs");
    const std::uint32_t first = s->firstExtraStage();
    EXPECT_EQ(s->textureSlot(first + 2), &a.m_record);
    EXPECT_EQ(s->textureSlot(first + 3), &b.m_record);
    // Tiny cycles: s = 0.001, p = 0.
    const float tiny[2] = {0.0f, 1e-6f};
    ASSERT_TRUE(s->setParameterByName("cwCyc", SHADER_PARAM_FLOAT2, 1, tiny));
    ASSERT_TRUE(s->commit());
    expectNear(slotValues(s->ownBlock(), 15, 4), {0.001, 0, 0, 0}, "cwTrs tiny");
    EXPECT_EQ(s->release(), 0);
    shaders.clear();
    EXPECT_EQ(a.finalReleases, 1);
    EXPECT_EQ(b.finalReleases, 1);
}

// ---- Cameras
// -------------------------------------------------------------------------------------

TEST(WaterCameraTest, MirrorAndRefractionCameras) {
    S_CAMERA source;
    // The heights 5 and 1 lie on both sides of the water height 2 used below, so the height forms
    // are tested above and below the surface.
    const float eye[4] = {1, 5, 2, 1}, target[4] = {3, 1, -4, 1}, up[4] = {0, 1, 0, 0};
    std::memcpy(source.eye, eye, sizeof eye);
    std::memcpy(source.target, target, sizeof target);
    std::memcpy(source.up, up, sizeof up);
    source.roll = 0.3f;
    source.fovY = 1.0f;
    source.nearDistance = 0.5f;
    source.farDistance = 300.0f;
    source.aspect = 1.5f;
    // Plane n = (0.6, 0.8, 0), d = -1: eye n.p + d = 3.6, target 1.6.
    const float plane[4] = {0.6f, 0.8f, 0.0f, -1.0f};
    enum Form { REFLECT_PLANE, REFLECT_HEIGHT, REFRACT_PLANE, REFRACT_HEIGHT };
    struct Row {
        const char* name;
        Form form;
        std::vector<double> eye, target;
        double roll;
    };
    const std::vector<Row> rows = {
        // p - 2 t n
        {"reflection plane", REFLECT_PLANE, {-3.32, -0.76, 2}, {1.08, -1.56, -4}, -0.3},
        // y' = 2 x 2 - y
        {"reflection height", REFLECT_HEIGHT, {1, -1, 2}, {3, 3, -4}, -0.3},
        // p + 0.33299005 t n
        {"refraction plane", REFRACT_PLANE, {1.719259, 5.959011, 2}, {3.319670, 1.426227, -4}, 0.3},
        // y' = (y - 2) x 1.33299 + 2
        {"refraction height", REFRACT_HEIGHT, {1, 5.99897, 2}, {3, 0.66701, -4}, 0.3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new camera for each row keeps values from the previous form from hiding something this
        // one fails to set.
        CCamera camera;
        switch (r.form) {
            case REFLECT_PLANE:
                CWaterShaderBase::setupReflectionCamera(camera, source, plane, 0.5f);
                break;
            case REFLECT_HEIGHT:
                CWaterShaderBase::setupReflectionCameraAtHeight(camera, source, 2.0f, 0.5f);
                break;
            case REFRACT_PLANE:
                CWaterShaderBase::setupRefractionCamera(camera, source, plane, 0.5f);
                break;
            case REFRACT_HEIGHT:
                CWaterShaderBase::setupRefractionCameraAtHeight(camera, source, 2.0f, 0.5f);
                break;
        }
        expectNear(std::vector<float>(camera.eye, camera.eye + 3), r.eye, "eye");
        expectNear(std::vector<float>(camera.target, camera.target + 3), r.target, "target");
        // The up vector is passed on unchanged even by the mirror cameras; the reversal appears in
        // the roll, which changes sign for reflection and keeps it for refraction.
        expectNear(std::vector<float>(camera.up, camera.up + 3), {0, 1, 0}, "up");
        EXPECT_NEAR(camera.roll, r.roll, 1e-6);
        // The field of view comes out at the 0.5 passed as last argument, while the distances and
        // the aspect are carried over from the source camera.
        EXPECT_NEAR(camera.fovY, 0.5, 1e-6);
        EXPECT_EQ(camera.nearDistance, 0.5f);
        EXPECT_EQ(camera.farDistance, 300.0f);
        EXPECT_EQ(camera.aspect, 1.5f);
        EXPECT_FALSE(camera.viewDirty);  // the matrices are made at once
    }
}

}  // namespace water_shader_test
}  // namespace mgfx
