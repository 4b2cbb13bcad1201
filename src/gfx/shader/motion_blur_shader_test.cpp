// The motion-blur shader: its table, sample-count key and variations, the draw run's device
// states, the source texture on stage 0, the camera matrices and the previous bones.
#include "gfx/shader/motion_blur_shader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace motion_blur_shader_test {

// Variation records of two keys: the sample count and a key the shader never compares.
std::vector<std::uint8_t> keys(std::uint32_t samples, std::uint32_t other) {
    std::vector<std::uint8_t> out(8, 0);
    // The keys are written lowest byte first, so keys(2, 9) gives 02 00 00 00 09 00 00 00.
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(samples >> (8 * i));
        out[4 + i] = static_cast<std::uint8_t>(other >> (8 * i));
    }
    return out;
}

// One technique over variations of 1, 2 (with the other key 9) and 8 samples; the vertex code
// declares the four parameters (the palette at c10..c105, the matrices after it).
z64test::ShaderFilePlan motionPlan() {
    z64test::ShaderFilePlan plan;
    plan.name = "motion";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.variationBytes = 8;
    // The order matters: the tests expect the selected indexes 0, 1 and 2 for 1, 2 and 8 samples.
    plan.variations = {keys(1, 0), keys(2, 9), keys(8, 0)};
    // The registers follow on without gaps: the palette takes 96 from c10, so the matrices start
    // at 106, 110 and 114 with four registers each.
    plan.vertexCode = {z64test::codeBlob(false, 3, 0,
                                         {{"mPrevL2W", 2, 1, 3, 10, 96, 1, 4, 96},
                                          {"mPrevW2P", 2, 3, 3, 106, 4, 4, 4, 1},
                                          {"mCurW2V", 2, 3, 3, 110, 4, 4, 4, 1},
                                          {"mPrevW2V", 2, 3, 3, 114, 4, 4, 4, 1}})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return plan;
}

// Builds the shader from the plan above and owns the test textures. Each texture starts with the
// one reference that the fixture gives back at the end.
class MotionBlurShaderTest : public testing::ShaderFixture {
protected:
    CMotionBlurShader* make() { return makeShader<CMotionBlurShader>(motionPlan()); }
    // Made, current, with its technique and a first commit behind it.
    CMotionBlurShader* makeBound() {
        CMotionBlurShader* s = make();
        // Any failed step answers null, which the tests catch with an ASSERT before they use the
        // shader.
        if (!s || !s->activate() || !s->setTechnique(0) || !s->commit()) return nullptr;
        // The first commit may send state left from creation; clearing the log afterwards leaves
        // only the calls that the test itself causes.
        clearLog();
        return s;
    }
    CDX9Texture* texture() {
        CDX9Texture* t = device->createTexture(8, 8, 1, 1, 0, 0);
        if (t) textures.push_back(t);
        return t;
    }
    void releaseExtras() override {
        // The stages were given pointers to records inside the textures, so they are emptied
        // before the textures go.
        for (std::uint32_t stage = 0; stage < CShader::kTextureSlots; ++stage)
            device->setTextureStage(stage, nullptr);
        // A count above zero here means that something still holds a reference to the texture.
        for (CDX9Texture* t : textures) EXPECT_EQ(t->release(), 0);
        textures.clear();
    }
    std::vector<CDX9Texture*> textures;
};

// Checks the parameter table row by row, then checks that a ready shader's slots point at its own
// arrays in the same order.
TEST_F(MotionBlurShaderTest, TableHoldsThePaletteArrayAndThreeMatricesForTheVertexCode) {
    struct Row {
        const char* name;
        std::uint8_t type;
        std::uint16_t count;
    };
    const Row rows[] = {{"mPrevL2W", SHADER_PARAM_FLOAT4, 96},
                        {"mPrevW2P", SHADER_PARAM_MATRIX, 0},
                        {"mCurW2V", SHADER_PARAM_MATRIX, 0},
                        {"mPrevW2V", SHADER_PARAM_MATRIX, 0}};
    // The count is asserted first because the loop below indexes four rows.
    ASSERT_EQ(kMotionBlurShaderTable.count, 4u);
    EXPECT_EQ(CMotionBlurShader::ownParameterTable(), &kMotionBlurShaderTable);
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(kMotionBlurShaderParams[i].name, rows[i].name);
        EXPECT_EQ(kMotionBlurShaderParams[i].flags, SHADER_PARAM_VERTEX);
        EXPECT_EQ(kMotionBlurShaderParams[i].type, rows[i].type);
        EXPECT_EQ(kMotionBlurShaderParams[i].count, rows[i].count);
    }
    // Ready: every parameter points at the shader's own storage; drawn technique by technique.
    CMotionBlurShader* s = make();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->status() & CShader::ITEM_MAJOR, 0u);
    const CShaderParameterBlock* own = s->ownBlock();
    ASSERT_NE(own, nullptr);
    // Addresses are compared, not contents: the camera setter writes into these arrays in place,
    // so the slots must refer to them directly.
    EXPECT_EQ(own->slot(0)->value.ref.data, s->previousBoneStorage());
    // The embedded palette holds 128 bones of 48 bytes, which is 6144.
    EXPECT_EQ(own->slot(0)->value.ref.size, 6144);
    EXPECT_EQ(own->slot(1)->value.ref.data, s->previousWorldToProjection());
    EXPECT_EQ(own->slot(2)->value.ref.data, s->currentWorldToView());
    EXPECT_EQ(own->slot(3)->value.ref.data, s->previousWorldToView());
    // A matrix is 16 floats, so 64 bytes.
    for (std::uint32_t n = 1; n < 4; ++n) EXPECT_EQ(own->slot(n)->value.ref.size, 64);
}

