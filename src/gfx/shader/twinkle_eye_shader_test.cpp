// The twinkle-eye shaders: the specular limit they upload and the view matrix they copy.
#include "gfx/shader/twinkle_eye_shader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/model/camera.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace twinkle_eye_test {

// The vertex code declares the matrix only when asked; the pixel code the uploaded limit and
// the two scales.
z64test::ShaderFilePlan twinklePlan(bool usesMatrix) {
    // With usesMatrix false the vertex blob carries no constants at all, so the shader still
    // builds and only the use of the matrix differs between the two plans.
    z64test::ShaderFilePlan plan;
    plan.name = "twinkle";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    std::vector<z64test::BlobConstant> vertex;
    if (usesMatrix) vertex.push_back({"mTwinkleW2V", 2, 2, 3, 4, 4, 4, 4});
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, vertex)};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0,
                                        {{"prvSpMax", 2, 0, 3, 0, 1, 1, 1},
                                         {"mTwinkleRGBScale", 2, 0, 3, 1, 1, 1, 1},
                                         {"mTwinkleAlphaScale", 2, 0, 3, 2, 1, 1, 1}})};
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return plan;
}

// Fixture whose view reads the fixture's own camera, so a test moves the camera in place and the
// next commit sees it.
class TwinkleEyeTest : public testing::ShaderFixture {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked before the fixture goes on.
        ShaderFixture::SetUp();
        if (HasFatalFailure()) return;
        view.camera = &camera;
    }
    // Gives a shader that is activated and has technique 0 selected, or null when creation or
    // either step fails; each test therefore checks the result first.
    template <class T>
    T* make(bool usesMatrix) {
        T* s = makeShader<T>(twinklePlan(usesMatrix));
        if (s && !(s->activate() && s->setTechnique(0))) return nullptr;
        return s;
    }
    // Counts log lines, not occurrences. The opening bracket and the comma enclose the whole name,
    // so a longer name that merely contains it is not counted.
    std::size_t uploadsOf(const std::string& name) const {
        std::size_t n = 0;
        for (const std::string& line : log())
            if (line.find("(" + name + ",") != std::string::npos) ++n;
        return n;
    }
    static float value(const CShader* s, std::uint32_t slot) {
        return s->ownBlock()->slot(slot)->value.f[0];
    }
    // Element 0 becomes 0.5 so the view differs from the identity whatever x is; a second call
    // with another x changes element 12 alone.
    void moveCamera(float x) {
        camera.view[12] = x;
        camera.view[0] = 0.5f;
    }

    CCamera camera;
};

static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST_F(TwinkleEyeTest, ReadyValuesAndTheMatrixStorage) {
    CTwinkleEyeTranslucenceShader* s = make<CTwinkleEyeTranslucenceShader>(true);
    ASSERT_NE(s, nullptr);
    const CShaderParameterBlock* own = s->ownBlock();
    EXPECT_EQ(own->m_table, &kTwinkleEyeTranslucenceShaderTable);
    EXPECT_EQ(value(s, TWINKLE_SPECULAR_MAX), 0.0f);
    // The largest finite float is already in place before the first commit, matching the limit of
    // 0 above it.
    EXPECT_EQ(value(s, TWINKLE_UPLOADED_SPECULAR_MAX), 3.4028235e38f);
    EXPECT_EQ(value(s, TWINKLE_RGB_SCALE), 1.0f);
    EXPECT_EQ(value(s, TWINKLE_ALPHA_SCALE), 1.0f);
    const SShaderParamSlot* matrix = own->slot(TWINKLE_W2V);
    EXPECT_EQ(matrix->storage, SHADER_STORAGE_POINTER_ALT);
    // The slot refers to the shader's own array and holds no copy, so the contents can change
    // without the slot changing.
    EXPECT_EQ(matrix->value.ref.data, s->viewMatrix());
    EXPECT_EQ(std::memcmp(s->viewMatrix(), kIdentity, sizeof kIdentity), 0);
    // Stages and types of the table.
    struct Row {
        std::uint8_t flags, type;
    };
    const Row rows[] = {{SHADER_PARAM_VERTEX, SHADER_PARAM_MATRIX},
                        {0, SHADER_PARAM_FLOAT},
                        {SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT},
                        {SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT},
                        {SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT}};
    // The first three rows are also checked against the plain shader's table, names included,
    // because both classes use the same slot numbers for them.
    for (std::uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kTwinkleEyeTranslucenceShaderParams[i].flags, rows[i].flags);
        EXPECT_EQ(kTwinkleEyeTranslucenceShaderParams[i].type, rows[i].type);
        if (i < 3) {
            EXPECT_STREQ(kTwinkleEyeShaderParams[i].name,
                         kTwinkleEyeTranslucenceShaderParams[i].name);
            EXPECT_EQ(kTwinkleEyeShaderParams[i].flags, rows[i].flags);
            EXPECT_EQ(kTwinkleEyeShaderParams[i].type, rows[i].type);
        }
    }
}

