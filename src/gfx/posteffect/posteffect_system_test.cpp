// The post-effect system: the singleton, the registry link, functor lookups, render-texture
// sizing and the vertex-shader cache.
#include <gtest/gtest.h>

#include <typeinfo>

#include "gfx/posteffect/posteffect_core_test_support.h"
#include "gfx/posteffect/posteffect_functor.h"
#include "gfx/posteffect/posteffect_vertex_shader.h"
#include "system/mgfx/string_hash.h"

namespace mgfx::testing {
namespace {

using PostEffectSystemTest = PostEffectCoreTest;

// Pins down what callers of the post-effect system can rely on: one shared instance, a linked
// registry of functor creators, functors built by name in caller memory, render-texture size
// arithmetic, and vertex shaders shared per bank and sampling index. Most cases run on the
// fixture's device and peSystem, while the sizing table calls a static function and needs neither.
// References are balanced by hand, so a test that obtains an effect, functor or shader releases it
// before it ends.
TEST_F(PostEffectSystemTest, CreateTwiceGivesOneObjectWithTheQuad) {
    EXPECT_EQ(CPostEffectSystem::create(nullptr, device), peSystem);
    EXPECT_EQ(CPostEffectSystem::getInstance(), peSystem);
    // A repeated create adds no reference, so it does not oblige the caller to a second release.
    EXPECT_EQ(peSystem->getRefCount(), 1);
    ASSERT_NE(peSystem->getQuadStream(), nullptr);
    // Four vertices of 24 bytes, 96 in total, matching the kQuadStride that the vertex shaders
    // bind the stream with.
    EXPECT_EQ(peSystem->getQuadStream()->m_size, 4u * 24u);
    ASSERT_NE(peSystem->getQuadDeclaration(), nullptr);
    EXPECT_EQ(peSystem->getQuadDeclaration()->m_elementCount, 2u);
}

TEST_F(PostEffectSystemTest, RegistryKeepsItsOrderAndDestructionClearsTheLinks) {
    IPostEffectFunctorCreator* const* creators = postEffectFunctorCreators();
    std::uint32_t n = 0;
    for (IPostEffectFunctorCreator* c = peSystem->getFirstCreator(); c; c = c->getNext(), ++n) {
        // Bounds the walk, so a list that is too long or loops back stops here before creators[n]
        // reads past the array.
        ASSERT_LT(n, kPostEffectFunctorCreators);
        EXPECT_EQ(c, creators[n]) << n;
    }
    EXPECT_EQ(n, kPostEffectFunctorCreators);
    // Lookup goes by the exact registered spelling, "Imabe" included; the other spelling is an
    // unknown name and reports size 0.
    EXPECT_GT(peSystem->getFunctorSize("ImabeBasedColorCorrect"), 0u);
    EXPECT_EQ(peSystem->getFunctorSize("ImageBasedColorCorrect"), 0u);
    EXPECT_GT(peSystem->getFunctorSize("PostEffectFunctorDefault"), 0u);

    // These literals also appear in the zps writer's test, which ties the hash used for effect
    // files to the one used for lookups.
    EXPECT_EQ(hashPostEffectName("BrightnessAndContrast"), 0x2171F1BAu);
    EXPECT_EQ(hashPostEffectName("PostEffectFunctorDefault"), 0x2613B08Fu);
    // Null is a legal argument and hashes to 0 instead of being read.
    EXPECT_EQ(hashPostEffectName(nullptr), 0u);
    EXPECT_EQ(hashPostEffectName(""), 0u);

    safeRelease(creator);
    // Zero shows that this was the last reference; the pointer is then cleared so that nothing
    // later touches the destroyed system.
    EXPECT_EQ(peSystem->release(), 0);
    peSystem = nullptr;
    EXPECT_EQ(CPostEffectSystem::getInstance(), nullptr);
    // The next links live in the creators, which outlast the system, so its destruction has to
    // reset them.
    for (std::uint32_t i = 0; i < kPostEffectFunctorCreators; ++i)
        EXPECT_EQ(creators[i]->getNext(), nullptr) << i;
}

TEST_F(PostEffectSystemTest, CreateFunctorByName) {
    alignas(16) unsigned char memory[4096] = {};
    // The functor is constructed in the caller's buffer, so its size is checked against the 4096
    // bytes before anything is built.
    const std::uint32_t size = peSystem->getFunctorSize("PostEffectFunctorDefault");
    ASSERT_LE(size, sizeof(memory));
    std::uint32_t made = 0;
    CPostEffectFunctor* f = peSystem->createFunctor(memory, "PostEffectFunctorDefault", &made);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(made, size);
    EXPECT_EQ(f->getRefCount(), 1);
    EXPECT_EQ(f->release(), 0);
    // An unknown name gives null and also overwrites made, which still holds the size from the
    // successful call.
    EXPECT_EQ(peSystem->createFunctor(memory, "ImageBasedColorCorrect", &made), nullptr);
    EXPECT_EQ(made, 0u);
}

// On each axis the size is base times scale plus the fixed part: 1280 x 0.5 + 2 = 642. When scale
// and fixed part are both 0 the base size is used, so the same row keeps height 720. Results too
// large are capped at 65535, as the 1e30 row shows.
TEST(PostEffectSizing, RenderTextureSizes) {
    struct Case {
        std::uint32_t baseW, baseH;
        float scaleW, scaleH;
        std::uint32_t fixedW, fixedH;
        std::uint32_t w, h;
    } cases[] = {
        {1280, 720, 0.25f, 0.25f, 0, 0, 320, 180},
        {1280, 720, 0.0f, 0.0f, 256, 256, 256, 256},
        {1280, 720, 0.0f, 0.0f, 0, 0, 1280, 720},
        {640, 360, 0.0f, 0.0f, 0, 0, 640, 360},  // a base-size override
        {1280, 720, 0.5f, 0.0f, 2, 0, 642, 720},
        {1280, 720, 1e30f, 0.0f, 0, 0, 65535, 720},
    };
    for (const Case& c : cases) {
        std::uint32_t w = 0, h = 0;
        CPostEffectSystem::renderTextureSize(c.baseW, c.baseH, c.scaleW, c.scaleH, c.fixedW,
                                             c.fixedH, &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST_F(PostEffectSystemTest, RenderTexturesFollowTheScreenOrTheBaseSize) {
    z64test::ZpsPlan plan = z64test::zpsSmallPlan();
    plan.formats[0].widthScale = 0.25f;
    plan.formats[0].heightScale = 0.5f;
    CPostEffect* effect = build(plan);
    ASSERT_NE(effect, nullptr);
    CDX9Texture* t = effect->getTextureList()->getTexture(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_record.width, 16);   // 64 x 0.25
    EXPECT_EQ(t->m_record.height, 16);  // 32 x 0.5
    EXPECT_EQ(effect->release(), 0);

    // A base size stored in the file replaces the 64 x 32 screen: 400 x 0.25 = 100 and 200 x 0.5 =
    // 100.
    const std::uint32_t base[2] = {400, 200};
    effect = build(z64test::zpsFile(plan), base);
    ASSERT_NE(effect, nullptr);
    std::uint32_t w = 0, h = 0;
    EXPECT_TRUE(effect->getShader()->getBaseSize(&w, &h));
    EXPECT_EQ(w, 400u);
    t = effect->getTextureList()->getTexture(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_record.width, 100);
    EXPECT_EQ(t->m_record.height, 100);
    EXPECT_EQ(effect->release(), 0);
}

TEST_F(PostEffectSystemTest, VertexShaderCacheByBank) {
    const std::vector<std::uint8_t> code = z64test::zpsVertexCode(true, 3);
    const auto* words = reinterpret_cast<const std::uint32_t*>(code.data());
    const auto bytes = static_cast<std::uint32_t>(code.size());
    CPostEffectVertexShader* a = peSystem->getVertexShader(4, 4, words, bytes);
    CPostEffectVertexShader* b = peSystem->getVertexShader(4, 4, words, bytes);
    // Same sampling index in another bank, which must give a separate object.
    CPostEffectVertexShader* c = peSystem->getVertexShader(2, 4, words, bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->getOffsetRegisterCount(), 3u);
    // The lookup adds no reference; the final count check depends on that.
    EXPECT_EQ(peSystem->findCachedVertexShader(4, 4), a);
    // Index 256 is the user shader, which is not cached: each call builds a new object whose
    // single reference belongs to the caller.
    CPostEffectVertexShader* u1 = peSystem->getVertexShader(0, 256, words, bytes);
    CPostEffectVertexShader* u2 = peSystem->getVertexShader(0, 256, words, bytes);
    ASSERT_NE(u1, nullptr);
    EXPECT_NE(u1, u2);
    EXPECT_EQ(u1->getRefCount(), 1);
    // Index 9 is just past the family's 0..8 and is not 256, so nothing is built; the next call is
    // refused for its bank, since index 0 is valid.
    EXPECT_EQ(peSystem->getVertexShader(0, 9, words, bytes), nullptr);
    EXPECT_EQ(peSystem->getVertexShader(5, 0, words, bytes), nullptr);
    // a and b are one object, so it is released twice: 3 references, one from the cache and two
    // from the calls, drop to 1.
    for (CPostEffectVertexShader* s : {a, b, c, u1, u2}) s->release();
    EXPECT_EQ(a->getRefCount(), 1);  // the cache's
}

TEST_F(PostEffectSystemTest, EachSamplingIndexBuildsItsOwnFamilyMember) {
    const std::vector<std::uint8_t> code = z64test::zpsVertexCode(true, 3);
    const auto* words = reinterpret_cast<const std::uint32_t*>(code.data());
    const auto bytes = static_cast<std::uint32_t>(code.size());
    struct Case {
        std::uint32_t index;
        const std::type_info& type;
        std::uint32_t registers;
    };
    // The index is not the tap count: 4 selects the 5-tap class. Registers are half the taps
    // rounded up, so 5 taps need 3 and 16 need 8; index 0 and the user shader have no offset
    // table.
    const Case cases[] = {
        {0, typeid(CPostEffectVertexShaderSampling_1), 0},
        {1, typeid(CPostEffectVertexShaderSampling_4), 2},
        {2, typeid(CPostEffectVertexShaderSampling_8), 4},
        {3, typeid(CPostEffectVertexShaderSampling_16), 8},
        {4, typeid(CPostEffectVertexShaderSampling_5), 3},
        {5, typeid(CPostEffectVertexShaderSampling_7), 4},
        {6, typeid(CPostEffectVertexShaderSampling_9), 5},
        {7, typeid(CPostEffectVertexShaderSampling_11), 6},
        {8, typeid(CPostEffectVertexShaderSampling_13), 7},
        {CPostEffectVertexShader::kUserSampling, typeid(CPostEffectVertexShaderUser), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Every case passes the same code, so the class and register count can only come from the
        // index.
        CPostEffectVertexShader* shader = peSystem->getVertexShader(1, c.index, words, bytes);
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(typeid(*shader) == c.type) << typeid(*shader).name();
        EXPECT_EQ(shader->getOffsetRegisterCount(), c.registers);
        EXPECT_EQ(shader->samplingIndex, c.index);
        shader->release();
    }
}

}  // namespace
}  // namespace mgfx::testing