// The steps share one shader, so each starts from the count that the step before it committed.
TEST_F(MotionBlurShaderTest, SampleCountIsClampedAndMarksOnlyAChange) {
    CMotionBlurShader* s = make();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->activate());
    EXPECT_EQ(s->getSampleCount(), 1u);
    struct Step {
        std::int32_t n;
        std::uint32_t pending;
        bool marks;
    };
    // From the initial 1, a request of 12 is cut to 8 and marks a change, and 8 again marks
    // nothing. Then 0 becomes 1 and marks, while -5 and 1 both end at the 1 already held.
    const Step steps[] = {
        {12, 8, true}, {8, 8, false}, {0, 1, true}, {-5, 1, false}, {1, 1, false}, {2, 2, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.n);
        s->setSampleCount(step.n);
        EXPECT_EQ(s->pendingKey(0), step.pending);
        EXPECT_EQ((s->status() & CShader::VARIATION_PENDING) != 0, step.marks);
        ASSERT_TRUE(s->commit());
        // The plan has variations for 1, 2 and 8 samples, and the steps ask for no other count
        // after clamping, so the current key can follow each time.
        EXPECT_EQ(s->getSampleCount(), step.pending);
        EXPECT_EQ(s->status() & CShader::VARIATION_PENDING, 0u);
    }
}

// Follows the selected index through counts that have a variation and one that has none, then asks
// the comparison directly.
TEST_F(MotionBlurShaderTest, VariationsMatchOnTheSampleCountAlone) {
    CMotionBlurShader* s = make();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->activate());
    EXPECT_EQ(s->selectedIndex(6), 0u);
    // Variation 1 holds 2 samples with another key 9 the pending keys do not ask for.
    s->setSampleCount(2);
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(s->selectedIndex(6), 1u);
    // The current keys come from the chosen record, so key 1 reads 9 although nobody asked for it.
    EXPECT_EQ(s->currentKey(1), 9u);
    s->setSampleCount(8);
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(s->selectedIndex(6), 2u);
    // No variation of 5 samples: the shader keeps the one it has.
    s->setSampleCount(5);
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(s->selectedIndex(6), 2u);
    EXPECT_EQ(s->getSampleCount(), 8u);
    // The refused 5 does not stay pending: the key returns to the 8 samples of the variation still
    // in use.
    EXPECT_EQ(s->pendingKey(0), 8u);

    // Records a and b share 4 samples and differ only in key 1, so they match; a and c differ in
    // the sample count, so they do not.
    const std::vector<std::uint8_t> a = keys(4, 0), b = keys(4, 7), c = keys(3, 0);
    EXPECT_TRUE(s->acceptVariation(a.data(), b.data()));
    EXPECT_FALSE(s->acceptVariation(a.data(), c.data()));
}

