// The pore-fur shader: its layer loop, the layer colours it lends the shared material colours,
// the pore texture transform and the variations it accepts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/shader/fur_shader.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace fur_pore_test {

// Two techniques (base, shells) per variation; variation n has key 0 = keys[n]. The vertex code
// declares "vFur" at c20, the pixel code "mIndPore" at c5..c6.
z64test::ShaderFilePlan porePlan(const std::vector<std::uint8_t>& keys = {1}) {
    // Both stages share one set of code per plan; what differs between variations is the key
    // record. The register numbers below matter to the tests, which read those registers back
    // after a commit.
    z64test::ShaderFilePlan plan;
    plan.name = "pore";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 2;
    plan.variationBytes = 4;
    // Each key becomes byte 0 of a four-byte record whose other bytes are zero, which matches
    // variationBytes. The keys {1, 0} give the records {1, 0, 0, 0} and {0, 0, 0, 0}.
    for (std::uint8_t k : keys) plan.variations.push_back({k, 0, 0, 0});
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {{"vFur", 2, 1, 3, 20, 1, 1, 2}})};
    plan.pixelCode = {z64test::codeBlob(
        true, 3, 0, {{"furEm", 2, 0, 3, 4, 1, 1, 1}, {"mIndPore", 2, 1, 3, 5, 2, 1, 3, 2}})};
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return plan;
}

// The helpers write and read parameters through the blocks themselves, so a test sees exactly what
// the shader reads. The ASSERT checks in the void helpers leave the helper alone on failure, not
// the test that called it.
class PoreFurTest : public testing::ShaderFixture {
protected:
    CPoreFurShader* make(const std::vector<std::uint8_t>& keys = {1}) {
        return makeShader<CPoreFurShader>(porePlan(keys));
    }
    static const SShaderParamSlot* slot(const CShader* s, std::uint32_t n) {
        return s->ownBlock()->slot(n);
    }
    template <std::size_t N>
    static void set(CShader* s, std::uint32_t n, const float (&v)[N]) {
        // The array length picks the type: {2.0f, 3.0f, 90.0f} has N = 3 and is written as FLOAT3.
        // Entry 0 is a filler that makes N usable as the index, so N must lie between 1 and 4.
        constexpr std::int32_t kTypes[] = {0, SHADER_PARAM_FLOAT, SHADER_PARAM_FLOAT2,
                                           SHADER_PARAM_FLOAT3, SHADER_PARAM_FLOAT4};
        ASSERT_TRUE(s->ownBlock()->setValue(n, kTypes[N], v));
    }
    static void setInt(CShader* s, std::uint32_t n, std::int32_t v) {
        ASSERT_TRUE(s->ownBlock()->setValue(n, SHADER_PARAM_INT, &v));
    }
    CShaderParameterBlock* material() const {
        return manager->block(CShaderStateManager::BLOCK_MATERIAL);
    }
    // Returns a pointer into the live material block rather than a copy. Values read through it
    // after a commit are the ones the shader has lent to the material.
    const float* colour(std::uint32_t n) const { return material()->slot(n)->value.f; }
    void setColour(std::uint32_t n, float x, float y, float z, float w) {
        const float v[4] = {x, y, z, w};
        ASSERT_TRUE(material()->setValue(n, SHADER_PARAM_FLOAT4, v));
    }
};