TEST_F(TwinkleEyeTest, ZeroSpecularLimitUploadsTheLargestFloat) {
    CTwinkleEyeShader* s = make<CTwinkleEyeShader>(true);
    ASSERT_NE(s, nullptr);
    clearLog();
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(uploadsOf("prvSpMax"), 1u);
    EXPECT_EQ(value(s, TWINKLE_UPLOADED_SPECULAR_MAX), 3.4028235e38f);
    struct Step {
        float limit;
        float uploaded;
        std::size_t uploads;
    };
    // The steps build on each other: 5 uploads once, 5 again uploads nothing, 0 turns into the
    // largest float, and -2 passes unchanged, so only zero is replaced.
    const Step steps[] = {
        {5.0f, 5.0f, 1}, {5.0f, 5.0f, 0}, {0.0f, 3.4028235e38f, 1}, {-2.0f, -2.0f, 1}};
    for (const Step& k : steps) {
        SCOPED_TRACE(k.limit);
        ASSERT_TRUE(s->setParameterByName("spMax", SHADER_PARAM_FLOAT, 1, &k.limit));
        // Cleared after the parameter is set, so the count covers the commit alone.
        clearLog();
        ASSERT_TRUE(s->commit());
        EXPECT_EQ(value(s, TWINKLE_UPLOADED_SPECULAR_MAX), k.uploaded);
        EXPECT_EQ(uploadsOf("prvSpMax"), k.uploads);
    }
}

TEST_F(TwinkleEyeTest, ViewMatrixCopiedOnlyWhenUsedAndChanged) {
    CTwinkleEyeShader* used = make<CTwinkleEyeShader>(true);
    ASSERT_NE(used, nullptr);
    moveCamera(3.0f);
    clearLog();
    ASSERT_TRUE(used->commit());
    EXPECT_EQ(std::memcmp(used->viewMatrix(), camera.view, sizeof camera.view), 0);
    EXPECT_EQ(uploadsOf("mTwinkleW2V"), 1u);
    // The same camera: nothing marked, nothing uploaded.
    clearLog();
    ASSERT_TRUE(used->commit());
    EXPECT_EQ(uploadsOf("mTwinkleW2V"), 0u);
    // The shift binds tighter than the mask, so this reads the single dirty bit of the matrix
    // slot.
    EXPECT_EQ(used->ownBlock()->m_dirty >> TWINKLE_W2V & 1, 0u);
    // One changed element out of sixteen is enough for a new copy and one upload.
    moveCamera(-1.0f);
    clearLog();
    ASSERT_TRUE(used->commit());
    EXPECT_EQ(used->viewMatrix()[12], -1.0f);
    EXPECT_EQ(uploadsOf("mTwinkleW2V"), 1u);

    // A technique that does not use the matrix keeps the identity.
    CTwinkleEyeTranslucenceShader* unused = make<CTwinkleEyeTranslucenceShader>(false);
    ASSERT_NE(unused, nullptr);
    // The camera was moved above and is no longer the identity, so an unchanged matrix here shows
    // that the copy was skipped.
    ASSERT_TRUE(unused->commit());
    EXPECT_EQ(std::memcmp(unused->viewMatrix(), kIdentity, sizeof kIdentity), 0);
    EXPECT_EQ(unused->ownBlock()->m_dirty >> TWINKLE_W2V & 1, 0u);
}

TEST_F(TwinkleEyeTest, TranslucenceScalesAreCompareAndSet) {
    CTwinkleEyeTranslucenceShader* s = make<CTwinkleEyeTranslucenceShader>(true);
    ASSERT_NE(s, nullptr);
    // This commit clears the dirty bits left from set-up; without it the check for an empty mask
    // below would prove nothing.
    ASSERT_TRUE(s->commit());
    CShaderParameterBlock* own = s->ownBlock();
    // Both scales already stand at 1.0, so these calls must leave no dirty bit.
    s->setRGBScale(1.0f);
    s->setAlphaScale(1.0f);
    EXPECT_EQ(own->m_dirty, 0u);
    s->setRGBScale(0.5f);
    s->setAlphaScale(0.25f);
    // The slot takes the new value at once; the commit only uploads it.
    EXPECT_EQ(value(s, TWINKLE_RGB_SCALE), 0.5f);
    EXPECT_EQ(value(s, TWINKLE_ALPHA_SCALE), 0.25f);
    clearLog();
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(uploadsOf("mTwinkleRGBScale"), 1u);
    EXPECT_EQ(uploadsOf("mTwinkleAlphaScale"), 1u);
}

}  // namespace twinkle_eye_test
}  // namespace mgfx
