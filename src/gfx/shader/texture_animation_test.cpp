// Texture animation accessories on writer-made shader files: the offset from the timer and the
// two vectors, the register halves, the technique bindings that give the coordinate set, the
// all-kinds accessory and the creators.
#include "gfx/shader/texture_animation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gfx/shader/shader_accessory_test_support.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "gfx/shader/shader_state_manager.h"
#include "gfx/shader/standard_shader.h"
#include "platform/d3d9/programs.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace texture_animation_test {

using SM = CShaderStateManager;
using Vec4 = std::array<float, 4>;

// Coordinate set n lives in entry n / 2 of this table, in x, y when n is even and in z, w when it
// is odd: set 5 is entry 2 ("txTrs45"), components 2 and 3.
constexpr std::uint32_t kRegisters[4] = {SM::G_TXTRS01, SM::G_TXTRS23, SM::G_TXTRS45,
                                         SM::G_TXTRS67};
// Same order as kRegisters; the tests index both tables with one i.
constexpr const char* kRegisterNames[4] = {"txTrs01", "txTrs23", "txTrs45", "txTrs67"};
constexpr float kInf = std::numeric_limits<float>::infinity();

// One sampler binding of a technique: the two usage codes a shader-texture accessory searches for,
// and the coordinate set it then animates.
struct Binding {
    std::uint16_t first, second;
    std::int16_t stage;
};

// One technique whose vertex code declares the translation registers of 'declared' (bit i:
// register i at c8 + i) and runs the scrolled transform on stage 0's half; the pixel code copies
// sampler 0. Every technique record carries the bindings.
z64test::ShaderFilePlan animationPlan(const std::vector<std::string>& accessories,
                                      const std::vector<Binding>& bindings = {},
                                      unsigned declared = 0xF, std::uint32_t layers = 0) {
    z64test::ShaderFilePlan plan;
    plan.name = "texanim";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    std::vector<z64test::BlobConstant> constants;
    // Bit i puts the register into the program's constants and into globalMask together, so 0x1
    // gives a technique that uses "txTrs01" at c8 and none of the other three.
    for (unsigned i = 0; i < 4; ++i)
        if (declared >> i & 1) {
            constants.push_back(
                {kRegisterNames[i], 2, 1, 3, static_cast<std::uint16_t>(8 + i), 1, 1, 4});
            plan.globalMask |= std::uint64_t{1} << kRegisters[i];
        }
    plan.vertexCode = {z64test::codeBlobWithProgram(
        false, 3, 0, constants, {d3d9::kVertexTransformScroll, 0, d3d9::kNoRegister, 8})};
    plan.pixelCode = {z64test::codeBlobWithProgram(true, 3, 0, {{"sTex", 3, 4, 12, 0, 1, 1, 1, 1}},
                                                   {d3d9::kPixelCopy, 0})};
    // With 0 layers the plan gets no stage entry at all; only the all-kinds test asks for layers,
    // to give the colour kinds their stages.
    if (layers) {
        z64test::ShaderStageConfig stages;
        stages.stageCount = layers;
        plan.table4 = {z64test::shaderStageEntry(stages)};
    }
    std::vector<z64test::ShaderSamplerBinding> list;
    // The name is built from the current list size, so the samplers become "sMap0", "sMap1" and so
    // on, in the order of the bindings.
    for (const Binding& b : bindings)
        list.push_back({b.first, b.second, -1, b.stage, "sMap" + std::to_string(list.size())});
    z64test::fillShaderTechniques(plan, list);
    for (const std::string& name : accessories) plan.accessories.push_back({name, 0, {}});
    return plan;
}

// The accessory of the name as class A, or null.
template <class A>
A* accessoryAs(CShader* s, const char* name) {
    // The dynamic_cast gives null both for a name the shader lacks and for an accessory of another
    // class, so callers assert on the result before using it.
    return dynamic_cast<A*>(static_cast<CShaderAccessory*>(s->findAccessory(name)));
}

// The coordinate set of a shader-texture accessory of any usage code.
struct StageOf {
    // 'found' tells that one of the listed classes matched, 'has' that this accessory has a
    // coordinate set; 'stage' means something only when both are true.
    bool found = false, has = false;
    std::int32_t stage = 0;
};
// The usage code is a template argument, so it can't be looked up at run time. The fold over the
// comma operator tries a cast to the class of each N in turn; if none fits, 'out' keeps found =
// false.
template <std::uint32_t... N>
StageOf stageOfAny(CShader* s, const char* name) {
    StageOf out;
    auto* a = static_cast<CShaderAccessory*>(s->findAccessory(name));
    (
        [&] {
            if (auto* t = dynamic_cast<CShaderTexAnimationAccTemplate<N>*>(a)) {
                out = {true, t->hasStage(), t->stage()};
            }
        }(),
        ...);
    return out;
}