TEST_F(PoreFurTest, StartValuesAndTheLayersARunDraws) {
    CPoreFurShader* s = make();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->status() & CShader::ITEM_MAJOR, 0u);
    struct Start {
        std::uint32_t slot;
        float v[4];
    };
    // Floats left out of a row are zero, and the loop below compares all four. A one-float slot
    // such as PORE_LENGTH must therefore also hold zeros in its three unused floats.
    const Start starts[] = {
        {CPoreFurShader::PORE_EMISSION, {20.0f / 255.0f}},
        {CPoreFurShader::PORE_ROOT, {0, 0, 0, 48.0f / 255.0f}},
        {CPoreFurShader::PORE_END, {1, 1, 1, 1}},
        {CPoreFurShader::PORE_SCALE, {1}},
        {CPoreFurShader::PORE_SCALE_ROTATION, {1, 1, 0}},
        {CPoreFurShader::PORE_TRANSLATION, {0, 0}},
        {CPoreFurShader::PORE_LENGTH, {1}},
        {CPoreFurShader::PORE_ROC, {0.44f, 0}},
    };
    for (const Start& st : starts)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(slot(s, st.slot)->value.f[k], st.v[k]) << st.slot;
    EXPECT_EQ(slot(s, CPoreFurShader::PORE_LAYERS)->value.i[0], 12);
    EXPECT_EQ(slot(s, CPoreFurShader::PORE_EQUAL_SPACING)->value.i[0], 0);
    // The slot refers to the shader's own matrix by pointer. A rewrite of the matrix shows through
    // the slot without setValue, but its changed mark has to be set separately.
    const SShaderParamSlot* m = slot(s, CPoreFurShader::PORE_MATRIX);
    EXPECT_EQ(m->storage, SHADER_STORAGE_POINTER);
    EXPECT_EQ(m->value.ref.data, s->poreMatrix());
    EXPECT_EQ(m->elementCount, 2u);
    const float identity[6] = {1, 0, 0, 0, 1, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(s->poreMatrix()[k], identity[k]);

    const std::uint64_t layersBit = std::uint64_t{1} << CPoreFurShader::PORE_LAYERS;
    ASSERT_NE(s->ownBlock()->m_dirty & layersBit, 0u);
    // The count is a fixed 65535, not the number of layers, so a caller must loop until
    // setTechnique refuses. The call also takes note of the layer count, which shows in its
    // changed mark being cleared.
    EXPECT_EQ(s->getTechniqueCount(), 65535u);
    EXPECT_EQ(s->ownBlock()->m_dirty & layersBit, 0u);
    ASSERT_TRUE(s->activate());
    // Layer 0 and "nLayer" shells; below one layer, layer 0 only.
    for (std::int32_t layers : {12, 1, 0, -3}) {
        SCOPED_TRACE(layers);
        setInt(s, CPoreFurShader::PORE_LAYERS, layers);
        s->getTechniqueCount();
        std::int32_t layer = 0;
        // The limit of 100 ends the loop if setTechnique should fail to refuse a layer. The final
        // value of layer is the number of layers accepted.
        for (; layer < 100 && s->setTechnique(layer); ++layer) {
            EXPECT_EQ(s->technique(), layer == 0 ? 0 : 1);
            EXPECT_EQ(s->layer(), layer);
            ASSERT_TRUE(s->commit());
            s->clearTechnique();
        }
        // 12 layers give 13 accepted numbers, 0 to 12, and 1 layer gives two. Both 0 and -3 leave
        // just layer 0.
        EXPECT_EQ(layer, layers > 0 ? layers + 1 : 1);
        EXPECT_FALSE(s->setTechnique(-1));
        s->endItem();
    }
}

