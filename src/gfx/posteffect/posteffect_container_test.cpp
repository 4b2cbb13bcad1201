// Parameter containers: node order, lookups, setters, private render textures, and how values
// reach the shader.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/posteffect/posteffect_core_test_support.h"

namespace mgfx::testing {
namespace {

using PostEffectContainerTest = PostEffectCoreTest;

// Builds effects from in-memory plans and drives their parameter containers and the shader's value
// store through the public calls. The plan made here extends the small plan with a vector
// parameter, a user texture and a private work texture, which land at texture records 1 and 2.
// Values go into a container first and reach the shader only when setParameters is called with
// that container. Containers hold a reference on their effect, so the tests release them first and
// can then expect the effect's last release to return 0.
z64test::ZpsPlan containerTestPlan() {
    z64test::ZpsPlan plan = z64test::zpsSmallPlan();
    z64test::ZpsParameter v3;
    v3.name = "g_vThree";
    v3.semantic = "THREE";
    v3.typeCode = 3;  // 1 x 3
    v3.value = {0, 0, 128, 63, 0, 0, 0, 64, 0, 0, 64, 64};
    // The node is expected at position 1 even though only secondContainer is set.
    v3.inContainer = false;
    v3.secondContainer = true;
    plan.parameters.push_back(v3);
    z64test::ZpsTexture user;
    user.name = "UserTex";
    user.kind = 5;
    plan.textures.push_back(user);
    z64test::ZpsTexture work;
    work.name = "WorkTex";
    work.semantic = "WORK";
    work.kind = 4;
    work.format = 0;
    plan.textures.push_back(work);
    return plan;
}

TEST_F(PostEffectContainerTest, NodesLookupsAndSetters) {
    CPostEffect* effect = build(containerTestPlan());
    ASSERT_NE(effect, nullptr);
    CPostEffectParamContainer* c = effect->createParamContainer(0);
    ASSERT_NE(c, nullptr);
    // The nodes are g_vColor, g_vThree and UserTex. WorkTex is kind 4 and gets a private render
    // texture instead of a node.
    EXPECT_EQ(c->getNodeCount(), 3u);
    EXPECT_EQ(c->findParameter("g_vColor"), 0);
    EXPECT_EQ(c->findParameter("g_vThree"), 1);
    EXPECT_EQ(c->findParameterBySemantic("THREE"), 1);
    EXPECT_EQ(c->findParameter("UserTex"), 2);  // texture nodes follow

    // Size mismatch fails and changes nothing.
    const float four = 9.0f;
    // The parameter holds 12 bytes and only 4 are offered. The value read back below must still
    // start with 1, not 9.
    EXPECT_FALSE(c->setParameterByName("g_vThree", &four, 4));
    std::uint32_t size = 0, type = 0, elements = 0;
    const void* value = c->getParameter("g_vThree", &size, &type, &elements);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(type, 3u);
    float got[3];
    std::memcpy(got, value, sizeof got);
    EXPECT_EQ(got[0], 1.0f);
    const float three[3] = {5.0f, 6.0f, 7.0f};
    EXPECT_TRUE(c->setParameterBySemantic("THREE", three, sizeof three));
    std::memcpy(got, c->getParameterByIndex(1, nullptr, nullptr, nullptr), sizeof got);
    EXPECT_EQ(got[2], 7.0f);
    // Position -1 is what a failed lookup returns, so a result passed on unchecked is refused.
    // Position 3 is one past the last node.
    EXPECT_FALSE(c->setParameterByIndex(-1, three, sizeof three));
    EXPECT_FALSE(c->setParameterByIndex(3, three, sizeof three));

    // Textures only on texture nodes.
    S_DX9_GD_TEXTURE record{};
    EXPECT_FALSE(c->setTextureByName("g_vColor", &record));
    EXPECT_TRUE(c->setTextureByName("UserTex", &record));
    EXPECT_TRUE(c->setTextureByIndex(2, &record));
    // The reverse also holds: a texture node refuses a plain value, even one of pointer size.
    EXPECT_FALSE(c->setParameterByIndex(2, &record, sizeof(void*)));

    // Unknown names.
    size = 5;
    // Starting from 5 shows that the failed lookup itself writes the zeros.
    elements = 5;
    EXPECT_EQ(c->getParameter("nope", &size, &type, &elements), nullptr);
    EXPECT_EQ(type, 0x7FFFFFFFu);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(elements, 0u);
    EXPECT_EQ(c->findParameter("nope"), -1);
    EXPECT_FALSE(c->setParameterByName("nope", three, sizeof three));

    // The user texture reaches the texture-pointer array.
    effect->getShader()->setParameters(c);
    // The shader's array goes by texture record, so UserTex is at 1 here although its node
    // position is 2.
    EXPECT_EQ(effect->getShader()->getTexturePointer(1), &record);

    // One private render texture per kind-4 record.
    ASSERT_EQ(c->getRenderTextureCount(), 1u);
    EXPECT_EQ(c->getRenderTexture(0)->recordIndex, 2u);
    EXPECT_NE(c->getRenderTexture(0)->texture, nullptr);
    CPostEffectParamContainer* c2 = effect->createParamContainer(0);
    ASSERT_NE(c2, nullptr);
    // Each container owns its textures, so two containers of one effect do not draw into the same
    // work texture.
    EXPECT_NE(c2->getRenderTexture(0)->texture, c->getRenderTexture(0)->texture);
    c2->release();
    c->release();
    EXPECT_EQ(effect->release(), 0);
}

TEST_F(PostEffectContainerTest, FailedPrivateTextureFailsTheContainer) {
    z64test::ZpsPlan plan = containerTestPlan();
    // Record 2 is WorkTex. The effect still builds with this format, because the private texture
    // is made per container.
    plan.textures[2].format = 0xFFFF;
    CPostEffect* effect = build(plan);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->createParamContainer(0), nullptr);
    // The failed container must have given back its reference on the effect.
    EXPECT_EQ(effect->getRefCount(), 1);
    EXPECT_EQ(effect->release(), 0);
}

TEST_F(PostEffectContainerTest, TwoContainersLeaveTheLastValueWritten) {
    CPostEffect* effect = build(z64test::zpsSmallPlan());
    ASSERT_NE(effect, nullptr);
    CPostEffectShader* shader = effect->getShader();
    CPostEffectParamContainer* a = effect->createParamContainer(0);
    CPostEffectParamContainer* b = effect->createParamContainer(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // This first round sends both containers' starting values, so that only the later change to a
    // is dirty.
    shader->setParameters(a);
    shader->setParameters(b);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(a->setParameterByName("g_vColor", red, sizeof red));
    shader->setParameters(a);
    shader->setParameters(b);  // b's value is not dirty: not copied
    float live[4];
    std::memcpy(live, shader->getParameterValue(0), sizeof live);
    // Red has 0 in this component, so it shows that a's colour is still live after b was applied.
    EXPECT_EQ(live[1], 0.0f);
    a->release();
    b->release();
    effect->release();
}

TEST_F(PostEffectContainerTest, ShaderValueSetters) {
    CPostEffect* effect = build(containerTestPlan());
    ASSERT_NE(effect, nullptr);
    CPostEffectShader* shader = effect->getShader();
    const float two[2] = {3.0f, 4.0f};
    // The shader's setters accept fewer bytes than the parameter holds, unlike the container's,
    // and refuse only more.
    EXPECT_TRUE(shader->setValueByName("g_vThree", two, sizeof two));
    EXPECT_TRUE(shader->setValueBySemantic("THREE", two, sizeof two));
    const float five[5] = {};
    EXPECT_FALSE(shader->setValueByName("g_vThree", five, sizeof five));
    EXPECT_FALSE(shader->setValueByName("nope", two, sizeof two));
    float live[3];
    std::memcpy(live, shader->getParameterValue(1), sizeof live);
    EXPECT_EQ(live[0], 3.0f);
    // The short data repeats from its start: 3, 4 fills three floats as 3, 4, 3.
    EXPECT_EQ(live[2], 3.0f);
    effect->release();
}

}  // namespace
}  // namespace mgfx::testing