class TextureAnimationTest : public testing::ShaderFixture {
protected:
    void SetUp() override {
        ShaderFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would use a manager that may not exist.
        if (HasFatalFailure()) return;
        // Runs again for every test; repeated registration must add no second creator, which the
        // creators' test checks by counting.
        registerTextureAnimationAccessories();
        registerTextureAnimationAllAccessory();
        global = manager->block(SM::BLOCK_GLOBAL);
        // Zero timer and zero registers give every test the same start. Tests that write one half
        // of a register rely on the other half being zero from here.
        setTimer(0, 0);
        for (std::uint32_t r : kRegisters) setCachedShaderVector(global, r, kZero.data());
    }

    // The time is z * y + x seconds, with z fixed at 3600: setTimer(1.5f, 2) stands for 7201.5 s.
    void setTimer(float x, float y) {
        const float v[4] = {x, y, 3600.0f, 0.0f};
        setCachedShaderVector(global, SM::G_TIMER, v);
    }
    CShader* make(const z64test::ShaderFilePlan& plan) { return makeShader<CStandardShader>(plan); }
    // The shader's parameter by name (both vectors of a pair in one call).
    static void setPair(CShader* s, const char* scrollName, Vec4 scroll, Vec4 sheet) {
        const std::int32_t n = s->ownParameterIndex(scrollName);
        ASSERT_GE(n, 0) << scrollName;
        const auto i = static_cast<std::uint32_t>(n);
        ASSERT_TRUE(s->ownBlock()->setValue(i, SHADER_PARAM_FLOAT4, scroll.data()));
        // Only the scroll vector is looked up by name; the sheet vector is taken to be the next
        // parameter, an order that AccessoriesOfOneShaderTakeConsecutiveParameters checks.
        ASSERT_TRUE(s->ownBlock()->setValue(i + 1, SHADER_PARAM_FLOAT4, sheet.data()));
    }
    static Vec4 ownValue(CShader* s, const char* name) {
        const std::int32_t n = s->ownParameterIndex(name);
        // A missing parameter yields -1 in all components, which equals none of the values the
        // tests expect, so the comparison fails instead of a slot being read with a negative
        // index.
        if (n < 0) return {-1, -1, -1, -1};
        const float* f = s->ownBlock()->slot(static_cast<std::uint32_t>(n))->value.f;
        return {f[0], f[1], f[2], f[3]};
    }
    Vec4 reg(std::uint32_t r) const {
        const float* f = global->slot(r)->value.f;
        return {f[0], f[1], f[2], f[3]};
    }
    // The block keeps one dirty bit per slot, at the slot's own index. Tests clear m_dirty first,
    // so that a set bit can only come from the call under test.
    bool dirty(std::uint32_t r) const { return (global->m_dirty >> r) & 1; }
    // Activate, technique 0 and commit, as a draw does.
    static void draw(CShader* s) {
        // The order matters: the technique decides which registers are in use, so it has to be set
        // before commit. A failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(s->activate());
        ASSERT_GT(s->getTechniqueCount(), 0u);
        ASSERT_TRUE(s->setTechnique(0));
        ASSERT_TRUE(s->commit());
    }

    static constexpr Vec4 kZero{0, 0, 0, 0};
    // Four different non-zero values, so that a component left alone can be told from one written
    // with zero or with a neighbour's value.
    static constexpr Vec4 kMarks{9, 8, 7, 6};
    CShaderParameterBlock* global = nullptr;
};

// ---- The offset -------------------------------------------------------------------------------

