// The light-map parameter and its shared block (defaults, the shadow scaler, presets, the
// block's lifetime), the current parameter, and the light-map and emissive accessories on
// decorated shaders.
#include "gfx/shader/light_map.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/map_shader_test_support.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"

namespace light_map_test {

using Vec3 = std::array<float, 3>;

// Returns x, y and z only, so comparisons built on it never see the fourth component. The block
// pointer is used unchecked: a test must have made sure the shared block exists before calling
// this.
Vec3 blockVector(std::uint32_t slot) {
    const mgfx::SShaderParamSlot* s = mgfx::existingLightMapBlock()->slot(slot);
    return {s->value.f[0], s->value.f[1], s->value.f[2]};
}

// The eleven scalers as the block holds them: diffuse 0..6, specular 0..2, shadow.
std::vector<Vec3> blockScalers() {
    std::vector<Vec3> out;
    // Relies on the diffuse, specular and shadow slots lying back to back: i = 7 reads slot 8, the
    // first specular scaler, and i = 10 reads slot 11, the shadow scaler. A slot inserted between
    // them would shift every expectation built on this list.
    for (std::uint32_t i = 0; i < 11; ++i) out.push_back(blockVector(mgfx::LM_DIFFUSE0 + i));
    return out;
}

// Each level is a switch, not a value: 0 picks lo, anything else picks hi, and the choice fills
// all three components. With lo 0 and hi 1, the levels {0, 0, 1} give two black triples and a
// white one.
std::vector<Vec3> scalersOf(float lo, float hi, const std::vector<float>& levels) {
    std::vector<Vec3> out;
    for (float v : levels) out.push_back({v == 0 ? lo : hi, v == 0 ? lo : hi, v == 0 ? lo : hi});
    return out;
}

// What the block shows without light mapping.
const std::vector<Vec3> kDefaultScalers = scalersOf(0, 1, {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0});

// A parameter whose every scaler is distinct.
void fillDistinct(mgfx::CLightMapParameter* p) {
    // The first component carries the index: 0.1 to 0.7 for diffuse, 2 to 4 for specular. A scaler
    // that lands in the wrong slot therefore shows up in a comparison.
    for (std::uint32_t i = 0; i < 7; ++i) p->setDiffuseScaler({0.1f * (i + 1), 0.2f, 0.3f, 1}, i);
    for (std::uint32_t i = 0; i < 3; ++i) p->setSpecularScaler({2.0f + i, 0.5f, 0.25f, 1}, i);
    p->setShadowScaler({0.7f, 0.8f, 0.9f, 1});
}

// The block contents expected after fillDistinct and an enabled apply, in the order of
// blockScalers. The comparison is exact, so the expressions here must stay the same as those in
// fillDistinct. Without shadowing the last entry is zero even though the parameter still stores
// 0.7, 0.8, 0.9.
std::vector<Vec3> distinctScalers(bool shadowed) {
    std::vector<Vec3> out;
    for (std::uint32_t i = 0; i < 7; ++i) out.push_back({0.1f * (i + 1), 0.2f, 0.3f});
    for (std::uint32_t i = 0; i < 3; ++i) out.push_back({2.0f + i, 0.5f, 0.25f});
    out.push_back(shadowed ? Vec3{0.7f, 0.8f, 0.9f} : Vec3{0, 0, 0});
    return out;
}

// Every test built on this fixture ends with a leak check: each parameter in 'made' must hold just
// its creation reference by then, and the shared block must go with the last of them.
class LightMapParameterTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Has to come first: while a parameter is current it carries a second reference, and its
        // release below would return 1 instead of 0.
        vantor::setShaderConstantTable(nullptr);
        for (mgfx::CLightMapParameter* p : made) EXPECT_EQ(p->release(), 0);
        EXPECT_EQ(mgfx::liveLightMapParameters(), 0u);
        EXPECT_EQ(mgfx::existingLightMapBlock(), nullptr);
        EXPECT_EQ(allocator.live(), 0);
    }
    // Only a parameter that was really created is recorded, so TearDown never calls release on
    // null after a failed allocation.
    mgfx::CLightMapParameter* make() {
        mgfx::CLightMapParameter* p = mgfx::createLightMapParameter(&allocator);
        if (p) made.push_back(p);
        return p;
    }
    z64test::FailingAllocator allocator;
    std::vector<mgfx::CLightMapParameter*> made;
};