TEST_F(PoreFurTest, LayersLendTheirColoursToTheMaterialUntilTheRunEnds) {
    struct Case {
        std::int32_t equalSpacing;
        float d2, d3;  // the depths of layers 2 and 3 of 4
    };
    // With 4 layers, layer 2 lies at 2/4 and layer 3 at 3/4. Equal spacing uses these fractions as
    // they are; otherwise they are raised to 0.6, giving about 0.660 and 0.841, which moves the
    // inner layers outwards.
    const Case cases[] = {{0, std::pow(0.5f, 0.6f), std::pow(0.75f, 0.6f)}, {1, 0.5f, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.equalSpacing);
        CPoreFurShader* s = make();
        ASSERT_NE(s, nullptr);
        setInt(s, CPoreFurShader::PORE_LAYERS, 4);
        setInt(s, CPoreFurShader::PORE_EQUAL_SPACING, c.equalSpacing);
        set(s, CPoreFurShader::PORE_ROOT, {0.2f, 0.4f, 0.6f, 0.1f});
        set(s, CPoreFurShader::PORE_END, {1.0f, 0.8f, 0.2f, 0.9f});
        set(s, CPoreFurShader::PORE_ROC, {0.0f, 0.0f});  // both curves linear
        set(s, CPoreFurShader::PORE_LENGTH, {2.0f});
        set(s, CPoreFurShader::PORE_SCALE, {3.0f});
        setColour(CShaderStateManager::M_DIFF, 0.3f, 0.3f, 0.3f, 1);
        setColour(CShaderStateManager::M_AMB, 0.2f, 0.2f, 0.2f, 1);
        // The alpha differs from the other components so that the check after layer 2 can tell an
        // untouched alpha from one that was faded along with the colour.
        setColour(CShaderStateManager::M_SPEC, 0.5f, 0.5f, 0.5f, 0.25f);
        const float saved[3][4] = {
            {0.3f, 0.3f, 0.3f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0.25f}};
        ASSERT_TRUE(s->activate());
        s->getTechniqueCount();
        // Layer 0 draws with the material's own colours.
        ASSERT_TRUE(s->setTechnique(0));
        ASSERT_TRUE(s->commit());
        // The loop index is used as the slot number, so the rows of "saved" have to stand in the
        // order of material slots 0 to 2: diffuse, ambient, specular.
        for (std::uint32_t n = 0; n < 3; ++n)
            for (int k = 0; k < 4; ++k) EXPECT_EQ(colour(n)[k], saved[n][k]);
        s->clearTechnique();

        ASSERT_TRUE(s->setTechnique(2));
        ASSERT_TRUE(s->commit());
        const float d = c.d2;
        // A plain blend from root to end colour. For d = 0.5 it gives {0.6, 0.6, 0.4, 0.5}, and
        // diffuse and ambient both receive it, alpha included.
        const float want[4] = {0.2f * (1 - d) + 1.0f * d, 0.4f * (1 - d) + 0.8f * d,
                               0.6f * (1 - d) + 0.2f * d, 0.1f * (1 - d) + 0.9f * d};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(colour(CShaderStateManager::M_DIFF)[k], want[k], 1e-6f) << k;
            EXPECT_NEAR(colour(CShaderStateManager::M_AMB)[k], want[k], 1e-6f) << k;
        }
        EXPECT_NEAR(colour(CShaderStateManager::M_SPEC)[0], 0.5f * (1 - d), 1e-6f);
        EXPECT_EQ(colour(CShaderStateManager::M_SPEC)[3], 0.25f);
        // The first component is length times depth, 2 * 0.5 = 1 in the equally spaced case. The
        // second passes PORE_SCALE on unchanged.
        EXPECT_NEAR(slot(s, CPoreFurShader::PORE_FUR)->value.f[0], 2 * d, 1e-6f);
        EXPECT_EQ(slot(s, CPoreFurShader::PORE_FUR)->value.f[1], 3.0f);
        // A register holds four floats, so c20 starts at index 80. This shows that the computed
        // value reached the device and not just the parameter block.
        const float* regs = d3d()->vertexConstantsF();
        EXPECT_NEAR(regs[20 * 4], 2 * d, 1e-6f);
        EXPECT_EQ(regs[20 * 4 + 1], 3.0f);
        s->clearTechnique();
        // The specular colour fades from the one the last layer left.
        ASSERT_TRUE(s->setTechnique(3));
        ASSERT_TRUE(s->commit());
        // The fade builds on the value in the material block: with equal spacing 0.5 becomes 0.25
        // at layer 2, then 0.25 * 0.25 = 0.0625 at layer 3. The result thus depends on which
        // layers were drawn before, and layer 1 is skipped here to keep two factors.
        EXPECT_NEAR(colour(CShaderStateManager::M_SPEC)[0], 0.5f * (1 - d) * (1 - c.d3), 1e-6f);
        s->clearTechnique();
        s->endItem();
        // The comparison is exact because endItem must put back the stored colours. Undoing the
        // fades by arithmetic would leave rounding errors that carry over into later draws.
        for (std::uint32_t n = 0; n < 3; ++n)
            for (int k = 0; k < 4; ++k) EXPECT_EQ(colour(n)[k], saved[n][k]) << n;
    }
}