TEST_F(TextureAnimationTest, OffsetFollowsTheTimerScrollAndSheet) {
    // The scroll vector holds the speeds in x, y and the offsets in z, w; the sheet vector holds
    // columns, rows, seconds per frame and the start frame. u and v are the expected x and y of
    // "txTrs01".
    struct Case {
        const char* what;
        float x, y;  // "vTimer": t = 3600 y + x
        Vec4 scroll, sheet;
        float u, v;
    };
    // Sheet example: 0.55 s at 0.1 s per frame is frame 5; with 4 columns and 2 rows that is
    // column 5 % 4 = 1 and row 5 / 4 = 1, so the offset is (1/4, 1/2). Hours example: 3600 x
    // 0.0001 has the fraction 0.36, and two hours make it 0.72. In the skipped sheet cases the
    // offset has to stay (0, 0).
    const Case cases[] = {
        {"scroll at 3 s", 3.0f, 0, {0.5f, 0, 0, 0}, {}, 0.5f, 0},
        {"scroll at 7201.5 s: frac(3600.75)", 1.5f, 2, {0.5f, 0, 0, 0}, {}, 0.75f, 0},
        {"whole hours count through frac(z x speed)", 0, 2, {0.0001f, 0, 0, 0}, {}, 0.72f, 0},
        {"speed and offset in v", 2.0f, 0, {0, 0.1f, 0, 0.25f}, {}, 0, 0.45f},
        {"a negative speed keeps the sign of its fraction",
         1.0f,
         0,
         {-0.25f, 0, 0, 0},
         {},
         -0.25f,
         0},
        {"4 x 2 sheet at 0.55 s: frame 5", 0.55f, 0, {}, {4, 2, 0.1f, 0}, 0.25f, 0.5f},
        {"the start frame moves the frame on: 8 wraps to 0", 0.55f, 0, {}, {4, 2, 0.1f, 3}, 0, 0},
        {"the sheet after 1000 hours: frame 5", 0.7f, 1000, {}, {4, 2, 0.125f, 0}, 0.25f, 0.5f},
        {"scroll and sheet add", 1.0f, 0, {0.125f, 0, 0, 0}, {4, 2, 0.5f, 0}, 0.625f, 0},
        {"0 s per frame scrolls only", 1.0f, 0, {0.25f, 0, 0, 0}, {4, 2, 0, 0}, 0.25f, 0},
        {"columns near zero switch the sheet off", 1.0f, 0, {}, {1e-6f, 2, 0.1f, 0}, 0, 0},
        {"trunc(columns) 0 is skipped", 0.55f, 0, {}, {0.5f, 2, 0.1f, 0}, 0, 0},
        {"columns past an integer are skipped", 0.55f, 0, {}, {3e9f, 2, 0.1f, 0}, 0, 0},
        {"infinite columns are skipped", 0.55f, 0, {}, {kInf, 2, 0.1f, 0}, 0, 0},
        {"a frame past an integer is skipped", 0.5f, 1e6f, {}, {4, 2, 2e-5f, 0}, 0, 0},
    };
    // One shader serves all cases, since each case sets the timer and both vectors before its
    // draw.
    CShader* s = make(animationPlan({"TexAnimationColor0"}));
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setTimer(c.x, c.y);
        setPair(s, "txC0", c.scroll, c.sheet);
        draw(s);
        const Vec4 r = reg(SM::G_TXTRS01);
        // Compared with a tolerance of a few units in the last place, because fractions of
        // products such as 2 x 0.1 + 0.25 aren't exact in float.
        EXPECT_FLOAT_EQ(r[0], c.u);
        EXPECT_FLOAT_EQ(r[1], c.v);
    }
}

// A colour layer needs no binding: its own number is the coordinate set. Layer 3 writes entry 1
// ("txTrs23") in z, w.
TEST_F(TextureAnimationTest, EachStageWritesItsHalfOfItsRegister) {
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        // The marks are restored for each kind, so what the previous kind wrote can't pass for a
        // result of this one.
        for (std::uint32_t r : kRegisters) setCachedShaderVector(global, r, kMarks.data());
        CShader* s = make(animationPlan({textureAnimationAccessoryName(kind)}));
        ASSERT_NE(s, nullptr);
        setTimer(1.0f, 0);
        setPair(s, ("txC" + std::to_string(kind)).c_str(), {0.25f, 0.5f, 0, 0}, {});
        draw(s);
        for (std::uint32_t i = 0; i < 4; ++i) {
            Vec4 want = kMarks;
            // Only one half of one register may change; the marks expected everywhere else show
            // that the partner layer's half is carried over.
            if (i == kind / 2) {
                want[2 * (kind % 2)] = 0.25f;
                want[2 * (kind % 2) + 1] = 0.5f;
            }
            EXPECT_EQ(reg(kRegisters[i]), want) << kRegisterNames[i];
        }
    }
}