TEST_F(LightMapParameterTest, ApplyWritesOwnScalersOnlyWhenEnabledAndTheShadowOnlyWhenShadowed) {
    struct Case {
        bool enabled;
        std::uint8_t mask;
        bool shadowed;
        bool own;
    };
    // Masks 0x80 and 3 pin down that bit 0 alone decides. 0x80 is non-zero yet gives the defaults,
    // and 3 is not equal to 1 yet gives the own scalers. The rows with shadowed true but light
    // mapping off show that the shadow scaler stays zero there as well.
    const Case cases[] = {
        {true, 1, true, true},    {true, 1, false, true},    {false, 1, true, false},
        {false, 1, false, false}, {true, 0, true, false},    {true, 0, false, false},
        {false, 0, true, false},  {true, 0x80, true, false}, {true, 3, true, true},
    };
    mgfx::CLightMapParameter* p = make();
    ASSERT_NE(p, nullptr);
    fillDistinct(p);
    p->setOwnAmbient({0.125f, 0.25f, 0.5f, 1});
    p->setStageSize(640, 480);
    p->setMaxOcclusion(0.75f);
    p->setAlbedoFlag(0);
    p->setSwapFlag(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << int{c.mask} << " " << c.shadowed);
        p->setEnableMask(c.mask);
        p->apply(c.enabled, c.shadowed);
        ASSERT_NE(mgfx::existingLightMapBlock(), nullptr);
        EXPECT_EQ(blockScalers(), c.own ? distinctScalers(c.shadowed) : kDefaultScalers);
        // The rest is written whatever the switches.
        EXPECT_EQ(blockVector(mgfx::LM_OWN_AMBIENT), (Vec3{0.125f, 0.25f, 0.5f}));
        const mgfx::CShaderParameterBlock* b = mgfx::existingLightMapBlock();
        EXPECT_EQ(b->slot(mgfx::LM_STAGE_SIZE)->value.f[0], 640.0f);
        EXPECT_EQ(b->slot(mgfx::LM_STAGE_SIZE)->value.f[1], 480.0f);
        EXPECT_EQ(b->slot(mgfx::LM_MAX_OCCLUSION)->value.f[0], 0.75f);
        // Albedo flag 0 arrives as 1 in this slot, so the sense is turned round on the way, while
        // swap flag 1 arrives as 1 in its own slot.
        EXPECT_EQ(b->slot(mgfx::LM_IGNORE_ALBEDO)->value.i[0], 1);
        EXPECT_EQ(b->slot(mgfx::LM_SWAP)->value.i[0], 1);
    }
}

TEST_F(LightMapParameterTest, ASecondApplyOfEqualValuesMarksNothing) {
    mgfx::CLightMapParameter* p = make();
    ASSERT_NE(p, nullptr);
    p->apply(true, true);
    mgfx::CShaderParameterBlock* b = mgfx::existingLightMapBlock();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->m_dirty, 0u);
    // Cleared by hand so that whatever is set afterwards comes from the next apply alone. Equal
    // values must leave it at zero, which is the compare-and-set that apply promises.
    b->m_dirty = 0;
    p->apply(true, true);
    EXPECT_EQ(b->m_dirty, 0u);
    // Differs from the initial value of diffuse scaler 3, which is all ones; an equal value would
    // mark nothing.
    p->setDiffuseScaler({0.5f, 0.5f, 0.5f, 1}, 3);
    p->apply(true, true);
    // Bit n stands for slot n. Diffuse scaler 3 sits in slot 1 + 3 = 4, so the whole mask must be
    // 1 << 4 = 16, and a second set bit would mean an unchanged slot was written again.
    EXPECT_EQ(b->m_dirty, std::uint64_t{1} << (mgfx::LM_DIFFUSE0 + 3));
}