// Each case sets a device state, opens the run, checks the run's own state and closes it,
// expecting the starting state back.
TEST_F(MotionBlurShaderTest, DrawRunBlendsPremultipliedAndRestoresTheDeviceAfterwards) {
    CMotionBlurShader* s = make();
    ASSERT_NE(s, nullptr);
    CDX9Texture* t = texture();
    ASSERT_NE(t, nullptr);
    struct Case {
        bool enable;
        std::uint32_t blend;
    };
    // The cases cover blending off and on, with blend words that differ from the run's and with
    // the run's own. In the third case the device already has the state the run wants, yet it must
    // still be kept and restored.
    const Case cases[] = {{false, 0x114400}, {true, 0x114422}, {true, 0x551100}, {false, 0x551100}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.blend);
        SCOPED_TRACE(k.enable);
        setAlphaBlendEnableCached(device, 0, k.enable);
        device->setBlendMode(k.blend);
        // Only stages 0, 5 and 15 are filled, so the log shows exactly three clearing calls;
        // stages that are already empty send nothing.
        for (std::uint32_t stage : {0u, 5u, 15u}) device->setTextureStage(stage, &t->m_record);
        // Filling the stages is logged too, so the log is cleared before the run starts.
        clearLog();

        EXPECT_EQ(s->getTechniqueCount(), 1u);
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 1u);
        EXPECT_EQ(device->getCachedBlend(), 0x551100u);
        EXPECT_EQ(calls("SetTexture("),
                  (std::vector<std::string>{"SetTexture(0,null)", "SetTexture(5,null)",
                                            "SetTexture(15,null)"}));
        // Through the cache: the render state goes out only when it changes.
        EXPECT_EQ(calls("SetRenderState(27,"),
                  k.enable ? std::vector<std::string>{}
                           : std::vector<std::string>{"SetRenderState(27,1)"});

        // The run must be closed in every pass, or the next case would begin with the run's
        // blending still recorded as changed.
        s->endItem();
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), k.enable ? 1u : 0u);
        EXPECT_EQ(device->getCachedBlend(), k.blend);
    }
}

TEST_F(MotionBlurShaderTest, CommitBindsOnlyTheSourceTextureOnStageZero) {
    CMotionBlurShader* s = makeBound();
    ASSERT_NE(s, nullptr);
    CDX9Texture* other = texture();
    CDX9Texture* source = texture();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(source, nullptr);

    // Without a source texture stage 0 gets none; other stages are left alone.
    device->setTextureStage(0, &other->m_record);
    // Stage 1 is filled so that a commit touching more than stage 0 would show up in the log.
    device->setTextureStage(1, &other->m_record);
    clearLog();
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(calls("SetTexture("), (std::vector<std::string>{"SetTexture(0,null)"}));

    // The source: counted, point filtering with its mip filter kept, U and V clamped, W wrap.
    source->m_record.sampler.filter = 0x0211;
    // The start values differ from the expected ones in every hex digit that the setter rewrites,
    // so a digit left alone by mistake would be seen.
    source->m_record.sampler.addressing = 0x2323;
    s->setSourceTexture(source);
    EXPECT_EQ(s->sourceTexture(), source);
    // One reference belongs to the fixture and one to the shader.
    EXPECT_EQ(source->getRefCount(), 2);
    EXPECT_EQ(source->m_record.sampler.filter, 0x0200);
    EXPECT_EQ(source->m_record.sampler.addressing, 0x2011);
    clearLog();
    ASSERT_TRUE(s->commit());
    const std::vector<std::string> bound = calls("SetTexture(");
    ASSERT_EQ(bound.size(), 1u);
    // Only the start of the entry is compared, because the number after the # sign is not fixed by
    // this test.
    EXPECT_EQ(bound[0].rfind("SetTexture(0,#", 0), 0u) << bound[0];

    // Another source lets the first go; the shader's end lets the second go.
    s->setSourceTexture(other);
    EXPECT_EQ(source->getRefCount(), 1);
    EXPECT_EQ(other->getRefCount(), 2);
    s->setSourceTexture(nullptr);
    EXPECT_EQ(other->getRefCount(), 1);
    s->setSourceTexture(source);
    // The stage still refers to the source's record from the commit, so it is emptied before the
    // shader ends.
    device->setTextureStage(0, nullptr);
    EXPECT_EQ(s->release(), 0);
    // The shader is already gone, so it leaves the fixture's list and is not released a second
    // time.
    shaders.clear();
    // Back at one, the fixture's own reference, which shows that the shader's end gave its
    // reference back.
    EXPECT_EQ(source->getRefCount(), 1);
}