TEST_F(TextureAnimationTest, ARegisterTheTechniqueDoesNotUseIsNotWritten) {
    // Only "txTrs01" is declared; layer 2 writes "txTrs23".
    CShader* s = make(animationPlan({"TexAnimationColor2"}, {}, 0x1));
    ASSERT_NE(s, nullptr);
    setCachedShaderVector(global, SM::G_TXTRS23, kMarks.data());
    setTimer(1.0f, 0);
    setPair(s, "txC2", {0.25f, 0.5f, 0, 0}, {});
    draw(s);
    // The draw may have marked registers itself; clearing the bits leaves only what the direct
    // calls below do.
    global->m_dirty = 0;
    // The arguments after the shader are the first parameter of the pair, here 0 for "txC2", and
    // the coordinate set. The technique doesn't use "txTrs23", so the call reports false and
    // leaves both value and dirty bit alone.
    EXPECT_FALSE(applyTextureAnimation(s, 0, 2));
    EXPECT_EQ(reg(SM::G_TXTRS23), kMarks);
    EXPECT_FALSE(dirty(SM::G_TXTRS23));
    // The register in use takes the value; the same value again marks nothing.
    EXPECT_TRUE(applyTextureAnimation(s, 0, 0));
    EXPECT_EQ(reg(SM::G_TXTRS01), (Vec4{0.25f, 0.5f, 0, 0}));
    global->m_dirty = 0;
    // The same pair on set 1 fills z, w of the same register, which were still zero, so the
    // register changes and becomes dirty.
    EXPECT_TRUE(applyTextureAnimation(s, 0, 1));
    EXPECT_TRUE(dirty(SM::G_TXTRS01));
    global->m_dirty = 0;
    // True means that the register is in use, not that it changed: the repeated value still
    // returns true but sets no dirty bit.
    EXPECT_TRUE(applyTextureAnimation(s, 0, 1));
    EXPECT_FALSE(dirty(SM::G_TXTRS01));
    // Coordinate sets outside 0..7 name no register of the block.
    for (std::int32_t stage : {-1, -2, 8, 9, 100}) {
        SCOPED_TRACE(stage);
        // A negative set needs a test of its own, because -1 / 2 is 0 in C++ and would otherwise
        // select "txTrs01".
        EXPECT_FALSE(applyTextureAnimation(s, 0, stage));
        EXPECT_EQ(global->m_dirty, 0u);
    }
}