TEST_F(LightMapParameterTest, PresetsSetDiffuseAndSpecularAndLeaveTheShadow) {
    struct Case {
        std::uint32_t preset;
        std::vector<float> levels;  // diffuse 0..6, specular 0..2
    };
    const Case cases[] = {
        {1, {0, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
        {2, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {3, {0, 1, 0, 1, 0, 0, 0, 0, 1, 0}},
        {4, {0, 1, 0, 0, 1, 1, 1, 0, 1, 0}},
    };
    mgfx::CLightMapParameter* p = make();
    ASSERT_NE(p, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        // Refilled for every preset, so a scaler that a preset forgot to set would show its
        // distinct value rather than a plausible 0 or 1 left by the preset before.
        fillDistinct(p);
        ASSERT_TRUE(p->applyPreset(c.preset));
        for (std::uint32_t i = 0; i < 10; ++i) {
            // Positions 0 to 6 are diffuse and 7 to 9 specular, so i = 8 reads specular scaler 1.
            const Vector4 v = i < 7 ? p->diffuseScaler(i) : p->specularScaler(i - 7);
            const float want = c.levels[i];
            EXPECT_EQ((std::array<float, 4>{v.x, v.y, v.z, v.w}),
                      (std::array<float, 4>{want, want, want, 1}))
                << i;
        }
        EXPECT_EQ(p->shadowScaler().x, 0.7f);
    }
    // Preset 4 left diffuse scaler 0 at zero. Refilling brings back 0.1, which the two rejected
    // numbers, one on each side of the valid range, must leave alone.
    fillDistinct(p);
    EXPECT_FALSE(p->applyPreset(0));
    EXPECT_FALSE(p->applyPreset(5));
    EXPECT_EQ(p->diffuseScaler(0).x, 0.1f);
}

TEST_F(LightMapParameterTest, TheBlockIsSharedAndGoesWithTheLastParameter) {
    mgfx::CLightMapParameter* a = make();
    mgfx::CLightMapParameter* b = make();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(mgfx::liveLightMapParameters(), 2u);
    EXPECT_EQ(mgfx::existingLightMapBlock(), nullptr);  // made on first request
    a->apply(false, false);
    mgfx::CShaderParameterBlock* block = mgfx::existingLightMapBlock();
    ASSERT_NE(block, nullptr);
    b->apply(false, false);
    EXPECT_EQ(mgfx::existingLightMapBlock(), block);
    mgfx::CShaderParameterBlock* acquired = mgfx::acquireLightMapBlock(nullptr);
    EXPECT_EQ(acquired, block);
    // acquireLightMapBlock hands over a reference even when the block already exists. Kept, it
    // would hold the block's memory beyond the last parameter and upset the allocator check in
    // TearDown.
    if (acquired) acquired->release();
    // The position of a name in the block's table must equal its LightMapSlot number, because
    // apply's results are read by slot while names are looked up through the table.
    EXPECT_EQ(mgfx::findShaderParameterIndex(block->m_table, "fMaxOcclusion"), 15);
    EXPECT_EQ(mgfx::findShaderParameterIndex(block->m_table, "lmShadowScaler"), 11);
    // This test releases both parameters itself; left in the list, they would be released a second
    // time in TearDown.
    made.clear();
    EXPECT_EQ(a->release(), 0);
    EXPECT_EQ(mgfx::existingLightMapBlock(), block);
    EXPECT_EQ(b->release(), 0);
}

TEST_F(LightMapParameterTest, ApplyWithoutABlockWritesNothingAndTriesAgainNextTime) {
    allocator.failAt(1);  // the parameter is request 0, the block request 1
    mgfx::CLightMapParameter* p = make();
    ASSERT_NE(p, nullptr);
    p->apply(true, true);
    EXPECT_EQ(mgfx::existingLightMapBlock(), nullptr);
    p->apply(true, true);
    ASSERT_NE(mgfx::existingLightMapBlock(), nullptr);
    // Tells a real write from the fallback: a fresh parameter has ones in diffuse scaler 0,
    // whereas the default scalers have zeros there.
    EXPECT_EQ(blockVector(mgfx::LM_DIFFUSE0), (Vec3{1, 1, 1}));
}

TEST_F(LightMapParameterTest, NoParameterWithoutMemory) {
    allocator.failAt(0);
    EXPECT_EQ(mgfx::createLightMapParameter(&allocator), nullptr);
    // The live count must not rise for a parameter that was never made, since the shared block's
    // lifetime hangs on that count.
    EXPECT_EQ(mgfx::liveLightMapParameters(), 0u);
}

TEST_F(LightMapParameterTest, SettingTheCurrentAppliesAndKeepsOneReference) {
    mgfx::CLightMapParameter* a = make();
    mgfx::CLightMapParameter* b = make();
    ASSERT_TRUE(a && b);
    fillDistinct(a);
    vantor::setShaderConstantTable(a);
    EXPECT_EQ(vantor::getShaderConstantTable(), a);
    EXPECT_EQ(a->getRefCount(), 2);
    // Applied with (false, false): the defaults, whatever the values.
    ASSERT_NE(mgfx::existingLightMapBlock(), nullptr);
    EXPECT_EQ(blockScalers(), kDefaultScalers);
    vantor::setShaderConstantTable(b);
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 2);
    // The new reference is taken before the previous one is released, so the count goes from 2 to
    // 3 and back. In the reverse order, a parameter held only as the current one would be
    // destroyed while being set again.
    vantor::setShaderConstantTable(b);  // the same again keeps one reference
    EXPECT_EQ(b->getRefCount(), 2);
}

// ---- Accessories on shaders ---------------------------------------------------------------------

constexpr std::int16_t kLightMapStage = 5;

// A plan naming the accessories whose technique binds a colour texture at stage 0 and, when
// asked, a light map (kind 17) at stage 5.
z64test::ShaderFilePlan lightMapPlan(const std::vector<z64test::ShaderAccessory>& accessories,
                                     bool lightMapStage) {
    z64test::ShaderFilePlan plan;
    plan.name = "lightmapped";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {{"emScl", 2, 0, 3, 2, 1, 1, 1}})};
    plan.accessories = accessories;
    std::vector<z64test::ShaderSamplerBinding> bindings = {{0, 0, 0, 0, "sColor"}};
    // Without this binding a light-map texture has no stage to go to, yet the scalers can still be
    // switched on by a texture handed to the accessory.
    if (lightMapStage) bindings.push_back({17, 0, kLightMapStage, 1, "sLightMap"});
    z64test::fillShaderTechniques(plan, bindings);
    return plan;
}