TEST_F(PoreFurTest, PoreMatrixTurnsScalesAndMoves) {
    CPoreFurShader* s = make();
    ASSERT_NE(s, nullptr);
    CShaderParameterBlock* own = s->ownBlock();
    set(s, CPoreFurShader::PORE_SCALE_ROTATION, {2.0f, 3.0f, 90.0f});
    set(s, CPoreFurShader::PORE_TRANSLATION, {0.25f, 0.5f});
    // The mark is already set from creation, so it is cleared first. Otherwise the check after the
    // update would pass even if the update marked nothing.
    own->m_dirty &= ~(std::uint64_t{1} << CPoreFurShader::PORE_MATRIX);
    s->updatePoreMatrix();
    // 90 degrees: (cos sx, -sin sx, tx) and (sin sy, cos sy, ty).
    const float want[6] = {0, -2, 0.25f, 3, 0, 0.5f};
    // A tolerance is needed because the cosine of 90 degrees, computed in radians, does not come
    // out as an exact zero.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(s->poreMatrix()[k], want[k], 1e-6f) << k;
    EXPECT_NE(own->m_dirty & (std::uint64_t{1} << CPoreFurShader::PORE_MATRIX), 0u);
    // The changed range has to start at row 0 and cover both rows, or the commit would send just
    // part of the matrix.
    EXPECT_EQ(slot(s, CPoreFurShader::PORE_MATRIX)->dirtyStart, 0u);
    EXPECT_GE(slot(s, CPoreFurShader::PORE_MATRIX)->dirtyCount, 2u);
    // The commit sends both rows to the pixel registers and clears the changed marks.
    ASSERT_TRUE(s->activate());
    ASSERT_TRUE(s->setTechnique(0));
    ASSERT_TRUE(s->commit());
    // The two rows land in c5 and c6, at floats 20 and 24. Each row fills three of its register's
    // four floats, so the fourth is not compared.
    const float* regs = d3d()->pixelConstantsF();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(regs[5 * 4 + k], want[k], 1e-6f);
        EXPECT_NEAR(regs[6 * 4 + k], want[3 + k], 1e-6f);
    }
    EXPECT_EQ(own->m_dirty, 0u);
    s->updatePoreMatrix();
    EXPECT_EQ(own->m_dirty, 0u);  // nothing changed, nothing marked
    // The pending key turning the transform off zeroes it.
    ASSERT_TRUE(s->setPendingKey(0, 0));
    // The technique set above is still current here. The update overwrites the scale and rotation
    // held in the block as well as the matrix, translation column included, so the values set
    // earlier are lost.
    s->updatePoreMatrix();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(slot(s, CPoreFurShader::PORE_SCALE_ROTATION)->value.f[k], 0.0f);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(s->poreMatrix()[k], 0.0f) << k;
    s->clearTechnique();

    // Without the transform (key 0 is 0) the matrix is left alone.
    CPoreFurShader* off = make({0});
    ASSERT_NE(off, nullptr);
    set(off, CPoreFurShader::PORE_SCALE_ROTATION, {2.0f, 3.0f, 90.0f});
    // The scale and rotation are deliberately far from the identity, so an update that ignored key
    // 0 would show. Unlike the pending key above, a variation made without the transform keeps its
    // start matrix.
    off->updatePoreMatrix();
    const float identity[6] = {1, 0, 0, 0, 1, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(off->poreMatrix()[k], identity[k]);
}

TEST_F(PoreFurTest, AcceptsOnlyTheTransformItNeedsAndOnlyWithOneVariation) {
    struct Case {
        std::uint8_t candidate, required;
        bool one, many;  // answers with one variation and with two
    };
    // A candidate of 0 fails when 1 is required, while any non-zero candidate tried here will do,
    // as 2 for 1 shows. With two variations even an exact match is refused.
    const Case cases[] = {
        {0, 1, false, false}, {0, 0, true, false}, {1, 0, true, false},
        {1, 1, true, false},  {2, 1, true, false},
    };
    CPoreFurShader* one = make({1});
    CPoreFurShader* many = make({1, 0});
    ASSERT_NE(one, nullptr);
    ASSERT_NE(many, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.candidate) + " for " + std::to_string(c.required));
        const std::uint8_t record[4] = {c.candidate, 0, 0, 0}, pending[4] = {c.required, 0, 0, 0};
        EXPECT_EQ(one->acceptVariation(record, pending), c.one);
        EXPECT_EQ(many->acceptVariation(record, pending), c.many);
    }
}

}  // namespace fur_pore_test
}  // namespace mgfx