TEST_F(TextureAnimationTest, ReadinessClearsTheScrollAndForColourLayersTheSheet) {
    // sheetCleared separates the colour layers, whose sheet vector is reset as well, from the
    // shader textures, which keep theirs.
    struct Case {
        const char* accessory;
        const char* scroll;
        const char* sheet;
        bool sheetCleared;
    };
    const Case cases[] = {
        {"TexAnimationColor1", "txC1", "txCrC1", true},
        {"TexAnimationNormalMap", "txNm", "txCrNm", false},
        {"TexAnimationOcclusionMap", "txOc", "txCrOc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accessory);
        CShader* s = make(animationPlan({c.accessory}));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(ownValue(s, c.scroll), kZero);
        EXPECT_EQ(ownValue(s, c.sheet), kZero);
        setPair(s, c.scroll, {1, 2, 3, 4}, {4, 2, 0.1f, 1});
        // isReady() has a side effect: it zeroes the scroll vector. Values set before it are lost,
        // so a scroll has to be set after the shader has become ready.
        EXPECT_TRUE(s->isReady());
        EXPECT_EQ(ownValue(s, c.scroll), kZero);
        const Vec4 kept{4, 2, 0.1f, 1};
        EXPECT_EQ(ownValue(s, c.sheet), c.sheetCleared ? kZero : kept);
    }
}

TEST_F(TextureAnimationTest, AccessoriesOfOneShaderTakeConsecutiveParameters) {
    CShader* s = make(animationPlan({"TexAnimationColor3", "TexAnimationEmissiveMap"}));
    ASSERT_NE(s, nullptr);
    const char* names[] = {"txC3", "txCrC3", "txEm", "txCrEm"};
    // Each accessory adds two parameters, scroll then sheet, in the order of the plan: layer 3
    // takes 0 and 1, the emissive map 2 and 3.
    for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(s->ownParameterIndex(names[i]), i) << names[i];
    // A name that no accessory of this shader declares gives -1, although the creator for layer 0
    // is registered.
    EXPECT_EQ(s->ownParameterIndex("txC0"), -1);
    const auto* emissive =
        accessoryAs<CShaderTexAnimationAccTemplate<19>>(s, "TexAnimationEmissiveMap");
    ASSERT_NE(emissive, nullptr);
    // The accessory reads its pair from this index on, so as the second accessory it must start at
    // 2 rather than 0.
    EXPECT_EQ(emissive->baseIndex(), 2u);
}

// ---- Shader textures ----------------------------------------------------------------------------

TEST_F(TextureAnimationTest, AShaderTextureTakesTheFirstMatchingBinding) {
    // 'stage' is the set the accessory should find, 'written' the entry of kRegisters it should
    // change. They are separate because a set outside 0..7 is found and kept but writes nothing.
    struct Case {
        const char* what;
        const char* accessory;
        const char* scroll;
        std::vector<Binding> bindings;
        bool hasStage;
        std::int32_t stage;
        std::int32_t written;  // the register written, -1: none
    };
    // Bindings read {first usage, second usage, coordinate set}. Occlusion accepts 5 or 11 as the
    // first usage only, while shader texture 0 is also found by its second usage. Set 7 belongs to
    // entry 7 / 2 = 3, set 4 to entry 2.
    const Case cases[] = {
        {"occlusion by first usage 11",
         "TexAnimationOcclusionMap",
         "txOc",
         {{11, 0, 2}},
         true,
         2,
         1},
        {"occlusion by first usage 5",
         "TexAnimationOcclusionMap",
         "txOc",
         {{40, 0, 1}, {5, 0, 7}},
         true,
         7,
         3},
        {"occlusion is not found by the second usage",
         "TexAnimationOcclusionMap",
         "txOc",
         {{19, 5, 2}},
         false,
         0,
         -1},
        {"shader texture 0 by the second usage",
         "TexAnimationShader0",
         "txS0",
         {{40, 128, 5}},
         true,
         5,
         2},
        {"the first of two matches",
         "TexAnimationNormalMap",
         "txNm",
         {{3, 0, 4}, {3, 0, 6}},
         true,
         4,
         2},
        {"glossiness by its own usage",
         "TexAnimationGlossinessMap",
         "txGl",
         {{25, 0, 3}},
         true,
         3,
         1},
        {"no binding: nothing written", "TexAnimationShader3", "txS3", {{130, 0, 1}}, false, 0, -1},
        {"a coordinate set past 7 writes nothing",
         "TexAnimationShader1",
         "txS1",
         {{129, 0, 9}},
         true,
         9,
         -1},
        {"a negative coordinate set writes nothing",
         "TexAnimationShader2",
         "txS2",
         {{130, 0, -1}},
         true,
         -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t r : kRegisters) setCachedShaderVector(global, r, kMarks.data());
        CShader* s = make(animationPlan({c.accessory}, c.bindings));
        ASSERT_NE(s, nullptr);
        setTimer(1.0f, 0);
        setPair(s, c.scroll, {0.25f, 0.5f, 0, 0}, {});
        global->m_dirty = 0;
        draw(s);
        // The list has to hold the usage code of every accessory in the cases, or 'found' stays
        // false.
        const StageOf t = stageOfAny<3, 5, 19, 25, 128, 129, 130, 131>(s, c.accessory);
        ASSERT_TRUE(t.found);
        EXPECT_EQ(t.has, c.hasStage);
        // Without a binding the stage number has no meaning, so it isn't compared.
        if (c.hasStage) {
            EXPECT_EQ(t.stage, c.stage);
        }
        for (std::int32_t i = 0; i < 4; ++i) {
            Vec4 want = kMarks;
            if (i == c.written) {
                // Evaluated only for a case that writes, where the stage is 0..7; a stage of -1
                // would give a negative remainder and a huge index after the cast. Set 5 gives
                // half = 2, the z, w pair.
                const std::size_t half = 2 * static_cast<std::size_t>(c.stage % 2);
                want[half] = 0.25f;
                want[half + 1] = 0.5f;
            }
            EXPECT_EQ(reg(kRegisters[i]), want) << kRegisterNames[i];
        }
    }
}

TEST_F(TextureAnimationTest, AShaderTextureKeepsItsStageWhenANewTechniqueLacksIt) {
    // Two variations: the first technique binds the normal map on set 3, the second binds none.
    z64test::ShaderFilePlan plan = animationPlan({"TexAnimationNormalMap"});
    plan.variationBytes = 4;
    // One key of variationBytes bytes per variation; the two differ in the first byte, and each
    // has its own technique record.
    plan.variations = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    z64test::ShaderTechniqueRecord first;
    first.vertex = 0;
    first.pixel = 0;
    first.bindings = z64test::shaderBindingList({{3, 0, -1, 3, "sNormal"}});
    // Copying the first record keeps the same vertex and pixel programs, so the techniques differ
    // only in their bindings.
    z64test::ShaderTechniqueRecord second = first;
    second.bindings = z64test::shaderBindingList({{19, 0, -1, 5, "sEmissive"}});
    plan.techniques = {first, second};
    CShader* s = make(plan);
    ASSERT_NE(s, nullptr);
    const auto* a = accessoryAs<CShaderTexAnimationAccTemplate<3>>(s, "TexAnimationNormalMap");
    ASSERT_NE(a, nullptr);
    // The set is already known before any draw, found through the first variation's technique.
    ASSERT_TRUE(a->hasStage());
    EXPECT_EQ(a->stage(), 3);
    ASSERT_TRUE(s->selectVariation(1));
    draw(s);
    // Confirms that the second technique is the one in use; otherwise the stage of 3 below would
    // prove nothing about keeping it.
    EXPECT_EQ(s->selectedIndex(6), 1u);
    EXPECT_EQ(a->stage(), 3);
    // The kept stage is still animated.
    setTimer(1.0f, 0);
    setPair(s, "txNm", {0.25f, 0.5f, 0, 0}, {});
    draw(s);
    // Set 3 is the z, w half of "txTrs23"; x, y are still the zeros from SetUp.
    EXPECT_EQ(reg(SM::G_TXTRS23), (Vec4{0, 0, 0.25f, 0.5f}));
}

// ---- All kinds ----------------------------------------------------------------------------------

TEST_F(TextureAnimationTest, AllKindsDeclaresEveryPairAndFindsEveryStage) {
    const std::vector<std::uint8_t> record = testing::accessoryRecord("TexAnimationAll", 0, {});
    CShaderAccessoryCreator* creator = findAccessoryCreator(record.data());
    ASSERT_NE(creator, nullptr);
    // Twelve kinds with a scroll and a sheet vector each.
    EXPECT_EQ(creator->getParameterCount(record.data()), 24u);

    // Two colour layers; bindings by first usage, the second usage 25 only for an unlisted first.
    const std::vector<Binding> bindings = {
        {3, 0, 5},   {128, 0, 1}, {131, 0, 6}, {19, 0, 2}, {19, 0, 3},
        {40, 25, 4}, {11, 0, 7},  {25, 19, 0}, {0, 0, 6},
    };
    // The layer count of 2 is what gives kinds 0 and 1 their stages; kinds 2 and 3 get none.
    CShader* s = make(animationPlan({"TexAnimationAll"}, bindings, 0xF, 2));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ownBlock()->m_slotCount, 24u);
    const char* names[] = {"txC0", "txCrC0", "txC1", "txCrC1", "txC2", "txCrC2", "txC3", "txCrC3",
                           "txNm", "txCrNm", "txS0", "txCrS0", "txS1", "txCrS1", "txS2", "txCrS2",
                           "txS3", "txCrS3", "txEm", "txCrEm", "txGl", "txCrGl", "txOc", "txCrOc"};
    for (std::int32_t i = 0; i < 24; ++i) {
        EXPECT_EQ(s->ownParameterIndex(names[i]), i) << names[i];
        EXPECT_EQ(ownValue(s, names[i]), kZero) << names[i];
    }
    const auto* all = accessoryAs<CGeneralTexAnimationAccessory>(s, "TexAnimationAll");
    ASSERT_NE(all, nullptr);
    // Layers 0 and 1; 3 -> 4, 128 -> 5, 131 -> 8, the later 19 -> 9, 25 as a second usage -> 10,
    // 11 -> 11; a first usage 25 is not a glossiness binding.
    const std::int32_t stages[12] = {0, 1, -1, -1, 5, 1, -1, -1, 6, 3, 4, 7};
    for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(all->stage(i), stages[i]) << i;

    // Each kind with a stage is animated on it: the glossiness pair on set 4 ("txTrs45" x, y),
    // the shader texture 3 pair on set 6 ("txTrs67" x, y); layer 0 writes its zero scroll.
    for (std::uint32_t r : kRegisters) setCachedShaderVector(global, r, kMarks.data());
    setTimer(1.0f, 0);
    setPair(s, "txGl", {0.25f, 0.5f, 0, 0}, {});
    // Speeds of zero with offsets only, so the result doesn't depend on the timer.
    setPair(s, "txS3", {0, 0, 0.125f, 0.375f}, {});
    draw(s);
    // Set 0 and set 1 both have a kind with zero vectors. Zeros in place of the marks show that
    // such a kind still writes its half.
    EXPECT_EQ(reg(SM::G_TXTRS01), (Vec4{0, 0, 0, 0}));
    EXPECT_EQ(reg(SM::G_TXTRS45), (Vec4{0.25f, 0.5f, 0, 0}));     // sets 4 and 5 (normal map)
    EXPECT_EQ(reg(SM::G_TXTRS67), (Vec4{0.125f, 0.375f, 0, 0}));  // set 7 (occlusion) zero
}