// Runs the accessories on real decorated shaders. A parameter with distinct scalers is current
// from the start, so the block contents after a commit tell whether the accessory applied it
// enabled, shadowed or not at all.
class LightMapShaderTest : public mgfx::map_shader_test::MapShaderTest {
protected:
    void SetUp() override {
        MapShaderTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked here before going on with a half-built fixture.
        if (HasFatalFailure()) return;
        // Both creators must be registered before a shader naming them is decorated. Repeating
        // this for each test is harmless because later calls do nothing.
        mgfx::registerLightMapAccessory();
        mgfx::registerEmissiveAccessory();
        parameter = mgfx::createLightMapParameter(&allocator);
        ASSERT_NE(parameter, nullptr);
        fillDistinct(parameter);
        vantor::setShaderConstantTable(parameter);
    }
    // Undoes the extras in dependency order: the view lets go of the mapper before it is released,
    // and the current parameter is cleared so that the fixture's reference is the last. The
    // owner's count of 0 also requires that no accessory still holds it at this point.
    void releaseExtras() override {
        view.shadowMapper = nullptr;
        manager->setElapsedTime(0);
        vantor::setShaderConstantTable(nullptr);
        if (parameter) {
            EXPECT_EQ(parameter->release(), 0);
        }
        if (mapper) mapper->release();
        if (owner) {
            EXPECT_EQ(owner->release(), 0);
        }
        MapShaderTest::releaseExtras();
    }
    // A decorated base shader from the plan, kept until the end of the test.
    mgfx::CShader* makeDecorated(const z64test::ShaderFilePlan& plan) {
        return makeDecoratedShader(plan);
    }
    static mgfx::CLightMapAccessory* lightMapOf(mgfx::CShader* s) {
        return static_cast<mgfx::CLightMapAccessory*>(s->findAccessory("LightMap"));
    }
    // An unknown name gives -1, which no test expects, so a missing parameter fails the comparison
    // instead of indexing the block with a negative number.
    static float ownValue(mgfx::CShader* s, const char* name, std::uint32_t i = 0) {
        const std::int32_t n = s->ownParameterIndex(name);
        return n < 0 ? -1.0f : s->ownBlock()->slot(static_cast<std::uint32_t>(n))->value.f[i];
    }

    mgfx::CLightMapParameter* parameter = nullptr;
    mgfx::CShadowMapper* mapper = nullptr;
    mgfx::CDX9Texture* owner = nullptr;
    const z64test::ShaderAccessory kLightMap{"LightMap", 2, {}};
    const z64test::ShaderAccessory kEmissive{"EmiMap", 2, {}};
};

