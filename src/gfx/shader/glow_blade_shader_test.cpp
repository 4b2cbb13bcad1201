// The glow-blade shader: its amplitude over the owner's clock and the cull mode it draws with.
#include "gfx/shader/glow_blade_shader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace glow_blade_test {

// The vertex code declares g_fAmplitude alone and the pixel code declares no constants, so the
// amplitude is the one parameter of the glow table that this plan's shaders name.
z64test::ShaderFilePlan glowPlan() {
    z64test::ShaderFilePlan plan;
    plan.name = "glow";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {{"g_fAmplitude", 2, 0, 3, 10, 1, 1, 1}})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return plan;
}

class GlowBladeTest : public testing::ShaderFixture {
protected:
    CGlowBladeShader* make() { return makeShader<CGlowBladeShader>(glowPlan()); }
    // Reads the block's copy of the value, not what the device received. The slot is used
    // unchecked, so the shader must have been made successfully.
    static float amplitude(const CGlowBladeShader* s) {
        return s->ownBlock()->slot(GLOW_AMPLITUDE)->value.f[0];
    }
    // A failed ASSERT here returns from this helper only. The calling test is marked as failed but
    // runs on.
    static void setParams(CGlowBladeShader* s, float base, float swing, std::int32_t pulse) {
        const float params[2] = {base, swing};
        ASSERT_TRUE(s->ownBlock()->setValue(GLOW_PARAMS, SHADER_PARAM_FLOAT2, params));
        ASSERT_TRUE(s->ownBlock()->setValue(GLOW_PULSE, SHADER_PARAM_INT, &pulse));
    }
};

TEST_F(GlowBladeTest, TableNamesTypesAndStages) {
    struct Row {
        const char* name;
        std::uint8_t flags, type;
    };
    const Row rows[] = {{"g_fAmplitude", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT},
                        {"alpha_offset", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT},
                        {"threshold", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT},
                        {"params", 0, SHADER_PARAM_FLOAT2},
                        {"pulse", 0, SHADER_PARAM_INT}};
    // An ASSERT, because the loop below indexes five entries and must not run on a shorter table.
    ASSERT_EQ(kGlowBladeShaderTable.count, 5u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(kGlowBladeShaderParams[i].name, rows[i].name);
        EXPECT_EQ(kGlowBladeShaderParams[i].flags, rows[i].flags);
        EXPECT_EQ(kGlowBladeShaderParams[i].type, rows[i].type);
        EXPECT_EQ(kGlowBladeShaderParams[i].count, 0u);
    }
}

TEST_F(GlowBladeTest, AmplitudeFollowsTheFractionOfTheClock) {
    struct Case {
        const char* what;
        float base, swing;
        std::int32_t pulse;
        float seconds;
        std::uint32_t hours;
        float want;
    };
    // The fractions 0.25, 0.5 and 0.75 are exact in binary, so dropping the whole seconds adds no
    // error. For 1.75 with pulse 2 the angle is 0.75 * 2 * pi, the sine is -1 and 1 - 0.5 gives
    // 0.5.
    const Case cases[] = {
        {"pulse 0 at 0", 0.75f, 0.5f, 0, 0.0f, 0, 0.75f},
        {"pulse 0 at a quarter", 0.75f, 0.5f, 0, 0.25f, 0, 0.75f},
        {"pulse 0 hours later", 0.75f, 0.5f, 0, 12.6f, 7, 0.75f},
        {"a quarter, two half-waves: sin(pi/2)", 1.0f, 0.5f, 2, 0.25f, 0, 1.5f},
        {"whole seconds drop out", 1.0f, 0.5f, 2, 3.25f, 0, 1.5f},
        {"whole hours drop out", 1.0f, 0.5f, 2, 0.25f, 40, 1.5f},
        {"three quarters: sin(3pi/2)", 1.0f, 0.5f, 2, 1.75f, 0, 0.5f},
        {"one half-wave at a half: sin(pi/2)", 0.0f, 2.0f, 1, 0.5f, 0, 2.0f},
    };
    CGlowBladeShader* s = make();
    ASSERT_NE(s, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        setParams(s, k.base, k.swing, k.pulse);
        s->setClock(k.seconds, k.hours);
        // Neither activation nor a technique comes before this commit, and its result is ignored:
        // the amplitude is written to the block before the base commit runs.
        s->commit();
        // The tolerance leaves room for the rounding of pi and the error of fastSin.
        EXPECT_NEAR(amplitude(s), k.want, 2e-5f);
    }
    // Pulse 0 gives params.x exactly, whatever the swing.
    setParams(s, 0.3f, 9.0f, 0);
    s->setClock(0.37f, 3);
    s->commit();
    // Exact equality holds only if fastSin(0) is exactly 0, so that the swing of 9 adds nothing to
    // 0.3.
    EXPECT_EQ(amplitude(s), 0.3f);
}

TEST_F(GlowBladeTest, AmplitudeIsUploadedOnlyWhenItChanges) {
    CGlowBladeShader* s = make();
    ASSERT_NE(s, nullptr);
    setParams(s, 1.0f, 0.5f, 2);
    s->setClock(0.25f, 0);
    ASSERT_TRUE(s->activate());
    ASSERT_TRUE(s->setTechnique(0));
    // Cleared after activation and technique selection, so that the count below covers the commit
    // alone.
    clearLog();
    ASSERT_TRUE(s->commit());
    const auto uploads = [this] {
        std::size_t n = 0;
        // The opening bracket and the comma pin the match to the whole name as the first argument
        // of a logged call.
        for (const std::string& line : log())
            if (line.find("(g_fAmplitude,") != std::string::npos) ++n;
        return n;
    };
    EXPECT_EQ(uploads(), 1u);
    clearLog();
    // The fraction is 0.25 again, so the amplitude stays 1.5 and the commit has nothing new to
    // send.
    s->setClock(1.25f, 0);  // the same phase
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(uploads(), 0u);
    // The fraction becomes 0.75 and the amplitude falls from 1.5 to 0.5, which must cause one
    // upload.
    s->setClock(1.75f, 0);
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(uploads(), 1u);
    s->detachTextureSet();
}

TEST_F(GlowBladeTest, CullsClockwiseBetweenActivationAndDetach) {
    CGlowBladeShader* s = make();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->requestedCullMode(), 2);
    // Starting from 1 and 3, both the change at activation and the return at detach are seen.
    // Starting from 2 covers the path where the mode already fits and must stay as it is.
    for (std::uint32_t before : {1u, 3u, 2u}) {
        SCOPED_TRACE(before);
        device->setCullMode(before);
        ASSERT_TRUE(s->activate());
        EXPECT_EQ(device->getCachedCullMode(), 2u);
        ASSERT_TRUE(s->setTechnique(0));
        ASSERT_TRUE(s->commit());
        // Checked again after the commit, since the mode has to last until the texture set is
        // detached.
        EXPECT_EQ(device->getCachedCullMode(), 2u);
        s->detachTextureSet();
        EXPECT_EQ(device->getCachedCullMode(), before);
    }
}

}  // namespace glow_blade_test
}  // namespace mgfx