// ---- Creators -----------------------------------------------------------------------------------

TEST_F(TextureAnimationTest, TwelveCreatorsOneEachAndOnce) {
    // In kind order: the position in this list is the number that textureAnimationAccessoryName
    // and kind() use.
    const char* names[12] = {
        "TexAnimationColor0",      "TexAnimationColor1",        "TexAnimationColor2",
        "TexAnimationColor3",      "TexAnimationNormalMap",     "TexAnimationShader0",
        "TexAnimationShader1",     "TexAnimationShader2",       "TexAnimationShader3",
        "TexAnimationEmissiveMap", "TexAnimationGlossinessMap", "TexAnimationOcclusionMap"};
    // Counts the whole registry by walking its linked list, including creators that other code
    // registered, so only the difference between two counts is meaningful.
    auto registered = [] {
        std::size_t n = 0;
        for (CShaderAccessoryCreator* c = accessoryCreatorHead(); c; c = c->next()) ++n;
        return n;
    };
    // SetUp has already registered everything, so the two calls below must leave the count as it
    // is.
    const std::size_t before = registered();
    registerTextureAnimationAccessories();
    registerTextureAnimationAllAccessory();
    EXPECT_EQ(registered(), before);
    for (std::uint32_t kind = 0; kind < 12; ++kind) {
        SCOPED_TRACE(names[kind]);
        EXPECT_STREQ(textureAnimationAccessoryName(kind), names[kind]);
        const std::vector<std::uint8_t> record = testing::accessoryRecord(names[kind], 0, {});
        auto* creator =
            dynamic_cast<CTextureAnimationAccessoryCreator*>(findAccessoryCreator(record.data()));
        ASSERT_NE(creator, nullptr);
        EXPECT_EQ(creator->kind(), kind);
        EXPECT_EQ(creator->getParameterCount(record.data()), 2u);
        // The accessory is the kind's own class.
        std::vector<std::uint64_t> memory(creator->getAccessorySize(record.data()) / 8 + 2);
        // The accessory is built in memory the caller owns. 64-bit words give it alignment, and
        // size / 8 + 2 words cover the remainder lost in the division.
        CShaderAccessory* a = creator->createAccessory(memory.data(), record.data());
        ASSERT_NE(a, nullptr);
        const SShaderParamTable* table = a->linkParameterNames(nullptr);
        ASSERT_NE(table, nullptr);
        // Linked with no table before it, the pair starts at parameter 0.
        EXPECT_EQ(table->base, 0u);
        EXPECT_EQ(table->count, 2u);
        const std::string scroll = table->params[0].name;
        // The sheet name is the scroll name with "Cr" put after "tx": "txNm" gives "NmNm"-free
        // "txCr" + "Nm" = "txCrNm", and "txC0" gives "txCrC0".
        EXPECT_EQ(std::string(table->params[1].name), "txCr" + scroll.substr(2));
        EXPECT_EQ(table->params[0].flags, 0);
        EXPECT_EQ(table->params[0].type, SHADER_PARAM_FLOAT4);
        // Ends the object's life by hand, because the vector frees only the raw words and runs no
        // destructor.
        a->~CShaderAccessory();
    }
    // The first number past the twelve kinds has no name and gives null.
    EXPECT_EQ(textureAnimationAccessoryName(12), nullptr);
}

}  // namespace texture_animation_test
}  // namespace mgfx