TEST_F(LightMapShaderTest, TheShaderTakesTheSharedBlockAndKeepsItAfterTheLastParameter) {
    mgfx::CShader* s = makeDecorated(lightMapPlan({kLightMap}, true));
    ASSERT_NE(s, nullptr);
    mgfx::CShaderParameterBlock* block = mgfx::existingLightMapBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(s->externalBlock(0), block);
    EXPECT_EQ(block->m_refCount, 3);  // the process-wide pointer, the shader and its accessory
    vantor::setShaderConstantTable(nullptr);
    EXPECT_EQ(parameter->release(), 0);
    parameter = nullptr;
    EXPECT_EQ(mgfx::existingLightMapBlock(), nullptr);
    EXPECT_EQ(block->m_refCount, 2);
    // Without a current parameter the commit writes nothing, and the block is still the
    // shader's to use.
    EXPECT_TRUE(s->commit());
    // Diffuse scaler 2 is 1 in the defaults but 0.3 in the fixture's parameter, so this value
    // dates from the disabled apply in SetUp and survived the commit.
    EXPECT_EQ(s->externalBlock(0)->slot(mgfx::LM_DIFFUSE0 + 2)->value.f[0], 1.0f);
}

// A shader made while no parameter lives gets a block of its own, which the process does not
// keep: nothing is left pointing at it once the shader goes.
TEST_F(LightMapShaderTest, ABlockMadeWithoutAParameterIsTheShadersAlone) {
    vantor::setShaderConstantTable(nullptr);
    // The block made in SetUp goes with this release, as no shader holds it yet; the shader below
    // therefore has to have a new one made.
    EXPECT_EQ(parameter->release(), 0);
    parameter = nullptr;
    mgfx::CShader* s = makeDecorated(lightMapPlan({kLightMap}, true));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(mgfx::existingLightMapBlock(), nullptr);
    ASSERT_NE(s->externalBlock(0), nullptr);
    EXPECT_EQ(s->externalBlock(0)->m_refCount, 2);  // the shader and its accessory
}

TEST_F(LightMapShaderTest, WithoutAnyLightMapTheDefaultsAreWrittenAndTheSlotCleared) {
    mgfx::CShader* s = makeDecorated(lightMapPlan({kLightMap}, true));
    ASSERT_NE(s, nullptr);
    hand(s, 0, {{0, 0, 0}});  // a colour texture, no light map
    // A stale record is planted so that the null found after the commit proves the accessory
    // cleared the stage.
    s->setTextureSlot(kLightMapStage, &records[3]);
    lightMapOf(s)->onCommit(s);
    EXPECT_EQ(s->textureSlot(kLightMapStage), nullptr);
    EXPECT_EQ(blockScalers(), kDefaultScalers);

    // A light-map entry whose index the set does not hold counts as none.
    hand(s, 0, {{0, 0, 0}, {17, kMissing, 0}});
    // Puts the parameter's own scalers into the block first, so the defaults seen after the commit
    // must have been written by it.
    parameter->apply(true, true);
    lightMapOf(s)->onCommit(s);
    EXPECT_EQ(blockScalers(), kDefaultScalers);
}

TEST_F(LightMapShaderTest, TheTechniquesOwnLightMapStaysBoundAndEnablesTheScalers) {
    mgfx::CShader* s = makeDecorated(lightMapPlan({kLightMap}, true));
    ASSERT_NE(s, nullptr);
    hand(s, 0, {{0, 0, 0}, {17, 2, 0}});
    // Deliberately not the material's record, which is number 2: the accessory alone must leave
    // number 3 in place, and only the full commit below replaces it.
    s->setTextureSlot(kLightMapStage, &records[3]);  // left alone by the accessory
    lightMapOf(s)->onCommit(s);
    EXPECT_EQ(s->textureSlot(kLightMapStage), &records[3]);
    EXPECT_EQ(blockScalers(), distinctScalers(false));

    // Through the whole commit the material's light map reaches its stage.
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->textureSlot(kLightMapStage), &records[2]);
    EXPECT_EQ(blockScalers(), distinctScalers(false));
}

TEST_F(LightMapShaderTest, AGivenTextureIsBoundAndItsOwnerKeptUntilReplaced) {
    mgfx::CShader* s = makeDecorated(lightMapPlan({kLightMap}, true));
    ASSERT_NE(s, nullptr);
    owner = device->createTexture(4, 4, 1, 1, 0, 0);
    ASSERT_NE(owner, nullptr);
    hand(s, 0, {{0, 0, 0}});
    s->onSetParameter(mgfx::kLightMapTextureId, &owner->m_record, owner);
    EXPECT_EQ(owner->getRefCount(), 2);
    s->onSetParameter(16, &records[0], nullptr);  // another id is not the accessory's
    EXPECT_EQ(lightMapOf(s)->texture(), &owner->m_record);
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->textureSlot(kLightMapStage), &owner->m_record);
    EXPECT_EQ(blockScalers(), distinctScalers(false));

    // Handing over null counts as a replacement: the accessory drops its reference to the old
    // owner, and with no texture left the next commit clears the stage and restores the defaults.
    s->onSetParameter(mgfx::kLightMapTextureId, nullptr, nullptr);
    EXPECT_EQ(owner->getRefCount(), 1);
    lightMapOf(s)->onCommit(s);
    EXPECT_EQ(s->textureSlot(kLightMapStage), nullptr);
    EXPECT_EQ(blockScalers(), kDefaultScalers);
}