TEST_F(MotionBlurShaderTest, CameraMatricesAreCopiedFromTheCurrentAndPreviousCameras) {
    CMotionBlurShader* s = makeBound();
    ASSERT_NE(s, nullptr);
    S_CAMERA current, previous;
    for (int i = 0; i < 16; ++i) {
        // The four matrices use separate ranges from 100, 200, 300 and 400, so a swapped camera,
        // matrix or element changes the comparison. The current view-projection, from 200, should
        // arrive nowhere.
        current.view[i] = 100.0f + static_cast<float>(i);
        current.viewProjection[i] = 200.0f + static_cast<float>(i);
        previous.view[i] = 300.0f + static_cast<float>(i);
        previous.viewProjection[i] = 400.0f + static_cast<float>(i);
    }
    // Clearing the bits first means that the mask checked below comes from setCameraMatrices
    // alone.
    s->ownBlock()->m_dirty = 0;
    s->setCameraMatrices(current, previous);
    EXPECT_EQ(
        std::vector<float>(s->previousWorldToProjection(), s->previousWorldToProjection() + 16),
        std::vector<float>(previous.viewProjection, previous.viewProjection + 16));
    EXPECT_EQ(std::vector<float>(s->currentWorldToView(), s->currentWorldToView() + 16),
              std::vector<float>(current.view, current.view + 16));
    EXPECT_EQ(std::vector<float>(s->previousWorldToView(), s->previousWorldToView() + 16),
              std::vector<float>(previous.view, previous.view + 16));
    // 0xE is 2 + 4 + 8, the bits of slots 1 to 3; bit 0, the palette, stays clear.
    EXPECT_EQ(s->ownBlock()->m_dirty, 0xEu);
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(calls("SetMatrix("),
              (std::vector<std::string>{"SetMatrix(mPrevW2P,64)", "SetMatrix(mCurW2V,64)",
                                        "SetMatrix(mPrevW2V,64)"}));
    // The palette was not marked, so the commit must not send it again with the matrices.
    EXPECT_TRUE(calls("SetVectorArray(mPrevL2W").empty());
}

TEST_F(MotionBlurShaderTest, PreviousBonesMarkThreeRowsEachUpToTheParametersLength) {
    CMotionBlurShader* s = makeBound();
    ASSERT_NE(s, nullptr);
    // Forty bones are more than the 32 that the parameter holds, so the clamped case still has
    // real data behind it.
    std::vector<float> bones(40 * 12);
    for (std::size_t i = 0; i < bones.size(); ++i) bones[i] = static_cast<float>(i);
    struct Case {
        std::uint32_t bones;
        std::uint16_t rows;
        std::vector<std::string> uploads;
    };
    // Ten bones give 10 * 3 = 30 rows and 10 * 48 = 480 bytes. Both 32 and 40 bones end at 96 rows
    // and 1536 bytes.
    const Case cases[] = {
        {10, 30, {"SetVectorArray(mPrevL2W,480)"}},
        {1, 3, {"SetVectorArray(mPrevL2W,48)"}},
        {32, 96, {"SetVectorArray(mPrevL2W,1536)"}},
        {40, 96, {"SetVectorArray(mPrevL2W,1536)"}},  // no more than the parameter holds
        {0, 0, {}},                                   // no data: nothing to send
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bones);
        clearLog();
        s->setPreviousBoneMatrices(bones.data(), k.bones);
        const SShaderParamSlot* slot = s->ownBlock()->slot(MOTION_BLUR_PREV_L2W);
        EXPECT_EQ(slot->value.ref.data, k.bones ? bones.data() : nullptr);
        // Without data the slot shows the 96 elements declared in the table, while the changed
        // range below is empty.
        EXPECT_EQ(slot->elementCount, k.bones ? k.rows : 96u);
        EXPECT_EQ(slot->dirtyStart, 0u);
        EXPECT_EQ(slot->dirtyCount, k.rows);
        // Bit 0 belongs to the palette slot and must be set just when there are bones to send.
        EXPECT_EQ((s->ownBlock()->m_dirty & 1u) != 0, k.bones != 0);
        // Committing in each pass sends the marked rows, so the next case starts without changes
        // left over from this one.
        ASSERT_TRUE(s->commit());
        EXPECT_EQ(calls("SetVectorArray(mPrevL2W"), k.uploads);
    }
}

}  // namespace motion_blur_shader_test
}  // namespace mgfx