TEST_F(LightMapShaderTest, TheShadowScalerFollowsTheViewsShadowMapper) {
    mgfx::CShader* s = makeDecorated(lightMapPlan({kLightMap}, false));
    ASSERT_NE(s, nullptr);
    owner = device->createTexture(4, 4, 1, 1, 0, 0);
    ASSERT_NE(owner, nullptr);
    s->onSetParameter(mgfx::kLightMapTextureId, &owner->m_record, owner);
    mapper = mgfx::createShadowMapper(0, &allocator);
    ASSERT_NE(mapper, nullptr);
    // The second false matters: it shows the shadow scaler returning to zero once the mapper is
    // gone, so the view is consulted at every commit.
    const bool withMapper[] = {false, true, false};
    for (bool on : withMapper) {
        SCOPED_TRACE(on);
        view.shadowMapper = on ? mapper : nullptr;
        lightMapOf(s)->onCommit(s);
        EXPECT_EQ(blockScalers(), distinctScalers(on));
    }
}

TEST_F(LightMapShaderTest, EmissiveStrengthPulsesBetweenItsBounds) {
    mgfx::CShader* s = makeDecorated(lightMapPlan({kEmissive}, false));
    ASSERT_NE(s, nullptr);
    // The start values.
    EXPECT_EQ(ownValue(s, "emScl"), 1.0f);
    EXPECT_EQ(ownValue(s, "emFrq"), 1.0f);
    EXPECT_EQ(ownValue(s, "emRange", 0), 1.0f);
    EXPECT_EQ(ownValue(s, "emRange", 1), 1.0f);
    EXPECT_EQ(ownValue(s, "emStart"), 0.0f);
    EXPECT_EQ(ownValue(s, "emGScl"), 1.0f);

    struct Case {
        float lo, hi, frequency, start, globalScale;
        double seconds;
        float want;
    };
    // The strength is at hi at phase 0 and at lo half a cycle later, then multiplied by
    // globalScale. The phase is seconds * frequency + start: 0.25 s at frequency 2 gives 0.5,
    // hence lo. At 3600.5 s the result must still match 0.5 s. Equal bounds make time irrelevant:
    // 0.75 * 2 = 1.5.
    const Case cases[] = {
        {0.5f, 1.5f, 1, 0, 1, 0.0, 1.5f},    {0.5f, 1.5f, 1, 0, 1, 0.5, 0.5f},
        {0.5f, 1.5f, 1, 0, 1, 3600.5, 0.5f}, {0.5f, 1.5f, 1, 0.5f, 1, 0.0, 0.5f},
        {0.5f, 1.5f, 2, 0, 1, 0.25, 0.5f},   {0.5f, 1.5f, 1, 0, 2, 0.0, 3.0f},
        {0.75f, 0.75f, 1, 0, 1, 0.5, 0.75f}, {0.75f, 0.75f, 1, 0, 2, 0.3, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " " << c.hi << " " << c.frequency << " "
                                        << c.start << " " << c.seconds);
        const float range[2] = {c.lo, c.hi};
        ASSERT_TRUE(s->setParameterByName("emRange", mgfx::SHADER_PARAM_FLOAT2, 1, range));
        ASSERT_TRUE(s->setParameterByName("emFrq", mgfx::SHADER_PARAM_FLOAT, 1, &c.frequency));
        ASSERT_TRUE(s->setParameterByName("emStart", mgfx::SHADER_PARAM_FLOAT, 1, &c.start));
        ASSERT_TRUE(s->setParameterByName("emGScl", mgfx::SHADER_PARAM_FLOAT, 1, &c.globalScale));
        manager->setElapsedTime(c.seconds);
        EXPECT_TRUE(s->commit());
        // The pulse is computed in floating point, so it is compared within a tolerance, unlike
        // the stored values elsewhere.
        EXPECT_NEAR(ownValue(s, "emScl"), c.want, 1e-4f);
    }
}

}  // namespace light_map_test
